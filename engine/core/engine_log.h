#pragma once
// The engine's two logs: the run log "GameRun.log", rewritten at every start,
// and the daily log "Game<yyyymmdd>.log". Both live in the program folder and
// take GBK messages, written to disk as UTF-8 lines.
#include <cstdarg>
#include <string>

// Truncates "GameRun.log" and writes its first line, "GameCore Start".
void StartRunLog();
// Appends one formatted line (message at most 1023 bytes) to "GameRun.log".
void WriteRunLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Appends one formatted line (message at most 1023 bytes) to the daily log.
void WriteDailyLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void WriteDailyLogV(const char* format, va_list args);

// Native paths of the two files (for tests and for the transport log, which
// shares the daily file).
std::string RunLogPath();
std::string DailyLogPath();
