// The table view's clock, turn pointer, auto-play and music.
#include "mahjong/mj_table_clock.h"

#include <algorithm>
#include <vector>

#include "engine/core/engine_log.h"
#include "engine/core/event_record.h"
#include "engine/core/sprite_object.h"
#include "engine/media/music_module.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "frame/game_frame_view.h"
#include "mahjong/mj_app_base.h"
#include "mahjong/mj_checks.h"
#include "mahjong/mj_game_base.h"
#include "mahjong/mj_game_info.h"
#include "mahjong/mj_notices.h"
#include "mahjong/mj_notify_base.h"
#include "mahjong/mj_volume_slider.h"
#include "platform/text.h"

namespace {

// Each tick takes 1 off the digits, so at this interval the clock's value is a count of seconds.
constexpr uint32_t kClockInterval = 1000;
// The own clock at 0: the waiting relay goes out on the 3rd, 13th, 23rd ... tick.
constexpr int32_t kWaitRelayEvery = 10;
// OnClockTick compares the remainder of the zero ticks with this, so it must stay below
// kWaitRelayEvery or the relay would not go out at all.
constexpr int32_t kWaitRelayAt = 3;

// The turn pointer: eight positions, one step every 100 ms.
constexpr int32_t kPointerPositions = 8;
constexpr uint32_t kPointerStepInterval = 100;
// The step list is padded to this length with -1 entries; the longest move, half a turn, fills 4
// of them.
constexpr size_t kPointerMaxSteps = 10;

// Switching auto-play on again is refused this long after it went off (ms).
constexpr uint32_t kAutoPlayPause = 5000;
constexpr const char* kAutoPlayOnLine = " <m=qz系统通知> #r游戏托管已启动,单击鼠标解除!\r\n";
constexpr const char* kAutoPlayOffLine = " <z=qz系统通知> #b游戏托管已解除!\r\n";
constexpr const char* kAutoPlayWaitLine = " <z=qz系统通知> #b您还需要%d秒才能再次开启托管功能!\r\n";

// The background music plays this many times over.
constexpr const char* kMusicName = "SndBKMusic";
constexpr int kMusicPlays = 10000;
constexpr const char* kVolumeOnFace = "btn_VolumeOn";
constexpr const char* kVolumeOffFace = "btn_VolumeOff";
// The volume a table starts with.
constexpr float kFirstVolume = 0.5f;

// Wraps any position into 0 to 7. In C++ the remainder keeps the sign of its left operand, so 8 is
// added before the second remainder: -2 becomes 6, 9 becomes 1.
int32_t PointerPosition(int32_t p) { return ((p % kPointerPositions) + kPointerPositions) % kPointerPositions; }

}  // namespace

// ---- the clock ---------------------------------------------------------------------

void MjTableClock::StartClock() {
  MjShowPart(table_.clockHand, true);
  // A second start without this would leave two repeating actions running, and the digits would
  // drop by 2 every second.
  if (table_.clockAction) view_.StopAction(table_.clockAction);
  // The tick comes back to the view as an event; MjGameBase::OnEvent hands it to OnClockTick. The
  // digits' value is not touched here, so callers set it through SetClockValue.
  const EventRecord tick = MakeEvent(view_.GetId(), MJ_FE_CLOCK_TICK);
  table_.clockAction = view_.StartRepeatEvent(kClockInterval, 0, &tick);
  MjShowPart(table_.clockDigits, true);
  SetAutoPlayFlag(0);
}

void MjTableClock::StopClock() {
  MjShowPart(table_.clockHand, false);
  if (table_.clockAction) view_.StopAction(table_.clockAction);
  // With the id forgotten, a later StartClock or StopClock does not stop an action that is already
  // gone.
  table_.clockAction = 0;
  MjShowPart(table_.clockDigits, false);
  SetAutoPlayFlag(0);
}

// Because missing digits read as 0, a tick without them takes the branch for a clock that has run
// out.
int32_t MjTableClock::GetClockValue() const { return table_.clockDigits ? table_.clockDigits->GetValue() : 0; }

void MjTableClock::SetClockValue(int32_t n) {
  if (n >= 0 && table_.clockDigits) table_.clockDigits->SetValue(n);
}

