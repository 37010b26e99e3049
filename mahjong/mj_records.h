#pragma once
// The mahjong layer's records, each described once by its layout: the
// round's start data (the head of the table record and of the start
// message), the table record the server sends whole, the round-start
// message and the game-end record. The client keeps the table record byte
// for byte, the words it does not read included, and reads it through
// these layouts on every call; the start message and the game-end record
// are read once, where they arrive.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mahjong/mj_tiles.h"
#include "platform/record_layout.h"

// Chairs at a mahjong table.
constexpr int kMjMaxChairs = 4;
// Tiles in one chair's row of discards or flowers in the table record.
constexpr int kMjRowTiles = 36;
// Melds of one kind a chair's part of the table record has places for.
constexpr int kMjMeldsPerChair = 6;

// Status bits of the start data.
enum : int32_t {
  kMjStatusPlaying = 0x1,        // a round is being played
  kMjStatusWaitingThrow = 0x100,  // the current chair must discard
  kMjStatusClaimPending = 0x400,  // a discard waits for claims
};

// One tile id of a list that follows a record's fixed part.
struct MjTileWord {
  TileId tile = kNoTile;
};

// The game-start data of a round (signed 32-bit words; the words the
// client does not read stay in the kept bytes of the table record).
struct MJ_START_DATA {
  int32_t nBoutCount = 0;      // round number of this table
  int32_t nBaseSilver = 0;     // base stake in silver
  int32_t nBaseScore = 0;      // base stake in points
  int32_t nBanker = 0;         // banker chair
  int32_t nWord48 = 0;         // not read
  int32_t nCurrentChair = 0;   // the chair whose turn it is
  int32_t dwStatus = 0;        // kMjStatus* bits
  int32_t dwActionFlags = 0;   // claim-flag word of the chair to act
  int32_t nThrowWait = 0;      // seconds of the discard countdown
  int32_t nWord76 = 0;         // not read
  int32_t nEntrustWait = 0;    // auto-play waiting time, logged only
  int32_t nSilverMode = 0;     // non-zero: stakes in silver, else points
  int32_t nWord88 = 0;         // not read
  std::vector<int32_t> nDice = std::vector<int32_t>(4);  // the four dice
  int32_t nQuickPass = 0;      // non-zero: the quick pass of an unclaimable discard
  int32_t nChiAllowed = 0;     // non-zero: chi claims are offered
  int32_t nAnGangShown = 0;    // non-zero: one tile of a concealed gang face up
  int32_t nWildInPlace = 0;    // non-zero: wild tiles sorted by their own code
  int32_t nSubstituteOwn = 0;  // non-zero: the substitute keeps its own code
  int32_t nWallTail = 0;       // wall index past the last standing tile at the back
  int32_t nJokerNO = 0;        // wall index of the turned-up tile
  TileId nWildA = 0;           // wild tile A, -1 none
  TileId nWildB = 0;           // wild tile B, -1 none
  TileId nFanID = 0;           // the turned-up tile, -1 none
  int32_t nTailDraws = 0;      // tiles taken from the back so far
  int32_t nWallHead = 0;       // wall index of the next tile from the front
  std::vector<int32_t> nPGCHWait = std::vector<int32_t>(2);  // seconds of the claim countdown
};

// A meld of the table record: four TileIds (peng and chi: the two own
// tiles, then the claimed one; gangs: three own tiles, then the fourth) and
// the chair the claimed tile came from.
struct MjMeldRecord {
  std::vector<TileId> tiles = std::vector<TileId>(4, kNoTile);
  int32_t fromChair = -1;
};

// What the table record holds after its start data, as the client reads it
// (the melds themselves are read by MjTableRecord::Melds).
struct MjTableParts {
  // Five meld lists (MjMeldList order), each with one count per chair.
  std::vector<int32_t> pengCounts = Chairs(), chiCounts = Chairs(), gangCounts = Chairs(),
                       anGangCounts = Chairs(), addedGangCounts = Chairs();
  std::vector<TileId> discards = Rows();  // 4 chairs x 36
  std::vector<int32_t> discardCounts = Chairs();
  std::vector<TileId> flowers = Rows();  // 4 chairs x 36
  std::vector<int32_t> flowerCounts = Chairs();
  std::vector<int32_t> chairTileCounts = Chairs();              // tiles in hand per chair
  std::vector<TileId> ownHand = std::vector<TileId>(kTileListSize);  // -1 ends the list
  std::vector<int32_t> claimFlags = Chairs();  // MjClaimFlags per chair for a discard waiting for claims
  int32_t clockSeconds = 0;                    // seconds left on the clock
  // Copied from the enter reply: the relief allowance and the lottery.
  int32_t reliefFlag = 0, reliefId = 0, lotteryFlag = 0, lotteryId = 0;

  static std::vector<int32_t> Chairs() { return std::vector<int32_t>(kMjMaxChairs); }
  static std::vector<TileId> Rows() { return std::vector<TileId>(kMjMaxChairs * kMjRowTiles); }
};

