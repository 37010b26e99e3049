#include "platform/log.h"

#include <fcntl.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace plat {
namespace {
std::mutex g_logLock;

void WriteLine(const std::string& path, std::string_view line, int flags) {
  std::lock_guard<std::mutex> g(g_logLock);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
  if (fd < 0) return;
  const char* p = line.data();
  size_t left = line.size();
  while (left > 0) {
    ssize_t w = ::write(fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    p += w;
    left -= static_cast<size_t>(w);
  }
  ::close(fd);
}
}  // namespace

void AppendLogLine(const std::string& nativePath, std::string_view utf8Line) {
  WriteLine(nativePath, utf8Line, O_APPEND);
}

void RewriteLogFile(const std::string& nativePath, std::string_view utf8Line) {
  WriteLine(nativePath, utf8Line, O_TRUNC);
}

namespace {
std::atomic<DiagnosticSink> g_diagnostics{nullptr};
}

void SetDiagnosticSink(DiagnosticSink sink) { g_diagnostics.store(sink); }

void Diagnostic(const char* format, ...) {
  char buf[1024];
  va_list args;
  va_start(args, format);
  vsnprintf(buf, sizeof(buf), format, args);
  va_end(args);
  DiagnosticSink sink = g_diagnostics.load();
  if (sink) {
    sink(buf);
  } else {
    std::fprintf(stderr, "%s\n", buf);
  }
}

LocalTime Now() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  time_t t = tv.tv_sec;
  tm lt{};
  localtime_r(&t, &lt);
  return {lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec,
          static_cast<int>(tv.tv_usec / 1000)};
}

}  // namespace plat
