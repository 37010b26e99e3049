#pragma once
// The game's main window: the platform's main window with the game's dialog
// bar (none yet in the minimal layer).
#include "frame/game_frame_wnd.h"

class CMainFrame : public CGameFrameWnd {
 public:
  using CGameFrameWnd::CGameFrameWnd;
  static constexpr const char* kClassName = "CMainFrame";
  void* GetDialogBar() override { return nullptr; }
};
