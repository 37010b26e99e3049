// The application's answers to the match notices.
#include "frame/app_match_notices.h"

#include <algorithm>
#include <cstring>

#include "frame/game_frame_app.h"

void AppMatchNotices::Show(void (GameFrameView::*show)()) {
  if (GameFrameView* view = app_.GetRootView()) (view->*show)();
}

void AppMatchNotices::OnMatchStartData(const table_layout::MatchStartNotice& notice) {
  TableRecords& records = app_.Records();
  records.TakeChairZeroWhenUnknown(app_.GetUserId(), app_.IsLookOn());
  // Match player 0 from the notice's player part and its next-rank points,
  // the state block kept; seat 0 is made from match player 0 at the own
  // table, the match id kept.
  MATCH_TABLE_RECORD head = records.MatchTable();
  table_layout::MatchTable table = table_layout::ReadMatchTable(head);
  table.roomId = records.Room().RoomId();
  table.tableNumber = records.OwnTable();
  table.playerCount = 1;
  table_layout::WriteMatchTable(head, table);
  MATCH_PLAYER_RECORD player{};
  std::memcpy(player.bytes, notice.player.data(), std::min(notice.player.size(), sizeof player.bytes));
  table_layout::MatchPlayer p = table_layout::ReadMatchPlayer(player);
  p.nextRankPoints = notice.nextRankPoints;
  table_layout::WriteMatchPlayer(player, p);
  (void)table_layout::kMatchState.Read(notice.state, app_.match_.State());  // the whole block
  records.SetMatchTable(head, {player});
  if (GameFrameView* view = app_.GetRootView()) view->OnMatchStartData();
}

void AppMatchNotices::OnMatchSignUpFee(const std::optional<SignUpFee>& fee) {
  // The fee's kind (1 silver taels, 2 tongbao) and amount, when the reply carries it.
  if (fee) app_.match_.SetSignUpFee(fee->kind, fee->amount);
  Show(&GameFrameView::ShowSignUpFee);
}

void AppMatchNotices::OnMatchWashout() { Show(&GameFrameView::ShowWashout); }
void AppMatchNotices::OnMatchStarted() { Show(&GameFrameView::ShowMatchStarted); }
void AppMatchNotices::OnMatchEnd() { Show(&GameFrameView::ShowMatchEndBitmap); }
void AppMatchNotices::OnMatchLate() { Show(&GameFrameView::ShowMatchLate); }
void AppMatchNotices::OnMatchSystemCancel() { Show(&GameFrameView::ShowSystemCancel); }
void AppMatchNotices::OnMatchSelfCancel() { Show(&GameFrameView::ShowSelfCancel); }
void AppMatchNotices::OnMatchWaitSignUpCheck() { Show(&GameFrameView::ShowWaitSignUpCheck); }
void AppMatchNotices::OnMatchSystemRejected() { Show(&GameFrameView::ShowSystemRejected); }
