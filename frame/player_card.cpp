// The player detail board of the root view: filled for a room player or a
// match player, placed beside a point or beside the user list, faded in and
// out while hovered, pinned when opened by a click.
#include "frame/player_card.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/canvas_object.h"
#include "engine/core/drop_log.h"
#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "engine/widgets/button.h"
#include "engine/widgets/markup_escape.h"
#include "frame/game_frame_view.h"
#include "frame/main_game_view.h"
#include "frame/platform_helpers.h"
#include "frame/table_layouts.h"
#include "net/notify_codes.h"
#include "platform/text.h"

namespace {

constexpr uint32_t kBoardKey = 0xFF00FF;
// The two colours below serve the match card only; ShowPlayerCard takes its colours and positions
// from the view's GetPlayerCardStyle, so a game screen can change them there.
constexpr uint32_t kNameColour = 3725542;
constexpr uint32_t kLinesColour = 13495505;
constexpr const char* kBoardPicture = "bit_playerdetail";

// The format must hold exactly one %lld, because v is passed as a long long whatever the caller's
// type. The result is cut at 95 bytes.
std::string Fmt(const char* format, long long v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// The format must hold exactly one %s. Text beyond 127 bytes, counting the label, is cut.
std::string FmtText(const char* format, const std::string& v) {
  char buf[128];
  std::snprintf(buf, sizeof buf, format, v.c_str());
  return buf;
}

}  // namespace

// One y for each card line, 70 + 18 * i, so index 10 gives 250.
const int kPlayerCardLineY[11] = {70, 88, 106, 124, 142, 160, 178, 196, 214, 232, 250};

// The early return for a total of zero or less also keeps the division from meeting a zero, and
// the caller chooses the text for that case. 1 of 3 gives "33.33%". The result is not held at 100:
// 5 of 4 gives "125.00%".
std::string FormatRate(int32_t part, int32_t total, const char* noGames) {
  if (total <= 0) return noGames;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f%%", static_cast<double>(part) / static_cast<double>(total) * 100.0);
  return buf;
}

// The nickname comes back as raw text and ShowPlayerCard escapes it before drawing. The level
// title is escaped here already, because the lines are drawn as they stand.
PlayerCardLines MakePlayerCardLines(const PLAYER_RECORD& r, bool silverRoom, const std::string& wealthTitle) {
  PlayerCardLines out;
  out.nickname = r.Nickname();
  const std::string level = plat::FieldText(r.levelTitle, sizeof r.levelTitle);
  const std::string silver = Fmt("   银 子 ： %lld 两", r.silver);
  const std::string wealth = FmtText("财富等级 ： %s", wealthTitle);
  const std::string points = Fmt("   积 分 ： %lld", r.points);
  const std::string rank = FmtText("   级 别 ： %s", EscapeMarkup(level));
  if (silverRoom) {
    out.lines[0] = silver;
    out.lines[1] = wealth;
    out.lines[2] = points;
    out.lines[3] = rank;
  } else {
    out.lines[0] = points;
    out.lines[1] = rank;
    out.lines[2] = silver;
    out.lines[3] = wealth;
  }
  // Sums of three counters cannot overflow in 64 bits; a total beyond the
  // 32-bit range is held at its limit.
  const int64_t games = int64_t{r.wins} + r.losses + r.draws;
  const int32_t total = static_cast<int32_t>(std::clamp<int64_t>(games, INT32_MIN, INT32_MAX));
  out.lines[4] = Fmt("   经 验 ： %lld", r.experienceShown);
  // Without games the disconnection rate reads "0.00%" while the win rate below reads "100%", so a
  // new player shows the best value in both.
  out.lines[5] = FmtText("断 线 率 ： %s", FormatRate(r.disconnections, total, "0.00%"));
  out.lines[6] = Fmt("   网 速 ： %lld", r.netSpeed);
  out.lines[7] = Fmt("   赢 局 ： %lld", r.wins);
  out.lines[8] = Fmt("   输 局 ： %lld", r.losses);
  out.lines[9] = Fmt("   和 局 ： %lld", r.draws);
  out.lines[10] = FmtText("   胜 率 ： %s", FormatRate(r.wins, total, "100%"));
  return out;
}

// Returns the existing board when there is one, so matchFilling counts only on the call that
// creates it: the hover handlers and the place of the buy button follow the first filling, not
// later ones. Gives null when the canvas cannot be made, and the callers then draw nothing.
CanvasObject* RootViewPlayerCard::EnsurePlayerBoard(bool matchFilling) {
  if (frame_.playerBoard) return frame_.playerBoard;
  ImageInfo pic;
  view_.FindImage(pic, kBoardPicture, 0);
  // A picture that was not found or has no size still gives a canvas of at least 1 by 1.
  CanvasObject* board = view_.CreateCanvas(pic.width > 0 ? pic.width : 1, pic.height > 0 ? pic.height : 1, kBoardKey);
  if (!board) return nullptr;
  frame_.playerBoard = board;
  board->SetTopLayer();
  board->SetDepth(kPlayerBoardDepth);
  board->SetDraggable(1);
  board->SetInputEnabled(1);
  const int32_t me = view_.GetId();
  board->AddHandler(EV_RBUTTON_DOWN, me, FE_BOARD_CLOSE);
  view_.MakePlayerBoardButtons(board, matchFilling);
  if (matchFilling) {
    board->AddHandler(EV_MOUSE_ENTER, me, FE_BOARD_MOUSE_ENTER);
    board->AddHandler(EV_MOUSE_LEAVE, me, BoardMouseLeave::kId);
  }
  // The board starts hidden, and filling it does not show it; ShowPlayerBoardAt and ShowUserDetail
  // do that.
  board->Hide();
  return board;
}

// Creates the button at the board's own position, so the caller has to move it afterwards. The
// event is addressed to the view, not to the board. Null when the view makes no button.
Button* RootViewPlayerCard::MakePlayerBoardButton(CanvasObject* board, const char* image, int32_t event,
                                                  uint32_t link) {
  Button* b = view_.AddBoardButton(board, image, MakeEvent(view_.GetId(), event), board->GetX(), board->GetY(), link);
  if (!b) return nullptr;
  b->SetSound(Button::kSoundHover, "SndTouchButton");
  b->SetSound(Button::kSoundPress, "SndHitButton");
  return b;
}

void RootViewPlayerCard::MakePlayerBoardButtons(CanvasObject* board, bool matchFilling) {
  // Positions are centres, so taking off half the button's width and 10 more leaves a gap of 10
  // between the right edges: a button 20 wide has its centre 20 left of the board's right edge.
  if (Button* close = MakePlayerBoardButton(board, "btn_redcrossEx", FE_BOARD_CLOSE, kFramePartLink))
    close->SetPosition(board->GetRight() - static_cast<int>(close->GetWidth()) / 2 - 10, board->GetTop() + 19);
  // The match filling puts the button 75 from the left edge, below its character picture; the room
  // filling centres it on the board.
  if (Button* buy = MakePlayerBoardButton(board, "btn_buycharacter", FE_BUY_CHARACTER, kFramePartLink)) {
    if (matchFilling) {
      buy->SetPosition(board->GetLeft() + 75, board->GetTop() + 290);
    } else {
      buy->SetPosition(board->GetX(), board->GetTop() + 290);
    }
  }
}

// Redraws the shared board for a room player without showing or placing it. The shown ids are
// stored before the board is made, so they name this player even when no board can be created. A
// null record changes nothing.
void RootViewPlayerCard::ShowPlayerCard(const PLAYER_RECORD* r) {
  if (!r) return;
  frame_.shownUserId = r->userId;
  frame_.shownCharacterId = r->characterId;
  CanvasObject* board = EnsurePlayerBoard(false);
  if (!board) return;
  const PlayerCardStyle style = view_.GetPlayerCardStyle();
  // The same canvas serves each player in turn, so the previous card has to be wiped before
  // drawing.
  board->Clear();
  ImageInfo pic;
  view_.FindImage(pic, kBoardPicture, 0);
  // A missing background is skipped and the texts are still drawn.
  if (pic.frame) board->DrawImage(pic, 0, 0, 0, 0, 0, 1.0);
  const bool silverRoom = frame_.host && frame_.host->IsSilverRoom();
  const PlayerCardLines card = MakePlayerCardLines(*r, silverRoom, GetWealthTitle(r->silver));
  board->SetFont(14, 700, kWidgetFace);
  board->SetTextColour(style.nameColour, 1.0);
  // Drawn text is read as markup, as the colour tags in ShowMatchPlayerCard show, so a nickname
  // holding "<" has to be escaped or it could change the drawing.
  const std::string name = EscapeMarkup(card.nickname);
  if (style.nameCentred) {
    board->DrawTextCentred(style.nameX, style.nameY, name.c_str());
  } else {
    board->DrawText(style.nameX, style.nameY, name.c_str());
  }
  board->SetFont(12, 400, kWidgetFace);
  for (int i = 0; i < 11; ++i) {
    board->SetTextColour(i < 2 ? style.firstLinesColour : style.linesColour, 1.0);
    board->DrawText(style.lineX, style.firstLineY + i * style.lineStep, card.lines[i].c_str());
  }
  // An empty image name, or one without a picture, leaves the character's place blank.
  const std::string picture = view_.GetCharacterImage(r->characterId, 3);
  if (!picture.empty()) {
    ImageInfo character;
    view_.FindImage(character, picture.c_str(), 0);
    if (character.frame) board->DrawImage(character, style.pictureX, style.pictureY, 135, 270, 0, 1.0);
  }
  board->Invalidate();
}

// Follows the same steps as ShowPlayerCard but with fixed positions and colours instead of the
// view's style. It too only fills the board; ShowPlayer shows it afterwards through
// ShowUserDetail.
void RootViewPlayerCard::ShowMatchPlayerCard(const MatchPlayerCard* c) {
  if (!c) return;
  frame_.shownUserId = c->userId;
  frame_.shownCharacterId = c->characterId;
  CanvasObject* board = EnsurePlayerBoard(true);
  if (!board) return;
  board->Clear();
  ImageInfo pic;
  view_.FindImage(pic, kBoardPicture, 0);
  if (pic.frame) board->DrawImage(pic, 0, 0, 0, 0, 0, 1.0);
  const std::string picture = view_.GetCharacterImage(c->characterId, 3);
  if (!picture.empty()) {
    ImageInfo character;
    view_.FindImage(character, picture.c_str(), 0);
    if (character.frame) board->DrawImage(character, 10, 10, 135, 270, 0, 1.0);
  }
  board->SetFont(14, 700, kWidgetFace);
  board->SetTextColour(kNameColour, 1.0);
  board->DrawTextCentred(190, 45, EscapeMarkup(c->name).c_str());
  board->SetFont(12, 400, kWidgetFace);
  board->SetTextColour(kLinesColour, 1.0);
  // Captions stand at x 155 and values at x 205. An empty value draws the caption alone, which the
  // first row uses because a badge picture takes the value's place.
  auto label = [&](int y, const char* text, const std::string& value) {
    board->DrawText(155, y, text);
    if (!value.empty()) board->DrawText(205, y, value.c_str());
  };
  label(70, "段位", {});
  ImageInfo badge;
  // The rank badge number selects the image within "bit_Duan", where the other pictures here pass
  // 0.
  view_.FindImage(badge, "bit_Duan", c->rankBadge);
  if (badge.frame) board->DrawImage(badge, 205, 65, -1, -1, 0, 1.0);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%d/%d", c->rankPoints, c->nextRankPoints);
  label(100, "段位分", buf);
  label(130, "赢", std::to_string(c->wins));
  label(150, "输", std::to_string(c->losses));
  label(170, "和", std::to_string(c->draws));
  // Added in 64 bits and then clamped, so that three large counters cannot wrap into a negative
  // total and show the "no games" text.
  const int64_t games = int64_t{c->wins} + c->losses + c->draws;
  label(190, "胜率",
        FormatRate(c->wins, static_cast<int32_t>(std::clamp<int64_t>(games, INT32_MIN, INT32_MAX)), "100%"));
  // These counts belong to the current match, unlike the totals above. Each tag sets the colour
  // for the text after it: 3 wins, 1 loss and no draw give "<c=255>3胜<c=65280>1负<c=1892862>0平".
  std::snprintf(buf, sizeof buf, "<c=%d>%d胜<c=%d>%d负<c=%d>%d平", 255, c->matchWins, 65280, c->matchLosses, 1892862,
                c->matchDraws);
  label(220, "本场", buf);
  board->Invalidate();
}

// The marker is hidden while the board shows the own user and visible for anyone else. Without a
// host the own user is unknown, so the marker is shown.
void RootViewPlayerCard::PlaceOwnUserMarker(int userId) {
  if (!frame_.ownUserMarker) return;
  if (frame_.host && userId == frame_.host->GetUserId()) {
    frame_.ownUserMarker->Hide();
  } else {
    frame_.ownUserMarker->Show();
  }
  frame_.ownUserMarker->Invalidate();
}

// Opens the board on the side of the point that faces the middle of the table view. Does nothing
// until a filling has created the board, so a card must be filled first.
void RootViewPlayerCard::ShowPlayerBoardAt(int userId, int x, int y) {
  if (!frame_.playerBoard) return;
  const IntRect t = view_.TableViewRect();
  ImageInfo small;
  view_.FindImage(small, "PlayerBoardSmall", 0);
  const int m = small.height;
  const int bw = static_cast<int>(frame_.playerBoard->GetWidth()),
            bh = static_cast<int>(frame_.playerBoard->GetHeight());
  const int l = t.left, top = t.top, w = t.Width(), h = t.Height();
  // bx is the board's centre. In a view from 0 to 1000 with a board 300 wide, x = 700 gives 550,
  // so the board covers 400 to 700; x = 200 gives 350, so it covers 200 to 500.
  int bx = x > l + w / 2 ? x - bw / 2 : x + bw / 2;
  // The bottom limit is applied before the top one, so a board too tall for the view keeps its top
  // edge inside. With a view 600 high from 0, a board 400 high and m = 20, y = 300 gives 500,
  // which is then held at 380.
  int by = y > top + h / 2 ? y - bh / 2 : y + bh / 2;
  by = std::min(by, top + h - bh / 2 - m);
  by = std::max(by, top + bh / 2 + m);
  bx = std::max(bx, l + bw / 2 + m);
  frame_.playerBoard->SetDepth(kPlayerBoardDepth);
  frame_.playerBoard->Show();
  // A fade-out lowers the alpha, so it has to be restored whenever the board is shown again.
  frame_.playerBoard->SetAlpha(1.0);
  frame_.playerBoard->SetPosition(bx, by);
  frame_.playerBoard->Invalidate();
  PlaceOwnUserMarker(userId);
}

// Places the board against the right edge of the table view and records whether it is pinned. Like
// ShowPlayerBoardAt, it needs a board that a filling has already created.
void RootViewPlayerCard::ShowUserDetail(int userId, int pinned) {
  if (!frame_.playerBoard) return;
  frame_.boardPinned = pinned;
  frame_.playerBoard->SetDepth(kPlayerBoardDepth);
  frame_.playerBoard->Show();
  frame_.playerBoard->SetAlpha(1.0);
  const IntRect t = view_.TableViewRect();
  const int bw = static_cast<int>(frame_.playerBoard->GetWidth()),
            bh = static_cast<int>(frame_.playerBoard->GetHeight());
  int x = t.right - bw / 2;
  int y;
  // The board's top lines up with the top of the user list unless its bottom would leave the view:
  // with a view 600 high from 0, a board 400 high and a list top at 250, the centre 450 is held at
  // 400. Without a list the centre sits a third of the way down.
  if (GameObject* list = view_.FindObjectByName("UserListBar")) {
    y = static_cast<int>(list->GetTop() + bh / 2);
    y = std::min(y, t.top + t.Height() - bh / 2);
  } else {
    y = t.top + t.Height() / 3;
  }
  frame_.playerBoard->SetPosition(x, y);
  frame_.playerBoard->Invalidate();
  PlaceOwnUserMarker(userId);
}

// The order matters: filling creates the board on first use, and ShowUserDetail returns at once
// when there is none. The board is opened pinned.
void GameFrameView::ShowPlayer(const MatchPlayerCard* card) {
  if (!card) return;
  ShowMatchPlayerCard(card);
  ShowUserDetail(card->userId, 1);
}

// A call for a user other than the one shown is ignored, so a late request for the previous player
// cannot fade out the card that replaced it.
void RootViewPlayerCard::FadeOutPlayerDetail(int userId) {
  if (!frame_.playerBoard || userId != frame_.shownUserId) return;
  // Earlier actions on the board are stopped first, so that they do not work against the new fade.
  view_.StopActionsOf(frame_.playerBoard->GetId());
  // The hide event is addressed to the board itself and handed to the fade, rather than hiding the
  // board at once.
  const EventRecord hide = MakeEvent(frame_.playerBoard->GetId(), EV_HIDE);
  view_.StartFadeTo(frame_.playerBoard, -0.2, 0.0, 0, &hide);
}

// Asks for the shown player's card again, without hiding the board first, so it does not blink.
// Nothing happens while the board is hidden or the shown id is -1.
void RootViewPlayerCard::RefreshPlayerCard() {
  if (frame_.playerBoard && frame_.playerBoard->IsVisible() && frame_.shownUserId != -1)
    ShowPlayerCardAtCursor(frame_.shownUserId, 0);
}

// Outside match mode this goes on to ShowPlayerCardAtCursor; in match mode it fills the board from
// the local match record and leaves its place and visibility as they are.
void RootViewPlayerCard::ShowMatchPlayerDetail(int userId, int x, int y) {
  if (!frame_.host) return;
  // In rooms with option bit 3 a seated player may only look at the own user.
  if ((frame_.host->GetRoomOptions() & 0x8) && !frame_.host->IsLookOn() && userId != frame_.host->GetUserId()) return;
  if (!frame_.host->IsMatchMode()) {
    ShowPlayerCardAtCursor(userId, 1);
    return;
  }
  const MATCH_PLAYER_RECORD* m = frame_.host->FindMatchPlayer(userId);
  if (!m) {
    // An unknown match player clears both ids: with -1 stored, RefreshPlayerCard does nothing, and
    // the stale card is taken off the screen.
    frame_.shownUserId = frame_.shownCharacterId = -1;
    if (frame_.playerBoard) {
      frame_.playerBoard->Hide();
      frame_.playerBoard->Invalidate();
    }
    return;
  }
  const MatchPlayerCard c = table_layout::CardOfMatchPlayer(table_layout::ReadMatchPlayer(*m));
  view_.ShowMatchPlayerCard(&c);
}

// Standalone, the record is at hand, so the card is filled and placed at the cursor at once.
// Otherwise the card is only requested from the hall and this returns before it has arrived.
void RootViewPlayerCard::ShowPlayerCardAtCursor(int userId, int hideFirst) {
  if (!frame_.host) return;
  if (frame_.host->IsStandalone()) {
    const PLAYER_RECORD* r = frame_.host->FindUserRecord(userId);
    if (!r) return;
    // Filling comes before placing, because ShowPlayerBoardAt needs the board that this call
    // creates on first use.
    view_.ShowPlayerCard(r);
    IntPoint p;
    frame_.host->GetCursorClientPos(p);
    view_.ShowPlayerBoardAt(userId, p.x, p.y);
    return;
  }
  // Hiding first keeps the previous player's card from staying in view while the hall's answer is
  // awaited.
  if (hideFirst && frame_.playerBoard) {
    frame_.playerBoard->Hide();
    frame_.playerBoard->Invalidate();
  }
  // The hall answers with the card record (hall record 7).
  constexpr uint32_t kAskPlayerCard = 0x9108;
  frame_.host->PostToHall(kAskPlayerCard, static_cast<intptr_t>(frame_.host->GetMainWindowId()), userId);
}

void GameFrameView::ShowPlayer(const MatchPlayerCard& card) { ShowPlayer(&card); }

// ---- The root view's player card operations ----

Button* GameFrameView::MakePlayerBoardButton(CanvasObject* board, const char* image, int32_t event, uint32_t link) {
  return card_.MakePlayerBoardButton(board, image, event, link);
}
void GameFrameView::MakePlayerBoardButtons(CanvasObject* board, bool matchFilling) {
  card_.MakePlayerBoardButtons(board, matchFilling);
}
void GameFrameView::ShowPlayerCard(const PLAYER_RECORD* r) { card_.ShowPlayerCard(r); }
void GameFrameView::ShowMatchPlayerCard(const MatchPlayerCard* c) { card_.ShowMatchPlayerCard(c); }
void GameFrameView::ShowPlayerBoardAt(int userId, int x, int y) { card_.ShowPlayerBoardAt(userId, x, y); }
void GameFrameView::ShowUserDetail(int userId, int pinned) { card_.ShowUserDetail(userId, pinned); }
void GameFrameView::FadeOutPlayerDetail(int userId) { card_.FadeOutPlayerDetail(userId); }
void GameFrameView::RefreshPlayerCard() { card_.RefreshPlayerCard(); }
void GameFrameView::ShowMatchPlayerDetail(int userId, int x, int y) { card_.ShowMatchPlayerDetail(userId, x, y); }
void GameFrameView::ShowPlayerCardAtCursor(int userId, int hideFirst) {
  card_.ShowPlayerCardAtCursor(userId, hideFirst);
}
