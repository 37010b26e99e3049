#pragma once
// The platform's application base: the program's one application object.
// It starts the program from the hall's command line (log, hall link,
// communication thread, server connection and version check), creates and
// announces the main window, keeps the player's identity, the room's and
// the table's records, and offers every layer its services: entering and
// leaving the table, getters and room tests, boards and the chat-box notice
// line, web pages, colours, the silver-limit and allowance notices and the
// hooks that forward server answers to the root view.
//
// The game's application derives from it (through the mahjong layer) and
// fills in the connection, the sink and its own views. Everything runs on
// the UI thread; the only cross-thread traffic is the thread messages to the
// communication thread and the URL worker's job posted back.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/app_message_boards.h"
#include "frame/app_entering.h"
#include "frame/app_main_window.h"
#include "frame/app_match_data.h"
#include "frame/app_match_notices.h"
#include "frame/app_room_notices.h"
#include "frame/app_startup.h"
#include "frame/app_view_events.h"
#include "frame/app_web_pages.h"
#include "frame/game_frame_view.h"
#include "frame/hall_client.h"
#include "frame/platform_helpers.h"
#include "frame/replay_app_host.h"
#include "frame/root_view_host.h"
#include "frame/system_message_box.h"
#include "frame/table_records.h"
#include "net/app_services.h"
#include "net/comm_thread.h"
#include "net/delivery_queue.h"
#include "net/game_server_connection.h"
#include "net/server_notify_sink.h"

class CGameFrameWnd;
class WaitBox;

// Window messages of the main window.
enum : uint32_t {
  WM_ENTER_TABLE = 0x85B1,        // start the table scene
  WM_CHAT_LINE = 0x85B5,          // wparam: a markup text for the chat box
  WM_NOTICE_DOWNLOADED = 0x8617,  // wparam: the NOTICE_JOB (shared, see NoticeJob)
  WM_URL_OPENED = 0x8618,         // wparam: the UrlJob, freed by the window
};

// Hall messages the application posts.
constexpr uint32_t kHallAnnounceWindow = 0x9105;       // (main window, table number)
constexpr uint32_t kHallAnnounceMatchWindow = 0x9118;  // (main window, user id)

// The seven colours of the skin ini's [CommColors].
struct SkinColours {
  uint32_t advHeader = 0x355808;
  uint32_t advText = 0;
  uint32_t advBk = 0xE5F1E1;
  uint32_t advGrid = 0xD9E6D8;
  uint32_t playerViewHeader = 0;
  uint32_t playerViewText = 0;
  uint32_t titleText = 0;
};

// The job of OpenUrl's worker: the window to post back to and the address.
struct UrlJob {
  uint32_t window = 0;
  std::string url;  // GBK, at most 1023 bytes
};

// What the process does when the application has ended: nothing, or start
// the relaunch line (the restart flag was set).
struct AppExit {
  int code = 0;
  bool relaunch = false;
};

class GameFrameApp;

// Tells the views when the seat and spectator records change: the user list
// and advert bar refresh, the player card redraws, and the silver and wealth
// records go on to the side panel.
class AppRecordsListener : public TableRecordsListener {
 public:
  explicit AppRecordsListener(GameFrameApp& app) : app_(app) {}
  void RefreshUserList() override;
  void ResetUserList() override;
  void RefreshAdvertBar() override;
  void RefreshPlayerCard() override;
  void OnSilverChanged(const table_layout::SilverChange& silver) override;
  void OnWealthShown(const table_layout::WealthUpdate& update) override;
  void OnWealthUpdated(const table_layout::WealthUpdate& update) override;
  void OnSeatNames(const table_layout::SeatNames& names) override;
  bool IsPlayerCardShown(int32_t userId) override;

 private:
  GameFrameApp& app_;
};

// What the message boards of every layer need of the application: the game
// name as their title, the hall's signature on a link, and the link opener.
// A member of the application rather than one of its bases: the board's
// OpenUrl answers whether the address was taken, the application's does not.
class AppMessageBoxServices : public MessageBoxServices {
 public:
  explicit AppMessageBoxServices(GameFrameApp& app) : app_(app) {}
  std::string GetGameName() const override;
  std::string BuildSignedUrl(const std::string& link, int signFlag) const override;
  // Hands the address to the application's URL worker (which applies the
  // link opener's rules); false for an empty address.
  bool OpenUrl(const std::string& url) override;

