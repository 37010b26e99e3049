#pragma once
// The replay control of match rooms: the 172-byte header with the match's
// title and id, the 252-byte table block and one 180-byte player block per
// seat. Match replays are kept on this computer only.
#include "frame/replay_player.h"

class MatchReplay : public ReplayPlayer {
 public:
  explicit MatchReplay(ReplayHost* host) : ReplayPlayer(replay::Layout::kMatch, host) {}

  int WriteTableBlock() override;
  void WritePlayerBlock(int chair) override;

 protected:
  // The match table and its players back from the blocks, each seat made
  // from its match player, then the root view's elimination-round board.
  void RestoreTableState() override;
  replay::Header MakeRecordHeader() override;
  // Files of match replays are named after the match title.
  std::string FileNameBase() const override;
};
