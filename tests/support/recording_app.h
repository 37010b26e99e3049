/*
 * Stands in for the application in tests: a call made by the code under test becomes a text in a
 * list, and a question is answered from a field. The lists grow in call order, so a test can check
 * both what happened and in which order, but only within one list. RecordingApp owns a
 * RecordingRootView and hands it out as its frame view, yet the two keep separate lists. Some
 * setters write their value back to the field a getter reads, while others leave the state alone
 * and are only recorded. The root view host also sorts some calls into typed lists and counters,
 * and the replay host keeps one list of its own.
 */
#pragma once
// Recording fakes of the application's seams: the connection's and the
// sink's (net/app_services.h), the root view's host (frame/root_view_host.h)
// and the replay control's host (frame/replay_player.h). Every operation is
// implemented, reads come from public fields a test sets, and every hook,
// board, chat line and view event is written to `calls` as one text
// ("Hook:detail"). Tests derive from them and override what they need to
// look at more closely.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "frame/game_frame_view.h"
#include "frame/replay_player.h"
#include "frame/root_view_host.h"
#include "net/app_services.h"
#include "net/server_notify_sink.h"
#include "platform/text.h"

namespace testsupport {

// Its texts start with "Root.", apart from the sound one, so they stay recognizable if a test
// merges this list with the one in RecordingApp. Arguments are mostly reduced to a user id or left
// out.
class RecordingRootView : public FrameViewOps {
 public:
  void PlaySound(const std::string& name) override { Note("Sound:" + name); }
  void OnLeaveRequest(const table_layout::LeaveRequest&) override { Note("Root.OnLeaveRequest"); }
  void OnPlayerUpdated(const PLAYER_RECORD& r) override { Note("Root.OnPlayerUpdated:" + std::to_string(r.userId)); }
  void OnTableData() override { Note("Root.OnTableData"); }
  void OnPlayerSeated(const PLAYER_RECORD& r) override { Note("Root.OnPlayerSeated:" + std::to_string(r.userId)); }
  void OnPlayerLeft(const PLAYER_RECORD& r) override { Note("Root.OnPlayerLeft:" + std::to_string(r.userId)); }
  void RelayEvent20() override { Note("Root.RelayEvent20"); }
  void ShowEliminationRound() override { Note("Root.ShowEliminationRound"); }
  void OnMatchBegin() override { Note("Root.OnMatchBegin"); }
  void ShowTablesPlaying(const table_layout::MatchTablesRecord&) override { Note("Root.ShowTablesPlaying"); }
  void ShowPlayer(const table_layout::MatchPlayerCard&) override { Note("Root.ShowPlayer"); }
  void QueueMatchEnd(const table_layout::MatchEndRecord&) override { Note("Root.QueueMatchEnd"); }
  void QueueMatchResult(const table_layout::MatchResultRecord&) override { Note("Root.QueueMatchResult"); }
  void ShowSystemCancel() override { Note("Root.ShowSystemCancel"); }
  void OnSignUpSucceeded() override { Note("Root.OnSignUpSucceeded"); }
  void OnWithdrawn() override { Note("Root.OnWithdrawn"); }
  // The recorded text is "Root.SystemBoard:", without the "Show" of the method name. The two
  // numbers are dropped, so a test that cares about them has to override this.
  void ShowSystemBoard(const std::string& text, uint32_t, int) override { Note("Root.SystemBoard:" + text); }

  void Note(const std::string& s) { calls.push_back(s); }
  std::vector<std::string> calls;
};

// Usable as it stands: the fields have defaults, lookups fail softly with null, an empty name or
// -1, and hooks that return something report success. A derived test class can override one method
// and still call Note to keep its entry in order with the others.
class RecordingApp : public AppServices {
 public:
  // ownRecord has no initializer of its own, so it is cleared here. It works only while
  // PLAYER_RECORD stays plain data. The record's user id is then 0 and not the 1001 of the userId
  // field: a test must fill ownRecord before lookups by id succeed.
  RecordingApp() { std::memset(&ownRecord, 0, sizeof(ownRecord)); }