 private:
  GameFrameApp& app_;
};

// The application is the one object behind the seams that the layers take
// (AppServices for the transport and the tables, RootViewHost for the root
// view, and the identity they share), so it declares every operation of
// those interfaces, which is why it holds more than a hundred members; most
// are one line that answers from a collaborator: AppStartup (start-up and
// shut-down, app_startup.*), AppMainWindow (the main window,
// app_main_window.*), AppWebPages (the pages, app_web_pages.*),
// AppEntering (entering, leaving and the enter replies' hooks,
// app_entering.*), AppMessageBoards (the boards and the chat line,
// app_message_boards.*),
// AppViewEvents (events to the views, the side bars' refreshes and the
// ranking, app_view_events.*), AppRoomNotices (the silver limits, the
// start requests' answer and the allowance, app_room_notices.*),
// AppMatchNotices (the match notices, app_match_notices.*), the hall
// client (command line, hall link), the table records, the match data, the
// replay host, the message boards' services and the records' listener.
// What it keeps itself is the flags, the getters, the room tests and the
// state its collaborators read.
class GameFrameApp : public AppServices, public RootViewHost {
  friend class AppMainWindow;
  friend class AppMatchNotices;
  friend class AppStartup;
  friend class AppViewEvents;
  friend class AppWebPages;

 public:
  GameFrameApp(std::string gameCode, int32_t defaultPort, int versionMajor, int versionMinor);
  ~GameFrameApp() override;
  GameFrameApp(const GameFrameApp&) = delete;
  GameFrameApp& operator=(const GameFrameApp&) = delete;

  // The framework's current-application pointer: the one application.
  static GameFrameApp* Current();

  // ---- Life (Part of start-up and shut-down) ----
  // Reads what must wait for the screen: the small-screen flag (the UI
  // thread is set up by then). Called by InitInstance.
  void ReadScreenMetrics();
  // The start-up sequence; false ends the program without a message loop.
  // commandLine: the hall's fields as the process got them.
  [[nodiscard]] virtual bool InitInstance(const std::string& commandLine);
  [[nodiscard]] virtual bool CreateMainWindow();
  // Makes the main window object (the game makes its own class).
  virtual CGameFrameWnd* MakeMainWindow();
  virtual GameFrameView* CreateFrameView(int reserved);
  virtual int ExitInstance();
  [[nodiscard]] bool StartCommThread();
  void StopCommThread() override;
  // Where the connection hands its deliveries to the main window.
  DeliveryQueue* Deliveries() const { return deliveries_.get(); }
  [[nodiscard]] bool ConnectServer();
  // The wait text: on with a heap copy to the communication thread, off.
  void ShowWaitText(const std::string* text, int on) override;
  void ShowWaitText(const std::string& text, bool on) { ShowWaitText(&text, on ? 1 : 0); }
  bool ShowWaitTextFor(const std::string& text, int seconds);
  void AnnounceWindow(uint32_t window);
  void ShowStatusAndClose(const std::string& text) override;
  // The exit notice to the hall (window: the main window or 0). Once it is
  // given the program has left the table: a close only ends the window.
  void SendExitNotice(uint32_t window);
  void SendExitNotice() override;
  bool ExitNoticeGiven() const { return exitNoticeGiven_; }
  // Blocks the UI thread for ms while the window system is answered and the
  // wait box stays up: no frame pass and no game message runs meanwhile.
  virtual void Pause(uint32_t ms);
  // Shows the wait box as the communication thread's state says (UI thread).
  void PresentWaitBox();
  // What main does after the loop: the exit code, and whether to relaunch.
  AppExit Finish(int loopCode);
  // Starts the relaunch line now (Part of the hall command line).
  int Relaunch();
  int RelaunchWithArgs(const std::string& arguments);
  int StartHall();

