#pragma once
// Every notification the server sends on its own ends as one call of
// Dispatch on the UI thread; the sink maps the code to one handler. The
// handlers here are the platform's defaults: they update the seat tables and
// player records, show boards, write chat lines, relay engine events to the
// views and hand bodies to application hooks. The layers above derive from
// it, treat their own codes first and pass every other code on.
//
// Bodies are borrowed for the call. Every handler checks the length it reads
// and drops a short body, or one whose chair or count is out of range, with a
// log line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/drop_log.h"
#include "engine/core/engine_log.h"
#include "engine/core/event_params.h"
#include "net/app_services.h"
#include "net/body_layouts.h"
#include "net/game_server_connection.h"
#include "net/notify_codes.h"
#include "net/table_bodies.h"

// Events the sink sends to the views.
// 211190, the match is over: the side view's match list stops its clock.
using MatchOverRelay = EventDef<80000026>;
// 211242, the match state's value, to the table view, then the side view:
// param1 the value (the match list shows it as the sign-up count).
using MatchStateValueRelay = EventDef<80000028, int32_t>;
// 211400, the advert text, to the side view: param1 a new char[] copy of
// the text that the view frees (the sink frees it when no side view took it).
using AdvertTextRelay = EventDef<80000060, char*>;

// The notifications the sink decodes and lends to the views as records
// (param1, borrowed for the call; param2 0).
// 201210, another player's chat line, and 211200, a typed chat line, to the
// side view.
using PlayerChatRelay = EventDef<80000058, const notify_layout::PlayerChatNotice*>;
using ChatMessageRelay = EventDef<80000059, const notify_layout::ChatMessageNotice*>;
// 211900, the members' amulet, to the side view, then the table view.
using AmuletSkillRelay = EventDef<80000061, const notify_layout::AmuletSkillNotice*>;
// 211920, the table view's notice, to the table view.
using TableNoticeRelay = EventDef<80000063, const notify_layout::Notice*>;
// 211430 and 211440, a character change and a member flag the application
// took, to the table view, then the side view.
using CharacterChangeRelay = EventDef<80000064, const table_layout::PlayerChange*>;
using MemberFlagRelay = EventDef<80000065, const table_layout::PlayerChange*>;
// The lottery's state (214100), its update (214101), a draw's result
// (214102) and a broadcast (214103), the server's error text sent on its own
// (60031) and a task's award (214110), to the table view, then the side view.
using LotteryStateRelay = EventDef<80000066, const notify_layout::LotteryNotice*>;
using LotteryUpdateRelay = EventDef<80000067, const notify_layout::LotteryNotice*>;
using LotteryResultRelay = EventDef<80000068, const notify_layout::LotteryNotice*>;
using LotteryBroadcastRelay = EventDef<80000069, const notify_layout::LotteryBroadcastNotice*>;
using ServerErrorTextRelay = EventDef<80000070, const notify_layout::ServerTextNotice*>;
using TaskAwardRelay = EventDef<80000071, const notify_layout::TaskAwardNotice*>;

// The hall message that relays 211025 to the hall window: (main window, word).
constexpr uint32_t kHallRelayMessage = 0x9107;
// Match states the sink sets: from 500 the match runs, from 600 it is over.
namespace sink_match_state {
constexpr int32_t kRunning = 500;
constexpr int32_t kOver = 600;
}  // namespace sink_match_state
// The system board's text colour and size.
constexpr uint32_t kSystemBoardColour = 0xFFFFFF;
constexpr int kSystemBoardSize = 16;

class ServerNotifySink {
 public:
  explicit ServerNotifySink(AppServices* app) : app_(app) {}
  virtual ~ServerNotifySink() = default;
  void SetApp(AppServices* app) { app_ = app; }
  const LastNotificationRecord& Last() const { return last_; }

  virtual int Dispatch(int32_t code, const uint8_t* body, size_t length);
  // Keeps the code, relay sub-id and length of the notification just
  // handled, and tick, the time it was handled at.
  virtual void RecordLast(int32_t code, const uint8_t* body, size_t length, uint32_t tick);

