/*
 * Answers the side panel's questions and carries out its requests on the running game application.
 * Most calls pass straight through to the application or its records, and nothing is cached here,
 * so the panel sees the values of the moment. The rest adds bounds checks on record access, turns
 * match data into the panel's own structures, and does nothing or returns 0 when the window, root
 * view, connection or notify sink is absent. Safe box and quick-set requests go on to the
 * functions of app_safe_box.
 */
#include "panels/app_side_panel_host.h"

#include <cstdlib>
#include <cstring>

#include "frame/game_frame_app.h"
#include "frame/game_frame_view.h"
#include "frame/game_frame_wnd.h"
#include "frame/platform_helpers.h"
#include "net/body_layouts.h"
#include "panels/app_safe_box.h"
#include "panels/screenshot.h"
#include "platform/clipboard.h"
#include "platform/ini.h"

namespace {

// The complaint page's host unless VONU_SERVICE_HOST names another.
constexpr const char* kDefaultServiceHost = "http://service.localhost/";
// Seats and spectator slots of the application's tables.
constexpr int kSeats = 8, kSpectators = 64;

}  // namespace

int32_t AppSidePanelHost::GetUserId() const { return app_.GetUserId(); }
int32_t AppSidePanelHost::GetRoomId() const { return app_.GetRoomId(); }
int32_t AppSidePanelHost::GetTableNo() const { return app_.GetTableNo(); }
int32_t AppSidePanelHost::GetChairNo() const { return app_.GetChairNo(); }
int32_t AppSidePanelHost::GetGameId() const { return app_.GetGameId(); }
int AppSidePanelHost::GetChairCount() const { return app_.GetChairCount(); }
bool AppSidePanelHost::IsLookOn() const { return app_.IsLookOn(); }
bool AppSidePanelHost::IsMatchMode() const { return app_.IsMatchMode(); }
bool AppSidePanelHost::IsSilverRoom() const { return app_.IsSilverRoom(); }
bool AppSidePanelHost::RoomOptionBit3() const { return app_.RoomOptionBit3(); }
bool AppSidePanelHost::CanUseBank() const { return app_.CanUseBank(); }
bool AppSidePanelHost::IsStandalone() const { return app_.IsStandalone(); }
bool AppSidePanelHost::IsEntered() const { return app_.IsEntered(); }
std::string AppSidePanelHost::GetSiteName() const { return app_.GetSiteName(); }
std::string AppSidePanelHost::GetGroupName() const { return app_.GetGroupName(); }
uint32_t AppSidePanelHost::GetPlayerViewHeaderColor() const { return app_.GetPlayerViewHeaderColor(); }
uint32_t AppSidePanelHost::GetPlayerViewTextColor() const { return app_.GetPlayerViewTextColor(); }

// The environment is read on each call. A variable that is set but empty counts as not set and
// gives the default host.
std::string AppSidePanelHost::GetServiceHost() const {
  const char* env = std::getenv("VONU_SERVICE_HOST");
  return env && *env ? std::string(env) : std::string(kDefaultServiceHost);
}

std::string AppSidePanelHost::GetGameIniPath() const { return app_.GetGameIniPath(); }
std::string AppSidePanelHost::GetAdvertUrl() const { return app_.GetAdvertUrl(); }
// Read from the [ADVERT] section of the game's ini file at each call, unlike the advert address,
// which the application supplies.
std::string AppSidePanelHost::GetShopUrl() const {
  return plat::GetPrivateProfileString("ADVERT", "Shop", "", app_.GetGameIniPath());
}
uint32_t AppSidePanelHost::GetAdvHeaderColor() const { return app_.GetAdvHeaderColor(); }
uint32_t AppSidePanelHost::GetAdvTextColor() const { return app_.GetAdvTextColor(); }
uint32_t AppSidePanelHost::GetAdvBkColor() const { return app_.GetAdvBkColor(); }
uint32_t AppSidePanelHost::GetAdvGridColor() const { return app_.GetAdvGridColor(); }
// The score history comes from the application's records. ringPlace and chair are passed on
// unchecked, so the caller must keep them in range.
int AppSidePanelHost::GetScoreRoundCount() const { return app_.Records().ScoreRoundCount(); }
int32_t AppSidePanelHost::GetScoreTotal(int chair) const { return app_.Records().ScoreTotal(chair); }
int32_t AppSidePanelHost::GetScoreValue(int ringPlace, int chair) const {
  return app_.Records().Score(ringPlace, chair);
}