  // ---- Flags ----
  bool IsStandalone() const override { return standalone_; }
  bool IsViewerMode() const override { return viewerMode_; }
  virtual void SetViewerMode(bool on);
  bool IsMatchMode() const override { return matchMode_; }
  bool IsSmallScreen() const { return smallScreen_; }
  void SetRestartFlag(bool on) { restart_ = on; }
  bool GetRestartFlag() const { return restart_; }
  bool IsEntered() const override { return entered_; }
  void SetEntered() override { entered_ = true; }
  void ClearEntered() { entered_ = false; }
  bool GetDisconnectNotice() const { return disconnectNotice_; }
  void SetDisconnectNotice(bool on) { disconnectNotice_ = on; }
  void SetEnterResult(int result) override { enterResult_ = result; }
  int GetEnterResult() const { return enterResult_; }
  int32_t GetVersionValue1() const { return versionValue1_; }
  int32_t GetVersionValue2() const { return versionValue2_; }

  // ---- Entering and leaving ----
  // The enter request of the current mode (the root view calls it on
  // message 0x85B1); EnterRoomSlot gives its result: 1 entered (or
  // standalone), 0 refused.
  void EnterRoom() override { (void)EnterRoomSlot(); }
  virtual int EnterRoomSlot() { return matchMode_ ? EnterMatch() : EnterGameRoom(); }
  virtual int EnterMatch() { return entering_.EnterMatch(); }
  virtual int EnterGameRoom() { return entering_.EnterGameRoom(); }
  virtual void QuitTable() { entering_.QuitTable(); }
  void CloseConnection() override { entering_.CloseConnection(); }
  void DisconnectServer() override { CloseConnection(); }

  // ---- Getters of identity and place ----
  int32_t GetUserId() const override { return hall_.CommandLine().userId; }
  int32_t GetChairNo() const override { return records_.OwnChair(); }
  int32_t GetRoomId() const override { return records_.Room().RoomId(); }
  int32_t GetTableNo() const override { return records_.OwnTable(); }
  bool IsLookOn() const override { return hall_.CommandLine().lookOn != 0; }
  int32_t GetReenterFlag() const { return hall_.CommandLine().reenter; }
  int32_t GetGameId() const override { return hall_.CommandLine().gameId; }
  std::string GetGameName() const override { return hall_.CommandLine().gameName; }
  const std::string& GetGameCode() const { return gameCode_; }
  std::string GetServerHost() const { return hall_.CommandLine().serverHost; }
  int32_t GetServerPort() const { return hall_.CommandLine().serverPort; }
  uint32_t GetHallWindow() const override { return static_cast<uint32_t>(hall_.CommandLine().hallWindow); }
  int GetVersionMajor() const override { return versionMajor_; }
  int GetVersionMinor() const override { return versionMinor_; }
  int GetPlayerCount() const override { return records_.Table().PlayerCount(); }
  void SetPlayerCount(int n) override { records_.MutableTable().SetPlayerCount(n); }
  uint32_t GetRoomFlags() const override { return records_.Room().Flags(); }
  uint32_t GetRoomOptions() const override { return records_.Room().Options(); }
  uint32_t GetRoomOptions3() const { return records_.Room().Options3(); }
  int32_t GetRoomValueA() const override { return records_.Room().ValueA(); }
  int32_t GetRoomValueB() const override { return records_.Room().ValueB(); }
  int32_t GetRoomTag() const { return records_.Room().RoomTag(); }
  std::string GetSiteName() const { return records_.Room().SiteName(); }
  std::string GetGroupName() const { return records_.Room().GroupName(); }
  std::string GetNoticeHost() const { return records_.Room().NoticeHost(); }
  int32_t GetMatchId() const override;
  std::string GetMatchTitle() const { return records_.MatchTitle(); }
  std::string GetMatchText2() const override;
  std::string GetMachineId() const override;
  uint32_t GetMainWindow() const override;
  uint32_t GetMainWindowId() const override { return GetMainWindow(); }
  bool HasMainWindow() const override { return GetMainWindow() != 0; }
  CGameFrameWnd* GetMainWnd() const { return mainWindow_.get(); }
  const SkinColours& Colours() const { return colours_; }
  uint32_t GetAdvHeaderColor() const { return colours_.advHeader; }
  uint32_t GetAdvTextColor() const { return colours_.advText; }
  uint32_t GetAdvBkColor() const { return colours_.advBk; }
  uint32_t GetAdvGridColor() const { return colours_.advGrid; }
  uint32_t GetPlayerViewHeaderColor() const { return colours_.playerViewHeader; }
  uint32_t GetPlayerViewTextColor() const { return colours_.playerViewText; }
  uint32_t GetTitleTextColor() const override { return colours_.titleText; }
  std::string GetUserSettingsPath() const;
  std::string GetGameIniPath() const;
  std::string GetSkinIniPath() const { return skinIniPath_; }

