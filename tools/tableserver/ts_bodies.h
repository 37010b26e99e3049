#pragma once
// Bodies of the server's replies and notifications, written from the
// server's own picture of a player. Everything is laid out with the little
// writer below (little-endian words, zero-filled text fields), apart from
// the client's records, so that a layout mistake on either side shows.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/tableserver/ts_bytes.h"

namespace tsv {

// Appends little-endian words and fixed text fields; can also patch a word
// at an offset it has already passed.
class BodyWriter {
 public:
  BodyWriter& Word(uint32_t v);
  BodyWriter& Int(int32_t v) { return Word(static_cast<uint32_t>(v)); }
  // The text cut to field - 1 bytes, zero-filled to the field.
  BodyWriter& Text(const std::string& text, size_t field);
  BodyWriter& Zeros(size_t n);
  BodyWriter& Raw(const Bytes& b);
  // Zero-fills up to the offset (nothing when already past it).
  BodyWriter& PadTo(size_t offset);
  size_t Size() const { return bytes_.size(); }
  const Bytes& Get() const { return bytes_; }

 private:
  Bytes bytes_;
};

constexpr size_t kWirePlayerBytes = 120;
constexpr size_t kTableEntryBytes = 136;
constexpr size_t kMaxSeats = 8;

// A player as the server knows it.
struct Player {
  int32_t userId = 0;
  uint32_t flags = 0;
  int32_t state = 0;
  int32_t table = 0;
  int32_t chair = 0;
  int32_t value68 = 0;
  int32_t value72 = 0;
  int32_t netSpeed = 0;
  int32_t characterId = 0;
  std::string nickname;  // GBK, at most 31 bytes are sent
  std::string remark;    // at most 15
  int32_t silver = 0;
  int32_t levelId = 0;
  int32_t points = 0;
  int32_t disconnections = 0;
  int32_t wins = 0;
  int32_t losses = 0;
  int32_t draws = 0;
  int32_t rounds = 0;
  int32_t experienceTime = 0;
};

// The 120-byte wire form, and the 136-byte table entry that holds it.
Bytes WirePlayer(const Player& p);
Bytes TableEntry(const Player& p);

// 211011: a player sits down (the wire form).
Bytes SitBody(const Player& p);
// 211010: {+0 user id, +4 chair, +28 table, +32 agreed flag}.
Bytes LeaveBody(int32_t userId, int32_t chair, int32_t table, bool agreed);
// 211028: +4 table, +8 count, +12 the user ids by chair, +64 the entries,
// then the extra bytes. At most 8 players are written.
Bytes TableDataBody(int32_t table, const std::vector<Player>& players, const Bytes& extra = {});
// 211700: +8 table, +12 own chair, +16 count, +68 the entries.
Bytes SeatListBody(int32_t table, int32_t ownChair, const std::vector<Player>& players);
// The seat update of a spectator's enter reply: +8 count, +60 the entries,
// then the extra bytes.
Bytes SeatUpdateBody(const std::vector<Player>& players, const Bytes& extra = {});

// The request head every table request starts with.
struct Head {
  int32_t userId = 0, roomId = 0, table = 0, chair = 0;
};
// 201210: 128 bytes: head, +16 machine id (32), +48 the text (at most 61
// bytes and its zero).
Bytes ChatBody(const Head& h, const std::string& machineId, const std::string& text);
// 201200: 40 bytes: head of the caller, +16 the called user, +20 its chair.
Bytes PlayerCallBody(const Head& caller, int32_t calledUser, int32_t calledChair);
// 211600: 20 bytes: +4 chair, +8 guard word, +16 the new silver.
Bytes SilverBody(int32_t chair, int32_t guard, int32_t silver);

// A round result, 432 bytes: +8 players, four words by chair at 96, 128,
// 160 and 192, level ids at 256, level titles (16 bytes each) at 288, the
// mask of chairs left out at 420.
struct RoundResult {
  int32_t players = 4;
  std::array<int32_t, 8> first{}, second{}, third{}, fourth{}, levelIds{};
  std::array<std::string, 8> levelTitles;
  uint32_t leaveOutMask = 0;
};
constexpr size_t kRoundResultBytes = 432;
Bytes RoundResultBody(const RoundResult& r);

}  // namespace tsv
