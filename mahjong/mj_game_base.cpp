#include "mahjong/mj_game_base.h"

#include <cstring>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "frame/game_frame_view.h"
#include "frame/splitter_bar.h"
#include "mahjong/mj_app_base.h"
#include "mahjong/mj_frame_app.h"
#include "mahjong/mj_game_info.h"
#include "net/player_records.h"

namespace {

constexpr uint32_t kKey = 0xFF00FF;

bool InRange(int32_t id, int32_t first, int32_t last) { return id >= first && id <= last; }

}  // namespace

void MjClaimOption::Clear() {
  giverChair = -1;
  tile = kNoTile;
  candidateCount = 0;
  for (TileId& t : candidates) t = kNoTile;
  enabled = 0;
  otherMayHu = 0;
  robGangKind = 0;
}

MjGameBase::MjGameBase(MjAppBase* app, MjGameInfoBase* info, RootViewHost* host)
    : MainGameView(host), app_(app), platform_(app), info_(info) {
  MjFillMetrics(metrics_, MJ_CLASS_1024, MJ_HEIGHT_MIDDLE);
}

MjGameBase::~MjGameBase() = default;

void MjGameBase::ShowPart(GameObject* part, bool shown) {
  if (!part) return;
  if (shown) {
    part->Show();
  } else {
    part->Hide();
  }
  part->Invalidate();
}

// ---- creation -------------------------------------------------------------

int MjGameBase::OnCreate() {
  SetName("MainGame");
  CreateClock();
  CreateClickLayer();
  CreatePlayerBoards(app_ ? app_->GetChairCount() : 4);
  CreateDice();
  CreateTileSprites();
  CreateActionButtons();
  CreateToolButtons();
  CreateReplay();
  CreateSlogan();
  CreateExtraParts();
  if (!info_ || !info_->IsPlaying()) {
    ResetTable();
    SetUpWall();
  }
  PlayBackgroundMusic();
  return 1;
}

void MjGameBase::CreateClock() {
  clockHand_ = CreateSprite("clock_hand_big");
  if (clockHand_) {
    clockHand_->SetDepth(10499);  // under its digits
    clockHand_->Hide();
  }
  clockDigits_ = new ImageNumber();
  if (!AddObject(clockDigits_)) {
    delete clockDigits_;
    clockDigits_ = nullptr;
    return;
  }
  clockDigits_->Create("digit_Clock_big", 0);
  clockDigits_->SetDepth(10500);
  clockDigits_->Hide();
}

void MjGameBase::CreateClickLayer() {
  clickLayer_ = CreateObject();
  if (!clickLayer_) return;
  SetInputListener(clickLayer_->GetId());
  AddListenerHandler(EV_LBUTTON_DOWN, MakeEvent(GetId(), MJ_FE_MOUSE_DOWN));
  AddListenerHandler(EV_RBUTTON_DOWN, MakeEvent(GetId(), MJ_FE_MOUSE_DOWN));
}

void MjGameBase::CreatePlayerBoards(int32_t chairCount) {
  playerCount_ = chairCount;
  for (int32_t chair = 0; chair < chairCount && chair < 4; ++chair) {
    MjPlayerBoard* board = MakePlayerBoard();
    if (!AddObject(board)) {
      delete board;
      continue;
    }
    const int32_t view = ChairToView(chair);
    if (view < 0 || view > 3) continue;
    boards_[static_cast<size_t>(view)] = board;
    board->Build(view);
  }
}

void MjGameBase::CreateDice() {
  for (SpriteObject*& die : dice_) {
    die = CreateSprite("dice1_00");
    if (!die) continue;
    die->SetDepth(5000);
    die->Hide();
  }
}

