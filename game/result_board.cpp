/*
 * Shows the result of a round on a draggable board, with a countdown that ends by telling the
 * table view the board is closed. OnCreate builds the parts once around the background picture;
 * SetResult stores a round and refills the score rows, the header and the fan list. A press on a
 * score row travels from ResultList to GameResult as an event, and ShowChair then redraws the
 * header and fan list for that chair. Show starts the countdown, which Hide, the last tick and the
 * destructor stop. Parts that could not be made are skipped when filling.
 */
#include "game/result_board.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "engine/widgets/markup_escape.h"
#include "engine/widgets/scroll_bar.h"
#include "mahjong/mj_game_base.h"
#include "net/player_records.h"

namespace {

constexpr const char* kBackgroundPicture = "bit_Result_BK";
constexpr const char* kDepositPicture = "nextbout_deposit";
constexpr const char* kDepositDigits = "digit_basesdeposit_big";
constexpr const char* kDepositUnit = "deposit_liang_big";
constexpr const char* kListTitle = "list_title";
constexpr const char* kListFooter = "list_item01";
constexpr const char* kRowPicture = "list_itemBK";
constexpr const char* kThumbPicture = "ScrollBar_VertBtn";
constexpr const char* kSplitLine = "splite_line";
constexpr const char* kDrawnIcon = "icon_standoff";
constexpr const char* kWinIcon = "icon_hu";
constexpr const char* kClosePicture = "btn_ResultClose";
constexpr const char* kHoverSound = "SndTouchButton";
constexpr const char* kPressSound = "SndHitButton";
constexpr const char* kMainGameName = "MainGame";
constexpr const char* kFace = "宋体";
constexpr const char* kTael = "两";
constexpr uint32_t kColourKey = 0xFF00FF;
constexpr uint32_t kInk = 0x000000;
constexpr uint32_t kCountdownTick = 1000;

// Places, as centres from the background's left (L), top (T), right (R) and
// bottom (B) edges and its centre x (X).
constexpr int kHeaderWidth = 257, kHeaderHeight = 108;
constexpr double kHeaderX = 164, kHeaderY = 136;
constexpr int kDepositWidth = 150, kDepositHeight = 50;
constexpr double kDepositX = 100, kDepositY = 370;
constexpr int kDepositPictureX = 10, kDepositPictureY = 5;
constexpr int kDepositDigitsX = 20, kDepositDigitsY = 27, kDepositKeptRows = 20;
constexpr int kFanPanelWidth = 332, kFanPanelHeight = 108;
constexpr double kFanPanelX = 458, kFanPanelY = 136;
constexpr int kFanListWidth = 332, kFanListHeight = 56;
constexpr int kFanFooterY = 80, kFanFooterTextY = 88;
constexpr int kScoreWidth = 586, kScoreTitleHeight = 24, kScoreListHeight = 112;
constexpr double kScoreFromCentre = -7, kScoreTitleY = 208, kScoreListY = 277;
constexpr double kCloseFromBottom = 36;
constexpr int kCountdownSize = 20;
constexpr double kCountdownFromRight = 230, kCountdownFromBottom = 35;
// The header's parts.
constexpr int kPictureX = 10, kPictureY = 10, kNameX = 70, kNameY = 40, kSplitX = 256, kIconRight = 12;
// The rows: fan rows 331 x 14, score rows 586 x 28.
constexpr int kFanRowWidth = 331, kFanRowHeight = 14;
constexpr int kScoreRowHeight = 28;
constexpr int kFanNameX = 15, kFanValueX = 202;
constexpr int kScoreTextY = 6;
constexpr int kSeatX = 8, kGangX = 150, kWildX = 250, kPointsX = 350, kSilverX = 427, kStatusX = 511;
// The fan at this position shows its name without its value.
constexpr int kValuelessFan = 3;
// The lists: the fan list scrolls over a light green, the score list holds
// its four rows.
constexpr uint32_t kFanListFlags = RTF_SCROLL_BARS | RTF_BACKGROUND_COLOUR | RTF_SUBMIT_ON_CHANGE;
constexpr uint32_t kScoreListFlags = RTF_BACKGROUND_COLOUR | RTF_SUBMIT_ON_CHANGE;
constexpr uint32_t kFanListColour = 0xCDE1B4, kScoreListColour = 0x000000;
constexpr int kFanListLines = 100, kScoreListLines = 8;
// The frame a hovered row shows.
constexpr int kHoverFrame = 2, kSelectedFrame = 4;
// The scroll bar follows the list's moves, depth and visibility.
constexpr uint32_t kBarLink = 0x190a3;

// The format must hold exactly one %lld, as the value is passed as a long long. The 48 bytes take
// its 20 characters at most and a short unit; snprintf cuts anything longer.
std::string Format(const char* format, int64_t value) {
  char text[48];
  std::snprintf(text, sizeof text, format, static_cast<long long>(value));
  return text;
}

// A picture at its own size with its top left corner at (x, y).
void DrawAt(CanvasObject& canvas, const ImageInfo& image, int x, int y) {
  canvas.DrawImage(image, x, y, image.width, image.height, 0, 1.0);
}

// The value column of a fan: "%d番", "x%d番" for a negative value.
std::string FanValueText(int32_t value) {
  // Widened before the minus, because the lowest 32-bit value has no positive 32-bit counterpart.
  // So 8 gives "8番" and -8 gives "x8番".
  return value < 0 ? Format("x%lld番", -int64_t{value}) : Format("%lld番", value);
}

}  // namespace

