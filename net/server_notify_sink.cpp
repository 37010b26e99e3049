#include "net/server_notify_sink.h"

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/engine_log.h"
#include "engine/widgets/markup_escape.h"
#include "net/body_layouts.h"
#include "platform/byte_reader.h"
#include "platform/clock.h"
#include "platform/text.h"

int32_t ServerNotifySink::Word(const uint8_t* b, size_t offset) {
  // Kept for callers that checked the length themselves; handlers read
  // through their layouts.
  plat::ByteReader r(b, offset + 4);
  r.Seek(offset);
  return r.I32();
}

std::string ServerNotifySink::TextAt(const uint8_t* b, size_t n, size_t offset, size_t maxBytes) {
  if (!b || offset >= n) return {};
  plat::ByteReader r(b, n);
  r.Seek(offset);
  return plat::GbkCut(r.FixedText(n - offset), maxBytes);
}

bool ServerNotifySink::Need(int32_t code, size_t length, size_t needed) const {
  if (length >= needed) return true;
  WriteDailyLog("ServerNotifySink: notification %d with %zu bytes (needs %zu) dropped", code, length, needed);
  return false;
}

void ServerNotifySink::Board(const std::string& text, int seconds, uint32_t flags, const std::string& picture) {
  if (app_->HasMainWindow()) app_->ShowMessageBoard(text, seconds, flags, picture);
}

void ServerNotifySink::Relay(AppView view, int32_t eventId, const uint8_t* b, size_t n) {
  // Parameter 2 carries the body's length so the view can check what it reads.
  app_->SendViewEvent(view, eventId, reinterpret_cast<intptr_t>(b), static_cast<intptr_t>(n));
}

int ServerNotifySink::RelayBoth(int32_t eventId, const uint8_t* b, size_t n) {
  Relay(AppView::kTable, eventId, b, n);
  Relay(AppView::kSide, eventId, b, n);
  return 1;
}

bool ServerNotifySink::SeatChangesApply() const {
  return !app_->IsEntered() || (app_->GetRoomOptions() & room_bits::kSeatChangesWhileEntered);
}

std::string ServerNotifySink::Name(int32_t userId) const { return app_->GetUserName(userId); }

void ServerNotifySink::RecordLast(int32_t code, const uint8_t* body, size_t length) {
  last_.code = code;
  last_.subId = 0;
  last_.length = static_cast<int32_t>(length);
  last_.tick = plat::TickCount();
}

namespace {

// The least body of each code whose handler reads one, from its layout.
struct CodeMinimum {
  int32_t code;
  size_t minimum;
};
const CodeMinimum kMinimumLengths[] = {
    {201200, notify_layout::kPlayerCall.size},   {211400, notify_layout::kAdvertText.size},
    {211030, notify_layout::kPlayerValuesHead.size}, {201213, notify_layout::kExitAnswer.size},
    {211025, notify_layout::kOneWord.size},      {211020, notify_layout::kOneWord.size},
    {211110, notify_layout::kOneWord.size},      {211130, notify_layout::kOneWord.size},
    {211132, notify_layout::kOneWord.size},      {211134, notify_layout::kPlayerRounds.size},
    {211136, notify_layout::kWordAt8.size},      {211137, notify_layout::kOpenHours.size},
    {211138, notify_layout::kTextAt8.size},      {211410, notify_layout::kTextAt32.size},
    {211800, notify_layout::kIdleRounds.size},   {211011, notify_layout::kSeatedPlayer.size},
    {211010, notify_layout::kPlayerLeft.size},   {211028, notify_layout::kTableData.size},
    {211170, notify_layout::kRankingHead.size},  {211210, notify_layout::kWordAt8.size},
    {211242, notify_layout::kWordAt8.size},      {211243, notify_layout::kTextAt24.size},
};

}  // namespace

size_t ServerNotifySink::MinimumLength(int32_t code) {
  for (const CodeMinimum& m : kMinimumLengths)
    if (m.code == code) return m.minimum;
  return 0;
}

