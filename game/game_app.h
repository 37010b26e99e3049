#pragma once
// The game's application: the game code "vonu", the default port 22359 and
// the version 1.1, four seats; it owns the game's connection, notification
// sink and information and its settings, decides between the start from the
// hall and the replay viewer (a program started with the path of an
// existing file), and runs the handlers of the game's notifications: the
// round start and result, the end of the table, the lottery, the recharge
// address. Writes the game settings when it ends.
#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "game/auto_refill_panel.h"
#include "game/game_connection.h"
#include "game/game_info.h"
#include "game/game_notify_sink.h"
#include "game/game_records.h"
#include "game/game_settings.h"
#include "game/main_frame.h"
#include "game/recharge_dialog.h"
#include "game/settings_board.h"
#include "frame/replay_file.h"
#include "mahjong/mj_app_base.h"
#include "net/key_table.h"
#include "panels/app_panel_services.h"
#include "panels/app_side_panel_host.h"
#include "panels/safe_box.h"

// The side panel's host of the game: the platform application's, with the
// base silver of the game's information.
class GamePanelHost final : public AppSidePanelHost {
 public:
  GamePanelHost(GameFrameApp& app, CGameInformation& info) : AppSidePanelHost(app), info_(info) {}
  int32_t GetBaseSilver() const override { return info_.GetBaseSilver(); }

 private:
  CGameInformation& info_;
};

class GameSidePanel;
class MjGame;

// The class holds more than a hundred members as it answers four interfaces
// (the mahjong application, the settings store, the side panel's host, the
// recharge host) and runs the handlers of the game's own notifications.
class CGameApp : public MjAppBase, public GameSettingsStore, public GameSideHost, private RechargeHost {
 public:
  static constexpr const char* kGameCode = "vonu";
  static constexpr int32_t kDefaultPort = 22359;
  static constexpr int kVersionMajor = 1;
  static constexpr int kVersionMinor = 1;
  static constexpr int kChairs = 4;
  static constexpr int32_t kStandaloneGameId = 359;
  static constexpr size_t kRechargeUrlSize = 264;
  // The environment variable naming the packet key file.
  static constexpr const char* kPacketKeyVariable = "VONU_PACKET_KEY_FILE";

  CGameApp();
  ~CGameApp() override;

  [[nodiscard]] bool InitInstance(const std::string& commandLine) override;
  using MjAppBase::InitInstance;
  int ExitInstance() override;
  CGameFrameWnd* MakeMainWindow() override;
  GameFrameView* CreateFrameView(int reserved) override;
  int GetChairCount() const override { return kChairs; }
  ServerNotifySink* GetNotifySink() override { return &sink_; }
  GameServerConnection* GetConnection() override { return &connection_; }
  int HasGameSettings() const override { return settings_.QuickCatch != 0 ? 1 : 0; }
  bool IsRecordingRoom() const override { return false; }
  ReplyBuffer GetGameConfig() override { return {info_.Config(), info_.ConfigSize()}; }
  ReplyBuffer QueryGameInfo() override { return {info_.GetTableRecord()->Data(), MjTableRecord::kSize}; }
  MjGameInfoBase* GetGameInfo() override { return &info_; }
  bool IsSoundOff() const override { return settings_.KeepSilence != 0; }
  int IsNotifyBlocked() override { return settings_.RejectKanPaiAsk != 0 ? 1 : 0; }
  int GetTileListSize() override { return 32; }
  void OnTableHook65(const table_layout::KeptRecord& enterReply) override { OnEnteredTable(enterReply); }
  void OnWealthUpdated(const table_layout::WealthUpdate& update) override;
  void OnGameEnterAsSpectator(const table_layout::SpectatorEnter& reply) override { OnSpectatorTables(reply); }
  void OnNetworkError() override;

  // ---- The game's objects and settings ----
  CGameInformation& Info() { return info_; }
  CGameConnection& Connection() { return connection_; }
  CGameNotifySink& Sink() { return sink_; }
  GameSettings& Settings() override { return settings_; }
  const AutoRefillSettings& AutoRefill() const override { return autoRefill_; }
  MjTableRecord* GetTableRecord() { return info_.GetTableRecord(); }
  bool IsSoundEffectOn() const { return settings_.SoundEffect != 0; }
  // Writes the game settings whole (the settings board and the end).
  bool SaveGameSettings() override { return WriteGameSettings(GetGameIniPath(), settings_); }

  // ---- Start-up ----
  // The replay file named as the only argument, when it is an existing file.
  static std::string ViewerFile(const std::string& commandLine);
  const std::string& ReplayFile() const { return replayFile_; }
  // The start record as the hall's command line would give it, from a
  // replay's header (game id, user, chair, game code) and table block (room
  // and table; round, banker and the base stakes into the table record);
  // both may be absent.
  void SetStartRecord(const replay::Header* header, const replay::GameTableBlock* table);
  void SetFrameLimit(long frames, std::string screenshot) {
    frameLimit_ = frames;
    screenshot_ = std::move(screenshot);
  }
  CMainFrame* MainFrame() const;
  void SetClosing() { closing_ = true; }

