// The table view's clock, turn pointer and auto-play.
#include "mahjong/mj_table_clock.h"

#include <algorithm>

#include "engine/core/engine_log.h"
#include "engine/core/event_record.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/image_font.h"
#include "frame/game_frame_view.h"
#include "engine/widgets/button.h"
#include "mahjong/mj_game_base.h"
#include "mahjong/mj_game_info.h"

namespace {

constexpr uint32_t kClockInterval = 1000;
// The own clock at 0: the waiting relay goes out on the 3rd, 13th, 23rd ... tick.
constexpr int32_t kWaitRelayEvery = 10;
constexpr int32_t kWaitRelayAt = 3;

}  // namespace

// ---- the clock ---------------------------------------------------------------------

void MjTableClock::StartClock() {
  if (table_.clockHand) {
    table_.clockHand->Show();
    table_.clockHand->Invalidate();
  }
  if (table_.clockAction) view_.StopAction(table_.clockAction);
  const EventRecord tick = MakeEvent(view_.GetId(), MJ_FE_CLOCK_TICK);
  table_.clockAction = view_.StartRepeatEvent(kClockInterval, 0, &tick);
  MjShowPart(table_.clockDigits, true);
  SetAutoPlayFlag(0);
}

void MjTableClock::StopClock() {
  MjShowPart(table_.clockHand, false);
  if (table_.clockAction) view_.StopAction(table_.clockAction);
  table_.clockAction = 0;
  MjShowPart(table_.clockDigits, false);
  SetAutoPlayFlag(0);
}

int32_t MjTableClock::GetClockValue() const { return table_.clockDigits ? table_.clockDigits->GetValue() : 0; }

void MjTableClock::SetClockValue(int32_t n) {
  if (n >= 0 && table_.clockDigits) table_.clockDigits->SetValue(n);
}

void MjTableClock::CountDownClock() { SetClockValue(GetClockValue() - 1); }

void MjGameBase::OnClockTick() {
  const int32_t value = clock_.GetClockValue();
  if (value > 0) {
    table_.zeroTicks = 0;
    clock_.CountDownClock();
    if (table_.autoPlay && !IsSpectator()) AutoPlayStep();
    return;
  }
  if (value < 0) return;
  if (table_.zeroTicks == 0) clock_.OnClockExpired();
  ++table_.zeroTicks;
  if (table_.zeroTicks % kWaitRelayEvery == kWaitRelayAt) actions_.SendRelay(MJ_RELAY_CLOCK_TICK, 0, nullptr, 0);
}

void MjTableClock::OnClockExpired() {
  if (view_.IsSpectator()) return;
  MjTurnState& turn = table_.turn;
  // The repeat of a claim the server holds, the default discard and the
  // draw come with the player operations; what is undone here needs none.
  view_.TableInput().EnableClaimButtons(0);
  // A chi the player was still choosing is given up.
  if (!table_.claimPending && turn.pendingClaim == MJ_OPTION_CHI) view_.TableRows().UnlockAllTiles();
  // So is a concealed gang being chosen on the own turn.
  if (GetTurnPointer() == kMjOwnTurnPosition && turn.pendingClaim == MJ_OPTION_GANG && !table_.claimPending) {
    turn.pendingClaim = MJ_OPTION_NONE;
    view_.TableRows().UnlockAllTiles();
    view_.TableRows().PlaceHandRow(kMjOwnView);
  }
}

// ---- auto-play -----------------------------------------------------------------------

void MjTableClock::ToggleAutoPlay() {
  SetAutoPlayFlag(table_.autoPlay ? 0 : 1);
  if (!table_.autoPlay) table_.autoPlayOffTime = view_.GetTime();
  if (MjPlayerBoard* own = table_.Board(kMjOwnView)) own->SetAutoPlay(table_.autoPlay);
}

void MjTableClock::SetAutoPlayFlag(int32_t flag) {
  table_.autoPlay = flag;
  // A table on its own (no root view) has no animation to show.
  if (GameFrameView* frame = GetFrameView()) frame->ShowAutoPlay(flag ? 1 : 0);
}

// ---- music and volumes ------------------------------------------------------------------

void MjTableClock::ToggleMusic() {
  table_.musicOn = table_.musicOn ? 0 : 1;
  if (table_.musicButton) table_.musicButton->SetChecked(table_.musicOn ? 0 : 1);
}

void MjTableClock::ToggleEffects() {
  table_.effectsOn = table_.effectsOn ? 0 : 1;
  if (table_.effectsButton) table_.effectsButton->SetChecked(table_.effectsOn ? 0 : 1);
}

void MjTableClock::OnMusicVolume(int value) { table_.musicVolume = std::clamp(value, 0, 100) * 0.01f; }

void MjTableClock::OnEffectVolume(int value) { table_.effectVolume = std::clamp(value, 0, 100) * 0.01f; }

// ---- the turn ------------------------------------------------------------------------

void MjTableClock::SetTurnPointer(int32_t p) {
  table_.turn.pointerTarget = table_.turn.pointerShown = p;
  if (table_.clockHand) table_.clockHand->SetFrame(p);
}

void MjTableClock::MoveTurnPointer(int32_t from, int32_t to) {
  SetTurnPointer(((to % 8) + 8) % 8);
  if (from == kMjOwnTurnPosition || to == kMjOwnTurnPosition) view_.TableRows().RefreshHandClickEvents();
}

void MjTableClock::SetPendingClaim(int32_t kind) {
  table_.turn.pendingClaim = kind;
  view_.TableRows().RefreshHandClickEvents();
}

void MjTableClock::BeginTurnState() {
  table_.turn.drewThisTurn = 1;
  MjGameInfoBase* info = table_.info;
  if (!info) return;
  SetClockValue(info->IsWaitingThrow() ? info->GetThrowWait() : info->GetClaimWait());
  const int32_t current = info->GetCurrentChair();
  const int32_t view = current >= 0 && current < table_.playerCount ? view_.ChairToView(current) : -1;
  if (!MjTableState::ValidView(view)) {
    WriteRunLog("MjGameBase: the table record's current chair %d is no seat; the turn pointer stays", current);
    return;
  }
  SetTurnPointer(2 * view);
  if (2 * view == kMjOwnTurnPosition) view_.TableRows().RefreshHandClickEvents();
}
