/*
 * Adds a hidden mark to the base board and, in match mode, redraws the board once a player is
 * bound.
 */
#include "game/game_player_board.h"

#include <cstdlib>

#include "engine/core/canvas_object.h"
#include "engine/core/sprite_object.h"
#include "platform/clock.h"

void GamePlayerBoard::Build(int32_t v) {
  MjPlayerBoard::Build(v);
  baodingMark_ = CreateSprite("status_Baoding");
  if (!baodingMark_) return;
  ImageInfo mark;
  FindImage(mark, "status_Baoding", 0);
  const double badgeX = statusBadge_ ? statusBadge_->GetX() : GetRight();
  // Leaves a gap of 5 before the badge: a badge at 200 and a mark 20 wide give 175.
  baodingMark_->SetPosition(badgeX - mark.width - 5, GetY() + 3);
  baodingMark_->Hide();
  LinkPart(baodingMark_);
}

void GamePlayerBoard::SetPlayer(int32_t c) {
  MjPlayerBoard::SetPlayer(c);
  if (c == -1 || !host_ || !host_->IsMatchMode()) return;
  std::srand(plat::TickCount());
  Refresh(0, 0);
}
