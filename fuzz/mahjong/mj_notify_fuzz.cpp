// The mahjong dispatcher and tile rules over any input. The first byte picks
// the use:
//   even: a run of notifications, as a table sends them one after another
//         (each a byte choosing the code among the mahjong codes, a
//         two-byte little-endian length and the body, cut at the input's
//         end; at most kMaxSteps), through the dispatcher to a table view
//         that checks what the dispatcher promised: the records it hands
//         on name chairs of the table, their counts fit their data;
//   odd:  a hand, a claimed tile, wild tiles and a rule word through the
//         claim tests, and a wall position through the tail arithmetic.
// A broken promise stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mahjong/mj_notify_base.h"
#include "mahjong/mj_requests.h"
#include "mahjong/mj_tiles.h"
#include "tests/mahjong/mj_test_support.h"

namespace {

// A word of the fuzz input.
int32_t Word(const uint8_t* b, size_t at) {
  int32_t v;
  std::memcpy(&v, b + at, 4);
  return v;
}

void Require(bool ok) {
  if (!ok) std::abort();
}

bool Chair(int32_t c) { return c >= 0 && c < 4; }
bool Giver(int32_t c) { return c >= -1 && c < 4; }

// Every record a handler is given holds chairs of the table and counts its
// data holds.
class CheckingTable : public mjtest::RecordingTable {
 public:
  int OnDiscard(const MjDiscardNotice& n) override { return Checked(Chair(n.chair) && n.claimFlags.size() == 4); }
  int OnTileDrawn(const MjTileDrawnNotice& n) override { return Checked(Chair(n.chair)); }
  int OnPengDone(const MjMeldDone& n) override { return Checked(Chair(n.chair) && Chair(n.giverChair)); }
  int OnChiDone(const MjMeldDone& n) override { return Checked(Chair(n.chair) && Chair(n.giverChair)); }
  int OnGangAnnounced(const MjGangAnnounced& n) override { return Checked(Chair(n.chair) && Giver(n.giverChair)); }
  int OnGangDone(int32_t, const MjGangDone& n) override { return Checked(Chair(n.chair) && Giver(n.giverChair)); }
  int OnFlowerDone(const MjFlowerDone& n) override { return Checked(Chair(n.chair)); }
  int OnHandsRevealed(const MjHandsRevealed& n) override {
    return Checked(Chair(n.chair) && n.count >= 0 && n.count <= 32 &&
                   n.tiles.size() == static_cast<size_t>(n.count));
  }
  int OnRelay(const MjRelayNotice& n) override {
    const bool chairKept = !RelayCarriesChair(n.header.subId) || Chair(n.chairWord.chair);
    return Checked(chairKept && n.header.length >= 0 && n.data.size() == static_cast<size_t>(n.header.length));
  }
  int Checked(bool ok) {
    Require(ok);
    return 1;
  }
};

constexpr int kMaxSteps = 32;

void Notifications(const uint8_t* data, size_t size) {
  const std::vector<MjNotifyRule>& rules = MjNotifyRules();
  static mjtest::FakeMjApp app;
  static mjtest::RecordInfo info(&app);
  static CheckingTable table;
  static mjtest::MiniApp platform;
  static MjNotifyBase sink(&platform, &app);
  // The table is the child of a root view of its own, attached once.
  static const bool attached = [] {
    app.info = &info;
    app.SetTable(&table);
    return true;
  }();
  (void)attached;
  size_t at = 1;
  for (int step = 0; step < kMaxSteps && at + 3 <= size; ++step) {
    const int32_t code = rules[data[at] % rules.size()].code;
    size_t length = data[at + 1] | static_cast<size_t>(data[at + 2]) << 8;
    at += 3;
    if (length > size - at) length = size - at;
    // A copy of its own size, so that a read past the body is seen.
    std::vector<uint8_t> body(data + at, data + at + length);
    at += length;
    sink.Dispatch(code, body.data(), body.size());
    sink.RecordLast(code, body.data(), body.size(), 0);
  }
  // The fakes keep what every input did; keep none of it across inputs.
  table.calls.clear();
  app.calls.clear();
  info.readyCalls.clear();
  platform.calls.clear();
}

void Rules(const uint8_t* data, size_t size) {
  if (size < 13) return;
  TileId claim = static_cast<int16_t>(data[1] | data[2] << 8);
  TileId wildA = static_cast<int16_t>(data[3] | data[4] << 8);
  TileId wildB = static_cast<int16_t>(data[5] | data[6] << 8);
  int32_t flags = Word(data, 7);
  int32_t tail = static_cast<int16_t>(data[11] | data[12] << 8);
  TileId hand[kTileListSize];
  FillMinusOne(hand, kTileListSize);
  for (size_t i = 13; i < size && i - 13 < kTileListSize; ++i) hand[i - 13] = data[i] == 255 ? 200 : data[i];
  int32_t counts[kCodeCount] = {};
  MjCountByCode(hand, kTileListSize, counts, flags);
  TileCode code = 0;
  MjFindAnGang(counts, claim, wildA, wildB, flags, code);
  Require(code >= 0 && code < kCodeCount);
  TileId out[kTileListSize];
  int32_t chi = MjChiOptions(hand, kTileListSize, claim, wildA, wildB, flags, out);
  Require(chi == 0 || chi == 4);
  Require(chi != 0 || out[0] == -1);
  MjPengOptions(hand, kTileListSize, claim, wildA, wildB, flags, out);
  MjGangOptions(hand, kTileListSize, claim, wildA, wildB, flags, out);
  MjHandAnGangOptions(hand, kTileListSize, wildA, wildB, flags, out);
  int32_t drawn = Word(data, 7), skipped = 0;
  int32_t size32 = 1 + data[0] % 144;
  int32_t index = MjTailWallIndex(tail, wildA, size32, drawn, skipped);
  Require(index >= 0 && index < size32);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (data[0] % 2 == 0) Notifications(data, size);
  else Rules(data, size);
  return 0;
}
