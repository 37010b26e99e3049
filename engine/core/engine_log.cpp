/*
 * Turns printf-style calls into time-stamped lines of the run log and the daily log. A write
 * formats the GBK message and cuts it to size, puts the local time in front, converts the message
 * to UTF-8 and hands the line to the platform's logger with the length of the stamp. Nothing is
 * kept between calls, so paths and times are worked out anew for each line.
 */
#include "engine/core/engine_log.h"

#include <cstdio>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/text.h"

namespace {

constexpr int kMaxMessage = 1023;

std::string FormatMessage(const char* format, va_list args) {
  char buf[kMaxMessage + 1];
  int n = vsnprintf(buf, sizeof(buf), format, args);
  if (n < 0) return {};
  // vsnprintf returns the length the full text needs, not what it stored: 1500 means that buf
  // holds only the first 1023 bytes.
  size_t len = static_cast<size_t>(n) < sizeof(buf) ? static_cast<size_t>(n) : kMaxMessage;
  // Never end inside a two-byte character.
  len = plat::GbkCutLength(std::string_view(buf, len), len);
  return std::string(buf, len);
}

// "%02d/%02d/%02d" with a four-digit year, the time, then the message after
// the given gap. The logger compares lines for repeats without the stamp.
std::string Stamp(const std::string& message, const char* gap, size_t* stampLength = nullptr) {
  plat::LocalTime t = plat::Now();
  char head[64];
  snprintf(head, sizeof(head), "%02d/%02d/%02d     %02d:%02d:%02d%s", t.year, t.month, t.day,
           t.hour, t.minute, t.second, gap);
  if (stampLength) *stampLength = std::char_traits<char>::length(head);
  return head + plat::GbkToUtf8(message) + "\r\n";
}

}  // namespace

std::string RunLogPath() { return plat::ProgramDir() + "GameRun.log"; }

std::string DailyLogPath() {
  // The name comes from the date at the call, so a line written after midnight goes to a new file.
  plat::LocalTime t = plat::Now();
  char name[64];
  snprintf(name, sizeof(name), "Game%d%02d%02d.log", t.year, t.month, t.day);
  return plat::ProgramDir() + name;
}

void StartRunLog() { plat::RewriteLogFile(RunLogPath(), Stamp("GameCore Start", "     ")); }

void WriteRunLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string msg = FormatMessage(format, args);
  va_end(args);
  size_t stamp = 0;
  std::string line = Stamp(msg, "     ", &stamp);
  plat::AppendLogLine(RunLogPath(), line, stamp);
}

void WriteDailyLogV(const char* format, va_list args) {
  std::string msg = FormatMessage(format, args);
  size_t stamp = 0;
  std::string line = Stamp(msg, "      ", &stamp);
  plat::AppendLogLine(DailyLogPath(), line, stamp);
}

void WriteDailyLog(const char* format, ...) {
  va_list args;
  va_start(args, format);
  WriteDailyLogV(format, args);
  va_end(args);
}
