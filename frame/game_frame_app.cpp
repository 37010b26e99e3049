/*
 * Holds the state and wiring of the one application object and passes most requests on to
 * collaborators. The constructor publishes the object, reads the match flag and skin colours from
 * ini files and registers two member adapters: one answers the message boards, the other receives
 * changes to the table records. Those changes travel from the records through the listener to the
 * application or its root view. Start-up, window and web page calls go to `startup_`, `window_`
 * and `pages_`, which work on this object's state. The destructor withdraws the global pointers it
 * set.
 */
#include "frame/game_frame_app.h"

#include <cstring>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_log.h"
#include "engine/media/resource_module.h"
#include "frame/app_main_window.h"
#include "frame/app_startup.h"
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

// Null before an application is constructed and after it is destroyed; a later application object
// would take the pointer over.
GameFrameApp* g_app = nullptr;
// The props shop's host when the game ini names none.
constexpr const char* kDefaultShopHost = "http://shop.localhost";
}  // namespace

// In the 0x00BBGGRR layout the text "8 88 53" is 0x355808, the built-in `advHeader` colour.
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
  // The records and the hall client are told separately, so changing `matchMode_` alone later
  // would not reach them.
  records_.SetMatchMode(matchMode_);
  hall_.SetMatchMode(matchMode_);
  // Must be set before ReadSkinColours, which takes an empty path to mean no skin and keeps the
  // built-in colours.
  skinIniPath_ = ::GetSkinIniPath(gameCode_);
  ReadSkinColours();
  // Every board of every layer takes its title and its links from here.
  SetMessageBoxServices(&boxServices_);
  records_.SetListener(&recordsListener_);
}

// These refreshes go through the application rather than straight to `viewEvents_`, so a game that
// overrides the virtual RefreshAdvertBar also sees changes coming from the records.
void AppRecordsListener::RefreshUserList() { app_.RefreshUserList(); }
void AppRecordsListener::ResetUserList() { app_.ResetUserList(); }
void AppRecordsListener::RefreshAdvertBar() { app_.RefreshAdvertBar(); }
void AppRecordsListener::RefreshPlayerCard() {
  if (GameFrameView* view = app_.GetRootView()) view->RefreshPlayerCard();
}
// Records can change while there is no root view. The event is then dropped, not queued; the
// wealth and seat name relays below do the same.
void AppRecordsListener::OnSilverChanged(const table_layout::SilverChange& silver) {
  if (GameFrameView* view = app_.GetRootView()) view->RelayEvent21(silver);
}
void AppRecordsListener::OnWealthShown(const table_layout::WealthUpdate& update) {
  if (GameFrameView* view = app_.GetRootView()) view->SendSubSystemEvent104(update);
}
// Needs no view test: this goes to the application's virtual hook, which is empty unless a game
// overrides it.
void AppRecordsListener::OnWealthUpdated(const table_layout::WealthUpdate& update) { app_.OnWealthUpdated(update); }
void AppRecordsListener::OnSeatNames(const table_layout::SeatNames& names) {
  if (GameFrameView* view = app_.GetRootView()) view->RelayEvent62(names);
}
// A board that is hidden answers false even if it still holds this user's id. A non-null board
// implies a non-null view, so the last test can use the view without checking it again.
bool AppRecordsListener::IsPlayerCardShown(int32_t userId) {
  const GameFrameView* view = app_.GetRootView();
  const CanvasObject* board = view ? view->GetPlayerBoard() : nullptr;
  return board && board->IsVisible() && view->GetShownUserId() == userId;
}

GameFrameApp::~GameFrameApp() {
  startup_.CloseWaitBox();
  // The relaunch is done by main through Finish, never from here.
  if (mainWindow_) mainWindow_->DestroyWindow();
  // The window object goes before the view pointer is cleared, so `frameView_` may already be
  // dangling here; ForgetFrameView only compares and clears it.
  mainWindow_.reset();
  ForgetFrameView();
  // Withdrawn only if still ours, so services registered since by another object stay in place.
  // The same holds for `g_app` below.
  if (GetMessageBoxServices() == &boxServices_) SetMessageBoxServices(nullptr);
  if (g_app == this) g_app = nullptr;
}