std::string AppSidePanelHost::GetUserName(int32_t id) const { return app_.GetUserName(id); }
std::string AppSidePanelHost::GetUserDisplayName(int32_t id) const { return app_.GetUserDisplayName(id); }
bool AppSidePanelHost::IsMemberUser(int32_t id) const { return app_.Records().IsMemberUser(id); }
bool AppSidePanelHost::IsAdminUser(int32_t id) const { return app_.Records().IsAdminUser(id); }
bool AppSidePanelHost::IsSpectatorUser(int32_t id) const { return app_.Records().IsSpectatorUser(id); }
int AppSidePanelHost::GetUserChair(int32_t id) const { return app_.GetUserChair(id); }
bool AppSidePanelHost::IsSeatOccupied(int chair) const { return app_.IsSeatOccupied(chair); }

// Valid chairs are 0 to 7; -1 or 8 gives null. Within the range the pointer is never null, also
// for an empty seat, so a caller tests the record or IsSeatOccupied to learn whether somebody sits
// there. It points into the application's own table, which EmptySeat relies on.
const PLAYER_RECORD* AppSidePanelHost::SeatRecord(int chair) const {
  if (chair < 0 || chair >= kSeats) return nullptr;
  return &app_.Records().Seat(chair);
}

// The same rule as for seats, with 0 to 63 as the valid range: index 63 gives a record, 64 gives
// null.
const PLAYER_RECORD* AppSidePanelHost::SpectatorRecord(int index) const {
  if (index < 0 || index >= kSpectators) return nullptr;
  return &app_.Records().Spectator(index);
}

void AppSidePanelHost::RemoveSpectator(int32_t id) {
  // The record goes, and the table's spectator count with it.
  (void)app_.Records().RemoveSpectator(id);
}

// The leading :: picks the free function. Without it the name would find this member, which would
// call itself without end.
std::string AppSidePanelHost::GetWealthTitle(int32_t silver) const { return ::GetWealthTitle(silver); }

std::string AppSidePanelHost::GetCharacterImage(int characterId, int sizeClass) const {
  std::string out;
  GetCharacterImagePath(out, characterId, sizeClass);
  return out;
}

bool AppSidePanelHost::IsMatchStarted() const { return app_.IsMatchStarted(); }

// Returns -1 for a user who is not in the match, which keeps that case apart from a player whose
// count is 0.
int AppSidePanelHost::GetMatchGamesPlayed(int32_t id) const {
  const MATCH_PLAYER_RECORD* r = app_.FindMatchPlayer(id);
  // The games played that the panel shows are the match player's wins in
  // this match.
  return r ? table_layout::ReadMatchPlayer(*r).matchWins : -1;
}

std::string AppSidePanelHost::GetMatchTitle() const { return app_.GetMatchTitle(); }

// Copies the ranking in the application's order, eliminated players included; only the remaining
// count leaves them out. Three entries with out flags 0, 1 and 0 give three rows and add 2 to
// remaining. The score is taken from the entry's points and the rank from its value field.
MatchStandings AppSidePanelHost::GetMatchStandings() const {
  MatchStandings out;
  for (const auto& e : app_.Ranking()) {
    const notify_layout::RankingEntry f = e.Fields();
    const MatchScoreEntry m{.userId = f.userId, .score = f.points, .rank = f.value, .state = f.state,
                            .outFlag = f.outFlag, .nickname = f.nickname};
    // Still in the match: not eliminated.
    if (m.outFlag == 0) ++out.remaining;
    out.entries.push_back(m);
  }
  out.qualifyingZone = app_.IsRankingMarked();
  out.qualifyingCount = app_.GetRankingMarkCount();
  return out;
}

void AppSidePanelHost::AppendChatLine(const std::string& markup) { app_.AppendChatLine(markup); }
int AppSidePanelHost::HandleChatCommand(const std::string& text) { return app_.HandleChatCommand(text); }
void AppSidePanelHost::ClearScoreRows() { app_.Records().ClearScoreRows(); }