  // Identity and place.
  int32_t GetUserId() const override { return userId; }
  int32_t GetRoomId() const override { return roomId; }
  int32_t GetTableNo() const override { return tableNo; }
  int32_t GetChairNo() const override { return chairNo; }
  int32_t GetGameId() const override { return gameId; }
  int32_t GetMatchId() const override { return matchId; }
  bool IsLookOn() const override { return lookOnFlag; }
  std::string GetGameName() const override { return gameName; }
  std::string GetMachineId() const override { return machineId; }
  int GetVersionMajor() const override { return versionMajor; }
  int GetVersionMinor() const override { return versionMinor; }
  int32_t GetRoomValueA() const override { return roomValueA; }
  int32_t GetRoomValueB() const override { return roomValueB; }
  uint32_t GetRoomOptions() const override { return roomOptions; }
  // Recorded only: the flags are not stored, and GetRoomOptions goes on answering from
  // roomOptions.
  void SetRoomFlags(int32_t flags) override { Note("SetRoomFlags:" + std::to_string(flags)); }
  bool CanUseBank() const override { return canUseBank; }
  int HasGameSettings() const override { return hasGameSettings; }
  bool IsEntered() const override { return enteredFlag; }
  // Does not set enteredFlag, so IsEntered keeps giving the answer the test chose, even after this
  // call.
  void SetEntered() override { Note("SetEntered"); }
  uint32_t GetHallWindow() const override { return hallWindow; }
  uint32_t GetMainWindow() const override { return mainWindow; }
  // Derived from the window id: 0 means no window, which is the default. Setting mainWindow
  // changes both answers together.
  bool HasMainWindow() const override { return mainWindow != 0; }

