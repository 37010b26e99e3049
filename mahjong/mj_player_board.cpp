/*
 * Draws one seat's board onto a canvas of its own and keeps the dice, badge and flower number as
 * separate objects linked to that canvas. Build comes first, because it makes the canvas and the
 * parts; SetPlayer then gives the board a chair, and Redraw does nothing until both exist. Nearly
 * every change of state ends in Redraw, which repaints the whole canvas from the fields and the
 * host's record. The status animation stands apart: it is made on first use, is not linked, and is
 * placed by LayoutStatus.
 */
#include "mahjong/mj_player_board.h"

#include <cstdio>
#include <cstring>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/image_font.h"
#include "engine/widgets/markup_escape.h"
#include "frame/frame_events.h"
#include "frame/game_frame_view.h"
#include "net/player_records.h"
#include "platform/text.h"

namespace {

constexpr uint32_t kKey = 0xFF00FF;
constexpr double kBoardDepth = 1000;
constexpr const char* kBoardImage = "PlayerBoardSmall";
constexpr const char* kAutoPlay = "animation_AutoPlay";
constexpr const char* kOffline = "animation_Offline";
constexpr const char* kRank = "bit_Duan";

}  // namespace

MjPlayerBoard::~MjPlayerBoard() {
  // The parts go with the scene; only the bookkeeping of the seat is cleared.
  chair = -1;
}

// Twelve ASCII letters become the first eight and "..", so the result has at most 10 bytes; five
// two-byte characters (10 bytes) become four and "..".
std::string MjPlayerBoard::ShortenName(const std::string& text) {
  if (text.size() <= 9) return text;
  return text.substr(0, plat::GbkCutLength(text, 8)) + "..";
}

// The part takes its depth from the canvas, so the canvas must have its own depth before this is
// called: at 1000 the part gets 1000.1.
void MjPlayerBoard::LinkPart(GameObject* part) {
  if (!part || !boardCanvas_) return;
  part->SetDepth(boardCanvas_->GetDepth() + 0.1);
  boardCanvas_->AddChild(part, kBoardPartLink);
}

void MjPlayerBoard::Build(int32_t v) {
  view = v;
  ImageInfo board;
  FindImage(board, kBoardImage, 0);
  // Without the board image the canvas is still made, at least 1 x 1.
  const int bw = board.width > 0 ? board.width : 1, bh = board.height > 0 ? board.height : 1;
  boardCanvas_ = CreateCanvas(bw, bh, kKey);
  if (boardCanvas_) {
    boardCanvas_->SetTopLayer();
    boardCanvas_->SetDepth(kBoardDepth);
    boardCanvas_->SetTextColour(0xFFFFFF, 1.0);
    SetBody(boardCanvas_, LINK_PART);
  }
  // The parts are placed once, against the unturned board; from then on the link carries them
  // along, so Layout moves only the board.
  const double left = GetLeft(), right = GetRight(), cy = GetY();
  bankerDice_ = CreateCanvas(50, 30, kKey);
  if (bankerDice_) {
    bankerDice_->SetPosition(left + 20, cy + 3);
    bankerDice_->Hide();
    LinkPart(bankerDice_);
  }
  // The first image is only a placeholder under a hidden sprite; SetBadge and ShowRankBadge set
  // the real one before they show it.
  statusBadge_ = CreateSprite(kAutoPlay);
  if (statusBadge_) {
    statusBadge_->SetPosition(right - 5, cy + 3);
    statusBadge_->Hide();
    LinkPart(statusBadge_);
  }
  flowerNumber_ = new ImageNumber();
  if (AddObject(flowerNumber_)) {
    flowerNumber_->Create("digit_flower", 2);
    flowerNumber_->SetPosition(right - 40, cy + 1);
    flowerNumber_->Hide();
    flowerNumber_->Refresh();
    LinkPart(flowerNumber_);
  } else {
    // A number that was not added still belongs to the board, so it is freed here; the null
    // pointer makes ShowFlowerCount skip it.
    delete flowerNumber_;
    flowerNumber_ = nullptr;
  }
  char name[32];
  std::snprintf(name, sizeof name, "玩家姓名板%d", static_cast<int>(view));
  SetName(name);
  Hide();
}