void MjGameBase::CreateTileSprites() {
  for (MjTile*& tile : pool_) {
    tile = MakeTile();
    if (!AddObject(tile)) {
      delete tile;
      tile = nullptr;
      continue;
    }
    tile->tableStyle = tableStyle_;
    tile->ResetState();
    tile->Hide();
  }
}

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
  startButton_ = CreateButton("btn_StartGame", MJ_EV_START);
  askCardViewButton_ = CreateButton("btn_AskCardView", MJ_EV_ASK_CARD_VIEW);
  guoButton_ = CreateButton("btn_Guo_big", MJ_EV_GUO);
  huButton_ = CreateButton("btn_Hu_big", MJ_EV_HU);
  gangButton_ = CreateButton("btn_Gang_big", MJ_EV_GANG);
  pengButton_ = CreateButton("btn_Peng_big", MJ_EV_PENG);
  chiButton_ = CreateButton("btn_Chi_big", MJ_EV_CHI);
}

void MjGameBase::CreateToolButtons() {
  autoPlayButton_ = CreateButton("btn_AutoPlay", MJ_EV_AUTO_PLAY);
  volumeButton_ = CreateButton("btn_Volume", MJ_EV_VOLUME);
  musicButton_ = CreateButton("btn_VolumeOn", MJ_EV_MUSIC_TOGGLE);
  effectsButton_ = CreateButton("btn_VolumeOn", MJ_EV_EFFECTS_TOGGLE);
  sortButton_ = CreateButton("btn_Sort", MJ_EV_SORT);
  hideSkillButton_ = CreateButton("btn_HideSkill", MJ_EV_HIDE_SKILL);
  showSkillButton_ = CreateButton("btn_ShowSkill", MJ_EV_SHOW_SKILL);
  if (!skillPanel_) {
    ImageInfo bk;
    FindImage(bk, "bit_skillbk", 0);
    skillPanel_ = CreateCanvas(bk.width > 0 ? bk.width : 1, bk.height > 0 ? bk.height : 1, kKey);
    if (skillPanel_) {
      if (bk.frame) skillPanel_->DrawImage(bk, 0, 0, 0, 0, 0, 1.0);
      skillPanel_->SetTopLayer();
      skillPanel_->SetDepth(9999);
      skillPanel_->Hide();
      for (Button* b : {autoPlayButton_, volumeButton_, sortButton_})
        if (b) skillPanel_->AddChild(b, LINK_PART);
      for (Button* b : {showSkillButton_, hideSkillButton_})
        if (b) skillPanel_->AddChild(b, LINK_PART & ~(LINK_SHOW | LINK_HIDE));
    }
  }
  if (volumeButton_ && !volumePanel_) {
    ImageInfo bk;
    FindImage(bk, "bit_volumebk", 0);
    volumePanel_ = CreateCanvas(bk.width > 0 ? bk.width : 1, bk.height > 0 ? bk.height : 1, kKey);
    if (volumePanel_) {
      if (bk.frame) volumePanel_->DrawImage(bk, 0, 0, 0, 0, 0, 1.0);
      volumePanel_->SetTopLayer();
      volumePanel_->SetDepth(9998);
      volumePanel_->SetFocusable(1);
      volumePanel_->AddHandler(EV_FOCUS_LOST, GetId(), MJ_EV_VOLUME_FOCUS_LOST, 0, 0);
      volumePanel_->Hide();
      for (Button* b : {musicButton_, effectsButton_})
        if (b) volumePanel_->AddChild(b, LINK_PART);
    }
  }
}

void MjGameBase::CreateSlogan() {
  ImageInfo img;
  FindImage(img, "bit_slogan", 0);
  slogan_ = CreateCanvas(img.width > 0 ? img.width : 1, img.height > 0 ? img.height : 1, kKey);
  if (slogan_) {
    if (img.frame) slogan_->DrawImage(img, 0, 0, 0, 0, 0, 1.0);
    slogan_->SetDepth(10000);
    slogan_->Hide();
  }
  sortBanner_ = CreateSprite("bit_SortHand");
  if (sortBanner_) sortBanner_->Hide();
}

void MjGameBase::OnSceneStart() {
  if (boards_[3] && app_) boards_[3]->SetPlayer(app_->GetChairNo());
}