// The four words of the enter reply for a seated player that the table
// record keeps: the relief allowance and the lottery, each a flag and an id.
struct MjEnterFeatures {
  int32_t reliefFlag = 0, reliefId = 0, lotteryFlag = 0, lotteryId = 0;
};

// The round-start message 211040 (the same data ends the table data 211028).
struct MjStartMessage {
  std::vector<uint8_t> startData;  // MJ_START_DATA as the server wrote it, kept whole
  int32_t handChair = 0;           // the chair whose hand this message carries
  std::vector<int32_t> chairTileCounts;
  std::vector<TileId> ownHand;  // 32 ids, -1 ends the list
  std::vector<TileId> flowers;  // 4 chairs x 36
  std::vector<int32_t> flowerCounts;

  MJ_START_DATA Start() const;
};

// The end flags of the game-end record.
enum : int32_t {
  kMjEndDrawn = 0x2,           // the round was drawn
  kMjEndBit24 = 0x1000000,
  kMjEndSelfDrawn = 0x2000000,  // the winner drew the winning tile himself
  kMjEndBit26 = 0x4000000,
};

// The game-end record: the first 2232 bytes of the round result 211080.
struct GameEndRecord {
  int32_t flags = 0;  // kMjEnd* bits
  int32_t roundNumber = 0;
  std::vector<int32_t> points = std::vector<int32_t>(4);   // per chair
  std::vector<int32_t> silver = std::vector<int32_t>(4);   // silver change per chair
  std::vector<int32_t> silver2 = std::vector<int32_t>(4);  // a second amount, added wherever shown
  int32_t nextDeposit = 0;                                   // base deposit of the next round in silver
  std::vector<int32_t> winMarks = std::vector<int32_t>(4);  // above 0 for a winner
  std::vector<int32_t> huCounts = std::vector<int32_t>(4);  // above 0 for a winner
  int32_t discarder = 0;    // the chair that discarded the winning tile, -1 when self-drawn
  int32_t winner = 0;       // the winning chair
  TileId winningTile = 0;
  int32_t hasWinner = 0;    // 1 when the round has a winner
  std::vector<int32_t> handCounts = std::vector<int32_t>(4);
  std::vector<TileId> hands = std::vector<TileId>(4 * kTileListSize);  // 32 ids per chair
  std::string fanNames;     // the names separated by "|", at most 48

  static constexpr int kMaxFans = 48;
  static bool IsChair(int chair) { return chair >= 0 && chair < kMjMaxChairs; }
  bool HasWinner() const { return hasWinner == 1; }
  // The per-chair columns, 0 for a chair outside 0-3.
  int32_t HuCount(int chair) const { return Column(huCounts, chair); }
  int32_t HandCount(int chair) const { return Column(handCounts, chair); }
  // The two silver amounts added; a sum past the 32-bit range (only a
  // broken record holds one) stops at its end instead of wrapping.
  int32_t SilverTotal(int chair) const;
  // Tile i of a chair's hand, -1 outside the hand.
  TileId HandTile(int chair, int i) const;
  // The fan names: always 48 entries, the missing ones empty.
  std::vector<std::string> FanNames() const;

 private:
  static int32_t Column(const std::vector<int32_t>& words, int chair) {
    return IsChair(chair) && static_cast<size_t>(chair) < words.size() ? words[static_cast<size_t>(chair)] : 0;
  }
};

