#pragma once
// The command line the hall starts the game with: one text of fields joined
// by '|', usually enclosed in double quotes.
#include <cstdint>
#include <string>
#include <vector>

// The question shown when the program was not started by the hall.
extern const char* const kStartFromHallQuestion;

struct HallCommandLine {
  int32_t gameId = 0;
  std::string serverHost;  // at most 31 characters
  int32_t roomId = 0;
  int32_t hallWindow = 0;
  int32_t reserved = 0;
  int32_t userId = 0;
  int32_t tableNumber = 0;
  int32_t chair = 0;
  int32_t lookOn = 0;
  int32_t reenter = 0;
  std::string gameName;  // at most 127 characters
  int32_t serverPort = 0;
  int32_t roomFlags = 0;
  int32_t roomOptions = 0;
  int32_t roomOptions3 = 0;
};

// Splits on '|' into at most maximum pieces; a '|' ends a piece, the end of
// the text ends the last one. An empty text gives one empty piece; after the
// last allowed piece the rest is ignored.
std::vector<std::string> SplitFields(const std::string& text, int maximum);

// Reads the fields. False when fewer than the ten required fields are there,
// or when a field lies outside its range (the port, the chair, the table
// number, the look-on and re-enter flags); then *why, when given, says
// which (empty for a short line). The optional fields keep their values in
// out. A port of 0 or an absent port becomes defaultPort.
bool ParseHallCommandLine(const std::string& commandLine, int32_t defaultPort, HallCommandLine& out,
                          std::string* why = nullptr);

// The line a relaunch passes: all fifteen fields, enclosed in double quotes,
// with look-on written as 0 and re-enter as 1.
std::string BuildRelaunchLine(const HallCommandLine& c);

// The command line of this process as the hall gave it: the arguments after
// the program name, joined by blanks.
std::string JoinCommandLine(int argc, char** argv);
