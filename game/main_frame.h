#pragma once
// The game's main window: the platform's main window. It has no dialog bar,
// so the platform's GetDialogBar (null) answers for it. A dropped
// connection is a network error of the game: the program relaunches itself
// when it ends.
#include "frame/game_frame_wnd.h"

class CMainFrame : public CGameFrameWnd {
 public:
  using CGameFrameWnd::CGameFrameWnd;
  static constexpr const char* kClassName = "CMainFrame";
  void OnServerDisconnected() override;
};
