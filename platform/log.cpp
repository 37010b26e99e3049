#include "platform/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <vector>

namespace plat {
namespace {

// Files kept open at once; the least recently written one is closed first.
constexpr size_t kOpenFiles = 4;
// A line repeated this often in a row is still written each time; only the
// repeats after that are counted.
constexpr uint64_t kRepeatsWritten = 3;

struct LogFile {
  std::string path;
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
  uint64_t size = 0;       // bytes in the file (as far as this process knows)
  bool closedByLimit = false;
  // The run of repeats of the last written line.
  std::string lastText;    // the line without its stamp and line end
  std::string lastStamp;   // the stamp of the newest repeat
  std::string lineEnd;
  uint64_t repeats = 0;     // counted, not written
  uint64_t runLength = 0;   // lines of the run written so far
  uint64_t used = 0;       // for choosing which file to close
};

std::mutex g_logLock;
std::vector<LogFile> g_files;
uint64_t g_useCounter = 0;
std::atomic<uint64_t> g_limit{kDefaultLogFileLimit};
bool g_exitHook = false;

void WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t w = ::write(fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) break;
    p += w;
    left -= static_cast<size_t>(w);
  }
}

void CloseFile(LogFile& f) {
  if (f.fd >= 0) ::close(f.fd);
  f.fd = -1;
}

// Writes the bytes unless they would take the file past the limit; the
// first refused line leaves one closing line instead.
void WriteBounded(LogFile& f, std::string_view bytes, std::string_view stamp, std::string_view end) {
  if (f.closedByLimit || f.fd < 0) return;
  const uint64_t limit = g_limit.load();
  std::string closing = std::string(stamp) + "log file limit of " + std::to_string(limit) +
                        " bytes reached; later lines are dropped" + std::string(end.empty() ? "\n" : end);
  if (f.size + bytes.size() + closing.size() > limit) {
    // The closing line may pass the limit by its own length, once.
    f.closedByLimit = true;
    WriteAll(f.fd, closing);
    f.size += closing.size();
    return;
  }
  WriteAll(f.fd, bytes);
  f.size += bytes.size();
}

// The line for a finished run of repeats, stamped like its newest repeat.
void WriteRepeats(LogFile& f) {
  if (f.repeats == 0) return;
  std::string line = f.lastStamp + "... repeated " + std::to_string(f.repeats) + " times" + f.lineEnd;
  f.repeats = 0;
  WriteBounded(f, line, f.lastStamp, f.lineEnd);
}

void FlushLocked() {
  for (LogFile& f : g_files) {
    WriteRepeats(f);
    CloseFile(f);
  }
  g_files.clear();
}

void AtExit() {
  std::lock_guard<std::mutex> g(g_logLock);
  FlushLocked();
}

// The open file of the path: opened when it is not yet, or when the path
// now names another file (removed, replaced) or none.
LogFile* OpenFile(const std::string& path, bool truncate) {
  if (!g_exitHook) {
    g_exitHook = true;
    std::atexit(AtExit);
  }
  LogFile* f = nullptr;
  for (LogFile& x : g_files)
    if (x.path == path) f = &x;
  struct stat st{};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (f && f->fd >= 0 && !truncate && exists && st.st_dev == f->device && st.st_ino == f->inode) {
    f->used = ++g_useCounter;
    return f;
  }
  if (f) {
    CloseFile(*f);
  } else {
    if (g_files.size() >= kOpenFiles) {
      size_t oldest = 0;
      for (size_t i = 1; i < g_files.size(); ++i)
        if (g_files[i].used < g_files[oldest].used) oldest = i;
      WriteRepeats(g_files[oldest]);
      CloseFile(g_files[oldest]);
      g_files.erase(g_files.begin() + static_cast<long>(oldest));
    }
    g_files.emplace_back();
    f = &g_files.back();
    f->path = path;
  }
  // A file opened anew starts a new run and a new count against the limit.
  f->repeats = 0;
  f->lastText.clear();
  f->closedByLimit = false;
  f->fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND), 0644);
  if (f->fd < 0) return nullptr;
  struct stat opened{};
  if (::fstat(f->fd, &opened) == 0) {
    f->device = opened.st_dev;
    f->inode = opened.st_ino;
    f->size = static_cast<uint64_t>(opened.st_size);
  }
  f->used = ++g_useCounter;
  return f;
}

void SplitLine(std::string_view line, size_t stampLength, std::string_view& stamp, std::string_view& text,
               std::string_view& end) {
  if (stampLength > line.size()) stampLength = 0;
  stamp = line.substr(0, stampLength);
  text = line.substr(stampLength);
  size_t endLength = 0;
  if (text.size() >= 2 && text.substr(text.size() - 2) == "\r\n")
    endLength = 2;
  else if (!text.empty() && text.back() == '\n')
    endLength = 1;
  end = text.substr(text.size() - endLength);
  text = text.substr(0, text.size() - endLength);
}

}  // namespace

void AppendLogLine(const std::string& nativePath, std::string_view utf8Line, size_t stampLength) {
  std::lock_guard<std::mutex> g(g_logLock);
  LogFile* f = OpenFile(nativePath, false);
  if (!f) return;
  std::string_view stamp, text, end;
  SplitLine(utf8Line, stampLength, stamp, text, end);
  if (!f->lastText.empty() && text == f->lastText && end == f->lineEnd) {
    if (f->runLength > kRepeatsWritten) {
      ++f->repeats;
      f->lastStamp.assign(stamp);
      return;
    }
    ++f->runLength;
    WriteBounded(*f, utf8Line, stamp, end);
    return;
  }
  WriteRepeats(*f);
  f->runLength = 1;
  f->lastText.assign(text);
  f->lastStamp.assign(stamp);
  f->lineEnd.assign(end);
  WriteBounded(*f, utf8Line, stamp, end);
}

void RewriteLogFile(const std::string& nativePath, std::string_view utf8Line) {
  std::lock_guard<std::mutex> g(g_logLock);
  LogFile* f = OpenFile(nativePath, true);
  if (!f) return;
  std::string_view stamp, text, end;
  SplitLine(utf8Line, 0, stamp, text, end);
  f->lastText.assign(text);
  f->lastStamp.clear();
  f->lineEnd.assign(end);
  f->runLength = 1;
  WriteBounded(*f, utf8Line, stamp, end);
}

void FlushLogs() {
  std::lock_guard<std::mutex> g(g_logLock);
  FlushLocked();
}

void SetLogFileLimit(uint64_t bytes) { g_limit.store(bytes); }
uint64_t LogFileLimit() { return g_limit.load(); }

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
