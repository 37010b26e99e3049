// The table view's round flow: the start button and its ready request, the
// wait for the next round, the start of play and the game-information
// panel.
#include "mahjong/mj_round_flow.h"

#include <algorithm>

#include <cstdio>
#include <string>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_log.h"
#include "engine/core/event_record.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "mahjong/mj_app_base.h"
#include "mahjong/mj_digit_widget.h"
#include "mahjong/mj_game_base.h"
#include "mahjong/mj_game_info.h"
#include "mahjong/mj_tile_layout.h"

namespace {

constexpr uint32_t kKey = 0xFF00FF;
// "两" (GBK), the tael sign after the base stake.
constexpr const char* kTaelSign = "\xC1\xBD";
// One pair of dice tumbles this long before the next pair or the deal.
constexpr uint32_t kDicePairMs = 1000;
// The frames of a die's tumble follow each other this fast.
constexpr uint32_t kDiceFrameMs = 60;
// One seat's hand is shown this long after the one before it.
constexpr uint32_t kDealStepMs = 500;

}  // namespace

// ---- the start button ---------------------------------------------------------

void MjGameBase::OnStartClicked() {
  // Reset ahead of the guards, so a click that is then ignored still sets the count to zero.
  table_.autoPlaySteps = 0;
  MjAppBase* app = table_.app;
  if (IsSpectator() || (table_.info && table_.info->IsPlaying())) return;
  MjShowPart(table_.startButton, false);
  MjShowPart(table_.slogan, false);
  // Clearing comes before the ready signs are put up, so the chairs that are already ready are
  // shown on the emptied table.
  ClearTable();
  const int32_t chairs = app ? app->GetChairCount() : 0;
  for (int32_t chair = 0; chair < chairs; ++chair)
    if (table_.info && table_.info->IsChairReady(chair))
      if (MjPlayerBoard* b = GetBoard(ChairToView(chair))) b->ShowReady();
  // The ready request; a table that cannot send it outside standalone mode
  // says why and closes.
  std::string text;
  // A missing connection counts as a failed send. Standalone mode simply carries on from here;
  // otherwise the table closes.
  MjConnection* connection = GetConnection();
  if (connection && connection->SendRoundReady(text)) return;
  if (!app || app->IsStandalone()) return;
  WriteRunLog("MjGameBase: the ready request could not be sent; the table closes");
  app->ShowSystemMessageBox(text);
  app->PostCloseWindow();
}

void MjGameBase::ShowStartAfterRound() {
  MjAppBase* app = table_.app;
  if (app && app->IsEntered()) return;
  // The waiting phase is set before the match-mode exit, so a match table gets it too, but keeps
  // its tiles and shows no start button. A spectator's table is cleared but gets no button either.
  flow_.SetPhaseWaiting();
  if (app && app->IsMatchMode()) return;
  ClearTable();
  if (IsSpectator()) return;
  MjShowPart(table_.startButton, true);
  MjShowPart(table_.slogan, true);
}

// ---- dice ---------------------------------------------------------------------

void MjRoundFlow::RollDice() {
  MjAppBase* app = table_.app;
  // Zero stands for a die that was not rolled; without game information all four stay zero unless
  // the standalone roll below fills them.
  int32_t dice[4] = {0, 0, 0, 0};
  if (table_.info) table_.info->GetDice(dice);
  // A table on its own rolls its dice itself; the replay viewer keeps the
  // recorded ones.
  if (app && app->IsStandalone() && !app->IsViewerMode()) {
    for (int32_t& d : dice) d = RandomInRange(1, 6);
    char line[48];
    std::snprintf(line, sizeof line, "%d,%d,%d,%d\r\n", dice[0], dice[1], dice[2], dice[3]);
    app->AppendChatLine(line);
  }
  for (int i = 0; i < 4; ++i) {
    SpriteObject* die = table_.dice[static_cast<size_t>(i)];
    if (!die || dice[i] <= 0) continue;
    char name[24];
    // Even places use the _00 picture and odd ones _01: a 5 on the second die gives "dice5_01".
    std::snprintf(name, sizeof name, i % 2 == 0 ? "dice%d_00" : "dice%d_01", dice[i]);
    ImageInfo img;
    die->SetImage(view_.FindImage(img, name, 0), 1);
    die->SetFrame(0);
  }
  view_.TableRows().PlayEffect("SndDice");
  // One pair after the other: each shows and tumbles, and its end event
  // comes a second after it started.
  auto pair = [this](int first, const EventRecord& end) {
    for (int i = first; i < first + 2; ++i) {
      SpriteObject* die = table_.dice[static_cast<size_t>(i)];
      if (!die) continue;
      view_.StartShowHide(die, 1);
      ImageInfo img;
      // The tumble is as long as the picture has frames, or a single frame without one. At 60 ms
      // each, 16 frames take 960 ms and still fit in the pair's 1000 ms.
      die->GetImageRef(img);
      const int frames = img.frame ? img.frame->frameCount : 1;
      view_.StartFrameAnimation(die, 1, frames, 0, kDiceFrameMs);
    }
    view_.StartDelay(kDicePairMs, &end);
  };
  // The second pair is rolled only when both its dice have a value; one alone is ignored.
  const bool four = dice[2] > 0 && dice[3] > 0;
  view_.BeginGroup();
  if (four) {
    // The first of two pairs ends with its own event. Only the last pair sends MJ_EV_DICE_DONE,
    // with the number of pairs, so the deal is not started twice.
    pair(0, MakeEvent(view_.GetId(), MJ_EV_DICE_FIRST_DONE));
    view_.NextGroup();
    pair(2, MakeEvent(view_.GetId(), MJ_EV_DICE_DONE, 2));
  } else {
    pair(0, MakeEvent(view_.GetId(), MJ_EV_DICE_DONE, 1));
  }
  view_.EndGroup();
}

