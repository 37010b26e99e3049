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

// Broken-down local time of now (or of a given time), for log stamps.
struct LocalTime {
  int year, month, day, hour, minute, second, millisecond;
};
LocalTime Now();

}  // namespace plat