namespace mj_layout {
using layout::Bytes;
using layout::I32;
using layout::I32s;
using layout::Text;
using SD = MJ_START_DATA;
using TS = MjTableParts;
using SM = MjStartMessage;
using GE = GameEndRecord;
using EF = MjEnterFeatures;
using MR = MjMeldRecord;

constexpr auto kTileWord = layout::Make<MjTileWord>(4, I32(0, &MjTileWord::tile));

constexpr size_t kStartDataSize = 196;
constexpr auto kStartData = layout::Make<SD>(
    kStartDataSize, I32(32, &SD::nBoutCount), I32(36, &SD::nBaseSilver), I32(40, &SD::nBaseScore),
    I32(44, &SD::nBanker), I32(48, &SD::nWord48), I32(52, &SD::nCurrentChair), I32(56, &SD::dwStatus),
    I32(60, &SD::dwActionFlags), I32(72, &SD::nThrowWait), I32(76, &SD::nWord76), I32(80, &SD::nEntrustWait),
    I32(84, &SD::nSilverMode), I32(88, &SD::nWord88), I32s(92, 4, &SD::nDice), I32(108, &SD::nQuickPass),
    I32(112, &SD::nChiAllowed), I32(116, &SD::nAnGangShown), I32(120, &SD::nWildInPlace),
    I32(124, &SD::nSubstituteOwn), I32(128, &SD::nWallTail), I32(132, &SD::nJokerNO), I32(136, &SD::nWildA),
    I32(140, &SD::nWildB), I32(144, &SD::nFanID), I32(148, &SD::nTailDraws), I32(152, &SD::nWallHead),
    I32s(156, 2, &SD::nPGCHWait));

// The table record: the start data at +0, then five meld blocks of 688
// bytes (per chair 6 melds of 28 bytes, then the 4 counts at +672).
constexpr size_t kTableRecordSize = 5132;
constexpr size_t kMeldBlocks[5] = {196, 884, 1572, 2260, 2948};
constexpr size_t kMeldCounts = 672;
constexpr auto kMeldRecord = layout::Make<MR>(28, I32s(0, 4, &MR::tiles), I32(16, &MR::fromChair));
// The melds of one list (MjMeldList) and one chair.
constexpr auto MeldEntries(int list, int chair) {
  return layout::EntriesOf(kMeldRecord, kMeldBlocks[list] + kMeldRecord.size * kMjMeldsPerChair * chair,
                           kMeldRecord.size, kMjMeldsPerChair);
}
constexpr auto kTableParts = layout::Make<TS>(
    kTableRecordSize, I32s(kMeldBlocks[0] + kMeldCounts, 4, &TS::pengCounts),
    I32s(kMeldBlocks[1] + kMeldCounts, 4, &TS::chiCounts), I32s(kMeldBlocks[2] + kMeldCounts, 4, &TS::gangCounts),
    I32s(kMeldBlocks[3] + kMeldCounts, 4, &TS::anGangCounts),
    I32s(kMeldBlocks[4] + kMeldCounts, 4, &TS::addedGangCounts), I32s(3636, 4 * kMjRowTiles, &TS::discards),
    I32s(4212, 4, &TS::discardCounts), I32s(4228, 4 * kMjRowTiles, &TS::flowers),
    I32s(4804, 4, &TS::flowerCounts), I32s(4888, 4, &TS::chairTileCounts),
    I32s(4904, kTileListSize, &TS::ownHand), I32s(5080, 4, &TS::claimFlags), I32(5096, &TS::clockSeconds),
    I32(5100, &TS::reliefFlag), I32(5104, &TS::reliefId), I32(5108, &TS::lotteryFlag),
    I32(5112, &TS::lotteryId));

// The enter reply of a seated player, as far as the table record keeps it.
constexpr auto kEnterFeatures = layout::Make<EF>(1096, I32(1080, &EF::reliefFlag), I32(1084, &EF::reliefId),
                                                 I32(1088, &EF::lotteryFlag), I32(1092, &EF::lotteryId));

// The chair whose hand a round start holds; a kept round start is read for
// it alone (kStartHandChair) where nothing else of it is needed.
constexpr uint32_t kStartHandChairAt = 200;
constexpr auto kStartMessage = layout::Make<SM>(
    940, Bytes(0, kStartDataSize, &SM::startData), I32(kStartHandChairAt, &SM::handChair),
    I32s(204, 4, &SM::chairTileCounts),
    I32s(220, kTileListSize, &SM::ownHand), I32s(348, 4 * kMjRowTiles, &SM::flowers),
    I32s(924, 4, &SM::flowerCounts));
constexpr auto kStartHandChair = layout::Make<SM>(kStartHandChairAt + 4, I32(kStartHandChairAt, &SM::handChair));

// The game-end record; its first 432 bytes are also the frame's round
// result record, which has a layout of its own (some words are in both).
constexpr size_t kGameEndRecordSize = 2232;
constexpr auto kGameEndRecord = layout::Make<GE>(
    kGameEndRecordSize, I32(0, &GE::flags),
    I32(12, &GE::roundNumber), I32s(160, 4, &GE::points), I32s(192, 4, &GE::silver), I32s(224, 4, &GE::silver2),
    I32(416, &GE::nextDeposit), I32s(500, 4, &GE::winMarks), I32s(516, 4, &GE::huCounts),
    I32(532, &GE::discarder), I32(536, &GE::winner), I32(540, &GE::winningTile), I32(556, &GE::hasWinner),
    I32s(688, 4, &GE::handCounts), I32s(704, 4 * kTileListSize, &GE::hands),
    Text(1680, 512, &GE::fanNames));
}  // namespace mj_layout

// The table record (5132 bytes) as the server sends it whole. Its bytes are
// kept as they came; every read goes through the layouts above.
class MjTableRecord {
 public:
  static constexpr size_t kSize = mj_layout::kTableRecordSize;

  MjTableRecord() : bytes_(kSize, 0) {}

  // The record from a body; the part a shorter body lacks becomes zero and
  // a longer body's rest is not kept.
  void Assign(const uint8_t* body, size_t length);
  void Clear() { bytes_.assign(kSize, 0); }
  const uint8_t* Data() const { return bytes_.data(); }
  uint8_t* Data() { return bytes_.data(); }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

  MJ_START_DATA StartData() const;
  // Writes the start data's named words; the others keep their bytes.
  void SetStartData(const MJ_START_DATA& start);
  // The start data as another record carried it, kept whole.
  void SetStartBytes(const std::vector<uint8_t>& start);
  MjTableParts Parts() const;
  void SetParts(const MjTableParts& parts);
  // The first `count` melds of a list (MjMeldList order) of a chair;
  // refused for a list, a chair or a count outside the record.
  layout::Result Melds(int list, int chair, int32_t count, std::vector<MjMeldRecord>& out) const;

 private:
  std::vector<uint8_t> bytes_;
};