// ---- seats ------------------------------------------------------------------

int32_t MjGameBase::NextChair(int32_t chair) { return playerCount_ > 0 ? (chair + 1) % playerCount_ : -1; }
int32_t MjGameBase::PrevChair(int32_t chair) {
  return playerCount_ > 0 ? (playerCount_ + chair - 1) % playerCount_ : -1;
}

int32_t MjGameBase::ChairToView(int32_t chair) {
  const int32_t own = app_ ? app_->GetChairNo() : 0;
  if (chair < 0) return -1;
  if (chair == own) return 3;
  if (chair == NextChair(own)) return 0;
  if (chair == PrevChair(own)) return 2;
  if (chair == OppositeChair(own)) return 1;
  return -1;
}

int32_t MjGameBase::ViewToChair(int32_t view) {
  const int32_t own = app_ ? app_->GetChairNo() : 0;
  switch (view) {
    case 0:
      return NextChair(own);
    case 1:
      return OppositeChair(own);
    case 2:
      return PrevChair(own);
    case 3:
      return own;
    default:
      return -1;
  }
}

int32_t MjGameBase::NextView(int32_t view) {
  if (playerCount_ == 3 && view == 0) return 2;
  return (view + 1) % 4;
}

int32_t MjGameBase::PrevView(int32_t view) {
  if (playerCount_ == 3 && view == 2) return 0;
  return (view + 3) % 4;
}

void MjGameBase::GetNeighbourViews(int32_t view, int32_t& a, int32_t& b) {
  a = b = -1;
  if (playerCount_ == 4) {
    if (view == 0 || view == 2) a = 1, b = 3;
    if (view == 1 || view == 3) a = 0, b = 2;
  } else if (playerCount_ == 3) {
    if (view == 0) a = 2, b = 3;
    if (view == 1 || view == 3) a = 0, b = 2;
    if (view == 2) a = 0, b = 3;
  }
}

void MjGameBase::GetSideViews(int32_t view, int32_t& a, int32_t& b) {
  a = b = -1;
  if (view == 0) a = 2, b = 1;
  if (view == 1) a = 0, b = 2;
  if (view == 2) a = 0, b = 1;
  if (playerCount_ == 3 && a == 1) a = b, b = 1;
}

// ---- the host interfaces ---------------------------------------------------

void MjGameBase::GetMainRect(MjRect& out) {
  IntRect r;
  GetMainViewRect(r);
  // Without a root view (a table on its own) the table is the main view.
  if (r.right <= r.left || r.bottom <= r.top) GetRect(r);
  out = {r.left, r.top, r.right, r.bottom};
}

void MjGameBase::GetTileScreen(MjTileScreen& out) {
  out.screenWidth = GetScreenWidth();
  out.screenHeight = GetScreenHeight();
  GetMainRect(out.mainView);
  GameFrameView* frame = GetFrameView();
  SplitterBar* splitter = frame ? frame->GetSplitter() : nullptr;
  out.sidePanelShown = splitter && splitter->IsExpanded();
}

bool MjGameBase::IsSpectator() { return app_ && app_->IsLookOn(); }

void MjGameBase::GetBoardViewRect(MjRect& out) { GetMainRect(out); }

int32_t MjGameBase::GetFrameViewId() {
  GameFrameView* frame = GetFrameView();
  return frame ? frame->GetId() : 0;
}

bool MjGameBase::IsMatchMode() { return host_ && host_->IsMatchMode(); }

// ---- metrics and rectangles ------------------------------------------------

void MjGameBase::SetupMetrics(int32_t, int32_t) {
  SetIntVar(50013, 0x787800);
  SetIntVar(50014, 0xE6641E);
  SetIntVar(50015, 0x404040);
  SetupMetricsScaled(1.0);
}

void MjGameBase::SetupMetricsScaled(double scale) {
  MjTileScreen s;
  GetTileScreen(s);
  MjFillMetricsFor(metrics_, s.screenWidth, s.screenHeight, s.mainView.Width(), s.mainView.Height(), scale);
}

