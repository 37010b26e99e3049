/*
 * Stops before making the dialog bar when the base window fails to create, and passes a lost
 * connection to the base first, then to the game application.
 */
#include "game/main_frame.h"

#include "game/game_app.h"

int CMainFrame::OnCreate() {
  const int r = CGameFrameWnd::OnCreate();
  if (r < 0) return -1;
  bar_ = std::make_unique<DialogBar>(
      DialogBar{kMainFrameBarId, kMainFrameBarId, kBarAlignTop | kBarBorderBottom | kBarToolTips | kBarFlyBy});
  return r;
}

void CMainFrame::OnServerDisconnected() {
  CGameFrameWnd::OnServerDisconnected();
  if (auto* game = dynamic_cast<CGameApp*>(app_)) game->OnNetworkError();
}
