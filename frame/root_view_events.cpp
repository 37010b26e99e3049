// The root view's frame events and the relays of table and seat changes to
// its two children.
#include "frame/root_view_events.h"

#include <memory>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/widgets/event_sender.h"
#include "frame/game_frame_view.h"
#include "frame/main_game_view.h"
#include "platform/clock.h"

// Takes the events addressed to the root view and passes table and seat changes down to its two
// children. An incoming record goes from OnEvent to the switch in HandleFrameEvent, and on to
// RectScene when no case takes it. The relays run the other way: they build a record and DeliverTo
// hands it straight to the child's OnEvent, skipping a missing child. Relay records carry the
// address of the caller's data, which stays the caller's, whereas the queued match records are
// owned and freed here.
void GameFrameView::DeliverTo(GameObject* child, const EventRecord& record) {
  if (child) child->OnEvent(record);
}

void GameFrameView::DeliverTo(GameObject* child, int32_t id) { DeliverTo(child, MakeEvent(0, id)); }

// The table gets the record first, then the side panel. Each is tested by itself, so one may be
// missing.
void GameFrameView::DeliverBoth(const EventRecord& record) {
  DeliverTo(frame_.mainGame, record);
  DeliverTo(frame_.subSystem, record);
}

void GameFrameView::DeliverBoth(int32_t id) { DeliverBoth(MakeEvent(0, id)); }

int GameFrameView::OnEvent(const EventRecord& record) {
  bool handled = true;
  // The flag, not the result, tells whether the event was taken; a result from an unhandled event
  // is thrown away.
  const int result = events_.HandleFrameEvent(record, handled);
  if (handled) return result;
  return RectScene::OnEvent(record);
}