void MjPlayerBoard::Redraw() {
  if (chair < 0 || !boardCanvas_) return;
  const PLAYER_RECORD* rec = host_ ? host_->GetSeatRecord(chair) : nullptr;
  boardCanvas_->Clear();
  ImageInfo board;
  FindImage(board, kBoardImage, hovered ? 2 : 0);
  if (board.frame) boardCanvas_->DrawImage(board, 0, 0, 0, 0, 0, 1.0);
  if (rec) {
    std::string path;
    GetCharacterImagePath(path, rec->characterId, 0);
    ImageInfo pic;
    if (!path.empty()) FindImage(pic, path.c_str(), 0);
    if (pic.frame) boardCanvas_->DrawImage(pic, 50, board.height - 33, 0, 0, 0, 1.0);
    boardCanvas_->SetTextColour(0xCEE4B7, 1.0);
    boardCanvas_->SetFont(14, 400, "宋体");
    // The record's fixed field: up to its first zero, never past its end.
    const std::string_view field(rec->nickname, strnlen(rec->nickname, sizeof rec->nickname));
    // A fixed field may end in the middle of a two-byte character; the cut drops that half
    // character.
    const std::string nick(field.substr(0, plat::GbkCutLength(field, field.size())));
    // The text call reads markup, so the nickname is escaped to appear literally.
    boardCanvas_->DrawTextCentred(static_cast<int>(boardCanvas_->GetWidth() * 0.5),
                                  static_cast<int>(boardCanvas_->GetHeight() * 0.5), EscapeMarkup(nick).c_str());
  }
  // This must follow the clear and the background, since the flower flag is painted on the same
  // canvas.
  ShowFlowerCount();
  boardCanvas_->Invalidate();
}

// The rank itself is the frame index, so rank 0 is a real badge and only a negative rank hides it.
// Alpha goes back to 1.0 because a stopped pulse may have left the sprite faint.
void MjPlayerBoard::ShowRankBadge() {
  if (!statusBadge_) return;
  const int32_t rank = host_ && chair >= 0 ? host_->GetMatchPlayerValue(chair) : -1;
  if (rank < 0) {
    statusBadge_->SetAlpha(1.0);
    statusBadge_->Hide();
    badgeImage_ = "";
  } else {
    ImageInfo info;
    FindImage(info, kRank, rank);
    statusBadge_->SetImage(info, 1);
    statusBadge_->SetAlpha(1.0);
    statusBadge_->Show();
    badgeImage_ = kRank;
  }
  statusBadge_->Invalidate();
}

// Chair -1 is ignored here; ClearPlayer is the way to empty a board.
void MjPlayerBoard::SetPlayer(int32_t c) {
  if (c == -1) return;
  chair = c;
  Redraw();
  ShowRankBadge();
  if (boardCanvas_ && host_) {
    // The old handlers go first, or a second call would add to them and presses would still carry
    // the previous player's user id. The id is fixed at this moment, so a new player in the chair
    // needs a new call.
    for (int32_t trigger : {EV_MOUSE_ENTER, EV_MOUSE_LEAVE, EV_LBUTTON_DOWN, EV_RBUTTON_DOWN})
      boardCanvas_->RemoveHandlers(trigger);
    const intptr_t user = host_->GetSeatUserId(c);
    boardCanvas_->AddHandler(EV_MOUSE_ENTER, GetId(), MJ_EV_BOARD_ENTER, 0, 0);
    boardCanvas_->AddHandler(EV_MOUSE_LEAVE, GetId(), MJ_EV_BOARD_LEAVE, 0, 0);
    boardCanvas_->AddHandler(EV_LBUTTON_DOWN, host_->GetFrameViewId(), PlayerHover::kId, user, 0);
    boardCanvas_->AddHandler(EV_RBUTTON_DOWN, host_->GetFrameViewId(), PlayerHoverEnd::kId, user, 0);
    boardCanvas_->SetInputEnabled(1);
  }
  Show();
  Redraw();
}

