#pragma once
// What the side panel and its bars (SubSystem, SystemInputBar, UserListBar,
// SystemMatchListBar) need of the application: identity and room tests, the
// seat and spectator records, the match standings, the chat line, the
// requests they send and the few window services (clipboard, player card,
// notice download, hall pages). The application installs its own
// (app_side_panel_host.h) for as long as it lives; tests install a recording
// fake. While none is installed the side panel builds nothing.
//
// Texts are GBK. Records are borrowed for the call.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "net/player_identity.h"
#include "net/player_records.h"
#include "platform/record_layout.h"

class SceneObject;

// One 64-byte entry of the match standings (entry 0 is the own player).
struct MatchScoreEntry {
  int32_t userId = 0;
  int32_t score = 0;
  int32_t rank = 0;
  int32_t state = 0;    // -1, -2, -4: the player is out of the ranking race
  int32_t outFlag = 0;  // non-zero: eliminated
  std::string nickname;
};

struct MatchStandings {
  int qualifyingCount = 0;
  int remaining = 0;         // players still in the match
  bool qualifyingZone = false;
  int32_t clockValue = 0;    // negative: the clock runs, -elapsed seconds
  std::vector<MatchScoreEntry> entries;
};

// Who the player is and where they sit is the one player identity.
class SidePanelHost : public virtual PlayerIdentity {
 public:
  // ---- The room ----
  virtual int32_t GetGameId() const = 0;
  virtual int GetChairCount() const = 0;
  virtual bool IsLookOn() const = 0;
  virtual bool IsMatchMode() const = 0;
  virtual bool IsSilverRoom() const = 0;
  // Room option bit 3: the server seats players at random.
  virtual bool RoomOptionBit3() const = 0;
  virtual bool CanUseBank() const = 0;
  virtual bool IsStandalone() const = 0;
  virtual bool IsEntered() const = 0;
  virtual std::string GetSiteName() const = 0;
  virtual std::string GetGroupName() const = 0;
  // The base silver the game information holds (0 when unknown).
  virtual int32_t GetBaseSilver() const = 0;
  virtual uint32_t GetPlayerViewHeaderColor() const = 0;
  virtual uint32_t GetPlayerViewTextColor() const = 0;
  // The service host the complaint page lives on (a setting).
  virtual std::string GetServiceHost() const = 0;

  // ---- Advert bar ----
  virtual std::string GetGameIniPath() const = 0;
  // The advert page, and the platform shop's page opened instead when the
  // program runs standalone.
  virtual std::string GetAdvertUrl() const = 0;
  virtual std::string GetShopUrl() const = 0;
  // The score table's colours (the skin ini's).
  virtual uint32_t GetAdvHeaderColor() const = 0;
  virtual uint32_t GetAdvTextColor() const = 0;
  virtual uint32_t GetAdvBkColor() const = 0;
  virtual uint32_t GetAdvGridColor() const = 0;
  // The table's score history: the rounds recorded, a chair's running total
  // and the value of a chair in one of the 30 ring places.
  virtual int GetScoreRoundCount() const = 0;
  virtual int32_t GetScoreTotal(int chair) const = 0;
  virtual int32_t GetScoreValue(int ringPlace, int chair) const = 0;

  // ---- Users ----
  virtual std::string GetUserName(int32_t userId) const = 0;
  virtual std::string GetUserDisplayName(int32_t userId) const = 0;
  virtual bool IsMemberUser(int32_t userId) const = 0;
  virtual bool IsAdminUser(int32_t userId) const = 0;
  virtual bool IsSpectatorUser(int32_t userId) const = 0;
  virtual int GetUserChair(int32_t userId) const = 0;
  virtual bool IsSeatOccupied(int chair) const = 0;
  // Seat 0-7 and spectator slot 0-63; null outside.
  virtual const PLAYER_RECORD* SeatRecord(int chair) const = 0;
  virtual const PLAYER_RECORD* SpectatorRecord(int index) const = 0;
  // Empties the spectator slot of the user (a spectator left).
  virtual void RemoveSpectator(int32_t userId) = 0;
  virtual std::string GetWealthTitle(int32_t silver) const = 0;
  virtual std::string GetCharacterImage(int characterId, int sizeClass) const = 0;

  // ---- Match ----
  virtual bool IsMatchStarted() const = 0;
  // The own match player's games played, -1 without a match player record.
  virtual int GetMatchGamesPlayed(int32_t userId) const = 0;
  virtual std::string GetMatchTitle() const = 0;
  virtual MatchStandings GetMatchStandings() const = 0;

  // ---- Chat and notices ----
  // Sends the line to the side panel's chat (event 80000057, at once).
  virtual void AppendChatLine(const std::string& markup) = 0;
  // Non-zero when the game takes the chat line itself.
  virtual int HandleChatCommand(const std::string& text) = 0;
  virtual void ClearScoreRows() = 0;
  // A player left (80000016): the application empties that seat record,
  // which the panel, the relay's last receiver, has read.
  virtual void EmptySeat(const PLAYER_RECORD& seat) = 0;
  virtual void StartNoticeDownload() = 0;

  // ---- Requests; each answers the request's result (0 when not sent) ----
  virtual int SendChat(const std::string& text) = 0;         // 201211
  virtual int CallPlayer(int32_t userId) = 0;                 // 201200
  virtual int SetLookOnAllowed(int32_t userId, int allow) = 0;  // 229560
  virtual int RequestPlayerDetails(int32_t userId) = 0;       // 201230
  // The own call of a player shown locally as if its notification had
  // arrived (the call line, and the called player's sound when it is us).
  virtual void ShowCallLocally(int32_t calledUserId, int calledChair) = 0;

  // ---- Window services ----
  virtual void AskHallOpenUrl(const std::string& url, int value) = 0;
  virtual void ShowPlayerCardAtCursor(int32_t userId) = 0;
  virtual bool SetClipboardText(const std::string& gbk) = 0;
  // The desktop screenshot and its chat notice; anyObject (the side panel)
  // reaches the program's own window when the desktop cannot be captured.
  virtual void SaveScreenshot(const SceneObject* anyObject) = 0;
  // The safe box and the quick-set silver flow behind the input bar's menu.
  virtual void OpenSafeBox() = 0;
  virtual void OpenQuickSetDialog() = 0;
  virtual void QuickSetSilver(int32_t target) = 0;
  // The protection-password keypad for a take-out (mode 0: the safe box's
  // take-out board, mode 1: quick-set), its response (read once), and the
  // quick-set take-out after a confirmed keypad (80000021 to the input bar).
  virtual void ShowKeypad(int32_t challenge, int32_t mode) = 0;
  virtual int32_t TakeKeypadResponse() = 0;
  virtual void QuickSetKeypadDone(int32_t response) = 0;
  // The six quick-set amounts of the user's file.
  virtual std::vector<int32_t> LoadFixDeposit() = 0;
};

// The installed host; null while none is.
SidePanelHost* GetSidePanelHost();
// null removes it.
void SetSidePanelHost(SidePanelHost* host);