  // Seats and records: the own record only, unless a test overrides.
  const PLAYER_RECORD* FindUserRecord(int32_t id) const override {
    // The test for 0 matters because a cleared ownRecord has user id 0 and would otherwise be
    // found for id 0. With ownRecord.userId at 1001, id 1001 gives the record and 1002 gives null.
    return id != 0 && id == ownRecord.userId ? &ownRecord : nullptr;
  }
  PLAYER_RECORD* FindUserRecordMutable(int32_t id) override {
    // Goes through the virtual lookup, so a test that overrides FindUserRecord to know more users
    // changes this method and GetUserName as well. Casting const away is allowed for ownRecord,
    // which is not a const object here; an override must also return records that may be written.
    return const_cast<PLAYER_RECORD*>(FindUserRecord(id));
  }
  MATCH_PLAYER_RECORD* FindMatchPlayerMutable(int32_t) override { return nullptr; }
  std::string GetUserName(int32_t id) const override {
    const PLAYER_RECORD* r = FindUserRecord(id);
    // An unknown user gives an empty name, not a failure.
    return r ? r->Nickname() : std::string();
  }
  // Display name and user name are the same text here, so a test that must tell them apart has to
  // override one.
  std::string GetUserDisplayName(int32_t id) const override { return GetUserName(id); }
  std::string GetSeatDisplayName(int) const override { return {}; }
  // Answers -1 for the own user too, although chairNo says 2: the seats are not modelled here, and
  // the seat methods around this one answer empty or null.
  int GetUserChair(int32_t) const override { return -1; }
  int GetChairCount() const override { return chairCount; }
  bool IsSeatOccupied(int) const override { return false; }
  PLAYER_RECORD* SeatRecord(int) override { return nullptr; }
  int GetPlayerCount() const override { return playerCount; }
  // Stored for GetPlayerCount and not recorded, so it leaves no entry in the list.
  void SetPlayerCount(int n) override { playerCount = n; }
  // Passes the work to the shared FillPlayerRecord instead of recording it, so the caller gets a
  // filled record to go on with.
  void PlayerRecordFromWire(PLAYER_RECORD& r, const WirePlayerForm& wire) const override { FillPlayerRecord(r, wire); }
  void UpdateSeats(const table_layout::SeatsUpdate&) override { Note("UpdateSeats"); }
  void SetSeatsFromTable(const table_layout::LookOnSeats&) override { Note("SetSeatsFromTable"); }
  void SetSeatsFromList(const table_layout::SeatListUpdate&) override { Note("SetSeatsFromList"); }
  void SetSeatNames(const table_layout::SeatNames&) override { Note("SetSeatNames"); }
  void SetMatchTable(const table_layout::MatchTableUpdate&) override { Note("SetMatchTable"); }
  void UpdatePlayerAfterRound(const table_layout::AfterRound&) override { Note("UpdatePlayerAfterRound"); }
  void SetPlayerSilver(const table_layout::SilverChange&) override { Note("SetPlayerSilver"); }
  void SetPlayerPoints(const table_layout::WealthValue&) override { Note("SetPlayerPoints"); }
  void UpdatePlayerWealth(const table_layout::WealthUpdate&) override { Note("UpdatePlayerWealth"); }
  void UpdatePlayerWealthHooked(const table_layout::WealthUpdate&) override { Note("UpdatePlayerWealthHooked"); }
  // Note returns true, which becomes 1 here. The int hooks that end this way therefore report 1,
  // whatever they were given.
  int SetPlayerCharacter(const table_layout::PlayerChange&) override { return Note("SetPlayerCharacter"); }
  int SetPlayerFlagBit0(const table_layout::PlayerChange&) override { return Note("SetPlayerFlagBit0"); }
  // Only the byte count goes into the text; the data pointer is never read. 48 bytes give
  // "StoreRanking:48".
  void StoreRanking(const uint8_t*, size_t n) override { Note("StoreRanking:" + std::to_string(n)); }
  int SortRanking() override { return Note("SortRanking"); }
  void SetMatchState(int32_t s) override { Note("MatchState:" + std::to_string(s)); }
  void SetAdvertText(const std::string& t) override { Note("Advert:" + t); }
  void ResetExitRequestTime() override { Note("ResetExitRequestTime"); }
  // The length is the full 256 bytes, however much a test filled in. sizeof gives that only
  // because the field is an array: turned into a pointer, it would give the pointer's size.
  ReplyBuffer GetGameConfig() override { return {gameConfig, sizeof(gameConfig)}; }
  ReplyBuffer QueryGameInfo() override { return {gameInfo, sizeof(gameInfo)}; }

  // Entering, silver limits and match hooks.
  void SetEnterResult(int r) override { Note("EnterResult:" + std::to_string(r)); }
  void OnTableHook65(const table_layout::KeptRecord&) override { Note("65"); }
  void OnTableHook66() override { Note("66"); }
  void OnTableHook67() override { Note("67"); }
  void OnGameEnterAsSpectator(const table_layout::SpectatorEnter& r) override {
    // Records the size of the table data, not its content. A null table and an empty one both give
    // "GameSpectator:0".
    Note("GameSpectator:" + std::to_string(r.table ? r.table->bytes.size() : 0));
  }
  // The match and limit hooks record bare lower-case words, not their method names, and leave out
  // their arguments. Tests compare these exact texts.
  void OnSilverBelowMinimum(const SilverLimit&) override { Note("below"); }
  void OnSilverAboveMaximum(const SilverLimit&) override { Note("above"); }
  void StopIdleStartCountdown() override { Note("idle"); }
  void OnMatchStartData(const table_layout::MatchStartNotice&) override { Note("matchstart"); }
  void OnMatchSignUpFee(const std::optional<SignUpFee>&) override { Note("signupfee"); }
  void OnMatchWashout() override { Note("washout"); }
  void OnMatchStarted() override { Note("started"); }
  void OnMatchEnd() override { Note("end"); }
  void OnMatchSystemCancel() override { Note("systemcancel"); }
  void OnMatchSelfCancel() override { Note("selfcancel"); }
  void OnMatchWaitSignUpCheck() override { Note("waitsignup"); }
  void OnMatchSystemRejected() override { Note("rejected"); }
  void OnMatchLate() override { Note("late"); }
  void ShowStatusAndClose(const std::string& t) override { Note("StatusAndClose:" + t); }