int ServerNotifySink::Dispatch(int32_t code, const uint8_t* b, size_t n) {
  if (!b) n = 0;
  // One table of least lengths is checked before any handler reads.
  if (!Need(code, n, MinimumLength(code))) return 0;
  switch (code) {
    case 201200: return OnPlayerCall(b, n);
    case 211400: return OnAdvertText(b, n);
    case 201210: return OnChatMessage(b, n);
    case 211030: return OnPlayerValues(b, n);
    case 211000: return OnSessionEnd(b, n);
    case 201212: return OnExitRequestAsk(b, n);
    case 201213: return OnExitRequestAnswer(b, n);
    case 211025: return OnHallRelay(b, n);
    case 211020: return OnPlayerUpdate(b, n);
    case 211120: return OnPlayerNotSeated(b, n);
    case 211110: return OnSilverShort(b, n);
    case 211130: return OnPointsShort(b, n);
    case 211132: return OnPointsOverLimit(b, n);
    case 211134: return OnPlayerRoundsOverLimit(b, n);
    case 211136: return OnTableRoundsOverLimit(b, n);
    case 211137: return OnOutsideOpenHours(b, n);
    case 211138: return OnServerMessage(b, n);
    case 211200: return OnChatMessage2(b, n);
    case 211410: return OnMatchFinished(b, n);
    case 211800: return OnIdleRounds(b, n);
    case 211900: return Relay211900(b, n);
    case 211910: return OnHook211910(b, n);
    case 211920: return Relay211920(b, n);
    case 211011: return OnPlayerSeated(b, n);
    case 211010: return OnPlayerLeft(b, n);
    case 211028: return OnTableData(b, n);
    case 211150: return OnEliminationRound(b, n);
    case 211170: return OnTableScores(b, n);
    case 210530: return OnServerMessageBox(b, n);
    case 211199: return OnMatchBegin(b, n);
    case 211220: return OnMatchTablesPlaying(b, n);
    case 211241: return OnMatch211241(b, n);
    case 211190: return OnMatchState600(b, n);
    case 211191: return OnMatch211191(b, n);
    case 211210: return OnEliminationFull(b, n);
    case 211230: return OnGameTimeout();
    case 211201: return OnMatchCancelled(b, n);
    case 211202: return OnMatch211202(b, n);
    case 211203: return OnSignUpDone(b, n);
    case 211204: return OnWithdrawDone(b, n);
    case 211205: return OnSignUpFailed(b, n);
    case 211206: return OnWithdrawFailed(b, n);
    case 211242: return Relay211242(b, n);
    case 211243: return OnSystemBoardText(b, n);
    case 211510: return OnHook211510(b, n);
    case 211600: return OnHook211600(b, n);
    case 211601: return OnHook211601(b, n);
    case 211930: return OnHook211930(b, n);
    case 211931: return OnHook211931(b, n);
    case 211700: return OnHook211700(b, n);
    case 211430: return Relay211430(b, n);
    case 211440: return Relay211440(b, n);
    case 214100: return Relay214100(b, n);
    case 214101: return Relay214101(b, n);
    case 214102: return Relay214102(b, n);
    case 214103: return Relay214103(b, n);
    case 60031: return RelayErrorText(b, n);
    case 214110: return Relay214110(b, n);
    default: return 0;
  }
}

int ServerNotifySink::OnPlayerCall(const uint8_t* b, size_t n) {
  UserBody call;
  if (!Read(201200, notify_layout::kPlayerCall, b, n, call)) return 0;
  app_->AppendChatLine(plat::FormatText(" %s呼叫 <c=%d>%s\n", EscapeMarkup(app_->GetUserDisplayName(call.userId)).c_str(),
                                        32768, EscapeMarkup(app_->GetUserDisplayName(call.second)).c_str()));
  if (call.second == app_->GetUserId())
    if (FrameViewOps* root = app_->GetFrameView()) root->PlaySound("SndAhoo");
  return 1;
}

int ServerNotifySink::OnAdvertText(const uint8_t* b, size_t n) {
  UserBody advert;
  if (!Read(211400, notify_layout::kAdvertText, b, n, advert)) return 0;
  const std::string& text = advert.text;
  app_->SetAdvertText(text);
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  // The side view takes the copy over; without a side view it is ours to free.
  if (!app_->SendViewEvent(AppView::kSide, EV_SIDE_ADVERT_TEXT, reinterpret_cast<intptr_t>(copy), 0)) delete[] copy;
  return 1;
}

