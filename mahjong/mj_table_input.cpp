// The table view's events and buttons: the routing of every event that
// reaches "MainGame", the buttons' operations, the claim buttons, the skill
// panel and the look-on answer of the watched player.
#include "mahjong/mj_table_input.h"

#include "engine/core/canvas_object.h"
#include "engine/core/engine_log.h"
#include "engine/core/event_record.h"
#include "engine/widgets/button.h"
#include "frame/frame_events.h"
#include "frame/game_frame_view.h"
#include "engine/core/engine_events.h"
#include "mahjong/mj_app_base.h"
#include "mahjong/mj_game_base.h"
#include "net/player_records.h"

namespace {

bool InRange(int32_t id, int32_t first, int32_t last) { return id >= first && id <= last; }

}  // namespace

// ---- routing ---------------------------------------------------------------

int MjGameBase::OnEvent(const EventRecord& record) {
  const int32_t id = record.messageId;
  if (InRange(id, kMjDealEventsFirst, kMjDealEventsLast)) {
    input_.OnDealEvent(record);
    return 1;
  }
  if (InRange(id, kMjTileEventsFirst, kMjTileEventsLast)) {
    OnTileEvent(record);
    return 1;
  }
  if (InRange(id, kMjButtonEventsFirst, kMjButtonEventsLast)) {
    input_.OnButtonEvent(record);
    return 1;
  }
  if (InRange(id, kMjEffectEventsFirst, kMjEffectEventsLast)) {
    input_.OnEffectEvent(record);
    return 1;
  }
  // The root view's events that name one operation of the view.
  switch (id) {
    case FE_RELAY_11:
      RefreshPlayerBoards();
      return 1;
    case FE_RELAY_12:
      OnEnteredAsSpectator();
      return 1;
    case LookerEnteredRelay::kId:
      OnLookerEntered();
      return 1;
    case PlayerUpdatedRelay::kId:
      OnPlayerUpdated();
      return 1;
    case FE_TABLE_DATA:
      OnTableData();
      return 1;
    case FE_TABLE_MATCH_RESULT:
      clock_.StopClock();
      return 1;
    case MJ_FE_SETTINGS_APPLIED:
      PlayBackgroundMusic();
      return 1;
    case MJ_FE_CLOCK_TICK:
      OnClockTick();
      return 1;
    case MJ_FE_LOOK_ON_ANSWERED:
      input_.AllowLookOn(static_cast<int32_t>(record.param1), static_cast<int32_t>(record.param2));
      return 1;
    case PlayerSeatedRelay::kId:
      OnPlayerSeated(PlayerSeatedRelay::Param1(record));
      return 1;
    case PlayerLeftRelay::kId:
      OnPlayerLeft(PlayerLeftRelay::Param1(record));
      return 1;
    case MJ_FE_MOUSE_DOWN:
      input_.OnMouseDown(record);
      return 1;
    default:
      break;
  }
  // The root view's relayed notifications (80000063-80000071) and the rest.
  return MainGameView::OnEvent(record);
}

void MjTableInput::OnMouseDown(const EventRecord& record) {
  if (!table_.autoPlay || !record.param2) return;
  const auto* input = reinterpret_cast<const InputData*>(record.param2);
  if (input->hover != 0) return;  // pressed over an object
  MjRect r;
  view_.TableLayout().GetMainRect(r);
  if (input->x >= r.left && input->x < r.right && input->y >= r.top && input->y < r.bottom)
    view_.TableClock().ToggleAutoPlay();
}

// ---- the routed ranges ------------------------------------------------------

void MjTableInput::OnDealEvent(const EventRecord& record) {
  switch (record.messageId) {
    case MJ_EV_DICE_FIRST_DONE:
      MjShowPart(table_.dice[0], false);
      MjShowPart(table_.dice[1], false);
      view_.PlaySound("SndDice", 1, nullptr);
      break;
    case MJ_EV_DICE_DONE:
      view_.RoundFlow().OnDiceDone(static_cast<int32_t>(record.param1));
      break;
    case MJ_EV_DEAL_SEAT:
      view_.RoundFlow().DealToView(static_cast<int32_t>(record.param1));
      break;
    case MJ_EV_DEAL_DONE:
      view_.StartPlay();
      break;
    case MJ_EV_GANG_REPLACEMENT:
    case MJ_EV_FLOWER_REPLACEMENT:
      view_.PlayerActions().OnReplacementTile(record.param1);
      break;
    default:
      break;
  }
}

void MjGameBase::OnTileEvent(const EventRecord&) {}

