// The root view's frame events and the relays of table and seat changes to
// its two children.
#include <cstring>
#include <type_traits>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/widgets/event_sender.h"
#include "frame/game_frame_view.h"
#include "frame/main_game_view.h"
#include "platform/clock.h"

void GameFrameView::DeliverTo(GameObject* child, const EventRecord& record) {
  if (child) child->OnEvent(record);
}

void GameFrameView::DeliverTo(GameObject* child, int32_t id) { DeliverTo(child, MakeEvent(0, id)); }

void GameFrameView::DeliverBoth(const EventRecord& record) {
  DeliverTo(frame_.mainGame, record);
  DeliverTo(frame_.subSystem, record);
}

void GameFrameView::DeliverBoth(int32_t id) { DeliverBoth(MakeEvent(0, id)); }

int GameFrameView::OnEvent(const EventRecord& record) {
  bool handled = true;
  const int result = HandleFrameEvent(record, handled);
  if (handled) return result;
  return RectScene::OnEvent(record);
}

int GameFrameView::HandleFrameEvent(const EventRecord& r, bool& handled) {
  handled = true;
  switch (r.messageId) {
    case FE_MATCH_BEGIN_DONE:
      if (frame_.host) frame_.host->Request201221();
      return 1;
    case ExitReasonGiven::kId: {
      // The reason is a heap block the view owns: freed on every path.
      std::string reason;
      if (const char* text = ExitReasonGiven::Param1(r)) reason = text;
      FreeEventBlock(r.param1);
      if (frame_.host) {
        frame_.host->SendExitRequest(reason);
        frame_.host->NoteExitRequest(plat::TickCount());
      }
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
      RequestMatchInfo();
      return 1;
    case MatchEndQueued::kId:
    case MatchResultQueued::kId: {
      // Both carry the sender's heap copy and its length in the same places.
      static_assert(std::is_same_v<MatchEndQueued::Param1Type, MatchResultQueued::Param1Type> &&
                    std::is_same_v<MatchEndQueued::Param2Type, MatchResultQueued::Param2Type>);
      if (frame_.eventSender) frame_.eventSender->Next();
      const uint8_t* block = MatchEndQueued::Param1(r);
      const int32_t held = MatchEndQueued::Param2(r);
      const size_t length = static_cast<size_t>(held > 0 ? held : 0);
      if (r.messageId == MatchEndQueued::kId) {
        OnMatchEnd(block, length);
      } else {
        ShowMatchResult(block, length);
      }
      FreeEventBlock(r.param1);
      return 1;
    }
    case FE_SIGN_UP:
      SignUp();
      return 1;
    case FE_WITHDRAW:
      Withdraw();
      return 1;
    case FE_BUY_CHARACTER:
      OpenClothesShop(frame_.shownCharacterId);
      return 1;
    case FE_PLAYER_BOARD_HOOK:
      OnPlayerBoardHook(frame_.shownUserId);
      return 1;
    case FE_MATCH_COUNTDOWN_TICK:
      TickMatchCountdown();
      return 1;
    case PlayerHover::kId: {
      int x = 0, y = 0;
      if (const IntPoint* p = PlayerHover::Param2(r)) {
        x = p->x;
        y = p->y;
      }
      ShowMatchPlayerDetail(PlayerHover::Param1(r), x, y);
      return 1;
    }
    case PlayerHoverEnd::kId: {
      // The object now under the pointer is the input record's hover word.
      const InputData* in = PlayerHoverEnd::Param2(r);
      if (!frame_.playerBoard || !in || in->hover != frame_.playerBoard->GetId()) FadeOutPlayerDetail(PlayerHoverEnd::Param1(r));
      return 1;
    }
    case FE_BOARD_MOUSE_ENTER:
      if (!frame_.boardPinned && frame_.playerBoard) {
        StopActionsOf(frame_.playerBoard->GetId());
        StartFadeTo(frame_.playerBoard, 0.2, 1.0);
      }
      return 1;
    case BoardMouseLeave::kId: {
      if (frame_.boardPinned || !frame_.playerBoard) return 1;
      if (const InputData* in = BoardMouseLeave::Param2(r)) {
        if (in->x >= frame_.playerBoard->GetLeft() && in->x < frame_.playerBoard->GetRight() && in->y >= frame_.playerBoard->GetTop() &&
            in->y < frame_.playerBoard->GetBottom())
          return 1;
      }
      FadeOutPlayerDetail(frame_.shownUserId);
      return 1;
    }
    case FE_BOARD_CLOSE:
      frame_.boardPinned = 0;
      if (frame_.playerBoard) {
        frame_.playerBoard->Hide();
        frame_.playerBoard->Invalidate();
      }
      return 1;
    case FE_SETTINGS:
      OnSettingsButton();
      return 1;
    case FE_HELP:
      OnHelpButton();
      return 1;
    case FE_SHOP:
      OpenShop();
      return 1;
    case FE_CLOSE:
    case FE_CLOSE_WINDOW:
      if (frame_.host) frame_.host->PostCloseWindow();
      return 1;
    case FE_LEAVE_TABLE:
      LeaveTable();
      return 1;
    case FE_FIT_TOGGLE:
      ToggleFitWindow();
      return 1;
    case FE_MINIMIZE:
      MinimizeWindow();
      return 1;
    case FE_DRAG_STEP:
      DragMove();
      return 1;
    case TitleDragStart::kId:
      if (const IntPoint* p = TitleDragStart::Param2(r)) BeginDrag(p->x, p->y);
      return 1;
    case FE_END_DRAG:
      EndDrag();
      return 1;
    case FE_AWARD_PAGE:
      OpenAwardPage();
      return 1;
    case FE_EXCHANGE_PAGE:
      OpenExchangePage();
      return 1;
    default:
      handled = false;
      return 0;
  }
}

// ---- Relays ----

void GameFrameView::RelayEvent11() {
  if (frame_.mainGame) frame_.mainGame->GetIdleStartSeconds();
  DeliverBoth(FE_RELAY_11);
}

void GameFrameView::RelayEvent12() { DeliverBoth(FE_RELAY_12); }
void GameFrameView::RelayEvent13() { DeliverBoth(FE_RELAY_13); }

void GameFrameView::OnTableData() {
  DeliverBoth(FE_TABLE_DATA);
  DeliverTo(frame_.subSystem, FE_REBUILD_USER_LIST);
}

void GameFrameView::OnPlayerSeated(const PLAYER_RECORD& record) {
  DeliverBoth(PlayerSeatedRelay::Make(0, &record));
  DeliverTo(frame_.subSystem, FE_REBUILD_USER_LIST);
}

void GameFrameView::OnPlayerLeft(const PLAYER_RECORD& record) {
  DeliverBoth(PlayerLeftRelay::Make(0, &record));
  DeliverTo(frame_.subSystem, FE_REBUILD_USER_LIST);
}

void GameFrameView::OnLookerEntered(const PLAYER_RECORD& record) {
  DeliverBoth(LookerEnteredRelay::Make(0, &record));
  DeliverTo(frame_.subSystem, FE_REBUILD_USER_LIST);
}

void GameFrameView::OnPlayerUpdated(const PLAYER_RECORD& record) {
  DeliverBoth(PlayerUpdatedRelay::Make(0, &record));
  DeliverTo(frame_.subSystem, FE_REBUILD_USER_LIST);
}

void GameFrameView::RelayEvent20() {
  DeliverBoth(FE_TABLE_CHANGE);
  DeliverTo(frame_.subSystem, FE_REBUILD_USER_LIST);
}

void GameFrameView::RelayEvent21(const table_layout::SilverChange& silver) {
  DeliverBoth(SilverChangeRelay::Make(0, &silver));
}

void GameFrameView::SendSubSystemEvent104(const table_layout::WealthUpdate& update) {
  DeliverTo(frame_.subSystem, WealthChangeRelay::Make(0, &update));
}

void GameFrameView::RelayEvent62(const table_layout::SeatNames& names) {
  // The application's views are this view's children.
  DeliverBoth(SeatNamesRelay::Make(0, &names));
}

void GameFrameView::SendMainGameEvent3() { DeliverTo(frame_.mainGame, FE_REPLAY_RESTORED); }

void GameFrameView::PlaySound(const std::string& name) {
  if (frame_.host) {
    frame_.host->PlaySound(name);
  } else if (GetCore()) {
    SceneObject::PlaySound(name.c_str(), 1, nullptr);
  }
}