int ServerNotifySink::OnChatMessage(const uint8_t* b, size_t n) {
  Relay(AppView::kSide, EV_SIDE_CHAT_201210, b, n);
  return 1;
}

int ServerNotifySink::OnPlayerValues(const uint8_t* b, size_t n) {
  UserBody head;
  if (!Read(211030, notify_layout::kPlayerValuesHead, b, n, head)) return 0;
  std::vector<notify_layout::PlayerValues> entries;
  layout::Result whole = layout::ReadEntries(notify_layout::kPlayerValuesEntry, b, n, notify_layout::kPlayerValuesEntries,
                                   notify_layout::kPlayerValuesStride, head.count,
                                   [&](int, const notify_layout::PlayerValues& e) { entries.push_back(e); });
  if (!whole) {
    WriteDailyLog("ServerNotifySink: notification 211030 names %d entries in %zu bytes; dropped", head.count, n);
    return 0;
  }
  for (const notify_layout::PlayerValues& e : entries) {
    PLAYER_RECORD* r = app_->FindUserRecordMutable(e.userId);
    if (!r) continue;
    r->points = e.points;
    r->silver = e.silver;
    r->levelId = e.levelId;
    plat::SetFieldText(r->levelTitle, sizeof(r->levelTitle), e.levelTitle);
  }
  return 1;
}

int ServerNotifySink::OnSessionEnd(const uint8_t* b, size_t n) {
  app_->ClearAutoClose();
  app_->ShowWaitText(nullptr, 0);
  app_->CloseConnection();
  return 1;
}

int ServerNotifySink::OnExitRequestAsk(const uint8_t* b, size_t n) {
  if (FrameViewOps* root = app_->GetFrameView()) root->OnLeaveRequest(b, n);
  return 1;
}

int ServerNotifySink::OnExitRequestAnswer(const uint8_t* b, size_t n) {
  UserBody answer;
  if (!Read(201213, notify_layout::kExitAnswer, b, n, answer)) return 0;
  bool agreed = answer.third != 0;
  app_->AppendChatLine(plat::FormatText(" <c=%d>%s%s%s的退出请求 \r\n", 2906200,
                                        EscapeMarkup(Name(answer.userId)).c_str(), agreed ? "答应" : "拒绝",
                                        EscapeMarkup(Name(answer.second)).c_str()));
  if (!agreed) app_->ResetExitRequestTime();
  return 1;
}

int ServerNotifySink::OnHallRelay(const uint8_t* b, size_t n) {
  UserBody relay;
  if (!Read(211025, notify_layout::kOneWord, b, n, relay)) return 0;
  app_->PostToHall(kHallRelayMessage, app_->GetMainWindow(), relay.userId);
  return 1;
}

int ServerNotifySink::OnPlayerUpdate(const uint8_t* b, size_t n) {
  UserBody update;
  if (!Read(211020, notify_layout::kOneWord, b, n, update)) return 0;
  const PLAYER_RECORD* r = app_->FindUserRecord(update.userId);
  if (r)
    if (FrameViewOps* root = app_->GetFrameView()) root->OnPlayerUpdated(*r);
  return 1;
}

int ServerNotifySink::OnPlayerNotSeated(const uint8_t* b, size_t n) {
  Board("有玩家未入座，游戏结束。", 5);
  return 1;
}

int ServerNotifySink::OnSilverShort(const uint8_t* b, size_t n) {
  UserBody who;
  if (!Read(211110, notify_layout::kOneWord, b, n, who)) return 0;
  Board(plat::FormatText("%s的银子不够了，这一桌游戏结束。", EscapeMarkup(Name(who.userId)).c_str()), 5);
  return 1;
}

int ServerNotifySink::OnPointsShort(const uint8_t* b, size_t n) {
  UserBody who;
  if (!Read(211130, notify_layout::kOneWord, b, n, who)) return 0;
  Board(plat::FormatText("%s的积分不够了，这一桌游戏结束。", EscapeMarkup(Name(who.userId)).c_str()), 5);
  return 1;
}

