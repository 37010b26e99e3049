#pragma once
// The game's end-of-round records as notification 211080 carries them: the
// game-end record (2232 bytes), then four player result records (240 bytes
// each, chairs 0-3); the lottery record; the all-hands buffer of 229700.
// The records keep the wire's bytes; every word is read through the bounded
// reader, so an offset outside a record answers 0.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mahjong/mj_game_info.h"
#include "platform/byte_reader.h"

template <size_t N>
struct GameWireRecord {
  std::array<uint8_t, N> bytes{};
  static constexpr size_t kSize = N;
  int32_t Word(size_t offset) const {
    plat::ByteReader r(bytes.data(), bytes.size());
    if (!r.Seek(offset)) return 0;
    return r.I32();
  }
  void SetWord(size_t offset, int32_t value) {
    if (offset > N || N - offset < 4) return;
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
  }
  // Copies at most N bytes of a body; the rest becomes zero.
  void Assign(const uint8_t* body, size_t length) {
    bytes.fill(0);
    if (!body) return;
    plat::ByteReader r(body, length);
    (void)r.Bytes(bytes.data(), length < N ? length : N);
  }
};

namespace game_end {
constexpr size_t kSize = 2232;
constexpr size_t kFlags = 0;
constexpr size_t kPlatformResultSize = 432;  // handed whole to the frame
constexpr size_t kRoundNumber = 12;
constexpr size_t kPoints = 160;
constexpr size_t kSilver = 192;
constexpr size_t kSilver2 = 224;
constexpr size_t kNextDeposit = 416;
constexpr size_t kWinMarks = 500;
constexpr size_t kHuCounts = 516;
constexpr size_t kDiscarder = 532;
constexpr size_t kWinner = 536;
constexpr size_t kWinningTile = 540;
constexpr size_t kHasWinner = 556;
constexpr size_t kHandCounts = 688;
constexpr size_t kHands = 704;
constexpr size_t kHandSize = 128;
constexpr size_t kHandTiles = 32;
constexpr size_t kFanNames = 1680;
constexpr size_t kFanNamesSize = 512;
constexpr int kMaxFans = 48;
}  // namespace game_end
static_assert(game_end::kSize == mj_end_record::kSize, "the game-end record is the mahjong end record");
static_assert(game_end::kHands + 4 * game_end::kHandSize <= game_end::kFanNames, "hands before the fan names");
static_assert(game_end::kFanNames + game_end::kFanNamesSize <= game_end::kSize, "fan names inside the record");

namespace player_result {
constexpr size_t kSize = 240;
constexpr size_t kFanValues = 12;
constexpr size_t kTotalFans = 204;
constexpr size_t kGangFans = 208;
constexpr size_t kWildFans = 216;
}  // namespace player_result
static_assert(player_result::kFanValues + 4 * game_end::kMaxFans == player_result::kTotalFans,
              "48 fan values before the total");

struct GameEndRecord : GameWireRecord<game_end::kSize> {
  int32_t HuCount(int chair) const { return InChair(chair) ? Word(game_end::kHuCounts + 4 * chair) : 0; }
  // The two amounts added; a sum past the 32-bit range (only a broken
  // record holds one) stops at its end instead of wrapping.
  int32_t SilverTotal(int chair) const {
    if (!InChair(chair)) return 0;
    int64_t sum = int64_t{Word(game_end::kSilver + 4 * chair)} + Word(game_end::kSilver2 + 4 * chair);
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
  }
  int32_t HandCount(int chair) const { return InChair(chair) ? Word(game_end::kHandCounts + 4 * chair) : 0; }
  TileId HandTile(int chair, int i) const {
    if (!InChair(chair) || i < 0 || i >= static_cast<int>(game_end::kHandTiles)) return -1;
    return Word(game_end::kHands + game_end::kHandSize * chair + 4 * i);
  }
  // The fan names: always 48 entries, the missing ones empty.
  std::vector<std::string> FanNames() const;
  static bool InChair(int chair) { return chair >= 0 && chair < 4; }
};
static_assert(sizeof(GameEndRecord) == game_end::kSize, "GameEndRecord is 2232 bytes");

// The fan names of the record's text, split at "|" outside two-byte
// characters: always 48 entries, the missing ones empty.
std::vector<std::string> SplitFanNames(const std::string& text);

struct PlayerResultRecord : GameWireRecord<player_result::kSize> {
  int32_t FanValue(int i) const {
    return i >= 0 && i < game_end::kMaxFans ? Word(player_result::kFanValues + 4 * i) : 0;
  }
};
static_assert(sizeof(PlayerResultRecord) == player_result::kSize, "PlayerResultRecord is 240 bytes");

// 26 int32: the user id it belongs to (-1 until a lottery notification),
// then the lottery panel's words.
struct LotteryRecord : GameWireRecord<104> {
  LotteryRecord() { SetWord(0, -1); }
};
static_assert(sizeof(LotteryRecord) == 104, "LotteryRecord is 26 int32");

// The four hands of a finished round (229700), 4 x 128 bytes.
using AllHandsBuffer = GameWireRecord<512>;
static_assert(sizeof(AllHandsBuffer) == 512, "AllHandsBuffer is 512 bytes");
