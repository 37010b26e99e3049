// The application's services: entering and leaving the table, the room
// tests, boards and the chat line, web pages, the ranking, the refreshes and
// the hooks that forward server answers to the root view.
#include <algorithm>
#include <cstring>

#include "engine/core/engine_log.h"
#include "engine/widgets/markup_escape.h"
#include "frame/app_web_pages.h"
#include "frame/game_frame_app.h"
#include "frame/game_frame_wnd.h"
#include "frame/main_game_view.h"
#include "frame/platform_helpers.h"
#include "platform/record_layout.h"
#include "net/body_layouts.h"
#include "platform/ini.h"
#include "platform/text.h"

namespace {

// A notice the frame view only shows, when there is a view.
void ShowOnView(GameFrameView* view, void (GameFrameView::*show)()) {
  if (view) (view->*show)();
}

// The pause before the window closes after a refused enter request.
constexpr uint32_t kEnterFailPauseMs = 2000;
// The notice line prefix of system notices and its longest line.
constexpr size_t kNoticeLineMax = 255;

std::string NoticeLine(const std::string& text) {
  std::string line = plat::FormatText(" <z=qz系统通知> <c=255>%s\r\n", EscapeMarkup(text).c_str());
  return plat::GbkCut(line, kNoticeLineMax);
}

// An enter request of either room kind. When it fails, its reason (or the
// frame's own text) stays on the wait box for a moment, then the window
// closes.
bool Enter(GameFrameApp& app, int (GameServerConnection::*request)(std::string&)) {
  GameServerConnection* conn = app.GetConnection();
  std::string text;
  if (!conn || ToRequestResult((conn->*request)(text)) != RequestResult::kOk) {
    if (text.empty()) text = "服务器未回应登入请求!";
    app.ShowWaitText(text, true);
    app.Pause(kEnterFailPauseMs);
    app.PostCloseWindow();
    return false;
  }
  app.ShowWaitText(nullptr, 0);
  return true;
}

// The own silver is below the least (below) or above the most the room
// allows: a board, and where the bank can be used the offer to move the
// difference through the input bar's safe box.
void OfferSilverTransfer(GameFrameApp& app, const SilverLimit& r, bool below) {
  if (!app.CanUseBank()) {
    if (below)
      app.ShowMessageBoard("对不起，您的银子不够啦！", 10, 48, "cvf没钱");
    else
      app.ShowMessageBoard("客官，您的银子也太多了，快去存起来吧！", 10, 48, "cvf财神");
    return;
  }
  RectScene* side = app.GetSubSystemView();
  GameObject* bar = side ? side->FindObjectByName("InputBar") : nullptr;
  if (!bar) return;
  EventRecord ok = InputBarSafeBox::Make(bar->GetId(), r.limit);
  const int64_t gap = below ? static_cast<int64_t>(r.limit) - r.carried : static_cast<int64_t>(r.carried) - r.limit;
  app.ShowConfirmBoard(plat::FormatText(below ? "本房间最少需携带银子%d两\r\n您只携带了%d两\r\n仍少了%d两,是否从保险箱划银？"
                                              : "本房间最多可携带银子%d两\r\n您携带了%d两\r\n仍超了%d两,是否将银子存入保险箱？",
                                        r.limit, r.carried, static_cast<int32_t>(gap)),
                       &ok, nullptr, 10, 53, "cvf财神");
}

}  // namespace

// ---------------------------------------------------------------------------
// Entering and leaving.

int GameFrameApp::EnterRoomSlot() { return matchMode_ ? EnterMatch() : EnterGameRoom(); }

int GameFrameApp::EnterGameRoom() {
  if (standalone_) return 1;
  if (!Enter(*this, &GameServerConnection::EnterGameRoom)) return 0;
  if (mainWindow_) mainWindow_->StartStatsTimer60();
  return 1;
}

int GameFrameApp::EnterMatch() {
  if (standalone_) return 1;
  return Enter(*this, &GameServerConnection::EnterMatchRoom) ? 1 : 0;
}

void GameFrameApp::QuitTable() {
  if (GameServerConnection* conn = GetConnection()) (void)conn->ReportPlayerQuit(GetUserId(), GetChairNo());
  CloseConnection();
}

void GameFrameApp::CloseConnection() {
  if (GameServerConnection* conn = GetConnection()) conn->Disconnect();
}

int32_t GameFrameApp::GetMatchId() const { return table_layout::ReadMatchTable(records_.MatchTable()).matchId; }
int32_t GameFrameApp::GetMatchRound() const {
  return table_layout::ReadMatchTable(records_.MatchTable()).eliminationRound;
}
std::string GameFrameApp::GetMatchText2() const { return records_.MatchAwardPage(); }