int ServerNotifySink::OnPointsOverLimit(const uint8_t* b, size_t n) {
  UserBody who;
  if (!Read(211132, notify_layout::kOneWord, b, n, who)) return 0;
  Board(plat::FormatText("%s的积分超出限制，这一桌游戏结束。", EscapeMarkup(Name(who.userId)).c_str()), 5);
  return 1;
}

int ServerNotifySink::OnPlayerRoundsOverLimit(const uint8_t* b, size_t n) {
  UserBody who;
  if (!Read(211134, notify_layout::kPlayerRounds, b, n, who)) return 0;
  Board(plat::FormatText("%s的总局数超出限制(%d局)，这一桌游戏结束。", EscapeMarkup(Name(who.userId)).c_str(), who.second), 30);
  return 1;
}

int ServerNotifySink::OnTableRoundsOverLimit(const uint8_t* b, size_t n) {
  UserBody table;
  if (!Read(211136, notify_layout::kWordAt8, b, n, table)) return 0;
  Board(plat::FormatText("这一桌的局数超出限制(%d局)，游戏结束。", table.second), 30);
  return 1;
}

int ServerNotifySink::OnOutsideOpenHours(const uint8_t* b, size_t n) {
  UserBody hours;
  if (!Read(211137, notify_layout::kOpenHours, b, n, hours)) return 0;
  std::string text = "已超出限定时间，不能继续游戏。";
  int32_t count = std::min<int32_t>(hours.count, notify_layout::kOpenHoursMax);
  if (count > 0) {
    std::vector<int32_t> starts, ends;
    auto keep = [](std::vector<int32_t>& into) {
      return [&into](int, const notify_layout::Word& w) { into.push_back(w.value); };
    };
    if (!layout::ReadEntries(notify_layout::kWord, b, n, notify_layout::kOpenStarts, 4, count, keep(starts)) ||
        !layout::ReadEntries(notify_layout::kWord, b, n, notify_layout::kOpenEnds, 4, count, keep(ends))) {
      WriteDailyLog("ServerNotifySink: notification 211137 names %d periods in %zu bytes; dropped", count, n);
      return 0;
    }
    text += "下列时间段开放：\r\n\r\n";
    for (int32_t i = 0; i < count; ++i)
      text += plat::FormatText("%d点%02d分 ~ %d点%02d分\r\n", starts[i] / 100, starts[i] % 100, ends[i] / 100,
                               ends[i] % 100);
  }
  Board(text, 60);
  return 1;
}

int ServerNotifySink::OnServerMessage(const uint8_t* b, size_t n) {
  UserBody message;
  if (!Read(211138, notify_layout::kTextAt8, b, n, message)) return 0;
  Board(EscapeMarkup(message.text), 60);
  return 1;
}

int ServerNotifySink::OnChatMessage2(const uint8_t* b, size_t n) {
  Relay(AppView::kSide, EV_SIDE_CHAT_211200, b, n);
  return 1;
}

int ServerNotifySink::OnMatchFinished(const uint8_t* b, size_t n) {
  UserBody finished;
  if (!Read(211410, notify_layout::kTextAt32, b, n, finished)) return 0;
  app_->DisconnectServer();
  const std::string& text = finished.text;
  size_t bar = text.find('|');
  std::string shown = bar == std::string::npos ? text : text.substr(0, bar);
  std::string link = bar == std::string::npos ? std::string() : text.substr(bar + 1);
  if (app_->HasMainWindow()) app_->ShowMessageBoardEx(EscapeMarkup(shown), link, 1, 60, 1, "", "查看成绩", "退出");
  return 1;
}

int ServerNotifySink::OnIdleRounds(const uint8_t* b, size_t n) {
  UserBody idle;
  if (!Read(211800, notify_layout::kIdleRounds, b, n, idle)) return 0;
  if (!app_->IsLookOn() && idle.userId == app_->GetUserId() && idle.second == app_->GetChairNo())
    Board(plat::FormatText("您已经连续%d局未参与本桌游戏了，请您换张桌子！", idle.third), 5);
  return 1;
}