  // ---- Room tests ----
  bool IsSilverRoom() const override { return records_.Room().IsSilverRoom(); }
  bool IsKeepPlayingRoom() const { return records_.Room().IsKeepPlayingRoom(); }
  bool IsRecordingRoom() const override { return GetRoomOptions3() & room_bits::kRecordReplays; }
  bool RoomOption3Bit18() const { return GetRoomOptions3() & room_bits::kOption3Bit18; }
  bool CanUseBank() const override;
  bool CanRequestForcedExit() const override;
  // The 68-byte match state block: the state at 8, the countdown at 32,
  // the points needed at 36, the value of event 80000028 at 44.
  int32_t GetMatchState() const override { return match_.State().state; }
  void SetMatchState(int32_t state) override { match_.State().state = state; }
  int32_t GetMatchCountdown() const override { return match_.State().countdown; }
  void SetMatchCountdown(int32_t seconds) override { match_.State().countdown = seconds; }
  int32_t GetMatchPointsNeeded() const override { return match_.State().pointsNeeded; }
  int32_t GetMatchStateValue() const override { return match_.State().value44; }
  int32_t GetMatchRound() const override;

  // ---- Boards and the chat line ----
  virtual void ShowConfirmBoard(const std::string& text, const EventRecord* ok, const EventRecord* cancel,
                                int seconds, uint32_t flags, const std::string& picture) {
    boards_.ShowConfirmBoard(text, ok, cancel, seconds, flags, picture);
  }
  void ShowMessageBoard(const std::string& text, int seconds, uint32_t flags, const std::string& picture) override {
    boards_.ShowMessageBoard(text, seconds, flags, picture);
  }
  void ShowMessageBoardEx(const std::string& text, const std::string& link, int signFlag, int seconds,
                          uint32_t flags, const std::string& picture, const std::string& okPicture,
                          const std::string& cancelPicture) override {
    boards_.ShowMessageBoardEx(text, link, signFlag, seconds, flags, picture, okPicture, cancelPicture);
  }
  void ShowSystemMessageBox(const std::string& text) override { boards_.ShowSystemMessageBox(text); }
  void AppendChatLine(const std::string& markup) override { (void)boards_.AppendChatLine(markup); }

  // ---- Web pages ----
  // Opens a page in the desktop's browser on a worker; the wait text shows
  // the first 32 characters meanwhile.
  virtual void OpenUrl(const std::string& url, int signFlag);
  void OpenUrl(const std::string& url) override { OpenUrl(url, 0); }
  void AskHallOpenUrl(const std::string& url, int value) override { hall_.AskHallOpenUrl(url, value); }
  // The wait text while an address opens: its first 32 bytes, never cut
  // inside a two-byte character.
  static std::string UrlWaitText(const std::string& url) { return AppWebPages::UrlWaitText(url); }
  std::string GetAdvertUrl() const;
  std::string GetPayUrl() const override;
  std::string BuildSignedUrl(const std::string& url, bool signFlag) { return hall_.BuildSignedUrl(url, signFlag); }
  // The main window's answer to the worker (message 0x8618).
  void OnUrlOpened(UrlJob* job);

  // ---- Ranking ----
  using RankingEntry = AppMatchData::RankingEntry;
  void StoreRanking(const uint8_t* bytes, size_t length) override { match_.StoreRanking(bytes, length); }
  // Sorts the ranking and tells the side panel and the table view.
  int SortRanking() override { return viewEvents_.SortRanking(); }
  int SortMatchRanking() override { return SortRanking(); }
  const std::vector<RankingEntry>& Ranking() const { return match_.Ranking(); }
  void SetRankingMark(bool on, int count) { match_.SetRankingMark(on, count); }