// ---------------------------------------------------------------- rows

void ResultListRow::OnHover() {
  // A selected row keeps its own frame. FillScoreRows also calls this to mark a row without a
  // mouse.
  if (!IsSelected()) ShowBackgroundFrame(kHoverFrame);
}

void ResultListRow::SetIndex(int n) {
  index_ = n;
  // Unselected rows alternate between frames 0 and 1. The added 2 keeps a negative index in that
  // range: -3 % 2 is -1, which becomes 1.
  ShowBackgroundFrame(IsSelected() ? kSelectedFrame : ((n % 2) + 2) % 2);
  if (!label_) return;
  label_->Clear();
  label_->SetTextColour(kInk, 1.0);
  label_->SetFont(12, 400, kFace);
  auto text = [this](int x, int y, const std::string& s) {
    if (!s.empty()) label_->DrawText(x, y, s.c_str());
  };
  if (data_.fanRow) {
    // Names are free text, so markup characters in them are escaped before DrawText; the values
    // beside them are built here from numbers and need none of this.
    text(kFanNameX, 0, EscapeMarkup(data_.fanName));
    text(kFanValueX, 0, data_.fanValue);
  } else {
    text(kSeatX, kScoreTextY, EscapeMarkup(data_.seatName));
    text(kGangX, kScoreTextY, Format("%lld番", data_.gangFans));
    text(kWildX, kScoreTextY, Format("%lld番", data_.wildFans));
    text(kPointsX, kScoreTextY, Format("%lld分", data_.points));
    text(kSilverX, kScoreTextY, Format("%lld两", data_.silver));
    text(kStatusX, kScoreTextY, data_.status);
  }
  label_->Invalidate();
}

// ---------------------------------------------------------------- lists

int ResultList::OnEvent(const EventRecord& record) {
  if (record.messageId != kRowPressedEvent) return ScrollList::OnEvent(record);
  // The event carries the row's id, not a pointer. An id that finds no row, or a row of another
  // type, falls back to the base list's handling.
  auto* row = dynamic_cast<ResultListRow*>(RowById(static_cast<int32_t>(record.param1)));
  if (!row) return ScrollList::OnEvent(record);
  SelectRow(row);
  // A fan row is just selected; a score row also reports its chair, by an event to the board found
  // by name, so the list needs no pointer to it.
  if (!row->GetRowData().fanRow) {
    if (GameObject* board = FindObjectByName(GameResult::kName))
      SendEvent(MakeEvent(board->GetId(), RESULT_EV_SHOW_CHAIR, row->GetRowData().chair));
  }
  return 1;
}

void ResultList::CreateScrollBars() {
  // Lets the method be called again without making a second bar.
  if (vBar_) return;
  ImageInfo track, thumb;
  FindImage(track, kListFooter, 0);
  FindImage(thumb, kThumbPicture, 0);
  auto* bar = new ScrollBar();
  // A failed AddObject alone is not enough to delete: an object that is attached all the same is
  // kept. MakeList and the row loops below use the same test.
  if (!AddObject(bar) && !bar->IsAttached()) {
    delete bar;
    return;
  }
  // Keeps the bar at least 1 wide when the thumb picture has no width.
  bar->Create(GetId(), std::max(1, thumb.width), 100, 1, 0);
  if (background_) background_->AddChild(bar, kBarLink);
  bar->SetTrackImage(track);
  bar->SetThumbImage(thumb);
  bar->Hide();
  vBar_ = bar;
  // Must agree with the Hide above, as the flag records whether the bar is on show.
  vBarShown_ = false;
}

