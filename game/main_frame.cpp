#include "game/main_frame.h"

#include "game/game_app.h"

void CMainFrame::OnServerDisconnected() {
  CGameFrameWnd::OnServerDisconnected();
  if (auto* game = dynamic_cast<CGameApp*>(app_)) game->OnNetworkError();
}