int RootViewEvents::HandleFrameEvent(const EventRecord& r, bool& handled) {
  // Set in advance, so a new case only has to return; the default branch alone clears it.
  handled = true;
  switch (r.messageId) {
    case FE_MATCH_BEGIN_DONE:
      if (frame_.host) frame_.host->Request201221();
      return 1;
    case ExitReasonGiven::kId: {
      // The reason is a heap block the view owns: freed on every path.
      std::string reason;
      if (const char* text = ExitReasonGiven::Param1(r)) reason = text;
      // The text was copied above because the block is gone after this call. A null text still
      // sends the request, with an empty reason.
      FreeEventBlock(r.param1);
      if (frame_.host) {
        frame_.host->SendExitRequest(reason);
        frame_.host->NoteExitRequest(plat::TickCount());
      }
      // Cleared even without a host, so that the closed dialog is no longer recorded as open.
      frame_.exitDialogId = 0;
      return 1;
    }
    case FE_EXIT_DIALOG_CANCEL:
      frame_.exitDialogId = 0;
      return 1;
    case LeaveRequestAnswer::kId:
      if (frame_.host) frame_.host->AnswerExitRequest(LeaveRequestAnswer::Param1(r), LeaveRequestAnswer::Param2(r));
      return 1;
    case FE_ELIMINATION_DELAY_DONE:
      view_.RequestMatchInfo();
      return 1;
    case MatchEndQueued::kId: {
      // The queued record is the view's from here on.
      const std::unique_ptr<table_layout::MatchEndRecord> end(MatchEndQueued::Param1(r));
      // The sender moves on even when the record is null, and does so before the match end is
      // handled.
      if (frame_.eventSender) frame_.eventSender->Next();
      if (end) view_.OnMatchEnd(*end);
      return 1;
    }
    case MatchResultQueued::kId: {
      // The record is freed when this block ends, so ShowMatchResult gets it by reference for the
      // length of the call only.
      const std::unique_ptr<table_layout::MatchResultRecord> result(MatchResultQueued::Param1(r));
      if (frame_.eventSender) frame_.eventSender->Next();
      if (result) view_.ShowMatchResult(*result);
      return 1;
    }
    case FE_SIGN_UP:
      view_.SignUp();
      return 1;
    case FE_WITHDRAW:
      view_.Withdraw();
      return 1;
    case FE_BUY_CHARACTER:
      view_.OpenClothesShop(frame_.shownCharacterId);
      return 1;
    case FE_PLAYER_BOARD_HOOK:
      view_.OnPlayerBoardHook(frame_.shownUserId);
      return 1;
    case FE_MATCH_COUNTDOWN_TICK:
      view_.TickMatchCountdown();
      return 1;
    case PlayerHover::kId: {
      // Without a point the detail is asked for at 0, 0.
      int x = 0, y = 0;
      if (const IntPoint* p = PlayerHover::Param2(r)) {
        x = p->x;
        y = p->y;
      }
      view_.ShowMatchPlayerDetail(PlayerHover::Param1(r), x, y);
      return 1;
    }
    case PlayerHoverEnd::kId: {
      // The object now under the pointer is the input record's hover word.
      const InputData* in = PlayerHoverEnd::Param2(r);
      // The board stays when the pointer has gone from the player onto the board itself. With no
      // board or no input record the fade is requested all the same.
      if (!frame_.playerBoard || !in || in->hover != frame_.playerBoard->GetId())
        view_.FadeOutPlayerDetail(PlayerHoverEnd::Param1(r));
      return 1;
    }
    case FE_BOARD_MOUSE_ENTER:
      if (!frame_.boardPinned && frame_.playerBoard) {
        // Running actions are stopped first, so that a fade-out already under way doesn't work
        // against the fade back to full.
        view_.StopActionsOf(frame_.playerBoard->GetId());
        view_.StartFadeTo(frame_.playerBoard, 0.2, 1.0);
      }
      return 1;
    case BoardMouseLeave::kId: {
      if (frame_.boardPinned || !frame_.playerBoard) return 1;
      if (const InputData* in = BoardMouseLeave::Param2(r)) {
        // A leave event is ignored while the pointer is still within the board. Left and top count
        // as inside, right and bottom don't: on a board from 100 to 300, x at 299 keeps it and 300
        // lets it fade.
        if (in->x >= frame_.playerBoard->GetLeft() && in->x < frame_.playerBoard->GetRight() &&
            in->y >= frame_.playerBoard->GetTop() && in->y < frame_.playerBoard->GetBottom())
          return 1;
      }
      view_.FadeOutPlayerDetail(frame_.shownUserId);
      return 1;
    }
    case FE_BOARD_CLOSE:
      // The pin is released even if there is no board, since the enter and leave cases do nothing
      // while it is set.
      frame_.boardPinned = 0;
      if (frame_.playerBoard) {
        frame_.playerBoard->Hide();
        frame_.playerBoard->Invalidate();
      }
      return 1;
    case FE_SETTINGS:
      view_.OnSettingsButton();
      return 1;
    case FE_HELP:
      view_.OnHelpButton();
      return 1;
    case FE_SHOP:
      view_.OpenShop();
      return 1;
    case FE_CLOSE:
    case FE_CLOSE_WINDOW:
      if (frame_.host) frame_.host->PostCloseWindow();
      return 1;
    case FE_LEAVE_TABLE:
      view_.LeaveTable();
      return 1;
    // Reached both from the fit button and from a double click on the title bar.
    case FE_FIT_TOGGLE:
      view_.ToggleFitWindow();
      return 1;
    case FE_MINIMIZE:
      view_.MinimizeWindow();
      return 1;
    case FE_DRAG_STEP:
      view_.DragMove();
      return 1;
    case TitleDragStart::kId:
      // Without a point no drag begins, and the drag steps that follow find no start point to work
      // from.
      if (const IntPoint* p = TitleDragStart::Param2(r)) view_.BeginDrag(p->x, p->y);
      return 1;
    case FE_END_DRAG:
      view_.EndDrag();
      return 1;
    case FE_AWARD_PAGE:
      view_.OpenAwardPage();
      return 1;
    case FE_EXCHANGE_PAGE:
      view_.OpenExchangePage();
      return 1;
    default:
      handled = false;
      return 0;
  }
}

// ---- Relays ----

void RootViewEvents::RelayEvent11() {
  if (frame_.mainGame) frame_.mainGame->GetIdleStartSeconds();
  view_.DeliverBoth(FE_RELAY_11);
}

void RootViewEvents::RelayEvent12() { view_.DeliverBoth(FE_RELAY_12); }
void RootViewEvents::RelayEvent13() { view_.DeliverBoth(FE_RELAY_13); }

