#pragma once
// The mahjong layer's root view "GameFrame": the frame's root view with a
// narrower window margin, the side panel collapsed on work areas narrower
// than 1024, the table decoration inset from the table's corners, the
// auto-play animation placed higher, request boards that slide in at the
// bottom right of the screen, and a player card with a recharge button and
// a button that clears negative points through the props shop.
#include <cstdint>
#include <string>

#include "frame/game_frame_view.h"

// The scene's own events.
enum MjSceneEvent : int32_t {
  MJ_SE_CLEAR_NEGATIVE = 80000043,  // open the props shop
  MJ_SE_RECHARGE = 80000044,        // open the recharge page
};

// Work areas narrower than this start with the side panel collapsed.
constexpr int kMjCollapseBelowWidth = 1024;
// The table's and the side panel's margin at the window's left and right.
constexpr int kMjSideMargin = 1;
// The table corners' inset from the table view's corners.
constexpr int kMjCornerInset = 13;
// How far above the table's centre the auto-play animation sits.
constexpr int kMjAutoPlayLift = 35;

// The player card's two extra buttons: centred half a button's width plus
// 14 pixels inside the card's right edge, 90 and 131 pixels below its top
// (the recharge button above in a silver room, below otherwise).
constexpr int kMjCardButtonInset = 14;
constexpr int kMjCardUpperButtonY = 90;
constexpr int kMjCardLowerButtonY = 131;

class MjSceneBase : public GameFrameView {
 public:
  explicit MjSceneBase(RootViewHost* host = nullptr) : GameFrameView(host) {}

  void InitFrameProperties() override;
  int OnEvent(const EventRecord& record) override;
  // The leave request slides in through ShowRequestBoard.
  void OnLeaveRequest(const table_layout::LeaveRequest& request) override;

  // The player card: filled as the frame view's (in the table's places and
  // colour), then the clear-negative-points button follows the card's
  // owner and points.
  void ShowPlayerCard(const PLAYER_RECORD* record) override;
  void ShowPlayerBoardAt(int userId, int x, int y) override;
  void ShowUserDetail(int userId, int pinned) override;

  // Slides a look-on or leave request board in at the bottom right.
  virtual void ShowRequestBoard(GameObject* board);
  virtual void OpenRechargePage();
  virtual void OpenPropsShop();
  // The page addresses (settings of the platform: the pay page, and the
  // shop's host with "/props"); empty: nothing opens.
  virtual std::string GetRechargeAddress() const;
  virtual std::string GetPropsShopAddress() const;

  Button* GetClearNegativeButton() const { return clearNegativeButton_; }
  Button* GetRechargeButton() const { return rechargeButton_; }
  // Whether the clear-negative-points button belongs on the shown card: the
  // own seated user's (not a spectator's) card with points below 0.
  bool ClearNegativeWanted() const;

 protected:
  int SideMargin() const override { return kMjSideMargin; }
  int CollapseBelowWidth() const override { return kMjCollapseBelowWidth; }
  int AutoPlayLift() const override { return kMjAutoPlayLift; }
  // The close, fit and minimise buttons sit 4 pixels further left.
  int TitleButtonsGap() const override { return 8; }
  double LeftBorderX(int) const override { return 1; }
  int TableCornerInset() const override { return kMjCornerInset; }
  PlayerCardStyle GetPlayerCardStyle() const override;
  void MakePlayerBoardButtons(CanvasObject* board, bool matchFilling) override;
  // Shows or hides the clear-negative-points button by ClearNegativeWanted
  // (never while the card itself is hidden).
  void ApplyClearNegativeRule();

  Button* clearNegativeButton_ = nullptr;
  Button* rechargeButton_ = nullptr;
  // The room card last filled: its user and points.
  int32_t cardUserId_ = -1;
  int32_t cardPoints_ = 0;
};