// At 0 this passes -1, which SetClockValue ignores, so counting down stops at 0 by itself.
void MjTableClock::CountDownClock() { SetClockValue(GetClockValue() - 1); }

// The default action comes one tick after the digits reach 0, not with the step to 0. From 2, the
// first tick shows 1, the second shows 0 and the third runs OnClockExpired.
void MjGameBase::OnClockTick() {
  const int32_t value = clock_.GetClockValue();
  if (value > 0) {
    // Every countdown starts a fresh count of zero ticks, so its own run-out triggers the default
    // action again.
    table_.zeroTicks = 0;
    clock_.CountDownClock();
    if (table_.autoPlay && !IsSpectator()) AutoPlayStep();
    return;
  }
  if (value < 0) return;
  // Only the first tick at 0 acts. If the action gives the clock a new value, the next tick finds
  // it above 0 and resets the count.
  if (table_.zeroTicks == 0) clock_.OnClockExpired();
  ++table_.zeroTicks;
  if (table_.zeroTicks % kWaitRelayEvery == kWaitRelayAt) actions_.SendRelay(MJ_RELAY_CLOCK_TICK, 0, nullptr, 0);
}

// The steps keep this order: the value goes to 0 before the default action, because that action
// may set a new waiting time which must survive, and the tick count is set last so that
// OnClockTick sees the expiry as already handled.
void MjTableClock::ExpireNow() {
  table_.autoPlaySteps = 0;
  SetClockValue(0);
  OnClockExpired();
  table_.zeroTicks = 1;
}

// Works through the cases in order of priority and returns from the first that settles the turn: a
// held peng, gang or hu, then a held chi, then the drawn tile, then the draw. Giving up an unsent
// choice does not return, so the drawn tile is still played after it.
void MjTableClock::OnClockExpired() {
  if (view_.IsSpectator()) return;
  MjTurnState& turn = table_.turn;
  MjTableRows& rows = view_.TableRows();
  view_.TableInput().EnableClaimButtons(0);
  // A chi the player was still choosing is given up.
  if (!table_.claimPending && turn.pendingClaim == MJ_OPTION_CHI) rows.UnlockAllTiles();
  // A claim the server holds is asked for again.
  if (table_.claimPending) {
    // Only peng, gang and hu are settled in this switch. A held chi leaves through the default
    // branch and is handled further down.
    switch (turn.pendingClaim) {
      case MJ_OPTION_PENG:
        SetPendingClaim(MJ_OPTION_NONE);
        view_.OPE_Peng();
        return;
      case MJ_OPTION_GANG:
        RepeatHeldGang();
        return;
      case MJ_OPTION_HU:
        SetPendingClaim(MJ_OPTION_NONE);
        // The hu the server holds is still offered: its buttons went off
        // when it was first asked for, its offer stays for the repeat.
        table_.ClaimOption(MJ_OPTION_HU).enabled = 1;
        view_.PlayerActions().OPE_Hu();
        table_.claimPending = 0;
        return;
      default:
        break;
    }
  }
  // This reads the pointer's target, which changes as soon as a move starts, so a hand still
  // turning on screen does not delay the own turn.
  const bool ownTurn = GetTurnPointer() == kMjOwnTurnPosition;
  // A concealed gang being chosen on the own turn is given up.
  if (ownTurn && turn.pendingClaim == MJ_OPTION_GANG) {
    // A gang the server holds has already returned from the switch above, so the one given up here
    // was still being chosen.
    SetPendingClaim(MJ_OPTION_NONE);
    rows.UnlockAllTiles();
    rows.PlaceHandRow(kMjOwnView);
  }
  // A held chi is asked for again; refused, the player draws instead.
  if (table_.claimPending && turn.pendingClaim == MJ_OPTION_CHI) {
    // When the repeat is accepted the selection and claimPending stay as they are; only a refusal
    // unlocks the row and moves on to the draw.
    if (view_.OPE_Chi()) return;
    table_.claimPending = 0;
    rows.UnlockAllTiles();
    rows.PlaceHandRow(kMjOwnView);
    DrawAfterClaimWindow();
    return;
  }
  // The drawn tile is played, and the seat goes into auto-play.
  if (ownTurn && rows.HasDrawSlotTile(kMjOwnView)) {
    rows.UnlockAllTiles();
    table_.claimPending = 0;
    // Place 0 of the own row is the draw slot, which HasDrawSlotTile has just found filled. The
    // same 0 is passed to the flower or discard operation.
    const MjTile* drawn = table_.HandPlace(kMjOwnView, 0);
    if (rows.IsFlowerTile(drawn->tileId))
      view_.OPE_Flower(0);
    else
      view_.OPE_ThrowOneCard(0);
    // A seat already in auto-play stays in it.
    if (!table_.autoPlay) ToggleAutoPlay();
    return;
  }
  // Nobody claimed the discard of the seat before: the own draw.
  if (ownTurn && table_.ThrownPlace(0)) DrawAfterClaimWindow();
}

