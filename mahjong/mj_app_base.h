#pragma once
// The application class of the mahjong layer: the platform application with
// the operations every mahjong game's application shares: the sound rule of
// the platform's sound requests, the network-failure handler, the look-on
// blocking hook the dispatcher reads, the tile-list size and the accessor
// of the game information. The table view is the root view's child
// "MainGame", found through the platform application like every other
// view. The game's application derives from it and supplies the objects
// and settings.
//
// It is also the narrow MjFrameApp the game information and the table view
// see: every one of those operations is answered here from the platform
// application, so that the game's application has one answer for each.
#include <cstdint>
#include <string>

#include "frame/game_frame_app.h"
#include "mahjong/mj_frame_app.h"

class MjGameInfoBase;

// Plays an embedded sound resource; replaceable for tests.
using MjSoundPlayer = bool (*)(int soundId, uint32_t flag);

class MjAppBase : public GameFrameApp, public MjFrameApp {
 public:
  MjAppBase(std::string gameCode, int defaultPort, int versionMajor, int versionMinor);
  ~MjAppBase() override;

  int GetDefaultPort() const { return defaultPort_; }

  // Runs an empty hook, then the platform's start-up.
  [[nodiscard]] bool InitInstance(const std::string& commandLine) override;
  // The start-up without a command line (as a program started bare).
  [[nodiscard]] bool InitInstance() override { return InitInstance(std::string()); }
  int ExitInstance() override;
  // Nothing plays while the sound switch is off: its value (1) is answered.
  int PlaySound(int soundId, uint32_t flag) override;
  using GameFrameApp::PlaySound;

  // ---- MjFrameApp over the platform application ----
  bool IsLookOn() const override { return GameFrameApp::IsLookOn(); }
  int GetChairCount() const override = 0;
  int GetUserChair(int32_t userId) const override { return GameFrameApp::GetUserChair(userId); }
  std::string GetSeatName(int chair) const override { return Records().GetSeatName(chair); }
  int32_t GetUserExtra(int32_t userId) const override { return GameFrameApp::GetUserExtra(userId); }
  bool IsEntered() const override { return GameFrameApp::IsEntered(); }
  bool IsStandalone() const override { return GameFrameApp::IsStandalone(); }
  void SetRestartFlag() override { GameFrameApp::SetRestartFlag(true); }
  using GameFrameApp::SetRestartFlag;
  void ShowMessageBoard(const std::string& text, int seconds, int icon, const std::string& picture) override {
    GameFrameApp::ShowMessageBoard(text, seconds, static_cast<uint32_t>(icon), picture);
  }
  using GameFrameApp::ShowMessageBoard;
  bool IsSoundOff() const override { return GameFrameApp::IsSoundOff(); }
  int GetScreenWidth() const override;
  int GetScreenHeight() const override;
  bool IsSmallScreen() const override { return GameFrameApp::IsSmallScreen(); }

  // A failed connection: outside standalone mode the table is cleared and
  // reset, the program restarts into the hall when it ends, and a board says so.
  virtual void OnNetworkError();
  // Non-zero: look-on requests (229550) are dropped.
  virtual int IsNotifyBlocked() { return 0; }
  // The length of the tile lists the table view hands to the claim tests.
  virtual int GetTileListSize() { return 32; }
  virtual MjGameInfoBase* GetGameInfo() { return nullptr; }

  static void SetSoundPlayer(MjSoundPlayer player);

 protected:
  // Run first by InitInstance; empty here.
  virtual void BeforeInitInstance() {}
  // The platform's start-up and shut-down; tests replace them.
  virtual bool PlatformInitInstance(const std::string& commandLine) {
    return GameFrameApp::InitInstance(commandLine);
  }
  virtual int PlatformExitInstance() { return GameFrameApp::ExitInstance(); }

 private:
  int defaultPort_;
};