bool MjGameBase::GetCentreRect(MjRect& out) {
  MjTileScreen s;
  GetTileScreen(s);
  return MjCentreRect(s.mainView.Width(), s.mainView.Height(), s.screenWidth, s.sidePanelShown, GetTileCount(), out);
}

void MjGameBase::GetWallRect(int32_t view, MjRect& out) {
  MjRect c;
  if (!GetCentreRect(c)) return;
  out = MjWallRect(view, c, GetWallStacksOfView(view), metrics_);
}

void MjGameBase::GetDiscardRect(int32_t view, MjRect& out) {
  MjRect wall;
  GetWallRect(view, wall);
  out = MjDiscardRect(view, wall, metrics_);
}

void MjGameBase::GetViewAnchor(int32_t view, MjPoint& out) {
  IntRect r;
  GetRect(r);
  const int32_t L = r.left, T = r.top, R = r.right, B = r.bottom, W = R - L, H = B - T;
  const int32_t h = metrics_.OwnTileHeight;
  switch (view) {
    case 0:
      out = {L + h / 3 + metrics_.LeftHandStep + h + 35, T + H / 2};
      break;
    case 1:
      out = {L + W / 2, metrics_.TopHandDepth + h / 2 + T + 35};
      break;
    case 2:
      out = {R - h / 3 - h - metrics_.RightHandStep - 35, T + H / 2};
      break;
    case 3:
      out = {L + W / 2, B - h - 35};
      break;
    default:
      out = {0, 0};
      break;
  }
}

void MjGameBase::LayoutClock() {
  IntRect r;
  GetRect(r);
  const double W = r.right - r.left, H = r.bottom - r.top;
  const double hw = clockHand_ ? clockHand_->GetWidth() : 0;
  const double y = r.top + H / 2 - 35;
  if (clockHand_) clockHand_->SetPosition(r.left + static_cast<int>(W) / 2 - hw * 0.5, y);
  if (clockDigits_) clockDigits_->SetPosition(r.left + static_cast<int>(W) / 2 - hw * 0.5 + 1, y);
}

void MjGameBase::LayoutClaimButtons() {
  IntRect r;
  GetRect(r);
  const int32_t L = r.left, B = r.bottom, W = r.right - r.left;
  const int32_t c = guoButton_ ? static_cast<int32_t>(guoButton_->GetWidth()) : 43;
  const int32_t hb = guoButton_ ? static_cast<int32_t>(guoButton_->GetHeight()) : 43;
  const bool shortScreen = GetScreenHeight() <= 600;
  const int32_t m = shortScreen ? 0 : 10, gap = shortScreen ? 5 : 15;
  const int32_t k = IsChiAllowed() ? 0 : 1;
  const int32_t y = -hb / 2 + B - metrics_.OwnTileHeight - gap - 35;
  const int32_t x0 = L + W / 2 + (W / 2 + c * (k - 5) - 10) / 2 + c / 2 + m;
  if (guoButton_) guoButton_->SetPosition(x0 - 10, y);
  if (huButton_) huButton_->SetPosition(x0 + c, y);
  if (gangButton_) gangButton_->SetPosition(x0 + 2 * c, y);
  if (pengButton_) pengButton_->SetPosition(x0 + 3 * c, y);
  if (chiButton_ && !k) chiButton_->SetPosition(x0 + 4 * c, y);
}

