// The application's entering and leaving of the table and the hooks of the
// enter replies.
#include "frame/app_entering.h"

#include "frame/game_frame_app.h"
#include "frame/game_frame_wnd.h"

namespace {

// The pause before the window closes after a refused enter request.
constexpr uint32_t kEnterFailPauseMs = 2000;

}  // namespace

// An enter request of either room kind. When it fails, its reason (or the
// frame's own text) stays on the wait box for a moment, then the window
// closes.
bool AppEntering::Enter(int (GameServerConnection::*request)(std::string&)) {
  GameServerConnection* conn = app_.GetConnection();
  std::string text;
  if (!conn || ToRequestResult((conn->*request)(text)) != RequestResult::kOk) {
    if (text.empty()) text = "服务器未回应登入请求!";
    app_.ShowWaitText(text, true);
    app_.Pause(kEnterFailPauseMs);
    app_.PostCloseWindow();
    return false;
  }
  app_.ShowWaitText(nullptr, 0);
  return true;
}

int AppEntering::EnterGameRoom() {
  if (app_.IsStandalone()) return 1;
  if (!Enter(&GameServerConnection::EnterGameRoom)) return 0;
  if (CGameFrameWnd* window = app_.GetMainWnd()) window->StartStatsTimer60();
  return 1;
}

int AppEntering::EnterMatch() {
  if (app_.IsStandalone()) return 1;
  return Enter(&GameServerConnection::EnterMatchRoom) ? 1 : 0;
}

void AppEntering::QuitTable() {
  if (GameServerConnection* conn = app_.GetConnection())
    (void)conn->ReportPlayerQuit(app_.GetUserId(), app_.GetChairNo());
  CloseConnection();
}

void AppEntering::CloseConnection() {
  if (GameServerConnection* conn = app_.GetConnection()) conn->Disconnect();
}

void AppEntering::OnTableHook65() {
  app_.Records().TakeChairZeroWhenUnknown(app_.GetUserId(), app_.IsLookOn());
  if (GameFrameView* view = app_.GetRootView()) view->RelayEvent11();
}

void AppEntering::OnTableHook66() {
  app_.Records().TakeChairZeroWhenUnknown(app_.GetUserId(), app_.IsLookOn());
  app_.SetEntered();
  if (GameFrameView* view = app_.GetRootView()) view->RelayEvent12();
}

void AppEntering::OnTableHook67() {
  app_.Records().TakeChairZeroWhenUnknown(app_.GetUserId(), app_.IsLookOn());
  app_.SetEntered();
  if (GameFrameView* view = app_.GetRootView()) view->RelayEvent13();
}
