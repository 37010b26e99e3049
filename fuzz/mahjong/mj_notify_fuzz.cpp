// The mahjong dispatcher and tile rules over any input. The first byte picks
// the use:
//   even: a notification (code chosen from the mahjong codes by the second
//         byte, the rest the body) through the dispatcher to a table view
//         that checks what the dispatcher promised: the body holds the
//         code's minimum length, the chairs it names are chairs, counts fit;
//   odd:  a hand, a claimed tile, wild tiles and a rule word through the
//         claim tests, and a wall position through the tail arithmetic.
// A broken promise stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "mahjong/mj_notify_base.h"
#include "mahjong/mj_tiles.h"
#include "tests/mahjong/mj_test_support.h"

namespace {

int32_t Word(const uint8_t* b, size_t at) {
  int32_t v;
  std::memcpy(&v, b + at, 4);
  return v;
}

void Require(bool ok) {
  if (!ok) std::abort();
}

class CheckingTable : public mjtest::RecordingTable {
 public:
  int32_t code = 0;
  void Check(const uint8_t* b, size_t n) {
    const MjNotifyRule* r = FindMjNotifyRule(code);
    Require(r && n >= r->minLength);
    if (r->chairAt >= 0) Require(Word(b, r->chairAt) >= 0 && Word(b, r->chairAt) < 4);
    if (r->secondChairAt >= 0) Require(Word(b, r->secondChairAt) >= -1 && Word(b, r->secondChairAt) < 4);
  }
  int OnDiscard(const uint8_t* b, size_t n) override { return Checked(b, n); }
  int OnTileDrawn(const uint8_t* b, size_t n) override { return Checked(b, n); }
  int OnPengDone(const uint8_t* b, size_t n) override { return Checked(b, n); }
  int OnChiDone(const uint8_t* b, size_t n) override { return Checked(b, n); }
  int OnGangAnnounced(const uint8_t* b, size_t n) override { return Checked(b, n); }
  int OnGangDone(int32_t, const uint8_t* b, size_t n) override { return Checked(b, n); }
  int OnFlowerDone(const uint8_t* b, size_t n) override { return Checked(b, n); }
  int OnHandsRevealed(const uint8_t* b, size_t n) override {
    Check(b, n);
    int32_t count = Word(b, 8);
    Require(count >= 0 && count <= 32 && 12 + 4 * static_cast<size_t>(count) <= n);
    return 1;
  }
  int OnRelay(const uint8_t* b, size_t n) override {
    Check(b, n);
    int32_t length = Word(b, 16);
    Require(length >= 0 && 20 + static_cast<size_t>(length) <= n);
    return 1;
  }
  int Checked(const uint8_t* b, size_t n) {
    Check(b, n);
    return 1;
  }
};

void Notification(const uint8_t* data, size_t size) {
  if (size < 2) return;
  const std::vector<MjNotifyRule>& rules = MjNotifyRules();
  int32_t code = rules[data[1] % rules.size()].code;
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
  table.code = code;
  std::vector<uint8_t> body(data + 2, data + size);
  sink.Dispatch(code, body.data(), body.size());
  sink.RecordLast(code, body.data(), body.size());
  // The fakes keep what every input did; keep none of it across inputs.
  table.calls.clear();
  table.bodies.clear();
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
  if (data[0] % 2 == 0) Notification(data, size);
  else Rules(data, size);
  return 0;
}
