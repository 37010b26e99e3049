// The table view's front: the parts made at creation, the seats and their
// boards, the application's answers, the seats' arithmetic and the hosts of
// the tiles and boards.
#include "mahjong/mj_game_base.h"

#include <utility>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "frame/game_frame_view.h"
#include "mahjong/mj_app_base.h"
#include "mahjong/mj_game_info.h"
#include "mahjong/mj_volume_slider.h"
#include "net/player_records.h"

namespace {

// The skill panel, the volume panel and the slogan are all made with this one key.
constexpr uint32_t kKey = 0xFF00FF;

}  // namespace

// Only the record is filled here; the engine objects are made in OnCreate. Either pointer may be
// null, so the methods below test them before use. The metrics start from one fixed class and
// height, so they hold values before any layout has run.
MjGameBase::MjGameBase(MjAppBase* app, MjGameInfoBase* info, RootViewHost* host) : MainGameView(host) {
  table_.app = app;
  table_.info = info;
  MjFillMetrics(table_.metrics, MJ_CLASS_1024, MJ_HEIGHT_MIDDLE);
}

MjGameBase::~MjGameBase() = default;

// ---- creation -------------------------------------------------------------

int MjGameBase::OnCreate() {
  SetName("MainGame");
  CreateClock();
  CreateClickLayer();
  // Without an application the table is built for four chairs.
  CreatePlayerBoards(table_.app ? table_.app->GetChairCount() : 4);
  CreateDice();
  CreateTileSprites();
  CreateActionButtons();
  CreateToolButtons();
  CreateReplay();
  CreateSlogan();
  CreateExtraParts();
  // A round already in play is left alone. Otherwise the reset and the wall come last, because
  // both work on the tiles and boards made above.
  if (!table_.info || !table_.info->IsPlaying()) {
    ResetTable();
    flow_.SetUpWall();
  }
  PlayBackgroundMusic();
  return 1;
}

void MjGameBase::CreateClock() {
  table_.clockHand = CreateSprite("clock_hand_big");
  if (table_.clockHand) {
    table_.clockHand->SetDepth(10499);  // under its digits
    table_.clockHand->Hide();
  }
  auto* digits = new ImageNumber();
  // A refused object is still this method's to delete. The field is written only after success, so
  // it never points at deleted digits.
  if (!AddObject(digits)) {
    delete digits;
    return;
  }
  table_.clockDigits = digits;
  digits->Create("digit_Clock_big", 0);
  digits->SetDepth(10500);
  digits->Hide();
}

void MjGameBase::CreateClickLayer() {
  table_.clickLayer = CreateObject();
  if (!table_.clickLayer) return;
  SetInputListener(table_.clickLayer->GetId());
  // Both mouse buttons arrive at this view as the same event, so its id alone does not tell a left
  // press from a right one.
  AddListenerHandler(EV_LBUTTON_DOWN, MakeEvent(GetId(), MJ_FE_MOUSE_DOWN));
  AddListenerHandler(EV_RBUTTON_DOWN, MakeEvent(GetId(), MJ_FE_MOUSE_DOWN));
}

void MjGameBase::CreatePlayerBoards(int32_t chairCount) {
  // Must be stored before Seats() is called, which reads the player count from the record.
  table_.playerCount = chairCount;
  // The boards stand at the seated view positions, which are the same from
  // every own chair: before the own chair is known (the replay viewer
  // learns it from its file) they are laid out as seen from chair 0, and
  // each is bound to its chair once the seats are known.
  MjSeats seats = Seats();
  if (!seats.Known()) seats.own = 0;
  for (int32_t chair = 0; chair < chairCount && chair < 4; ++chair) {
    MjPlayerBoard* board = MakePlayerBoard();
    if (!AddObject(board)) {
      delete board;
      continue;
    }
    const int32_t view = seats.ChairToView(chair);
    if (!MjTableState::ValidView(view)) continue;
    // The boards are indexed by view, not by chair, so every lookup by chair has to go through
    // ChairToView first.
    table_.boards[static_cast<size_t>(view)] = board;
    board->Build(view);
  }
}

void MjGameBase::CreateDice() {
  for (SpriteObject*& die : table_.dice) {
    die = CreateSprite("dice1_00");
    if (!die) continue;
    die->SetDepth(5000);
    die->Hide();
  }
}

void MjGameBase::CreateTileSprites() {
  // The loop variable refers to the pool's own slot. A refused tile leaves null there, and loops
  // over the pool must skip it as ClearTable does.
  for (MjTile*& tile : table_.pool) {
    tile = MakeTile();
    if (!AddObject(tile)) {
      delete tile;
      tile = nullptr;
      continue;
    }
    tile->tableStyle = table_.tableStyle;
    tile->ResetState();
    tile->Hide();
  }
}

