/*
 * Builds the game's side panel on top of MjSidePanel, adding the deposit option bar and the boards
 * opened from it. The bar's events reach OnEvent, which opens the auto-refill panel, passes a
 * relief claim to the table view or toggles the recharge dialog; other events go to the base
 * class. Bars and boards are mostly looked up by name when needed, and their absence is tolerated.
 * Layout stacks the bars from the top, and the chat box gives up the height the deposit bar takes.
 */
#include "game/game_side_panel.h"

#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "frame/platform_helpers.h"
#include "game/auto_refill_panel.h"
#include "game/deposit_option_bar.h"
#include "game/game_views.h"
#include "game/mj_game.h"
#include "panels/advert_bar.h"
#include "panels/input_bar.h"
#include "panels/match_list.h"
#include "panels/panel_widgets.h"
#include "panels/safe_box_dlg.h"
#include "panels/side_panel_host.h"
#include "panels/user_list.h"

namespace {
constexpr const char* kTableViewName = "MainGame";
}  // namespace

int GameSidePanel::OnCreate() {
  SetName(kSubSystemName);
  // Creation still reports 1 without a host; Layout makes the same test and then does nothing.
  if (!Host()) {
    WriteRunLog("side panel: no application to serve it; no bars are built");
    return 1;
  }
  CreateRoomBars();
  // Made before the chat box, so that GetChatBoxHeight already leaves room for this bar.
  CreateDepositOptionBar();
  CreateChatBox();
  CreateInputBar();
  return 1;
}

void GameSidePanel::CreateInputBar() { MjSidePanel::CreateInputBar(); }

void GameSidePanel::CreateDepositOptionBar() {
  auto* bar = new DepositOptionBar();
  // Deleted only when it was refused and is not attached either; an attached bar is in the object
  // tree and must not be freed here.
  if (!AddObject(bar) && !bar->IsAttached()) delete bar;
}

DepositOptionBar* GameSidePanel::FindDepositOptionBar() const {
  return dynamic_cast<DepositOptionBar*>(FindObjectByName(kDepositOptionBarName));
}

int GameSidePanel::GetDepositOptionBarHeight() {
  const DepositOptionBar* bar = FindDepositOptionBar();
  // A button height of 24 gives 32. Without the bar the result is 0, and the chat box keeps its
  // full height.
  return bar ? bar->GetButtonHeight() + 8 : 0;
}

int GameSidePanel::GetChatBoxHeight() { return MjSidePanel::GetChatBoxHeight() - GetDepositOptionBarHeight(); }

// ---------------------------------------------------------------- events

int GameSidePanel::OnEvent(const EventRecord& record) {
  // Before the panel's own handling: some events hand their payload over.
  if (trace_) TraceViewEvent("SubSystem", record);
  switch (record.messageId) {
    case DEPOSIT_EV_AUTO_REFILL:
      ShowAutoRefillPanel();
      return 1;
    case DEPOSIT_EV_RELIEF:
      // The table claims the relief.
      if (GameObject* table = FindObjectByName(kTableViewName))
        table->OnEvent(MakeEvent(table->GetId(), kMjGameReliefClaim));
      // The event counts as handled even when no table view is found; the claim is then dropped.
      return 1;
    case DEPOSIT_EV_RECHARGE:
      host_.ToggleRechargeDialog();
      return 1;
    default:
      return MjSidePanel::OnEvent(record);
  }
}

// ---------------------------------------------------------------- auto-refill

AutoRefillPanel* GameSidePanel::GetAutoRefillPanel() {
  // Built on first use and kept. refill_ is set only after Create succeeded, so a failed attempt
  // is tried afresh at the next call.
  if (!refill_) {
    auto* panel = new AutoRefillPanel(host_);
    if (!AddObject(panel) && !panel->IsAttached()) {
      delete panel;
      return nullptr;
    }
    if (!panel->Create()) {
      // The panel is attached by now, so it leaves through DestroyObject instead of a plain
      // delete.
      DestroyObject(panel, 1);
      return nullptr;
    }
    panel->SetDepth(kRefillPanelDepth);
    panel->SetDraggable(1);
    panel->Hide();
    refill_ = panel;
  }
  // Runs on each call, not just the first, so the panel opens with the stored settings rather than
  // edits left from last time.
  refill_->LoadSettings();
  return refill_;
}

