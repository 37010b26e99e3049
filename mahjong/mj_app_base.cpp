#include "mahjong/mj_app_base.h"

#include "frame/embedded_sounds.h"
#include "mahjong/mj_table_view.h"

namespace {

MjSoundPlayer g_soundPlayer = PlaySoundResource;

}  // namespace

MjAppBase::MjAppBase(std::string gameCode, int defaultPort, int versionMajor, int versionMinor)
    : gameCode_(std::move(gameCode)),
      defaultPort_(defaultPort),
      versionMajor_(versionMajor),
      versionMinor_(versionMinor) {}

MjAppBase::~MjAppBase() = default;

void MjAppBase::SetSoundPlayer(MjSoundPlayer player) { g_soundPlayer = player ? player : PlaySoundResource; }

bool MjAppBase::InitInstance() {
  BeforeInitInstance();
  return PlatformInitInstance();
}

int MjAppBase::ExitInstance() { return PlatformExitInstance(); }

int MjAppBase::PlaySound(int soundId, uint32_t flag) {
  if (IsSoundOff()) return 1;
  return g_soundPlayer(soundId, flag) ? 1 : 0;
}

void MjAppBase::OnNetworkError() {
  if (IsStandalone()) return;
  if (MjTableView* table = GetMainGameView()) {
    table->ClearTable();
    table->ResetAll();
  }
  SetRestartFlag();
  ShowMessageBoard("您的网络出现了异常，请重新登录大厅。", 10, 0, "");
}