// Hides the pair that tumbled last, dice 2 and 3 after two pairs and otherwise 0 and 1, then goes
// on to the deal.
void MjRoundFlow::OnDiceDone(int32_t pairs) {
  const size_t first = pairs == 2 ? 2 : 0;
  MjShowPart(table_.dice[first], false);
  MjShowPart(table_.dice[first + 1], false);
  StartDeal();
}

// ---- the deal -----------------------------------------------------------------

void MjRoundFlow::StartDeal() {
  // The hand rows are built before the loop below looks up tiles through HandPlace.
  SyncWall();
  BuildHandRows();
  view_.PlaceInitialHands();
  MjGameInfoBase* info = table_.info;
  const int32_t banker = info ? info->GetBankerChair() : -1;
  const int32_t bankerView = banker >= 0 && banker < table_.playerCount ? view_.ChairToView(banker) : -1;
  // Returning here posts neither seat events nor MJ_EV_DEAL_DONE, so the deal goes no further.
  if (!MjTableState::ValidView(bankerView)) {
    WriteRunLog("MjGameBase: the banker chair %d is no seat; the hands are not dealt", banker);
    return;
  }
  // Starts at the banker and steps with PrevView. Four players get their events at 0, 500, 1000
  // and 1500 ms.
  int32_t v = bankerView;
  for (int32_t i = 0; i < table_.playerCount && MjTableState::ValidView(v); ++i) {
    // Tiles are marked in use for every seat right away; only placing the rows waits for the seat
    // events.
    for (int32_t place = 1; place <= kMjLastHandPlace; ++place)
      if (MjTile* t = table_.HandPlace(v, place)) t->inUse = 1;
    // The banker's fourteenth tile.
    if (MjTile* drawn = v == bankerView ? table_.HandPlace(v, 0) : nullptr) {
      drawn->inUse = 1;
      drawn->view = v;
    }
    const EventRecord seat = MakeEvent(view_.GetId(), MJ_EV_DEAL_SEAT, v);
    view_.StartDelay(static_cast<uint32_t>(i) * kDealStepMs, &seat);
    v = view_.PrevView(v);
  }
  const EventRecord done = MakeEvent(view_.GetId(), MJ_EV_DEAL_DONE);
  // One full step after the last seat: 4 * 500 = 2000 ms for four players.
  view_.StartDelay(static_cast<uint32_t>(table_.playerCount) * kDealStepMs, &done);
}

// The tiles were already marked in use by StartDeal, so this only sounds the throw and places the
// seat's row.
void MjRoundFlow::DealToView(int32_t view) {
  if (!MjTableState::ValidView(view)) return;
  view_.TableRows().PlayEffect("SndThrow");
  view_.TableRows().PlaceHandRow(view);
}

// ---- thrown tiles and discards ------------------------------------------------------

bool MjRoundFlow::HasThrownTile(int32_t view) const {
  if (!MjTableState::ValidView(view)) return false;
  const MjTile* t = table_.thrown[static_cast<size_t>(view)];
  return t && t->inUse;
}