IntPoint ResultList::LayoutNodes(int cursorX, int cursorY, TextNode* first, int count) {
  // Remembers the height of the first node of the latest layout; a call without nodes leaves the
  // earlier height standing.
  if (first) lastLineHeight_ = first->height;
  return ScrollList::LayoutNodes(cursorX, cursorY, first, count);
}

// ---------------------------------------------------------------- the board

GameResult::~GameResult() { StopCountdown(); }

void GameResult::AdoptPart(GameObject* part, double x, double y) {
  // Callers may pass the result of a failed CreateCanvas or MakeList straight in.
  if (!part) return;
  // MoveBy and MoveDepth take distances, so the target is turned into a difference: a part at (10,
  // 20) bound for (164, 136) moves by (154, 116). It is placed before it is linked to the board.
  part->MoveBy(x - part->GetX(), y - part->GetY());
  part->MoveDepth(GetDepthAbove() - part->GetDepth());
  AddChild(part, LINK_PART);
}

ResultList* GameResult::MakeList(int width, int height, uint32_t flags, int maxLines, uint32_t colour) {
  auto* list = new ResultList();
  if (!AddObject(list) && !list->IsAttached()) {
    delete list;
    return nullptr;
  }
  list->Create(width, height, flags, 0);
  list->SetBackgroundColour(colour);
  list->SetMaxLines(maxLines);
  list->SetLineSpacing(0);  // the rows lie edge to edge
  return list;
}

