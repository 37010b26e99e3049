// cvrpack OUT.cvr DIR   writes a resource pack from the files of a folder
// cvrpack --list PACK   prints one line per entry: key text, extension, length
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "tools/packer/packer_lib.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: cvrpack OUT.cvr DIR\n       cvrpack --list PACK\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  if (argc == 3 && std::strcmp(argv[1], "--list") == 0) {
    auto image = plat::ReadFileBytes(argv[2], 0xFFFFFFFFu);
    if (!image) {
      std::fprintf(stderr, "cvrpack: cannot read %s\n", argv[2]);
      return 1;
    }
    std::vector<packer::PackListing> entries;
    if (!packer::ListPack(*image, entries, error)) {
      std::fprintf(stderr, "cvrpack: %s: %s\n", argv[2], error.c_str());
      return 1;
    }
    for (const packer::PackListing& e : entries) std::printf("%s\n", packer::FormatListing(e).c_str());
    return 0;
  }
  if (argc != 3 || argv[1][0] == '-') return Usage();
  if (!packer::WritePackFromFolder(argv[1], argv[2], error)) {
    std::fprintf(stderr, "cvrpack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