  // ---- Refreshes ----
  virtual void RefreshAdvertBar() { viewEvents_.RefreshAdvertBar(); }
  void RefreshUserList() { viewEvents_.RefreshUserList(); }
  void ResetUserList() { viewEvents_.ResetUserList(); }

  // ---- Hooks of the enter replies and the room's limits ----
  // The enter reply's bytes are the game's; the platform's hook reads none.
  void OnTableHook65(const table_layout::KeptRecord&) override { entering_.OnTableHook65(); }
  void OnTableHook66() override { entering_.OnTableHook66(); }
  void OnTableHook67() override { entering_.OnTableHook67(); }
  void OnGameEnterAsSpectator(const table_layout::SpectatorEnter& reply) override {}
  void OnSilverBelowMinimum(const SilverLimit& limit) override { roomNotices_.OnSilverBelowMinimum(limit); }
  void OnSilverAboveMaximum(const SilverLimit& limit) override { roomNotices_.OnSilverAboveMaximum(limit); }
  void StopIdleStartCountdown() override { roomNotices_.StopIdleStartCountdown(); }
  void OnMatchStartData(const table_layout::MatchStartNotice& start) override { matchNotices_.OnMatchStartData(start); }
  void OnMatchSignUpFee(const std::optional<SignUpFee>& fee) override { matchNotices_.OnMatchSignUpFee(fee); }
  void OnMatchWashout() override { matchNotices_.OnMatchWashout(); }
  void OnMatchStarted() override { matchNotices_.OnMatchStarted(); }
  void OnMatchEnd() override { matchNotices_.OnMatchEnd(); }
  void OnMatchSystemCancel() override { matchNotices_.OnMatchSystemCancel(); }
  void OnMatchSelfCancel() override { matchNotices_.OnMatchSelfCancel(); }
  void OnMatchWaitSignUpCheck() override { matchNotices_.OnMatchWaitSignUpCheck(); }
  void OnMatchSystemRejected() override { matchNotices_.OnMatchSystemRejected(); }
  void OnMatchLate() override { matchNotices_.OnMatchLate(); }
  // The reply's kind, value and configuration are the table view's; the
  // platform shows only the result.
  void OnAllowanceConfig(int result, const std::string& text, int32_t, const ReliefConfig&) override {
    roomNotices_.OnAllowanceConfig(result, text);
  }
  void OnAllowanceClaim(int result, const std::string& text, int32_t, int32_t, int32_t amount) override {
    roomNotices_.OnAllowanceClaim(result, text, amount);
  }

  // ---- The layers' slots ----
  virtual int GetChairCount() const override = 0;
  // No sink until a game makes one: notifications then reach nothing.
  virtual ServerNotifySink* GetNotifySink() { return nullptr; }
  GameServerConnection* GetConnection() override { return nullptr; }
  virtual int HasGameSettings() const override { return 0; }
  ReplyBuffer GetGameConfig() override { return {}; }
  ReplyBuffer QueryGameInfo() override { return {}; }
  void PlaySound(const std::string& name) override {}
  // Sound stays on unless a game's setting silences it.
  virtual bool IsSoundOff() const { return false; }
  // A typed chat line; non-zero when the game takes it (then nothing is
  // sent). No line is taken unless a game takes it.
  virtual int HandleChatCommand(const std::string& text) { return 0; }
  // The second form of a wealth update (211931), for the game's own notice;
  // nothing is shown unless a game shows it.
  virtual void OnWealthUpdated(const table_layout::WealthUpdate& update) {}
  // The game-information object's forced-exit counters.
  int GetExitRequestCount() const override { return exitRequestCount_; }
  uint32_t GetLastExitRequestTick() const override { return lastExitRequestTick_; }
  void NoteExitRequest(uint32_t tick) override {
    ++exitRequestCount_;
    lastExitRequestTick_ = tick;
  }
  void ResetExitRequestTime() override { lastExitRequestTick_ = 0; }

  // ---- Replays ----
  // The table view's replay control is made over this host.
  ReplayHost* GetReplayHost() override { return &replayHost_; }
  MessageBoxServices& BoxServices() { return boxServices_; }

