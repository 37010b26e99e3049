#pragma once
// The side panel's host over the platform application: every operation of
// SidePanelHost that GameFrameApp answers (identity, room tests, seats and
// spectators, match records, chat line, requests through its connection,
// the hall, the clipboard, the screenshot, the safe box, the keypad and
// quick-set silver). The base silver lives in the game's information, which
// the platform application does not know, so the game's application derives
// the host it installs from this one and answers it.
//
// The application owns its host for its whole life and installs it
// (SetSidePanelHost) while its window and panels exist.
#include "panels/side_panel_host.h"

class GameFrameApp;

class AppSidePanelHost : public SidePanelHost {
 public:
  explicit AppSidePanelHost(GameFrameApp& app) : app_(app) {}

  int32_t GetUserId() const override;
  int32_t GetRoomId() const override;
  int32_t GetTableNo() const override;
  int32_t GetChairNo() const override;
  int32_t GetGameId() const override;
  int GetChairCount() const override;
  bool IsLookOn() const override;
  bool IsMatchMode() const override;
  bool IsSilverRoom() const override;
  bool RoomOptionBit3() const override;
  bool CanUseBank() const override;
  bool IsStandalone() const override;
  bool IsEntered() const override;
  std::string GetSiteName() const override;
  std::string GetGroupName() const override;
  // The game's information holds the base silver: the game's host answers it.
  int32_t GetBaseSilver() const override = 0;
  uint32_t GetPlayerViewHeaderColor() const override;
  uint32_t GetPlayerViewTextColor() const override;
  std::string GetServiceHost() const override;

  std::string GetGameIniPath() const override;
  std::string GetAdvertUrl() const override;
  std::string GetShopUrl() const override;
  uint32_t GetAdvHeaderColor() const override;
  uint32_t GetAdvTextColor() const override;
  uint32_t GetAdvBkColor() const override;
  uint32_t GetAdvGridColor() const override;
  int GetScoreRoundCount() const override;
  int32_t GetScoreTotal(int chair) const override;
  int32_t GetScoreValue(int ringPlace, int chair) const override;

  std::string GetUserName(int32_t userId) const override;
  std::string GetUserDisplayName(int32_t userId) const override;
  bool IsMemberUser(int32_t userId) const override;
  bool IsAdminUser(int32_t userId) const override;
  bool IsSpectatorUser(int32_t userId) const override;
  int GetUserChair(int32_t userId) const override;
  bool IsSeatOccupied(int chair) const override;
  const PLAYER_RECORD* SeatRecord(int chair) const override;
  const PLAYER_RECORD* SpectatorRecord(int index) const override;
  void RemoveSpectator(int32_t userId) override;
  std::string GetWealthTitle(int32_t silver) const override;
  std::string GetCharacterImage(int characterId, int sizeClass) const override;

  bool IsMatchStarted() const override;
  int GetMatchGamesPlayed(int32_t userId) const override;
  std::string GetMatchTitle() const override;
  MatchStandings GetMatchStandings() const override;

  void AppendChatLine(const std::string& markup) override;
  int HandleChatCommand(const std::string& text) override;
  void ClearScoreRows() override;
  void EmptySeat(const PLAYER_RECORD& seat) override;
  void StartNoticeDownload() override;

  int SendChat(const std::string& text) override;
  int CallPlayer(int32_t userId) override;
  int SetLookOnAllowed(int32_t userId, int allow) override;
  int RequestPlayerDetails(int32_t userId) override;
  void ShowCallLocally(int32_t calledUserId, int calledChair) override;

  void AskHallOpenUrl(const std::string& url, int value) override;
  void ShowPlayerCardAtCursor(int32_t userId) override;
  bool SetClipboardText(const std::string& gbk) override;
  void SaveScreenshot(const SceneObject* anyObject) override;
  void OpenSafeBox() override;
  void OpenQuickSetDialog() override;
  void QuickSetSilver(int32_t target) override;
  void ShowKeypad(int32_t challenge, int32_t mode) override;
  int32_t TakeKeypadResponse() override;
  void QuickSetKeypadDone(int32_t response) override;
  std::vector<int32_t> LoadFixDeposit() override;

 protected:
  GameFrameApp& App() const { return app_; }

 private:
  GameFrameApp& app_;
};
