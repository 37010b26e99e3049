#pragma once
// The program's one logger: every log file is appended to through it, whole
// lines at a time, under one lock. Lines are UTF-8 on disk.
//
// Files stay open between lines (a file that was removed or replaced is
// opened again). A line whose text repeats the file's previous lines more
// than three times in a row is not written again: the repeats are counted,
// and the count goes out as one "... repeated N times" line when a
// different line comes, at FlushLogs or at exit. A file takes at most LogFileLimit bytes from this process (the
// daily files change name with the day): the line that would pass it is
// replaced by one closing line, and the file's later lines are dropped.
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Appends one line (already complete with its line end) to a native path.
// The first stampLength bytes are the line's time stamp, left out when lines
// are compared for repeats. A file that cannot be opened drops the line
// silently.
void AppendLogLine(const std::string& nativePath, std::string_view utf8Line, size_t stampLength = 0);

// Truncates (or creates) the file and writes the line.
void RewriteLogFile(const std::string& nativePath, std::string_view utf8Line);

// Writes every pending repeat count and closes the open files.
void FlushLogs();

// The most bytes one log file may reach (its size when first opened counts).
constexpr uint64_t kDefaultLogFileLimit = 32u << 20;
void SetLogFileLimit(uint64_t bytes);
uint64_t LogFileLimit();

// Diagnostics of the platform layer (a refused record, a failed call). The
// engine routes them into its daily log; until then they go to standard
// error. The text is UTF-8.
using DiagnosticSink = void (*)(const std::string& utf8Text);
void SetDiagnosticSink(DiagnosticSink sink);
void Diagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Broken-down local time of now (or of a given time), for log stamps.
struct LocalTime {
  int year, month, day, hour, minute, second, millisecond;
};
LocalTime Now();

}  // namespace plat
