#pragma once
// The game's information: the storage of the mahjong accessors (the table
// record, the game-end record), the four player result records, the lottery
// record and the all-hands buffer, and the frame's configuration record
// whose words 5-12 are the ready marks of chairs 0-7. It fills them from
// the round start, the table data, the round result and the enter reply.
#include <array>
#include <cstdint>
#include <string>

#include "game/game_records.h"
#include "mahjong/mj_game_info.h"

class CGameInformation : public MjGameInfoBase {
 public:
  static constexpr size_t kConfigSize = 1024;
  static constexpr size_t kReadyMarks = 20;  // word 5
  static constexpr int32_t kReadyBit = 0x2;

  // app: the application the seat names come from; may be null in tests.
  explicit CGameInformation(MjFrameApp* app);

  int IsChairReady(int chair) override;
  // Word 3 of the ready notification is the chair.
  void SetChairReady(const uint8_t* body, size_t length) override;
  void ResetTableRecord() override { table_.bytes.fill(0); }
  void Reset() override { ClearReadyMarks(); }
  void ClearReadyMarks();

  uint8_t* GetTableRecord() override { return table_.bytes.data(); }
  uint8_t* GetTableRecordTail() override { return table_.bytes.data() + mj_table_record::kTail; }
  uint8_t* GetFlagsRecord() override { return end_.bytes.data(); }
  uint8_t* GetTableRecordAlias() { return GetTableRecord(); }
  int GetMyHandTiles(TileId* out, int max) override { return ReadOwnHand(out, max); }
  int32_t GetChairTileCount(int chair) override { return ReadChairTileCount(chair); }
  int GetChairTiles(int chair, TileId* out, int max) override;

  std::string GetBaseCaption() override;
  std::string GetGangCaption() override;
  std::string GetRoundSummary() override;
  std::string GetExtraSummary() override;

  // 211040 (at least the start message's size; checked by the caller).
  void NTF_GameStart(const uint8_t* body, size_t length);
  // The whole table record (5132 bytes; a shorter body fills the front).
  void NTF_GameTableInfo(const uint8_t* body, size_t length);
  // The game-end record and the four result records that follow it.
  void OnGameEnd(const uint8_t* body, size_t length);
  // The four enter-reply words at +1080 into the table record's +5100.
  void SetEnterValues(const uint8_t* reply, size_t length);
  // 214100: the whole lottery record; 214101 / 214102: five words.
  void UpdateLottery(const uint8_t* body, size_t length);
  void UpdateLottery2(int32_t code, const uint8_t* body, size_t length);

  uint8_t* Config() { return config_.data(); }
  size_t ConfigSize() const { return config_.size(); }
  const GameEndRecord& EndRecord() const { return end_; }
  const PlayerResultRecord& Result(int chair) const { return results_[chair >= 0 && chair < 4 ? chair : 0]; }
  LotteryRecord& Lottery() { return lottery_; }
  AllHandsBuffer& AllHands() { return allHands_; }
  int32_t TableWord(size_t offset) const { return table_.Word(offset); }
  int32_t ReliefFlag() const { return table_.Word(mj_table_record::kFeatures); }
  int32_t ReliefId() const { return table_.Word(mj_table_record::kFeatures + 4); }
  int32_t LotteryFlag() const { return table_.Word(mj_table_record::kFeatures + 8); }
  int32_t LotteryId() const { return table_.Word(mj_table_record::kFeatures + 12); }

 private:
  std::string SeatName(int chair) const;

  std::array<uint8_t, kConfigSize> config_{};
  GameWireRecord<mj_table_record::kSize> table_;
  GameEndRecord end_;
  std::array<PlayerResultRecord, 4> results_;
  LotteryRecord lottery_;
  AllHandsBuffer allHands_;
};
