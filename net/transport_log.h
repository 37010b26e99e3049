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