// ---------------------------------------------------------------------------
// Room tests.

bool GameFrameApp::CanUseBank() const {
  return !IsLookOn() && IsSilverRoom() && (GetRoomOptions() & room_bits::kSafeBox);
}

bool GameFrameApp::CanRequestForcedExit() const {
  return !(GetRoomOptions() & room_bits::kNoForcedExit) && GetExitRequestCount() < 2;
}

// ---------------------------------------------------------------------------
// Views.

MainGameView* GameFrameApp::GetMainGameView() const { return frameView_ ? frameView_->GetMainGameView() : nullptr; }
RectScene* GameFrameApp::GetSubSystemView() const { return frameView_ ? frameView_->GetSubSystemView() : nullptr; }

bool GameFrameApp::SendViewEvent(AppView view, int32_t eventId, intptr_t param1, intptr_t param2) {
  GameObject* target = nullptr;
  switch (view) {
    case AppView::kRoot: target = frameView_; break;
    case AppView::kSide: target = GetSubSystemView(); break;
    case AppView::kTable: target = GetMainGameView(); break;
  }
  if (!target) return false;
  (void)target->OnEvent(MakeEvent(target->GetId(), eventId, param1, param2));
  return true;
}

bool GameFrameApp::SendSideChildEvent(const char* child, int32_t eventId, intptr_t param1, intptr_t param2) {
  RectScene* side = GetSubSystemView();
  GameObject* target = side ? side->FindObjectByName(child) : nullptr;
  if (!target) return false;
  (void)target->OnEvent(MakeEvent(target->GetId(), eventId, param1, param2));
  return true;
}

// ---------------------------------------------------------------------------
// Boards and the chat line.

void GameFrameApp::ShowConfirmBoard(const std::string& text, const EventRecord* ok, const EventRecord* cancel,
                                    int seconds, uint32_t flags, const std::string& picture) {
  if (frameView_) frameView_->ShowConfirmBoard(text, ok, cancel, seconds, flags, picture);
}

void GameFrameApp::ShowMessageBoard(const std::string& text, int seconds, uint32_t flags,
                                    const std::string& picture) {
  if (frameView_) frameView_->ShowMessageBoard(text, seconds, flags, picture);
}

void GameFrameApp::ShowMessageBoardEx(const std::string& text, const std::string& link, int signFlag, int seconds,
                                      uint32_t flags, const std::string& picture, const std::string& okPicture,
                                      const std::string& cancelPicture) {
  if (frameView_)
    frameView_->ShowMessageBoardEx(text, link, signFlag, seconds, flags, picture, okPicture, cancelPicture);
}

void GameFrameApp::ShowSystemMessageBox(const std::string& text) {
  // An engine board: no nested loop runs under the frame lock.
  if (frameView_) frameView_->ShowPlainMessageBox(text);
}

int GameFrameApp::AppendChatLineResult(const std::string& markup) {
  RectScene* side = GetSubSystemView();
  if (!side) return 0;
  return side->OnEvent(SideChatLine::Make(side->GetId(), markup.c_str()));
}

void GameFrameApp::AppendChatLine(const std::string& markup) { (void)AppendChatLineResult(markup); }

// ---------------------------------------------------------------------------
// Web pages.

std::string GameFrameApp::UrlWaitText(const std::string& url) { return AppWebPages::UrlWaitText(url); }
void GameFrameApp::OpenUrl(const std::string& url, int signFlag) { pages_.OpenUrl(url, signFlag); }
void GameFrameApp::OnUrlOpened(UrlJob* job) { pages_.OnUrlOpened(job); }
std::string GameFrameApp::GetAdvertUrl() const { return pages_.GetAdvertUrl(); }
std::string GameFrameApp::GetPayUrl() const { return pages_.GetPayUrl(); }

// ---------------------------------------------------------------------------
// Ranking.

int GameFrameApp::SortRanking() {
  match_.SortRanking(GetUserId());
  if (RectScene* side = GetSubSystemView()) (void)side->OnEvent(MakeEvent(side->GetId(), FE_RANKING_SORTED));
  MainGameView* table = GetMainGameView();
  if (!table) return 0;
  return table->OnEvent(MakeEvent(table->GetId(), FE_RANKING_SORTED));
}

// ---------------------------------------------------------------------------
// Refreshes.

void GameFrameApp::RefreshAdvertBar() { (void)SendSideChildEvent("AdvertBar", FE_ADVERT_REFRESH, 0, 0); }
void GameFrameApp::RefreshUserList() { (void)SendSideChildEvent("UserListBar", FE_USERLIST_REFRESH, 0, 0); }
void GameFrameApp::ResetUserList() { (void)SendSideChildEvent("UserListBar", FE_USERLIST_RESET, 0, 0); }

