// The root view's frame events and the relays of table and seat changes to
// its two children.
#include <cstring>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/widgets/event_sender.h"
#include "frame/game_frame_view.h"
#include "frame/main_game_view.h"
#include "platform/clock.h"

namespace {

// The id of the object under the mouse in the record that 80000048 carries
// (the input record's hover word).
int32_t HoverIdOf(intptr_t record) {
  if (!record) return 0;
  return reinterpret_cast<const InputData*>(record)->hover;
}

}  // namespace

void GameFrameView::DeliverTo(GameObject* child, int32_t id, intptr_t p1, intptr_t p2) {
  if (!child) return;
  child->OnEvent(MakeEvent(0, id, p1, p2));
}

void GameFrameView::DeliverBoth(int32_t id, intptr_t p1, intptr_t p2) {
  DeliverTo(mainGame_, id, p1, p2);
  DeliverTo(subSystem_, id, p1, p2);
}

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
      if (host_) host_->Request201221();
      return 1;
    case FE_EXIT_DIALOG_OK: {
      // The reason is a heap block the view owns: freed on every path.
      std::string reason;
      if (r.param1) reason = reinterpret_cast<const char*>(r.param1);
      FreeEventBlock(r.param1);
      if (host_) {
        host_->SendExitRequest(reason);
        host_->NoteExitRequest(plat::TickCount());
      }
      exitDialogId_ = 0;
      return 1;
    }
    case FE_EXIT_DIALOG_CANCEL:
      exitDialogId_ = 0;
      return 1;
    case FE_LEAVE_ANSWER:
      if (host_) host_->AnswerExitRequest(static_cast<int32_t>(r.param1), static_cast<int32_t>(r.param2));
      return 1;
    case FE_ELIMINATION_DELAY_DONE:
      RequestMatchInfo();
      return 1;
    case FE_MATCH_END_QUEUED:
    case FE_MATCH_RESULT_QUEUED: {
      if (eventSender_) eventSender_->Next();
      const auto* block = reinterpret_cast<const uint8_t*>(r.param1);
      const size_t length = static_cast<size_t>(r.param2 > 0 ? r.param2 : 0);
      if (r.messageId == FE_MATCH_END_QUEUED) {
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
      OpenClothesShop(shownCharacterId_);
      return 1;
    case FE_PLAYER_BOARD_HOOK:
      OnPlayerBoardHook(shownUserId_);
      return 1;
    case FE_MATCH_COUNTDOWN_TICK:
      TickMatchCountdown();
      return 1;
    case FE_PLAYER_HOVER: {
      int x = 0, y = 0;
      if (r.param2) {
        const auto* p = reinterpret_cast<const IntPoint*>(r.param2);
        x = p->x;
        y = p->y;
      }
      ShowMatchPlayerDetail(static_cast<int>(r.param1), x, y);
      return 1;
    }
    case FE_PLAYER_HOVER_END:
      if (!playerBoard_ || HoverIdOf(r.param2) != playerBoard_->GetId())
        FadeOutPlayerDetail(static_cast<int>(r.param1));
      return 1;
    case FE_BOARD_MOUSE_ENTER:
      if (!boardPinned_ && playerBoard_) {
        StopActionsOf(playerBoard_->GetId());
        StartFadeTo(playerBoard_, 0.2, 1.0);
      }
      return 1;
    case FE_BOARD_MOUSE_LEAVE: {
      if (boardPinned_ || !playerBoard_) return 1;
      if (r.param2) {
        const auto* in = reinterpret_cast<const InputData*>(r.param2);
        if (in->x >= playerBoard_->GetLeft() && in->x < playerBoard_->GetRight() && in->y >= playerBoard_->GetTop() &&
            in->y < playerBoard_->GetBottom())
          return 1;
      }
      FadeOutPlayerDetail(shownUserId_);
      return 1;
    }
    case FE_BOARD_CLOSE:
      boardPinned_ = 0;
      if (playerBoard_) {
        playerBoard_->Hide();
        playerBoard_->Invalidate();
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
      if (host_) host_->PostCloseWindow();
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
    case FE_BEGIN_DRAG:
      if (r.param2) {
        const auto* p = reinterpret_cast<const IntPoint*>(r.param2);
        BeginDrag(p->x, p->y);
      }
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
  if (mainGame_) mainGame_->GetIdleStartSeconds();
  DeliverBoth(FE_RELAY_11);
}

void GameFrameView::RelayEvent12() { DeliverBoth(FE_RELAY_12); }
void GameFrameView::RelayEvent13() { DeliverBoth(FE_RELAY_13); }

void GameFrameView::OnTableData() {
  DeliverBoth(FE_TABLE_DATA);
  DeliverTo(subSystem_, FE_REBUILD_USER_LIST);
}

void GameFrameView::OnPlayerSeated(const PLAYER_RECORD& record) {
  DeliverBoth(FE_PLAYER_SEATED, reinterpret_cast<intptr_t>(&record));
  DeliverTo(subSystem_, FE_REBUILD_USER_LIST);
}

void GameFrameView::OnPlayerLeft(const PLAYER_RECORD& record) {
  DeliverBoth(FE_PLAYER_LEFT, reinterpret_cast<intptr_t>(&record));
  DeliverTo(subSystem_, FE_REBUILD_USER_LIST);
}

void GameFrameView::OnLookerEntered(const PLAYER_RECORD& record) {
  DeliverBoth(FE_LOOKER_ENTERED, reinterpret_cast<intptr_t>(&record));
  DeliverTo(subSystem_, FE_REBUILD_USER_LIST);
}

void GameFrameView::OnPlayerUpdated(const PLAYER_RECORD& record) {
  DeliverBoth(FE_PLAYER_UPDATED, reinterpret_cast<intptr_t>(&record));
  DeliverTo(subSystem_, FE_REBUILD_USER_LIST);
}

void GameFrameView::RelayEvent20() {
  DeliverBoth(FE_TABLE_CHANGE);
  DeliverTo(subSystem_, FE_REBUILD_USER_LIST);
}

void GameFrameView::RelayEvent21(const uint8_t* body, size_t length) {
  DeliverBoth(FE_SILVER_CHANGED, reinterpret_cast<intptr_t>(body), body ? static_cast<intptr_t>(length) : 0);
}

void GameFrameView::SendSubSystemEvent104(const uint8_t* body, size_t length) {
  DeliverTo(subSystem_, FE_WEALTH_CHANGED, reinterpret_cast<intptr_t>(body), body ? static_cast<intptr_t>(length) : 0);
}

void GameFrameView::RelayEvent62(intptr_t p) {
  // The application's views are this view's children.
  DeliverBoth(FE_SEAT_NAMES, p);
}

void GameFrameView::SendMainGameEvent3() { DeliverTo(mainGame_, FE_REPLAY_RESTORED); }

void GameFrameView::PlaySound(const std::string& name) {
  if (host_) {
    host_->PlaySound(name);
  } else if (GetCore()) {
    SceneObject::PlaySound(name.c_str(), 1, nullptr);
  }
}