void MjRoundFlow::MoveThrownToDiscards(int32_t view) {
  if (!MjTableState::ValidView(view)) return;
  // A reference to the table's own slot: setting it to nullptr below empties the slot, so the tile
  // pointer is copied first.
  MjTile*& thrown = table_.ThrownPlace(view);
  if (!thrown) return;
  for (int32_t i = 0; i < kMjDiscardPlaces; ++i) {
    // The first empty place is taken, so with places 0 to 4 filled the tile goes to 5. One tile at
    // most is moved per call.
    if (table_.DiscardPlace(view, i)) continue;
    MjTile* t = thrown;
    thrown = nullptr;
    t->inUse = 1;
    t->faceUp = 1;
    t->state = TILE_DISCARD;
    t->view = view;
    t->rowPlace = i;
    table_.DiscardPlace(view, i) = t;
    // Called last, once the state, view and row place it is to be placed by are set.
    t->PlaceByState();
    return;
  }
  WriteRunLog("MjGameBase: view %d has no free discard place; its thrown tile stays", view);
}

// `out` must have room for kMjMaxCandidates ids; all are set to kNoTile first, even for an invalid
// view. The ids found are packed without gaps, starting with the drawn tile at place 0 if there is
// one, and exposed tiles are left out.
int32_t MjRoundFlow::GetHandTileIds(int32_t view, TileId* out) const {
  for (int i = 0; i < kMjMaxCandidates; ++i) out[i] = kNoTile;
  if (!MjTableState::ValidView(view)) return 0;
  int32_t n = 0;
  for (int32_t place = 0; place <= kMjLastHandPlace; ++place) {
    const MjTile* t = table_.HandPlace(view, place);
    if (t && t->inUse && t->concealed) out[n++] = t->tileId;
  }
  return n;
}

// ---- start of play ------------------------------------------------------------

void MjGameBase::StartPlay() {
  input_.PlaySortEffect();
  // The first turn's buttons and options are set up before the clock starts and the turn state
  // begins.
  flow_.PrepareFirstTurn();
  RestoreFlowers();
  clock_.StartClock();
  clock_.BeginTurnState();
  input_.ShowSkillPanel();
  flow_.ShowGameInfoPanel(1);
  flow_.ShowBankerDice();
}

void MjRoundFlow::PrepareFirstTurn() {
  MjTableInput& input = view_.TableInput();
  view_.TableLayout().LayoutClaimButtons();
  // The claim buttons are shown but disabled for everyone, spectators included; the rest of the
  // method runs only if the own chair has the first turn.
  input.EnableClaimButtons(0);
  input.ShowClaimButtons(1);
  MjGameInfoBase* info = table_.info;
  if (!info || view_.IsSpectator() || !table_.app || info->GetCurrentChair() != table_.app->GetChairNo()) return;
  view_.TableRows().LockNonFlowerTiles();
  view_.PlayerActions().OnMustDiscard();
  view_.CheckSelfDrawOptions();
  view_.PlayerActions().CheckSelfDrawHu(info->GetActionFlags());
}

// Only the first pair of dice goes to the banker's board, even when four were rolled.
void MjRoundFlow::ShowBankerDice() {
  MjGameInfoBase* info = table_.info;
  if (!info) return;
  const int32_t banker = info->GetBankerChair();
  if (banker < 0 || banker >= table_.playerCount) return;
  int32_t dice[4];
  info->GetDice(dice);
  if (MjPlayerBoard* b = table_.Board(view_.ChairToView(banker))) b->ShowBankerDice(dice[0], dice[1]);
}

// ---- the game-information panel ---------------------------------------------------

void MjRoundFlow::ShowGameInfoPanel(int32_t flag) {
  // The panel and its parts are built on the first call and kept. If the canvas cannot be created
  // nothing is stored, so the next call tries again.
  if (!table_.gameInfoPanel) {
    ImageInfo bk;
    view_.FindImage(bk, "gameinfo_bk_big", 0);
    CanvasObject* panel = view_.CreateCanvas(bk.width > 0 ? bk.width : 1, bk.height > 0 ? bk.height : 1, kKey);
    if (!panel) return;
    table_.gameInfoPanel = panel;
    panel->SetDepth(10500);
    panel->Hide();
    table_.wildTileCanvas = view_.CreateCanvas(26, 38, kKey);
    if (table_.wildTileCanvas) {
      table_.wildTileCanvas->SetDepth(10501);
      panel->AddChild(table_.wildTileCanvas, LINK_PART);
    }
    auto* digits = new DigitWidget();
    // Once added, the widget is left to the view and only its pointer is kept; if adding fails it
    // is still owned here and must be deleted.
    if (view_.AddObject(digits)) {
      table_.stakeDigits = digits;
      digits->Create("digit_basesdeposit_big", 0);
      digits->SetZeroPad(0);
      digits->SetDepth(10501);
      panel->AddChild(digits, LINK_PART);
    } else {
      delete digits;
    }
  }
  if (!flag) {
    MjShowPart(table_.gameInfoPanel, false);
    return;
  }
  view_.LayoutGameInfoPanel();
  // Made fully transparent before it is shown, so the panel does not flash at full strength before
  // the fade.
  table_.gameInfoPanel->SetAlpha(0.0);
  table_.gameInfoPanel->Show();
  view_.StartFadeTo(table_.gameInfoPanel, 0.1, 1.0);
}