int ServerNotifySink::Relay211900(const uint8_t* b, size_t n) {
  Relay(AppView::kSide, EV_RELAY_211900, b, n);
  Relay(AppView::kTable, EV_RELAY_211900, b, n);
  return 1;
}

int ServerNotifySink::OnHook211910(const uint8_t* b, size_t n) { return app_->SetSeatNames(b, n); }

int ServerNotifySink::Relay211920(const uint8_t* b, size_t n) {
  Relay(AppView::kTable, EV_TABLE_211920, b, n);
  return 1;
}

int ServerNotifySink::OnPlayerSeated(const uint8_t* b, size_t n) {
  if (!SeatChangesApply()) return 0;
  UserBody seated;
  if (!Read(211011, notify_layout::kSeatedPlayer, b, n, seated)) return 0;
  if (seated.userId <= 0) return 0;
  int32_t chair = seated.second;
  PLAYER_RECORD* seat = app_->SeatRecord(chair);
  if (chair < 0 || chair > 7 || !seat) {
    WriteDailyLog("ServerNotifySink: notification 211011 for chair %d dropped", chair);
    return 0;
  }
  if (!app_->IsSeatOccupied(chair) && app_->GetPlayerCount() < app_->GetChairCount())
    app_->SetPlayerCount(app_->GetPlayerCount() + 1);
  std::memset(seat, 0, sizeof(*seat));
  app_->PlayerRecordFromWire(*seat, b);
  if (FrameViewOps* root = app_->GetFrameView()) root->OnPlayerSeated(*seat);
  return 1;
}

int ServerNotifySink::OnPlayerLeft(const uint8_t* b, size_t n) {
  if (!SeatChangesApply()) return 0;
  UserBody left;
  if (!Read(211010, notify_layout::kPlayerLeft, b, n, left)) return 0;
  int32_t userId = left.userId, chair = left.second, table = left.third;
  if (chair < 0 || chair > 7) {
    WriteDailyLog("ServerNotifySink: notification 211010 for chair %d dropped", chair);
    return 0;
  }
  PLAYER_RECORD* found = app_->FindUserRecordMutable(userId);
  if (!found || found->tableNumber != table || found->chair != chair || found->lookOn != 0) return 0;
  std::string name = app_->GetSeatDisplayName(chair);
  if (chair == app_->GetChairNo()) {
    if (app_->IsLookOn()) {
      Board(plat::FormatText("%s 已经离开，旁观结束。", EscapeMarkup(name).c_str()), 10, 48, "cvf抱歉");
    } else if (left.fourth != 0) {
      Board("其他玩家同意您退出游戏！", 10, 48, "cvf胜利");
    }
  }
  PLAYER_RECORD* seat = app_->SeatRecord(chair);
  if (seat && app_->IsSeatOccupied(chair))
    if (FrameViewOps* root = app_->GetFrameView()) root->OnPlayerLeft(*seat);
  if (seat) std::memset(seat, 0, sizeof(*seat));
  if (app_->GetPlayerCount() > 0) app_->SetPlayerCount(app_->GetPlayerCount() - 1);
  std::memset(found, 0, sizeof(*found));
  return 1;
}

int ServerNotifySink::OnTableData(const uint8_t* b, size_t n) {
  UserBody table;
  if (!Read(211028, notify_layout::kTableData, b, n, table)) return 0;
  if (!app_->SetSeatsFromTable(b, n)) return 0;
  if (FrameViewOps* root = app_->GetFrameView()) root->OnTableData();
  uint64_t extra = notify_layout::kTableDataEntries + kTableEntryStride * static_cast<uint32_t>(table.count);
  if (table.count < 0 || extra > n) return 1;
  OnTableDataExtra(b + extra, n - static_cast<size_t>(extra));
  return 1;
}

int ServerNotifySink::OnEliminationRound(const uint8_t* b, size_t n) {
  if (!app_->SetMatchTable(b, n)) return 0;
  if (FrameViewOps* root = app_->GetFrameView()) root->ShowEliminationRound();
  app_->SetEntered();
  return 1;
}