  virtual int OnPlayerCall(const uint8_t* b, size_t n);
  virtual int OnAdvertText(const uint8_t* b, size_t n);
  virtual int OnChatMessage(const uint8_t* b, size_t n);
  virtual int OnPlayerValues(const uint8_t* b, size_t n);
  virtual int OnSessionEnd(const uint8_t* b, size_t n);
  virtual int OnExitRequestAsk(const uint8_t* b, size_t n);
  virtual int OnExitRequestAnswer(const uint8_t* b, size_t n);
  virtual int OnHallRelay(const uint8_t* b, size_t n);
  virtual int OnPlayerUpdate(const uint8_t* b, size_t n);
  virtual int OnPlayerNotSeated(const uint8_t* b, size_t n);
  virtual int OnSilverShort(const uint8_t* b, size_t n);
  virtual int OnPointsShort(const uint8_t* b, size_t n);
  virtual int OnPointsOverLimit(const uint8_t* b, size_t n);
  virtual int OnPlayerRoundsOverLimit(const uint8_t* b, size_t n);
  virtual int OnTableRoundsOverLimit(const uint8_t* b, size_t n);
  virtual int OnOutsideOpenHours(const uint8_t* b, size_t n);
  virtual int OnServerMessage(const uint8_t* b, size_t n);
  virtual int OnChatMessage2(const uint8_t* b, size_t n);
  virtual int OnMatchFinished(const uint8_t* b, size_t n);
  virtual int OnIdleRounds(const uint8_t* b, size_t n);
  // 211900: relayed to the side and table views.
  virtual int Relay211900(const uint8_t* b, size_t n);
  // 211910: the seat names.
  virtual int OnHook211910(const uint8_t* b, size_t n);
  // 211920: relayed to the table view.
  virtual int Relay211920(const uint8_t* b, size_t n);
  virtual int OnPlayerSeated(const uint8_t* b, size_t n);
  virtual int OnPlayerLeft(const uint8_t* b, size_t n);
  virtual int OnTableData(const uint8_t* b, size_t n);
  virtual int OnTableDataExtra(const uint8_t* extra, size_t n) { return 0; }
  virtual int OnEliminationRound(const uint8_t* b, size_t n);
  virtual int OnTableScores(const uint8_t* b, size_t n);
  virtual int OnServerMessageBox(const uint8_t* b, size_t n);
  virtual int OnMatchBegin(const uint8_t* b, size_t n);
  virtual int OnMatchTablesPlaying(const uint8_t* b, size_t n);
  // 211241: the root view shows a match player.
  virtual int OnMatch211241(const uint8_t* b, size_t n);
  // 211190: the match is over (state 600).
  virtual int OnMatchState600(const uint8_t* b, size_t n);
  // 211191: the root view queues a match result.
  virtual int OnMatch211191(const uint8_t* b, size_t n);
  virtual int OnEliminationFull(const uint8_t* b, size_t n);
  virtual int OnGameTimeout();
  virtual int OnMatchCancelled(const uint8_t* b, size_t n);
  // 211202: not handled by the platform.
  virtual int OnMatch211202(const uint8_t* b, size_t n) { return 0; }
  virtual int OnSignUpDone(const uint8_t* b, size_t n);
  virtual int OnWithdrawDone(const uint8_t* b, size_t n);
  virtual int OnSignUpFailed(const uint8_t* b, size_t n);
  virtual int OnWithdrawFailed(const uint8_t* b, size_t n);
  // 211242: the match state value to the table and side views (80000028).
  virtual int Relay211242(const uint8_t* b, size_t n);
  virtual int OnSystemBoardText(const uint8_t* b, size_t n);
  // 211510: the players after a round; 211600 silver; 211601 points;
  // 211930 and 211931 wealth (the second form through the application hook).
  virtual int OnHook211510(const uint8_t* b, size_t n);
  virtual int OnHook211600(const uint8_t* b, size_t n);
  virtual int OnHook211601(const uint8_t* b, size_t n);
  virtual int OnHook211930(const uint8_t* b, size_t n);
  virtual int OnHook211931(const uint8_t* b, size_t n);
  // 211700: the seats from a list, then the root view's table change.
  virtual int OnHook211700(const uint8_t* b, size_t n);
  // 211430: a character change; 211440 the member flag; both relayed to the views.
  virtual int Relay211430(const uint8_t* b, size_t n);
  virtual int Relay211440(const uint8_t* b, size_t n);
  // 214100-214103, 60031 (an error text) and 214110: the allowance and
  // activity answers, relayed to the table and side views.
  virtual int Relay214100(const uint8_t* b, size_t n);
  virtual int Relay214101(const uint8_t* b, size_t n);
  virtual int Relay214102(const uint8_t* b, size_t n);
  virtual int Relay214103(const uint8_t* b, size_t n);
  virtual int RelayErrorText(const uint8_t* b, size_t n);
  virtual int Relay214110(const uint8_t* b, size_t n);

 protected:
  // False (and a log line) when the body is shorter than needed.
  bool Need(int32_t code, size_t length, size_t needed) const;
  // The least body length of a code this sink handles (0: any body), from
  // the handler's layout. Dispatch checks it before the handler runs.
  static size_t MinimumLength(int32_t code);
  // Reads a body through its layout; false (and a log line with the
  // reason) when the layout refuses it.
  template <class L, class R>
  bool Read(int32_t code, const L& layout, const uint8_t* b, size_t n, R& out) const {
    const layout::Result r = layout.Read(b, n, out);
    if (!r) WriteDropLog(code, "ServerNotifySink: notification %d dropped: %s", code, r.Reason().c_str());
    return static_cast<bool>(r);
  }
  // Decodes a record of net/table_bodies.h; false (and a log line with the
  // reason) when it is refused.
  template <class R, class... Form>
  bool Decode(int32_t code, const uint8_t* b, size_t n, R& out, Form... form) const {
    const layout::Result r = table_layout::Read(b, n, form..., out);
    if (!r) WriteDailyLog("ServerNotifySink: notification %d dropped: %s", code, r.Reason().c_str());
    return static_cast<bool>(r);
  }
  void Board(const std::string& text, int seconds, uint32_t flags = 1, const std::string& picture = "");
  // A decoded record lent to one view for the call.
  template <class Def>
  void Relay(AppView view, const typename Def::Param1Type record) {
    app_->SendViewEvent(view, Def::kId, event_params::ToParam(record), 0);
  }
  // A decoded record lent to the table view, then to the side view; 1.
  template <class Def>
  int RelayBoth(const typename Def::Param1Type record) {
    Relay<Def>(AppView::kTable, record);
    Relay<Def>(AppView::kSide, record);
    return 1;
  }
  // Whether a seat change applies now (not yet entered, or room option bit 12).
  bool SeatChangesApply() const;
  std::string Name(int32_t userId) const;

  AppServices* app_;
  LastNotificationRecord last_;
};
