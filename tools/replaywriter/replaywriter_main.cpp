// replaywriter SCRIPT OUTPUT: writes the replay file that the script
// describes (tools/replaywriter/replay_script.h gives the script's form).
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/replaywriter/replay_script.h"

int main(int argc, char** argv) {
  // Exit status 2 means wrong usage; 1 means that reading, building or writing failed.
  if (argc != 3) {
    std::fprintf(stderr, "usage: replaywriter SCRIPT OUTPUT.qzrep\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "replaywriter: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> errors;
  std::optional<std::vector<uint8_t>> file = replaywriter::BuildReplay(text.str(), errors);
  // Printed before the result is tested, so messages appear even when a file was built.
  for (const std::string& e : errors) std::fprintf(stderr, "%s: %s\n", argv[1], e.c_str());
  if (!file) return 1;
  // Opened only after a successful build, so a bad script leaves an existing output untouched.
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file->data()), static_cast<std::streamsize>(file->size()));
  // A failed open also ends here, because the stream stays in its failed state through the write.
  if (!out) {
    std::fprintf(stderr, "replaywriter: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