// The draw slot tells which gang was held: empty, it was the gang on another seat's discard;
// filled, it was the own tile added to an exposed peng.
void MjTableClock::RepeatHeldGang() {
  SetPendingClaim(MJ_OPTION_NONE);
  MjTableRows& rows = view_.TableRows();
  if (!rows.HasDrawSlotTile(kMjOwnView)) {
    view_.PlayerActions().OPE_MingGang();
    table_.claimPending = 0;
    return;
  }
  // The fourth tile of an exposed peng, chosen in the own row.
  TileId tile = kNoTile;
  // The order of the two conditions matters, since SelectedGangKind fills in the tile that
  // OPE_BuGang then uses. If the repeat goes out, claimPending stays set; otherwise the claim is
  // released below.
  if (view_.TableInput().SelectedGangKind(tile) == MJ_OPTION_PENG && view_.PlayerActions().OPE_BuGang(tile)) return;
  table_.claimPending = 0;
}

// The turn state and the new waiting time are set before the draw is requested. Since the clock is
// above 0 again, the next tick returns to normal counting.
void MjTableClock::DrawAfterClaimWindow() {
  SetPendingClaim(MJ_OPTION_NONE);
  table_.turn.drewThisTurn = 1;
  SetClockValue(view_.PlayerActions().ThrowWait());
  view_.OPE_CatchCard();
}

// ---- auto-play -----------------------------------------------------------------------

void MjGameBase::AutoPlayStep() {
  // OnClockTick calls this once per tick while time is left, so autoPlayInterval counts ticks.
  // With an interval of 3, two calls only count and the third acts.
  if (IsSpectator()) return;
  const bool offered = input_.IsClaimButtonEnabled(MJ_OPTION_GUO) != 0;
  // Auto-play has something to do on the own turn or while the pass button is on; at other times
  // the step counter does not advance.
  if (clock_.GetTurnPointer() != kMjOwnTurnPosition && !offered) return;
  if (++table_.autoPlaySteps < table_.autoPlayInterval) return;
  table_.autoPlaySteps = 0;
  // Auto-play never claims: whatever is offered, it passes. The pass switches the buttons off, so
  // the same offer is not answered twice.
  if (offered) {
    input_.OnGuoClicked();
    return;
  }
  if (!rows_.HasDrawSlotTile(kMjOwnView)) return;
  // The first tile that is not wild before the last concealed place; the
  // tile at that place when every other one is wild.
  const int32_t last = rows_.GetLastHandIndex(kMjOwnView);
  if (last < 0) return;
  // The search starts at place 0, the drawn tile, so that tile goes unless it is wild. With wild
  // tiles at 0 and 1 and an ordinary one at 2, place 2 is chosen.
  int32_t chosen = last;
  for (int32_t place = 0; place < last; ++place) {
    const MjTile* t = table_.HandPlace(kMjOwnView, place);
    if (t && t->inUse && !IsWildTile(t->tileId)) {
      chosen = place;
      break;
    }
  }
  const MjTile* t = table_.HandPlace(kMjOwnView, chosen);
  if (!t) return;
  if (rows_.IsFlowerTile(t->tileId))
    OPE_Flower(chosen);
  else
    OPE_ThrowOneCard(chosen);
}

