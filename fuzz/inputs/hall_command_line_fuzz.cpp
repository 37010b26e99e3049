// The hall's command line on any text; what it reads relaunches with a line
// that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "frame/hall_command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  // A maximum below 1 still permits one field, so -1, 0 and 1 all share the limit of one, while 10
  // allows at most ten.
  for (int maximum : {-1, 0, 1, 10, 15})
    if (SplitFields(text, maximum).size() > static_cast<size_t>(maximum < 1 ? 1 : maximum)) std::abort();
  HallCommandLine c;
  if (!ParseHallCommandLine(text, 4321, c)) return 0;
  if (c.serverHost.size() > 31 || c.gameName.size() > 127) std::abort();
  HallCommandLine back;
  std::string line = BuildRelaunchLine(c);
  if (!ParseHallCommandLine(line, 4321, back)) std::abort();
  // Look-on and re-enter are not compared with c: the relaunch line must read back as 0 and 1
  // whatever the first line held.
  if (back.gameId != c.gameId || back.serverHost != c.serverHost || back.userId != c.userId ||
      back.tableNumber != c.tableNumber || back.chair != c.chair || back.gameName != c.gameName ||
      back.serverPort != c.serverPort || back.lookOn != 0 || back.reenter != 1)
    std::abort();
  return 0;
}
