#pragma once
// The side panel of the mahjong games: the platform's "SubSystem" with the
// mahjong skin's proportions and bars (mj_side_bars.h). Its names, events,
// texts and commands are the platform panel's; what changes is the shape:
// every bar is 8 pixels narrower than the panel, the user list sits 2
// pixels below the advert bar, a separator strip (frame 2 of
// "bit_SystemBar") lies between the two in ordinary rooms, and the chat box
// leaves a gap of 3 pixels above it, 6 on a screen at most 600 high.
#include "panels/sub_system.h"

class MjSidePanel : public SubSystem {
 public:
  // The chat box's gap on a taller screen and on one at most this high.
  static constexpr int kChatGap = 3, kSmallScreenChatGap = 6, kSmallScreenHeight = 600;
  // Bars are this much narrower than the panel.
  static constexpr int kBarInset = 8;

  MjSidePanel() = default;
  ~MjSidePanel() override = default;

  int OnCreate() override;
  void Layout() override;
  void CreateAdvertBar() override;
  void CreateUserListBar() override;
  void CreateChatBox() override;
  void CreateInputBar() override;
  int GetChatBoxHeight() override;

  // The strip between the advert bar and the user list (ordinary rooms).
  CanvasObject* GetSeparatorCanvas() const { return separator_; }

 protected:
  // The room's own bars: the match list in a match room; otherwise the
  // system-bar and separator canvases, the advert bar and the user list.
  void CreateRoomBars();
  // A bar's size and its top edge, centred on the panel; repainted.
  void PlaceBar(GameObject* bar, int width, int height, double top);
  // The advert bar at the top, its rectangle and its layout.
  void PlaceAdvertBar(AdvertBar* bar, int top);
  // The system-bar canvas behind the advert bar and the user list, and the
  // separator strip under the advert bar; operateTop is the top edge under
  // the operate bar.
  void DrawSystemBar(int operateTop, int advert, int userList);
  // The chat box above the input bar, hidden when no height is left.
  void PlaceChatBox(int chatHeight);
  // The input bar at the bottom.
  void PlaceInputBar();

  CanvasObject* separator_ = nullptr;
};
