// The hall link's frame reader on any bytes; a frame it takes encodes back to
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/hall_link.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plat::HallMessage m;
  if (!plat::DecodeHallFrame(data, size, m)) return 0;
  if (m.payload.size() > plat::HallConnection::kMaxPayload) std::abort();
  std::vector<uint8_t> again = plat::EncodeHallFrame(m);
  if (again.size() != size) std::abort();
  // The header's last word is reserved: it is written as 0 and not read.
  if (std::memcmp(again.data(), data, 48) != 0 ||
      std::memcmp(again.data() + 52, data + 52, size - 52) != 0)
    std::abort();
  plat::HallMessage back;
  if (!plat::DecodeHallFrame(again.data(), again.size(), back) || back.payload != m.payload) std::abort();
  return 0;
}