void MjTableClock::ToggleAutoPlay() {
  // A spectator never plays for the watched seat.
  if (view_.IsSpectator() || !table_.info || !table_.info->IsPlaying()) return;
  // The flag is left alone here and changes when the relay comes back, so until then another call
  // still sees the old state and sends the same request.
  if (table_.autoPlay) {
    SendAutoPlayRelay(MJ_RELAY_AUTO_PLAY_OFF);
    return;
  }
  const uint32_t since = view_.GetTime() - table_.autoPlayOffTime;
  // autoPlayOffTime means nothing until auto-play has gone off once; autoPlayWentOff keeps the
  // first switch-on of a table from being refused.
  if (table_.autoPlayWentOff && since < kAutoPlayPause) {
    // The added 1 keeps the line from announcing 0 seconds. At 1200 ms since the switch-off, 3800
    // ms remain and the line says 4; at 4999 ms it says 1.
    const int32_t seconds = static_cast<int32_t>((kAutoPlayPause - since) / 1000 + 1);
    if (table_.app) table_.app->AppendChatLine(plat::FormatText(kAutoPlayWaitLine, seconds));
    return;
  }
  SendAutoPlayRelay(MJ_RELAY_AUTO_PLAY_ON);
}

void MjTableClock::SendAutoPlayRelay(int32_t subId) {
  RelayChairWord word;
  // Without an application the chair is -1, which OnAutoPlayRelay drops as not at the table.
  word.chair = table_.app ? table_.app->GetChairNo() : -1;
  const std::vector<uint8_t> data = mj_layout::kRelayChairWord.Write(word);
  view_.PlayerActions().SendRelay(subId, static_cast<int32_t>(data.size()), data.data(), 0);
}

// The checks run from cheap to specific: the chair must exist before its seat is looked up, then
// the sender is compared with the user sitting there. Only then is the board or the flag changed.
int MjTableClock::OnAutoPlayRelay(const MjRelayHeader& relay, const RelayChairWord& word) {
  const int32_t subId = relay.subId;
  const int32_t chair = word.chair;
  if (chair < 0 || chair >= table_.playerCount) {
    MjLogRecord(MJ_NOTIFY_RELAY, "auto-play relay %d names chair %d, which is not at the table; dropped", subId, chair);
    return 0;
  }
  const bool ownChair = table_.app && chair == table_.app->GetChairNo();
  const int32_t seated = view_.GetSeatUserId(chair);
  // An empty seat reads as user 0, so it is excluded explicitly; otherwise a relay carrying user
  // id 0 would match it.
  const bool fromSeated = seated != 0 && relay.userId == seated;
  // The exception lets the own seat be taken out of auto-play whoever sent the relay; switching it
  // on always needs the seated user.
  if (!fromSeated && !(ownChair && subId == MJ_RELAY_AUTO_PLAY_OFF)) {
    MjLogRecord(MJ_NOTIFY_RELAY, "auto-play relay %d for chair %d from user %d, who does not sit there; dropped",
                subId, chair, relay.userId);
    return 0;
  }
  if (subId == MJ_RELAY_AUTO_PLAY_ON)
    OnAutoPlayOn(chair);
  else if (subId == MJ_RELAY_AUTO_PLAY_OFF)
    OnAutoPlayOff(chair);
  else
    return 0;
  return 1;
}

void MjTableClock::OnAutoPlayOn(int32_t chair) {
  // A spectator's application also has a chair number, the one being watched, so the spectator
  // test is needed to keep the flag and the notice with the real player.
  const bool own = table_.app && chair == table_.app->GetChairNo() && !view_.IsSpectator();
  if (own) {
    SetAutoPlayFlag(1);
    if (table_.app) table_.app->AppendChatLine(kAutoPlayOnLine);
  }
  if (MjPlayerBoard* b = table_.Board(view_.ChairToView(chair))) b->SetAutoPlay(1);
}

void MjTableClock::OnAutoPlayOff(int32_t chair) {
  const bool own = table_.app && chair == table_.app->GetChairNo() && !view_.IsSpectator();
  if (own) {
    // The refusal period starts here only. StartClock and StopClock clear the flag without
    // recording a time, so they do not hold up the next switch-on.
    table_.autoPlayOffTime = view_.GetTime();
    table_.autoPlayWentOff = true;
    SetAutoPlayFlag(0);
    table_.app->AppendChatLine(kAutoPlayOffLine);
  }
  if (MjPlayerBoard* b = table_.Board(view_.ChairToView(chair))) b->SetAutoPlay(0);
}