int GameResult::OnCreate() {
  ImageInfo back;
  FindImage(back, kBackgroundPicture, 0);
  // The board's size and every place on it come from this picture, so without it no part is built.
  // The call still answers 1, as on success.
  if (!back.frame || back.width <= 0 || back.height <= 0) {
    WriteRunLog("GameResult: the picture %s is missing; no board", kBackgroundPicture);
    return 1;
  }
  background_ = CreateCanvas(back.width, back.height, kColourKey);
  if (!background_) return 1;
  background_->DrawImage(back, 0, 0, 0, 0, 0, 1.0);
  background_->SetPosition(GetScreenWidth() / 2.0, GetScreenHeight() / 2.0);
  SetBody(background_, LINK_PART);
  SetName(kName);
  SetTopLayer();
  SetDraggable(1);
  MoveDepth(kDepth - GetDepth());
  // Read after the body is set and centred, since the parts are placed from these edges. A
  // background 600 wide centred at x 512 has L = 212, which puts the header's centre at 376.
  const double L = GetLeft(), T = GetTop(), R = GetRight(), B = GetBottom(), X = GetX();

  // The header and the next round's deposit.
  header_ = CreateCanvas(kHeaderWidth, kHeaderHeight, kColourKey);
  AdoptPart(header_, L + kHeaderX, T + kHeaderY);
  deposit_ = CreateCanvas(kDepositWidth, kDepositHeight, kColourKey);
  if (deposit_) {
    ImageInfo picture;
    FindImage(picture, kDepositPicture, 0);
    if (picture.frame) DrawAt(*deposit_, picture, kDepositPictureX, kDepositPictureY);
    AdoptPart(deposit_, L + kDepositX, T + kDepositY);
  }
  depositDigits_ = new ImageNumber();
  if (AddObject(depositDigits_)) {
    depositDigits_->Create(kDepositDigits, 0);
    ImageInfo unit;
    FindImage(unit, kDepositUnit, 0);
    if (unit.frame) depositDigits_->AddGlyph(kTael, unit);
    // Hidden because it serves as a font: FillScoreRows uses its digits, and the unit glyph added
    // above, to draw the amount on the deposit canvas.
    depositDigits_->Hide();
  } else {
    delete depositDigits_;
    depositDigits_ = nullptr;
  }

  // The fan list's panel: its title over the list, its total under it.
  fanPanel_ = CreateCanvas(kFanPanelWidth, kFanPanelHeight, kColourKey);
  if (fanPanel_) {
    ImageInfo title;
    FindImage(title, kListTitle, 0);
    if (title.frame) DrawAt(*fanPanel_, title, 0, 0);
    fanPanel_->SetTextColour(kInk, 1.0);
    fanPanel_->SetFont(12, 600, kFace);
    fanPanel_->DrawText(20, 6, "名目");
    fanPanel_->DrawText(200, 6, "番数");
    DrawFanFooter(0);
    AdoptPart(fanPanel_, L + kFanPanelX, T + kFanPanelY);
  }
  fanList_ = MakeList(kFanListWidth, kFanListHeight, kFanListFlags, kFanListLines, kFanListColour);
  if (fanList_) {
    AdoptPart(fanList_, L + kFanPanelX, T + kFanPanelY);
    // The list and its panel share one centre, so this small step gives them different depths. The
    // list, 56 high, covers y 26 to 82 of the panel's 108, between title and footer.
    fanList_->MoveDepth(0.01);
  }

  // The score list: its title, then one row per chair.
  scoreTitle_ = CreateCanvas(kScoreWidth, kScoreTitleHeight, kColourKey);
  if (scoreTitle_) {
    ImageInfo title;
    FindImage(title, kListTitle, 0);
    // Stretched to the score list's width, while the fan panel draws the same picture at its own
    // size.
    if (title.frame) scoreTitle_->DrawImage(title, 0, 0, kScoreWidth, kScoreTitleHeight, 0, 1.0);
    scoreTitle_->SetTextColour(kInk, 1.0);
    scoreTitle_->SetFont(12, 600, kFace);
    const std::pair<int, const char*> columns[] = {{10, "用户名"}, {150, "杠分"}, {250, "飞精接精"},
                                                   {350, "积分"},  {430, "银子"}, {510, "状态"}};
    for (const auto& [x, caption] : columns) scoreTitle_->DrawText(x, 6, caption);
    AdoptPart(scoreTitle_, X + kScoreFromCentre, T + kScoreTitleY);
  }
  scoreList_ = MakeList(kScoreWidth, kScoreListHeight, kScoreListFlags, kScoreListLines, kScoreListColour);
  if (scoreList_) {
    AdoptPart(scoreList_, X + kScoreFromCentre, T + kScoreListY);
    ImageInfo rowPicture;
    FindImage(rowPicture, kRowPicture, 0);
    // The four rows are made once and refilled for each round. At 28 each they fill the list's
    // height of 112 exactly, which is why this list has no scroll bar flag.
    for (int chair = 0; chair < 4; ++chair) {
      auto* row = new ResultListRow();
      if (!scoreList_->AddObject(row) && !row->IsAttached()) {
        delete row;
        continue;
      }
      ResultRowData data;
      data.fanRow = false;
      data.chair = chair;
      row->SetRowData(data);
      // The row is remembered for its chair only once the list has accepted it; FillScoreRows
      // passes over a chair without a row.
      if (scoreList_->AddRow(row, nullptr, 0, rowPicture, kScoreWidth, kScoreRowHeight)) scoreRows_[chair] = row;
    }
  }

  close_ = new Button();
  if (AddObject(close_)) {
    ImageInfo picture;
    FindImage(picture, kClosePicture, 0);
    const EventRecord click = MakeEvent(GetId(), RESULT_EV_CLOSE);
    close_->Create(picture, &click, 0, 0);
    close_->SetSound(Button::kSoundHover, kHoverSound);
    close_->SetSound(Button::kSoundPress, kPressSound);
    AdoptPart(close_, X, B - kCloseFromBottom);
  } else {
    delete close_;
    close_ = nullptr;
  }

  countdownText_ = CreateCanvas(kCountdownSize, kCountdownSize, kColourKey);
  if (countdownText_) {
    countdownText_->SetTextColour(kInk, 1.0);
    countdownText_->SetFont(15, 600, kFace);
    AdoptPart(countdownText_, R - kCountdownFromRight, B - kCountdownFromBottom);
  }
  // The base class's Hide is enough here, as no countdown has been started yet.
  Control::Hide();
  Invalidate();
  return 1;
}

void GameResult::DrawFanFooter(int32_t totalFans) {
  if (!fanPanel_) return;
  ImageInfo footer;
  FindImage(footer, kListFooter, 0);
  // Wipes from y 80 down before drawing, so that a shorter total does not leave digits of a longer
  // one behind.
  fanPanel_->FillRect(0, kFanFooterY, kFanPanelWidth, kFanPanelHeight);
  if (footer.frame) DrawAt(*fanPanel_, footer, 0, kFanFooterY);
  fanPanel_->SetTextColour(kInk, 1.0);
  fanPanel_->SetFont(12, 600, kFace);
  fanPanel_->DrawText(20, kFanFooterTextY, "总计");
  fanPanel_->DrawText(200, kFanFooterTextY, Format("%lld番", totalFans).c_str());
  fanPanel_->Invalidate();
}

