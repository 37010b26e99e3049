#pragma once
// The game's information: the storage of the mahjong accessors (the table
// record, the game-end record), the four player result records, the lottery
// record and the all-hands record, and the frame's configuration record
// whose words 5-12 are the ready marks of chairs 0-7. It fills them from
// the round start, the table data, the round result and the enter reply.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/game_records.h"
#include "mahjong/mj_game_info.h"

class CGameInformation : public MjGameInfoBase {
 public:
  static constexpr size_t kConfigSize = 1024;
  static constexpr int32_t kReadyBit = 0x2;

  // app: the application the seat names come from; may be null in tests.
  explicit CGameInformation(MjFrameApp* app);

  int IsChairReady(int chair) override;
  void SetChairReady(const MjPlayerReady& ready) override;
  void ResetTableRecord() override { table_.Clear(); }
  void Reset() override { ClearReadyMarks(); }
  void ClearReadyMarks();

  MjTableRecord* GetTableRecord() override { return &table_; }
  const GameEndRecord* GetFlagsRecord() override { return &result_.end; }
  MjTableRecord* GetTableRecordAlias() { return GetTableRecord(); }
  int GetMyHandTiles(TileId* out, int max) override { return ReadOwnHand(out, max); }
  int32_t GetChairTileCount(int chair) override { return ReadChairTileCount(chair); }
  int GetChairTiles(int chair, TileId* out, int max) override;

  std::string GetBaseCaption() override;
  std::string GetGangCaption() override;
  std::string GetRoundSummary() override;
  std::string GetExtraSummary() override;

  // 211040: the start data, the hands and the flowers into the table record.
  void NTF_GameStart(const MjStartMessage& start);
  // The whole table record.
  void NTF_GameTableInfo(const MjTableRecord& record);
  // The round result: the game-end record and the four result records.
  void OnGameEnd(const RoundResult& result);
  // The four enter-reply words (relief and lottery) into the table record.
  void SetEnterValues(const MjEnterFeatures& features);
  // 214100: the whole lottery record; 214101 / 214102: its words 1-5.
  void UpdateLottery(const LotteryNotice& notice);
  void UpdateLottery2(const LotteryNotice& notice);
  // 229700: the body kept as it came, at most its 512 bytes, until the
  // next round starts.
  void SetAllHands(const AllHands& hands);
  // Whether this round's all-hands record came.
  bool HasAllHands() const { return hasAllHands_; }

  uint8_t* Config() { return config_.data(); }
  size_t ConfigSize() const { return config_.size(); }
  const GameEndRecord& EndRecord() const { return result_.end; }
  const RoundResult& LastResult() const { return result_; }
  const PlayerResultRecord& Result(int chair) const { return result_.Player(chair); }
  const LotteryRecord& Lottery() const { return lottery_; }
  const AllHands& GetAllHands() const { return allHands_; }
  MjTableParts TableParts() const { return table_.Parts(); }
  int32_t ReliefFlag() const { return TableParts().reliefFlag; }
  int32_t ReliefId() const { return TableParts().reliefId; }
  int32_t LotteryFlag() const { return TableParts().lotteryFlag; }
  int32_t LotteryId() const { return TableParts().lotteryId; }

 private:
  std::string SeatName(int chair) const;

  // The configuration record, kept as bytes (the platform copies the enter
  // reply into it).
  std::vector<uint8_t> config_ = std::vector<uint8_t>(kConfigSize);
  MjTableRecord table_;
  RoundResult result_;
  LotteryRecord lottery_;
  AllHands allHands_;
  bool hasAllHands_ = false;
};