// Makes a hidden button whose click is sent to this view as eventId. The answer is null when the
// view refuses the object, so the fields filled from it need a test before use.
Button* MjGameBase::CreateButton(const char* image, int32_t eventId) {
  auto* b = new Button();
  if (!AddObject(b)) {
    delete b;
    return nullptr;
  }
  ImageInfo info;
  FindImage(info, image, 0);
  const EventRecord click = MakeEvent(GetId(), eventId);
  b->Create(info, &click, 0, 0);
  b->SetSound(Button::kSoundHover, "SndTouchButton");
  b->SetSound(Button::kSoundPress, "SndHitButton");
  b->SetDepth(10000);
  b->SetHandCursor(1);
  b->Hide();
  return b;
}

void MjGameBase::CreateActionButtons() {
  table_.startButton = CreateButton("btn_StartGame", MJ_EV_START);
  table_.askCardViewButton = CreateButton("btn_AskCardView", MJ_EV_ASK_CARD_VIEW);
  table_.guoButton = CreateButton("btn_Guo_big", MJ_EV_GUO);
  table_.huButton = CreateButton("btn_Hu_big", MJ_EV_HU);
  table_.gangButton = CreateButton("btn_Gang_big", MJ_EV_GANG);
  table_.pengButton = CreateButton("btn_Peng_big", MJ_EV_PENG);
  table_.chiButton = CreateButton("btn_Chi_big", MJ_EV_CHI);
}

void MjGameBase::CreateToolButtons() {
  MjTableState& t = table_;
  t.autoPlayButton = CreateButton("btn_AutoPlay", MJ_EV_AUTO_PLAY);
  t.volumeButton = CreateButton("btn_Volume", MJ_EV_VOLUME);
  // The two toggles start with the same picture; only their event ids tell them apart.
  t.musicButton = CreateButton("btn_VolumeOn", MJ_EV_MUSIC_TOGGLE);
  t.effectsButton = CreateButton("btn_VolumeOn", MJ_EV_EFFECTS_TOGGLE);
  t.sortButton = CreateButton("btn_Sort", MJ_EV_SORT);
  t.hideSkillButton = CreateButton("btn_HideSkill", MJ_EV_HIDE_SKILL);
  t.showSkillButton = CreateButton("btn_ShowSkill", MJ_EV_SHOW_SKILL);
  // An existing panel is kept, so a second call does not make another one or link the buttons
  // twice.
  if (!t.skillPanel) {
    ImageInfo bk;
    FindImage(bk, "bit_skillbk", 0);
    // A picture without a size still gives a valid canvas: a width of 0 becomes 1, while a width
    // of 200 stays 200. The picture is drawn only when it has a frame.
    t.skillPanel = CreateCanvas(bk.width > 0 ? bk.width : 1, bk.height > 0 ? bk.height : 1, kKey);
    if (t.skillPanel) {
      if (bk.frame) t.skillPanel->DrawImage(bk, 0, 0, 0, 0, 0, 1.0);
      t.skillPanel->SetTopLayer();
      // One below the 10000 that CreateButton gives, so the panel lies under its own buttons.
      t.skillPanel->SetDepth(9999);
      t.skillPanel->Hide();
      for (Button* b : {t.autoPlayButton, t.volumeButton, t.sortButton})
        if (b) t.skillPanel->AddChild(b, LINK_PART);
      // These two are linked without the show and hide bits, so showing or hiding the panel leaves
      // their visibility alone. The show button can therefore stand while the panel is hidden.
      for (Button* b : {t.showSkillButton, t.hideSkillButton})
        if (b) t.skillPanel->AddChild(b, LINK_PART & ~(LINK_SHOW | LINK_HIDE));
    }
  }
  if (t.volumeButton && !t.volumePanel) {
    ImageInfo bk;
    FindImage(bk, "bit_volumebk", 0);
    t.volumePanel = CreateCanvas(bk.width > 0 ? bk.width : 1, bk.height > 0 ? bk.height : 1, kKey);
    if (t.volumePanel) {
      if (bk.frame) t.volumePanel->DrawImage(bk, 0, 0, 0, 0, 0, 1.0);
      t.volumePanel->SetTopLayer();
      t.volumePanel->SetDepth(9998);
      // The panel must be able to take the focus in order to lose it; the loss comes back to this
      // view as MJ_EV_VOLUME_FOCUS_LOST.
      t.volumePanel->SetFocusable(1);
      t.volumePanel->AddHandler(EV_FOCUS_LOST, GetId(), MJ_EV_VOLUME_FOCUS_LOST, 0, 0);
      t.volumePanel->Hide();
      for (Button* b : {t.musicButton, t.effectsButton})
        if (b) t.volumePanel->AddChild(b, LINK_PART);
      CreateVolumeSliders();
    }
  }
}

