/*
 * Turns the server's notifications into changes of the application's records, chat lines, message
 * boards and events for the views. Dispatch is the way in: it checks the body against a table of
 * least lengths and passes it to the handler for its code. A handler decodes the bytes into a
 * local struct, then calls app_ and, where the screen is concerned, the frame view, which may be
 * absent and is tested for null. The result is 1 when a notification was handled and 0 when it was
 * dropped, ignored or unknown. Where a handler both stores data and tells a view, the storing
 * comes first.
 */
#include "net/server_notify_sink.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/drop_log.h"
#include "engine/core/engine_log.h"
#include "engine/widgets/markup_escape.h"
#include "net/body_layouts.h"
#include "net/notify_codes.h"
#include "net/table_bodies.h"
#include "platform/text.h"

// OnTableScores copies whole records between the struct and the layout code, so the two sizes have
// to agree.
static_assert(notify_layout::kMatchPlayerRecordSize == sizeof(MATCH_PLAYER_RECORD));

// A body longer than needed passes; a shorter one is logged with both sizes. Codes without a least
// length come with needed = 0 and pass even when empty.
bool ServerNotifySink::Need(int32_t code, size_t length, size_t needed) const {
  if (length >= needed) return true;
  WriteDropLog(code, "ServerNotifySink: notification %d with %zu bytes (needs %zu) dropped", code, length, needed);
  return false;
}

// Without a main window the text is silently dropped; the calling handlers still return 1.
void ServerNotifySink::Board(const std::string& text, int seconds, uint32_t flags, const std::string& picture) {
  if (app_->HasMainWindow()) app_->ShowMessageBoard(text, seconds, flags, picture);
}

// Until the application has entered, seat changes are taken; after that the room option bit has to
// allow them. On false, OnPlayerSeated and OnPlayerLeft return 0 and leave the seats alone.
bool ServerNotifySink::SeatChangesApply() const {
  return !app_->IsEntered() || (app_->GetRoomOptions() & room_bits::kSeatChangesWhileEntered);
}

std::string ServerNotifySink::Name(int32_t userId) const { return app_->GetUserName(userId); }

// Notes just the size of the body, not its address or content, so last_ stays valid after the
// buffer is gone.
void ServerNotifySink::RecordLast(int32_t code, const uint8_t* body, size_t length, uint32_t tick) {
  last_.code = code;
  last_.subId = 0;
  last_.length = static_cast<int32_t>(length);
  last_.tick = tick;
}

namespace {

// The least body of each code whose handler reads one, from its layout.
struct CodeMinimum {
  int32_t code;
  size_t minimum;
};
// For bodies with a list the row covers the fixed head; the handler checks the entries against the
// count. Codes whose handler ignores the body, or copes with a short one, have no row. A new
// handler that reads a fixed body needs a row here.
const CodeMinimum kMinimumLengths[] = {
    {NOTIFY_PLAYER_CALL, notify_layout::kPlayerCall.size},
    {NOTIFY_ADVERT_TEXT, notify_layout::kAdvertText.size},
    {NOTIFY_CHAT_MESSAGE, notify_layout::kPlayerChat.size},
    {NOTIFY_CHAT_MESSAGE2, notify_layout::kChatMessage.size},
    {NOTIFY_211900, notify_layout::kAmuletSkill.size},
    {NOTIFY_211920, notify_layout::kTableNotice.size},
    {NOTIFY_LOTTERY_BROADCAST, notify_layout::kLotteryBroadcast.size},
    {RESULT_ERROR_TEXT, notify_layout::kServerText.size},
    {NOTIFY_TASK_AWARD_FAILED, notify_layout::kTaskAward.size},
    {NOTIFY_PLAYER_VALUES, notify_layout::kPlayerValuesHead.size},
    {NOTIFY_EXIT_REQUEST_ASK, table_layout::kLeaveRequest.size},
    {NOTIFY_EXIT_REQUEST_ANSWER, notify_layout::kExitAnswer.size},
    {NOTIFY_HALL_RELAY, notify_layout::kUserNotice.size},
    {NOTIFY_PLAYER_UPDATE, notify_layout::kUserNotice.size},
    {NOTIFY_SILVER_SHORT, notify_layout::kUserNotice.size},
    {NOTIFY_POINTS_SHORT, notify_layout::kUserNotice.size},
    {NOTIFY_POINTS_OVER_LIMIT, notify_layout::kUserNotice.size},
    {NOTIFY_PLAYER_ROUNDS_OVER_LIMIT, notify_layout::kPlayerRounds.size},
    {NOTIFY_TABLE_ROUNDS_OVER_LIMIT, notify_layout::kValueAt8.size},
    {NOTIFY_OUTSIDE_OPEN_HOURS, notify_layout::kOpenHours.size},
    {NOTIFY_SERVER_MESSAGE, notify_layout::kTextAt8.size},
    {NOTIFY_MATCH_FINISHED, notify_layout::kTextAt32.size},
    {NOTIFY_IDLE_ROUNDS, notify_layout::kIdleRounds.size},
    {NOTIFY_PLAYER_SEATED, kWirePlayer.size},
    {NOTIFY_PLAYER_LEFT, notify_layout::kPlayerLeft.size},
    {NOTIFY_TABLE_DATA, notify_layout::kTableData.size},
    {NOTIFY_TABLE_SCORES, notify_layout::kRankingHead.size},
    {NOTIFY_ELIMINATION_FULL, notify_layout::kValueAt8.size},
    {NOTIFY_MATCH_STATE_VALUE, notify_layout::kValueAt8.size},
    {NOTIFY_SYSTEM_BOARD_TEXT, notify_layout::kTextAt24.size},
    {NOTIFY_LOTTERY_INFO, notify_layout::kLotteryState.size},
    {NOTIFY_LOTTERY_UPDATE, notify_layout::kLotteryUpdate.size},
    {NOTIFY_LOTTERY_RESULT, notify_layout::kLotteryResult.size},
    {NOTIFY_MATCH_TABLES_PLAYING, table_layout::kMatchTablesLayout.size},
    {NOTIFY_MATCH_OVER, table_layout::kMatchEndLayout.size},
    {NOTIFY_MATCH_RESULT, table_layout::kMatchResultLayout.size},
    {NOTIFY_MATCH_PLAYER, table_layout::kMatchPlayerCard.size},
    {NOTIFY_SEAT_NAMES, table_layout::kSeatNames.End(table_layout::kSeats)},
    {NOTIFY_ELIMINATION_ROUND, table_layout::kMatchTable.size},
    {NOTIFY_PLAYER_AFTER_ROUND, table_layout::kAfterRound.size},
    {NOTIFY_PLAYER_SILVER, table_layout::kSilverChange.size},
    {NOTIFY_PLAYER_POINTS, table_layout::kWealthValue.size},
    {NOTIFY_PLAYER_WEALTH, table_layout::kWealthUpdate.size},
    {NOTIFY_PLAYER_WEALTH_HOOKED, table_layout::kWealthUpdateHooked.size},
    {NOTIFY_SEAT_LIST, table_layout::kSeatList.size},
    {NOTIFY_CHARACTER_CHANGE, table_layout::kPlayerChange.size},
    {NOTIFY_MEMBER_FLAG, table_layout::kPlayerChange.size},
};

}  // namespace

