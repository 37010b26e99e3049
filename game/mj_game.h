#pragma once
// The game's table view "MainGame": the mahjong table view with the seats
// taken from the application's seat table. In viewer mode its scene start
// opens the replay named on the command line.
#include <cstdint>
#include <string>

#include "mahjong/mj_game_base.h"

class MjAppBase;

class MjGame : public MjGameBase {
 public:
  MjGame(MjAppBase* app, MjGameInfoBase* info, RootViewHost* host = nullptr);
  ~MjGame() override = default;

  // The file the viewer opens at the scene start.
  void SetReplayFile(std::string path) { replayFile_ = std::move(path); }

  int OnEvent(const EventRecord& record) override;
  void OnSceneStart() override;

  // The seat of a chair while someone sits on it.
  const PLAYER_RECORD* GetSeatRecord(int chair) override;
  int32_t GetSeatUserId(int chair) override;
  int32_t GetMatchPlayerValue(int chair) override;

 private:
  MjAppBase* game_;
  std::string replayFile_;
  bool trace_ = false;
};