void MjGameBase::OnLayout() {
  IntRect r;
  GetRect(r);
  const int32_t L = r.left, T = r.top, B = r.bottom, W = r.right - r.left, H = r.bottom - r.top;
  SetupMetrics(W, H);
  LayoutClock();
  LayoutClaimButtons();
  if (startButton_) {
    const double y = B - metrics_.OwnTileHeight - 35 - startButton_->GetHeight() * 0.5 + 10 +
                     (GetScreenHeight() <= 600 ? 15 : 0);
    startButton_->SetPosition(W / 2, y);
    if (slogan_) slogan_->SetPosition(W / 2 + 5, startButton_->GetBottom() + slogan_->GetHeight() * 0.5 + 8);
  }
  if (waitSign_) waitSign_->SetPosition(L + W / 2, T + H / 2 - 35);
  if (askCardViewButton_)
    askCardViewButton_->SetPosition(L + askCardViewButton_->GetWidth() * 0.5, B - askCardViewButton_->GetHeight() * 0.5);
  for (int i = 0; i < 4; ++i) {
    if (!dice_[static_cast<size_t>(i)]) continue;
    dice_[static_cast<size_t>(i)]->SetPosition(L + W / 2 + (i % 2 == 0 ? -53 : 53), T + (H - 99) / 2 - 35);
  }
  LayoutGameInfoPanel();
  if (huBanner_ && huBanner_->IsVisible() && info_) {
    MjPoint p;
    GetViewAnchor(ChairToView(info_->GetEndChair()), p);
    huBanner_->SetPosition(p.x, p.y);
  }
  if (skillPanel_) {
    const double pw = skillPanel_->GetWidth(), ph = skillPanel_->GetHeight();
    const bool slidIn = hideSkillButton_ && hideSkillButton_->IsVisible();
    skillPanel_->SetPosition(slidIn ? L + pw * 0.5 : L - pw * 0.5 + 40, B - ph * 0.5 + 2);
    const double a = skillPanel_->GetLeft() + 3;
    const double w = autoPlayButton_ ? autoPlayButton_->GetWidth() : 0;
    const double cy = skillPanel_->GetY();
    if (autoPlayButton_) autoPlayButton_->SetPosition(a + w / 2, cy + 3);
    if (volumeButton_) volumeButton_->SetPosition(a + w / 2 + w + 1, cy + 3);
    if (sortButton_) sortButton_->SetPosition(a + w / 2 + 2 * w + 1, cy + 3);
    if (hideSkillButton_) hideSkillButton_->SetPosition(a + 3 * w + 22, cy);
    if (showSkillButton_) showSkillButton_->SetPosition(a + 3 * w + 22, cy);
  }
  if (volumePanel_) {
    const double pw = volumePanel_->GetWidth(), ph = volumePanel_->GetHeight();
    volumePanel_->SetPosition(L + pw * 0.5, B - 13 - ph * 0.5);
    const double pl = volumePanel_->GetLeft(), pt = volumePanel_->GetTop();
    if (musicButton_) musicButton_->SetPosition(pl + 57, pt + 265);
    if (effectsButton_) effectsButton_->SetPosition(pl + 161, pt + 265);
  }
  for (MjPlayerBoard* board : boards_)
    if (board) board->Layout();
  RepaintAll();
}

// ---- wait sign, style ------------------------------------------------------

void MjGameBase::ShowWaitSign() {
  if (app_ && app_->IsEntered()) return;
  if (!waitSign_) {
    waitSign_ = CreateSprite("waitsolo");
    if (!waitSign_) return;
    waitSign_->SetDepth(52000);
  }
  PlaceWaitSign();
  StartFrameAnimation(waitSign_, 0, -1, 0, 0);  // looping
  ShowPart(waitSign_, true);
  PlaceWaitSign();
}

void MjGameBase::PlaceWaitSign() {
  if (!waitSign_) return;
  IntRect r;
  GetRect(r);
  const int32_t W = r.right - r.left, H = r.bottom - r.top;
  waitSign_->SetPosition(r.left + W / 2, tableStyle_ ? r.top + H / 2 - 35 : r.top + (4 * H) / 10);
}

void MjGameBase::HideWaitSign() {
  if (!waitSign_) return;
  StopActionsOf(waitSign_->GetId());
  ShowPart(waitSign_, false);
}

void MjGameBase::SetTableStyle(int32_t flag) {
  tableStyle_ = flag;
  ApplyTableStyleToTiles();
  RefreshBoardsForStyle();
  PlaceWaitSign();
  OnTableStyleChanged();
}