  // Boards, chat and sounds.
  void ShowMessageBoard(const std::string& text, int seconds, uint32_t, const std::string& picture) override {
    // Text "Hi" for 5 seconds without a picture gives "Board:Hi|5|": the last bar stays even when
    // the picture is empty. The unnamed number is not recorded.
    Note("Board:" + text + "|" + std::to_string(seconds) + "|" + picture);
  }
  void ShowMessageBoardEx(const std::string& text, const std::string& link, int, int seconds, uint32_t,
                          const std::string&, const std::string& ok, const std::string& cancel) override {
    // Gives, for example, "BoardEx:Hi|page|5|Yes/No". The unnamed arguments are left out, so a
    // change in them does not show in the text.
    Note("BoardEx:" + text + "|" + link + "|" + std::to_string(seconds) + "|" + ok + "/" + cancel);
  }
  void ShowSystemMessageBox(const std::string& t) override { Note("MessageBox:" + t); }
  // A null text or a zero switch both count as hiding. The pointer is tested first, so it is not
  // read when null.
  void ShowWaitText(const std::string* t, int on) override { Note(t && on ? "Wait:" + *t : "HideWait"); }
  void AppendChatLine(const std::string& line) override { Note("Chat:" + line); }
  bool SendViewEvent(AppView v, int32_t id, intptr_t p1, intptr_t) override {
    // Indexed by the value of AppView, so the order of the names must follow that enum and its
    // values must stay within 0 to 2. A new view needs a name here, or the lookup reads past the
    // end.
    static const char* const kNames[] = {"side", "table", "root"};
    Note(std::string("Event:") + kNames[static_cast<int>(v)] + ":" + std::to_string(id));
    // Ownership of p1 passes to this call for that id, and it must come from new char[]. An
    // override has to call this version or free the copy itself, and must read the text before it
    // does so. For other ids p1 is left untouched.
    if (id == AdvertTextRelay::kId) delete[] reinterpret_cast<char*>(p1);  // the side view frees the advert copy
    return true;
  }
  // Points into this object, so it is valid only as long as the app lives. What is called on it
  // lands in root.calls, not in the list here.
  FrameViewOps* GetFrameView() override { return &root; }
  bool PostToHall(uint32_t m, intptr_t w, intptr_t l) override {
    // All three values are written in decimal: 1024, 5 and 0 give "PostToHall:1024,5,0". The
    // result is true, so the caller sees the post as delivered.
    return Note("PostToHall:" + std::to_string(m) + "," + std::to_string(w) + "," + std::to_string(l));
  }
  void ClearAutoClose() override { Note("ClearAutoClose"); }
  void CloseConnection() override { Note("CloseConnection"); }
  void DisconnectServer() override { Note("Disconnect"); }
  // The wait cursor calls leave no entry, so they do not appear between the calls a test compares.
  void BeginWaitCursor() override {}
  void EndWaitCursor() override {}

  // Returns true so that hooks with a bool or int result can record and report success in one
  // statement.
  bool Note(const std::string& s) {
    calls.push_back(s);
    return true;
  }

