#include "game/game_app.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/engine_log.h"
#include "engine/widgets/markup_escape.h"
#include "game/game_scene.h"
#include "game/game_views.h"
#include "game/mj_game.h"
#include "net/body_layouts.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/open_link.h"
#include "platform/window_registry.h"

namespace {

constexpr const char* kStandaloneGameName = "Pelvanu麻将";
constexpr const char* kLoopbackHost = "127.0.0.1";
// The room record's hall id, which the recharge page is signed with.
constexpr size_t kRoomHallId = 276;
// The room record's minimum silver, which picks the recharge amount level.
constexpr size_t kRoomMinimumSilver = 284;

int32_t WordOf(const uint8_t* body, size_t length, size_t offset) {
  plat::ByteReader r(body, length);
  if (!body || !r.Seek(offset) || !r.Has(4)) return 0;
  return r.I32();
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  return line;
}

}  // namespace

CGameApp::CGameApp()
    : MjAppBase(kGameCode, kDefaultPort, kVersionMajor, kVersionMinor),
      connection_(this, &keys_),
      sink_(this),
      info_(this) {
  safeBox_.fill(0);
  safeBox_[0] = -1;
  connection_.SetLastNotification(&sink_.Last());
  SetSidePanelHost(&panelHost_);
  SetPanelServices(&panelServices_);
}

CGameApp::~CGameApp() {
  // The window's views and panels use the game's objects: they go first.
  if (CGameFrameWnd* window = GetMainWnd()) window->DestroyWindow();
  if (GetSidePanelHost() == &panelHost_) SetSidePanelHost(nullptr);
  if (GetPanelServices() == &panelServices_) SetPanelServices(nullptr);
}