  // ---- Services of the views ----
  void AppendSystemNotice(const std::string& text);
  std::string GetVoicePrefix(int chair) const;
  std::string GetTileVoiceName(int chair, int32_t tileCode) const;
  std::string GetActionVoiceName(int chair, const std::string& action) const;
  void SetAutoRefill(int32_t amount, int32_t on) override;
  bool GetAutoRefillShortfall(int32_t& out) const override;
  // The side panel's top-up after a round, and its answer to the silver
  // check's "保险箱": the take-out board with the silver missing filled in.
  void TakeForAutoRefill();
  void OpenTakeDeposit(int32_t amount);
  void SetRechargePageUrl(const std::string& url);
  const std::string& RechargePageUrl() const { return rechargeUrl_; }
  int GetRechargeMoneyLevel() const;
  // The recharge button: opens the recharge page, signed now (the page
  // lives in the desktop's browser, so each press opens it again).
  int ToggleRechargeDialog() override;
  RechargeDialog& Recharge() { return recharge_; }
  void OnReplaySaved(const std::string& path);
  int32_t OwnSilver() const;
  // The room's minimum silver (room setting).
  int32_t RoomMinimumSilver() const;

  // ---- Relief allowance ----
  // The configuration for the relief id; the request's result.
  int QueryReliefConfig(ReliefConfig& config);
  bool IsReliefDue(const ReliefConfig& config, bool& autoClaim);
  bool IsBelowReliefLine(int32_t threshold, bool& autoClaim);
  // The safe-box silver, asked once a run; false while it cannot be had.
  bool GetSafeBoxSilver(int32_t& silver);
  // The allowance claimed (request 214000); during a round only a board
  // says to come back after it. The claim's outcome, 0 when none was made.
  int ClaimRelief();
  void CheckReliefAfterRound();
  // The relief button of the table view (once it exists: shown while both
  // flags are set) and its last state.
  void ShowReliefOption(bool flag, bool due);
  bool ReliefOptionShown() const { return reliefShown_; }
  // The clock of the relief window and the recharge signature (seconds
  // since 1970); replaceable for tests.
  void SetNowForTests(int64_t now) { nowForTests_ = now; }

  // ---- Handlers of the game's notifications ----
  void OnEnteredTable(const table_layout::KeptRecord& reply);
  void OnRoundStart(const MjStartMessage& start);
  void OnRoundResult(const RoundResult& result);
  // 222170 for the game's table view.
  int OnDiscard(const MjDiscardNotice& discard);
  void OnSessionEnd(const SessionEndNotice& end);
  int OnLotteryState(const LotteryNotice& notice);
  int OnLotteryStateUpdate(const LotteryNotice& notice);
  int OnLotteryResult(const LotteryNotice& notice);
  // The progress of the lottery panel from lottery words 1-4.
  int32_t LotteryProgress();
  // The spectator's enter reply; the table record after its entries.
  void OnSpectatorTables(const table_layout::SpectatorEnter& reply);
  void OnTableInfo(const MjTableRecord& record);

  // The chat lines of a round (outside names escaped).
  std::string RoundStartLines();
  std::string RoundResultLines();

 protected:
  void ReadSettings();

 private:
  // ---- RechargeHost ----
  int32_t GetRechargeHallId() const override;
  int32_t GetRechargeUserId() const override { return GetUserId(); }
  std::string GetRechargeWebSign() override { return Hall().GetWebSign(); }
  int64_t GetRechargeTime() const override { return Now(); }
  bool OpenRechargePage(const std::string& url) override;

  // The lottery is on and the notice is the own user's.
  bool LotteryFor(const LotteryNotice& notice) const;
  // The relief check without claiming, and the relief button with it.
  void ShowReliefOptionAfterCheck();
  // The game's table view and side panel, once the root view has them.
  MjGame* GameView() const;
  GameSidePanel* SidePanel() const;
  int64_t Now() const { return nowForTests_ ? nowForTests_ : static_cast<int64_t>(std::time(nullptr)); }

  PacketKeyTable keys_;
  RechargeDialog recharge_{*this};
  std::string rechargeUrl_;
  std::string replayFile_;
  AutoRefillSettings autoRefill_;
  // The safe box's reply, once its query has succeeded.
  std::optional<SafeBoxRecord> safeBox_;
  GameSettings settings_;
  CGameConnection connection_;
  CGameNotifySink sink_;
  CGameInformation info_;
  // Installed for the application's life: the side panel's host and the
  // panels' link services.
  GamePanelHost panelHost_{*this, info_};
  AppPanelServices panelServices_{*this};
  bool closing_ = false;
  bool reliefShown_ = false;
  int64_t nowForTests_ = 0;
  long frameLimit_ = 0;
  std::string screenshot_;
};
