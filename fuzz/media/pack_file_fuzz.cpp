// A pack file: the input is written to a file and read through the file
// reader, which must not trust its header or index any more than the memory
// reader does.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/media/pack_reader.h"

namespace {
std::string g_path;
}

// The file lives in memory when the system has a memory file system: a disk
// file that is truncated and rewritten for every input is flushed at every
// close, which costs more than the reader.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char shm[] = "/dev/shm/fuzz-pack-XXXXXX";
  char tmp[] = "/tmp/fuzz-pack-XXXXXX";
  char* tmpl = access("/dev/shm", W_OK) == 0 ? shm : tmp;
  int fd = mkstemp(tmpl);
  if (fd >= 0) close(fd);
  g_path = tmpl;
  std::atexit([] { unlink(g_path.c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  unlink(g_path.c_str());  // a new file, never a truncated one
  FILE* f = std::fopen(g_path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  PackFileReader reader(g_path);
  if (!reader.IsOpen()) return 0;
  for (uint32_t i = 0; i < reader.EntryCount() && i < 64; ++i) {
    uint8_t small[64];
    reader.ReadEntry(i, small, sizeof(small));
    auto block = reader.ReadEntryAlloc(i);
    if (block && reader.Record(i).length) block[reader.Record(i).length - 1] ^= 1;
  }
  return 0;
}