void MjGameBase::ApplyTableStyleToTiles() {
  for (MjTile* t : pool_) {
    if (!t) continue;
    t->tableStyle = tableStyle_;
    t->PlaceByState();
  }
}

void MjGameBase::RefreshBoardsForStyle() {
  if (phase_ == 0) return;
  for (MjPlayerBoard* b : boards_)
    if (b && b->chair >= 0) b->RelayoutStatus();
}

// ---- table state -----------------------------------------------------------

MjTile* MjGameBase::FindFreeTile() {
  for (MjTile* t : pool_)
    if (t && t->state == TILE_FREE) return t;
  return nullptr;
}

void MjGameBase::ResetTable() {
  for (MjTile* t : pool_) {
    if (!t) continue;
    t->ResetState();
    t->PlaceByState();
  }
  wall_.fill(nullptr);
  for (auto& row : hands_) row.fill(nullptr);
  thrown_.fill(nullptr);
  for (auto& row : discards_) row.fill(nullptr);
  ResetTurnState();
  for (MjClaimOption& c : claims_) c.Clear();
}

void MjGameBase::ClearTable() {
  claimPending_ = 0;
  sortRunning_ = 0;
  for (MjTile* t : pool_) {
    if (!t || t->state == TILE_FREE) continue;
    t->ResetState();
    t->PlaceByState();
  }
  for (auto& row : hands_) row.fill(nullptr);
  thrown_.fill(nullptr);
  for (auto& row : discards_) row.fill(nullptr);
  SetUpWall();
  for (int32_t v = 0; v < 4; ++v) {
    MjPlayerBoard* b = boards_[static_cast<size_t>(v)];
    if (!b) continue;
    b->HideStatusBadge();
    b->HideBankerDice();
    b->SetAutoPlay(0);
    b->ResetMarks();
  }
  ShowPart(huBanner_, false);
  ShowPart(gameInfoPanel_, false);
  ShowClaimButtons(0);
  if (GameFrameView* frame = GetFrameView()) frame->HideMatchWaitAnimations();
}

void MjGameBase::ShowClaimButtons(int32_t on) {
  const bool shown = on && !IsSpectator();
  for (Button* b : {guoButton_, huButton_, gangButton_, pengButton_}) ShowPart(b, shown);
  ShowPart(chiButton_, shown && IsChiAllowed());
}

bool MjGameBase::IsChiAllowed() const { return info_ && info_->IsChiAllowed(); }

Button* MjGameBase::GetClaimButton(int kind) const {
  switch (kind) {
    case MJ_OPTION_PENG:
      return pengButton_;
    case MJ_OPTION_GANG:
      return gangButton_;
    case MJ_OPTION_CHI:
      return chiButton_;
    case MJ_OPTION_HU:
      return huButton_;
    case MJ_OPTION_GUO:
      return guoButton_;
    default:
      return nullptr;
  }
}

void MjGameBase::ToggleAutoPlay() {
  SetAutoPlayFlag(autoPlay_ ? 0 : 1);
  if (!autoPlay_) autoPlayOffTime_ = GetTime();
  if (boards_[3]) boards_[3]->SetAutoPlay(autoPlay_);
}

void MjGameBase::SetAutoPlayFlag(int32_t flag) {
  autoPlay_ = flag;
  // A table on its own (no root view) has no animation to show.
  if (GameFrameView* frame = GetFrameView()) frame->ShowAutoPlay(flag ? 1 : 0);
}

// ---- boards ----------------------------------------------------------------

