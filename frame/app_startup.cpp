// The application's start-up and shut-down: the hall's command line, the
// log, the hall link, the communication thread and the wait box, the server
// connection and version check, the main window announced to the hall, the
// exit notice, and what the process does after the loop.
#include "frame/app_startup.h"

#include <cstring>
#include <memory>

#include "engine/core/engine_log.h"
#include "frame/game_frame_app.h"
#include "frame/game_frame_wnd.h"
#include "frame/hall_command_line.h"
#include "frame/platform_helpers.h"
#include "frame/wait_box.h"
#include "net/transport_log.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "platform/ui_loop.h"

namespace {

// The process-wide communication thread (one per process, as its thread
// messages name one thread).
CGameCommThread* g_commThread = nullptr;

// The log's base name and its flags.
constexpr const char* kLogName = "Game";
constexpr uint32_t kLogFlags = 0xA001D;
// How long the communication thread is given to stop.
constexpr uint32_t kCommStopMs = 1000;
// Pauses of the start-up failures.
constexpr uint32_t kConnectFailPauseMs = 2000;
constexpr uint32_t kVersionFailPauseMs = 3000;
// ShowStatusAndClose shows its text this long.
constexpr int kStatusSeconds = 5;
// Screens at most this wide take the small picture sets.
constexpr int kSmallScreenWidth = 800;

void DisposeWaitText(const plat::Message& m) { delete[] reinterpret_cast<char*>(m.wparam); }

char* HeapText(const std::string& text) {
  // Length + 2 bytes, as the receiver expects; it frees the copy.
  char* copy = new char[text.size() + 2];
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = 0;
  copy[text.size() + 1] = 0;
  return copy;
}

}  // namespace

AppStartup::AppStartup(GameFrameApp& app) : app_(app) {}
AppStartup::~AppStartup() = default;

void AppStartup::CloseWaitBox() { waitBox_.reset(); }

void AppStartup::ReadScreenMetrics() {
  int w = 0, h = 0;
  app_.smallScreen_ = plat::GetScreenSize(&w, &h) && w <= kSmallScreenWidth;
}

bool AppStartup::ParseCommandLine(const std::string& commandLine) {
  HallCommandLine line;
  std::string why;
  if (!ParseHallCommandLine(commandLine, app_.defaultPort_, line, &why)) {
    if (why.empty())
      WriteDailyLog("GameFrameApp: no hall command line; the program must be started by the hall");
    else
      WriteDailyLog("GameFrameApp: the hall command line is malformed (%s); the program must be started by the hall",
                    why.c_str());
    app_.hall_.OfferToStartHall();
    return false;
  }
  app_.hall_.SetCommandLine(line);
  app_.records_.SetOwnIdentity(line.userId, line.chair, line.tableNumber, line.lookOn);
  // The room's words hold from here until the hall's start data replace them.
  app_.records_.MutableRoom().SetOptionWords(static_cast<uint32_t>(line.roomFlags),
                                             static_cast<uint32_t>(line.roomOptions),
                                             static_cast<uint32_t>(line.roomOptions3));
  app_.records_.SetGameId(line.gameId);
  return true;
}

bool AppStartup::InitInstance(const std::string& commandLine) {
  LogInit(kLogName, kLogFlags);
  logOpen_ = true;
  ReadScreenMetrics();
  WriteDailyLog("GameFrameApp: %s %d.%d started with \"%s\"", app_.gameCode_.c_str(), app_.versionMajor_,
                app_.versionMinor_, commandLine.c_str());
  if (!app_.standalone_ && !ParseCommandLine(commandLine)) return false;
  app_.records_.SetChairCount(app_.GetChairCount());
  if (!app_.standalone_) {
    std::string why;
    if (!app_.hall_.LoadKey(&why)) WriteDailyLog("GameFrameApp: %s; the hall's records cannot be read", why.c_str());
    if (!app_.hall_.Connect()) WriteDailyLog("GameFrameApp: the hall's link could not be opened");
  }
  if (!StartCommThread()) {
    plat::ShowMessageBox("通讯线程创建失败。", "", plat::kMbIconError);
    return false;
  }
  // The UI thread waits for replies with the window system answered and the
  // wait box up.
  return ConnectServer();
}

bool AppStartup::StartCommThread() {
  if (g_commThread) return true;
  auto thread = std::make_unique<CGameCommThread>();
  thread->SetDecipher(app_.hall_.MakeDecipher());
  if (!thread->Start(app_.skinIniPath_, &app_.hall_.SignRegistry())) return false;
  app_.hall_.SetDialogWindow(thread->DialogWindow());
  g_commThread = thread.release();
  return true;
}

CGameCommThread* AppStartup::CommThread() const { return g_commThread; }

void AppStartup::StopCommThread() {
  CGameCommThread* thread = g_commThread;
  if (!thread) return;
  g_commThread = nullptr;
  if (waitBox_) waitBox_->Update(WaitDialogSnapshot{});
  // Asked to stop and joined within the bound; a thread that does not end
  // is never killed: its object is left to the process's end.
  if (thread->StopWithin(kCommStopMs)) delete thread;
}

