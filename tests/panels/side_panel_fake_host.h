/*
 * Stands in for the application behind the side panel, so that a test can set the state the panel
 * reads and afterwards check what the panel asked for. The getters compute from the public fields
 * at the moment of the call, so a change to a field shows at the panel's next read. Requests leave
 * a text line in a shared log, apart from chat and the clipboard, which have stores of their own.
 * Seats and spectators are fixed arrays in which user id 0 marks a free place, and the lookups
 * depend on that. Chat lines come back into the panel during the call itself, so the panel pointer
 * must be set before the first line that should reach it.
 */
#pragma once
// A recording side-panel host for the side panel's tests and benchmarks:
// reads come from public fields, seats and spectators are arrays a test
// fills, and every chat line, request and window service is written to
// `calls`. Chat lines go on to the panel as the application sends them
// (80000057, at once).
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "frame/frame_events.h"
#include "panels/side_panel_host.h"
#include "panels/sub_system.h"
#include "platform/text.h"

namespace paneltest {

// Builds a record from a GBK nickname. Silver and points grow with the id, so players can be told
// apart in lists: id 2 has 2000 silver and 20 points.
inline PLAYER_RECORD Player(int32_t id, const std::string& gbkNick, int chair, int table = 0, bool lookOn = false) {
  PLAYER_RECORD r;
  // Fields not set below, the flags among them, are zero, so a new player is neither member nor
  // admin until the test sets the bits.
  std::memset(&r, 0, sizeof r);
  r.userId = id;
  plat::SetFieldText(r.nickname, sizeof r.nickname, gbkNick);
  r.chair = chair;
  r.tableNumber = table;
  r.lookOn = lookOn ? 1 : 0;
  r.silver = 1000 * id;
  r.points = 10 * id;
  return r;
}

class FakeSidePanelHost : public SidePanelHost {
 public:
  FakeSidePanelHost() {
    for (auto& s : seats) std::memset(&s, 0, sizeof s);
    for (auto& s : spectators) std::memset(&s, 0, sizeof s);
  }
  int32_t GetUserId() const override { return userId; }
  int32_t GetRoomId() const override { return roomId; }
  int32_t GetTableNo() const override { return tableNo; }
  int32_t GetChairNo() const override { return chairNo; }
  int32_t GetGameId() const override { return gameId; }
  int GetChairCount() const override { return chairs; }
  bool IsLookOn() const override { return lookOn; }
  bool IsMatchMode() const override { return matchMode; }
  bool IsSilverRoom() const override { return silverRoom; }
  bool RoomOptionBit3() const override { return randomSeats; }
  bool CanUseBank() const override { return canUseBank; }
  bool IsStandalone() const override { return standalone; }
  bool IsEntered() const override { return entered; }
  std::string GetSiteName() const override { return siteName; }
  std::string GetGroupName() const override { return groupName; }
  int32_t GetBaseSilver() const override { return baseSilver; }
  uint32_t GetPlayerViewHeaderColor() const override { return 0x101010; }
  uint32_t GetPlayerViewTextColor() const override { return 0x202020; }
  std::string GetServiceHost() const override { return "http://service.test"; }

  std::string GetGameIniPath() const override { return gameIniPath; }
  std::string GetAdvertUrl() const override { return advertUrl; }
  std::string GetShopUrl() const override { return shopUrl; }
  uint32_t GetAdvHeaderColor() const override { return advHeader; }
  uint32_t GetAdvTextColor() const override { return advText; }
  uint32_t GetAdvBkColor() const override { return advBack; }
  uint32_t GetAdvGridColor() const override { return advGrid; }
  // Counts all rounds ever added, not just the 30 the ring still holds; after 35 rounds it returns
  // 35.
  int GetScoreRoundCount() const override { return static_cast<int>(scoreRounds.size()); }
  int32_t GetScoreTotal(int chair) const override {
    int32_t t = 0;
    // The total includes rounds that have dropped out of the ring. The mask keeps the index inside
    // the eight values of a round, so chair 8 reads chair 0.
    for (const auto& r : scoreRounds) t += r[static_cast<size_t>(chair & 7)];
    return t;
  }
  // The ring keeps the newest 30 rounds.
  int32_t GetScoreValue(int place, int chair) const override {
    // Searches from the newest round back, so the first match for a place is the one that
    // overwrote the older ones. With 35 rounds, place 4 gives round 35 (34 % 30), not round 5, and
    // place 5 gives round 6. A place not yet filled gives 0.
    for (size_t n = scoreRounds.size(); n > 0; --n)
      if ((n - 1) % 30 == static_cast<size_t>(place)) return scoreRounds[n - 1][static_cast<size_t>(chair & 7)];
    return 0;
  }
  void AddScoreRound(std::array<int32_t, 8> values) { scoreRounds.push_back(values); }

