#pragma once
// The transport log: time-stamped lines appended to the daily log file of the
// program folder ("<name><yyyymmdd>.log"; the application names it "Game", so
// it shares the engine's daily file). Texts are GBK; the file is UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/log.h"

// Line flags.
constexpr uint32_t kLogCrLf = 0x8;        // end each line with CR LF
constexpr uint32_t kLogToFile = 0x80000;  // write the line to the log file
constexpr uint32_t kLogDefaultFlags = 0x80008;
constexpr size_t kLogMaxText = 3999;      // longer texts are cut

// A non-null name replaces the log name (at most 259 bytes), non-zero flags
// replace the flags. The log works before LogInit with the name "VRXLog".
void LogInit(const char* name, uint32_t flags);
void LogShutdown();
// Formats and writes one line; safe from any thread.
void LogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The finished line for a text at a time: "yyyy/mm/dd  hh:mm:ss  text" and,
// with kLogCrLf, CR LF. The text is cut to kLogMaxText bytes, never inside a
// two-byte character.
std::string FormatTransportLogLine(const plat::LocalTime& t, std::string_view text, uint32_t flags);
// Native path of the file that lines written now go to.
std::string TransportLogPath();

// Bounds what one source (a connection) writes to the transport log, so that
// a hostile peer cannot flood it: lines of one kind that follow each other
// are written once and counted ("<kind text> repeated N times" when the run
// ends), and at most linesPerSecond lines go out in any second of the clock;
// the lines over it are counted and their number is written when the next
// second opens, or at Flush. Not locked: one thread writes through it.
class LogThrottle {
 public:
  explicit LogThrottle(uint32_t linesPerSecond = 20);
  ~LogThrottle();
  LogThrottle(const LogThrottle&) = delete;
  LogThrottle& operator=(const LogThrottle&) = delete;

  // kind: lines of the same non-zero kind count as repeats even when their
  // details differ; kindText names them in the repeat line.
  void Write(int kind, const std::string& kindText, const std::string& text);
  // Writes what is pending (a repeat count, a count of dropped lines).
  void Flush();

  uint64_t Written() const { return written_; }
  uint64_t Dropped() const { return droppedTotal_; }

 private:
  bool Admit(uint32_t now);
  void EndRun();

  uint32_t linesPerSecond_;
  uint32_t windowStart_ = 0;
  bool windowOpen_ = false;
  uint32_t inWindow_ = 0;
  uint64_t dropped_ = 0;
  uint64_t droppedTotal_ = 0;
  uint64_t written_ = 0;
  int runKind_ = 0;
  std::string runText_;
  uint64_t runRepeats_ = 0;
};