// Needs the volume panel to exist, since its depth and child list are used without a test.
// CreateToolButtons calls this only after making the panel.
void MjGameBase::CreateVolumeSliders() {
  MjTableState& t = table_;
  ImageInfo track, thumb;
  FindImage(track, "slider_bk", 0);
  FindImage(thumb, "slider_bar", 0);
  // The music slider at the panel's left third, the effects at its right.
  VolumeSlider** sliders[2] = {&t.musicSlider, &t.effectSlider};
  const int32_t events[2] = {MJ_EV_MUSIC_VOLUME, MJ_EV_EFFECT_VOLUME};
  // The index picks the slot and the event together: 0 is music, 1 is effects. A refused slider
  // leaves its slot untouched and the other one is still made.
  for (int k = 0; k < 2; ++k) {
    auto* s = new VolumeSlider();
    if (!AddObject(s)) {
      delete s;
      continue;
    }
    const EventRecord change = MakeEvent(GetId(), events[k]);
    s->Create(track, thumb, 1, &change, 50, 1);
    // With the panel at 9998 the sliders stand at 9999, above it and below the toggle buttons at
    // 10000.
    s->SetDepth(t.volumePanel->GetDepth() + 1);
    t.volumePanel->AddChild(s, LINK_PART);
    *sliders[k] = s;
  }
}

void MjGameBase::CreateSlogan() {
  ImageInfo img;
  FindImage(img, "bit_slogan", 0);
  table_.slogan = CreateCanvas(img.width > 0 ? img.width : 1, img.height > 0 ? img.height : 1, kKey);
  if (table_.slogan) {
    if (img.frame) table_.slogan->DrawImage(img, 0, 0, 0, 0, 0, 1.0);
    table_.slogan->SetDepth(10000);
    table_.slogan->Hide();
  }
  table_.sortBanner = CreateSprite("bit_SortHand");
  if (table_.sortBanner) table_.sortBanner->Hide();
}

// Boards are built for a view without a player, so the own board gets its chair here. The other
// seats are bound by the seat handlers below.
void MjGameBase::OnSceneStart() {
  if (table_.boards[kMjOwnView] && table_.app) table_.boards[kMjOwnView]->SetPlayer(table_.app->GetChairNo());
}

// Returns the table to an undealt state. The tiles are freed first, then the places that pointed
// at them are emptied, and only then is the wall set up again from the pool.
void MjGameBase::ClearTable() {
  table_.claimPending = 0;
  table_.sortRunning = 0;
  for (MjTile* t : table_.pool) {
    if (!t || t->state == TILE_FREE) continue;
    // The state is reset before the placing, because PlaceByState works from the state it finds.
    t->ResetState();
    t->PlaceByState();
  }
  // The rows only point at tiles; the pool still holds them, so nulling a place loses no tile.
  for (auto& row : table_.hands) row.fill(nullptr);
  table_.thrown.fill(nullptr);
  for (auto& row : table_.discards) row.fill(nullptr);
  flow_.SetUpWall();
  for (MjPlayerBoard* b : table_.boards) {
    if (!b) continue;
    b->HideStatusBadge();
    b->HideBankerDice();
    b->SetAutoPlay(0);
    b->ResetMarks();
  }
  MjShowPart(table_.huBanner, false);
  MjShowPart(table_.gameInfoPanel, false);
  input_.ShowClaimButtons(0);
  if (GameFrameView* frame = GetFrameView()) frame->HideMatchWaitAnimations();
}

// ---- seats and boards ---------------------------------------------------------

MjSeats MjGameBase::Seats() const {
  // Built anew on each call, so a changed own chair counts at once; do not keep the result.
  // Without an application the own chair is -1.
  return MjSeats{table_.app ? table_.app->GetChairNo() : -1, table_.playerCount};
}

void MjGameBase::RefreshPlayerBoards() {
  const int32_t chairs = table_.app ? table_.app->GetChairCount() : 0;
  for (int32_t chair = 0; chair < chairs; ++chair) {
    // The board of an empty seat is left as it is, not cleared.
    if (!IsSeatOccupied(chair)) continue;
    MjPlayerBoard* b = GetBoard(ChairToView(chair));
    if (!b) continue;
    b->SetPlayer(chair);
    if (table_.info && table_.info->IsChairReady(chair)) b->ShowReady();
  }
  // A room that seats its players itself (option bit 1) shows the wait sign
  // until the table is entered; a relaunch that enters again waits for the
  // round instead.
  if (RoomOptionBit1() && GetReenterFlag() == 0) {
    // The return below applies even when no sign is shown: a spectator or a player already entered
    // gets no start button from here either.
    if (!IsSpectator() && !(table_.app && table_.app->IsEntered())) layout_.ShowWaitSign();
    return;
  }
  if (!IsSpectator()) {
    MjShowPart(table_.startButton, true);
    MjShowPart(table_.slogan, true);
  }
}

