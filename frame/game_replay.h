#pragma once
// The replay control of ordinary rooms: the 108-byte header, the 216-byte
// table block and one 192-byte player block per seat.
#include "frame/replay_player.h"

class GameReplay : public ReplayPlayer {
 public:
  explicit GameReplay(ReplayHost* host) : ReplayPlayer(replay::Layout::kGame, host) {}

  int WriteTableBlock() override;
  void WritePlayerBlock(int chair) override;
  // Also keeps the previous-step button off while step-back is disabled.
  void UpdateButtons() override;

 protected:
  // The room and the seats back from the blocks, then the table view's
  // event 80000003.
  void RestoreTableState() override;
  replay::Header MakeRecordHeader() override;
};