void GameResult::ShowResult(const RoundResult& result) {
  // The content is filled in before the board appears and its countdown starts.
  SetResult(result);
  Show();
}

void GameResult::SetResult(const RoundResult& result) {
  result_ = result;
  const int32_t own = host_ ? host_->GetResultOwnChair() : 0;
  // The winning chair comes from the server: a chair outside 0-3 shows the
  // own chair's.
  const GameEndRecord& end = result_.end;
  // With own chair 2, a winner of 1 shows chair 1, while a winner of 7 or a round without one
  // shows chair 2.
  shownChair_ = end.HasWinner() && GameEndRecord::IsChair(end.winner) ? end.winner : own;
  FillScoreRows();
  FillHeader(shownChair_);
  FillFanList(shownChair_);
}

void GameResult::FillScoreRows() {
  for (int c = 0; c < 4; ++c) {
    ResultListRow* row = scoreRows_[c];
    if (!row) continue;
    const GameEndRecord& end = result_.end;
    const PlayerResultRecord& player = result_.Player(c);
    ResultRowData d;
    d.fanRow = false;
    d.chair = c;
    d.seatName = host_ ? host_->GetResultSeatName(c) : std::string();
    d.gangFans = player.gangFans;
    d.wildFans = player.wildFans;
    d.points = end.points[static_cast<size_t>(c)];
    d.silver = end.SilverTotal(c);
    // If chair 1 alone has a win mark and the discarder is 3, chair 1 reads "胡", chair 3 "点炮" and
    // the other two stay blank. With discarder -1, chair 1 reads "自摸".
    if (end.winMarks[static_cast<size_t>(c)] > 0)
      d.status = end.discarder != -1 ? "胡" : "自摸";
    else if (c == end.discarder)
      d.status = "点炮";
    row->SetRowData(d);
    row->SetSelected(0);
    // Comes last because SetIndex does the drawing: it reads the row data for the text and the
    // selected state for the frame.
    row->SetIndex(c);
  }
  if (deposit_) {
    // The first 20 rows keep what OnCreate drew there; the area below is wiped for the new amount.
    deposit_->FillRect(0, kDepositKeptRows, kDepositWidth, kDepositHeight);
    if (depositDigits_)
      depositDigits_->DrawText(deposit_, kDepositDigitsX, kDepositDigitsY,
                               Format("%lld两", result_.end.nextDeposit).c_str(), ImageFont::kAlignLeft);
    deposit_->Invalidate();
  }
  // Unlike shownChair_, a winner outside the chairs is not replaced by the own chair, so no row is
  // marked then. Without a host the -1 fails the IsChair test in the same way.
  const int32_t highlighted =
      result_.end.HasWinner() ? result_.end.winner : (host_ ? host_->GetResultOwnChair() : -1);
  // Must follow the loop above, where SetIndex puts each row back to its alternating frame.
  if (GameEndRecord::IsChair(highlighted) && scoreRows_[highlighted]) scoreRows_[highlighted]->OnHover();
  if (scoreList_) scoreList_->ScheduleRepaint();
}

void GameResult::FillHeader(int chair) {
  if (!header_) return;
  header_->Clear();
  // Without a host or a valid chair the seat is null: portrait and name are left out, but the
  // dividing line and the icon are still handled.
  const PLAYER_RECORD* seat = host_ && GameEndRecord::IsChair(chair) ? host_->GetResultSeat(chair) : nullptr;
  if (seat) {
    const std::string picture = host_->GetResultCharacterImage(seat->characterId);
    ImageInfo image;
    if (!picture.empty()) FindImage(image, picture.c_str(), 0);
    if (image.frame) DrawAt(*header_, image, kPictureX, kPictureY);
  }
  ImageInfo line;
  FindImage(line, kSplitLine, 0);
  if (line.frame) header_->DrawImage(line, kSplitX, 0, line.width, kHeaderHeight, 0, 1.0);
  if (seat) {
    header_->SetTextColour(kInk, 1.0);
    header_->SetFont(16, 600, kFace);
    header_->DrawText(kNameX, kNameY, EscapeMarkup(seat->Nickname()).c_str());
  }
  // The chair is checked before it is used as an index into the win marks.
  const bool won = GameEndRecord::IsChair(chair) && result_.end.winMarks[static_cast<size_t>(chair)] > 0;
  // Three outcomes: a round without a winner shows the drawn icon for whichever chair is viewed, a
  // winning chair gets the win icon, and another chair gets none.
  const char* icon = !result_.end.HasWinner() ? kDrawnIcon : (won ? kWinIcon : nullptr);
  if (icon) {
    ImageInfo image;
    FindImage(image, icon, 0);
    // The icon's right edge is fixed at 256 - 12 = 244 and it is centred in height: one of 40 x 40
    // goes to (204, 34).
    if (image.frame) DrawAt(*header_, image, kSplitX - kIconRight - image.width, (kHeaderHeight - image.height) / 2);
  }
  header_->Invalidate();
}