void MjGameBase::OnEnteredAsSpectator() {
  const int32_t chairs = table_.app ? table_.app->GetChairCount() : 0;
  for (int32_t chair = 0; chair < chairs; ++chair) {
    if (!IsSeatOccupied(chair)) continue;
    if (MjPlayerBoard* b = GetBoard(ChairToView(chair))) b->SetPlayer(chair);
  }
  // The rebuild comes after the boards have their players.
  ResetAll();
}

void MjGameBase::OnPlayerSeated(const PLAYER_RECORD* record) {
  if (!record) return;
  if (MjPlayerBoard* b = GetBoard(ChairToView(record->chair))) b->SetPlayer(record->chair);
}

void MjGameBase::OnPlayerLeft(const PLAYER_RECORD* record) {
  if (!record) return;
  if (MjPlayerBoard* b = GetBoard(ChairToView(record->chair))) b->ClearPlayer();
}

void MjGameBase::OnTableData() {
  const int32_t chairs = table_.app ? table_.app->GetChairCount() : 0;
  for (int32_t chair = 0; chair < chairs; ++chair) {
    if (MjPlayerBoard* b = GetBoard(ChairToView(chair))) {
      // Cleared first so that nothing of an earlier player remains. Unlike RefreshPlayerBoards,
      // this also calls SetPlayer for empty chairs.
      b->ClearPlayer();
      b->SetPlayer(chair);
    }
  }
  PlaySound("snd_ArrageTable", 1, nullptr);
}

// ---- the application --------------------------------------------------------

bool MjGameBase::IsSeatOccupied(int chair) { return table_.app && table_.app->IsSeatOccupied(chair); }
// Like its neighbours, this answers false without an application, so the option counts as off.
bool MjGameBase::RoomOptionBit1() { return table_.app && table_.app->RoomOptionBit1(); }
bool MjGameBase::RoomOptionBit3() { return table_.app && table_.app->RoomOptionBit3(); }
bool MjGameBase::RoomOptionBit6() { return table_.app && table_.app->RoomOptionBit6(); }
int32_t MjGameBase::GetReenterFlag() { return table_.app ? table_.app->GetReenterFlag() : 0; }
bool MjGameBase::IsViewerMode() { return table_.app && table_.app->IsViewerMode(); }

MjConnection* MjGameBase::GetConnection() {
  // The cast gives null when there is no connection or it is of another kind, so callers must test
  // the result.
  return table_.app ? dynamic_cast<MjConnection*>(table_.app->GetConnection()) : nullptr;
}

bool MjGameBase::IsSpectator() { return table_.app && table_.app->IsLookOn(); }

// ---- the hosts of the tiles and the boards -------------------------------------

void MjGameBase::GetTileScreen(MjTileScreen& out) { layout_.GetTileScreen(out); }
void MjGameBase::SetupMetricsScaled(double scale) { layout_.SetupMetricsScaled(scale); }
void MjGameBase::GetWallRect(int32_t view, MjRect& out) { layout_.GetWallRect(view, out); }
void MjGameBase::GetDiscardRect(int32_t view, MjRect& out) { layout_.GetDiscardRect(view, out); }
void MjGameBase::GetBoardViewRect(MjRect& out) { layout_.GetMainRect(out); }

// Gives a pointer to the application's own record, not a copy, and null for an empty seat.
// Occupancy is read from the records directly, so an override of IsSeatOccupied has no effect
// here.
const PLAYER_RECORD* MjGameBase::GetSeatRecord(int chair) {
  if (!table_.app || !table_.app->Records().IsSeatOccupied(chair)) return nullptr;
  return &table_.app->Records().Seat(chair);
}

int32_t MjGameBase::GetSeatUserId(int chair) { return table_.app ? table_.app->Records().GetSeatUserId(chair) : 0; }

int32_t MjGameBase::GetMatchPlayerValue(int chair) {
  // The answer without an application is -1 here, but 0 for the user id above.
  return table_.app ? table_.app->Records().GetMatchPlayerValue(chair) : -1;
}

int32_t MjGameBase::GetFrameViewId() {
  GameFrameView* frame = GetFrameView();
  return frame ? frame->GetId() : 0;
}

bool MjGameBase::IsMatchMode() { return table_.app && table_.app->IsMatchMode(); }

int64_t MjGameBase::StartCustomAction(GameObject* target, uint32_t interval, ActionTick tick, const EventRecord* end) {
  // An interval of 0 is replaced by the shortest one allowed; 40 stays 40.
  Action* a = MakeAction(ActionKind::kCustom, target, interval ? interval : GetMinActionInterval(), end);
  if (!a) return 0;
  // The tick has to be in place before Post hands the action over to run.
  a->tick = std::move(tick);
  return Post(a);
}
