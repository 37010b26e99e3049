/*
 * Adapts the frame view's player card to the mahjong table, decides when the clear-negative button
 * is offered, and opens the pages behind the card's two extra buttons. Filling a card stores its
 * user and points, and the overrides that fill or show the card run ApplyClearNegativeRule on
 * those stored values afterwards. A pressed button arrives in OnEvent as its event number, which
 * either opens a page or travels on to the frame view.
 */
#include "mahjong/mj_scene_base.h"

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/widgets/button.h"

namespace {

// All the card's text is drawn in one colour.
constexpr uint32_t kMjCardTextColour = 3690534;

}  // namespace

void MjSceneBase::InitFrameProperties() {
  // The notice colours (50013, 50014) are the table view's, set whenever it
  // lays itself out.
  SetListProperties(25);
}

void MjSceneBase::OnLeaveRequest(const table_layout::LeaveRequest& request) {
  ShowRequestBoard(MakeLeaveRequestBoard(request));
}

// The leave request passes through this virtual method, so an override also changes how that board
// appears.
void MjSceneBase::ShowRequestBoard(GameObject* board) { SlideBoardIn(board, 0); }

// ---- Player card ----

PlayerCardStyle MjSceneBase::GetPlayerCardStyle() const {
  PlayerCardStyle s;
  s.nameX = 195;
  s.nameY = 61;
  s.nameCentred = false;
  s.nameColour = kMjCardTextColour;
  s.lineX = 145;
  s.firstLineY = 85;
  s.lineStep = 20;
  s.firstLinesColour = s.linesColour = kMjCardTextColour;
  s.pictureX = 10;
  s.pictureY = 50;
  return s;
}

// Places the buttons by the card's edges as they are at the call, so the card needs its position
// and size beforehand. Positions are button centres, hence the half widths and heights. A button
// that comes back null is skipped.
void MjSceneBase::MakePlayerBoardButtons(CanvasObject* board, bool matchFilling) {
  // A match player's card keeps the frame view's buttons.
  if (matchFilling) {
    GameFrameView::MakePlayerBoardButtons(board, matchFilling);
    return;
  }
  const int left = static_cast<int>(board->GetLeft()), top = static_cast<int>(board->GetTop());
  const int right = static_cast<int>(board->GetRight()), bottom = static_cast<int>(board->GetBottom());
  auto half = [](Button* b, bool height) { return static_cast<int>(height ? b->GetHeight() : b->GetWidth()) / 2; };
  if (Button* close = MakePlayerBoardButton(board, "btn_redcrossEx", FE_BOARD_CLOSE, kFramePartLink))
    close->SetPosition(right - half(close, false) - 17, top + half(close, true) + 17);
  // The clear button is not shown with the card (the owner and the points
  // decide), but it is hidden with it.
  clearNegativeButton_ =
      MakePlayerBoardButton(board, "btn_clearzero", MJ_SE_CLEAR_NEGATIVE, kFramePartLink & ~LINK_SHOW);
  rechargeButton_ = MakePlayerBoardButton(board, "btn_recharge", MJ_SE_RECHARGE, kFramePartLink);
  const bool silverRoom = frame_.host && frame_.host->IsSilverRoom();
  Button* upper = silverRoom ? rechargeButton_ : clearNegativeButton_;
  Button* lower = silverRoom ? clearNegativeButton_ : rechargeButton_;
  // With the card's right edge at 300 and a button 80 wide, the centre lands at 300 - 40 - 14 =
  // 246, which leaves 14 pixels between button and edge.
  if (upper) upper->SetPosition(right - half(upper, false) - kMjCardButtonInset, top + kMjCardUpperButtonY);
  if (lower) lower->SetPosition(right - half(lower, false) - kMjCardButtonInset, top + kMjCardLowerButtonY);
  if (clearNegativeButton_) clearNegativeButton_->Hide();
  if (Button* buy = MakePlayerBoardButton(board, "btn_buycharacter", FE_BUY_CHARACTER, kFramePartLink))
    buy->SetPosition((left + right) / 2, bottom - 22 - half(buy, true));
}

// The user the frame shows must match the user of the last filled card, because cardPoints_
// belongs to that user and would otherwise decide for somebody else's card. Points of exactly 0 do
// not qualify, -1 does.
bool MjSceneBase::ClearNegativeWanted() const {
  return frame_.host && cardUserId_ != -1 && frame_.shownUserId == cardUserId_ &&
         cardUserId_ == frame_.host->GetUserId() && !frame_.host->IsLookOn() && cardPoints_ < 0;
}

// Reads the card's visibility as it stands, so it has to run after the frame view has shown or
// hidden the card.
void MjSceneBase::ApplyClearNegativeRule() {
  if (!clearNegativeButton_) return;
  if (ClearNegativeWanted() && frame_.playerBoard && frame_.playerBoard->IsVisible()) {
    clearNegativeButton_->Show();
  } else {
    clearNegativeButton_->Hide();
  }
  clearNegativeButton_->Invalidate();
}

void MjSceneBase::ShowPlayerCard(const PLAYER_RECORD* record) {
  GameFrameView::ShowPlayerCard(record);
  // Without a record the stored user and points stay those of the last filled card.
  if (!record) return;
  cardUserId_ = record->userId;
  cardPoints_ = record->points;
  ApplyClearNegativeRule();
}

// The frame view's call can change the shown user and the card's visibility, and the rule depends
// on both, so it is applied again afterwards.
void MjSceneBase::ShowPlayerBoardAt(int userId, int x, int y) {
  GameFrameView::ShowPlayerBoardAt(userId, x, y);
  ApplyClearNegativeRule();
}

void MjSceneBase::ShowUserDetail(int userId, int pinned) {
  GameFrameView::ShowUserDetail(userId, pinned);
  ApplyClearNegativeRule();
}

// ---- Pages ----

std::string MjSceneBase::GetRechargeAddress() const { return frame_.host ? frame_.host->GetPayUrl() : std::string(); }

// The host is tested before the path is added, since a bare "/props" would no longer be empty and
// would get past the check in OpenPage.
std::string MjSceneBase::GetPropsShopAddress() const {
  const std::string host = frame_.host ? frame_.host->GetShopHost() : std::string();
  return host.empty() ? std::string() : host + "/props";
}

namespace {

void OpenPage(RootViewHost* host, const std::string& url) {
  if (url.empty() || !host) return;
  if (host->IsStandalone()) {
    host->OpenUrl(url);
  } else {
    host->AskHallOpenUrl(url, 1);
  }
}

}  // namespace

void MjSceneBase::OpenRechargePage() { OpenPage(frame_.host, GetRechargeAddress()); }

void MjSceneBase::OpenPropsShop() { OpenPage(frame_.host, GetPropsShopAddress()); }

int MjSceneBase::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    case MJ_SE_CLEAR_NEGATIVE:
      OpenPropsShop();
      return 1;
    case MJ_SE_RECHARGE:
      OpenRechargePage();
      return 1;
    // Hides the clear button, then leaves the switch so that the frame view still receives the
    // close event.
    case FE_BOARD_CLOSE:
      if (clearNegativeButton_) clearNegativeButton_->Hide();
      break;
    default:
      break;
  }
  return GameFrameView::OnEvent(record);
}