void GameSidePanel::ShowAutoRefillPanel() {
  AutoRefillPanel* panel = GetAutoRefillPanel();
  if (!panel) return;
  // MoveBy takes a distance, hence the subtraction: on a screen 1024 wide, a panel at x 100 moves
  // by 412 to reach 512.
  panel->MoveBy(GetScreenWidth() / 2 - panel->GetX(), GetScreenHeight() / 2 - panel->GetY());
  panel->Show();
  panel->Invalidate();
}

void SetTakeDepositAmount(TakeDepositDlg* board, int32_t amount) {
  if (board) board->SetFieldText(IntToText(amount));
}

// Opens the take board through the safe box and fills in the amount. The result is null when the
// input bar or the safe box cannot be found, so callers must test it.
TakeDepositDlg* GameSidePanel::OpenTakeBoard(int32_t amount) {
  SystemInputBar* bar = FindInputBar();
  if (!bar) return nullptr;
  auto* box = dynamic_cast<SafeBoxDlg*>(FindObjectByName(kSafeBoxBoardName));
  if (!box) {
    bar->OpenSafeBox();
    // Looked up again by name, because the box exists only after OpenSafeBox and may still be
    // missing if that failed.
    box = dynamic_cast<SafeBoxDlg*>(FindObjectByName(kSafeBoxBoardName));
  }
  if (!box) return nullptr;
  // The safe box serves as the way to its take board and is itself kept out of sight.
  box->Hide();
  box->Invalidate();
  box->OpenTakeDepositDlg();
  TakeDepositDlg* take = box->TakeBoard();
  SetTakeDepositAmount(take, amount);
  return take;
}

void GameSidePanel::TakeForAutoRefill() {
  int32_t shortfall = 0;
  // Without a positive shortfall no board is opened, so nothing is taken for an account that needs
  // no refill.
  if (!host_.GetAutoRefillShortfall(shortfall) || shortfall <= 0) return;
  // The board's own OK at once: the challenge is asked for and the keypad
  // opens, so that only the password is left to type.
  if (TakeDepositDlg* take = OpenTakeBoard(shortfall)) take->SendEvent(MakeEvent(take->GetId(), EV_TAKE_CONFIRM));
}

// Unlike TakeForAutoRefill, this fills in the amount and leaves the confirming to the player.
void GameSidePanel::OpenTakeDepositWithAmount(int32_t amount) { OpenTakeBoard(amount); }

// ---------------------------------------------------------------- layout

void GameSidePanel::Layout() {
  if (!Host()) return;
  IntRect r;
  GetRect(r);
  const int T = r.top, W = r.Width();
  // The heights of the bars placed so far.
  int A = 0;
  const int operate = GetOperateBarHeight();
  if (GameObject* bar = FindObjectByName(kOperateBarName)) {
    PlaceBar(bar, W - kBarInset, operate, T);
    A = operate;
  }
  // Match mode has no advert height, so the bars below move up by that much.
  const int advert = Host()->IsMatchMode() ? 0 : GetAdvertBarHeight();
  if (AdvertBar* bar = FindAdvertBar()) {
    PlaceAdvertBar(bar, T);
    A = advert;
  }
  if (SystemMatchListBar* bar = FindMatchListBar()) {
    const int height = GetMatchListBarHeight();
    PlaceBar(bar, W - kBarInset, height, T + A);
    bar->Show();
    bar->Layout();
    A += height;
  }
  if (UserListBar* bar = FindUserListBar()) {
    const int userList = GetUserListBarHeight();
    // The gap of 2 is not added to A. With A at 60 and a match list of 100, A becomes 160 and a
    // user list of 150 covers T+162 to T+312; A is then 310, and the deposit bar starts at T+312,
    // right below it.
    PlaceBar(bar, W - kBarInset, userList, T + A + 2);
    bar->Show();
    bar->Layout();
    A += userList;
    DrawSystemBar(T + operate, advert, userList);
  }
  if (DepositOptionBar* bar = FindDepositOptionBar()) {
    const int d = GetDepositOptionBarHeight();
    PlaceBar(bar, W - kBarInset, d, T + A + 2);
    bar->Layout();
  }
  // Comes from the panel's own height calculation and not from A, which is why A is not raised
  // after the deposit bar.
  PlaceChatBox(GetChatBoxHeight());
  PlaceInputBar();
}