bool AppStartup::ConnectServer() {
  if (app_.standalone_) return true;
  GameServerConnection* conn = app_.GetConnection();
  if (!conn) {
    WriteDailyLog("GameFrameApp: the game has no server connection");
    SendExitNotice(0);
    return false;
  }
  ShowWaitText("正在连接游戏服务器......");
  conn->LoadProxySettings(GetHallIniPath());
  if (!conn->InitPacketCodec()) WriteDailyLog("GameFrameApp: no packet key; the connection is not enciphered");
  conn->SetOwnerThread(g_commThread ? g_commThread->ThreadId() : 0);
  // Notifications reach the main window in one hop, through the queue.
  conn->SetDeliveryQueue(app_.deliveries_);
  int kind = 0;
  if (conn->Connect("", app_.GetServerHost(), app_.GetServerPort(), &kind)) {
    std::string text;
    int v1 = 0, v2 = 0;
    if (ToRequestResult(conn->CheckVersion(text, &v1, &v2)) == RequestResult::kOk) {
      ShowWaitText(nullptr, 0);
      return true;
    }
    app_.versionValue1_ = v1;
    app_.versionValue2_ = v2;
    LogPrintf("CheckVersion: %s", text.c_str());
    ShowWaitText(text);
    app_.Pause(kVersionFailPauseMs);
  } else {
    std::string text =
        kind == 1 ? plat::FormatText("无法连接代理服务器【%s】，请检查设置是否正确。", conn->GetProxyHost().c_str())
                  : std::string("无法连接游戏服务器，请稍后再试。");
    LogPrintf("ConnectServer: %s", text.c_str());
    ShowWaitText(text);
    app_.Pause(kConnectFailPauseMs);
  }
  SendExitNotice(0);
  return false;
}

void AppStartup::Pause(uint32_t ms) {
  // A pause of the user's time: the real clock, whatever clock the program's
  // timers run on.
  plat::SystemClock real;
  const uint64_t start = real.NowMs();
  for (;;) {
    uint64_t elapsed = real.NowMs() - start;
    if (elapsed >= ms) break;
    uint32_t left = static_cast<uint32_t>(ms - elapsed);
    if (plat::IsUiThread()) {
      PresentWaitBox();
      plat::PumpWindowSystem(left < 20 ? left : 20);
    } else {
      plat::SleepMs(left < 20 ? left : 20);
    }
  }
}

void AppStartup::PresentWaitBox() {
  if (!plat::IsUiThread()) return;
  if (!g_commThread) {
    if (waitBox_) waitBox_->Update(WaitDialogSnapshot{});
    return;
  }
  if (!waitBox_) waitBox_ = std::make_unique<WaitBox>();
  waitBox_->Update(g_commThread->Dialog().Snapshot());
}

void AppStartup::ShowWaitText(const std::string* text, int on) {
  if (!g_commThread) return;
  char* copy = on && text ? HeapText(*text) : nullptr;
  if (!plat::PostThreadMessage(g_commThread->ThreadId(), WM_COMM_STATUS, reinterpret_cast<intptr_t>(copy), 0,
                               &DisposeWaitText))
    delete[] copy;
}

bool AppStartup::ShowWaitTextFor(const std::string& text, int seconds) {
  if (!g_commThread) return false;
  char* copy = HeapText(text);
  if (plat::PostThreadMessage(g_commThread->ThreadId(), WM_COMM_STATUS, reinterpret_cast<intptr_t>(copy), seconds,
                              &DisposeWaitText))
    return true;
  delete[] copy;
  return false;
}

void AppStartup::ShowStatusAndClose(const std::string& text) {
  ShowWaitText(text);
  app_.Pause(kStatusSeconds * 1000u);
  ShowWaitText(nullptr, 0);
  app_.PostCloseWindow();
}

void AppStartup::AnnounceWindow(uint32_t window) {
  if (g_commThread) plat::PostThreadMessage(g_commThread->ThreadId(), WM_COMM_SET_TARGET, window, 0);
  app_.deliveries_->SetTarget(window);
  app_.hall_.SetMainWindow(window);
  if (app_.standalone_) return;
  if (!app_.hall_.AnnounceGameWindow(window, app_.matchMode_))
    WriteDailyLog("GameFrameApp: the main window could not be announced to the hall");
}

void AppStartup::SendExitNotice(uint32_t window) {
  ExitNoticeState state;
  state.restart = app_.restart_;
  state.disconnectNotice = app_.disconnectNotice_;
  state.version1 = app_.versionValue1_;
  state.version2 = app_.versionValue2_;
  state.roomId = app_.records_.Room().RoomId();
  app_.hall_.SendExitNotice(window, state);
  app_.exitNoticeGiven_ = true;
}

void AppStartup::SendExitNotice() { SendExitNotice(app_.GetMainWindow()); }

int AppStartup::ExitInstance() {
  StopCommThread();
  app_.hall_.Disconnect();
  if (logOpen_) {
    LogShutdown();
    logOpen_ = false;
  }
  return 0;
}

AppExit AppStartup::Finish(int loopCode) {
  AppExit out;
  out.code = loopCode;
  out.relaunch = app_.restart_;
  return out;
}

int AppStartup::Relaunch() {
  // Fields 12-14 are the room's words as the start data left them.
  const ROOM_INFO& room = app_.records_.Room();
  return app_.hall_.Relaunch(room.Flags(), room.Options(), room.Options3());
}

int AppStartup::RelaunchWithArgs(const std::string& arguments) { return app_.hall_.RelaunchWithArgs(arguments); }

int AppStartup::StartHall() { return app_.hall_.StartHall(); }
