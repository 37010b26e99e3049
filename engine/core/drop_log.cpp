#include "engine/core/drop_log.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/core/engine_log.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace {

// The most bytes of a message before the count of folded lines.
constexpr size_t kMaxMessage = 960;
// The code that codes past kDropLogCodes share.
constexpr int kSharedCode = -0x7fffffff;

struct CodeState {
  uint32_t lastWritten = 0;  // tick of the code's last written line
  uint64_t folded = 0;       // lines since then, not written
  bool runLog = false;       // which log the folded lines belonged to
};

std::mutex g_lock;
std::unordered_map<int, CodeState> g_codes;

void WriteLine(bool runLog, const std::string& line) {
  if (runLog)
    WriteRunLog("%s", line.c_str());
  else
    WriteDailyLog("%s", line.c_str());
}

std::string FoldedText(int code, uint64_t folded) {
  char text[96];
  if (code == kSharedCode)
    snprintf(text, sizeof(text), "%llu more of other codes folded", static_cast<unsigned long long>(folded));
  else
    snprintf(text, sizeof(text), "%llu more of code %d folded", static_cast<unsigned long long>(folded), code);
  return text;
}

void Write(bool runLog, int code, const char* format, va_list args) {
  std::string line;
  {
    std::lock_guard<std::mutex> g(g_lock);
    if (g_codes.find(code) == g_codes.end() && g_codes.size() >= kDropLogCodes) code = kSharedCode;
    const uint32_t now = plat::TickCount();
    auto [it, fresh] = g_codes.try_emplace(code);
    CodeState& s = it->second;
    if (!fresh && plat::Elapsed(now, s.lastWritten) < kDropLogIntervalMs) {
      ++s.folded;
      s.runLog = runLog;
      return;
    }
    char message[2048];
    vsnprintf(message, sizeof(message), format, args);
    // Room is left for the count of folded lines within the log's line.
    line = plat::GbkCut(message, kMaxMessage);
    if (s.folded) line += "; " + FoldedText(code, s.folded);
    s.folded = 0;
    s.lastWritten = now;
  }
  WriteLine(runLog, line);
}

}  // namespace

void WriteDropLog(int code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Write(false, code, format, args);
  va_end(args);
}

void WriteDropRunLog(int code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  Write(true, code, format, args);
  va_end(args);
}

void FlushDropLog() {
  std::unordered_map<int, CodeState> codes;
  {
    std::lock_guard<std::mutex> g(g_lock);
    codes.swap(g_codes);
  }
  for (const auto& [code, s] : codes)
    if (s.folded) WriteLine(s.runLog, FoldedText(code, s.folded));
}
