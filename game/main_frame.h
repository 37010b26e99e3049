#pragma once
// The game's main window: the platform's main window with a dialog bar,
// made from dialog template 141 once the window is created and docked along
// its top edge. A dropped connection is a network error of the game: the
// program relaunches itself when it ends.
#include <memory>

#include "frame/dialog_bar.h"
#include "frame/game_frame_wnd.h"

// The dialog bar's template and its control id.
constexpr int kMainFrameBarId = 141;

class CMainFrame : public CGameFrameWnd {
 public:
  using CGameFrameWnd::CGameFrameWnd;
  static constexpr const char* kClassName = "CMainFrame";
  // Null until the window is created.
  DialogBar* GetDialogBar() override { return bar_.get(); }
  void OnServerDisconnected() override;

 protected:
  // The platform's creation, then the dialog bar.
  int OnCreate() override;

 private:
  std::unique_ptr<DialogBar> bar_;
};
