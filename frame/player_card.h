#pragma once
// The player detail board of the root view: made once with its buttons,
// filled for a room player or a match player, placed beside a point or at
// the cursor, faded in and out while hovered, pinned when opened by a
// click, with the own user's marker on the table.
//
// The root view keeps the operations the game's screens replace and
// forwards them here; a card operation that calls one of those calls it
// through the view, so that the replacement runs.
#include <cstdint>

class Button;
class CanvasObject;
class GameFrameView;
struct PLAYER_RECORD;
struct RootViewState;
namespace table_layout {
struct MatchPlayerCard;
}

class RootViewPlayerCard {
 public:
  RootViewPlayerCard(GameFrameView& view, RootViewState& frame) : view_(view), frame_(frame) {}

  // The board's buttons, children of the board 0.1 above it.
  Button* MakePlayerBoardButton(CanvasObject* board, const char* image, int32_t event, uint32_t link);
  void MakePlayerBoardButtons(CanvasObject* board, bool matchFilling);
  void ShowPlayerCard(const PLAYER_RECORD* r);
  void ShowMatchPlayerCard(const table_layout::MatchPlayerCard* c);
  void ShowPlayerBoardAt(int userId, int x, int y);
  void ShowUserDetail(int userId, int pinned);
  void FadeOutPlayerDetail(int userId);
  void RefreshPlayerCard();
  void ShowMatchPlayerDetail(int userId, int x, int y);
  void ShowPlayerCardAtCursor(int userId, int hideFirst);

 private:
  // The player board, created once.
  CanvasObject* EnsurePlayerBoard(bool matchFilling);
  void PlaceOwnUserMarker(int userId);

  GameFrameView& view_;
  RootViewState& frame_;
};
