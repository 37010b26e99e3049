/*
 * Supplies the behaviour the mahjong games' applications share on top of the platform application.
 * Sound requests pass the mute switch, then reach one player function kept for the whole process,
 * not per application object. Start-up and shut-down go through virtual steps that a derived class
 * can replace.
 */
#include "mahjong/mj_app_base.h"

#include "frame/embedded_sounds.h"
#include "frame/main_game_view.h"
#include "platform/screen.h"

namespace {

MjSoundPlayer g_soundPlayer = PlaySoundResource;

}  // namespace

MjAppBase::MjAppBase(std::string gameCode, int defaultPort, int versionMajor, int versionMinor)
    : GameFrameApp(std::move(gameCode), defaultPort, versionMajor, versionMinor), defaultPort_(defaultPort) {}

MjAppBase::~MjAppBase() = default;

// A null player puts PlaySoundResource back, so g_soundPlayer can be called without a null check.
void MjAppBase::SetSoundPlayer(MjSoundPlayer player) { g_soundPlayer = player ? player : PlaySoundResource; }

bool MjAppBase::InitInstance(const std::string& commandLine) {
  BeforeInitInstance();
  return PlatformInitInstance(commandLine);
}

int MjAppBase::ExitInstance() { return PlatformExitInstance(); }

int MjAppBase::PlaySound(int soundId, uint32_t flag) {
  if (IsSoundOff()) return 1;
  return g_soundPlayer(soundId, flag) ? 1 : 0;
}

int MjAppBase::GetScreenWidth() const {
  int w = 0, h = 0;
  // A failed query answers 0, whatever it left in w.
  return plat::GetScreenSize(&w, &h) ? w : 0;
}

int MjAppBase::GetScreenHeight() const {
  int w = 0, h = 0;
  return plat::GetScreenSize(&w, &h) ? h : 0;
}

void MjAppBase::OnNetworkError() {
  if (IsStandalone()) return;
  if (MainGameView* table = GetMainGameView()) {
    table->ClearTable();
    table->ResetAll();
  }
  SetRestartFlag();
  ShowMessageBoard("您的网络出现了异常，请重新登录大厅。", 10, 0, "");
}