void MjGameBase::RefreshPlayerBoards() {
  const int32_t chairs = app_ ? app_->GetChairCount() : 0;
  for (int32_t chair = 0; chair < chairs; ++chair) {
    if (!IsSeatOccupied(chair)) continue;
    MjPlayerBoard* b = GetBoard(ChairToView(chair));
    if (!b) continue;
    b->SetPlayer(chair);
    if (info_ && info_->IsChairReady(chair)) b->ShowReady();
  }
  // A room that seats its players itself (option bit 1) shows the wait sign
  // until the table is entered; a relaunch that enters again waits for the
  // round instead.
  if (RoomOptionBit1() && GetReenterFlag() == 0) {
    if (!IsSpectator() && !(app_ && app_->IsEntered())) ShowWaitSign();
    return;
  }
  if (!IsSpectator()) {
    ShowPart(startButton_, true);
    ShowPart(slogan_, true);
  }
}

void MjGameBase::OnEnteredAsSpectator() {
  const int32_t chairs = app_ ? app_->GetChairCount() : 0;
  for (int32_t chair = 0; chair < chairs; ++chair) {
    if (!IsSeatOccupied(chair)) continue;
    if (MjPlayerBoard* b = GetBoard(ChairToView(chair))) b->SetPlayer(chair);
  }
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
  const int32_t chairs = app_ ? app_->GetChairCount() : 0;
  for (int32_t chair = 0; chair < chairs; ++chair) {
    if (MjPlayerBoard* b = GetBoard(ChairToView(chair))) {
      b->ClearPlayer();
      b->SetPlayer(chair);
    }
  }
  PlaySound("snd_ArrageTable", 1, nullptr);
}

// ---- kept draw replies -----------------------------------------------------

int32_t MjGameBase::KeepDrawReply(const uint8_t* reply, size_t length) {
  if (!reply) return -1;
  for (size_t i = 0; i < keptReplies_.size(); ++i) {
    KeptReply& k = keptReplies_[i];
    if (k.used) continue;
    std::memset(k.bytes, 0, sizeof k.bytes);
    std::memcpy(k.bytes, reply, length < kMjDrawReplySize ? length : kMjDrawReplySize);
    k.used = true;
    return static_cast<int32_t>(i);
  }
  WriteRunLog("MjGameBase: no room for another draw reply; the replacement tile waits for the table record");
  return -1;
}

bool MjGameBase::TakeDrawReply(intptr_t index, uint8_t out[kMjDrawReplySize]) {
  if (index < 0 || index >= static_cast<intptr_t>(keptReplies_.size())) return false;
  KeptReply& k = keptReplies_[static_cast<size_t>(index)];
  if (!k.used) return false;
  std::memcpy(out, k.bytes, kMjDrawReplySize);
  k.used = false;
  return true;
}

// ---- events ----------------------------------------------------------------

void MjGameBase::OnDealEvent(const EventRecord& record) {
  if (record.messageId == MJ_EV_GANG_REPLACEMENT || record.messageId == MJ_EV_FLOWER_REPLACEMENT) {
    uint8_t reply[kMjDrawReplySize];
    if (!TakeDrawReply(record.param1, reply)) {
      WriteRunLog("MjGameBase: event %d names no kept draw reply (%ld); ignored", record.messageId,
                  static_cast<long>(record.param1));
    }
  }
}

void MjGameBase::OnTileEvent(const EventRecord&) {}

void MjGameBase::OnButtonEvent(const EventRecord& record) {
  if (InRange(record.messageId, MJ_EV_CHI, MJ_EV_GUO) && autoPlay_) ToggleAutoPlay();
  switch (record.messageId) {
    case MJ_EV_START:
      OnStartClicked();
      break;
    case MJ_EV_AUTO_PLAY:
      ToggleAutoPlay();
      break;
    case MJ_EV_HIDE_SKILL:
      SlideSkillPanel(0);
      break;
    case MJ_EV_SHOW_SKILL:
      SlideSkillPanel(1);
      break;
    case MJ_EV_RESULT_CLOSED:
      ShowStartAfterRound();
      break;
    default:
      break;
  }
}

void MjGameBase::OnEffectEvent(const EventRecord& record) {
  if (record.messageId == MJ_EV_SKILL_IN_DONE) ShowSkillButtons(0);
  if (record.messageId == MJ_EV_SKILL_OUT_DONE) ShowSkillButtons(1);
}

