// The game table's layout: its boards centred on the table, the tiles and
// the name boards placed again, the base's layout, then the game's own
// controls where this game puts them (the dice, the skill panel's extra
// buttons, the replay control in the lower right corner, the exchange
// button with its tickets, the idle-start digits beside the start button,
// the relief button beside the own board, the lottery and the QR-code
// panel); and the clock with its digits beside the hand.
#include <algorithm>

#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "game/game_info.h"
#include "game/mj_game.h"
#include "game/qr_code_panel.h"
#include "game/result_board.h"
#include "game/settings_board.h"

namespace {

// The dice stand left and right of the table's centre, above the clock.
constexpr int32_t kDiceRowLift = 25;
constexpr int32_t kDiceLeftOffset = -43;
constexpr int32_t kDiceRightOffset = 63;
constexpr int32_t kDiceAreaHeight = 99;
// The clock stands this far above the table's centre.
constexpr int32_t kClockLift = 35;
// The exchange button in the upper right corner, its tickets to its left.
constexpr double kExchangeInset = 3;
constexpr double kExchangeY = 40;
constexpr double kTicketsLeft = 137;
constexpr double kTicketDigitsLeft = 140;
// The idle-start digits right of the start button.
constexpr double kIdleDigitsRight = 30;
constexpr double kIdleDigitsDown = 22;
// The relief button right of the own name board, near its bottom.
constexpr double kReliefRight = 80;
constexpr double kReliefUp = 22;

// The rectangle the parts of a control cover (the replay control's own
// place is its row's left end).
IntRect PartsExtent(const GameObject& control) {
  bool any = false;
  double l = 0, t = 0, r = 0, b = 0;
  for (const ChildLink& link : control.Children()) {
    const GameObject* c = link.child;
    if (!c || c->GetWidth() <= 0 || c->GetHeight() <= 0) continue;
    if (!any) {
      l = c->GetLeft(), t = c->GetTop(), r = c->GetRight(), b = c->GetBottom();
      any = true;
      continue;
    }
    l = std::min(l, c->GetLeft()), t = std::min(t, c->GetTop());
    r = std::max(r, c->GetRight()), b = std::max(b, c->GetBottom());
  }
  return IntRect{static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(r), static_cast<int32_t>(b)};
}

void CentreOn(GameObject* o, double x, double y) {
  if (!o) return;
  o->MoveBy(x - o->GetX(), y - o->GetY());
  o->Invalidate();
}

void PlaceAt(GameObject* o, double x, double y) {
  if (!o) return;
  o->SetPosition(x, y);
  o->Invalidate();
}

}  // namespace

void MjGame::OnLayout() {
  IntRect r;
  GetRect(r);
  const int32_t L = r.left, T = r.top, R = r.right, B = r.bottom, w = r.Width(), h = r.Height();
  layout_.SetupMetrics(w, h);
  CentreOn(settingsBoard_, L + w / 2, T + h / 2);
  CentreOn(resultBoard_, L + w / 2, T + h / 2);
  // The tiles first: the wall is laid before the view has its place.
  for (int32_t i = 0; i < GetMaxTileSprites(); ++i)
    if (MjTile* t = GetPoolTile(i)) t->PlaceByState();
  const auto* info = dynamic_cast<const CGameInformation*>(table_.info);
  for (int32_t chair = 0; chair < GetPlayerCount() && chair < kMjMaxChairs; ++chair) {
    const int32_t view = ChairToView(chair);
    if (MjPlayerBoard* board = GetBoard(view)) board->Layout();
    SpriteObject* mark = view >= 0 && view < 4 ? extras_.huMarks[static_cast<size_t>(view)] : nullptr;
    if (mark && info && info->EndRecord().HuCount(chair) > 0) {
      MjPoint p;
      layout_.GetViewAnchor(view, p);
      PlaceAt(mark, p.x, p.y);
    }
  }
  RepaintAll();
  MjGameBase::OnLayout();

  for (int i = 0; i < 4; ++i)
    PlaceAt(GetDie(i), L + w / 2 + (i % 2 == 0 ? kDiceLeftOffset : kDiceRightOffset),
            (h - kDiceAreaHeight) / 2 + T - kDiceRowLift);
  if (CanvasObject* skill = table_.skillPanel) {
    if (GameObject* toggle = extras_.dialectToggle) {
      const double tw = toggle->GetWidth();
      PlaceAt(toggle, skill->GetLeft() + (tw / 2 + 3 * tw + 4), skill->GetY() + 3);
    }
    for (Button* b : {table_.hideSkillButton, table_.showSkillButton})
      if (b) PlaceAt(b, skill->GetRight() - b->GetWidth(), skill->GetY());
  }
  if (GameObject* player = GetReplayPlayer()) {
    const IntRect parts = PartsExtent(*player);
    if (parts.right > parts.left) {
      player->MoveBy(R - parts.right, B - parts.bottom);
      player->Invalidate();
    }
  }
  if (GameObject* archive = extras_.archive)
    PlaceAt(archive, R - archive->GetWidth() / 2 - extras_.archiveLift / 2, B - archive->GetHeight() / 2);
  if (GameObject* exchange = extras_.exchange) {
    const double ew = exchange->GetWidth();
    PlaceAt(exchange, R - ew / 2 - kExchangeInset, T + kExchangeY);
    for (SpriteObject* ticket : extras_.tickets) PlaceAt(ticket, R - ew / 2 - kTicketsLeft, T + kExchangeY);
    PlaceAt(extras_.ticketDigits, R - ew / 2 - kTicketDigitsLeft, T + kExchangeY);
  }
  if (Button* start = table_.startButton)
    PlaceAt(idleDigits_, start->GetRight() + kIdleDigitsRight, start->GetTop() + kIdleDigitsDown);
  if (MjPlayerBoard* own = GetBoard(kMjOwnView); own && extras_.relief) {
    PlaceAt(extras_.relief, own->GetRight() + kReliefRight, own->GetBottom() - kReliefUp);
    PlaceAt(extras_.reliefMark, extras_.relief->GetX(), extras_.relief->GetY());
  }
  LayoutLottery();
  if (QrCodePanel* qr = FindQrPanel()) qr->Layout(B);
}

void MjGame::LayoutClock() {
  SpriteObject* hand = table_.clockHand;
  ImageNumber* digits = table_.clockDigits;
  if (!hand || !digits) return;
  IntRect r;
  GetRect(r);
  const double cx = r.left + r.Width() / 2, cy = r.top + r.Height() / 2 - kClockLift;
  const double quarter = (hand->GetWidth() + digits->GetWidth()) * 0.25;
  digits->SetPosition(cx + quarter + 1, cy);
  hand->SetPosition(cx + quarter, cy);
}