// Never dereferences the view, so it may be called after the view is deleted, and a second call
// does nothing. A different view that has become current is left registered.
void GameFrameApp::ForgetFrameView() {
  if (frameView_ && GetCurrentFrameView() == frameView_) SetCurrentFrameView(nullptr);
  frameView_ = nullptr;
}

std::string AppMessageBoxServices::GetGameName() const { return app_.GetGameName(); }

std::string AppMessageBoxServices::BuildSignedUrl(const std::string& link, int signFlag) const {
  return app_.BuildSignedUrl(link, signFlag != 0);
}

// True means the address was handed over, not that a page has opened.
bool AppMessageBoxServices::OpenUrl(const std::string& url) {
  if (url.empty()) return false;
  app_.OpenUrl(url, 0);
  return true;
}

// Each row ties an ini key to a member of SkinColours. A new colour needs a field with its default
// there and a row here.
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
  // A default-constructed set supplies the fallback for each field separately, so one missing
  // entry does not disturb the others: without "AdvBk" that colour is 0xE5F1E1.
  const SkinColours defaults;
  for (const Entry& e : kEntries) {
    std::string v = skinIniPath_.empty() ? std::string()
                                         : plat::GetPrivateProfileString("CommColors", e.key, "", skinIniPath_);
    v = plat::GbkCut(v, 258);
    colours_.*(e.field) = SkinColourOrDefault(v, defaults.*(e.field));
  }
}

// The hall client is told as well, so use this setter instead of assigning `standalone_` directly.
void GameFrameApp::SetStandalone(bool on) {
  standalone_ = on;
  hall_.SetStandalone(on);
}

// Works one way: turning viewer mode on forces standalone, but turning it off leaves standalone
// set.
void GameFrameApp::SetViewerMode(bool on) {
  viewerMode_ = on;
  if (on) SetStandalone(true);
}

std::string GameFrameApp::GetGameIniPath() const { return ::GetGameIniPath(gameCode_); }
std::string GameFrameApp::GetUserSettingsPath() const { return ::GetUserSettingsPath(GetUserId()); }

// Asked for once and then kept in a mutable member. An empty answer counts as not yet known, so
// the next call asks again.
std::string GameFrameApp::GetMachineId() const {
  if (machineId_.empty()) machineId_ = ::GetMachineId();
  return machineId_;
}