void MjPlayerBoard::ClearPlayer() {
  if (boardCanvas_) boardCanvas_->RemoveHandlers(EV_MOUSE_ENTER);
  HideStatusAnimation();
  HideBankerDice();
  // The chair is cleared before SetAutoPlay(0), which falls back to the rank badge: without a
  // chair the rank is -1 and the badge hides.
  chair = -1;
  highlighted = 0;
  flowerCount = 0;
  // Called directly, since Redraw returns early without a chair.
  ShowFlowerCount();
  SetAutoPlay(0);
  Hide();
  Invalidate();
}

void MjPlayerBoard::ShowReady() { SetStatusAnimation("animation_Ready"); }

void MjPlayerBoard::SetStatusAnimation(const char* imageName) {
  if (!statusAnimation_) {
    statusAnimation_ = CreateSprite(imageName);
    if (!statusAnimation_) return;
    statusAnimation_->SetTopLayer();
    statusAnimation_->SetDepth(10000);
  } else {
    ImageInfo info;
    FindImage(info, imageName, 0);
    statusAnimation_->SetImage(info, 1);
  }
  // The layout uses the sprite's width and height, so it follows the change of image.
  LayoutStatus();
  statusAnimation_->Show();
  statusAnimation_->Invalidate();
}

// Dice values count from 1 and frames from 0: a 1 and a 6 use frames 0 and 5. With either value
// below 1 the canvas is only cleared. The second die starts 5 pixels inside the first one's right
// edge and 3 lower.
void MjPlayerBoard::ShowBankerDice(int32_t first, int32_t second) {
  if (!bankerDice_) return;
  bankerDice_->Clear();
  if (first >= 1 && second >= 1) {
    ImageInfo a, b;
    FindImage(a, "banker_dice", first - 1);
    FindImage(b, "banker_dice", second - 1);
    if (a.frame) bankerDice_->DrawImage(a, 5, 3, 0, 0, 0, 1.0);
    if (b.frame) bankerDice_->DrawImage(b, a.width, 6, 0, 0, 0, 1.0);
    bankerDice_->Show();
  }
  bankerDice_->Invalidate();
}

void MjPlayerBoard::HideBankerDice() {
  if (!bankerDice_) return;
  bankerDice_->Hide();
  bankerDice_->Invalidate();
}

void MjPlayerBoard::HideReady() { HideStatusAnimation(); }

void MjPlayerBoard::HideStatusAnimation() {
  if (!statusAnimation_) return;
  statusAnimation_->Hide();
  statusAnimation_->Invalidate();
}

// Auto-play and offline share one sprite, so the latest call decides what it shows, and a zero
// flag from either brings back the rank badge. The running pulse is stopped first so that it
// cannot go on changing the next badge.
void MjPlayerBoard::SetBadge(const char* image, int32_t flag) {
  if (!statusBadge_) return;
  StopActionsOf(statusBadge_->GetId());
  if (flag) {
    ImageInfo info;
    FindImage(info, image, 0);
    statusBadge_->SetImage(info, 1);
    statusBadge_->Show();
    statusBadge_->Invalidate();
    // Only the pointer is kept, so the name must outlive the badge; the callers here pass
    // constants.
    badgeImage_ = image;
    StartAlphaPulse(statusBadge_, 0.1, 3, 200, 1.0, 0.3);
    return;
  }
  ShowRankBadge();
}

void MjPlayerBoard::SetOffline(int32_t flag) {
  offline = flag;
  SetBadge(kOffline, flag);
}

void MjPlayerBoard::SetAutoPlay(int32_t flag) { SetBadge(kAutoPlay, flag); }

void MjPlayerBoard::HideStatusBadge() {
  if (!statusBadge_) return;
  statusBadge_->Hide();
  statusBadge_->Invalidate();
  badgeImage_ = "";
}

