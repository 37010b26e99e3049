#pragma once
// The mahjong layer's root view "GameFrame": the frame's root view with a
// narrower window margin, the side panel collapsed on work areas narrower
// than 1024, the table decoration inset from the table's corners, the
// auto-play animation placed higher, and request boards that slide in at
// the bottom right of the screen.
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

class MjSceneBase : public GameFrameView {
 public:
  explicit MjSceneBase(RootViewHost* host = nullptr) : GameFrameView(host) {}

  void InitFrameProperties() override;
  void CreateFrameButtons() override;
  void Layout() override;
  void UpdateTableDecoration() override;
  void ShowAutoPlay(int on) override;
  int OnEvent(const EventRecord& record) override;

  // Slides a look-on or leave request board in at the bottom right.
  virtual void ShowRequestBoard(GameObject* board);
  virtual void OpenRechargePage();
  virtual void OpenPropsShop();
  // The page addresses (settings of the platform); empty: nothing opens.
  virtual std::string GetRechargeAddress() const { return {}; }
  virtual std::string GetPropsShopAddress() const;

  Button* GetClearNegativeButton() const { return clearNegativeButton_; }

 protected:
  // Paints the four corners, and the halo when asked, over the table view.
  void PaintTableCorners(bool halo);
  void RebuildChrome();

  Button* clearNegativeButton_ = nullptr;
};