// A code without a row gives 0. Unknown codes thus pass the length check and end in the default of
// Dispatch.
size_t ServerNotifySink::MinimumLength(int32_t code) {
  for (const CodeMinimum& m : kMinimumLengths)
    if (m.code == code) return m.minimum;
  return 0;
}

// A null body counts as empty: codes with a least length are then dropped, while those that need
// no body still work.
int ServerNotifySink::Dispatch(int32_t code, const uint8_t* b, size_t n) {
  if (!b) n = 0;
  // One table of least lengths is checked before any handler reads.
  if (!Need(code, n, MinimumLength(code))) return 0;
  switch (code) {
    case NOTIFY_PLAYER_CALL: return OnPlayerCall(b, n);
    case NOTIFY_ADVERT_TEXT: return OnAdvertText(b, n);
    case NOTIFY_CHAT_MESSAGE: return OnChatMessage(b, n);
    case NOTIFY_PLAYER_VALUES: return OnPlayerValues(b, n);
    case NOTIFY_SESSION_END: return OnSessionEnd(b, n);
    case NOTIFY_EXIT_REQUEST_ASK: return OnExitRequestAsk(b, n);
    case NOTIFY_EXIT_REQUEST_ANSWER: return OnExitRequestAnswer(b, n);
    case NOTIFY_HALL_RELAY: return OnHallRelay(b, n);
    case NOTIFY_PLAYER_UPDATE: return OnPlayerUpdate(b, n);
    case NOTIFY_PLAYER_NOT_SEATED: return OnPlayerNotSeated(b, n);
    case NOTIFY_SILVER_SHORT: return OnSilverShort(b, n);
    case NOTIFY_POINTS_SHORT: return OnPointsShort(b, n);
    case NOTIFY_POINTS_OVER_LIMIT: return OnPointsOverLimit(b, n);
    case NOTIFY_PLAYER_ROUNDS_OVER_LIMIT: return OnPlayerRoundsOverLimit(b, n);
    case NOTIFY_TABLE_ROUNDS_OVER_LIMIT: return OnTableRoundsOverLimit(b, n);
    case NOTIFY_OUTSIDE_OPEN_HOURS: return OnOutsideOpenHours(b, n);
    case NOTIFY_SERVER_MESSAGE: return OnServerMessage(b, n);
    case NOTIFY_CHAT_MESSAGE2: return OnChatMessage2(b, n);
    case NOTIFY_MATCH_FINISHED: return OnMatchFinished(b, n);
    case NOTIFY_IDLE_ROUNDS: return OnIdleRounds(b, n);
    case NOTIFY_211900: return Relay211900(b, n);
    case NOTIFY_SEAT_NAMES: return OnHook211910(b, n);
    case NOTIFY_211920: return Relay211920(b, n);
    case NOTIFY_PLAYER_SEATED: return OnPlayerSeated(b, n);
    case NOTIFY_PLAYER_LEFT: return OnPlayerLeft(b, n);
    case NOTIFY_TABLE_DATA: return OnTableData(b, n);
    case NOTIFY_ELIMINATION_ROUND: return OnEliminationRound(b, n);
    case NOTIFY_TABLE_SCORES: return OnTableScores(b, n);
    case NOTIFY_SERVER_MESSAGE_BOX: return OnServerMessageBox(b, n);
    case NOTIFY_MATCH_BEGIN: return OnMatchBegin(b, n);
    case NOTIFY_MATCH_TABLES_PLAYING: return OnMatchTablesPlaying(b, n);
    case NOTIFY_MATCH_PLAYER: return OnMatch211241(b, n);
    case NOTIFY_MATCH_OVER: return OnMatchState600(b, n);
    case NOTIFY_MATCH_RESULT: return OnMatch211191(b, n);
    case NOTIFY_ELIMINATION_FULL: return OnEliminationFull(b, n);
    case NOTIFY_GAME_TIMEOUT: return OnGameTimeout();
    case NOTIFY_MATCH_CANCELLED: return OnMatchCancelled(b, n);
    case NOTIFY_MATCH_211202: return OnMatch211202(b, n);
    case NOTIFY_SIGN_UP_DONE: return OnSignUpDone(b, n);
    case NOTIFY_WITHDRAW_DONE: return OnWithdrawDone(b, n);
    case NOTIFY_SIGN_UP_FAILED: return OnSignUpFailed(b, n);
    case NOTIFY_WITHDRAW_FAILED: return OnWithdrawFailed(b, n);
    case NOTIFY_MATCH_STATE_VALUE: return Relay211242(b, n);
    case NOTIFY_SYSTEM_BOARD_TEXT: return OnSystemBoardText(b, n);
    case NOTIFY_PLAYER_AFTER_ROUND: return OnHook211510(b, n);
    case NOTIFY_PLAYER_SILVER: return OnHook211600(b, n);
    case NOTIFY_PLAYER_POINTS: return OnHook211601(b, n);
    case NOTIFY_PLAYER_WEALTH: return OnHook211930(b, n);
    case NOTIFY_PLAYER_WEALTH_HOOKED: return OnHook211931(b, n);
    case NOTIFY_SEAT_LIST: return OnHook211700(b, n);
    case NOTIFY_CHARACTER_CHANGE: return Relay211430(b, n);
    case NOTIFY_MEMBER_FLAG: return Relay211440(b, n);
    case NOTIFY_LOTTERY_INFO: return Relay214100(b, n);
    case NOTIFY_LOTTERY_UPDATE: return Relay214101(b, n);
    case NOTIFY_LOTTERY_RESULT: return Relay214102(b, n);
    case NOTIFY_LOTTERY_BROADCAST: return Relay214103(b, n);
    case RESULT_ERROR_TEXT: return RelayErrorText(b, n);
    case NOTIFY_TASK_AWARD_FAILED: return Relay214110(b, n);
    default: return 0;
  }
}

