#pragma once
// Recording fakes of the application seam (net/app_services.h): every
// operation is implemented, reads come from public fields a test sets, and
// every hook, board, chat line and view event is written to `calls` as one
// text ("Hook:detail"). Tests derive from them and override what they need
// to look at more closely.
#include <cstring>
#include <string>
#include <vector>

#include "net/app_services.h"

namespace testsupport {

class RecordingRootView : public FrameViewOps {
 public:
  void PlaySound(const std::string& name) override { Note("Sound:" + name); }
  void OnLeaveRequest(const uint8_t*, size_t) override { Note("Root.OnLeaveRequest"); }
  void OnPlayerUpdated(const PLAYER_RECORD& r) override { Note("Root.OnPlayerUpdated:" + std::to_string(r.userId)); }
  void OnTableData() override { Note("Root.OnTableData"); }
  void OnPlayerSeated(const PLAYER_RECORD& r) override { Note("Root.OnPlayerSeated:" + std::to_string(r.userId)); }
  void OnPlayerLeft(const PLAYER_RECORD& r) override { Note("Root.OnPlayerLeft:" + std::to_string(r.userId)); }
  void RelayEvent20() override { Note("Root.RelayEvent20"); }
  void ShowEliminationRound() override { Note("Root.ShowEliminationRound"); }
  void OnMatchBegin(const uint8_t*, size_t) override { Note("Root.OnMatchBegin"); }
  void ShowTablesPlaying(const uint8_t*, size_t) override { Note("Root.ShowTablesPlaying"); }
  void ShowPlayer(const uint8_t*, size_t) override { Note("Root.ShowPlayer"); }
  void QueueMatchEnd(const uint8_t*, size_t) override { Note("Root.QueueMatchEnd"); }
  void QueueMatchResult(const uint8_t*, size_t) override { Note("Root.QueueMatchResult"); }
  void ShowSystemCancel() override { Note("Root.ShowSystemCancel"); }
  void OnSignUpSucceeded() override { Note("Root.OnSignUpSucceeded"); }
  void OnWithdrawn() override { Note("Root.OnWithdrawn"); }
  void ShowSystemBoard(const std::string& text, uint32_t, int) override { Note("Root.SystemBoard:" + text); }

  void Note(const std::string& s) { calls.push_back(s); }
  std::vector<std::string> calls;
};

class RecordingApp : public AppServices {
 public:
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
  void SetRoomFlags(int32_t flags) override { Note("SetRoomFlags:" + std::to_string(flags)); }
  bool CanUseBank() const override { return canUseBank; }
  int HasGameSettings() const override { return hasGameSettings; }
  bool IsEntered() const override { return enteredFlag; }
  void SetEntered() override { Note("SetEntered"); }
  uint32_t GetHallWindow() const override { return hallWindow; }
  uint32_t GetMainWindow() const override { return mainWindow; }
  bool HasMainWindow() const override { return mainWindow != 0; }

  // Seats and records: the own record only, unless a test overrides.
  const PLAYER_RECORD* FindUserRecord(int32_t id) const override {
    return id != 0 && id == ownRecord.userId ? &ownRecord : nullptr;
  }
  PLAYER_RECORD* FindUserRecordMutable(int32_t id) override {
    return const_cast<PLAYER_RECORD*>(FindUserRecord(id));
  }
  MATCH_PLAYER_RECORD* FindMatchPlayerMutable(int32_t) override { return nullptr; }
  std::string GetUserName(int32_t id) const override {
    const PLAYER_RECORD* r = FindUserRecord(id);
    return r ? r->Nickname() : std::string();
  }
  std::string GetUserDisplayName(int32_t id) const override { return GetUserName(id); }
  std::string GetSeatDisplayName(int) const override { return {}; }
  int GetUserChair(int32_t) const override { return -1; }
  int GetChairCount() const override { return chairCount; }
  bool IsSeatOccupied(int) const override { return false; }
  PLAYER_RECORD* SeatRecord(int) override { return nullptr; }
  int GetPlayerCount() const override { return playerCount; }
  void SetPlayerCount(int n) override { playerCount = n; }
  void PlayerRecordFromWire(PLAYER_RECORD& r, const uint8_t* wire) const override { PlayerRecordFromWireBytes(r, wire); }
  bool UpdateSeats(const uint8_t*, size_t) override { return Note("UpdateSeats"); }
  bool SetSeatsFromTable(const uint8_t*, size_t) override { return Note("SetSeatsFromTable"); }
  bool SetSeatsFromList(const uint8_t*, size_t) override { return Note("SetSeatsFromList"); }
  bool SetSeatNames(const uint8_t*, size_t) override { return Note("SetSeatNames"); }
  bool SetMatchTable(const uint8_t*, size_t) override { return Note("SetMatchTable"); }
  bool UpdatePlayerAfterRound(const uint8_t*, size_t) override { return Note("UpdatePlayerAfterRound"); }
  bool SetPlayerSilver(const uint8_t*, size_t) override { return Note("SetPlayerSilver"); }
  bool SetPlayerPoints(const uint8_t*, size_t) override { return Note("SetPlayerPoints"); }
  bool UpdatePlayerWealth(const uint8_t*, size_t) override { return Note("UpdatePlayerWealth"); }
  bool UpdatePlayerWealthHooked(const uint8_t*, size_t) override { return Note("UpdatePlayerWealthHooked"); }
  int SetPlayerCharacter(const uint8_t*, size_t) override { return Note("SetPlayerCharacter"); }
  int SetPlayerFlagBit0(const uint8_t*, size_t) override { return Note("SetPlayerFlagBit0"); }
  void StoreRanking(const uint8_t*, size_t n) override { Note("StoreRanking:" + std::to_string(n)); }
  int SortRanking() override { return Note("SortRanking"); }
  void SetMatchState(int32_t s) override { Note("MatchState:" + std::to_string(s)); }
  void SetAdvertText(const std::string& t) override { Note("Advert:" + t); }
  void ResetExitRequestTime() override { Note("ResetExitRequestTime"); }
  ReplyBuffer GetGameConfig() override { return {gameConfig, sizeof(gameConfig)}; }
  ReplyBuffer QueryGameInfo() override { return {gameInfo, sizeof(gameInfo)}; }

