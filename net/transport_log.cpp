/*
 * Writes time-stamped lines to a log file and limits how many one source may add. LogPrintf
 * formats a text, has FormatTransportLogLine stamp and convert it, and appends the result to the
 * file that TransportLogPath names. The log name and flags are shared under one lock, held just
 * long enough to set or copy them, so file work runs outside it. LogThrottle sits in front of
 * LogPrintf: Write folds repeats into a run, Admit spends the line budget of a one-second window,
 * and Flush writes the counts still pending.
 */
#include "net/transport_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "engine/core/engine_log.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

constexpr size_t kMaxName = 259;

std::mutex g_settingsLock;
std::string g_name = "VRXLog";
uint32_t g_flags = kLogDefaultFlags;

}  // namespace

void LogInit(const char* name, uint32_t flags) {
  std::lock_guard<std::mutex> g(g_settingsLock);
  if (name) g_name = std::string(name).substr(0, kMaxName);
  if (flags) g_flags = flags;
}

void LogShutdown() {
  // Lines are written whole under the platform logger's lock; what is left
  // is a pending repeat count and the open files.
  plat::FlushLogs();
}

std::string FormatTransportLogLine(const plat::LocalTime& t, std::string_view text, uint32_t flags) {
  if (text.size() > kLogMaxText) text = text.substr(0, plat::GbkCutLength(text, kLogMaxText));
  char stamp[48];
  snprintf(stamp, sizeof(stamp), "%04d/%02d/%02d  %02d:%02d:%02d  ", t.year, t.month, t.day,
           t.hour, t.minute, t.second);
  std::string line = stamp + plat::GbkToUtf8(text);
  if (flags & kLogCrLf) line += "\r\n";
  return line;
}

std::string TransportLogPath() {
  std::string name;
  {
    std::lock_guard<std::mutex> g(g_settingsLock);
    name = g_name;
  }
  if (name == "Game") return DailyLogPath();
  plat::LocalTime t = plat::Now();
  char date[16];
  snprintf(date, sizeof(date), "%04d%02d%02d", t.year, t.month, t.day);
  return plat::ProgramDir() + plat::NativePath(name) + date + ".log";
}

void LogPrintf(const char* format, ...) {
  uint32_t flags;
  {
    std::lock_guard<std::mutex> g(g_settingsLock);
    flags = g_flags;
  }
  if (!(flags & kLogToFile)) return;
  char text[kLogMaxText + 1];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  if (n < 0) return;
  // vsnprintf returns the length the full text would have had, not what it stored: a 5000-byte
  // text gives n = 5000 while the buffer holds 3999 bytes and a zero.
  size_t length = static_cast<size_t>(n) < sizeof(text) ? static_cast<size_t>(n) : kLogMaxText;
  std::string line = FormatTransportLogLine(plat::Now(), std::string_view(text, length), flags);
  // "yyyy/mm/dd  hh:mm:ss  " is the stamp, left out when repeats are found.
  plat::AppendLogLine(TransportLogPath(), line, line.size() >= 22 ? 22 : 0);
}

LogThrottle::LogThrottle(uint32_t linesPerSecond) : linesPerSecond_(linesPerSecond ? linesPerSecond : 1) {}

LogThrottle::~LogThrottle() { Flush(); }

bool LogThrottle::Admit(uint32_t now) {
  // windowOpen_ makes the first call open a window whatever the clock says, since the initial
  // windowStart_ of 0 is no real start time.
  if (!windowOpen_ || plat::Elapsed(now, windowStart_) >= 1000) {
    windowOpen_ = true;
    windowStart_ = now;
    inWindow_ = 0;
    if (dropped_) {
      uint64_t n = dropped_;
      dropped_ = 0;
      // The notice counts against the new window: with a limit of 20 it leaves 19 lines.
      ++inWindow_;
      ++written_;
      LogPrintf("%llu log lines of this connection were dropped (more than %u a second)",
                static_cast<unsigned long long>(n), linesPerSecond_);
    }
  }
  if (inWindow_ >= linesPerSecond_) {
    ++dropped_;
    ++droppedTotal_;
    return false;
  }
  ++inWindow_;
  ++written_;
  return true;
}

void LogThrottle::EndRun() {
  // Admit may refuse the repeat line too; it then counts as dropped, and the run is closed either
  // way.
  if (runRepeats_ && Admit(plat::TickCount()))
    LogPrintf("%s repeated %llu times", runText_.c_str(), static_cast<unsigned long long>(runRepeats_));
  runRepeats_ = 0;
  runKind_ = 0;
}

void LogThrottle::Write(int kind, const std::string& kindText, const std::string& text) {
  // Kind 0 never forms a run, and EndRun sets runKind_ to 0 so that the next line starts afresh.
  if (kind != 0 && kind == runKind_) {
    ++runRepeats_;
    return;
  }
  EndRun();
  runKind_ = kind;
  runText_ = kindText;
  if (Admit(plat::TickCount())) LogPrintf("%s", text.c_str());
}

void LogThrottle::Flush() {
  EndRun();
  // Goes past Admit, so the count is written even when the current window is full.
  if (dropped_) {
    uint64_t n = dropped_;
    dropped_ = 0;
    ++written_;
    LogPrintf("%llu log lines of this connection were dropped (more than %u a second)",
              static_cast<unsigned long long>(n), linesPerSecond_);
  }
}