// The chat line is written for any pair of players; the sound plays just when the called player is
// the user of this program.
int ServerNotifySink::OnPlayerCall(const uint8_t* b, size_t n) {
  notify_layout::PlayerCall call;
  if (!Read(NOTIFY_PLAYER_CALL, notify_layout::kPlayerCall, b, n, call)) return 0;
  // Both names go through EscapeMarkup because the line itself holds markup, and a name must not
  // be read as part of it.
  app_->AppendChatLine(plat::FormatText(" %s呼叫 <c=%d>%s\n", EscapeMarkup(app_->GetUserDisplayName(call.caller)).c_str(),
                                        32768, EscapeMarkup(app_->GetUserDisplayName(call.called)).c_str()));
  if (call.called == app_->GetUserId())
    if (FrameViewOps* root = app_->GetFrameView()) root->PlaySound("SndAhoo");
  return 1;
}

int ServerNotifySink::OnAdvertText(const uint8_t* b, size_t n) {
  notify_layout::Notice advert;
  if (!Read(NOTIFY_ADVERT_TEXT, notify_layout::kAdvertText, b, n, advert)) return 0;
  const std::string& text = advert.text;
  app_->SetAdvertText(text);
  // The event carries a bare pointer, so the text gets a heap copy with its closing zero: "abc"
  // takes 4 bytes. Being made with new[], it has to be freed with delete[].
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  // The side view takes the copy over; without a side view it is ours to free.
  if (!app_->SendViewEvent(AppView::kSide, AdvertTextRelay::kId, event_params::ToParam(copy), 0)) delete[] copy;
  return 1;
}

// The relay gets the address of a local record, which is gone once this handler returns.
int ServerNotifySink::OnChatMessage(const uint8_t* b, size_t n) {
  notify_layout::PlayerChatNotice chat;
  if (!Read(NOTIFY_CHAT_MESSAGE, notify_layout::kPlayerChat, b, n, chat)) return 0;
  Relay<PlayerChatRelay>(AppView::kSide, &chat);
  return 1;
}

// The head gives the number of entries. All of them are decoded before the first record is
// touched, so a body too short for its count changes nothing.
int ServerNotifySink::OnPlayerValues(const uint8_t* b, size_t n) {
  notify_layout::PlayerValuesHead head;
  if (!Read(NOTIFY_PLAYER_VALUES, notify_layout::kPlayerValuesHead, b, n, head)) return 0;
  std::vector<notify_layout::PlayerValues> entries;
  if (!notify_layout::kPlayerValuesEntries.Read(b, n, head.count, entries)) {
    WriteDropLog(NOTIFY_PLAYER_VALUES, "ServerNotifySink: notification %d names %d entries in %zu bytes; dropped", NOTIFY_PLAYER_VALUES,
                  head.count, n);
    return 0;
  }
  for (const notify_layout::PlayerValues& e : entries) {
    PLAYER_RECORD* r = app_->FindUserRecordMutable(e.userId);
    // Entries for users without a record are skipped; the others still apply.
    if (!r) continue;
    r->points = e.points;
    r->silver = e.silver;
    r->levelId = e.levelId;
    // The field's size goes along so that a long title cannot run into the next member.
    plat::SetFieldText(r->levelTitle, sizeof(r->levelTitle), e.levelTitle);
  }
  return 1;
}

// Nothing is read from the body, so an empty one is fine and the code has no row in the table.
int ServerNotifySink::OnSessionEnd(const uint8_t* b, size_t n) {
  app_->ClearAutoClose();
  app_->ShowWaitText(nullptr, 0);
  app_->CloseConnection();
  return 1;
}

// Without a frame view the request is dropped, yet it counts as handled.
int ServerNotifySink::OnExitRequestAsk(const uint8_t* b, size_t n) {
  table_layout::LeaveRequest request;
  if (!Read(NOTIFY_EXIT_REQUEST_ASK, table_layout::kLeaveRequest, b, n, request)) return 0;
  if (FrameViewOps* root = app_->GetFrameView()) root->OnLeaveRequest(request);
  return 1;
}

// Any agreed value other than 0 means yes. The answer picks the word in the chat line, and a
// refusal also resets the time kept for exit requests.
int ServerNotifySink::OnExitRequestAnswer(const uint8_t* b, size_t n) {
  notify_layout::ExitAnswer answer;
  if (!Read(NOTIFY_EXIT_REQUEST_ANSWER, notify_layout::kExitAnswer, b, n, answer)) return 0;
  const bool agreed = answer.agreed != 0;
  app_->AppendChatLine(plat::FormatText(" <c=%d>%s%s%s的退出请求 \r\n", 2906200,
                                        EscapeMarkup(Name(answer.asker)).c_str(), agreed ? "答应" : "拒绝",
                                        EscapeMarkup(Name(answer.answerer)).c_str()));
  if (!agreed) app_->ResetExitRequestTime();
  return 1;
}