void MjPlayerBoard::Layout() {
  MjRect r;
  if (host_) host_->GetBoardViewRect(r);
  ImageInfo board;
  FindImage(board, kBoardImage, 0);
  const int32_t H = board.height, L = r.left, T = r.top, vw = r.Width(), vh = r.Height();
  double x = L, y = T, angle = 0;
  // Views 0 to 3 are the left, top, right and bottom edges. A side board is turned, so its height
  // runs across the screen: with a height of 40, view 0 is centred at L + 21 and its outer edge
  // lies 1 pixel inside the view.
  switch (view) {
    case 0:
      x = L + H / 2 + 1, y = T + vh / 2 - 35, angle = 270;
      break;
    case 1:
      x = L + vw / 2, y = T + H / 2 + 1;
      break;
    case 2:
      x = L + vw - H / 2 - 1, y = T + vh / 2 - 35, angle = 90;
      break;
    case 3:
      x = L + vw / 2, y = T + vh - H / 2 - 1;
      break;
    default:
      break;
  }
  SetPosition(x, y);
  SetAngle(angle);
  Redraw();
  // The animation is not linked to the board, so it has to be moved separately.
  LayoutStatus();
}

void MjPlayerBoard::LayoutStatus() {
  if (!statusAnimation_ || !host_) return;
  MjRect r;
  host_->GetBoardViewRect(r);
  const MjMetrics& m = host_->GetLayoutMetrics();
  const double w = statusAnimation_->GetWidth(), h = statusAnimation_->GetHeight();
  const int32_t L = r.left, T = r.top, vw = r.Width(), vh = r.Height();
  double x = 0, y = 0;
  // Each case steps inward past the tile rows and then adds half the sprite's size, so the gap
  // does not depend on the image: 56 pixels on the left, 55 at the top, 66 on the right and 95 at
  // the bottom.
  switch (view) {
    case 0:
      x = L + m.TopMeldTurnedWidth + m.CompactTurnedWidth + 50 + w * 0.5 + 10 - 4;
      y = T + vh / 2 - 35;
      break;
    case 1:
      x = L + vw / 2;
      y = h * 0.5 + (m.TopGangLift + 2 * m.CompactLift + m.TopMeldTurnedLength + m.CompactTurnedLength + T + 35) + 20;
      break;
    case 2:
      x = (L + vw - m.OwnMeldTurnedWidth - m.CompactWidth - 50) - w * 0.5 - 10 - 6;
      y = T + vh / 2 - 35;
      break;
    case 3:
      x = L + vw / 2;
      y = (T + vh - m.CompactTurnedLength - 2 * m.CompactLift - m.OwnTileHeight - 75) - h * 0.5 - 20;
      break;
    default:
      break;
  }
  statusAnimation_->SetPosition(x, y);
  statusAnimation_->Invalidate();
}

void MjPlayerBoard::AddFlower() {
  ++flowerCount;
  Redraw();
}

void MjPlayerBoard::SetHighlight(int32_t flag) {
  highlighted = flag;
  Redraw();
}

// A hidden animation can be skipped, because SetStatusAnimation lays it out again before showing
// it.
void MjPlayerBoard::RelayoutStatus() {
  if (statusAnimation_ && statusAnimation_->IsVisible()) LayoutStatus();
}

// The counters are zeroed before the redraw, so the repainted canvas has no flower flag; the chair
// and its player stay.
void MjPlayerBoard::ResetMarks() {
  flowerCount = 0;
  highlighted = 0;
  Redraw();
  HideReady();
}

// The flag is paint on the board canvas while the number is an object. Hiding the number does not
// erase the flag; only a Redraw, which clears the canvas first, does.
void MjPlayerBoard::ShowFlowerCount() {
  if (!flowerNumber_) return;
  if (flowerCount > 0) {
    ImageInfo flag;
    FindImage(flag, "flag_hua", 0);
    if (boardCanvas_ && flag.frame) boardCanvas_->DrawImage(flag, 200, 1, 0, 0, 0, 1.0);
    flowerNumber_->SetValue(flowerCount);
    flowerNumber_->Show();
  } else {
    flowerNumber_->Hide();
  }
  flowerNumber_->Invalidate();
}

int MjPlayerBoard::OnEvent(const EventRecord& record) {
  if (record.messageId == MJ_EV_BOARD_ENTER || record.messageId == MJ_EV_BOARD_LEAVE) {
    hovered = record.messageId == MJ_EV_BOARD_ENTER ? 1 : 0;
    Redraw();
  }
  return Control::OnEvent(record);
}