// The data goes to both children before the side panel is told to rebuild its user list, so the
// rebuild comes after the panel has seen the change. The seat relays below keep the same order.
void RootViewEvents::OnTableData() {
  view_.DeliverBoth(FE_TABLE_DATA);
  view_.DeliverTo(frame_.subSystem, FE_REBUILD_USER_LIST);
}

void RootViewEvents::OnPlayerSeated(const PLAYER_RECORD& record) {
  // The record is passed by address and delivered during this call, so a child that needs it later
  // must copy it.
  view_.DeliverBoth(PlayerSeatedRelay::Make(0, &record));
  view_.DeliverTo(frame_.subSystem, FE_REBUILD_USER_LIST);
}

void RootViewEvents::OnPlayerLeft(const PLAYER_RECORD& record) {
  view_.DeliverBoth(PlayerLeftRelay::Make(0, &record));
  view_.DeliverTo(frame_.subSystem, FE_REBUILD_USER_LIST);
}

void RootViewEvents::OnLookerEntered(const PLAYER_RECORD& record) {
  view_.DeliverBoth(LookerEnteredRelay::Make(0, &record));
  view_.DeliverTo(frame_.subSystem, FE_REBUILD_USER_LIST);
}

void RootViewEvents::OnPlayerUpdated(const PLAYER_RECORD& record) {
  view_.DeliverBoth(PlayerUpdatedRelay::Make(0, &record));
  view_.DeliverTo(frame_.subSystem, FE_REBUILD_USER_LIST);
}

void RootViewEvents::RelayEvent20() {
  view_.DeliverBoth(FE_TABLE_CHANGE);
  view_.DeliverTo(frame_.subSystem, FE_REBUILD_USER_LIST);
}

// Unlike the seat changes this asks for no new user list.
void RootViewEvents::RelayEvent21(const table_layout::SilverChange& silver) {
  view_.DeliverBoth(SilverChangeRelay::Make(0, &silver));
}

void RootViewEvents::SendSubSystemEvent104(const table_layout::WealthUpdate& update) {
  view_.DeliverTo(frame_.subSystem, WealthChangeRelay::Make(0, &update));
}

void RootViewEvents::RelayEvent62(const table_layout::SeatNames& names) {
  // The application's views are this view's children.
  view_.DeliverBoth(SeatNamesRelay::Make(0, &names));
}

void RootViewEvents::SendMainGameEvent3() { view_.DeliverTo(frame_.mainGame, FE_REPLAY_RESTORED); }

// The host's player is preferred. Without a host the scene's own one is used, but only when there
// is a core; otherwise the call does nothing.
void GameFrameView::PlaySound(const std::string& name) {
  if (frame_.host) {
    frame_.host->PlaySound(name);
  } else if (GetCore()) {
    SceneObject::PlaySound(name.c_str(), 1, nullptr);
  }
}

// ---- The root view's relays ----

void GameFrameView::RelayEvent11() { events_.RelayEvent11(); }
// These members only forward. The work is done in events_, which calls back into the view's
// DeliverTo and DeliverBoth to reach the children.
void GameFrameView::RelayEvent12() { events_.RelayEvent12(); }
void GameFrameView::RelayEvent13() { events_.RelayEvent13(); }
void GameFrameView::OnTableData() { events_.OnTableData(); }
void GameFrameView::OnPlayerSeated(const PLAYER_RECORD& record) { events_.OnPlayerSeated(record); }
void GameFrameView::OnPlayerLeft(const PLAYER_RECORD& record) { events_.OnPlayerLeft(record); }
void GameFrameView::OnLookerEntered(const PLAYER_RECORD& record) { events_.OnLookerEntered(record); }
void GameFrameView::OnPlayerUpdated(const PLAYER_RECORD& record) { events_.OnPlayerUpdated(record); }
void GameFrameView::RelayEvent20() { events_.RelayEvent20(); }
void GameFrameView::RelayEvent21(const table_layout::SilverChange& silver) { events_.RelayEvent21(silver); }
void GameFrameView::SendSubSystemEvent104(const table_layout::WealthUpdate& update) {
  events_.SendSubSystemEvent104(update);
}
void GameFrameView::RelayEvent62(const table_layout::SeatNames& names) { events_.RelayEvent62(names); }
void GameFrameView::SendMainGameEvent3() { events_.SendMainGameEvent3(); }