// The user id is passed on to the hall as a posted message; no record changes here.
int ServerNotifySink::OnHallRelay(const uint8_t* b, size_t n) {
  notify_layout::UserNotice relay;
  if (!Read(NOTIFY_HALL_RELAY, notify_layout::kUserNotice, b, n, relay)) return 0;
  app_->PostToHall(kHallRelayMessage, app_->GetMainWindow(), relay.userId);
  return 1;
}

// The notice brings just a user id. The view is handed the record as app_ holds it now; for a user
// without a record nothing happens.
int ServerNotifySink::OnPlayerUpdate(const uint8_t* b, size_t n) {
  notify_layout::UserNotice update;
  if (!Read(NOTIFY_PLAYER_UPDATE, notify_layout::kUserNotice, b, n, update)) return 0;
  const PLAYER_RECORD* r = app_->FindUserRecord(update.userId);
  if (r)
    if (FrameViewOps* root = app_->GetFrameView()) root->OnPlayerUpdated(*r);
  return 1;
}

// Shows the text for 5 seconds. The seats and the match state are not touched.
int ServerNotifySink::OnPlayerNotSeated(const uint8_t* b, size_t n) {
  Board("有玩家未入座，游戏结束。", 5);
  return 1;
}

// This handler and the two after it share the kUserNotice layout and differ in the text alone. The
// name is escaped before it is put into the board text.
int ServerNotifySink::OnSilverShort(const uint8_t* b, size_t n) {
  notify_layout::UserNotice who;
  if (!Read(NOTIFY_SILVER_SHORT, notify_layout::kUserNotice, b, n, who)) return 0;
  Board(plat::FormatText("%s的银子不够了，这一桌游戏结束。", EscapeMarkup(Name(who.userId)).c_str()), 5);
  return 1;
}

int ServerNotifySink::OnPointsShort(const uint8_t* b, size_t n) {
  notify_layout::UserNotice who;
  if (!Read(NOTIFY_POINTS_SHORT, notify_layout::kUserNotice, b, n, who)) return 0;
  Board(plat::FormatText("%s的积分不够了，这一桌游戏结束。", EscapeMarkup(Name(who.userId)).c_str()), 5);
  return 1;
}

int ServerNotifySink::OnPointsOverLimit(const uint8_t* b, size_t n) {
  notify_layout::UserNotice who;
  if (!Read(NOTIFY_POINTS_OVER_LIMIT, notify_layout::kUserNotice, b, n, who)) return 0;
  Board(plat::FormatText("%s的积分超出限制，这一桌游戏结束。", EscapeMarkup(Name(who.userId)).c_str()), 5);
  return 1;
}

// The limit in the text comes from the notification, so the client needs no copy of the room's
// rule. The board stays for 30 seconds.
int ServerNotifySink::OnPlayerRoundsOverLimit(const uint8_t* b, size_t n) {
  notify_layout::PlayerRoundsLimit who;
  if (!Read(NOTIFY_PLAYER_ROUNDS_OVER_LIMIT, notify_layout::kPlayerRounds, b, n, who)) return 0;
  Board(plat::FormatText("%s的总局数超出限制(%d局)，这一桌游戏结束。", EscapeMarkup(Name(who.userId)).c_str(), who.limit), 30);
  return 1;
}

// Same form as the notice for one player, but for the whole table, so there is no name to look up.
int ServerNotifySink::OnTableRoundsOverLimit(const uint8_t* b, size_t n) {
  notify_layout::ValueNotice limit;
  if (!Read(NOTIFY_TABLE_ROUNDS_OVER_LIMIT, notify_layout::kValueAt8, b, n, limit)) return 0;
  Board(plat::FormatText("这一桌的局数超出限制(%d局)，游戏结束。", limit.value), 30);
  return 1;
}

// Shows when the room is open. Start and end times come as two separate arrays; both have to be
// readable for the whole count, or no board is shown at all.
int ServerNotifySink::OnOutsideOpenHours(const uint8_t* b, size_t n) {
  notify_layout::OpenHours hours;
  if (!Read(NOTIFY_OUTSIDE_OPEN_HOURS, notify_layout::kOpenHours, b, n, hours)) return 0;
  std::string text = "已超出限定时间，不能继续游戏。";
  // Caps the upper end only. A count of 0 or less skips the list below, and the board then has
  // just its first sentence.
  int32_t count = std::min<int32_t>(hours.count, notify_layout::kOpenHoursMax);
  if (count > 0) {
    std::vector<notify_layout::Word> starts, ends;
    if (!notify_layout::kOpenStarts.Read(b, n, count, starts) || !notify_layout::kOpenEnds.Read(b, n, count, ends)) {
      WriteDropLog(NOTIFY_OUTSIDE_OPEN_HOURS, "ServerNotifySink: notification %d names %d periods in %zu bytes; dropped",
                   NOTIFY_OUTSIDE_OPEN_HOURS, count, n);
      return 0;
    }
    text += "下列时间段开放：\r\n\r\n";
    // A time is hour * 100 + minute: 930 is shown as 9点30分 and 2205 as 22点05分.
    for (int32_t i = 0; i < count; ++i)
      text += plat::FormatText("%d点%02d分 ~ %d点%02d分\r\n", starts[i].value / 100, starts[i].value % 100,
                               ends[i].value / 100, ends[i].value % 100);
  }
  Board(text, 60);
  return 1;
}

// The text comes from the server and is escaped, so markup characters in it appear as plain text.
int ServerNotifySink::OnServerMessage(const uint8_t* b, size_t n) {
  notify_layout::Notice message;
  if (!Read(NOTIFY_SERVER_MESSAGE, notify_layout::kTextAt8, b, n, message)) return 0;
  Board(EscapeMarkup(message.text), 60);
  return 1;
}