  const PLAYER_RECORD* Find(int32_t id) const {
    // Without this, id 0 would match the first free place and return an empty record as if it were
    // a player.
    if (id == 0) return nullptr;
    // Seats come before spectators, so an id present in both is answered from its seat. The
    // pointer leads into the arrays and sees later changes to them.
    for (const auto& s : seats)
      if (s.userId == id) return &s;
    for (const auto& s : spectators)
      if (s.userId == id) return &s;
    return nullptr;
  }
  std::string GetUserName(int32_t id) const override {
    const PLAYER_RECORD* r = Find(id);
    return r ? r->Nickname() : std::string();
  }
  std::string GetUserDisplayName(int32_t id) const override {
    const PLAYER_RECORD* r = Find(id);
    return r ? r->DisplayName() : std::string();
  }
  bool IsMemberUser(int32_t id) const override {
    const PLAYER_RECORD* r = Find(id);
    // Bit 0 of the flags marks a member, bit 12 below an admin. An unknown id is neither.
    return r && (r->flags & 1);
  }
  bool IsAdminUser(int32_t id) const override {
    const PLAYER_RECORD* r = Find(id);
    return r && (r->flags & (1u << 12));
  }
  bool IsSpectatorUser(int32_t id) const override {
    // Free spectator places hold id 0 and would match otherwise. The answer depends on the array
    // alone, not on the record's lookOn field.
    if (id == 0) return false;
    for (const auto& s : spectators)
      if (s.userId == id) return true;
    return false;
  }
  int GetUserChair(int32_t id) const override {
    const PLAYER_RECORD* r = Find(id);
    // A spectator's record also has a chair, so a result of 0 or more does not prove that the user
    // is seated.
    return r ? r->chair : -1;
  }
  bool IsSeatOccupied(int chair) const override {
    return chair >= 0 && chair < 8 && seats[static_cast<size_t>(chair)].userId != 0;
  }
  const PLAYER_RECORD* SeatRecord(int chair) const override {
    // A free seat still gives a record, with user id 0; null comes back only for a chair outside 0
    // to 7. Callers have to look at the id as well.
    return chair >= 0 && chair < 8 ? &seats[static_cast<size_t>(chair)] : nullptr;
  }
  const PLAYER_RECORD* SpectatorRecord(int i) const override {
    return i >= 0 && i < 64 ? &spectators[static_cast<size_t>(i)] : nullptr;
  }
  void RemoveSpectator(int32_t id) override {
    // The place is zeroed and the others do not move up, so indexes of the remaining spectators
    // stay valid. The call is noted even when nobody had the id.
    for (auto& s : spectators)
      if (s.userId == id) std::memset(&s, 0, sizeof s);
    Note("RemoveSpectator:" + std::to_string(id));
  }
  // The limit itself belongs to the lower title: 5000 gives the second text, 5001 the first.
  std::string GetWealthTitle(int32_t silver) const override { return plat::Utf8ToGbk(silver > 5000 ? "富翁" : "平民"); }
  std::string GetCharacterImage(int id, int size) const override { return {}; }
  bool IsMatchStarted() const override { return matchStarted; }
  int GetMatchGamesPlayed(int32_t) const override { return gamesPlayed; }
  std::string GetMatchTitle() const override { return matchTitle; }
  MatchStandings GetMatchStandings() const override { return standings; }