void MjTableClock::SetAutoPlayFlag(int32_t flag) {
  table_.autoPlay = flag;
  // A table on its own (no root view) has no animation to show.
  if (GameFrameView* frame = GetFrameView()) frame->ShowAutoPlay(flag ? 1 : 0);
}

// ---- music and volumes ------------------------------------------------------------------

void MjGameBase::PlayBackgroundMusic() {
  // Played again (new settings), the old play stops first.
  if (table_.musicChannel) StopSound(table_.musicChannel);
  // The channel is kept for two uses: ApplyMusicVolume addresses it, and the next call stops it.
  table_.musicChannel = PlaySound(kMusicName, kMusicPlays, nullptr);
}

// Switching the music off only sets the channel's volume to 0. The play goes on silently, so
// switching it on again resumes without a restart.
void MjTableClock::ApplyMusicVolume() {
  if (auto* music = dynamic_cast<MusicModule*>(view_.GetMusicModule()))
    music->SetChannelAttribute(table_.musicChannel, MusicModule::kVolumeAttribute,
                               table_.musicOn ? table_.musicVolume : 0.0f);
}

void MjTableClock::SetButtonFace(Button* button, const char* image) {
  if (!button) return;
  ImageInfo face;
  view_.FindImage(face, image, 0);
  // If the picture is not found, the button keeps the face it has.
  if (face.frame) button->SetImage(face, 0);
}

// musicVolume is not changed by the switch, which is why the earlier loudness returns when the
// music comes back on.
void MjTableClock::ToggleMusic() {
  table_.musicOn = table_.musicOn ? 0 : 1;
  SetButtonFace(table_.musicButton, table_.musicOn ? kVolumeOnFace : kVolumeOffFace);
  ApplyMusicVolume();
}

// Unlike the music, effects have no separate silent state: effectVolume itself becomes 0, and
// switching on reads the loudness back from the slider, or takes 0.5 when there is none.
void MjTableClock::ToggleEffects() {
  table_.effectsOn = table_.effectsOn ? 0 : 1;
  SetButtonFace(table_.effectsButton, table_.effectsOn ? kVolumeOnFace : kVolumeOffFace);
  if (!table_.effectsOn)
    table_.effectVolume = 0.0f;
  else
    table_.effectVolume = table_.effectSlider ? static_cast<float>(table_.effectSlider->GetFraction()) : kFirstVolume;
}

// The volume is stored before the branch, because moving the slider while the music is off
// switches it on, and ToggleMusic then applies the stored value. A slider value of 75 gives 0.75.
void MjTableClock::OnMusicVolume(int value) {
  table_.musicVolume = std::clamp(value, 0, 100) * 0.01f;
  if (table_.musicOn)
    ApplyMusicVolume();
  else
    ToggleMusic();
}

void MjTableClock::OnEffectVolume(int value) {
  table_.effectVolume = std::clamp(value, 0, 100) * 0.01f;
  // When the effects were off, ToggleEffects replaces the volume just stored with the slider's own
  // fraction.
  if (!table_.effectsOn) ToggleEffects();
}

// ---- the turn ------------------------------------------------------------------------

void MjTableClock::StopPointerMove() {
  // The hand is left on the position it last showed; only the remaining steps are dropped.
  if (table_.pointerAction) view_.StopAction(table_.pointerAction);
  table_.pointerAction = 0;
  table_.pointerSteps.clear();
}

// Sets the target and the shown position together. It does not refresh the own tiles' click
// events, so a caller that puts the pointer on the own seat does that itself, as BeginTurnState
// does.
void MjTableClock::SetTurnPointer(int32_t p) {
  StopPointerMove();
  table_.turn.pointerTarget = table_.turn.pointerShown = PointerPosition(p);
  if (table_.clockHand) {
    table_.clockHand->SetFrame(table_.turn.pointerShown);
    table_.clockHand->Invalidate();
  }
}

