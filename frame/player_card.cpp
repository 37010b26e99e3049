// The player detail board of the root view: filled for a room player or a
// match player, placed beside a point or beside the user list, faded in and
// out while hovered, pinned when opened by a click.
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
constexpr uint32_t kNameColour = 3725542;
constexpr uint32_t kLinesColour = 13495505;
constexpr const char* kBoardPicture = "bit_playerdetail";

std::string Fmt(const char* format, long long v) {
  char buf[96];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

std::string FmtText(const char* format, const std::string& v) {
  char buf[128];
  std::snprintf(buf, sizeof buf, format, v.c_str());
  return buf;
}

}  // namespace

const int kPlayerCardLineY[11] = {70, 88, 106, 124, 142, 160, 178, 196, 214, 232, 250};

std::string FormatRate(int32_t part, int32_t total, const char* noGames) {
  if (total <= 0) return noGames;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f%%", static_cast<double>(part) / static_cast<double>(total) * 100.0);
  return buf;
}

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
  out.lines[5] = FmtText("断 线 率 ： %s", FormatRate(r.disconnections, total, "0.00%"));
  out.lines[6] = Fmt("   网 速 ： %lld", r.netSpeed);
  out.lines[7] = Fmt("   赢 局 ： %lld", r.wins);
  out.lines[8] = Fmt("   输 局 ： %lld", r.losses);
  out.lines[9] = Fmt("   和 局 ： %lld", r.draws);
  out.lines[10] = FmtText("   胜 率 ： %s", FormatRate(r.wins, total, "100%"));
  return out;
}

CanvasObject* GameFrameView::EnsurePlayerBoard(bool matchFilling) {
  if (playerBoard_) return playerBoard_;
  ImageInfo pic;
  FindImage(pic, kBoardPicture, 0);
  CanvasObject* board = CreateCanvas(pic.width > 0 ? pic.width : 1, pic.height > 0 ? pic.height : 1, kBoardKey);
  if (!board) return nullptr;
  playerBoard_ = board;
  board->SetTopLayer();
  board->SetDepth(kPlayerBoardDepth);
  board->SetDraggable(1);
  board->SetInputEnabled(1);
  const int32_t me = GetId();
  board->AddHandler(EV_RBUTTON_DOWN, me, FE_BOARD_CLOSE);
  MakePlayerBoardButtons(board, matchFilling);
  if (matchFilling) {
    board->AddHandler(EV_MOUSE_ENTER, me, FE_BOARD_MOUSE_ENTER);
    board->AddHandler(EV_MOUSE_LEAVE, me, BoardMouseLeave::kId);
  }
  board->Hide();
  return board;
}

Button* GameFrameView::MakePlayerBoardButton(CanvasObject* board, const char* image, int32_t event, uint32_t link) {
  Button* b = AddBoardButton(board, image, MakeEvent(GetId(), event), board->GetX(), board->GetY(), link);
  if (!b) return nullptr;
  b->SetSound(Button::kSoundHover, "SndTouchButton");
  b->SetSound(Button::kSoundPress, "SndHitButton");
  return b;
}

void GameFrameView::MakePlayerBoardButtons(CanvasObject* board, bool matchFilling) {
  if (Button* close = MakePlayerBoardButton(board, "btn_redcrossEx", FE_BOARD_CLOSE, kFramePartLink))
    close->SetPosition(board->GetRight() - static_cast<int>(close->GetWidth()) / 2 - 10, board->GetTop() + 19);
  if (Button* buy = MakePlayerBoardButton(board, "btn_buycharacter", FE_BUY_CHARACTER, kFramePartLink)) {
    if (matchFilling) {
      buy->SetPosition(board->GetLeft() + 75, board->GetTop() + 290);
    } else {
      buy->SetPosition(board->GetX(), board->GetTop() + 290);
    }
  }
}

