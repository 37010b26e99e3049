#pragma once
// The game's name board: the mahjong board with one more mark, "status_Baoding"
// beside the status badge (made hidden; no operation shows it yet), and a
// redraw after binding a player in match mode.
#include "mahjong/mj_player_board.h"

class SpriteObject;

class GamePlayerBoard : public MjPlayerBoard {
 public:
  using MjPlayerBoard::MjPlayerBoard;

  void Build(int32_t view) override;
  void SetPlayer(int32_t chair) override;

  SpriteObject* GetBaodingMark() const { return baodingMark_; }

 private:
  SpriteObject* baodingMark_ = nullptr;
};
