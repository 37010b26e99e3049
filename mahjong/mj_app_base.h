#pragma once
// The application class of the mahjong layer: the platform application with
// the operations every mahjong game's application shares: the sound rule of
// the platform's sound requests, the network-failure handler, the look-on
// blocking hook the dispatcher reads, the tile-list size and the accessors
// of the game information and the table view. The game's application
// derives from it and supplies the objects and settings.
#include <cstdint>
#include <string>

#include "mahjong/mj_frame_app.h"

class MjGameInfoBase;
class MjTableView;
class ServerNotifySink;
class GameServerConnection;

// Plays an embedded sound resource; replaceable for tests.
using MjSoundPlayer = bool (*)(int soundId, uint32_t flag);

class MjAppBase : public MjFrameApp {
 public:
  MjAppBase(std::string gameCode, int defaultPort, int versionMajor, int versionMinor);
  ~MjAppBase() override;

  const std::string& GetGameCode() const { return gameCode_; }
  int GetDefaultPort() const { return defaultPort_; }
  int GetVersionMajor() const { return versionMajor_; }
  int GetVersionMinor() const { return versionMinor_; }

  // Runs an empty hook, then the platform's start-up.
  bool InitInstance() override;
  int ExitInstance() override;
  // Nothing plays while the sound switch is off: its value (1) is answered.
  int PlaySound(int soundId, uint32_t flag) override;

  // What the game supplies: null or 0 here.
  virtual ServerNotifySink* GetNotifySink() { return nullptr; }
  virtual GameServerConnection* GetConnection() { return nullptr; }
  virtual int HasGameSettings() const { return 0; }
  virtual uint8_t* GetGameConfig() { return nullptr; }
  virtual uint8_t* QueryGameInfo() { return nullptr; }
  bool IsSoundOff() const override { return false; }

  // A failed connection: outside standalone mode the table is cleared and
  // reset, the program restarts into the hall when it ends, and a board says so.
  virtual void OnNetworkError();
  // Non-zero: look-on requests (229550) are dropped.
  virtual int IsNotifyBlocked() { return 0; }
  // The length of the tile lists the table view hands to the claim tests.
  virtual int GetTileListSize() { return 32; }
  virtual MjGameInfoBase* GetGameInfo() { return nullptr; }
  // The table view "MainGame" (null before it exists).
  virtual MjTableView* GetMainGameView() { return nullptr; }

  static void SetSoundPlayer(MjSoundPlayer player);

 protected:
  // Run first by InitInstance; empty here.
  virtual void BeforeInitInstance() {}
  // The platform's start-up and shut-down (true and 0 until they are given).
  virtual bool PlatformInitInstance() { return true; }
  virtual int PlatformExitInstance() { return 0; }

 private:
  std::string gameCode_;
  int defaultPort_;
  int versionMajor_;
  int versionMinor_;
};