  // ---- Views ----
  FrameViewOps* GetFrameView() override { return frameView_; }
  GameFrameView* GetRootView() const { return frameView_; }
  // The root view has gone with the main window's engine.
  void ForgetFrameView();
  MainGameView* GetMainGameView() const { return frameView_ ? frameView_->GetMainGameView() : nullptr; }
  RectScene* GetSubSystemView() const { return frameView_ ? frameView_->GetSubSystemView() : nullptr; }
  bool SendViewEvent(AppView view, int32_t eventId, intptr_t param1, intptr_t param2) override {
    return viewEvents_.SendViewEvent(view, eventId, param1, param2);
  }
  // The same for an event made from its definition (its target is the view's).
  bool SendViewEvent(AppView view, const EventRecord& record) {
    return SendViewEvent(view, record.messageId, record.param1, record.param2);
  }
  // Sends an event at once to a named child of the side view.
  bool SendSideChildEvent(const char* child, int32_t eventId, intptr_t param1, intptr_t param2) {
    return viewEvents_.SendSideChildEvent(child, eventId, param1, param2);
  }

  // ---- Seats and records (over TableRecords) ----
  TableRecords& Records() { return records_; }
  const TableRecords& Records() const { return records_; }
  HallClient& Hall() { return hall_; }
  const PLAYER_RECORD* FindUserRecord(int32_t userId) const override { return records_.FindUserRecord(userId); }
  PLAYER_RECORD* FindUserRecordMutable(int32_t userId) override { return records_.FindMutable(userId); }
  MATCH_PLAYER_RECORD* FindMatchPlayerMutable(int32_t userId) override {
    return records_.FindMatchPlayerMutable(userId);
  }
  const MATCH_PLAYER_RECORD* FindMatchPlayer(int32_t userId) const override {
    return records_.FindMatchPlayer(userId);
  }
  std::string GetUserName(int32_t userId) const override { return records_.GetUserName(userId); }
  std::string GetUserDisplayName(int32_t userId) const override { return records_.GetUserDisplayName(userId); }
  std::string GetSeatDisplayName(int chair) const override { return records_.GetSeatDisplayName(chair); }
  int GetUserChair(int32_t userId) const override { return records_.GetUserChair(userId); }
  int32_t GetUserExtra(int32_t userId) const { return records_.GetUserExtra(userId); }
  bool IsSeatOccupied(int chair) const override { return records_.IsSeatOccupied(chair); }
  PLAYER_RECORD* SeatRecord(int chair) override { return records_.MutableSeat(chair); }
  void PlayerRecordFromWire(PLAYER_RECORD& record, const WirePlayerForm& wire) const override {
    records_.PlayerRecordFromWire(record, wire);
  }
  void UpdateSeats(const table_layout::SeatsUpdate& u) override { records_.UpdateSeats(u); }
  void SetSeatsFromTable(const table_layout::LookOnSeats& t) override { records_.SetSeatsFromTable(t); }
  void SetSeatsFromList(const table_layout::SeatListUpdate& l) override { records_.SetSeatsFromList(l); }
  void SetSeatNames(const table_layout::SeatNames& names) override { records_.SetSeatNames(names); }
  void SetMatchTable(const table_layout::MatchTableUpdate& t) override { records_.SetMatchTable(t); }
  void UpdatePlayerAfterRound(const table_layout::AfterRound& a) override { records_.UpdatePlayerAfterRound(a); }
  void SetPlayerSilver(const table_layout::SilverChange& s) override { records_.SetPlayerSilver(s); }
  void SetPlayerPoints(const table_layout::WealthValue& p) override { records_.SetPlayerPoints(p); }
  void UpdatePlayerWealth(const table_layout::WealthUpdate& w) override { records_.UpdatePlayerWealth(w, false); }
  void UpdatePlayerWealthHooked(const table_layout::WealthUpdate& w) override { records_.UpdatePlayerWealth(w, true); }
  int SetPlayerCharacter(const table_layout::PlayerChange& c) override { return records_.SetPlayerCharacter(c); }
  int SetPlayerFlagBit0(const table_layout::PlayerChange& c) override { return records_.SetPlayerFlagBit0(c); }
  void SetRoomFlags(int32_t flags) override { roomFlagsFromServer_ = flags; }
  void SetAdvertText(const std::string& text) override { advertText_ = text; }
  const std::string& GetAdvertText() const { return advertText_; }
  void ClearAutoClose() override;
  bool PostToHall(uint32_t message, intptr_t wparam, intptr_t lparam) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  // Loads the hall's start data (kind 1) into the records.
  bool LoadHallStartData(const uint8_t* data, size_t length) { return records_.LoadHallStartData(data, length); }