// Blanks are trimmed before slashes, otherwise a trailing blank would hide a slash: "shop// "
// becomes "shop". The default replaces only a blank setting, tested before the slashes are
// removed.
std::string GameFrameApp::GetShopHost() const {
  std::string host = plat::TrimSpaces(plat::GbkCut(plat::GetPrivateProfileString("ADVERT", "Shop", "", GetGameIniPath()), 259));
  if (host.empty()) host = kDefaultShopHost;
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

// ---- Match records and room tests ----

int32_t GameFrameApp::GetMatchId() const { return table_layout::ReadMatchTable(records_.MatchTable()).matchId; }
int32_t GameFrameApp::GetMatchRound() const {
  return table_layout::ReadMatchTable(records_.MatchTable()).eliminationRound;
}
std::string GameFrameApp::GetMatchText2() const { return records_.MatchAwardPage(); }

// All three conditions must hold: a spectator is refused even in a silver room that has the safe
// box option.
bool GameFrameApp::CanUseBank() const {
  return !IsLookOn() && IsSilverRoom() && (GetRoomOptions() & room_bits::kSafeBox);
}

// Counts 0 and 1 pass and 2 is refused. NoteExitRequest raises the count; ResetExitRequestTime
// clears only the tick, so it does not give requests back.
bool GameFrameApp::CanRequestForcedExit() const {
  return !(GetRoomOptions() & room_bits::kNoForcedExit) && GetExitRequestCount() < 2;
}

// ---- Web pages, in AppWebPages ----

void GameFrameApp::OpenUrl(const std::string& url, int signFlag) { pages_.OpenUrl(url, signFlag); }
void GameFrameApp::OnUrlOpened(UrlJob* job) { pages_.OnUrlOpened(job); }
std::string GameFrameApp::GetAdvertUrl() const { return pages_.GetAdvertUrl(); }
std::string GameFrameApp::GetPayUrl() const { return pages_.GetPayUrl(); }

// ---- Start-up and shut-down, in AppStartup ----

void GameFrameApp::ReadScreenMetrics() { startup_.ReadScreenMetrics(); }
// Getters such as GetUserId, GetGameId and IsLookOn answer from the hall client's command line, so
// they describe the player only once this has succeeded.
bool GameFrameApp::ParseCommandLine(const std::string& commandLine) { return startup_.ParseCommandLine(commandLine); }
bool GameFrameApp::InitInstance(const std::string& commandLine) { return startup_.InitInstance(commandLine); }
bool GameFrameApp::StartCommThread() { return startup_.StartCommThread(); }
CGameCommThread* GameFrameApp::CommThread() const { return startup_.CommThread(); }
void GameFrameApp::StopCommThread() { startup_.StopCommThread(); }
bool GameFrameApp::ConnectServer() { return startup_.ConnectServer(); }
void GameFrameApp::Pause(uint32_t ms) { startup_.Pause(ms); }
void GameFrameApp::PresentWaitBox() { startup_.PresentWaitBox(); }
void GameFrameApp::ShowWaitText(const std::string* text, int on) { startup_.ShowWaitText(text, on); }
bool GameFrameApp::ShowWaitTextFor(const std::string& text, int seconds) {
  return startup_.ShowWaitTextFor(text, seconds);
}
void GameFrameApp::ShowStatusAndClose(const std::string& text) { startup_.ShowStatusAndClose(text); }
void GameFrameApp::AnnounceWindow(uint32_t window) { startup_.AnnounceWindow(window); }
void GameFrameApp::SendExitNotice(uint32_t window) { startup_.SendExitNotice(window); }
void GameFrameApp::SendExitNotice() { startup_.SendExitNotice(); }
int GameFrameApp::ExitInstance() { return startup_.ExitInstance(); }
AppExit GameFrameApp::Finish(int loopCode) { return startup_.Finish(loopCode); }
int GameFrameApp::Relaunch() { return startup_.Relaunch(); }
int GameFrameApp::RelaunchWithArgs(const std::string& arguments) { return startup_.RelaunchWithArgs(arguments); }
int GameFrameApp::StartHall() { return startup_.StartHall(); }

// ---- The main window, in AppMainWindow ----

CGameFrameWnd* GameFrameApp::MakeMainWindow() { return new CGameFrameWnd(this); }
// The argument is ignored. `frameView_` is a plain pointer and this class never deletes the view
// through it; a game overrides this to supply its own view.
GameFrameView* GameFrameApp::CreateFrameView(int) { return new GameFrameView(this); }
bool GameFrameApp::CreateMainWindow() { return window_.CreateMainWindow(); }
// Zero stands for no window, which is what HasMainWindow tests.
uint32_t GameFrameApp::GetMainWindow() const { return window_.GetMainWindow(); }
void GameFrameApp::PostCloseWindow() { window_.PostCloseWindow(); }
bool GameFrameApp::PostToHall(uint32_t message, intptr_t wparam, intptr_t lparam) {
  return window_.PostToHall(message, wparam, lparam);
}
void GameFrameApp::ClearAutoClose() { window_.ClearAutoClose(); }
bool GameFrameApp::GetWorkArea(IntRect& out) const { return window_.GetWorkArea(out); }
bool GameFrameApp::GetWindowRect(IntRect& out) const { return window_.GetWindowRect(out); }
void GameFrameApp::SetWindowPos(int x, int y, int width, int height) { window_.SetWindowPos(x, y, width, height); }
void GameFrameApp::MoveWindow(int x, int y, int width, int height) { window_.MoveWindow(x, y, width, height); }
void GameFrameApp::MinimizeWindow() { window_.MinimizeWindow(); }
bool GameFrameApp::GetCursorScreenPos(IntPoint& out) const { return window_.GetCursorScreenPos(out); }
bool GameFrameApp::GetCursorClientPos(IntPoint& out) const { return window_.GetCursorClientPos(out); }
void GameFrameApp::FlashMainWindow() { window_.FlashMainWindow(); }
void GameFrameApp::BringMainWindowToFront() { window_.BringMainWindowToFront(); }
void GameFrameApp::BeginWaitCursor() { window_.BeginWaitCursor(); }
void GameFrameApp::EndWaitCursor() { window_.EndWaitCursor(); }
