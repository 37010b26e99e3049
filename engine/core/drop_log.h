#pragma once
// Log lines for bodies from outside (the server, the hall, a file) that are
// dropped or refused. A hostile peer can send such bodies by the hundred
// thousand a second, so each code writes at most one line a second of the
// clock: the lines of the code that come within that second are folded
// (counted, not written), and their count goes out with the code's next line
// ("; 1234 more of code 211138 folded") or at FlushDropLog. Safe from any
// thread. The code is the notification or record code the line is about; a
// line whose message names no code uses one of its own, below 0.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

// The least time between two lines of one code.
constexpr uint32_t kDropLogIntervalMs = 1000;
// Codes tracked at once; codes past these share one slot (a peer cannot grow
// the table by sending new codes).
constexpr size_t kDropLogCodes = 256;

// One line into the daily log, or folded.
void WriteDropLog(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same into the run log.
void WriteDropRunLog(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes one line for each code with folded lines not yet counted in the log,
// and forgets every code.
void FlushDropLog();