// The seat is recognised by its address, not by its contents, so the caller must pass the
// reference it got from SeatRecord; a copy matches no chair and nothing is cleared. The search
// through MutableSeat is needed because the panel holds the record as const. All bytes become
// zero, so whatever must still be shown about the player has to be read before this call.
void AppSidePanelHost::EmptySeat(const PLAYER_RECORD& seat) {
  for (int chair = 0; chair < kSeats; ++chair)
    if (PLAYER_RECORD* s = app_.Records().MutableSeat(chair); s == &seat) std::memset(s, 0, sizeof *s);
}

void AppSidePanelHost::StartNoticeDownload() {
  if (CGameFrameWnd* wnd = app_.GetMainWnd()) wnd->StartNoticeDownload();
}

// This and the three requests below return 0 without a connection and otherwise hand back the
// connection's own result.
int AppSidePanelHost::SendChat(const std::string& text) {
  GameServerConnection* c = app_.GetConnection();
  return c ? c->SendChat(text) : 0;
}

int AppSidePanelHost::CallPlayer(int32_t id) {
  GameServerConnection* c = app_.GetConnection();
  return c ? c->CallPlayer(id) : 0;
}

int AppSidePanelHost::SetLookOnAllowed(int32_t id, int allow) {
  GameServerConnection* c = app_.GetConnection();
  return c ? c->SetLookOnAllowed(id, allow) : 0;
}

int AppSidePanelHost::RequestPlayerDetails(int32_t id) {
  GameServerConnection* c = app_.GetConnection();
  return c ? c->Request201230(id) : 0;
}

// Feeds a call made by the own user into the handler for calls relayed by the server, so both are
// shown by the same code. The own user, room, table and chair fill the caller's fields, and the
// called player goes into otherUser and otherChair. The body must be written with the kCall layout
// because OnPlayerCall receives raw bytes and a size.
void AppSidePanelHost::ShowCallLocally(int32_t calledUserId, int calledChair) {
  ServerNotifySink* sink = app_.GetNotifySink();
  if (!sink) return;
  // The body of the call request that went out, as the server relays it.
  RequestFields call;
  call.userId = app_.GetUserId();
  call.roomId = app_.GetRoomId();
  call.tableNo = app_.GetTableNo();
  call.chairNo = app_.GetChairNo();
  call.otherUser = calledUserId;
  call.otherChair = calledChair;
  const std::vector<uint8_t> body = request_layout::kCall.Write(call);
  sink->OnPlayerCall(body.data(), body.size());
}

void AppSidePanelHost::AskHallOpenUrl(const std::string& url, int value) { app_.AskHallOpenUrl(url, value); }

void AppSidePanelHost::ShowPlayerCardAtCursor(int32_t id) {
  if (GameFrameView* root = app_.GetRootView()) root->ShowPlayerCardAtCursor(id, 1);
}

bool AppSidePanelHost::SetClipboardText(const std::string& gbk) { return plat::SetClipboardText(gbk); }
void AppSidePanelHost::SaveScreenshot(const SceneObject* anyObject) {
  // The notice is written whatever the capture gave.
  app_.AppendChatLine(ScreenshotChatLine(TakeScreenshot(anyObject, app_.GetGameCode(), app_.GetUserId())));
}
// The board's pointer is dropped here and below, so the panel does not learn whether a board was
// opened.
void AppSidePanelHost::OpenSafeBox() { OpenSafeBoxBoards(&app_); }
void AppSidePanelHost::OpenQuickSetDialog() { OpenSetDepositDlg(&app_); }
// As with GetWealthTitle, :: reaches past the member of the same name to the free function in
// app_safe_box, which also takes the application.
void AppSidePanelHost::QuickSetSilver(int32_t target) { ::QuickSetSilver(&app_, target); }
void AppSidePanelHost::ShowKeypad(int32_t challenge, int32_t mode) { ShowSafeBoxKeypad(&app_, challenge, mode); }
int32_t AppSidePanelHost::TakeKeypadResponse() { return ::TakeKeypadResponse(&app_); }
void AppSidePanelHost::QuickSetKeypadDone(int32_t response) { ::QuickSetKeypadDone(&app_, response); }

// Copies the amounts in their stored order, so an index in the result is the same index in the
// user's set.
std::vector<int32_t> AppSidePanelHost::LoadFixDeposit() {
  const FixDepositAmounts amounts = ::LoadFixDeposit(&app_);
  return std::vector<int32_t>(amounts.values.begin(), amounts.values.end());
}
