// tableserver --key-file PATH --port N
// Reads the packet key table the client uses. The loopback server itself
// (sockets, scripted rounds) is not part of this program yet.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/tableserver/ts_key_file.h"

namespace {
int Usage(const char* why) {
  std::fprintf(stderr, "tableserver: %s\nusage: tableserver --key-file PATH --port N\n", why);
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  std::string keyFile;
  long port = -1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--key-file" || a == "--port") && i + 1 >= argc) return Usage("missing value");
    if (a == "--key-file") {
      keyFile = argv[++i];
    } else if (a == "--port") {
      char* end = nullptr;
      port = std::strtol(argv[++i], &end, 10);
      if (!end || *end || port < 1 || port > 65535) return Usage("the port must be 1 to 65535");
    } else {
      return Usage(("unknown argument " + a).c_str());
    }
  }
  if (keyFile.empty()) return Usage("--key-file is required");
  if (port < 0) return Usage("--port is required");
  tsv::Bytes table;
  std::string why;
  if (!tsv::ReadKeyFile(keyFile, &table, &why)) {
    std::fprintf(stderr, "tableserver: %s\n", why.c_str());
    return 1;
  }
  std::printf("tableserver: key table loaded, port %ld\n", port);
  return 0;
}