int ServerNotifySink::OnChatMessage2(const uint8_t* b, size_t n) {
  notify_layout::ChatMessageNotice chat;
  if (!Read(NOTIFY_CHAT_MESSAGE2, notify_layout::kChatMessage, b, n, chat)) return 0;
  Relay<ChatMessageRelay>(AppView::kSide, &chat);
  return 1;
}

// The connection is closed first, and this happens even if there is no main window to show the
// board in.
int ServerNotifySink::OnMatchFinished(const uint8_t* b, size_t n) {
  notify_layout::Notice finished;
  if (!Read(NOTIFY_MATCH_FINISHED, notify_layout::kTextAt32, b, n, finished)) return 0;
  app_->DisconnectServer();
  const std::string& text = finished.text;
  // The first bar splits the text: "A|B" shows A and uses B as the link. Without a bar the whole
  // text is shown and the link is empty; further bars stay in the link.
  size_t bar = text.find('|');
  std::string shown = bar == std::string::npos ? text : text.substr(0, bar);
  std::string link = bar == std::string::npos ? std::string() : text.substr(bar + 1);
  if (app_->HasMainWindow()) app_->ShowMessageBoardEx(EscapeMarkup(shown), link, 1, 60, 1, "", "查看成绩", "退出");
  return 1;
}

// The hint is for the player at this screen: user and chair both have to match, and someone
// looking on is left out. Notices about others are accepted without a board.
int ServerNotifySink::OnIdleRounds(const uint8_t* b, size_t n) {
  notify_layout::IdleRounds idle;
  if (!Read(NOTIFY_IDLE_ROUNDS, notify_layout::kIdleRounds, b, n, idle)) return 0;
  if (!app_->IsLookOn() && idle.userId == app_->GetUserId() && idle.chair == app_->GetChairNo())
    Board(plat::FormatText("您已经连续%d局未参与本桌游戏了，请您换张桌子！", idle.rounds), 5);
  return 1;
}

// Both views receive the address of the same local record, the side view first.
int ServerNotifySink::Relay211900(const uint8_t* b, size_t n) {
  notify_layout::AmuletSkillNotice amulet;
  if (!Read(NOTIFY_211900, notify_layout::kAmuletSkill, b, n, amulet)) return 0;
  Relay<AmuletSkillRelay>(AppView::kSide, &amulet);
  Relay<AmuletSkillRelay>(AppView::kTable, &amulet);
  return 1;
}

// The names are handed over after the whole body was decoded, so a bad body leaves the old names
// in place.
int ServerNotifySink::OnHook211910(const uint8_t* b, size_t n) {
  table_layout::SeatNames names;
  if (!Decode(NOTIFY_SEAT_NAMES, b, n, names)) return 0;
  app_->SetSeatNames(names);
  return 1;
}

// Goes to the table view alone, unlike the relays that serve both views.
int ServerNotifySink::Relay211920(const uint8_t* b, size_t n) {
  notify_layout::Notice notice;
  if (!Read(NOTIFY_211920, notify_layout::kTableNotice, b, n, notice)) return 0;
  Relay<TableNoticeRelay>(AppView::kTable, &notice);
  return 1;
}

// Puts a player into a seat. Checks come first, then the player count, then the record, and the
// view is told last, so that it gets the finished record.
int ServerNotifySink::OnPlayerSeated(const uint8_t* b, size_t n) {
  if (!SeatChangesApply()) return 0;
  // A player in the wire form.
  WirePlayerForm seated;
  if (!Read(NOTIFY_PLAYER_SEATED, kWirePlayer, b, n, seated)) return 0;
  // An id of 0 or below names no player and is ignored without a log line.
  if (seated.userId <= 0) return 0;
  const int32_t chair = seated.chair;
  PLAYER_RECORD* seat = app_->SeatRecord(chair);
  // SeatRecord was asked before the range test, so its result is used only after the chair number
  // and the pointer have both passed here.
  if (chair < 0 || chair > notify_layout::kMaxChair || !seat) {
    WriteDropLog(NOTIFY_PLAYER_SEATED, "ServerNotifySink: notification %d for chair %d dropped", NOTIFY_PLAYER_SEATED, chair);
    return 0;
  }
  // Has to run before the seat is overwritten, since it asks about the old occupant. A repeated
  // notice for a taken seat does not count twice, and the total stops at the number of chairs.
  if (!app_->IsSeatOccupied(chair) && app_->GetPlayerCount() < app_->GetChairCount())
    app_->SetPlayerCount(app_->GetPlayerCount() + 1);
  // Zeroed first so that fields the wire form does not fill keep nothing of the previous player.
  std::memset(seat, 0, sizeof(*seat));
  app_->PlayerRecordFromWire(*seat, seated);
  if (FrameViewOps* root = app_->GetFrameView()) root->OnPlayerSeated(*seat);
  return 1;
}