  // ---- RootViewHost: the main window ----
  bool GetWorkArea(IntRect& out) const override;
  bool GetWindowRect(IntRect& out) const override;
  void SetWindowPos(int x, int y, int width, int height) override;
  void MoveWindow(int x, int y, int width, int height) override;
  void MinimizeWindow() override;
  void PostCloseWindow() override;
  bool GetCursorScreenPos(IntPoint& out) const override;
  bool GetCursorClientPos(IntPoint& out) const override;
  void FlashMainWindow() override;
  void BringMainWindowToFront() override;
  // ---- RootViewHost: files, pages and the game's configuration ----
  std::string GetCharacterDir(int characterId) const override { return ::GetCharacterDir(characterId); }
  // The props shop's host: the game ini's [ADVERT] "Shop", else the default.
  std::string GetShopHost() const override;
  // The platform has no configuration object (GetGameConfig is the game's).
  int GetIdleStartConfigSeconds() const override { return -1; }

  // ---- Match data of the sign-up fee reply and the last result ----
  int32_t GetSignUpFeeKind() const override { return match_.SignUpFeeKind(); }
  int32_t GetSignUpFee() const override { return match_.SignUpFee(); }
  void SetMatchResultValues(int32_t value16, int32_t place) override { match_.SetResultValues(value16, place); }
  // The last result's value at 16 and its final place (0 before a result).
  int32_t GetMatchResultValue16() const { return match_.ResultValue16(); }
  int32_t GetMatchFinalPlace() const { return match_.FinalPlace(); }
  // The ranking's mark: whether its first entries are marked, and how many.
  bool IsRankingMarked() const { return match_.IsRankingMarked(); }
  int GetRankingMarkCount() const { return match_.RankingMarkCount(); }

 protected:
  // The process-wide communication thread of this application.
  CGameCommThread* CommThread() const;
  void SetStandalone(bool on);
  // Reads the hall's command line into the identity; false (and the hall
  // question) when it is missing or short.
  [[nodiscard]] bool ParseCommandLine(const std::string& commandLine);
  // The main window's id for the hall and the comm thread.
  std::unique_ptr<CGameFrameWnd> mainWindow_;
  GameFrameView* frameView_ = nullptr;

 private:
  void ReadSkinColours();

  std::string gameCode_;
  int32_t defaultPort_;
  int versionMajor_;
  int versionMinor_;
  bool standalone_ = false;
  bool viewerMode_ = false;
  bool matchMode_ = false;
  bool smallScreen_ = false;
  bool restart_ = false;
  bool entered_ = false;
  bool disconnectNotice_ = false;
  bool exitNoticeGiven_ = false;
  int32_t versionValue1_ = 0;
  int32_t versionValue2_ = 0;
  std::shared_ptr<DeliveryQueue> deliveries_ = std::make_shared<DeliveryQueue>();
  int enterResult_ = 0;
  int32_t roomFlagsFromServer_ = 0;
  int exitRequestCount_ = 0;
  uint32_t lastExitRequestTick_ = 0;
  std::string skinIniPath_;
  SkinColours colours_;
  std::string advertText_;
  mutable std::string machineId_;
  HallClient hall_;
  TableRecords records_;
  AppMatchData match_;
  AppStartup startup_{*this};
  AppMainWindow window_{*this};
  AppWebPages pages_{*this};
  AppEntering entering_{*this};
  AppMessageBoards boards_{*this};
  AppViewEvents viewEvents_{*this};
  AppRoomNotices roomNotices_{*this};
  AppMatchNotices matchNotices_{*this};
  AppReplayHost replayHost_{*this};
  AppMessageBoxServices boxServices_{*this};
  AppRecordsListener recordsListener_{*this};
};

// Parses "R G B" (three decimal numbers separated by blanks) into a colour
// value 0x00BBGGRR; an empty or unreadable text gives the default.
uint32_t SkinColourOrDefault(const std::string& text, uint32_t defaultColour);
