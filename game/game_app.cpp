/*
 * Ties the game's connection, table information, settings and views together. InitInstance settles
 * the start mode and the start record, then makes the main window; the handlers then follow the
 * table through entering, round start, round result and session end. The round and lottery
 * handlers update info_ first and pass the event on to the table view afterwards, because texts
 * and progress values are read from info_. The view and the side panel may not exist yet, so each
 * use checks for null. The relief methods join the server's configuration, the own silver and the
 * safe box into one decision.
 */
#include "game/game_app.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/engine_log.h"
#include "engine/widgets/markup_escape.h"
#include "game/game_scene.h"
#include "game/game_side_panel.h"
#include "game/game_views.h"
#include "game/mj_game.h"
#include "net/body_layouts.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/open_link.h"
#include "platform/text.h"
#include "platform/window_registry.h"

namespace {

constexpr const char* kStandaloneGameName = "Pelvanu麻将";
constexpr const char* kLoopbackHost = "127.0.0.1";

}  // namespace

CGameApp::CGameApp()
    : MjAppBase(kGameCode, kDefaultPort, kVersionMajor, kVersionMinor),
      connection_(this, &keys_),
      sink_(this),
      info_(this) {
  // Set in the body because connection_ is declared, and so constructed, before sink_; only here
  // does the sink's last notification exist to be pointed at.
  connection_.SetLastNotification(&sink_.Last());
  SetSidePanelHost(&panelHost_);
  SetPanelServices(&panelServices_);
}

CGameApp::~CGameApp() {
  // The window's views and panels use the game's objects: they go first.
  if (CGameFrameWnd* window = GetMainWnd()) window->DestroyWindow();
  // Each global pointer is cleared only while it still points to this object's member, so a host
  // or service installed by someone else in the meantime stays in place.
  if (GetSidePanelHost() == &panelHost_) SetSidePanelHost(nullptr);
  if (GetPanelServices() == &panelServices_) SetPanelServices(nullptr);
}