  // Entering, silver limits and match hooks.
  void SetEnterResult(int r) override { Note("EnterResult:" + std::to_string(r)); }
  void OnTableHook65(const uint8_t*, size_t) override { Note("65"); }
  void OnTableHook66(const uint8_t*, size_t) override { Note("66"); }
  void OnTableHook67(const uint8_t*, size_t) override { Note("67"); }
  void OnGameEnterAsSpectator(const uint8_t*, size_t n) override { Note("GameSpectator:" + std::to_string(n)); }
  void OnSilverBelowMinimum(const uint8_t*, size_t) override { Note("below"); }
  void OnSilverAboveMaximum(const uint8_t*, size_t) override { Note("above"); }
  void StopIdleStartCountdown() override { Note("idle"); }
  void OnMatchStartData(const uint8_t*, size_t) override { Note("matchstart"); }
  void OnMatchSignUpFee(const uint8_t*, size_t) override { Note("signupfee"); }
  void OnMatchWashout(const uint8_t*, size_t) override { Note("washout"); }
  void OnMatchStarted(const uint8_t*, size_t) override { Note("started"); }
  void OnMatchEnd(const uint8_t*, size_t) override { Note("end"); }
  void OnMatchSystemCancel(const uint8_t*, size_t) override { Note("systemcancel"); }
  void OnMatchSelfCancel(const uint8_t*, size_t) override { Note("selfcancel"); }
  void OnMatchWaitSignUpCheck(const uint8_t*, size_t) override { Note("waitsignup"); }
  void OnMatchSystemRejected(const uint8_t*, size_t) override { Note("rejected"); }
  void OnMatchLate(const uint8_t*, size_t) override { Note("late"); }
  void ShowStatusAndClose(const std::string& t) override { Note("StatusAndClose:" + t); }

  // Boards, chat and sounds.
  void ShowMessageBoard(const std::string& text, int seconds, uint32_t, const std::string& picture) override {
    Note("Board:" + text + "|" + std::to_string(seconds) + "|" + picture);
  }
  void ShowMessageBoardEx(const std::string& text, const std::string& link, int, int seconds, uint32_t,
                          const std::string&, const std::string& ok, const std::string& cancel) override {
    Note("BoardEx:" + text + "|" + link + "|" + std::to_string(seconds) + "|" + ok + "/" + cancel);
  }
  void ShowSystemMessageBox(const std::string& t) override { Note("MessageBox:" + t); }
  void ShowWaitText(const std::string* t, int on) override { Note(t && on ? "Wait:" + *t : "HideWait"); }
  void AppendChatLine(const std::string& line) override { Note("Chat:" + line); }
  bool SendViewEvent(AppView v, int32_t id, intptr_t p1, intptr_t) override {
    static const char* const kNames[] = {"side", "table", "root"};
    Note(std::string("Event:") + kNames[static_cast<int>(v)] + ":" + std::to_string(id));
    if (id == 80000060) delete[] reinterpret_cast<char*>(p1);  // the side view frees the advert copy
    return true;
  }
  FrameViewOps* GetFrameView() override { return &root; }
  bool PostToHall(uint32_t m, intptr_t w, intptr_t l) override {
    return Note("PostToHall:" + std::to_string(m) + "," + std::to_string(w) + "," + std::to_string(l));
  }
  void ClearAutoClose() override { Note("ClearAutoClose"); }
  void CloseConnection() override { Note("CloseConnection"); }
  void DisconnectServer() override { Note("Disconnect"); }
  void BeginWaitCursor() override {}
  void EndWaitCursor() override {}

  bool Note(const std::string& s) {
    calls.push_back(s);
    return true;
  }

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

}  // namespace testsupport