std::string CGameApp::ViewerFile(const std::string& commandLine) {
  std::string arg = commandLine;
  if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') arg = arg.substr(1, arg.size() - 2);
  if (arg.empty() || arg.find('|') != std::string::npos) return {};
  struct stat st;
  if (stat(plat::NativePath(arg).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return arg;
}

void CGameApp::ReadSettings() { settings_ = ReadGameSettings(GetGameIniPath()); }

void CGameApp::SetStartRecord(const uint8_t* header, size_t headerLength, const uint8_t* table, size_t tableLength) {
  HallCommandLine line;
  line.reserved = 1;
  line.gameId = kStandaloneGameId;
  line.serverHost = kLoopbackHost;
  line.gameName = kStandaloneGameName;
  if (header) {
    line.gameId = WordOf(header, headerLength, 16);
    line.userId = WordOf(header, headerLength, 68);
    line.chair = WordOf(header, headerLength, 72);
    plat::ByteReader r(header, headerLength);
    if (r.Seek(6)) {
      std::string code = r.FixedText(std::min<size_t>(r.Remaining(), 10));
      if (!code.empty()) line.gameName = code;
    }
  }
  if (table) {
    line.roomId = WordOf(table, tableLength, 0);
    line.tableNumber = WordOf(table, tableLength, 4);
    uint8_t* record = info_.GetTableRecord();
    const size_t from[4] = {28, 32, 56, 60};
    const size_t to[4] = {offsetof(MJ_START_DATA, nBoutCount), offsetof(MJ_START_DATA, nBanker),
                          offsetof(MJ_START_DATA, nBaseScore), offsetof(MJ_START_DATA, nBaseSilver)};
    for (int i = 0; i < 4; ++i) {
      int32_t v = WordOf(table, tableLength, from[i]);
      std::memcpy(record + to[i], &v, 4);
    }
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
  if (IsStandalone()) SetStartRecord(nullptr, 0, nullptr, 0);
  if (const char* path = std::getenv(kPacketKeyVariable); path && *path) {
    std::string why;
    if (!keys_.Load(path, &why)) WriteDailyLog("CGameApp: %s", why.c_str());
  }
  if (!MjAppBase::InitInstance(commandLine)) return false;
  if (!CreateMainWindow()) return false;
  if (IsViewerMode()) {
    SetPlayerCount(kChairs);
    plat::PostMessage(GetMainWindow(), WM_ENTER_TABLE, 0, 0);
  }
  return true;
}

int CGameApp::ExitInstance() {
  if (!SaveGameSettings()) WriteDailyLog("CGameApp: the game settings could not be written to %s", GetGameIniPath().c_str());
  return MjAppBase::ExitInstance();
}

CGameFrameWnd* CGameApp::MakeMainWindow() { return new CMainFrame(this, frameLimit_, screenshot_); }

GameFrameView* CGameApp::CreateFrameView(int) {
  // The game's scene: its packs, the game's table view and the side panel.
  auto* scene = new GameScene(this);
  scene->SetTableMaker([this] {
    MainGameView* view = MakeGameTableView(this, &info_, this, replayFile_);
    if (auto* game = dynamic_cast<MjGame*>(view)) game->SetLotteryRecord(&info_.Lottery());
    return view;
  });
  const bool trace = ViewEventTraceOn(GetGameIniPath());
  scene->SetSideMaker([trace] { return new GameSubSystem(trace); });
  return scene;
}

CMainFrame* CGameApp::MainFrame() const { return static_cast<CMainFrame*>(GetMainWnd()); }

void CGameApp::OnNetworkError() {
  if (closing_) return;
  MjAppBase::OnNetworkError();
}

// ---- Services ----

void CGameApp::AppendSystemNotice(const std::string& text) {
  AppendChatLine(" <z=qz系统通知> " + text + "\r\n");
}

std::string CGameApp::GetVoicePrefix(int chair) const {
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

int32_t CGameApp::OwnSilver() const {
  int chair = GetChairNo();
  if (chair < 0 || chair >= kChairs) return 0;
  return Records().Seat(chair).silver;
}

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
    rechargeUrl_ = CutGbk(url, kRechargeUrlSize - 1);
  } else {
    rechargeUrl_ = url;
  }
}

int CGameApp::GetRechargeMoneyLevel() const { return RechargeMoneyLevel(Records().Room().Int(kRoomMinimumSilver)); }

int CGameApp::ToggleRechargeDialog() { return recharge_.Open(rechargeUrl_, GetRechargeMoneyLevel()); }

int32_t CGameApp::GetRechargeHallId() const { return Records().Room().Int(kRoomHallId); }

bool CGameApp::OpenRechargePage(const std::string& url) { return plat::OpenLink(url); }

void CGameApp::OnReplaySaved(const std::string& path) {
  std::string safe = EscapeMarkup(path);
  AppendSystemNotice(Printf("本局录像文件已保存到\r\n<url_text=%s, %s><c=255>\r\n",
                            EscapeMarkup(FolderOfPath(path)).c_str(), safe.c_str()));
  replayFile_ = path;
}

void CGameApp::OnWealthUpdated(const uint8_t* record, size_t length) {
  if (WordOf(record, length, 0) != GetUserId() || length < 36) return;
  if (WordOf(record, length, 4) != 2 || WordOf(record, length, 8) != 0) return;
  int32_t amount = WordOf(record, length, 32);
  if (amount <= 0) return;
  AppendSystemNotice(Printf("兑换活动银两<c=255>%d<>(两)已成功发放到游戏", amount));
}

// ---- Relief allowance ----

int CGameApp::QueryReliefConfig(uint8_t (&config)[124]) {
  if (!info_.ReliefFlag()) return 0;
  std::string text;
  int result = connection_.QueryReliefConfig(text, info_.ReliefId(), config);
  OnAllowanceConfig(result, text, WordOf(config, sizeof(config), 4), config, sizeof(config));
  return result;
}

bool CGameApp::IsReliefDue(const uint8_t (&config)[124], bool& autoClaim) {
  autoClaim = false;
  if (IsLookOn()) return false;
  if (WordOf(config, sizeof(config), 72) != 1) return false;
  int64_t now = Now();
  if (now < WordOf(config, sizeof(config), 64) || now > WordOf(config, sizeof(config), 68)) return false;
  return IsBelowReliefLine(WordOf(config, sizeof(config), 80), autoClaim);
}

bool CGameApp::GetSafeBoxSilver(int32_t& silver) {
  if (safeBox_[0] == -1) {
    std::string text;
    uint8_t out[32] = {};
    if (!connection_.OpenSafeBox(text, out)) return false;
    for (int i = 0; i < 8; ++i) safeBox_[i] = WordOf(out, sizeof(out), 4 * i);
  }
  silver = safeBox_[1];
  return true;
}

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

void CGameApp::ClaimRelief() {
  if (IsEntered()) {
    ShowMessageBoard("亲，请在游戏结束后再来领取补助金哦~", 10, 52u, "cvf抱歉");
    return;
  }
  std::string text;
  int32_t result = 0;
  int outcome = connection_.ClaimRelief(text, info_.ReliefId(), 0, result);
  OnAllowanceClaim(outcome, text, 0, info_.ReliefId(), result);
}

void CGameApp::CheckReliefAfterRound() {
  uint8_t config[124] = {};
  bool autoClaim = false;
  bool due = QueryReliefConfig(config) && IsReliefDue(config, autoClaim);
  if (due && autoClaim) ClaimRelief();
  ShowReliefOption(true, due);
}

void CGameApp::ShowReliefOption(bool flag, bool due) { reliefShown_ = flag && due; }

// ---- Handlers ----

void CGameApp::OnEnteredTable(const uint8_t* reply, size_t length) {
  GameFrameApp::OnTableHook65(reply, length);
  autoRefill_ = ReadAutoRefill(GetUserSettingsPath());
  info_.SetEnterValues(reply, length);
  bool due = false;
  if (!IsLookOn() && info_.ReliefFlag()) {
    uint8_t config[124] = {};
    bool autoClaim = false;
    if (QueryReliefConfig(config)) due = IsReliefDue(config, autoClaim);
  }
  ShowReliefOption(info_.ReliefFlag() != 0, due);
}

std::string CGameApp::RoundStartLines() {
  std::string lines;
  int32_t elimination = GetMatchRound();
  if (IsMatchMode() && elimination > 0) {
    lines = Printf(" <c=%d><size=16>淘汰赛第%s轮\r\n", 255, ChineseNumeral(elimination).c_str());
  } else {
    bool silver = IsSilverRoom();
    lines = Printf("\r\n<size=12>【第%d局】%s：<c=255>%d<>两\r\n", info_.GetBoutCount(), silver ? "基础银" : "基础分",
                   silver ? info_.GetBaseSilver() : info_.GetBaseScore());
  }
  lines += Printf("         <size=12>庄家：%s\r\n", EscapeMarkup(GetSeatName(info_.GetBankerChair())).c_str());
  return lines;
}

void CGameApp::OnRoundStart(const uint8_t* body, size_t length) {
  SetEntered();
  info_.NTF_GameStart(body, length);
  WriteDailyLog("CGameApp: round %d starts, banker chair %d, %d tiles in hand", info_.GetBoutCount(),
                info_.GetBankerChair(), info_.GetChairTileCount(GetChairNo()));
  if (!IsViewerMode()) {
    std::string lines = RoundStartLines();
    // The two lines go to the chat one by one, as the chat box takes them.
    size_t split = lines.rfind("         <size=12>");
    AppendChatLine(lines.substr(0, split));
    AppendChatLine(lines.substr(split));
  }
  if (auto* scene = dynamic_cast<GameScene*>(GetRootView())) scene->CollapseSidePanelOnSmallScreen();
}

std::string CGameApp::RoundResultLines() {
  const GameEndRecord& end = info_.EndRecord();
  std::string names;
  for (int chair = 0; chair < kChairs; ++chair) {
    if (end.HuCount(chair) <= 0) continue;
    if (!names.empty()) names += "，";
    names += EscapeMarkup(GetSeatDisplayName(chair));
  }
  std::string lines = Printf("<size=12>【第%d局】%s\r\n", end.Word(game_end::kRoundNumber),
                             names.empty() ? "流局" : ("胡牌：" + names).c_str());
  for (int chair = 0; chair < kChairs; ++chair) {
    int32_t total = end.SilverTotal(chair);
    lines += Printf(total >= 0 ? "<size=12>%s：+%d两\r\n" : "<size=12>%s：%d两\r\n",
                    EscapeMarkup(GetSeatDisplayName(chair)).c_str(), total);
  }
  return lines;
}

void CGameApp::OnRoundResult(const uint8_t* body, size_t length) {
  ClearEntered();
  info_.OnGameEnd(body, length);
  // The seats' counters, wealth and the score history follow from the frame's part of the result.
  (void)Records().OnRoundResult(body, length);
  int winners = 0;
  for (int chair = 0; chair < kChairs; ++chair) winners += info_.EndRecord().HuCount(chair) > 0 ? 1 : 0;
  WriteDailyLog("CGameApp: round %d ends, %d winner(s)%s", info_.EndRecord().Word(game_end::kRoundNumber), winners,
                info_.IsDrawnRound() ? ", drawn" : "");
  if (!IsViewerMode()) AppendChatLine(RoundResultLines());
}

void CGameApp::OnSessionEnd(const uint8_t* body, size_t length) {
  int32_t chair = WordOf(body, length, 4);
  bool forced = WordOf(body, length, 8) != 0;
  std::string name = chair >= 0 && chair < kChairs ? EscapeMarkup(GetSeatName(chair)) : std::string();
  // Negated in 64 bits: the words are the server's, the most negative one too.
  std::string text = forced ? Printf("%s 已经强行退出，游戏结束。(扣除%lld两,%lld分)", name.c_str(),
                                     -static_cast<long long>(WordOf(body, length, 24)),
                                     -static_cast<long long>(WordOf(body, length, 20)))
                            : Printf("%s 已经离开，游戏结束。", name.c_str());
  ShowMessageBoard(text, 10, 48u, "cvf抱歉");
}

bool CGameApp::LotteryFor(const uint8_t* body, size_t length) {
  return info_.LotteryFlag() != 0 && WordOf(body, length, 0) == GetUserId() && length >= 4;
}

int32_t CGameApp::LotteryProgress() {
  LotteryRecord& l = info_.Lottery();
  int64_t w1 = l.Word(4), w2 = l.Word(8), w3 = l.Word(12), w4 = l.Word(16);
  int64_t d = w3;
  if (d == 0) return 0;  // no step: nothing to divide by
  int64_t a = d * w4;
  int64_t b = (w2 % d) + d * w1;
  int64_t v = a < b ? a : b;
  if (v > INT32_MAX) v = INT32_MAX;
  if (v < INT32_MIN) v = INT32_MIN;
  return static_cast<int32_t>(v);
}

MjGame* CGameApp::GameView() const { return dynamic_cast<MjGame*>(GameFrameApp::GetMainGameView()); }

int CGameApp::OnLotteryState(const uint8_t* body, size_t length) {
  if (!LotteryFor(body, length)) return 0;
  info_.UpdateLottery(body, length);
  if (MjGame* view = GameView()) view->OnLotteryState(body, length, LotteryProgress());
  return 1;
}

int CGameApp::OnLotteryStateUpdate(const uint8_t* body, size_t length) {
  if (!LotteryFor(body, length) || WordOf(body, length, 0) != info_.Lottery().Word(0)) return 0;
  info_.UpdateLottery2(214101, body, length);
  if (MjGame* view = GameView()) view->OnLotteryStateUpdate(body, length, LotteryProgress());
  return 1;
}

int CGameApp::OnLotteryResult(const uint8_t* body, size_t length) {
  if (!LotteryFor(body, length) || WordOf(body, length, 0) != info_.Lottery().Word(0)) return 0;
  info_.UpdateLottery2(214102, body, length);
  if (MjGame* view = GameView()) view->OnLotteryResult(body, length, LotteryProgress());
  return 1;
}

void CGameApp::OnSpectatorTables(const uint8_t* body, size_t length) {
  if (!body || length == 0) return;
  size_t offset = 0;
  if (RoomOptionBit3() && !IsLookOn()) {
    UpdateSeats(body, length);
    int32_t count = WordOf(body, length, 8);
    uint64_t at = kSpectatorEnterEntries + kTableEntryStride * static_cast<uint64_t>(static_cast<uint32_t>(count));
    if (count < 0 || at > length) {
      WriteDailyLog("CGameApp: spectator enter body of %zu bytes names %d entries; dropped", length, count);
      return;
    }
    offset = static_cast<size_t>(at);
  }
  OnTableInfo(body + offset, length - offset);
}

void CGameApp::OnTableInfo(const uint8_t* record, size_t length) {
  // The table is emptied before the new record is kept; the rebuild from it
  // follows when the spectator's or the returning player's table is shown.
  if (MjGame* table = GameView()) table->ResetTable();
  info_.NTF_GameTableInfo(record, length);
  bool due = false;
  if (!IsLookOn() && info_.ReliefFlag()) {
    uint8_t config[124] = {};
    bool autoClaim = false;
    if (QueryReliefConfig(config)) due = IsReliefDue(config, autoClaim);
  }
  ShowReliefOption(info_.ReliefFlag() != 0, due);
}
