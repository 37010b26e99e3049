#include "frame/game_frame_app.h"

#include <cstring>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_log.h"
#include "engine/media/resource_module.h"
#include "frame/game_frame_wnd.h"
#include "frame/hall_command_line.h"
#include "frame/platform_helpers.h"
#include "frame/wait_box.h"
#include "net/transport_log.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/ini.h"
#include "platform/msgbox.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "platform/ui_loop.h"

namespace {

GameFrameApp* g_app = nullptr;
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
// The props shop's host when the game ini names none.
constexpr const char* kDefaultShopHost = "http://shop.localhost";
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

uint32_t SkinColourOrDefault(const std::string& text, uint32_t defaultColour) {
  return plat::ParseRgb(text, defaultColour);
}

GameFrameApp* GameFrameApp::Current() { return g_app; }

GameFrameApp::GameFrameApp(std::string gameCode, int32_t defaultPort, int versionMajor, int versionMinor)
    : gameCode_(std::move(gameCode)),
      defaultPort_(defaultPort),
      versionMajor_(versionMajor),
      versionMinor_(versionMinor) {
  g_app = this;
  // The screen is read once SDL has started (ReadScreenMetrics).
  matchMode_ = plat::GetPrivateProfileInt("Test", "IsMatch", 0, GetGameIniPath()) != 0;
  records_.SetMatchMode(matchMode_);
  hall_.SetMatchMode(matchMode_);
  skinIniPath_ = ::GetSkinIniPath(gameCode_);
  ReadSkinColours();
  // Every board of every layer takes its title and its links from here.
  SetMessageBoxServices(&boxServices_);
  records_.SetListener(&recordsListener_);
}

void AppRecordsListener::RefreshUserList() { app_.RefreshUserList(); }
void AppRecordsListener::ResetUserList() { app_.ResetUserList(); }
void AppRecordsListener::RefreshAdvertBar() { app_.RefreshAdvertBar(); }
void AppRecordsListener::RefreshPlayerCard() {
  if (GameFrameView* view = app_.GetRootView()) view->RefreshPlayerCard();
}
void AppRecordsListener::OnSilverChanged(const table_layout::SilverChange& silver) {
  if (GameFrameView* view = app_.GetRootView()) view->RelayEvent21(silver);
}
void AppRecordsListener::OnWealthShown(const table_layout::WealthUpdate& update) {
  if (GameFrameView* view = app_.GetRootView()) view->SendSubSystemEvent104(update);
}
void AppRecordsListener::OnWealthUpdated(const table_layout::WealthUpdate& update) { app_.OnWealthUpdated(update); }
void AppRecordsListener::OnSeatNames(const table_layout::SeatNames& names) {
  if (GameFrameView* view = app_.GetRootView()) view->RelayEvent62(names);
}
bool AppRecordsListener::IsPlayerCardShown(int32_t userId) {
  const GameFrameView* view = app_.GetRootView();
  const CanvasObject* board = view ? view->GetPlayerBoard() : nullptr;
  return board && board->IsVisible() && view->GetShownUserId() == userId;
}

GameFrameApp::~GameFrameApp() {
  waitBox_.reset();
  // The relaunch is done by main through Finish, never from here.
  if (mainWindow_) mainWindow_->DestroyWindow();
  mainWindow_.reset();
  ForgetFrameView();
  if (GetMessageBoxServices() == &boxServices_) SetMessageBoxServices(nullptr);
  if (g_app == this) g_app = nullptr;
}

void GameFrameApp::ForgetFrameView() {
  if (frameView_ && GetCurrentFrameView() == frameView_) SetCurrentFrameView(nullptr);
  frameView_ = nullptr;
}

std::string AppMessageBoxServices::GetGameName() const { return app_.GetGameName(); }

std::string AppMessageBoxServices::BuildSignedUrl(const std::string& link, int signFlag) const {
  return app_.BuildSignedUrl(link, signFlag != 0);
}

bool AppMessageBoxServices::OpenUrl(const std::string& url) {
  if (url.empty()) return false;
  app_.OpenUrl(url, 0);
  return true;
}

void GameFrameApp::ReadSkinColours() {
  struct Entry {
    const char* key;
    uint32_t SkinColours::*field;
  };
  static const Entry kEntries[] = {
      {"AdvHeader", &SkinColours::advHeader},
      {"AdvText", &SkinColours::advText},
      {"AdvBk", &SkinColours::advBk},
      {"AdvGrid", &SkinColours::advGrid},
      {"PlayerViewHeader", &SkinColours::playerViewHeader},
      {"PlayerViewText", &SkinColours::playerViewText},
      {"TitleText", &SkinColours::titleText},
  };
  const SkinColours defaults;
  for (const Entry& e : kEntries) {
    std::string v = skinIniPath_.empty() ? std::string()
                                         : plat::GetPrivateProfileString("CommColors", e.key, "", skinIniPath_);
    v = plat::GbkCut(v, 258);
    colours_.*(e.field) = SkinColourOrDefault(v, defaults.*(e.field));
  }
}

void GameFrameApp::ReadScreenMetrics() {
  int w = 0, h = 0;
  smallScreen_ = plat::GetScreenSize(&w, &h) && w <= kSmallScreenWidth;
}

void GameFrameApp::SetStandalone(bool on) {
  standalone_ = on;
  hall_.SetStandalone(on);
}

void GameFrameApp::SetViewerMode(bool on) {
  viewerMode_ = on;
  if (on) SetStandalone(true);
}

std::string GameFrameApp::GetGameIniPath() const { return ::GetGameIniPath(gameCode_); }
std::string GameFrameApp::GetUserSettingsPath() const { return ::GetUserSettingsPath(GetUserId()); }

std::string GameFrameApp::GetMachineId() const {
  if (machineId_.empty()) machineId_ = ::GetMachineId();
  return machineId_;
}

bool GameFrameApp::ParseCommandLine(const std::string& commandLine) {
  HallCommandLine line;
  std::string why;
  if (!ParseHallCommandLine(commandLine, defaultPort_, line, &why)) {
    if (why.empty())
      WriteDailyLog("GameFrameApp: no hall command line; the program must be started by the hall");
    else
      WriteDailyLog("GameFrameApp: the hall command line is malformed (%s); the program must be started by the hall",
                    why.c_str());
    hall_.OfferToStartHall();
    return false;
  }
  hall_.SetCommandLine(line);
  records_.SetOwnIdentity(line.userId, line.chair, line.tableNumber, line.lookOn);
  // The room's words hold from here until the hall's start data replace them.
  records_.MutableRoom().SetOptionWords(static_cast<uint32_t>(line.roomFlags), static_cast<uint32_t>(line.roomOptions),
                                        static_cast<uint32_t>(line.roomOptions3));
  records_.SetGameId(line.gameId);
  return true;
}

bool GameFrameApp::InitInstance(const std::string& commandLine) {
  LogInit(kLogName, kLogFlags);
  logOpen_ = true;
  ReadScreenMetrics();
  WriteDailyLog("GameFrameApp: %s %d.%d started with \"%s\"", gameCode_.c_str(), versionMajor_, versionMinor_,
                commandLine.c_str());
  if (!standalone_ && !ParseCommandLine(commandLine)) return false;
  records_.SetChairCount(GetChairCount());
  if (!standalone_) {
    std::string why;
    if (!hall_.LoadKey(&why)) WriteDailyLog("GameFrameApp: %s; the hall's records cannot be read", why.c_str());
    if (!hall_.Connect()) WriteDailyLog("GameFrameApp: the hall's link could not be opened");
  }
  if (!StartCommThread()) {
    plat::ShowMessageBox("通讯线程创建失败。", "", plat::kMbIconError);
    return false;
  }
  // The UI thread waits for replies with the window system answered and the
  // wait box up.
  return ConnectServer();
}

bool GameFrameApp::StartCommThread() {
  if (g_commThread) return true;
  auto thread = std::make_unique<CGameCommThread>();
  thread->SetDecipher(hall_.MakeDecipher());
  if (!thread->Start(skinIniPath_, &hall_.SignRegistry())) return false;
  hall_.SetDialogWindow(thread->DialogWindow());
  g_commThread = thread.release();
  return true;
}

CGameCommThread* GameFrameApp::CommThread() const { return g_commThread; }

void GameFrameApp::StopCommThread() {
  CGameCommThread* thread = g_commThread;
  if (!thread) return;
  g_commThread = nullptr;
  if (waitBox_) waitBox_->Update(WaitDialogSnapshot{});
  // Asked to stop and joined within the bound; a thread that does not end
  // is never killed: its object is left to the process's end.
  if (thread->StopWithin(kCommStopMs)) delete thread;
}

bool GameFrameApp::ConnectServer() {
  if (standalone_) return true;
  GameServerConnection* conn = GetConnection();
  if (!conn) {
    WriteDailyLog("GameFrameApp: the game has no server connection");
    SendExitNotice(0);
    return false;
  }
  ShowWaitText(std::string("正在连接游戏服务器......"), true);
  conn->LoadProxySettings(GetHallIniPath());
  if (!conn->InitPacketCodec()) WriteDailyLog("GameFrameApp: no packet key; the connection is not enciphered");
  conn->SetOwnerThread(g_commThread ? g_commThread->ThreadId() : 0);
  // Notifications reach the main window in one hop, through the queue.
  conn->SetDeliveryQueue(deliveries_);
  int kind = 0;
  if (conn->Connect("", GetServerHost(), GetServerPort(), &kind)) {
    std::string text;
    int v1 = 0, v2 = 0;
    if (ToRequestResult(conn->CheckVersion(text, &v1, &v2)) == RequestResult::kOk) {
      ShowWaitText(nullptr, 0);
      return true;
    }
    versionValue1_ = v1;
    versionValue2_ = v2;
    LogPrintf("CheckVersion: %s", text.c_str());
    ShowWaitText(text, true);
    Pause(kVersionFailPauseMs);
  } else {
    std::string text = kind == 1 ? plat::FormatText("无法连接代理服务器【%s】，请检查设置是否正确。",
                                                    conn->GetProxyHost().c_str())
                                 : std::string("无法连接游戏服务器，请稍后再试。");
    LogPrintf("ConnectServer: %s", text.c_str());
    ShowWaitText(text, true);
    Pause(kConnectFailPauseMs);
  }
  SendExitNotice(0);
  return false;
}

void GameFrameApp::Pause(uint32_t ms) {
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

void GameFrameApp::PresentWaitBox() {
  if (!plat::IsUiThread()) return;
  if (!g_commThread) {
    if (waitBox_) waitBox_->Update(WaitDialogSnapshot{});
    return;
  }
  if (!waitBox_) waitBox_ = std::make_unique<WaitBox>();
  waitBox_->Update(g_commThread->Dialog().Snapshot());
}

void GameFrameApp::ShowWaitText(const std::string* text, int on) {
  if (!g_commThread) return;
  char* copy = on && text ? HeapText(*text) : nullptr;
  if (!plat::PostThreadMessage(g_commThread->ThreadId(), WM_COMM_STATUS, reinterpret_cast<intptr_t>(copy), 0,
                               &DisposeWaitText))
    delete[] copy;
}

bool GameFrameApp::ShowWaitTextFor(const std::string& text, int seconds) {
  if (!g_commThread) return false;
  char* copy = HeapText(text);
  if (plat::PostThreadMessage(g_commThread->ThreadId(), WM_COMM_STATUS, reinterpret_cast<intptr_t>(copy), seconds,
                              &DisposeWaitText))
    return true;
  delete[] copy;
  return false;
}

void GameFrameApp::ShowStatusAndClose(const std::string& text) {
  ShowWaitText(text, true);
  Pause(kStatusSeconds * 1000u);
  ShowWaitText(nullptr, 0);
  PostCloseWindow();
}

void GameFrameApp::AnnounceWindow(uint32_t window) {
  if (g_commThread) plat::PostThreadMessage(g_commThread->ThreadId(), WM_COMM_SET_TARGET, window, 0);
  deliveries_->SetTarget(window);
  hall_.SetMainWindow(window);
  if (standalone_) return;
  if (!hall_.AnnounceGameWindow(window, matchMode_))
    WriteDailyLog("GameFrameApp: the main window could not be announced to the hall");
}

void GameFrameApp::SendExitNotice(uint32_t window) {
  ExitNoticeState state;
  state.restart = restart_;
  state.disconnectNotice = disconnectNotice_;
  state.version1 = versionValue1_;
  state.version2 = versionValue2_;
  state.roomId = records_.Room().RoomId();
  hall_.SendExitNotice(window, state);
  exitNoticeGiven_ = true;
}

void GameFrameApp::SendExitNotice() { SendExitNotice(GetMainWindow()); }

CGameFrameWnd* GameFrameApp::MakeMainWindow() { return new CGameFrameWnd(this); }

GameFrameView* GameFrameApp::CreateFrameView(int) { return new GameFrameView(this); }

bool GameFrameApp::CreateMainWindow() {
  mainWindow_.reset(MakeMainWindow());
  plat::ScreenRect work;
  if (!plat::GetWorkArea(&work)) work = {0, 0, 1024, 738};
  if (!mainWindow_->Create(GetGameName().empty() ? gameCode_ : GetGameName(), 0, 0, work.x, work.y, work.width,
                           work.height)) {
    WriteDailyLog("GameFrameApp: the main window could not be created");
    mainWindow_.reset();
    return false;
  }
  frameView_ = CreateFrameView(0);
  mainWindow_->Start(frameView_, ResourceModule::Instance());
  // The root view is the program's "GameFrame" from here on.
  SetCurrentFrameView(frameView_);
  AnnounceWindow(mainWindow_->GetSafeHwnd());
  return true;
}

uint32_t GameFrameApp::GetMainWindow() const { return mainWindow_ ? mainWindow_->GetSafeHwnd() : 0; }

int GameFrameApp::ExitInstance() {
  StopCommThread();
  hall_.Disconnect();
  if (logOpen_) {
    LogShutdown();
    logOpen_ = false;
  }
  return 0;
}

AppExit GameFrameApp::Finish(int loopCode) {
  AppExit out;
  out.code = loopCode;
  out.relaunch = restart_;
  return out;
}

int GameFrameApp::Relaunch() {
  // Fields 12-14 are the room's words as the start data left them.
  const ROOM_INFO& room = records_.Room();
  return hall_.Relaunch(room.Flags(), room.Options(), room.Options3());
}
int GameFrameApp::RelaunchWithArgs(const std::string& arguments) { return hall_.RelaunchWithArgs(arguments); }
int GameFrameApp::StartHall() { return hall_.StartHall(); }

void GameFrameApp::PostCloseWindow() {
  if (uint32_t w = GetMainWindow()) plat::PostMessage(w, plat::WM_CLOSE, 0, 0);
}

bool GameFrameApp::PostToHall(uint32_t message, intptr_t wparam, intptr_t lparam) {
  if (standalone_) return false;
  return hall_.PostToHallFrame(message, wparam, lparam);
}

void GameFrameApp::ClearAutoClose() {
  if (mainWindow_) mainWindow_->SetAutoClose(false);
}

bool GameFrameApp::GetWorkArea(IntRect& out) const {
  plat::ScreenRect r;
  if (!plat::GetWorkArea(&r)) return false;
  out.left = r.x;
  out.top = r.y;
  out.right = r.x + r.width;
  out.bottom = r.y + r.height;
  return true;
}

bool GameFrameApp::GetWindowRect(IntRect& out) const {
  if (!mainWindow_) return false;
  // The window has no frame: its rectangle is its client area's.
  int x = 0, y = 0;
  if (!mainWindow_->GetSdlWindow().Position(&x, &y)) return false;
  out.left = x;
  out.top = y;
  out.right = x + mainWindow_->GetClientWidth();
  out.bottom = y + mainWindow_->GetClientHeight();
  return true;
}

void GameFrameApp::SetWindowPos(int x, int y, int width, int height) {
  if (mainWindow_) mainWindow_->GetSdlWindow().SetBounds(x, y, width, height);
}

void GameFrameApp::MoveWindow(int x, int y, int width, int height) {
  if (!mainWindow_) return;
  mainWindow_->GetSdlWindow().SetBounds(x, y, width, height);
  plat::PostMessage(mainWindow_->GetSafeHwnd(), plat::WM_PAINT, 0, 0);
}

void GameFrameApp::MinimizeWindow() {
  if (mainWindow_) mainWindow_->GetSdlWindow().Minimize();
}

bool GameFrameApp::GetCursorScreenPos(IntPoint& out) const { return plat::GetCursorScreenPos(&out.x, &out.y); }

bool GameFrameApp::GetCursorClientPos(IntPoint& out) const {
  IntRect window;
  if (!GetWindowRect(window) || !GetCursorScreenPos(out)) return false;
  out.x -= window.left;
  out.y -= window.top;
  return true;
}

void GameFrameApp::FlashMainWindow() {
  if (mainWindow_) (void)mainWindow_->GetSdlWindow().Flash();
}

void GameFrameApp::BringMainWindowToFront() {
  if (mainWindow_) mainWindow_->GetSdlWindow().Raise();
}

std::string GameFrameApp::GetShopHost() const {
  std::string host = plat::TrimSpaces(plat::GbkCut(plat::GetPrivateProfileString("ADVERT", "Shop", "", GetGameIniPath()), 259));
  if (host.empty()) host = kDefaultShopHost;
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

void GameFrameApp::BeginWaitCursor() {
  if (waitCursors_++ == 0) (void)plat::Cursors().Apply(plat::Cursors().System(plat::SystemCursor::kWait));
}

void GameFrameApp::EndWaitCursor() {
  // The engine's cursor object sets its own again with the next mouse move.
  if (waitCursors_ > 0 && --waitCursors_ == 0)
    (void)plat::Cursors().Apply(plat::Cursors().System(plat::SystemCursor::kArrow));
}