  // The ids differ from each other, so a recorded number shows which of them was passed on. Chair
  // 2 lies within the default chairCount of 4.
  int32_t userId = 1001, roomId = 22, tableNo = 33, chairNo = 2, gameId = 44, matchId = 55;
  bool lookOnFlag = false, canUseBank = false, enteredFlag = false;
  std::string gameName = "vonu", machineId = "m";
  int versionMajor = 1, versionMinor = 1;
  int32_t roomValueA = 0, roomValueB = 0;
  uint32_t roomOptions = 0;
  int hasGameSettings = 0;
  uint32_t hallWindow = 0, mainWindow = 0;
  int chairCount = 4, playerCount = 0;
  PLAYER_RECORD ownRecord;
  uint8_t gameConfig[256] = {};
  uint8_t gameInfo[256] = {};
  RecordingRootView root;
  std::vector<std::string> calls;
};

// Every host operation is given: reads come from the public fields, calls
// are recorded, boards go to the current root view.
class RecordingRootViewHost : public RootViewHost {
 public:
  // Rectangles hold left, top, right and bottom edges, not sizes, as SetWindowPos shows.
  IntRect workArea{0, 0, 1280, 720};
  IntRect window{0, 0, 1280, 720};
  // Governs GetCursorScreenPos alone; the client position is reported as available regardless.
  bool haveCursor = true;
  IntPoint cursor{0, 0};
  IntPoint clientCursor{0, 0};
  bool matchMode = false, standalone = false, lookOn = false, entered = true, silverRoom = false;
  bool viewer = false, recording = false;
  uint32_t roomOptions = 0, roomFlags = 0;
  int32_t userId = 1001;
  int32_t chairNo = 2;
  int32_t roomId = 0, tableNo = 0;
  std::string payUrl;  // empty: no pay page
  std::map<int32_t, PLAYER_RECORD> records;
  std::map<int32_t, MATCH_PLAYER_RECORD> matchPlayers;
  std::string characterRoot;  // native folder holding <id>/ picture folders
  int gameRunning = 1;
  // What LeaveTable returns, with leaveText as the text it hands back.
  int leaveResult = 0;
  std::string leaveText;
  int exitCount = 0;
  uint32_t exitTick = 0;
  int idleConfigSeconds = -1;
  // The match data.
  int32_t state = 0, countdown = 0, pointsNeeded = 0, stateValue = 0, round = 0, feeKind = 0, fee = 0;
  std::string text2 = "http://award.example/m?id=5";
  // Stays -1 until SetMatchResultValues is called, so a test can tell that no result came.
  int32_t resultValue16 = -1, resultPlace = -1;
  // Counters for sorting the ranking and raising the window; neither leaves an entry in calls.
  int sorts = 0, fronts = 0;

  // Chat lines, sounds, links, answers and hall posts go to the lists below and not here, so their
  // order relative to these entries is not kept.
  std::vector<std::string> calls;
  std::vector<std::string> chat;  // UTF-8
  std::vector<std::string> sounds;
  std::vector<std::string> exitReasons;
  // Each pair is the requester, then the answer given.
  std::vector<std::pair<int32_t, int32_t>> answers;
  std::vector<std::string> urls;
  std::vector<std::pair<uint32_t, intptr_t>> hallPosts;
  std::vector<IntRect> windowMoves;

