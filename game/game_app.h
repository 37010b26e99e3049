#pragma once
// The game's application in its minimal form: the game code "vonu", the
// default port 22359 and the version 1.1, four seats, the game's connection
// and the platform's notification sink, the minimal root view with the
// recording side and table views, and the viewer mode of a program started
// with the path of an existing file. The variant's own classes replace the
// minimal parts as they come.
#include <memory>
#include <string>

#include "frame/game_frame_app.h"
#include "game/game_connection.h"
#include "game/main_frame.h"
#include "game/recording_views.h"
#include "net/key_table.h"

class CGameApp : public GameFrameApp {
 public:
  static constexpr const char* kGameCode = "vonu";
  static constexpr int32_t kDefaultPort = 22359;
  static constexpr int kVersionMajor = 1;
  static constexpr int kVersionMinor = 1;
  static constexpr int kChairs = 4;
  // The environment variable naming the packet key file.
  static constexpr const char* kPacketKeyVariable = "VONU_PACKET_KEY_FILE";

  CGameApp();
  ~CGameApp() override;

  // args: the arguments after the program name.
  [[nodiscard]] bool InitInstance(const std::string& commandLine) override;
  int ExitInstance() override;
  CGameFrameWnd* MakeMainWindow() override;
  GameFrameView* CreateFrameView(int reserved) override;
  int GetChairCount() const override { return kChairs; }
  ServerNotifySink* GetNotifySink() override { return &sink_; }
  GameServerConnection* GetConnection() override { return &connection_; }
  int HasGameSettings() const override { return settingsLoaded_ ? 1 : 0; }
  bool IsRecordingRoom() const override { return false; }
  ReplyBuffer GetGameConfig() override { return {gameConfig_, sizeof(gameConfig_)}; }
  ReplyBuffer QueryGameInfo() override { return {gameInfo_, sizeof(gameInfo_)}; }

  // The replay file named as the only argument, when it exists.
  static std::string ViewerFile(const std::string& commandLine);
  const std::string& ReplayFile() const { return replayFile_; }
  void SetFrameLimit(long frames, std::string screenshot) {
    frameLimit_ = frames;
    screenshot_ = std::move(screenshot);
  }
  CMainFrame* MainFrame() const;
  // The connection was lost: unless standalone or already closing, the
  // program relaunches itself with the hall's command line when it ends,
  // and the user is told.
  virtual void OnNetworkError();
  void SetClosing() { closing_ = true; }

 private:
  PacketKeyTable keys_;
  CGameConnection connection_;
  ServerNotifySink sink_;
  bool settingsLoaded_ = false;
  bool closing_ = false;
  std::string replayFile_;
  long frameLimit_ = 0;
  std::string screenshot_;
  uint8_t gameConfig_[4096] = {};
  uint8_t gameInfo_[8192] = {};
};