void GameFrameView::ShowPlayerCard(const PLAYER_RECORD* r) {
  if (!r) return;
  shownUserId_ = r->userId;
  shownCharacterId_ = r->characterId;
  CanvasObject* board = EnsurePlayerBoard(false);
  if (!board) return;
  const PlayerCardStyle style = GetPlayerCardStyle();
  board->Clear();
  ImageInfo pic;
  FindImage(pic, kBoardPicture, 0);
  if (pic.frame) board->DrawImage(pic, 0, 0, 0, 0, 0, 1.0);
  const bool silverRoom = host_ && host_->IsSilverRoom();
  const PlayerCardLines card = MakePlayerCardLines(*r, silverRoom, GetWealthTitle(r->silver));
  board->SetFont(14, 700, kWidgetFace);
  board->SetTextColour(style.nameColour, 1.0);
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
  const std::string picture = GetCharacterImage(r->characterId, 3);
  if (!picture.empty()) {
    ImageInfo character;
    FindImage(character, picture.c_str(), 0);
    if (character.frame) board->DrawImage(character, style.pictureX, style.pictureY, 135, 270, 0, 1.0);
  }
  board->Invalidate();
}

void GameFrameView::ShowMatchPlayerCard(const MatchPlayerCard* c) {
  if (!c) return;
  shownUserId_ = c->userId;
  shownCharacterId_ = c->characterId;
  CanvasObject* board = EnsurePlayerBoard(true);
  if (!board) return;
  board->Clear();
  ImageInfo pic;
  FindImage(pic, kBoardPicture, 0);
  if (pic.frame) board->DrawImage(pic, 0, 0, 0, 0, 0, 1.0);
  const std::string picture = GetCharacterImage(c->characterId, 3);
  if (!picture.empty()) {
    ImageInfo character;
    FindImage(character, picture.c_str(), 0);
    if (character.frame) board->DrawImage(character, 10, 10, 135, 270, 0, 1.0);
  }
  board->SetFont(14, 700, kWidgetFace);
  board->SetTextColour(kNameColour, 1.0);
  board->DrawTextCentred(190, 45, EscapeMarkup(c->name).c_str());
  board->SetFont(12, 400, kWidgetFace);
  board->SetTextColour(kLinesColour, 1.0);
  auto label = [&](int y, const char* text, const std::string& value) {
    board->DrawText(155, y, text);
    if (!value.empty()) board->DrawText(205, y, value.c_str());
  };
  label(70, "段位", {});
  ImageInfo badge;
  FindImage(badge, "bit_Duan", c->rankBadge);
  if (badge.frame) board->DrawImage(badge, 205, 65, -1, -1, 0, 1.0);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%d/%d", c->rankPoints, c->nextRankPoints);
  label(100, "段位分", buf);
  label(130, "赢", std::to_string(c->wins));
  label(150, "输", std::to_string(c->losses));
  label(170, "和", std::to_string(c->draws));
  const int64_t games = int64_t{c->wins} + c->losses + c->draws;
  label(190, "胜率",
        FormatRate(c->wins, static_cast<int32_t>(std::clamp<int64_t>(games, INT32_MIN, INT32_MAX)), "100%"));
  std::snprintf(buf, sizeof buf, "<c=%d>%d胜<c=%d>%d负<c=%d>%d平", 255, c->matchWins, 65280, c->matchLosses, 1892862,
                c->matchDraws);
  label(220, "本场", buf);
  board->Invalidate();
}

void GameFrameView::PlaceOwnUserMarker(int userId) {
  if (!ownUserMarker_) return;
  if (host_ && userId == host_->GetUserId()) {
    ownUserMarker_->Hide();
  } else {
    ownUserMarker_->Show();
  }
  ownUserMarker_->Invalidate();
}