  bool GetWorkArea(IntRect& out) const override {
    out = workArea;
    return true;
  }
  bool GetWindowRect(IntRect& out) const override {
    out = window;
    return true;
  }
  void SetWindowPos(int x, int y, int w, int h) override {
    // Turns position and size into edges and stores them, so the next GetWindowRect sees the move.
    // At 100, 50 with size 800 by 600 the window becomes 100, 50, 900, 650.
    window = {x, y, x + w, y + h};
    windowMoves.push_back(window);
    calls.push_back("SetWindowPos");
  }
  void MoveWindow(int x, int y, int w, int h) override {
    window = {x, y, x + w, y + h};
    windowMoves.push_back(window);
    // Has the same effect on the window as SetWindowPos; only this text shows which of the two was
    // used.
    calls.push_back("MoveWindow");
  }
  void MinimizeWindow() override { calls.push_back("Minimize"); }
  void PostCloseWindow() override { calls.push_back("Close"); }
  bool GetCursorScreenPos(IntPoint& out) const override {
    out = cursor;
    // The position is written even when the result is false, so the result alone tells whether
    // there is a cursor.
    return haveCursor;
  }
  bool GetCursorClientPos(IntPoint& out) const override {
    out = clientCursor;
    return true;
  }
  void FlashMainWindow() override { calls.push_back("Flash"); }
  uint32_t GetMainWindowId() const override { return 0; }
  // The literal is UTF-8 and is handed out as GBK, the encoding this host also expects in chat
  // lines and sound names.
  std::string GetGameName() const override { return plat::Utf8ToGbk("测试麻将"); }
  uint32_t GetTitleTextColor() const override { return 0xFFFFFF; }
  bool IsMatchMode() const override { return matchMode; }
  bool IsStandalone() const override { return standalone; }
  bool IsLookOn() const override { return lookOn; }
  bool IsEntered() const override { return entered; }
  bool IsSilverRoom() const override { return silverRoom; }
  bool IsViewerMode() const override { return viewer; }
  bool IsRecordingRoom() const override { return recording; }
  // Refused when bit 0x2 is set in roomOptions, or after two noted requests. With options 0, an
  // exitCount of 0 or 1 allows it and 2 does not; NoteExitRequest raises the count.
  bool CanRequestForcedExit() const override { return !(roomOptions & 0x2) && exitCount < 2; }
  uint32_t GetRoomOptions() const override { return roomOptions; }
  uint32_t GetRoomFlags() const override { return roomFlags; }
  int32_t GetUserId() const override { return userId; }
  int32_t GetRoomId() const override { return roomId; }
  int32_t GetTableNo() const override { return tableNo; }
  int32_t GetChairNo() const override { return chairNo; }
  const PLAYER_RECORD* FindUserRecord(int32_t id) const override {
    auto it = records.find(id);
    // Points into the map. Adding other records leaves it valid, but erasing this one does not.
    return it == records.end() ? nullptr : &it->second;
  }
  const MATCH_PLAYER_RECORD* FindMatchPlayer(int32_t id) const override {
    auto it = matchPlayers.find(id);
    return it == matchPlayers.end() ? nullptr : &it->second;
  }
  void EnterRoom() override { calls.push_back("EnterRoom"); }
  // Converted back to UTF-8 so that a test can compare with ordinary literals.
  void AppendChatLine(const std::string& markup) override { chat.push_back(plat::GbkToUtf8(markup)); }
  void PlaySound(const std::string& name) override { sounds.push_back(plat::GbkToUtf8(name)); }
  void SendExitNotice() override { calls.push_back("ExitNotice"); }
  void StopCommThread() override { calls.push_back("StopComm"); }
  // Shares one list with OpenUrl; the prefix "hall:" or "open:" tells the way taken. The number is
  // not kept.
  void AskHallOpenUrl(const std::string& url, int value) override { urls.push_back("hall:" + url); }
  void OpenUrl(const std::string& url) override { urls.push_back("open:" + url); }
  bool PostToHall(uint32_t message, intptr_t wparam, intptr_t lparam) override {
    // Keeps the message and lparam only; a test that checks wparam needs an override.
    hallPosts.push_back({message, lparam});
    return true;
  }
  std::string GetCharacterDir(int id) const override {
    // No root means no pictures, told by an empty path. Otherwise the path ends in a slash, ready
    // for a file name: root "pics" and id 7 give "pics/7/".
    if (characterRoot.empty()) return {};
    return characterRoot + "/" + std::to_string(id) + "/";
  }
  std::string GetShopHost() const override { return "https://shop.example"; }
  std::string GetPayUrl() const override { return payUrl; }
  ReplayHost* GetReplayHost() override { return nullptr; }
  int GetIdleStartConfigSeconds() const override { return idleConfigSeconds; }
  void ShowMessageBoard(const std::string& text, int seconds, uint32_t flags, const std::string& picture) override {
    // Goes to whatever frame view is current and is not recorded here. Without a current view the
    // board is silently dropped.
    if (GameFrameView* v = GetCurrentFrameView()) v->ShowMessageBoard(text, seconds, flags, picture);
  }
  void ShowWaitText(const std::string* text, int on) override {
    // The text is converted from GBK before it is recorded, unlike in RecordingApp, which records
    // it as it came.
    calls.push_back(text && on ? "Wait:" + plat::GbkToUtf8(*text) : std::string("HideWait"));
  }
  int GetExitRequestCount() const override { return exitCount; }
  uint32_t GetLastExitRequestTick() const override { return exitTick; }
  void NoteExitRequest(uint32_t tick) override {
    // Feeds GetExitRequestCount, GetLastExitRequestTick and CanRequestForcedExit, so repeated
    // requests behave as a sequence. Nothing is added to calls.
    ++exitCount;
    exitTick = tick;
  }
  GameServerConnection* GetConnection() override { return nullptr; }
  int QueryGameRunning() override { return gameRunning; }
  int LeaveTable(std::string& text) override {
    calls.push_back("LeaveTable");
    // The text is handed over whatever the result is, so a test can set a refusal together with
    // its reason.
    text = leaveText;
    return leaveResult;
  }
  int SendExitRequest(const std::string& reason) override {
    // The reason is stored byte for byte, without the conversion chat lines get.
    exitReasons.push_back(reason);
    return 1;
  }
  int AnswerExitRequest(int32_t requester, int32_t agree) override {
    answers.push_back({requester, agree});
    return 1;
  }
  void OnAllowanceConfig(int result, const std::string&, int32_t kind, const ReliefConfig&) override {
    // Result first, then kind: 0 and 2 give "AllowanceConfig:0,2". The text and the configuration
    // are left out.
    calls.push_back("AllowanceConfig:" + std::to_string(result) + "," + std::to_string(kind));
  }
  void OnAllowanceClaim(int result, const std::string&, int32_t kind, int32_t value, int32_t amount) override {
    // The order is result, kind, value, amount, as in "AllowanceClaim:0,1,3,500".
    calls.push_back("AllowanceClaim:" + std::to_string(result) + "," + std::to_string(kind) + "," +
                    std::to_string(value) + "," + std::to_string(amount));
  }