void MjGameBase::OnStartClicked() {
  autoPlaySteps_ = 0;
  if (IsSpectator() || (info_ && info_->IsPlaying())) return;
  ShowPart(startButton_, false);
  ShowPart(slogan_, false);
  ClearTable();
  const int32_t chairs = app_ ? app_->GetChairCount() : 0;
  for (int32_t chair = 0; chair < chairs; ++chair)
    if (info_ && info_->IsChairReady(chair))
      if (MjPlayerBoard* b = GetBoard(ChairToView(chair))) b->ShowReady();
  // The ready request; a table that cannot send it outside standalone mode
  // says why and closes.
  std::string text;
  MjConnection* connection = GetConnection();
  if (connection && connection->SendRoundReady(text)) return;
  if (!platform_ || platform_->IsStandalone()) return;
  WriteRunLog("MjGameBase: the ready request could not be sent; the table closes");
  platform_->ShowSystemMessageBox(text);
  platform_->PostCloseWindow();
}

void MjGameBase::ShowStartAfterRound() {
  SetPhaseWaiting();
  ClearTable();
  if (!IsSpectator()) ShowPart(startButton_, true);
}

int MjGameBase::OnEvent(const EventRecord& record) {
  const int32_t id = record.messageId;
  if (InRange(id, 80001106, 80001115)) {
    OnDealEvent(record);
    return 1;
  }
  if (InRange(id, 80001116, 80001128)) {
    OnTileEvent(record);
    return 1;
  }
  if (InRange(id, 80001129, 80001154)) {
    OnButtonEvent(record);
    return 1;
  }
  if (InRange(id, 80001155, 80001166)) {
    OnEffectEvent(record);
    return 1;
  }
  // The root view's events that name one operation of the view.
  using Operation = void (MjGameBase::*)();
  static constexpr struct {
    int32_t id;
    Operation op;
  } kFrameOps[] = {
      {MJ_FE_ENTERED_SEATED, &MjGameBase::RefreshPlayerBoards},
      {MJ_FE_ENTERED_SPECTATOR, &MjGameBase::OnEnteredAsSpectator},
      {MJ_FE_LOOKER_ENTERED, &MjGameBase::OnLookerEntered},
      {MJ_FE_PLAYER_UPDATED, &MjGameBase::OnPlayerUpdated},
      {MJ_FE_TABLE_DATA, &MjGameBase::OnTableData},
      {MJ_FE_MATCH_RESULT, &MjGameBase::StopClock},
      {MJ_FE_SETTINGS_APPLIED, &MjGameBase::PlayBackgroundMusic},
  };
  for (const auto& f : kFrameOps) {
    if (f.id != id) continue;
    (this->*f.op)();
    return 1;
  }
  switch (id) {
    case MJ_FE_CLOCK_TICK:
      OnClockTick();
      return 1;
    case MJ_FE_LOOK_ON_ANSWERED:
      AllowLookOn(static_cast<int32_t>(record.param1), static_cast<int32_t>(record.param2));
      return 1;
    case MJ_FE_PLAYER_SEATED:
      OnPlayerSeated(reinterpret_cast<const PLAYER_RECORD*>(record.param1));
      return 1;
    case MJ_FE_PLAYER_LEFT:
      OnPlayerLeft(reinterpret_cast<const PLAYER_RECORD*>(record.param1));
      return 1;
    case MJ_FE_MOUSE_DOWN: {
      if (!autoPlay_ || !record.param2) return 1;
      const auto* input = reinterpret_cast<const InputData*>(record.param2);
      if (input->hover != 0) return 1;  // pressed over an object
      MjRect r;
      GetMainRect(r);
      if (input->x >= r.left && input->x < r.right && input->y >= r.top && input->y < r.bottom) ToggleAutoPlay();
      return 1;
    }
    default:
      break;
  }
  // The root view's relayed notifications (80000063-80000071) and the rest.
  return MainGameView::OnEvent(record);
}
