// The table view's events and buttons: the routing of every event that
// reaches "MainGame", the own tiles' hover, clicks and drag, the buttons'
// operations, the claim buttons, the skill and volume panels, the arrow,
// the sort banner and the look-on answer of the watched player.
#include "mahjong/mj_table_input.h"

#include <algorithm>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "engine/core/event_record.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "frame/frame_events.h"
#include "frame/game_frame_view.h"
#include "mahjong/mj_app_base.h"
#include "mahjong/mj_game_base.h"
#include "mahjong/mj_game_info.h"
#include "net/player_records.h"
#include "platform/text.h"

namespace {

// Both ends are included, so the first and last id of each routed range belong to it.
bool InRange(int32_t id, int32_t first, int32_t last) { return id >= first && id <= last; }

constexpr const char* kTileSound = "SndDe";
constexpr const char* kSortSound = "SndSort";
constexpr const char* kDiceSound = "SndDice";
constexpr const char* kHitSound = "SndHitButton";
constexpr const char* kGangFace = "btn_Gang_big";
constexpr const char* kChiFace = "btn_Chi_big";
// While a gang or chi is being chosen this face replaces the button's normal one, since the same
// button then cancels the choice.
constexpr const char* kCancelFace = "btn_Xiao_big";
constexpr const char* kArrowPicture = "arrow_ani2";
constexpr const char* kParticlePicture = "bit_particular";
// A dragged tile is drawn above its row.
constexpr double kDragDepth = 2900;
constexpr double kArrowDepth = 5000;
constexpr double kSortBannerDepth = 10000;
// Higher than the depth added to the sort banner, so the particles are drawn over it.
constexpr double kParticleDepth = 1000000;
// The see-cards button comes back after this long.
constexpr uint32_t kSeeCardsPauseMs = 15000;
constexpr uint32_t kSeeCardsLineColour = 2906200;
// The particle strip holds five waves; the sort banner's particles use one.
constexpr int kParticleWaves = 5;
// The banner fades after the sort; below this its particles go.
constexpr double kParticlesEndAlpha = 0.9;
// The most particles one step of the banner's action makes.
constexpr uint32_t kMaxParticlesPerStep = 8;

}  // namespace

// ---- routing ---------------------------------------------------------------