  // ---- The match data ----
  int32_t GetMatchState() const override { return state; }
  int32_t GetMatchCountdown() const override { return countdown; }
  // Read back by GetMatchCountdown, so code that counts down by reading and setting really moves
  // on. It is not recorded.
  void SetMatchCountdown(int32_t s) override { countdown = s; }
  int32_t GetMatchPointsNeeded() const override { return pointsNeeded; }
  int32_t GetMatchStateValue() const override { return stateValue; }
  int32_t GetMatchRound() const override { return round; }
  int32_t GetSignUpFeeKind() const override { return feeKind; }
  int32_t GetSignUpFee() const override { return fee; }
  std::string GetMatchText2() const override { return text2; }
  // Uses the same map as FindMatchPlayer, so changes made through this pointer show in later
  // reads.
  MATCH_PLAYER_RECORD* FindMatchPlayerMutable(int32_t id) override {
    auto it = matchPlayers.find(id);
    return it == matchPlayers.end() ? nullptr : &it->second;
  }
  void SetMatchResultValues(int32_t v16, int32_t place) override {
    resultValue16 = v16;
    resultPlace = place;
  }
  // Returns the new count, so the first call gives 1.
  int SortMatchRanking() override { return ++sorts; }
  void BringMainWindowToFront() override { ++fronts; }