int ServerNotifySink::OnTableScores(const uint8_t* b, size_t n) {
  UserBody head;
  if (!Read(211170, notify_layout::kRankingHead, b, n, head)) return 0;
  // At most 100 entries are kept: a longer list keeps its first 100.
  int32_t count = head.count;
  if (count > static_cast<int32_t>(notify_layout::kRankingMax)) {
    WriteDailyLog("ServerNotifySink: notification 211170 names %d entries; the first %zu are kept", count,
                  notify_layout::kRankingMax);
    count = static_cast<int32_t>(notify_layout::kRankingMax);
  }
  std::vector<notify_layout::RankingEntry> entries;
  if (!layout::ReadEntries(notify_layout::kRankingEntry, b, n, notify_layout::kRankingEntries,
                           notify_layout::kRankingStride, count,
                           [&](int, const notify_layout::RankingEntry& e) { entries.push_back(e); })) {
    WriteDailyLog("ServerNotifySink: notification 211170 names %d entries in %zu bytes; dropped", head.count, n);
    return 0;
  }
  std::vector<uint8_t> kept(b, b + notify_layout::kRankingEntries + notify_layout::kRankingStride * entries.size());
  notify_layout::kRankingHead.WriteInto(kept, UserBody{.count = count});
  app_->StoreRanking(kept.data(), kept.size());
  for (const notify_layout::RankingEntry& e : entries) {
    MATCH_PLAYER_RECORD* p = app_->FindMatchPlayerMutable(e.userId);
    if (!p) continue;
    p->SetInt(188, e.points);
    p->SetInt(192, e.silver);
    p->SetInt(184, e.value);
  }
  app_->SortRanking();
  return 1;
}

int ServerNotifySink::OnServerMessageBox(const uint8_t* b, size_t n) {
  UserBody box;
  if (!Read(210530, notify_layout::kTextAt0, b, n, box)) return 0;
  app_->ShowSystemMessageBox(EscapeMarkup(box.text));
  return 1;
}

int ServerNotifySink::OnMatchBegin(const uint8_t* b, size_t n) {
  app_->SetMatchState(sink_match_state::kRunning);
  if (FrameViewOps* root = app_->GetFrameView()) root->OnMatchBegin(b, n);
  return 1;
}

int ServerNotifySink::OnMatchTablesPlaying(const uint8_t* b, size_t n) {
  if (FrameViewOps* root = app_->GetFrameView()) root->ShowTablesPlaying(b, n);
  return 1;
}

int ServerNotifySink::OnMatch211241(const uint8_t* b, size_t n) {
  if (FrameViewOps* root = app_->GetFrameView()) root->ShowPlayer(b, n);
  return 1;
}

int ServerNotifySink::OnMatchState600(const uint8_t* b, size_t n) {
  app_->SetMatchState(sink_match_state::kOver);
  app_->SendViewEvent(AppView::kSide, EV_SIDE_MATCH_REFRESH, 0, 0);
  if (FrameViewOps* root = app_->GetFrameView()) root->QueueMatchEnd(b, n);
  return 1;
}

int ServerNotifySink::OnMatch211191(const uint8_t* b, size_t n) {
  if (FrameViewOps* root = app_->GetFrameView()) root->QueueMatchResult(b, n);
  return 1;
}

int ServerNotifySink::OnEliminationFull(const uint8_t* b, size_t n) {
  UserBody full;
  if (!Read(211210, notify_layout::kWordAt8, b, n, full)) return 0;
  app_->AppendChatLine(plat::FormatText(
      " <z=qz系统通知><c=255,s=240> 出局人数已满，本局结束后将等待其他桌结束确定前%d名晋级者。\r\n", full.second));
  return 1;
}

int ServerNotifySink::OnGameTimeout() {
  app_->AppendChatLine(" <z=qz系统通知>#r 游戏超时，本局结束!\r\n");
  return 1;
}

int ServerNotifySink::OnMatchCancelled(const uint8_t* b, size_t n) {
  if (FrameViewOps* root = app_->GetFrameView()) root->ShowSystemCancel();
  return 1;
}

int ServerNotifySink::OnSignUpDone(const uint8_t* b, size_t n) {
  if (FrameViewOps* root = app_->GetFrameView()) root->OnSignUpSucceeded();
  return 1;
}

