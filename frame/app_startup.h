#pragma once
// The application's start-up and shut-down: the hall's command line read
// into the identity, the log, the hall link, the process's one
// communication thread with the wait box it shows, the server connection
// and version check, the main window announced to the hall, the pauses that
// keep the window answered, the exit notice, and what the process does
// after its loop (the exit code, the relaunch).
//
// The application keeps these operations under their names (the game's
// application replaces InitInstance, ExitInstance and Pause) and forwards
// them here; a start-up step that calls one of the application's
// operations calls it through the application, so that the replacement runs.
#include <cstdint>
#include <memory>
#include <string>

class CGameCommThread;
class GameFrameApp;
class WaitBox;
struct AppExit;

class AppStartup {
 public:
  explicit AppStartup(GameFrameApp& app);
  ~AppStartup();
  AppStartup(const AppStartup&) = delete;
  AppStartup& operator=(const AppStartup&) = delete;

  // ---- start-up ----
  void ReadScreenMetrics();
  bool ParseCommandLine(const std::string& commandLine);
  bool InitInstance(const std::string& commandLine);
  bool StartCommThread();
  CGameCommThread* CommThread() const;
  bool ConnectServer();
  void AnnounceWindow(uint32_t window);

  // ---- the wait box and pauses ----
  void Pause(uint32_t ms);
  void PresentWaitBox();
  void ShowWaitText(const std::string* text, int on);
  void ShowWaitText(const std::string& text) { ShowWaitText(&text, 1); }
  bool ShowWaitTextFor(const std::string& text, int seconds);
  void ShowStatusAndClose(const std::string& text);
  // The wait box goes (the application is ending).
  void CloseWaitBox();

  // ---- shut-down and relaunch ----
  void StopCommThread();
  void SendExitNotice(uint32_t window);
  void SendExitNotice();
  int ExitInstance();
  AppExit Finish(int loopCode);
  int Relaunch();
  int RelaunchWithArgs(const std::string& arguments);
  int StartHall();

 private:
  GameFrameApp& app_;
  bool logOpen_ = false;
  std::unique_ptr<WaitBox> waitBox_;
};