// Takes a player out of a seat. The order is: find the record, tell the user, tell the view, and
// only then clear the data.
int ServerNotifySink::OnPlayerLeft(const uint8_t* b, size_t n) {
  if (!SeatChangesApply()) return 0;
  notify_layout::PlayerLeft left;
  if (!Read(NOTIFY_PLAYER_LEFT, notify_layout::kPlayerLeft, b, n, left)) return 0;
  const int32_t userId = left.userId, chair = left.chair, table = left.tableNumber;
  if (chair < 0 || chair > notify_layout::kMaxChair) {
    WriteDropLog(NOTIFY_PLAYER_LEFT, "ServerNotifySink: notification %d for chair %d dropped", NOTIFY_PLAYER_LEFT, chair);
    return 0;
  }
  PLAYER_RECORD* found = app_->FindUserRecordMutable(userId);
  // User, table and chair must all agree with the record, and it must not be an onlooker's. A late
  // or repeated notice therefore cannot empty a seat that now belongs to someone else.
  if (!found || found->tableNumber != table || found->chair != chair || found->lookOn != 0) return 0;
  // Fetched as a copy while the seat still holds the player; after the clearing below the name
  // would be lost.
  std::string name = app_->GetSeatDisplayName(chair);
  // The own chair has two cases. When looking on, the watched player has left; otherwise it is the
  // user's own exit, which gets a board only if the others agreed to it.
  if (chair == app_->GetChairNo()) {
    if (app_->IsLookOn()) {
      Board(plat::FormatText("%s 已经离开，旁观结束。", EscapeMarkup(name).c_str()), 10, 48, "cvf抱歉");
    } else if (left.agreed != 0) {
      Board("其他玩家同意您退出游戏！", 10, 48, "cvf胜利");
    }
  }
  PLAYER_RECORD* seat = app_->SeatRecord(chair);
  // The view receives a reference to the seat record, so it is called before the record is zeroed.
  if (seat && app_->IsSeatOccupied(chair))
    if (FrameViewOps* root = app_->GetFrameView()) root->OnPlayerLeft(*seat);
  if (seat) std::memset(seat, 0, sizeof(*seat));
  // The test keeps the count from going below 0.
  if (app_->GetPlayerCount() > 0) app_->SetPlayerCount(app_->GetPlayerCount() - 1);
  // The record found by user id is cleared on its own because it need not be the same one as the
  // seat's.
  std::memset(found, 0, sizeof(*found));
  return 1;
}

// The body is decoded twice: kTableData gives the number of entries, Decode the seats themselves.
// Both have to succeed before any seat changes.
int ServerNotifySink::OnTableData(const uint8_t* b, size_t n) {
  notify_layout::TableData table;
  if (!Read(NOTIFY_TABLE_DATA, notify_layout::kTableData, b, n, table)) return 0;
  table_layout::LookOnSeats seats;
  if (!Decode(NOTIFY_TABLE_DATA, b, n, seats)) return 0;
  app_->SetSeatsFromTable(seats);
  if (FrameViewOps* root = app_->GetFrameView()) root->OnTableData();
  // The extra data starts behind the last entry; with a count of 0 that is right at
  // kTableDataEntries.
  uint64_t extra = notify_layout::kTableDataEntries + kTableEntryStride * static_cast<uint32_t>(table.count);
  // The result is still 1, because the seats have been taken over by now and just the extra part
  // is left out. If extra equals n, the extra handler is called with length 0.
  if (table.count < 0 || extra > n) return 1;
  OnTableDataExtra(b + extra, n - static_cast<size_t>(extra));
  return 1;
}

// The table is stored before the frame view is asked to show the round; the entered mark is set
// even if there is no view.
int ServerNotifySink::OnEliminationRound(const uint8_t* b, size_t n) {
  table_layout::MatchTableUpdate table;
  if (!Decode(NOTIFY_ELIMINATION_ROUND, b, n, table)) return 0;
  app_->SetMatchTable(table);
  if (FrameViewOps* root = app_->GetFrameView()) root->ShowEliminationRound();
  app_->SetEntered();
  return 1;
}

// Keeps the ranking in two places: the raw list through StoreRanking and the scores in each listed
// player's match record. Sorting comes last, after both are up to date.
int ServerNotifySink::OnTableScores(const uint8_t* b, size_t n) {
  notify_layout::RankingHead head;
  if (!Read(NOTIFY_TABLE_SCORES, notify_layout::kRankingHead, b, n, head)) return 0;
  // At most 100 entries are kept: a longer list keeps its first 100.
  int32_t count = head.count;
  if (count > notify_layout::kRankingMax) {
    WriteDailyLog("ServerNotifySink: notification %d names %d entries; the first %d are kept", NOTIFY_TABLE_SCORES,
                  count, notify_layout::kRankingMax);
    count = notify_layout::kRankingMax;
  }
  std::vector<notify_layout::RankingEntry> entries;
  if (!notify_layout::kRankingEntries.Read(b, n, count, entries)) {
    WriteDropLog(NOTIFY_TABLE_SCORES, "ServerNotifySink: notification %d names %d entries in %zu bytes; dropped", NOTIFY_TABLE_SCORES,
                  head.count, n);
    return 0;
  }
  // The ranking area holds whole entries: a last entry that brought only
  // its fixed part is filled with zeros.
  const size_t whole = notify_layout::kRankingEntries.offset + notify_layout::kRankingEntries.stride * entries.size();
  // Starts as zeros and receives at most whole bytes of the body. A body that ends inside the last
  // entry leaves zeros there, and one with more entries than are kept is cut.
  std::vector<uint8_t> kept(whole, 0);
  std::memcpy(kept.data(), b, std::min(n, whole));
  // Writes the reduced count back into the stored head: if 130 entries were announced and 100
  // kept, the copied head would still say 130.
  notify_layout::kRankingHead.WriteInto(kept, notify_layout::RankingHead{.count = count});
  app_->StoreRanking(kept.data(), kept.size());
  for (const notify_layout::RankingEntry& e : entries) {
    MATCH_PLAYER_RECORD* p = app_->FindMatchPlayerMutable(e.userId);
    if (!p) continue;
    // The record is copied out, gets its three score values and is copied back; starting from the
    // full record keeps its other bytes.
    std::vector<uint8_t> record(p->bytes, p->bytes + sizeof(p->bytes));
    notify_layout::kMatchPlayerScores.WriteInto(record, {.value = e.value, .points = e.points, .silver = e.silver});
    std::memcpy(p->bytes, record.data(), sizeof(p->bytes));
  }
  app_->SortRanking();
  return 1;
}

// This code has no row in the table of least lengths, so the Read here is what decides whether the
// body will do.
int ServerNotifySink::OnServerMessageBox(const uint8_t* b, size_t n) {
  notify_layout::Notice box;
  if (!Read(NOTIFY_SERVER_MESSAGE_BOX, notify_layout::kTextAt0, b, n, box)) return 0;
  app_->ShowSystemMessageBox(EscapeMarkup(box.text));
  return 1;
}