// ---------------------------------------------------------------------------
// Hooks.

void GameFrameApp::OnTableHook65(const table_layout::KeptRecord&) {
  if (records_.OwnChair() == -1) records_.SetOwnIdentity(GetUserId(), 0, records_.OwnTable(), IsLookOn() ? 1 : 0);
  if (frameView_) frameView_->RelayEvent11();
}

void GameFrameApp::OnTableHook66() {
  if (records_.OwnChair() == -1) records_.SetOwnIdentity(GetUserId(), 0, records_.OwnTable(), IsLookOn() ? 1 : 0);
  SetEntered();
  if (frameView_) frameView_->RelayEvent12();
}

void GameFrameApp::OnTableHook67() {
  if (records_.OwnChair() == -1) records_.SetOwnIdentity(GetUserId(), 0, records_.OwnTable(), IsLookOn() ? 1 : 0);
  SetEntered();
  if (frameView_) frameView_->RelayEvent13();
}

void GameFrameApp::StopIdleStartCountdown() {
  if (MainGameView* table = GetMainGameView()) table->StopIdleTimer();
}

void GameFrameApp::OnMatchStartData(const table_layout::MatchStartNotice& notice) {
  if (records_.OwnChair() == -1) records_.SetOwnIdentity(GetUserId(), 0, records_.OwnTable(), IsLookOn() ? 1 : 0);
  // Match player 0 from the notice's player part and its next-rank points,
  // the state block kept; seat 0 is made from match player 0 at the own
  // table, the match id kept.
  MATCH_TABLE_RECORD head = records_.MatchTable();
  table_layout::MatchTable table = table_layout::ReadMatchTable(head);
  table.roomId = records_.Room().RoomId();
  table.tableNumber = records_.OwnTable();
  table.playerCount = 1;
  table_layout::WriteMatchTable(head, table);
  MATCH_PLAYER_RECORD player{};
  std::memcpy(player.bytes, notice.player.data(), notice.player.size());
  table_layout::MatchPlayer p = table_layout::ReadMatchPlayer(player);
  p.nextRankPoints = notice.nextRankPoints;
  table_layout::WriteMatchPlayer(player, p);
  (void)table_layout::kMatchState.Read(notice.state, match_.State());  // the whole block
  records_.SetMatchTable(head, {player});
  if (frameView_) frameView_->OnMatchStartData();
}

// The match notices that only show their picture on the frame view.
using View = GameFrameView;
void GameFrameApp::OnMatchSignUpFee(const std::optional<SignUpFee>& fee) {
  // The fee's kind (1 silver taels, 2 tongbao) and amount, when the reply carries it.
  if (fee) match_.SetSignUpFee(fee->kind, fee->amount);
  ShowOnView(frameView_, &View::ShowSignUpFee);
}
void GameFrameApp::OnMatchWashout() { ShowOnView(frameView_, &View::ShowWashout); }
void GameFrameApp::OnMatchStarted() { ShowOnView(frameView_, &View::ShowMatchStarted); }
void GameFrameApp::OnMatchEnd() { ShowOnView(frameView_, &View::ShowMatchEndBitmap); }
void GameFrameApp::OnMatchLate() { ShowOnView(frameView_, &View::ShowMatchLate); }
void GameFrameApp::OnMatchSystemCancel() { ShowOnView(frameView_, &View::ShowSystemCancel); }
void GameFrameApp::OnMatchSelfCancel() { ShowOnView(frameView_, &View::ShowSelfCancel); }
void GameFrameApp::OnMatchWaitSignUpCheck() { ShowOnView(frameView_, &View::ShowWaitSignUpCheck); }
void GameFrameApp::OnMatchSystemRejected() { ShowOnView(frameView_, &View::ShowSystemRejected); }

void GameFrameApp::OnSilverBelowMinimum(const SilverLimit& limit) { OfferSilverTransfer(*this, limit, true); }

void GameFrameApp::OnSilverAboveMaximum(const SilverLimit& limit) { OfferSilverTransfer(*this, limit, false); }

void GameFrameApp::OnAllowanceConfig(int result, const std::string& text, int32_t, const uint8_t*, size_t) {
  if (result) return;
  AppendChatLine(NoticeLine(text.empty() ? std::string("获取低保活动配置失败!") : text));
}

void GameFrameApp::OnAllowanceClaim(int result, const std::string& text, int32_t, int32_t, int32_t amount) {
  if (result) {
    ShowConfirmBoard(plat::FormatText("已赠送银子%d两到%s中!", amount, "游戏"), nullptr, nullptr, 10, 52, "cvf财神");
    return;
  }
  AppendChatLine(NoticeLine(text.empty() ? std::string("领取银子失败!") : text));
}
