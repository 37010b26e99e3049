/*
 * Turns the hall's '|' text into a HallCommandLine and writes such a text again for a relaunch.
 * JoinCommandLine rebuilds one text from the program's arguments, ParseHallCommandLine strips the
 * quotes, splits with SplitFields, converts and then checks ranges. BuildRelaunchLine writes the
 * fields in the order the parser reads them, so the two must change together.
 */
#include "frame/hall_command_line.h"

#include <cstdint>
#include <cstdlib>

#include "frame/table_layouts.h"
#include "platform/text.h"

const char* const kStartFromHallQuestion = "该程序必须从游戏大厅中启动,是否启动游戏大厅？\r\n\r\n(frame2.0)";

namespace {
// Text that starts with no number gives 0 and anything after the digits is dropped: "12ab" becomes
// 12.
int32_t ToInt(const std::string& s) { return static_cast<int32_t>(std::atol(s.c_str())); }
std::string Cut(const std::string& s, size_t max) { return s.substr(0, plat::GbkCutLength(s, max)); }

// The highest port number.
constexpr int32_t kMaxPort = 65535;

// Empty when every field lies in its range, else which does not.
std::string OutOfRange(const HallCommandLine& c) {
  struct Range {
    const char* name;
    int32_t value, low, high;
  };
  const Range ranges[] = {
      {"the server port", c.serverPort, 0, kMaxPort},
      {"the chair", c.chair, 0, table_layout::kSeats - 1},
      {"the table number", c.tableNumber, 0, INT32_MAX},
      {"the look-on flag", c.lookOn, 0, 1},
      {"the re-enter flag", c.reenter, 0, 1},
  };
  // The first field out of range ends the check, so the table's order decides which one is named.
  for (const Range& r : ranges)
    if (r.value < r.low || r.value > r.high)
      return std::string(r.name) + " " + std::to_string(r.value) + " lies outside " + std::to_string(r.low) + "-" +
             std::to_string(r.high);
  return {};
}

}  // namespace

std::vector<std::string> SplitFields(const std::string& text, int maximum) {
  std::vector<std::string> pieces;
  if (maximum <= 0) return pieces;
  size_t start = 0;
  while (true) {
    size_t bar = text.find('|', start);
    // The last allowed piece still stops at its bar: "a|b|c" with a maximum of 2 gives "a" and
    // "b".
    if (bar == std::string::npos || static_cast<int>(pieces.size()) + 1 == maximum) {
      pieces.push_back(text.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
      break;
    }
    pieces.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
  return pieces;
}

bool ParseHallCommandLine(const std::string& commandLine, int32_t defaultPort, HallCommandLine& out,
                          std::string* why) {
  if (why) why->clear();
  std::string text = commandLine;
  // A lone quote becomes an empty text, which splits into one field and fails the count below.
  if (!text.empty() && text.front() == '"') text = text.size() >= 2 ? text.substr(1, text.size() - 2) : "";
  std::vector<std::string> f = SplitFields(text, 30);
  // Tested before the first write, so a short line leaves out untouched.
  if (f.size() < 10) return false;
  out.gameId = ToInt(f[0]);
  out.serverHost = Cut(f[1], 31);
  out.roomId = ToInt(f[2]);
  out.hallWindow = ToInt(f[3]);
  out.reserved = ToInt(f[4]);
  out.userId = ToInt(f[5]);
  out.tableNumber = ToInt(f[6]);
  out.chair = ToInt(f[7]);
  out.lookOn = ToInt(f[8]);
  out.reenter = ToInt(f[9]);
  if (f.size() > 10) out.gameName = Cut(f[10], 127);
  if (f.size() > 11) out.serverPort = ToInt(f[11]);
  // This tests the stored value, so with no port field a nonzero port already in out stays.
  if (out.serverPort == 0) out.serverPort = defaultPort;
  // The three room values are taken together or not at all; 13 or 14 fields leave them as they
  // were.
  if (f.size() > 14) {
    out.roomFlags = ToInt(f[12]);
    out.roomOptions = ToInt(f[13]);
    out.roomOptions3 = ToInt(f[14]);
  }
  // The check follows the writes, so out already holds the new values when false is returned for a
  // range.
  const std::string bad = OutOfRange(out);
  if (why) *why = bad;
  return bad.empty();
}

std::string BuildRelaunchLine(const HallCommandLine& c) {
  auto n = [](int32_t v) { return std::to_string(v); };
  std::string line = n(c.gameId) + "|" + c.serverHost + "|" + n(c.roomId) + "|" + n(c.hallWindow) + "|" +
                     n(c.reserved) + "|" + n(c.userId) + "|" + n(c.tableNumber) + "|" + n(c.chair) + "|0|1|" +
                     c.gameName + "|" + n(c.serverPort) + "|" + n(c.roomFlags) + "|" + n(c.roomOptions) + "|" +
                     n(c.roomOptions3);
  return "\"" + line + "\"";
}

std::string JoinCommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}