int ServerNotifySink::OnWithdrawDone(const uint8_t* b, size_t n) {
  if (FrameViewOps* root = app_->GetFrameView()) root->OnWithdrawn();
  return 1;
}

int ServerNotifySink::OnSignUpFailed(const uint8_t* b, size_t n) {
  UserBody failed;
  (void)notify_layout::kTextAt16.Read(b, n, failed);
  std::string text = failed.text.empty() ? std::string("报名失败,请重试!") : failed.text;
  if (FrameViewOps* root = app_->GetFrameView()) root->ShowSystemBoard(EscapeMarkup(text), kSystemBoardColour, kSystemBoardSize);
  return 1;
}

int ServerNotifySink::OnWithdrawFailed(const uint8_t* b, size_t n) {
  UserBody failed;
  (void)notify_layout::kTextAt16.Read(b, n, failed);
  std::string text = failed.text.empty() ? std::string("退赛失败,请重试!") : failed.text;
  if (FrameViewOps* root = app_->GetFrameView()) root->ShowSystemBoard(EscapeMarkup(text), kSystemBoardColour, kSystemBoardSize);
  return 1;
}

int ServerNotifySink::Relay211242(const uint8_t* b, size_t n) {
  UserBody state;
  if (!Read(211242, notify_layout::kWordAt8, b, n, state)) return 0;
  app_->SendViewEvent(AppView::kTable, EV_MATCH_STATE_VALUE, state.second, 0);
  app_->SendViewEvent(AppView::kSide, EV_MATCH_STATE_VALUE, state.second, 0);
  return 1;
}

int ServerNotifySink::OnSystemBoardText(const uint8_t* b, size_t n) {
  UserBody board;
  if (!Read(211243, notify_layout::kTextAt24, b, n, board)) return 0;
  if (FrameViewOps* root = app_->GetFrameView())
    root->ShowSystemBoard(EscapeMarkup(board.text), kSystemBoardColour, kSystemBoardSize);
  return 1;
}

int ServerNotifySink::OnHook211510(const uint8_t* b, size_t n) { return app_->UpdatePlayerAfterRound(b, n); }
int ServerNotifySink::OnHook211600(const uint8_t* b, size_t n) { return app_->SetPlayerSilver(b, n); }
int ServerNotifySink::OnHook211601(const uint8_t* b, size_t n) { return app_->SetPlayerPoints(b, n); }
int ServerNotifySink::OnHook211930(const uint8_t* b, size_t n) { return app_->UpdatePlayerWealth(b, n); }
int ServerNotifySink::OnHook211931(const uint8_t* b, size_t n) { return app_->UpdatePlayerWealthHooked(b, n); }

int ServerNotifySink::OnHook211700(const uint8_t* b, size_t n) {
  if (!app_->SetSeatsFromList(b, n)) return 0;
  if (FrameViewOps* root = app_->GetFrameView()) root->RelayEvent20();
  return 1;
}

int ServerNotifySink::Relay211430(const uint8_t* b, size_t n) {
  return app_->SetPlayerCharacter(b, n) ? RelayBoth(EV_RELAY_CHARACTER, b, n) : 0;
}
int ServerNotifySink::Relay211440(const uint8_t* b, size_t n) {
  return app_->SetPlayerFlagBit0(b, n) ? RelayBoth(EV_RELAY_MEMBER, b, n) : 0;
}
int ServerNotifySink::Relay214100(const uint8_t* b, size_t n) { return RelayBoth(EV_RELAY_214100, b, n); }
int ServerNotifySink::Relay214101(const uint8_t* b, size_t n) { return RelayBoth(EV_RELAY_214101, b, n); }
int ServerNotifySink::Relay214102(const uint8_t* b, size_t n) { return RelayBoth(EV_RELAY_214102, b, n); }
int ServerNotifySink::Relay214103(const uint8_t* b, size_t n) { return RelayBoth(EV_RELAY_214103, b, n); }
int ServerNotifySink::RelayErrorText(const uint8_t* b, size_t n) { return RelayBoth(EV_RELAY_ERROR_TEXT, b, n); }
int ServerNotifySink::Relay214110(const uint8_t* b, size_t n) { return RelayBoth(EV_RELAY_214110, b, n); }