void MjTableClock::MoveTurnPointer(int32_t from, int32_t to) {
  from = PointerPosition(from);
  to = PointerPosition(to);
  // The turn counts as passed from here on; the steps that follow only move the picture.
  table_.turn.pointerTarget = to;
  if (from == kMjOwnTurnPosition || to == kMjOwnTurnPosition) view_.TableRows().RefreshHandClickEvents();
  // Seats lie on even positions, so a move to an odd one changes the target but is not animated.
  if (from == to || to % 2 != 0) return;
  // The hand turns backwards: half a turn passes three positions, a quarter
  // one, and the last quarter crosses position 7.
  std::vector<int32_t> steps;
  // The distance selects the path: 6 to 2 goes through 5, 4, 3, 2; 0 to 6 through 7, 6; 6 to 4
  // through 5, 4. An odd start gives an odd distance and ends in the default branch without
  // animation.
  switch (std::abs(to - from)) {
    case 4:
      for (int32_t k = 1; k <= 4; ++k) steps.push_back(PointerPosition(from - k));
      break;
    case 6:
      steps = {kPointerPositions - 1, to};
      break;
    case 2:
      steps = {(from + to) / 2, to};
      break;
    default:
      return;
  }
  StopPointerMove();
  table_.pointerSteps = std::move(steps);
  table_.pointerSteps.resize(kPointerMaxSteps, -1);
  const EventRecord step = MakeEvent(view_.GetId(), MJ_EV_TURN_POINTER_STEP);
  // The action must fire once per real step and not for the padding: a list of 5, 4 and eight
  // times -1 gives 2.
  const int count = static_cast<int>(std::count_if(table_.pointerSteps.begin(), table_.pointerSteps.end(),
                                                   [](int32_t s) { return s >= 0; }));
  table_.pointerAction = view_.StartRepeatEvent(kPointerStepInterval, count, &step);
}

// Each call uses up the first entry that is not negative and overwrites it with -1, so the list
// itself records the progress. From 5, 4 the first call shows 5 and the second shows 4.
void MjTableClock::StepTurnPointer() {
  for (int32_t& s : table_.pointerSteps) {
    if (s < 0 || s > kPointerPositions) continue;
    table_.turn.pointerShown = s % kPointerPositions;
    s = -1;
    if (table_.clockHand) {
      table_.clockHand->SetFrame(table_.turn.pointerShown);
      table_.clockHand->Invalidate();
    }
    break;
  }
  // After the last step the action has run its full count, so its id is dropped and
  // StopPointerMove will not try to stop it later.
  if (std::none_of(table_.pointerSteps.begin(), table_.pointerSteps.end(), [](int32_t s) { return s >= 0; })) {
    table_.pointerSteps.clear();
    table_.pointerAction = 0;
  }
}

void MjTableClock::SetPendingClaim(int32_t kind) {
  table_.turn.pendingClaim = kind;
  view_.TableRows().RefreshHandClickEvents();
}

void MjTableClock::ResetTurnState() {
  // The running action and its steps are kept outside the turn state. Without stopping them first,
  // a late step would write pointerShown into the cleared state.
  StopPointerMove();
  table_.turn = MjTurnState{};
}

void MjTableClock::BeginTurnState() {
  table_.turn.drewThisTurn = 1;
  MjGameInfoBase* info = table_.info;
  if (!info) return;
  SetClockValue(info->IsWaitingThrow() ? info->GetThrowWait() : info->GetClaimWait());
  const int32_t current = info->GetCurrentChair();
  // The chair is range-checked before the conversion, and -1 stands for no seat, which the test
  // below turns into a log line with the pointer left alone.
  const int32_t view = current >= 0 && current < table_.playerCount ? view_.ChairToView(current) : -1;
  if (!MjTableState::ValidView(view)) {
    WriteRunLog("MjGameBase: the table record's current chair %d is no seat; the turn pointer stays", current);
    return;
  }
  // A seat's pointer position is twice its view: view 3, the own one, gives 6.
  SetTurnPointer(2 * view);
  if (2 * view == kMjOwnTurnPosition) view_.TableRows().RefreshHandClickEvents();
}