void MjGameBase::LayoutGameInfoPanel() {
  CanvasObject* panel = table_.gameInfoPanel;
  if (!panel) return;
  MjGameInfoBase* info = table_.info;
  // A height of exactly 600 still takes the small pictures and offsets.
  const bool big = GetScreenHeight() > 600;
  const bool wild = info && info->HasFlippedTile();
  ImageInfo bk;
  FindImage(bk, big ? "gameinfo_bk_big" : "gameinfo_bk_small", 0);
  if (bk.width > 0 && bk.height > 0) {
    panel->ResizeImage(bk.width, bk.height);
    panel->SetSize(bk.width, bk.height);
  }
  panel->Clear();
  if (bk.frame) panel->DrawImage(bk, 0, 0, 0, 0, 0, 1.0);
  auto caption = [this, panel](const char* name, int x, int y) {
    ImageInfo img;
    FindImage(img, name, 0);
    if (img.frame) panel->DrawImage(img, x, y, 0, 0, 0, 1.0);
  };
  const char* stake = big ? "info_deposite_big" : "info_deposite_small";
  // With a turned-up tile two captions share the panel, at y 5 and 50 in the big size; without one
  // the stake caption sits alone at 28.
  if (wild) {
    caption(stake, big ? 5 : 1, big ? 5 : 3);
    caption(big ? "info_joker_big" : "info_joker_small", big ? 5 : 1, big ? 50 : 25);
  } else {
    caption(stake, big ? 5 : 1, big ? 28 : 15);
  }
  IntRect r;
  GetRect(r);
  // At the table's top right corner and wholly inside the table: its right
  // edge at the table's (further right it lies under the side panel), its
  // top never above the table's.
  const double pw = panel->GetWidth(), ph = panel->GetHeight();
  // Positions are centres, hence the half sizes. The two heights meet at a panel height of 70: a
  // panel 100 high is centred 65 below the table's top, leaving a gap of 15, while one 50 high is
  // centred at 25, flush with the top.
  panel->SetPosition(r.right - pw / 2, std::max(r.top + ph - 35, r.top + ph / 2));
  // Read after SetPosition, because the wild tile and the digits are placed from the panel's new
  // position.
  const double left = panel->GetLeft(), top = panel->GetTop(), cy = panel->GetY();
  if (CanvasObject* face = table_.wildTileCanvas) {
    face->Clear();
    if (wild) {
      ImageInfo img;
      FindImage(img, "800_middle3", MjFaceFrameOfTile(info->GetWildTileA()));
      if (img.frame) face->DrawImage(img, 0, 0, 0, 0, 0, 1.0);
      face->SetPosition(left + (big ? 95 : 75), cy + (big ? 20 : 10));
      face->Show();
    } else {
      face->Hide();
    }
  }
  if (DigitWidget* stakeDigits = table_.stakeDigits) {
    // The digits of the size class, then the tael sign after the value.
    stakeDigits->SetDigitImage(big ? "digit_basesdeposit_big" : "digit_basesdeposit_small");
    ImageInfo liang;
    FindImage(liang, big ? "deposit_liang_big" : "deposit_liang_small", 0);
    // The picture is registered under the same string that is set as the suffix, so the two must
    // stay equal.
    if (liang.frame) stakeDigits->AddGlyph(kTaelSign, liang);
    stakeDigits->SetSuffix(kTaelSign);
    stakeDigits->SetValue(info ? info->GetBaseSilver() : 0);
    // The value follows its caption's height: in the big size the caption is at 5 or 28 and the
    // digits at 15 or 37.
    const int x = big ? 75 : 60, y = wild ? (big ? 15 : 10) : (big ? 37 : 21);
    stakeDigits->SetPosition(left + x, top + y);
    stakeDigits->Show();
  }
  panel->Invalidate();
}