void GameResult::FillFanList(int chair) {
  if (!fanList_) return;
  fanList_->Clear();
  const PlayerResultRecord* c = GameEndRecord::IsChair(chair) ? &result_.Player(chair) : nullptr;
  const int32_t total = c ? c->totalFans : 0;
  // An invalid chair or a total of 0 or less leaves the list empty; the footer is still redrawn
  // below.
  if (c && total > 0) {
    const std::vector<std::string> names = result_.end.FanNames();
    ImageInfo rowPicture;
    FindImage(rowPicture, kRowPicture, 0);
    for (int i = 0; i < GameEndRecord::kMaxFans; ++i) {
      const int32_t value = c->FanValue(i);
      // Fans worth 0 get no row, but i goes on counting positions, so the name lookup and the
      // kValuelessFan test stay matched to the value.
      if (value == 0) continue;
      auto* row = new ResultListRow();
      if (!fanList_->AddObject(row) && !row->IsAttached()) {
        delete row;
        continue;
      }
      ResultRowData d;
      // Relies on FanNames giving an entry for each position below kMaxFans.
      d.fanName = names[static_cast<size_t>(i)];
      if (i != kValuelessFan) d.fanValue = FanValueText(value);
      row->SetRowData(d);
      fanList_->AddRow(row, nullptr, 0, rowPicture, kFanRowWidth, kFanRowHeight);
    }
  }
  DrawFanFooter(total);
  fanList_->ScheduleRepaint();
}

void GameResult::ShowChair(int chair) {
  if (!GameEndRecord::IsChair(chair)) return;
  shownChair_ = chair;
  FillHeader(chair);
  FillFanList(chair);
}

void GameResult::Show() {
  // Showing the board again restarts the countdown; without this stop the earlier repeating action
  // would go on ticking beside the new one.
  StopCountdown();
  count_ = kCountdownStart;
  if (countdownText_) {
    // The field stays blank until the first tick draws a number.
    countdownText_->Clear();
    countdownText_->Invalidate();
  }
  const EventRecord tick = MakeEvent(GetId(), RESULT_EV_TICK);
  countdown_ = StartRepeatEvent(kCountdownTick, 0, &tick);
  Control::Show();
  Invalidate();
}

void GameResult::Hide() {
  StopCountdown();
  Control::Hide();
  Invalidate();
}

void GameResult::StopCountdown() {
  if (countdown_ != 0) StopAction(countdown_);
  // Zero means that no countdown runs, which makes repeated calls harmless and tells OnTick to
  // ignore late ticks.
  countdown_ = 0;
}

void GameResult::OnTick() {
  if (countdown_ == 0) return;  // a tick already on its way when the countdown stopped
  if (countdownText_) {
    countdownText_->Clear();
    countdownText_->DrawTextCentred(kCountdownSize / 2, kCountdownSize / 2, Format("%lld", count_).c_str());
    countdownText_->Invalidate();
  }
  // The number is drawn before it is lowered, so 0 is shown as well: from 2 the ticks draw 2, 1
  // and 0, and the third one closes.
  if (--count_ >= 0) return;
  // Stopped before the table is told, so that no further tick can announce the closing again.
  StopCountdown();
  CloseToTable();
}

void GameResult::CloseToTable() {
  // Just sends the event and does not hide the board; without an object named "MainGame" nothing
  // is sent.
  if (GameObject* table = FindObjectByName(kMainGameName)) SendEvent(MakeEvent(table->GetId(), MJ_EV_RESULT_CLOSED));
}

int GameResult::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    case RESULT_EV_SHOW_CHAIR: {
      const intptr_t chair = record.param1;
      // The range is tested at full pointer width, before the cast to int could cut a large value
      // down to a valid chair. The chair already on show is not redrawn.
      if (chair >= 0 && chair < 4 && chair != shownChair_) ShowChair(static_cast<int>(chair));
      return 1;
    }
    case RESULT_EV_TICK:
      OnTick();
      return 1;
    case RESULT_EV_CLOSE:
      CloseToTable();
      return 1;
    default:
      return Control::OnEvent(record);
  }
}