void MjTableInput::OnButtonEvent(const EventRecord& record) {
  if (InRange(record.messageId, MJ_EV_CHI, MJ_EV_GUO) && table_.autoPlay) view_.TableClock().ToggleAutoPlay();
  switch (record.messageId) {
    case MJ_EV_START:
      view_.OnStartClicked();
      break;
    case MJ_EV_AUTO_PLAY:
      view_.TableClock().ToggleAutoPlay();
      break;
    case MJ_EV_HIDE_SKILL:
      SlideSkillPanel(0);
      break;
    case MJ_EV_SHOW_SKILL:
      SlideSkillPanel(1);
      break;
    case MJ_EV_RESULT_CLOSED:
      view_.ShowStartAfterRound();
      break;
    default:
      break;
  }
}

void MjTableInput::OnEffectEvent(const EventRecord& record) {
  if (record.messageId == MJ_EV_SKILL_IN_DONE) ShowSkillButtons(0);
  if (record.messageId == MJ_EV_SKILL_OUT_DONE) ShowSkillButtons(1);
}

// ---- claim buttons -------------------------------------------------------------

void MjTableInput::ShowClaimButtons(int32_t on) {
  const bool shown = on && !view_.IsSpectator();
  for (Button* b : {table_.guoButton, table_.huButton, table_.gangButton, table_.pengButton}) MjShowPart(b, shown);
  MjShowPart(table_.chiButton, shown && table_.IsChiAllowed());
}

void MjTableInput::EnableClaimButtons(int32_t on) {
  for (int32_t kind = MJ_OPTION_PENG; kind <= MJ_OPTION_GUO; ++kind) EnableClaimButton(kind, on);
}

void MjTableInput::EnableClaimButton(int32_t kind, int32_t on) {
  if (view_.IsSpectator() || kind < MJ_OPTION_PENG || kind > MJ_OPTION_GUO) return;
  table_.ClaimOption(kind).enabled = on ? 1 : 0;
  if (Button* b = table_.ClaimButton(kind)) b->SetEnabled(on ? 1 : 0);
}

int32_t MjTableInput::IsClaimButtonEnabled(int32_t kind) const {
  if (view_.IsSpectator() || kind < MJ_OPTION_PENG || kind > MJ_OPTION_GUO) return 0;
  return table_.ClaimOption(kind).enabled;
}

// ---- the skill panel and the arrow ------------------------------------------------

void MjTableInput::ShowSkillPanel() {
  if (view_.IsSpectator()) {
    if (!view_.RoomOptionBit3()) MjShowPart(table_.askCardViewButton, true);
    return;
  }
  if (!table_.skillPanel || table_.skillPanel->IsVisible()) return;
  MjShowPart(table_.skillPanel, true);
  MjShowPart(table_.hideSkillButton, false);
  MjShowPart(table_.showSkillButton, true);
  SlideSkillPanel(1);
}

void MjTableInput::SlideSkillPanel(int32_t flag) {
  if (table_.autoPlay) view_.TableClock().ToggleAutoPlay();
  CanvasObject* panel = table_.skillPanel;
  if (!panel) return;
  IntRect r;
  view_.GetRect(r);
  const double pw = panel->GetWidth(), ph = panel->GetHeight();
  const int x = static_cast<int>(flag ? r.left + pw / 2 : r.left - pw / 2 + 40);
  const int y = static_cast<int>(r.bottom - ph / 2 + 2);
  const EventRecord end = MakeEvent(view_.GetId(), flag ? MJ_EV_SKILL_IN_DONE : MJ_EV_SKILL_OUT_DONE);
  view_.StartMoveTo(panel, x, y, 10.0, 1.0, 0.0, &end);
}

void MjTableInput::ShowSkillButtons(int32_t flag) {
  Button* shown = flag ? table_.showSkillButton : table_.hideSkillButton;
  Button* hidden = flag ? table_.hideSkillButton : table_.showSkillButton;
  MjShowPart(shown, true);
  MjShowPart(hidden, false);
}

void MjTableInput::HideArrow() { MjShowPart(table_.arrow, false); }

// ---- the look-on answer --------------------------------------------------------------

void MjTableInput::AllowLookOn(int32_t spectator, int32_t allowed) {
  if (MjConnection* c = view_.GetConnection()) c->SetLookOnAllowed(spectator, allowed);
  // The answer applies here at once, laid out as the server's 229570.
  MjRequestFields f;
  if (MjAppBase* app = table_.app) {
    f.userId = app->GetUserId();
    f.roomId = app->GetRoomId();
    f.tableNo = app->GetTableNo();
    f.chairNo = app->GetChairNo();
  }
  f.spectator = spectator;
  f.allowed = allowed;
  const std::vector<uint8_t> answer = mj_request_layout::kLookOnAllowed.Write(f);
  view_.OnLookOnAnswer(answer.data(), answer.size());
}