// Takes off one pair of surrounding quotes and returns the path only when it names an existing
// regular file. An empty text, a directory or any text with a '|' gives an empty result, which
// InitInstance takes as no viewer start.
std::string CGameApp::ViewerFile(const std::string& commandLine) {
  std::string arg = commandLine;
  if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') arg = arg.substr(1, arg.size() - 2);
  if (arg.empty() || arg.find('|') != std::string::npos) return {};
  struct stat st;
  if (stat(plat::NativePath(arg).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return arg;
}

void CGameApp::ReadSettings() { settings_ = ReadGameSettings(GetGameIniPath()); }

// Fills in the standalone defaults first and lets the header and the table block overwrite them,
// so either may be null. An empty game code in the header keeps the default name.
void CGameApp::SetStartRecord(const replay::Header* header, const replay::GameTableBlock* table) {
  HallCommandLine line;
  line.reserved = 1;
  line.gameId = kStandaloneGameId;
  line.serverHost = kLoopbackHost;
  line.gameName = kStandaloneGameName;
  if (header) {
    line.gameId = header->gameId;
    line.userId = header->userId;
    line.chair = header->chair;
    if (!header->gameCode.empty()) line.gameName = header->gameCode;
  }
  if (table) {
    line.roomId = table->roomId;
    line.tableNumber = table->tableNo;
    MjTableRecord* record = info_.GetTableRecord();
    // The start data is copied out, changed in four fields and written back whole, so its other
    // fields keep their values.
    MJ_START_DATA start = record->StartData();
    start.nBoutCount = table->boutCount;
    start.nBanker = table->bankerChair;
    start.nBaseScore = table->baseStakePoints;
    start.nBaseSilver = table->baseStakeSilver;
    record->SetStartData(start);
  }
  Hall().SetCommandLine(line);
  // The table is seen from the start record's chair: the views and boards
  // follow it from their making on.
  Records().SetOwnIdentity(line.userId, line.chair, line.tableNumber, 0);
}

bool CGameApp::InitInstance(const std::string& commandLine) {
  ReadSettings();
  replayFile_ = ViewerFile(commandLine);
  if (!replayFile_.empty()) SetViewerMode(true);
  if (IsStandalone()) SetStartRecord(nullptr, nullptr);
  // An unset and an empty variable are treated alike. A key file that fails to load is only
  // logged, and the start goes on.
  if (const char* path = std::getenv(kPacketKeyVariable); path && *path) {
    std::string why;
    if (!keys_.Load(path, &why)) WriteDailyLog("CGameApp: %s", why.c_str());
  }
  if (!MjAppBase::InitInstance(commandLine)) return false;
  if (!CreateMainWindow()) return false;
  // The viewer has no server to enter a table with, so the message is posted to the new main
  // window; the player count is set before it.
  if (IsViewerMode()) {
    SetPlayerCount(kChairs);
    plat::PostMessage(GetMainWindow(), WM_ENTER_TABLE, 0, 0);
  }
  return true;
}

int CGameApp::ExitInstance() {
  // A failed write is logged and does not change the exit code, which comes from the base class.
  if (!SaveGameSettings()) WriteDailyLog("CGameApp: the game settings could not be written to %s", GetGameIniPath().c_str());
  return MjAppBase::ExitInstance();
}

CGameFrameWnd* CGameApp::MakeMainWindow() { return new CMainFrame(this, frameLimit_, screenshot_); }

GameFrameView* CGameApp::CreateFrameView(int) {
  // The game's scene: its packs, the game's table view and the side panel.
  auto* scene = new GameScene(this);
  // The makers read members through this when they run, so the table view gets replayFile_ as it
  // stands then. The trace flag is read once below and copied into the side panel's maker.
  scene->SetTableMaker([this] {
    MainGameView* view = MakeGameTableView(this, &info_, this, replayFile_);
    // The view gets a pointer to the record inside info_, not a copy, so info_ has to outlive it;
    // the destructor ends the window before the members go.
    if (auto* game = dynamic_cast<MjGame*>(view)) game->SetLotteryRecord(&info_.Lottery());
    return view;
  });
  const bool trace = ViewEventTraceOn(GetGameIniPath());
  scene->SetSideMaker([this, trace] { return new GameSidePanel(*this, trace); });
  return scene;
}

CMainFrame* CGameApp::MainFrame() const { return static_cast<CMainFrame*>(GetMainWnd()); }

void CGameApp::OnNetworkError() {
  // Once SetClosing has been called, the loss of the connection is expected and no longer reaches
  // the base class.
  if (closing_) return;
  MjAppBase::OnNetworkError();
}

// ---- Services ----

void CGameApp::AppendSystemNotice(const std::string& text) {
  AppendChatLine(" <z=qz系统通知> " + text + "\r\n");
}

std::string CGameApp::GetVoicePrefix(int chair) const {
  // A chair out of range or a seat with user id 0 counts as not female, so a prefix comes back for
  // any chair number.
  const PLAYER_RECORD* seat = chair >= 0 && chair < kChairs ? &Records().Seat(chair) : nullptr;
  bool female = seat && seat->userId != 0 && seat->value68 != 0;
  return VoicePrefix(female, settings_.nFangyan);
}

std::string CGameApp::GetTileVoiceName(int chair, int32_t tileCode) const {
  return TileVoiceName(GetVoicePrefix(chair), tileCode);
}

std::string CGameApp::GetActionVoiceName(int chair, const std::string& action) const {
  return ActionVoiceName(GetVoicePrefix(chair), action);
}

void CGameApp::SetAutoRefill(int32_t amount, int32_t on) {
  autoRefill_.nFixDeposit = amount;
  autoRefill_.bAutoFix = on;
  if (!WriteAutoRefill(GetUserSettingsPath(), autoRefill_))
    WriteDailyLog("CGameApp: the auto-refill setting could not be written");
}

void CGameApp::TakeForAutoRefill() {
  if (GameSidePanel* side = SidePanel()) side->TakeForAutoRefill();
}

void CGameApp::OpenTakeDeposit(int32_t amount) {
  if (GameSidePanel* side = SidePanel()) side->OpenTakeDepositWithAmount(amount);
}

int32_t CGameApp::OwnSilver() const {
  int chair = GetChairNo();
  if (chair < 0 || chair >= kChairs) return 0;
  return Records().Seat(chair).silver;
}

// Gives the silver missing up to the refill amount: an amount of 5000 with 3200 owned gives 1800.
// When refill is off or the amount is already reached, the result is false and out is left
// untouched. Without a valid chair OwnSilver is 0, so the whole amount counts as missing.
bool CGameApp::GetAutoRefillShortfall(int32_t& out) const {
  if (!autoRefill_.bAutoFix) return false;
  int32_t own = OwnSilver();
  if (autoRefill_.nFixDeposit <= own) return false;
  out = autoRefill_.nFixDeposit - own;
  return true;
}

void CGameApp::SetRechargePageUrl(const std::string& url) {
  // The address keeps the capacity of its 264-byte buffer; a longer one is cut.
  if (url.size() >= kRechargeUrlSize) {
    WriteDailyLog("CGameApp: recharge address of %zu bytes cut to %zu", url.size(), kRechargeUrlSize - 1);
    rechargeUrl_ = plat::GbkCut(url, kRechargeUrlSize - 1);
  } else {
    rechargeUrl_ = url;
  }
}

int32_t CGameApp::RoomMinimumSilver() const { return Records().Room().MinimumSilver(); }

int CGameApp::OnDiscard(const MjDiscardNotice& discard) {
  MjGame* view = GameView();
  return view ? view->OnDiscardNotice(discard) : 0;
}

int CGameApp::GetRechargeMoneyLevel() const { return RechargeMoneyLevel(RoomMinimumSilver()); }

int CGameApp::ToggleRechargeDialog() { return recharge_.Open(rechargeUrl_, GetRechargeMoneyLevel()); }

int32_t CGameApp::GetRechargeHallId() const { return Records().Room().HallId(); }

bool CGameApp::OpenRechargePage(const std::string& url) { return plat::OpenLink(url); }

void CGameApp::OnReplaySaved(const std::string& path) {
  // The path goes into chat markup, where its own characters could be read as tags, so the folder
  // and the file name are both escaped. The unescaped path is the one kept in replayFile_.
  std::string safe = EscapeMarkup(path);
  AppendSystemNotice(plat::FormatText("本局录像文件已保存到\r\n<url_text=%s, %s><c=255>\r\n",
                            EscapeMarkup(FolderOfPath(path)).c_str(), safe.c_str()));
  replayFile_ = path;
}

void CGameApp::OnWealthUpdated(const table_layout::WealthUpdate& wealth) {
  // An exchange activity's silver paid into this game to the own player.
  if (wealth.userId != GetUserId()) return;
  if (wealth.destination != table_layout::kPrizeIntoGame || wealth.currency != table_layout::kPrizeSilver ||
      wealth.amount <= 0)
    return;
  AppendSystemNotice(plat::FormatText("兑换活动银两<c=255>%d<>(两)已成功发放到游戏", wealth.amount));
}

// ---- Relief allowance ----

int CGameApp::QueryReliefConfig(ReliefConfig& config) {
  // Without the relief flag no request is sent, and the 0 returned stops the callers from reading
  // config. After a request, OnAllowanceConfig is told the result whether it succeeded or not.
  if (!info_.ReliefFlag()) return 0;
  std::string text;
  const int result = connection_.QueryReliefConfig(text, info_.ReliefId(), config);
  OnAllowanceConfig(result, text, config.value, config);
  return result;
}

// Spectators, an inactive configuration and a time outside the window are ruled out before the
// silver is looked at, which may cost a server request. Both ends of the window belong to it, and
// autoClaim is false on each early return.
bool CGameApp::IsReliefDue(const ReliefConfig& config, bool& autoClaim) {
  autoClaim = false;
  if (IsLookOn()) return false;
  if (config.active != 1) return false;
  int64_t now = Now();
  if (now < config.opensAt || now > config.closesAt) return false;
  return IsBelowReliefLine(config.threshold, autoClaim);
}

bool CGameApp::GetSafeBoxSilver(int32_t& silver) {
  // Only a successful reply is stored, so a failed query is tried again at the next call, while a
  // stored balance is returned without asking.
  if (!safeBox_) {
    std::string text;
    SafeBoxRecord box;
    if (!connection_.OpenSafeBox(text, box)) return false;
    safeBox_ = box;
  }
  silver = safeBox_->balance;
  return true;
}

// Own silver and safe box together must lie below the threshold. With a threshold of 1000, 30
// owned and 500 in the box are due and claimed automatically; 200 and 500 are due but left to the
// player; 30 and 990 are not due. The box is asked for only when the own silver alone is below the
// line, and the sum is taken in 64 bits so that it cannot overflow.
bool CGameApp::IsBelowReliefLine(int32_t threshold, bool& autoClaim) {
  autoClaim = false;
  int32_t own = OwnSilver();
  if (own >= threshold) return false;
  int32_t box = 0;
  if (!GetSafeBoxSilver(box)) return false;
  bool due = static_cast<int64_t>(own) + box < threshold;
  autoClaim = own < 50 && due;
  return due;
}

int CGameApp::ClaimRelief() {
  // The entered flag is set by OnRoundStart and cleared by OnRoundResult, so a claim goes to the
  // server only between rounds.
  if (IsEntered()) {
    ShowMessageBoard("亲，请在游戏结束后再来领取补助金哦~", 10, 52u, "cvf抱歉");
    return 0;
  }
  std::string text;
  int32_t result = 0;
  int outcome = connection_.ClaimRelief(text, info_.ReliefId(), 0, result);
  OnAllowanceClaim(outcome, text, 0, info_.ReliefId(), result);
  return outcome;
}

void CGameApp::CheckReliefAfterRound() {
  ReliefConfig config;
  bool autoClaim = false;
  // The && keeps IsReliefDue from running on a configuration that was not delivered.
  bool due = QueryReliefConfig(config) && IsReliefDue(config, autoClaim);
  if (due && autoClaim) ClaimRelief();
  ShowReliefOption(true, due);
}

void CGameApp::ShowReliefOption(bool flag, bool due) {
  // The state is kept even when there is no table view yet, so ReliefOptionShown can answer
  // without one.
  reliefShown_ = flag && due;
  if (MjGame* view = GameView()) view->ShowReliefButton(flag, due);
}

// ---- Handlers ----

void CGameApp::OnEnteredTable(const table_layout::KeptRecord& reply) {
  // The call names the base class because this class's OnTableHook65 leads back here; a plain call
  // would never end. The relief check comes last, since it needs the flag and id that
  // SetEnterValues stores.
  GameFrameApp::OnTableHook65(reply);
  autoRefill_ = ReadAutoRefill(GetUserSettingsPath());
  MjEnterFeatures features;
  if (layout::Result r = mj_layout::kEnterFeatures.Read(reply.bytes, features); r)
    info_.SetEnterValues(features);
  else
    WriteDailyLog("CGameApp: the enter reply carries no relief and lottery words (%s)", r.Reason().c_str());
  ShowReliefOptionAfterCheck();
}

void CGameApp::ShowReliefOptionAfterCheck() {
  bool due = false;
  // Here autoClaim is computed but dropped: entering a table or getting a new table record only
  // updates the button and never claims.
  if (!IsLookOn() && info_.ReliefFlag()) {
    ReliefConfig config;
    bool autoClaim = false;
    if (QueryReliefConfig(config)) due = IsReliefDue(config, autoClaim);
  }
  ShowReliefOption(info_.ReliefFlag() != 0, due);
}

std::string CGameApp::RoundStartLines() {
  std::string lines;
  int32_t elimination = GetMatchRound();
  // A match with a round number above 0 gets the elimination headline; everything else gets the
  // round number and the base stake, in silver or in points by the kind of room.
  if (IsMatchMode() && elimination > 0) {
    lines = plat::FormatText(" <c=%d><size=16>淘汰赛第%s轮\r\n", 255, ChineseNumeral(elimination).c_str());
  } else {
    bool silver = IsSilverRoom();
    lines = plat::FormatText("\r\n<size=12>【第%d局】%s：<c=255>%d<>两\r\n", info_.GetBoutCount(), silver ? "基础银" : "基础分",
                   silver ? info_.GetBaseSilver() : info_.GetBaseScore());
  }
  lines += plat::FormatText("         <size=12>庄家：%s\r\n", EscapeMarkup(GetSeatName(info_.GetBankerChair())).c_str());
  return lines;
}

// The start message has to be in info_ before the log line and the chat lines are made, as both
// read the round number and the banker from there.
void CGameApp::OnRoundStart(const MjStartMessage& start) {
  SetEntered();
  info_.NTF_GameStart(start);
  WriteDailyLog("CGameApp: round %d starts, banker chair %d, %d tiles in hand", info_.GetBoutCount(),
                info_.GetBankerChair(), info_.GetChairTileCount(GetChairNo()));
  if (!IsViewerMode()) {
    std::string lines = RoundStartLines();
    // The two lines go to the chat one by one, as the chat box takes them.
    size_t split = lines.rfind("         <size=12>");
    // The split searches from the end for the spaces and size tag that open the banker line in
    // RoundStartLines. The two literals must stay identical: without a match, split would be npos
    // and the second substr would throw.
    AppendChatLine(lines.substr(0, split));
    AppendChatLine(lines.substr(split));
  }
  // A spectator's table is cleared at every round start.
  if (MjGame* table = GameView()) table->OnRoundStart(start, IsLookOn() ? 1 : 0);
  if (auto* scene = dynamic_cast<GameScene*>(GetRootView())) scene->CollapseSidePanelOnSmallScreen();
}

std::string CGameApp::RoundResultLines() {
  const GameEndRecord& end = info_.EndRecord();
  std::string names;
  for (int chair = 0; chair < kChairs; ++chair) {
    // Several chairs may win one round; their names are joined, and an empty list is what turns
    // the headline into a drawn round.
    if (end.HuCount(chair) <= 0) continue;
    if (!names.empty()) names += "，";
    names += EscapeMarkup(GetSeatDisplayName(chair));
  }
  std::string lines = plat::FormatText("<size=12>【第%d局】%s\r\n", end.roundNumber,
                             names.empty() ? "流局" : ("胡牌：" + names).c_str());
  for (int chair = 0; chair < kChairs; ++chair) {
    int32_t total = end.SilverTotal(chair);
    // A total of 120 is written as +120 and 0 as +0; a negative one brings its own minus sign, so
    // its format has none.
    lines += plat::FormatText(total >= 0 ? "<size=12>%s：+%d两\r\n" : "<size=12>%s：%d两\r\n",
                    EscapeMarkup(GetSeatDisplayName(chair)).c_str(), total);
  }
  return lines;
}

// The order matters: clearing the flag lets ClaimRelief work again, and OnGameEnd fills the end
// record that the log and the chat lines read. The seats' counters are updated before the table
// view handles the result.
void CGameApp::OnRoundResult(const RoundResult& result) {
  ClearEntered();
  info_.OnGameEnd(result);
  // The seats' counters, wealth and the score history follow from the frame's part of the result.
  Records().OnRoundResult(result.platform);
  int winners = 0;
  for (int chair = 0; chair < kChairs; ++chair) winners += info_.EndRecord().HuCount(chair) > 0 ? 1 : 0;
  WriteDailyLog("CGameApp: round %d ends, %d winner(s)%s", info_.EndRecord().roundNumber, winners,
                info_.IsDrawnRound() ? ", drawn" : "");
  if (!IsViewerMode()) AppendChatLine(RoundResultLines());
  if (MjGame* table = GameView()) table->OnRoundResult(result);
}

void CGameApp::OnSessionEnd(const SessionEndNotice& end) {
  // A chair outside 0 to 3 gives an empty name instead of a seat lookup. Deductions are shown with
  // their sign turned, so -500 reads as 500.
  std::string name = end.chair >= 0 && end.chair < kChairs ? EscapeMarkup(GetSeatName(end.chair)) : std::string();
  // Negated in 64 bits: the words are the server's, the most negative one too.
  std::string text = end.forced ? plat::FormatText("%s 已经强行退出，游戏结束。(扣除%lld两,%lld分)", name.c_str(),
                                         -static_cast<long long>(end.silverDeducted),
                                         -static_cast<long long>(end.pointsDeducted))
                                : plat::FormatText("%s 已经离开，游戏结束。", name.c_str());
  ShowMessageBoard(text, 10, 48u, "cvf抱歉");
}

bool CGameApp::LotteryFor(const LotteryNotice& notice) const {
  return info_.LotteryFlag() != 0 && notice.userId == GetUserId();
}

// Counts the rounds played towards the next draw plus a full step for each draw remaining, capped
// at the day's total. With 5 rounds per draw, 3 draws a day, 7 rounds played and 1 draw remaining,
// it is min(15, 2 + 5) = 7; with 3 remaining it is min(15, 17) = 15. The 64-bit products are
// clamped before the result is narrowed.
int32_t CGameApp::LotteryProgress() {
  const LotteryRecord& l = info_.Lottery();
  const int64_t d = l.roundsPerDraw;
  if (d == 0) return 0;  // no step: nothing to divide by
  int64_t a = d * l.drawsPerDay;
  int64_t b = (l.roundsPlayed % d) + d * l.drawsRemaining;
  int64_t v = a < b ? a : b;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<int32_t>(v);
}

// The cast gives null both when there is no view yet and when the view is of another class, so
// callers need only one check.
MjGame* CGameApp::GameView() const { return dynamic_cast<MjGame*>(GameFrameApp::GetMainGameView()); }
GameSidePanel* CGameApp::SidePanel() const { return dynamic_cast<GameSidePanel*>(GameFrameApp::GetSubSystemView()); }

int CGameApp::OnLotteryState(const LotteryNotice& notice) {
  if (!LotteryFor(notice)) return 0;
  info_.UpdateLottery(notice);
  if (MjGame* view = GameView()) view->OnLotteryState(notice, LotteryProgress());
  return 1;
}

int CGameApp::OnLotteryStateUpdate(const LotteryNotice& notice) {
  // Besides being for the own user, the notice must match the user id kept in the lottery record,
  // so an update to a record that is not this user's is ignored.
  if (!LotteryFor(notice) || notice.userId != info_.Lottery().userId) return 0;
  info_.UpdateLottery2(notice);
  if (MjGame* view = GameView()) view->OnLotteryStateUpdate(notice, LotteryProgress());
  return 1;
}

int CGameApp::OnLotteryResult(const LotteryNotice& notice) {
  if (!LotteryFor(notice) || notice.userId != info_.Lottery().userId) return 0;
  info_.UpdateLottery2(notice);
  if (MjGame* view = GameView()) view->OnLotteryResult(notice, LotteryProgress());
  return 1;
}

void CGameApp::OnSpectatorTables(const table_layout::SpectatorEnter& reply) {
  // Seats are updated before the table record is handled, and a reply may carry either part
  // without the other; without a table the present one stays as it is.
  if (reply.seats) UpdateSeats(*reply.seats);
  if (!reply.table) return;
  MjTableRecord record;
  record.Assign(reply.table->bytes.data(), reply.table->bytes.size());
  OnTableInfo(record);
}

void CGameApp::OnTableInfo(const MjTableRecord& record) {
  // The table is emptied before the new record is kept; the rebuild from it
  // follows when the spectator's or the returning player's table is shown.
  if (MjGame* table = GameView()) table->ResetTable();
  info_.NTF_GameTableInfo(record);
  // Checked again here because OnTableInfo is also reached from a spectator's enter reply, not
  // only through OnEnteredTable.
  ShowReliefOptionAfterCheck();
}