  void AppendChatLine(const std::string& markup) override {
    lines.push_back(markup);
    // The event carries a bare pointer to the characters of markup and is handled before this call
    // returns, so the panel must copy what it wants to keep. Without a panel the line is only
    // stored.
    if (panel) panel->OnEvent(MakeEvent(panel->GetId(), SideChatLine::kId, reinterpret_cast<intptr_t>(markup.c_str())));
  }
  int HandleChatCommand(const std::string& text) override {
    Note("HandleChatCommand:" + text);
    // The test chooses the result through takeChat, so both outcomes can be played without a real
    // command parser.
    return takeChat;
  }
  void ClearScoreRows() override { Note("ClearScoreRows"); }
  void EmptySeat(const PLAYER_RECORD& seat) override {
    // Noted before the clearing, because the argument is normally a reference into the seats array
    // and its user id would already read 0 afterwards.
    Note("EmptySeat:" + std::to_string(seat.userId));
    // Compared by address and not by id: a copy of a seat's record would clear nothing.
    for (auto& s : seats)
      if (&s == &seat) std::memset(&s, 0, sizeof s);
  }
  void StartNoticeDownload() override { Note("StartNoticeDownload"); }
  int SendChat(const std::string& text) override {
    // Sent chat has its own list, so tests that compare the calls do not see it.
    sentChat.push_back(text);
    return 1;
  }
  int CallPlayer(int32_t id) override {
    Note("CallPlayer:" + std::to_string(id));
    return 1;
  }
  int SetLookOnAllowed(int32_t id, int allow) override {
    Note("SetLookOnAllowed:" + std::to_string(id) + "," + std::to_string(allow));
    // Set lookOnResult to 0 to play a refused request; the note is made either way.
    return lookOnResult;
  }
  int RequestPlayerDetails(int32_t id) override {
    Note("RequestPlayerDetails:" + std::to_string(id));
    return 1;
  }
  void ShowCallLocally(int32_t userId, int chair) override {
    Note("ShowCallLocally:" + std::to_string(userId) + "," + std::to_string(chair));
  }
  void AskHallOpenUrl(const std::string& url, int value) override {
    Note("AskHallOpenUrl:" + url + "," + std::to_string(value));
  }
  void ShowPlayerCardAtCursor(int32_t id) override { Note("ShowPlayerCard:" + std::to_string(id)); }
  bool SetClipboardText(const std::string& gbk) override {
    clipboard = gbk;
    return true;
  }
  void SaveScreenshot(const SceneObject* anyObject) override {
    // The pointer is kept for comparison only and is never followed here.
    screenshotObject = anyObject;
    Note("SaveScreenshot");
  }
  void OpenSafeBox() override { Note("OpenSafeBox"); }
  void OpenQuickSetDialog() override { Note("OpenQuickSetDialog"); }
  void QuickSetSilver(int32_t target) override { Note("QuickSetSilver:" + std::to_string(target)); }
  void ShowKeypad(int32_t challenge, int32_t mode) override {
    Note("ShowKeypad:" + std::to_string(challenge) + "," + std::to_string(mode));
  }
  int32_t TakeKeypadResponse() override {
    Note("TakeKeypadResponse");
    // The response is handed out once: it is copied, then reset, so a second call returns 0 unless
    // the test sets a new one.
    const int32_t r = keypadResponse;
    keypadResponse = 0;
    return r;
  }
  void QuickSetKeypadDone(int32_t response) override { Note("QuickSetKeypadDone:" + std::to_string(response)); }
  std::vector<int32_t> LoadFixDeposit() override { return fixDeposit; }

  void Note(const std::string& s) { calls.push_back(s); }

  // The defaults agree with the side fixture, which puts user 1 on chair 0 of table 4, so the
  // panel finds its own player without further setup.
  int32_t userId = 1, roomId = 7, tableNo = 4, chairNo = 0, gameId = 30;
  int chairs = 4;
  bool lookOn = false, matchMode = false, silverRoom = true, randomSeats = false, canUseBank = true,
       standalone = false, entered = false, matchStarted = false;
  int takeChat = 0, lookOnResult = 1, gamesPlayed = -1;
  int32_t baseSilver = 0;
  int32_t keypadResponse = 0;
  const SceneObject* screenshotObject = nullptr;
  std::string siteName = "site", groupName = "group", matchTitle = "match";
  MatchStandings standings;
  // The default path is not meant to exist; a test that needs values from an ini file has to point
  // this at its own.
  std::string gameIniPath = "/nonexistent/vonu.ini", advertUrl = "http://advert.test/cv.htm", shopUrl;
  uint32_t advHeader = 0x202020, advText = 0, advBack = 0xF0F0F0, advGrid = 0x808080;
  // Grows without limit. The ring of 30 exists only in the arithmetic of GetScoreValue.
  std::vector<std::array<int32_t, 8>> scoreRounds;
  std::array<PLAYER_RECORD, 8> seats{};
  std::array<PLAYER_RECORD, 64> spectators{};
  std::vector<int32_t> fixDeposit{100, 200, 500, 1000, 2000, 5000};
  // Not owned. The side fixture sets it before adding the panel to the engine, so lines written
  // while the panel is being set up can already reach it.
  SubSystem* panel = nullptr;
  std::vector<std::string> lines, sentChat, calls;
  std::string clipboard;
};

}  // namespace paneltest