// The state changes first, so the view already finds the match running when it is told.
int ServerNotifySink::OnMatchBegin(const uint8_t* b, size_t n) {
  app_->SetMatchState(sink_match_state::kRunning);
  if (FrameViewOps* root = app_->GetFrameView()) root->OnMatchBegin();
  return 1;
}

// The decoded record goes straight to the frame view; app_ keeps no copy of it here.
int ServerNotifySink::OnMatchTablesPlaying(const uint8_t* b, size_t n) {
  table_layout::MatchTablesRecord tables;
  if (!Read(NOTIFY_MATCH_TABLES_PLAYING, table_layout::kMatchTablesLayout, b, n, tables)) return 0;
  if (FrameViewOps* root = app_->GetFrameView()) root->ShowTablesPlaying(tables);
  return 1;
}

int ServerNotifySink::OnMatch211241(const uint8_t* b, size_t n) {
  table_layout::MatchPlayerCard card;
  if (!Read(NOTIFY_MATCH_PLAYER, table_layout::kMatchPlayerCard, b, n, card)) return 0;
  if (FrameViewOps* root = app_->GetFrameView()) root->ShowPlayer(card);
  return 1;
}

// The state is set first, then the side view gets an event without data, and the frame view
// receives the decoded record. The result list comes in a notification of its own, see
// OnMatch211191.
int ServerNotifySink::OnMatchState600(const uint8_t* b, size_t n) {
  table_layout::MatchEndRecord end;
  if (!Read(NOTIFY_MATCH_OVER, table_layout::kMatchEndLayout, b, n, end)) return 0;
  app_->SetMatchState(sink_match_state::kOver);
  app_->SendViewEvent(AppView::kSide, MatchOverRelay::kId, 0, 0);
  if (FrameViewOps* root = app_->GetFrameView()) root->QueueMatchEnd(end);
  return 1;
}

// Queues the result with the view and leaves the match state alone; that is the business of
// OnMatchState600.
int ServerNotifySink::OnMatch211191(const uint8_t* b, size_t n) {
  table_layout::MatchResultRecord result;
  if (!Read(NOTIFY_MATCH_RESULT, table_layout::kMatchResultLayout, b, n, result)) return 0;
  if (FrameViewOps* root = app_->GetFrameView()) root->QueueMatchResult(result);
  return 1;
}

// The value is the number of players who go through, which the chat line says is settled once the
// other tables are done.
int ServerNotifySink::OnEliminationFull(const uint8_t* b, size_t n) {
  notify_layout::ValueNotice full;
  if (!Read(NOTIFY_ELIMINATION_FULL, notify_layout::kValueAt8, b, n, full)) return 0;
  app_->AppendChatLine(plat::FormatText(
      " <z=qz系统通知><c=255,s=240> 出局人数已满，本局结束后将等待其他桌结束确定前%d名晋级者。\r\n", full.value));
  return 1;
}

// Takes no body, as the code alone says everything.
int ServerNotifySink::OnGameTimeout() {
  app_->AppendChatLine(" <z=qz系统通知>#r 游戏超时，本局结束!\r\n");
  return 1;
}

// Informs the view only; the match state kept in app_ is not changed here.
int ServerNotifySink::OnMatchCancelled(const uint8_t* b, size_t n) {
  if (FrameViewOps* root = app_->GetFrameView()) root->ShowSystemCancel();
  return 1;
}

// The code alone is the message: the body is ignored, and the view does the rest. OnWithdrawDone
// works the same way.
int ServerNotifySink::OnSignUpDone(const uint8_t* b, size_t n) {
  if (FrameViewOps* root = app_->GetFrameView()) root->OnSignUpSucceeded();
  return 1;
}

int ServerNotifySink::OnWithdrawDone(const uint8_t* b, size_t n) {
  if (FrameViewOps* root = app_->GetFrameView()) root->OnWithdrawn();
  return 1;
}

// Calls the layout's own Read and ignores its result, so a short body does not stop the handler.
// The user still hears of the failure, with the built-in text when the server sent none.
int ServerNotifySink::OnSignUpFailed(const uint8_t* b, size_t n) {
  notify_layout::Notice failed;
  (void)notify_layout::kTextAt16.Read(b, n, failed);
  std::string text = failed.text.empty() ? std::string("报名失败,请重试!") : failed.text;
  if (FrameViewOps* root = app_->GetFrameView()) root->ShowSystemBoard(EscapeMarkup(text), kSystemBoardColour, kSystemBoardSize);
  return 1;
}

// Follows OnSignUpFailed, with its own fallback text for a withdrawal.
int ServerNotifySink::OnWithdrawFailed(const uint8_t* b, size_t n) {
  notify_layout::Notice failed;
  (void)notify_layout::kTextAt16.Read(b, n, failed);
  std::string text = failed.text.empty() ? std::string("退赛失败,请重试!") : failed.text;
  if (FrameViewOps* root = app_->GetFrameView()) root->ShowSystemBoard(EscapeMarkup(text), kSystemBoardColour, kSystemBoardSize);
  return 1;
}

// The number itself travels in the event parameter instead of a pointer, so there is nothing to
// keep alive or to free.
int ServerNotifySink::Relay211242(const uint8_t* b, size_t n) {
  notify_layout::ValueNotice state;
  if (!Read(NOTIFY_MATCH_STATE_VALUE, notify_layout::kValueAt8, b, n, state)) return 0;
  app_->SendViewEvent(AppView::kTable, MatchStateValueRelay::kId, event_params::ToParam(state.value), 0);
  app_->SendViewEvent(AppView::kSide, MatchStateValueRelay::kId, event_params::ToParam(state.value), 0);
  return 1;
}