  // Compares whole texts and looks in calls only. "AllowanceConfig" does not match
  // "AllowanceConfig:0,2", and a chat line or sound is not found here.
  bool Called(const std::string& what) const {
    for (const std::string& c : calls)
      if (c == what) return true;
    return false;
  }
};

// A replay host over nothing: a game code and version the test sets, no
// sink unless one is given, every hook recorded.
class RecordingReplayHost : public ReplayHost {
 public:
  std::string GetGameCode() const override { return gameCode; }
  std::string GetGameName() const override { return gameName; }
  int32_t GetGameId() const override { return gameId; }
  int GetVersionMajor() const override { return versionMajor; }
  int GetVersionMinor() const override { return versionMinor; }
  int32_t GetUserId() const override { return userId; }
  int32_t GetRoomId() const override { return roomId; }
  int32_t GetTableNo() const override { return tableNo; }
  int32_t GetChairNo() const override { return chairNo; }
  // Writes the seat back before recording it, so GetUserId and GetChairNo answer with the replay's
  // player from then on.
  void SetOwnSeat(int32_t user, int32_t chair) override {
    userId = user;
    chairNo = chair;
    Note("SetOwnSeat:" + std::to_string(user) + "," + std::to_string(chair));
  }
  void EnterViewerMode() override { Note("EnterViewerMode"); }
  void ShowConfirmBoard(const std::string& text, int seconds) override {
    // Two parts only, "Board:Hi|5", where the RecordingApp text has a third one for the picture.
    Note("Board:" + text + "|" + std::to_string(seconds));
  }
  // Null unless a test sets one. The pointer is borrowed: the test keeps the sink alive for as
  // long as it is used.
  ServerNotifySink* GetNotifySink() override { return sink; }
  void SetRoomFromReplay(const replay::GameTableBlock&) override { Note("SetRoomFromReplay"); }
  void PlayerFromReplay(int seat, const replay::GamePlayerBlock&) override {
    Note("PlayerFromReplay:" + std::to_string(seat));
  }
  void SendMainGameEvent3() override { Note("Event:table:80000003"); }
  // An empty block each time: what the replay passed in through SetRoomFromReplay is recorded but
  // not kept. GetReplayMatchTable does the same for the match table.
  replay::GameTableBlock GetReplayTableBlock() const override { return {}; }
  int GetChairCount() const override { return chairCount; }
  // No seat has a record, even though chairCount is 4, so callers must cope with null for each
  // seat.
  const PLAYER_RECORD* GetSeatRecord(int) const override { return nullptr; }
  void ApplyMatchTableFromReplay(const replay::MatchTableBlock&) override { Note("ApplyMatchTable"); }
  void MatchPlayerFromReplay(int index, const replay::MatchPlayerBlock&, int32_t) override {
    // The index alone is recorded; the block and the last number are left out.
    Note("MatchPlayer:" + std::to_string(index));
  }
  void ShowEliminationRound() override { Note("ShowEliminationRound"); }
  replay::MatchTableBlock GetReplayMatchTable() const override { return {}; }
  const MATCH_PLAYER_RECORD* GetMatchPlayer(int) const override { return nullptr; }
  std::string GetMatchTitle() const override { return {}; }
  int32_t GetMatchId() const override { return 0; }
  std::string GetHallRoot() const override { return hallRoot; }
  std::string GetUserDisplayName() const override { return {}; }

  void Note(const std::string& s) { calls.push_back(s); }

  std::string gameCode = "vonu", gameName = "vonu", hallRoot;
  // The own chair starts at 0, not at 2 as in the other two fakes, until SetOwnSeat changes it.
  int32_t gameId = 44, userId = 1001, chairNo = 0, roomId = 0, tableNo = 0;
  int versionMajor = 1, versionMinor = 1, chairCount = 4;
  ServerNotifySink* sink = nullptr;
  std::vector<std::string> calls;
};

}  // namespace testsupport