void GameFrameView::ShowPlayerBoardAt(int userId, int x, int y) {
  if (!playerBoard_) return;
  const IntRect t = TableViewRect();
  ImageInfo small;
  FindImage(small, "PlayerBoardSmall", 0);
  const int m = small.height;
  const int bw = static_cast<int>(playerBoard_->GetWidth()), bh = static_cast<int>(playerBoard_->GetHeight());
  const int l = t.left, top = t.top, w = t.Width(), h = t.Height();
  int bx = x > l + w / 2 ? x - bw / 2 : x + bw / 2;
  int by = y > top + h / 2 ? y - bh / 2 : y + bh / 2;
  by = std::min(by, top + h - bh / 2 - m);
  by = std::max(by, top + bh / 2 + m);
  bx = std::max(bx, l + bw / 2 + m);
  playerBoard_->SetDepth(kPlayerBoardDepth);
  playerBoard_->Show();
  playerBoard_->SetAlpha(1.0);
  playerBoard_->SetPosition(bx, by);
  playerBoard_->Invalidate();
  PlaceOwnUserMarker(userId);
}

void GameFrameView::ShowUserDetail(int userId, int pinned) {
  if (!playerBoard_) return;
  boardPinned_ = pinned;
  playerBoard_->SetDepth(kPlayerBoardDepth);
  playerBoard_->Show();
  playerBoard_->SetAlpha(1.0);
  const IntRect t = TableViewRect();
  const int bw = static_cast<int>(playerBoard_->GetWidth()), bh = static_cast<int>(playerBoard_->GetHeight());
  int x = t.right - bw / 2;
  int y;
  if (GameObject* list = FindObjectByName("UserListBar")) {
    y = static_cast<int>(list->GetTop() + bh / 2);
    y = std::min(y, t.top + t.Height() - bh / 2);
  } else {
    y = t.top + t.Height() / 3;
  }
  playerBoard_->SetPosition(x, y);
  playerBoard_->Invalidate();
  PlaceOwnUserMarker(userId);
}

void GameFrameView::ShowPlayer(const MatchPlayerCard* card) {
  if (!card) return;
  ShowMatchPlayerCard(card);
  ShowUserDetail(card->userId, 1);
}

void GameFrameView::FadeOutPlayerDetail(int userId) {
  if (!playerBoard_ || userId != shownUserId_) return;
  StopActionsOf(playerBoard_->GetId());
  const EventRecord hide = MakeEvent(playerBoard_->GetId(), EV_HIDE);
  StartFadeTo(playerBoard_, -0.2, 0.0, 0, &hide);
}

void GameFrameView::RefreshPlayerCard() {
  if (playerBoard_ && playerBoard_->IsVisible() && shownUserId_ != -1) ShowPlayerCardAtCursor(shownUserId_, 0);
}

void GameFrameView::ShowMatchPlayerDetail(int userId, int x, int y) {
  if (!host_) return;
  // In rooms with option bit 3 a seated player may only look at the own user.
  if ((host_->GetRoomOptions() & 0x8) && !host_->IsLookOn() && userId != host_->GetUserId()) return;
  if (!host_->IsMatchMode()) {
    ShowPlayerCardAtCursor(userId, 1);
    return;
  }
  const MATCH_PLAYER_RECORD* m = host_->FindMatchPlayer(userId);
  if (!m) {
    shownUserId_ = shownCharacterId_ = -1;
    if (playerBoard_) {
      playerBoard_->Hide();
      playerBoard_->Invalidate();
    }
    return;
  }
  const MatchPlayerCard c = table_layout::CardOfMatchPlayer(table_layout::ReadMatchPlayer(*m));
  ShowMatchPlayerCard(&c);
}

void GameFrameView::ShowPlayerCardAtCursor(int userId, int hideFirst) {
  if (!host_) return;
  if (host_->IsStandalone()) {
    const PLAYER_RECORD* r = host_->FindUserRecord(userId);
    if (!r) return;
    ShowPlayerCard(r);
    IntPoint p;
    host_->GetCursorClientPos(p);
    ShowPlayerBoardAt(userId, p.x, p.y);
    return;
  }
  if (hideFirst && playerBoard_) {
    playerBoard_->Hide();
    playerBoard_->Invalidate();
  }
  // The hall answers with the card record (hall record 7).
  constexpr uint32_t kAskPlayerCard = 0x9108;
  host_->PostToHall(kAskPlayerCard, static_cast<intptr_t>(host_->GetMainWindowId()), userId);
}

void GameFrameView::ShowPlayer(const MatchPlayerCard& card) { ShowPlayer(&card); }
