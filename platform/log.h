#pragma once
// The program's one logger: every log file is appended to through it, whole
// lines at a time, under one lock. Lines are UTF-8 on disk.
#include <string>
#include <string_view>

namespace plat {

// Appends one line (already complete with its line end) to a native path.
// A file that cannot be opened drops the line silently.
void AppendLogLine(const std::string& nativePath, std::string_view utf8Line);

// Truncates (or creates) the file and writes the line.
void RewriteLogFile(const std::string& nativePath, std::string_view utf8Line);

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