// Uses the same board, colour and size as the two failure texts above, but a body that cannot be
// read is dropped because there is no fallback text.
int ServerNotifySink::OnSystemBoardText(const uint8_t* b, size_t n) {
  notify_layout::Notice board;
  if (!Read(NOTIFY_SYSTEM_BOARD_TEXT, notify_layout::kTextAt24, b, n, board)) return 0;
  if (FrameViewOps* root = app_->GetFrameView())
    root->ShowSystemBoard(EscapeMarkup(board.text), kSystemBoardColour, kSystemBoardSize);
  return 1;
}

// This and the next four handlers only decode and store: app_ gets the struct, and no view is told
// from here.
int ServerNotifySink::OnHook211510(const uint8_t* b, size_t n) {
  table_layout::AfterRound after;
  if (!Read(NOTIFY_PLAYER_AFTER_ROUND, table_layout::kAfterRound, b, n, after)) return 0;
  app_->UpdatePlayerAfterRound(after);
  return 1;
}

int ServerNotifySink::OnHook211600(const uint8_t* b, size_t n) {
  table_layout::SilverChange silver;
  if (!Decode(NOTIFY_PLAYER_SILVER, b, n, silver)) return 0;
  app_->SetPlayerSilver(silver);
  return 1;
}

int ServerNotifySink::OnHook211601(const uint8_t* b, size_t n) {
  table_layout::WealthValue points;
  if (!Read(NOTIFY_PLAYER_POINTS, table_layout::kWealthValue, b, n, points)) return 0;
  app_->SetPlayerPoints(points);
  return 1;
}

// Fills the same struct as OnHook211931, but from another layout and for another app_ method, so
// the two codes cannot share one handler.
int ServerNotifySink::OnHook211930(const uint8_t* b, size_t n) {
  table_layout::WealthUpdate update;
  if (!Read(NOTIFY_PLAYER_WEALTH, table_layout::kWealthUpdate, b, n, update)) return 0;
  app_->UpdatePlayerWealth(update);
  return 1;
}

int ServerNotifySink::OnHook211931(const uint8_t* b, size_t n) {
  table_layout::WealthUpdate update;
  if (!Read(NOTIFY_PLAYER_WEALTH_HOOKED, table_layout::kWealthUpdateHooked, b, n, update)) return 0;
  app_->UpdatePlayerWealthHooked(update);
  return 1;
}

// The seats are stored first, so that the view reads the new list when the event reaches it.
int ServerNotifySink::OnHook211700(const uint8_t* b, size_t n) {
  table_layout::SeatListUpdate list;
  if (!Decode(NOTIFY_SEAT_LIST, b, n, list)) return 0;
  app_->SetSeatsFromList(list);
  if (FrameViewOps* root = app_->GetFrameView()) root->RelayEvent20();
  return 1;
}

// The views are told only if app_ accepted the change. Otherwise the result is 0, so a change that
// was not applied is not announced.
int ServerNotifySink::Relay211430(const uint8_t* b, size_t n) {
  table_layout::PlayerChange change;
  if (!Read(NOTIFY_CHARACTER_CHANGE, table_layout::kPlayerChange, b, n, change)) return 0;
  return app_->SetPlayerCharacter(change) ? RelayBoth<CharacterChangeRelay>(&change) : 0;
}
// Same rule as for the character change: first the flag in app_, then the views, and 0 if app_
// turned it down.
int ServerNotifySink::Relay211440(const uint8_t* b, size_t n) {
  table_layout::PlayerChange change;
  if (!Read(NOTIFY_MEMBER_FLAG, table_layout::kPlayerChange, b, n, change)) return 0;
  return app_->SetPlayerFlagBit0(change) ? RelayBoth<MemberFlagRelay>(&change) : 0;
}
// The three lottery handlers from here on fill the same LotteryNotice, but from different layouts
// and with different relay types. Code, layout and relay have to be changed together.
int ServerNotifySink::Relay214100(const uint8_t* b, size_t n) {
  notify_layout::LotteryNotice notice;
  if (!Read(NOTIFY_LOTTERY_INFO, notify_layout::kLotteryState, b, n, notice)) return 0;
  return RelayBoth<LotteryStateRelay>(&notice);
}
int ServerNotifySink::Relay214101(const uint8_t* b, size_t n) {
  notify_layout::LotteryNotice notice;
  if (!Read(NOTIFY_LOTTERY_UPDATE, notify_layout::kLotteryUpdate, b, n, notice)) return 0;
  return RelayBoth<LotteryUpdateRelay>(&notice);
}
int ServerNotifySink::Relay214102(const uint8_t* b, size_t n) {
  notify_layout::LotteryNotice notice;
  if (!Read(NOTIFY_LOTTERY_RESULT, notify_layout::kLotteryResult, b, n, notice)) return 0;
  return RelayBoth<LotteryResultRelay>(&notice);
}
// The broadcast has a struct of its own, so its receivers must not treat the pointer as a
// LotteryNotice.
int ServerNotifySink::Relay214103(const uint8_t* b, size_t n) {
  notify_layout::LotteryBroadcastNotice broadcast;
  if (!Read(NOTIFY_LOTTERY_BROADCAST, notify_layout::kLotteryBroadcast, b, n, broadcast)) return 0;
  return RelayBoth<LotteryBroadcastRelay>(&broadcast);
}
// Serves a result code, not a NOTIFY_ one, yet takes the same road through Dispatch and its length
// table.
int ServerNotifySink::RelayErrorText(const uint8_t* b, size_t n) {
  notify_layout::ServerTextNotice error;
  if (!Read(RESULT_ERROR_TEXT, notify_layout::kServerText, b, n, error)) return 0;
  return RelayBoth<ServerErrorTextRelay>(&error);
}
// As in the other relays, the record is a local whose address is passed on, and the result of
// RelayBoth becomes the handler's result.
int ServerNotifySink::Relay214110(const uint8_t* b, size_t n) {
  notify_layout::TaskAwardNotice award;
  if (!Read(NOTIFY_TASK_AWARD_FAILED, notify_layout::kTaskAward, b, n, award)) return 0;
  return RelayBoth<TaskAwardRelay>(&award);
}