int MjGameBase::OnEvent(const EventRecord& record) {
  // The four ranges of the table's own events are tested first, then the single ids, and whatever
  // is left goes to the base view. An id inside a range counts as handled even if its handler has
  // no case for it, so it does not reach the base view.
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
      // A match result ends the countdown, so no default action can follow it.
      clock_.StopClock();
      return 1;
    case MJ_FE_SETTINGS_APPLIED:
      PlayBackgroundMusic();
      return 1;
    case MJ_FE_CLOCK_TICK:
      OnClockTick();
      return 1;
    case MJ_FE_LOOK_ON_ANSWERED:
      // The request board's two buttons send the same event id; param2 alone tells allowed from
      // refused.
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

void MjTableInput::SwitchAutoPlayOff() {
  // ToggleAutoPlay works both ways, so without this test an ordinary click would ask to switch
  // auto-play on. The flag stays set until the relay returns; callers carry on without waiting for
  // it.
  if (table_.autoPlay) view_.TableClock().ToggleAutoPlay();
}

void MjTableInput::OnMouseDown(const EventRecord& record) {
  // A click on the bare table can only end auto-play, never start it.
  if (!table_.autoPlay || !record.param2) return;
  const auto* input = reinterpret_cast<const InputData*>(record.param2);
  if (input->hover != 0) return;  // pressed over an object
  MjRect r;
  view_.TableLayout().GetMainRect(r);
  // The left and top edges belong to the table's area, the right and bottom ones do not.
  if (input->x >= r.left && input->x < r.right && input->y >= r.top && input->y < r.bottom)
    view_.TableClock().ToggleAutoPlay();
}

// ---- the routed ranges ------------------------------------------------------

void MjTableInput::OnDealEvent(const EventRecord& record) {
  // Drives the opening of a round: the dice, the deal to each seat and the start of play each
  // report here when their animation ends. The two replacement events reuse the range to deliver a
  // tile drawn after a gang or a flower.
  switch (record.messageId) {
    case MJ_EV_DICE_FIRST_DONE:
      MjShowPart(table_.dice[0], false);
      MjShowPart(table_.dice[1], false);
      view_.TableRows().PlayEffect(kDiceSound);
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
    case GangReplacementDue::kId:
      view_.PlayerActions().OnReplacementTile(GangReplacementDue::Param1(record));
      break;
    case FlowerReplacementDue::kId:
      view_.PlayerActions().OnReplacementTile(FlowerReplacementDue::Param1(record));
      break;
    default:
      break;
  }
}

// The switch-off above the dispatch covers the ids from MJ_EV_CHI to MJ_EV_GUO, 80001131 to
// 80001135. These must stay consecutive, and a new id placed among them would end auto-play too.
void MjTableInput::OnButtonEvent(const EventRecord& record) {
  // A claim or pass click takes the seat back from auto-play first.
  if (InRange(record.messageId, MJ_EV_CHI, MJ_EV_GUO)) SwitchAutoPlayOff();
  MjTableClock& clock = view_.TableClock();
  switch (record.messageId) {
    case MJ_EV_START:
      view_.OnStartClicked();
      break;
    case MJ_EV_ASK_CARD_VIEW:
      view_.AskLookOn();
      break;
    case MJ_EV_CHI:
      view_.OnChiClicked();
      break;
    case MJ_EV_PENG:
      OnPengClicked();
      break;
    case MJ_EV_GANG:
      OnGangClicked();
      break;
    case MJ_EV_HU:
      OnHuClicked();
      break;
    case MJ_EV_GUO:
      OnGuoClicked();
      break;
    case MJ_EV_VOLUME:
      view_.ToggleVolumePanel();
      break;
    case MJ_EV_MUSIC_TOGGLE:
      clock.ToggleMusic();
      break;
    case MJ_EV_EFFECTS_TOGGLE:
      clock.ToggleEffects();
      break;
    case MJ_EV_SORT:
      PlaySortEffect();
      break;
    case MJ_EV_AUTO_PLAY:
      clock.ToggleAutoPlay();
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
    case MJ_EV_VOLUME_FOCUS_LOST:
      // The parameters of this event and of the two volume events are addresses, not values, so
      // each is checked for null before it is read.
      if (const auto* in = reinterpret_cast<const InputData*>(record.param2)) OnVolumePanelFocusLost(in->x, in->y);
      break;
    case MJ_EV_MUSIC_VOLUME:
      if (const auto* value = reinterpret_cast<const int*>(record.param1)) view_.OnMusicVolume(*value);
      break;
    case MJ_EV_EFFECT_VOLUME:
      if (const auto* value = reinterpret_cast<const int*>(record.param1)) view_.OnEffectVolume(*value);
      break;
    default:
      break;
  }
}

void MjTableInput::OnEffectEvent(const EventRecord& record) {
  switch (record.messageId) {
    // The panel has arrived, so the button that hides it is offered; when it has left, the one
    // that shows it.
    case MJ_EV_SKILL_IN_DONE:
      ShowSkillButtons(0);
      break;
    case MJ_EV_SKILL_OUT_DONE:
      ShowSkillButtons(1);
      break;
    case MJ_EV_DRAWN_TILE_ARRIVED:
      view_.PlayerActions().OnDrawnTileArrived();
      break;
    case MJ_EV_TURN_POINTER_STEP:
      view_.TableClock().StepTurnPointer();
      break;
    case MJ_EV_SORT_PARTICLES_DONE:
      // PlaySortEffect refuses to start while this is set. It is released by the end of the
      // particles, not of the sweep, so a new sort waits until the banner has begun to fade.
      table_.sortRunning = 0;
      break;
    case MJ_EV_SORT_SWEEP_DONE:
      OnSortSwept();
      break;
    case MJ_EV_WILD_BANNER_DONE:
      MjShowPart(table_.wildBanner, false);
      break;
    default:
      break;
  }
}

// ---- the own tiles -----------------------------------------------------------

MjTile* MjTableInput::PoolTile(intptr_t param) const {
  // The parameter is only compared with the tiles of the pool and not used as a pointer, so an
  // event from a tile that no longer exists yields null instead of touching freed memory.
  for (MjTile* t : table_.pool)
    if (t && reinterpret_cast<intptr_t>(t) == param) return t;
  return nullptr;
}

// Tiles laid out in melds and tiles no longer in the row are excluded; hover, click and drag apply
// to the hidden part of the own hand.
bool MjTableInput::IsOwnConcealed(const MjTile* tile) const {
  return tile && tile->view == kMjOwnView && tile->state == TILE_ROW && tile->meldKind == 0;
}

void MjGameBase::OnTileEvent(const EventRecord& record) { input_.OnOwnTileEvent(record); }

// The event id decides what a click means; the handlers check again for a spectator and for a
// locked tile, because hover events pass through here without those tests.
int MjTableInput::OnOwnTileEvent(const EventRecord& record) {
  MjTile* tile = PoolTile(record.param1);
  if (!IsOwnConcealed(tile)) return 0;
  MjTableRows& rows = view_.TableRows();
  switch (record.messageId) {
    // For a spectator the tile only turns slightly transparent; it is not raised and its hovered
    // mark stays as it was.
    case MJ_EV_TILE_ENTER_SPECTATOR:
      tile->SetAlpha(0.8);
      rows.PlayEffect(kTileSound);
      return 1;
    case MJ_EV_TILE_LEAVE_SPECTATOR:
      tile->SetAlpha(1.0);
      return 1;
    case MJ_EV_TILE_ENTER:
      // A repeated enter for a raised tile would otherwise play the sound again.
      if (tile->hovered) return 0;
      // At most one own tile stands raised.
      for (MjTile* t : table_.hands[kMjOwnView]) {
        // This pass is needed because a leave event can be ignored below, which would leave the
        // earlier tile standing up.
        if (!t || t == tile || !t->hovered || t->state != TILE_ROW) continue;
        t->hovered = 0;
        t->PlaceByState();
      }
      tile->hovered = 1;
      tile->PlaceByState();
      rows.PlayEffect(kTileSound);
      return 1;
    case MJ_EV_TILE_LEAVE: {
      const auto* in = reinterpret_cast<const InputData*>(record.param2);
      // A leave without any mouse movement does not lower the tile; only a real movement of the
      // pointer does.
      if (!in || (in->dx == 0 && in->dy == 0)) return 0;
      tile->hovered = 0;
      tile->PlaceByState();
      rows.PlayEffect(kTileSound);
      return 1;
    }
    case MJ_EV_TILE_CLICK_GANG:
      OnGangTileClicked(tile);
      return 1;
    case MJ_EV_TILE_CLICK_CHI:
      OnChiTileClicked(tile);
      return 1;
    case MJ_EV_TILE_CLICK_TURN:
      OnTileClicked(tile);
      return 1;
    case MJ_EV_TILE_DRAG_START:
      OnTileDragStart(tile);
      return 1;
    case MJ_EV_TILE_DRAG:
      if (const auto* in = reinterpret_cast<const InputData*>(record.param2)) OnTileDrag(tile, *in);
      return 1;
    case MJ_EV_TILE_DROP:
      OnTileDrop(tile);
      return 1;
    default:
      return 1;
  }
}

namespace {

// A tile that may be clicked: in the own concealed hand and not locked.
bool Clickable(const MjTile* t) { return t && t->inUse && t->concealed && !t->locked; }

}  // namespace

// The tile's place in the row, not its id, is passed on, so of two equal tiles exactly the clicked
// one is played.
void MjTableInput::OnTileClicked(MjTile* tile) {
  if (view_.IsSpectator() || !Clickable(tile)) return;
  SwitchAutoPlayOff();
  if (view_.TableRows().IsFlowerTile(tile->tileId))
    view_.OPE_Flower(tile->rowPlace);
  else
    view_.OPE_ThrowOneCard(tile->rowPlace);
}

void MjTableInput::OnChiTileClicked(MjTile* tile) {
  if (view_.IsSpectator() || !Clickable(tile)) return;
  // A click toggles the choice, so a second click on the same tile takes it back.
  tile->selected = tile->selected ? 0 : 1;
  tile->PlaceByState();
  TileId chosen[kTileListSize];
  // A chi needs two own tiles beside the discard, so the request goes out as soon as exactly two
  // are selected, without a further confirmation.
  if (view_.TableRows().GetSelectedTileIds(chosen) == 2) view_.OPE_Chi();
}

void MjTableInput::OnGangTileClicked(MjTile* tile) {
  if (view_.IsSpectator() || !Clickable(tile)) return;
  tile->selected = tile->selected ? 0 : 1;
  tile->PlaceByState();
  TileId chosen[kTileListSize];
  // One tile is enough to name the gang; its equals are found by SelectedGangKind.
  if (view_.TableRows().GetSelectedTileIds(chosen) == 1) ChooseGangBySelection();
}

namespace {

// Dragging only rearranges the hand, so it is blocked while a claim is being chosen. The start,
// each movement and the drop all test it again, because a claim may begin while a tile is held.
bool MayDrag(MjGameBase& view, const MjTableState& table, const MjTile* t) {
  return !view.IsSpectator() && table.turn.pendingClaim == 0 && t && t->inUse && t->concealed && !t->locked &&
         t->meldKind == 0;
}

}  // namespace

void MjTableInput::OnTileDragStart(MjTile* tile) {
  if (!MayDrag(view_, table_, tile)) return;
  tile->SetDepth(tile->GetDepth() + kDragDepth);
}

void MjTableInput::OnTileDrag(MjTile* tile, const InputData& input) {
  if (!MayDrag(view_, table_, tile)) return;
  MjRect r;
  GetHandRect(kMjOwnView, r);
  // Outside the hand's rectangle the tile is dropped where it was last placed; the position
  // outside is not applied to it.
  if (input.x < r.left || input.x > r.right || input.y < r.top || input.y > r.bottom) {
    OnTileDrop(tile);
    return;
  }
  // The tile follows the pointer sideways only. Its height depends on the rectangle alone, so it
  // slides along the row.
  tile->SetPosition(input.x, r.bottom - tile->GetHeight() / 2 - 10);
}

void MjTableInput::OnTileDrop(MjTile* tile) {
  if (!MayDrag(view_, table_, tile)) return;
  MjRect r;
  GetHandRect(kMjOwnView, r);
  // The left edge is compared in table coordinates, but the top is measured from the rectangle's
  // top edge, which is how HitTestHand expects them.
  const int32_t to = HitTestHand(tile->rowPlace, tile->GetLeft(), tile->GetTop() - r.top);
  MoveTileInHand(tile->rowPlace, to);
  view_.TableRows().PlayEffect(kTileSound);
}

// Returns the place to insert at: the place of the tile under the dragged tile's left edge, -1
// beyond the left end, the first occupied place beyond the right end, or the own place when
// nothing was hit, which means no move. Places count from right to left, with the draw slot at 0.
int32_t MjTableInput::HitTestHand(int32_t ownPlace, double x, double y) {
  const MjMetrics& m = table_.metrics;
  for (int32_t i = 0; i <= kMjLastRowPlace; ++i) {
    const MjTile* t = table_.HandPlace(kMjOwnView, i);
    // The dragged tile is skipped, since it would otherwise always find itself under its own edge.
    if (!t || !t->inUse || !t->concealed || i == ownPlace) continue;
    const double left = t->GetLeft();
    // The height tested equals the height of the rectangle from GetHandRect, the tile plus 10
    // pixels.
    if (x >= left && x < left + m.OwnTileWidth && y >= 0 && y < m.OwnTileHeight + 10) return i;
  }
  const int32_t last = view_.TableRows().GetLastHandIndex(kMjOwnView);
  const MjTile* leftmost = last >= 0 ? table_.HandPlace(kMjOwnView, last) : nullptr;
  if (leftmost && x < leftmost->GetLeft()) return -1;
  // An empty draw slot is passed over, so a tile dropped at the right end goes to place 1 and does
  // not fill the slot as if it had been drawn.
  const int32_t first = view_.TableRows().HasDrawSlotTile(kMjOwnView) ? 0 : 1;
  const MjTile* firstTile = table_.HandPlace(kMjOwnView, first);
  if (firstTile && x > firstTile->GetRight()) return first;
  return ownPlace;
}

// The tiles between the two places shift by one to close the gap, and the target is an insertion
// point. From 2 to 5, the tiles at 3 and 4 move to 2 and 3 and the moved one lands on 4; from 5 to
// 2, those at 2 to 4 move up one and it lands on 2.
void MjTableInput::MoveTileInHand(int32_t from, int32_t to) {
  auto& row = table_.hands[kMjOwnView];
  const int32_t last = view_.TableRows().GetLastHandIndex(kMjOwnView);
  // Beyond the left end means after the last tile, so one past the last place is allowed as a
  // target and the tile ends on the last place itself.
  if (to == -1) to = last + 1;
  if (from < 0 || from > last || to < 0 || to > last + 1 || !row[static_cast<size_t>(from)]) return;
  MjTile* moved = row[static_cast<size_t>(from)];
  auto put = [&row](int32_t place, MjTile* t) {
    row[static_cast<size_t>(place)] = t;
    // The array and the tile's own rowPlace must always agree, because clicks and drops address
    // tiles by rowPlace.
    if (t) t->rowPlace = place;
  };
  if (to > from) {
    for (int32_t i = from; i < to - 1; ++i) put(i, row[static_cast<size_t>(i + 1)]);
    put(to - 1, moved);
  } else if (to < from) {
    for (int32_t i = from; i > to; --i) put(i, row[static_cast<size_t>(i - 1)]);
    put(to, moved);
  }
  // The row is laid out even when nothing moved, which takes a tile dropped on its own place back
  // into line.
  view_.TableRows().PlaceHandRow(kMjOwnView);
}

void MjTableInput::GetHandRect(int32_t view, MjRect& out) {
  // For any other view the rectangle is left as the caller passed it, so it must not be read then.
  if (view != kMjOwnView) return;
  MjTileScreen s;
  view_.TableLayout().GetTileScreen(s);
  // The margin grows with the screen: 5 below a height of 768, 7 below 900, otherwise 9. At 800
  // the bottom edge lies 7 + 35 = 42 pixels above the table's.
  const int32_t m = s.screenHeight < 768 ? 5 : (s.screenHeight < 900 ? 7 : 9);
  const MjMetrics& metrics = table_.metrics;
  const int32_t width = view_.GetHandSize() * metrics.OwnTileWidth + 12;
  MjRect main;
  view_.TableLayout().GetMainRect(main);
  // The rectangle is centred on the table's area. With 14 places of 50 pixels the width is 712, so
  // on an area from 0 to 1000 it runs from 144 to 856.
  out.left = (main.left + main.right) / 2 - width / 2;
  out.right = out.left + width;
  out.bottom = main.bottom - m - 35;
  out.top = out.bottom - metrics.OwnTileHeight - 10;
}

// ---- claim buttons -------------------------------------------------------------

void MjTableInput::ShowClaimButtons(int32_t on) {
  const bool shown = on && !view_.IsSpectator();
  for (Button* b : {table_.guoButton, table_.huButton, table_.gangButton, table_.pengButton}) MjShowPart(b, shown);
  // The chi button also needs the table's rules to allow a chi; it is hidden where they do not.
  MjShowPart(table_.chiButton, shown && table_.IsChiAllowed());
}

void MjTableInput::EnableClaimButtons(int32_t on) {
  // The loop relies on the claim kinds from peng to pass being consecutive values.
  for (int32_t kind = MJ_OPTION_PENG; kind <= MJ_OPTION_GUO; ++kind) EnableClaimButton(kind, on);
}

void MjTableInput::SetButtonFace(Button* button, const char* image) {
  if (!button) return;
  ImageInfo face;
  view_.FindImage(face, image, 0);
  // A picture that cannot be found leaves the old face in place.
  if (face.frame) button->SetImage(face, 0);
}

// Keeps the option's flag and the button in step. The flag is what the program reads back through
// IsClaimButtonEnabled, so an offer exists even where the button object does not.
void MjTableInput::EnableClaimButton(int32_t kind, int32_t on) {
  if (view_.IsSpectator() || kind < MJ_OPTION_PENG || kind > MJ_OPTION_GUO) return;
  // Something to claim brings the player's attention back to the window; switching off does not
  // flash it.
  if (on && table_.app) table_.app->FlashMainWindow();
  table_.ClaimOption(kind).enabled = on ? 1 : 0;
  Button* b = table_.ClaimButton(kind);
  if (b) b->SetEnabled(on ? 1 : 0);
  // Disabled, the Gang and Chi buttons show their normal faces again.
  if (!on && kind == MJ_OPTION_GANG) {
    // Resetting the mark together with the face makes the next click start a new choice; otherwise
    // it would be taken as a cancel.
    table_.gangNormal = 1;
    SetButtonFace(b, kGangFace);
  }
  if (!on && kind == MJ_OPTION_CHI) {
    table_.chiNormal = 1;
    SetButtonFace(b, kChiFace);
  }
}

// AutoPlayStep asks this for the pass button to learn whether anything is on offer. A spectator
// and an unknown kind read as not enabled.
int32_t MjTableInput::IsClaimButtonEnabled(int32_t kind) const {
  if (view_.IsSpectator() || kind < MJ_OPTION_PENG || kind > MJ_OPTION_GUO) return 0;
  return table_.ClaimOption(kind).enabled;
}

void MjTableInput::CancelPendingClaim() {
  if (view_.IsSpectator()) return;
  EnableClaimButtons(0);
  // The buttons go off in any case; the row is unlocked and laid out again only when a choice had
  // really been started.
  if (view_.TableClock().GetPendingClaim() == 0) return;
  view_.TableClock().SetPendingClaim(0);
  view_.TableRows().UnlockAllTiles();
  view_.TableRows().PlaceHandRow(kMjOwnView);
}

void MjTableInput::OnGuoClicked() {
  if (view_.IsSpectator()) return;
  // Switched off before the pass is sent, so neither a second click nor the next auto-play step
  // can pass again.
  EnableClaimButtons(0);
  view_.PlayerActions().SendGuo();
}

// The announcement goes out before the operation itself, and the buttons are off before either, so
// the claim cannot be clicked twice.
void MjTableInput::OnPengClicked() {
  if (view_.IsSpectator()) return;
  view_.TableRows().PlayActionVoice(kMjOwnView, MjPlayerActions::GetActionVoiceName(0));
  EnableClaimButtons(0);
  view_.PlayerActions().SendPengAnnounce();
  view_.OPE_Peng();
}

// Unlike peng and pass, this leaves the buttons on when it calls OPE_Hu. OnClockExpired sets the
// hu option's flag again before its repeat for the same reason: the offer must still stand.
void MjTableInput::OnHuClicked() {
  if (view_.IsSpectator()) return;
  SwitchAutoPlayOff();
  view_.PlayerActions().OPE_Hu();
}

namespace {

bool Usable(const Button* b) { return b && b->IsVisible() && b->IsInputEnabled(); }

}  // namespace

// The same button serves different gangs. Away from the own turn, or without a drawn tile, it
// claims the discard. Otherwise the number of possible gangs decides: one is carried out directly,
// several need a choice, and a second click cancels that choice.
void MjTableInput::OnGangClicked() {
  if (view_.IsSpectator()) return;
  MjTableRows& rows = view_.TableRows();
  MjTableClock& clock = view_.TableClock();
  if (clock.GetTurnPointer() != kMjOwnTurnPosition || !rows.HasDrawSlotTile(kMjOwnView)) {
    // The gang on the last discard.
    rows.PlayActionVoice(kMjOwnView, MjPlayerActions::GetActionVoiceName(4));
    EnableClaimButtons(0);
    // The claim is made only if the announcement was accepted.
    if (view_.PlayerActions().SendGangAnnounce()) view_.PlayerActions().OPE_MingGang();
    return;
  }
  if (!Usable(table_.gangButton)) return;
  rows.PlayActionVoice(kMjOwnView, MjPlayerActions::GetActionVoiceName(2));
  const int32_t gangs = rows.CountAnGangOptions();
  // gangNormal tells the first click from the second: set, the button opens the choice; cleared,
  // it now shows the cancel face and takes the branch below.
  if (gangs > 1 && table_.gangNormal) {
    // Several concealed gangs: the player picks one of their tiles.
    table_.gangNormal = 0;
    SetButtonFace(table_.gangButton, kCancelFace);
    rows.UnlockAnGangCandidates();
    rows.PlaceHandRow(kMjOwnView);
    // From here the own tiles' clicks choose a gang instead of discarding; SetPendingClaim
    // refreshes their click events.
    clock.SetPendingClaim(MJ_OPTION_GANG);
    return;
  }
  if (gangs > 1) {
    table_.gangNormal = 1;
    SetButtonFace(table_.gangButton, kGangFace);
    // The gang has already gone to the server, so the selection has to stay for RepeatHeldGang,
    // which reads the tile from it.
    if (table_.claimPending && clock.GetPendingClaim() == MJ_OPTION_GANG) return;
    rows.UnlockAllTiles();
    rows.PlaceHandRow(kMjOwnView);
    clock.SetPendingClaim(0);
    return;
  }
  if (gangs == 1) ChooseGangBySelection();
}

// Tells which gang the single selected tile makes by looking at the first equal tile in the row:
// its meld kind is peng when the tile adds to an exposed peng, and 0 when all are concealed.
// Returns -1 without writing the tile when the selection is not exactly one or no match is found.
int32_t MjTableInput::SelectedGangKind(TileId& tile) {
  MjTableRows& rows = view_.TableRows();
  TileId chosen[kTileListSize];
  if (rows.GetSelectedTileIds(chosen) != 1) return -1;
  TileId same[kTileListSize];
  MjTableRows::ClearTileList(same);
  if (rows.FindSameTilesInRow(chosen[0], same) == 0) return -1;
  const int32_t place = rows.FindTileInRow(kMjOwnView, same[0]);
  const MjTile* first = place >= 0 ? table_.HandPlace(kMjOwnView, place) : nullptr;
  if (!first) return -1;
  tile = chosen[0];
  return first->meldKind;
}

void MjTableInput::ChooseGangBySelection() {
  TileId tile = kNoTile;
  // Results other than peng and 0, among them -1 for no clear choice, do nothing.
  const int32_t kind = SelectedGangKind(tile);
  if (kind == MJ_OPTION_PENG)
    view_.PlayerActions().OPE_BuGang(tile);
  else if (kind == 0)
    view_.PlayerActions().OPE_AnGang(tile);
}

void MjGameBase::OnChiClicked() { input_.ChiClicked(); }

// Works as a two-state switch like the gang button. The first click announces the chi and unlocks
// the tiles that could complete it; the second, on the cancel face, restores the offers and locks.
// The request itself is sent by OnChiTileClicked once two tiles are selected.
void MjTableInput::ChiClicked() {
  if (view_.IsSpectator()) return;
  MjTableClock& clock = view_.TableClock();
  if (clock.GetTurnPointer() != kMjOwnTurnPosition || !Usable(table_.chiButton)) return;
  MjTableRows& rows = view_.TableRows();
  if (table_.chiNormal) {
    table_.chiNormal = 0;
    SetButtonFace(table_.chiButton, kCancelFace);
    rows.PlayActionVoice(kMjOwnView, MjPlayerActions::GetActionVoiceName(8));
    // The chi button stays enabled, as it is now the way to cancel, and hu is not touched either.
    for (int32_t kind : {MJ_OPTION_GANG, MJ_OPTION_PENG, MJ_OPTION_GUO}) EnableClaimButton(kind, 0);
    view_.PlayerActions().SendChiAnnounce();
    rows.UnlockChiCandidates();
    rows.PlaceHandRow(kMjOwnView);
    // Set after the candidates are unlocked, so the refresh of the click events runs on the final
    // state of the row.
    clock.SetPendingClaim(MJ_OPTION_CHI);
    return;
  }
  table_.chiNormal = 1;
  SetButtonFace(table_.chiButton, kChiFace);
  // The cancel has to undo exactly what the first click disabled. That works because disabling
  // changes only an option's flag and leaves its tile, which still shows whether the discard
  // offered it.
  EnableClaimButton(MJ_OPTION_GUO, 1);
  // Peng and gang come back where the discard offered them.
  for (int32_t kind : {MJ_OPTION_PENG, MJ_OPTION_GANG})
    if (table_.ClaimOption(kind).tile != kNoTile) EnableClaimButton(kind, 1);
  rows.UnlockAllTiles();
  rows.PlaceHandRow(kMjOwnView);
  clock.SetPendingClaim(0);
}

// ---- tool buttons and panels ---------------------------------------------------------

void MjGameBase::ToggleVolumePanel() { input_.ToggleVolume(); }

void MjGameBase::OnMusicVolume(int value) { clock_.OnMusicVolume(value); }

void MjGameBase::OnEffectVolume(int value) { clock_.OnEffectVolume(value); }

void MjTableInput::ToggleVolume() {
  SwitchAutoPlayOff();
  Button* button = table_.volumeButton;
  if (!button) return;
  // The button's checked state is the record of whether the panel is open, so every path that
  // closes the panel must clear it.
  if (button->IsChecked()) {
    button->SetChecked(0);
    view_.SetFocus(0);
    MjShowPart(table_.volumePanel, false);
    return;
  }
  button->SetChecked(1);
  // The panel takes the focus when it opens, and a later loss of focus closes it through
  // OnVolumePanelFocusLost.
  if (table_.volumePanel) view_.SetFocus(table_.volumePanel->GetId());
  MjShowPart(table_.volumePanel, true);
}

// If a press on the button itself closed the panel here, the click that follows would find the
// button unchecked and open the panel again.
void MjTableInput::OnVolumePanelFocusLost(int32_t x, int32_t y) {
  Button* button = table_.volumeButton;
  // A point on the button leaves everything to the button's own click.
  if (!button || !button->IsVisible() || button->HitTest(x, y)) return;
  button->SetChecked(0);
  MjShowPart(table_.volumePanel, false);
}

// Only starts the show: the banner sweeps from the left end of the row to the right while
// particles rise from it. The tiles are not touched until the sweep ends and OnSortSwept sorts
// them, so the conditions below keep out states in which the row is in use.
void MjTableInput::PlaySortEffect() {
  SwitchAutoPlayOff();
  MjTableRows& rows = view_.TableRows();
  const int32_t last = rows.GetLastHandIndex(kMjOwnView);
  MjTile* leftmost = last >= 0 ? table_.HandPlace(kMjOwnView, last) : nullptr;
  SpriteObject* banner = table_.sortBanner;
  if (table_.phase != 1 || table_.sortRunning || view_.TableClock().GetPendingClaim() != 0 || rows.HasLockedTiles() ||
      !leftmost || !leftmost->IsVisible() || !banner)
    return;
  rows.PlayEffect(kSortSound);
  const MjMetrics& m = table_.metrics;
  banner->SetAlpha(1.0);
  banner->SetDepth(banner->GetDepth() + kSortBannerDepth);
  banner->SetSize(3 * m.OwnTileWidth, m.OwnTileHeight);
  banner->SetPosition(leftmost->GetLeft() + m.OwnTileWidth, leftmost->GetTop() + m.OwnTileHeight / 4.0);
  MjShowPart(banner, true);
  table_.sortRunning = 1;
  // Leftovers of an earlier run are removed and the clock goes back to 0, because the new action
  // counts its elapsed time from its own start.
  DestroySortParticles();
  table_.sortParticleClock = 0;
  // Each run has its own number, captured by the action below, so an older action can recognise
  // that it has been replaced.
  const uint32_t run = ++table_.sortRun;
  const EventRecord particlesDone = MakeEvent(view_.GetId(), MJ_EV_SORT_PARTICLES_DONE);
  view_.StartCustomAction(
      banner, 0,
      [this, run](Action&, GameObject*, uint32_t elapsed) {
        // The action of a sort that another one followed ends: the new one
        // owns the particles and their clock.
        return run == table_.sortRun ? StepSortParticles(elapsed) : 1;
      },
      &particlesDone);
  const MjTile* first = table_.HandPlace(kMjOwnView, rows.HasDrawSlotTile(kMjOwnView) ? 0 : 1);
  // If the first place has no tile, the sweep ends at the leftmost one and its end event still
  // arrives.
  if (!first) first = leftmost;
  const EventRecord swept = MakeEvent(view_.GetId(), MJ_EV_SORT_SWEEP_DONE);
  view_.StartMoveTo(banner, static_cast<int>(first->GetLeft()), static_cast<int>(first->GetTop() + m.OwnTileHeight / 4.0),
                    5.0, 3.0, 0.0, &swept);
}

// One step of the sort's action: creates new particles, then ages, moves or removes the existing
// ones. Returns 0 to go on and 1 to end, which raises the event that clears sortRunning.
int MjTableInput::StepSortParticles(uint32_t elapsed) {
  SpriteObject* banner = table_.sortBanner;
  auto& particles = table_.sortParticles;
  const double bannerAlpha = banner ? banner->GetAlpha() : 0.0;
  // The banner stays opaque during the sweep and fades after the sort, so this threshold is what
  // ends the action.
  if (!banner || bannerAlpha < kParticlesEndAlpha) {
    DestroySortParticles();
    return 1;
  }
  // One particle for every 5 ms since the previous step, a few at most
  // after a long pause of the frames.
  if (elapsed < table_.sortParticleClock) table_.sortParticleClock = elapsed;
  // The clock was just limited to the elapsed time, so this unsigned difference cannot wrap to a
  // huge number.
  const uint32_t since = elapsed - table_.sortParticleClock;
  const uint32_t born = std::min(since / 5, kMaxParticlesPerStep);
  // Advances by whole 5 ms units and carries the rest over: after 23 ms, 4 particles are made and
  // 3 ms remain. After 100 ms only 8 are made, yet the full 100 are counted, so the missing ones
  // are not made up later.
  table_.sortParticleClock += since / 5 * 5;
  ImageInfo strip;
  view_.FindImage(strip, kParticlePicture, 0);
  for (uint32_t k = 0; k < born && strip.frame; ++k) {
    SpriteObject* s = view_.CreateSprite(kParticlePicture);
    if (!s) break;
    ImageInfo part = strip;
    // Only one wave of the strip is shown; the lower limit of 1 keeps a very narrow picture from
    // getting width 0.
    part.width = std::max(strip.width / kParticleWaves, 1);
    s->SetImage(part, 1);
    s->SetDepth(kParticleDepth);
    s->SetAlpha(bannerAlpha);
    const double x = banner->GetX() + RandomInRange(0, 49) - 25, y = banner->GetY() + RandomInRange(0, 49) - 25;
    s->SetPosition(x, y);
    s->Show();
    // Stored are the id, the starting height, a speed from 0.1 pixels per ms upwards, the time of
    // birth and a random life of less than about a second.
    particles.push_back({s->GetId(), y, (100 + RandomInRange(0, 49)) / 1000.0, elapsed,
                         static_cast<uint32_t>(RandomInRange(0, 999))});
  }
  for (auto it = particles.begin(); it != particles.end();) {
    // Particles are held by id and looked up at every step, so one destroyed elsewhere is simply
    // dropped from the list.
    GameObject* o = view_.FindObject(it->id);
    const uint32_t age = elapsed - it->born;
    if (!o || age > it->life) {
      if (o) view_.DestroyObject(o, 1);
      // erase returns the following element, so the loop must not advance again in this branch.
      it = particles.erase(it);
      continue;
    }
    // Always computed from the starting height, so uneven frame times add no error: at 0.12 pixels
    // per ms, 500 ms put it 60 pixels up.
    o->SetPosition(o->GetX(), it->startY - it->speed * age);
    // Fades evenly over the life: at 200 of 800 ms it is 0.75. A life of 0 is handled apart to
    // avoid dividing by zero.
    const double fade = it->life ? 1.0 - static_cast<double>(age) / it->life : 0.0;
    // A particle is never more opaque than the banner it comes from.
    o->SetAlpha(std::min(bannerAlpha, fade));
    ++it;
  }
  return 0;
}

void MjTableInput::DestroySortParticles() {
  for (const MjSortParticle& p : table_.sortParticles)
    if (GameObject* o = view_.FindObject(p.id)) view_.DestroyObject(o, 1);
  table_.sortParticles.clear();
}

void MjTableInput::OnSortSwept() {
  MjTableRows& rows = view_.TableRows();
  // An empty draw slot is left out of the sorted range, so no tile is moved into it.
  const int32_t first = rows.HasDrawSlotTile(kMjOwnView) ? 0 : 1;
  view_.SortHand(kMjOwnView, first, rows.GetLastHandIndex(kMjOwnView));
  rows.PlaceHandRow(kMjOwnView);
  // This fade brings the banner below the limit in StepSortParticles, and so ends the particles
  // and frees the button for the next sort.
  if (table_.sortBanner) view_.StartFadeTo(table_.sortBanner, -0.05, 0.0);
}

void MjGameBase::AskLookOn() { input_.AskToSeeCards(); }

void MjTableInput::AskToSeeCards() {
  // The request makes sense only for a spectator during play who cannot see the hand yet, and only
  // where the room's option does not rule it out.
  if (!view_.IsSpectator() || view_.RoomOptionBit3() || table_.phase != 1 ||
      view_.TableRows().IsRowFaceKnown(kMjOwnView))
    return;
  if (MjConnection* c = view_.GetConnection()) {
    std::string answer;
    c->AskLookOn(answer);
  }
  view_.TableRows().PlayEffect(kHitSound);
  if (Button* b = table_.askCardViewButton) {
    // The button is disabled at once and switched on again by an event sent to the button itself
    // after 15 seconds, which limits how often the player can be asked.
    b->SetEnabled(0);
    view_.StopActionsOf(b->GetId());
    const EventRecord back = MakeEvent(b->GetId(), EV_ENABLED);
    view_.StartDelay(kSeeCardsPauseMs, &back);
  }
  if (MjAppBase* app = table_.app) {
    // A spectator's chair number is the watched seat's, so this is the name of the player being
    // asked.
    const std::string name = app->GetSeatDisplayName(app->GetChairNo());
    app->AppendChatLine(plat::FormatText(" <c=%d>请求%s给我看牌\r\n", kSeeCardsLineColour, name.c_str()));
  }
}

// Spectators have no skill panel and get the button to ask for the cards instead. For a player, a
// panel already visible is left alone, so repeated calls do not slide it again.
void MjTableInput::ShowSkillPanel() {
  if (view_.IsSpectator()) {
    if (!view_.RoomOptionBit3()) MjShowPart(table_.askCardViewButton, true);
    return;
  }
  if (!table_.skillPanel || table_.skillPanel->IsVisible()) return;
  MjShowPart(table_.skillPanel, true);
  MjShowPart(table_.hideSkillButton, false);
  // During the slide the buttons still show the state before it; the end event swaps them through
  // ShowSkillButtons.
  MjShowPart(table_.showSkillButton, true);
  SlideSkillPanel(1);
}

void MjTableInput::SlideSkillPanel(int32_t flag) {
  SwitchAutoPlayOff();
  CanvasObject* panel = table_.skillPanel;
  if (!panel) return;
  IntRect r;
  view_.GetRect(r);
  const double pw = panel->GetWidth(), ph = panel->GetHeight();
  // The position is the panel's centre. Slid in, its left edge meets the table's; slid out, 40
  // pixels remain visible. For a width of 300 and a left edge of 0 that is 150 and -110.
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

// Finds the tile of a meld the arrow should point at. Tiles are compared by code, not id, so any
// tile of the same kind matches, and the first match is enough to work out the place of the whole
// set.
MjTile* MjTableInput::FindMeldTileByCode(int32_t view, TileId id) {
  if (!MjTableState::ValidView(view)) return nullptr;
  MjTableRows& rows = view_.TableRows();
  const int32_t code = rows.GetTileCode(id);
  for (int32_t i = 0; i <= kMjLastRowPlace; ++i) {
    MjTile* t = table_.HandPlace(view, i);
    if (!t || !t->inUse || t->meldKind == 0 || rows.GetTileCode(t->tileId) != code) continue;
    // The middle tile of a peng or chi, the fourth of a gang.
    int32_t at = i;
    // Within a set rowPlace counts against the row's index, so the two add up to the same number
    // for each of its tiles. A match at place 3 with rowPlace 2 leads to 3 - (1 - 2) = 4, the
    // middle of places 3 to 5.
    if (t->meldKind == MJ_OPTION_PENG || t->meldKind == MJ_OPTION_CHI) at = i - (1 - t->rowPlace);
    if (t->meldKind == MJ_OPTION_GANG) at = i - (3 - t->rowPlace);
    return at >= 0 && at <= kMjLastRowPlace ? table_.HandPlace(view, at) : nullptr;
  }
  return nullptr;
}

void MjTableInput::ShowArrowAt(int32_t view, TileId id) {
  // The arrow is made on first use and then kept, merely hidden and moved; if its picture is not
  // available, a later call tries again.
  if (!table_.arrow) {
    ImageInfo picture;
    view_.FindImage(picture, kArrowPicture, 0);
    if (!picture.frame) return;
    table_.arrow = view_.CreateSprite(kArrowPicture);
    if (!table_.arrow) return;
    table_.arrow->SetDepth(kArrowDepth);
    view_.StartFrameAnimation(table_.arrow, 0, -1, 0, 0);
  }
  const MjTile* target = FindMeldTileByCode(view, id);
  // Without a matching meld the arrow is neither moved nor shown.
  if (!target) return;
  const double x = target->GetX(), y = target->GetY(), w = target->GetWidth(), h = target->GetHeight();
  // The arrow stands on the side of the meld that faces the table's middle, turned to suit. Three
  // quarters of the tile's size from its centre is a quarter beyond its edge: for a width of 40,
  // 30 pixels from the centre and 10 past the edge.
  switch (view) {
    case 0:
      table_.arrow->SetPosition(x + 0.75 * w, y - 5);
      table_.arrow->SetAngle(270);
      break;
    case 1:
      table_.arrow->SetPosition(x, y + 0.75 * h);
      table_.arrow->SetAngle(180);
      break;
    case 2:
      table_.arrow->SetPosition(x - 0.75 * w, y - 5);
      table_.arrow->SetAngle(90);
      break;
    default:
      table_.arrow->SetPosition(x, y - 0.75 * h);
      table_.arrow->SetAngle(0);
      break;
  }
  MjShowPart(table_.arrow, true);
}

void MjTableInput::HideArrow() { MjShowPart(table_.arrow, false); }

// ---- the look-on answer --------------------------------------------------------------

void MjTableInput::AllowLookOn(int32_t spectator, int32_t allowed) {
  if (MjConnection* c = view_.GetConnection()) c->SetLookOnAllowed(spectator, allowed);
  // The answer applies here at once, as the server's 229570 tells it.
  MjLookOnAnswer answer;
  // The watched player is this client's own user, so its user id and chair complete the answer. It
  // then takes the same path through OnLookOnAnswer as one received from the server.
  if (MjAppBase* app = table_.app) {
    answer.watchedUser = app->GetUserId();
    answer.watchedChair = app->GetChairNo();
  }
  answer.spectator = spectator;
  answer.allowed = allowed;
  view_.OnLookOnAnswer(answer);
}
