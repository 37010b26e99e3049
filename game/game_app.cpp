#include "game/game_app.h"

#include <sys/stat.h>

#include <cstdlib>

#include "engine/core/engine_log.h"
#include "platform/ini.h"
#include "platform/files.h"
#include "platform/window_registry.h"

CGameApp::CGameApp()
    : GameFrameApp(kGameCode, kDefaultPort, kVersionMajor, kVersionMinor), connection_(this, &keys_), sink_(this) {
  connection_.SetLastNotification(&sink_.Last());
}

CGameApp::~CGameApp() = default;

std::string CGameApp::ViewerFile(const std::string& commandLine) {
  std::string arg = commandLine;
  if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') arg = arg.substr(1, arg.size() - 2);
  if (arg.empty() || arg.find('|') != std::string::npos) return {};
  struct stat st;
  if (stat(plat::NativePath(arg).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return arg;
}

bool CGameApp::InitInstance(const std::string& commandLine) {
  // The game's settings: present when its ini exists.
  struct stat st;
  settingsLoaded_ = stat(plat::NativePath(GetGameIniPath()).c_str(), &st) == 0;
  replayFile_ = ViewerFile(commandLine);
  if (!replayFile_.empty()) SetViewerMode(true);
  if (const char* path = std::getenv(kPacketKeyVariable); path && *path) {
    std::string why;
    if (!keys_.Load(path, &why)) WriteDailyLog("CGameApp: %s", why.c_str());
  }
  if (!GameFrameApp::InitInstance(commandLine)) return false;
  if (!CreateMainWindow()) return false;
  if (IsViewerMode()) {
    SetPlayerCount(kChairs);
    plat::PostMessage(GetMainWindow(), WM_ENTER_TABLE, 0, 0);
  }
  return true;
}

int CGameApp::ExitInstance() {
  // The [GAMESET] settings are the variant's; the minimal game has none to write.
  return GameFrameApp::ExitInstance();
}

CGameFrameWnd* CGameApp::MakeMainWindow() { return new CMainFrame(this, frameLimit_, screenshot_); }

GameFrameView* CGameApp::CreateFrameView(int) { return new MinimalGameScene(this); }

CMainFrame* CGameApp::MainFrame() const { return static_cast<CMainFrame*>(GetMainWnd()); }

void CGameApp::OnNetworkError() {
  if (IsStandalone() || closing_) return;
  SetRestartFlag(true);
  ShowMessageBoard("您的网络出现了异常，请重新登录大厅。", 10, 0, "");
}
