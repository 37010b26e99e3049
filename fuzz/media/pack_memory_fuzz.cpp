// A pack image in memory: the index walk and every read by index.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/media/pack_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PackMemoryReader reader(data, size);
  if (!reader.IsOpen()) return 0;
  CvrPackEntry e{};
  reader.First();
  for (bool more = reader.Current(e); more; more = reader.Next(0) && reader.Current(e)) {
    uint32_t i = reader.CurrentIndex();
    uint8_t small[64];
    if (reader.ReadEntry(i, small, sizeof(small)) && e.length) small[e.length - 1] ^= 1;
    auto block = reader.ReadEntryAlloc(i);
    if (block && e.length) block[e.length - 1] ^= 1;
  }
  // A filtered walk with the first record's extension.
  reader.First();
  if (reader.Current(e))
    while (reader.Next(e.extensionHash)) {
    }
  return 0;
}
