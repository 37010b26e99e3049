// Copy-data records from the hall for the main window, with any payloads:
// the first byte sets the scene (with the test key or none, ordinary or
// match room, the own chair and look-on), then records follow, each enciphered
// with the test key or as it came.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "frame/hall_client.h"
#include "frame/table_records.h"
#include "fuzz/inputs/fuzz_support.h"

namespace {

using fuzzsupport::TestKeyBlock;
using fuzzsupport::Touch;

const uint32_t kKinds[] = {1, 2, 4, 5, 6, 7, 11, 13, 14, 15, 0, 99};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t setup = data[0];
  HallClient client;
  if ((setup & 3) != 2) client.Key().Set(TestKeyBlock());
  client.SetMatchMode(setup & 4);
  HallClient::Handlers h;
  h.spectatorJoined = [](const PLAYER_RECORD& r) { Touch(&r, sizeof(r)); };
  h.playerCard = [](const PLAYER_RECORD& r) { Touch(&r, sizeof(r)); };
  h.playerQuit = [](const PlayerQuit& q) { Touch(&q, sizeof(q)); };
  h.passOn = [](uint32_t, const uint8_t* b, size_t n) { Touch(b, n); };
  client.SetHandlers(std::move(h));
  TableRecords records;
  records.SetOwnIdentity(1001, static_cast<int32_t>(setup >> 5), 3, (setup >> 3) & 1);

  // Records one after another on the same client and records: a kind byte
  // (its top bit: the record arrives as it is, else enciphered), a two-byte
  // length, the record.
  fuzzsupport::ForEachRecord(data + 1, size - 1, 32, [&](uint8_t pick, const std::vector<uint8_t>& record) {
    uint32_t kind = kKinds[(pick & 0x7F) % (sizeof(kKinds) / sizeof(kKinds[0]))];
    std::vector<uint8_t> payload = record;
    if (!(pick & 0x80) && (setup & 3) != 2) payload = EncipherHallData(client.Key(), record.data(), record.size());
    client.HandleCopyData(kind, payload.empty() ? nullptr : payload.data(), payload.size(), records);
  });
  return 0;
}
