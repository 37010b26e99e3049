/*
 * Draws the match bar from data that it asks the side panel host for on each refresh. OnCreate
 * builds the widgets and Layout places them; RebuildList then empties the view and appends one
 * block per standings entry. The blocks send their mouse events to the view together with their
 * own id, and the view keeps the selection, runs the menu and passes requests on to the host. A
 * repeating event advances the clock, whose canvas also serves for the sign-up count before the
 * match starts.
 */
#include "panels/match_list.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "engine/core/game_core.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "panels/sub_system.h"
#include "platform/text.h"

namespace {

constexpr uint32_t kMagenta = 0xFF00FF;
constexpr const char* kBarPicture = "SystemMatchListBar";
constexpr const char* kBlockPicture = "MatchListBlock";
constexpr const char* kFace = "宋体";
constexpr uint32_t kViewFlags = 0x409;
constexpr int kViewHeight = 168;
constexpr uint32_t kClockTextColour = 0xFFFF;
constexpr uint32_t kTitleColour = 0x95E273;

// Takes the row height from frame 0 of the block picture. A missing picture gives 0, which
// MatchListBlock::Create raises to a canvas one pixel high.
int BlockHeight(SceneObject& s) {
  ImageInfo i;
  s.FindImage(i, kBlockPicture, 0);
  return i.frame ? i.height : 0;
}

}  // namespace

// ---------------------------------------------------------------- MatchListBlock

void MatchListBlock::Create(int32_t ownerId, int width, int height, const MatchScoreEntry& entry, int style) {
  canvas_ = CreateCanvas(std::max(1, width), std::max(1, height), kMagenta);
  entry_ = entry;
  style_ = style;
  // Without a canvas the block gets no handlers and stays blank; Draw and the resize branch check
  // for this as well.
  if (!canvas_) return;
  canvas_->SetTextColour(0, 1.0);
  canvas_->Show();
  SetBody(canvas_, LINK_PART);
  // The events go to the owner, not to the block, and carry the block's id so that the owner can
  // look it up when they arrive.
  AddHandler(EV_LBUTTON_DOWN, ownerId, kLeftDown, GetId());
  AddHandler(EV_RBUTTON_DOWN, ownerId, kRightDown, GetId());
  AddHandler(EV_MOUSE_ENTER, ownerId, kEnter, GetId());
  AddHandler(EV_MOUSE_LEAVE, ownerId, kLeave, GetId());
  Draw();
}

// Frame 0 is the highlight and styles 1 to 4 are frame numbers themselves. Style 5 shares frame 1
// and stands out only by the bold text that Draw gives it.
int MatchListBlock::BackgroundFrame() const {
  if (highlight_) return 0;
  return style_ == 5 ? 1 : style_;
}

std::string MatchListBlock::ScoreText() const {
  // State -4 shows the score even when the out flag is set.
  if (entry_.outFlag && entry_.state != -4) return "出局";
  return std::to_string(entry_.score);
}

void MatchListBlock::Draw() {
  if (!canvas_) return;
  const int w = canvas_->GetImageWidth(), h = canvas_->GetImageHeight();
  canvas_->Clear();
  ImageInfo back;
  FindImage(back, kBlockPicture, BackgroundFrame());
  if (back.frame) canvas_->DrawImage(back, 0, 0, w, h, 0.0, 1.0);
  canvas_->SetTextColour(highlight_ ? 0x407382 : 0x415928, 1.0);
  canvas_->SetFont(12, style_ == 5 ? 700 : 400, kFace);
  // The three columns are centred at one eighth, one half and seven eighths of the width: 30, 120
  // and 210 on a canvas 240 wide.
  canvas_->DrawTextCentred(w / 8, h / 2, std::to_string(entry_.rank).c_str());
  canvas_->DrawTextCentred(w / 2, h / 2, entry_.nickname.c_str());
  canvas_->DrawTextCentred(7 * w / 8, h / 2, ScoreText().c_str());
  canvas_->Invalidate();
}

void MatchListBlock::SetHighlight(int flag) {
  highlight_ = flag;
  Draw();
}

int MatchListBlock::OnEvent(const EventRecord& record) {
  // Only the width follows the view; the height stays. The block must be redrawn because its
  // column centres derive from the width. A width of zero or less goes to the base class.
  if (record.messageId == kViewResizeEvent && canvas_ && record.param1 > 0) {
    canvas_->ResizeImage(static_cast<int>(record.param1), canvas_->GetImageHeight());
    canvas_->SetSize(static_cast<double>(record.param1), canvas_->GetImageHeight());
    Draw();
    return 1;
  }
  return InlineObject::OnEvent(record);
}

// ---------------------------------------------------------------- MatchListView

void MatchListView::CreateMenu() {
  // A second call keeps the existing menu.
  if (menu_) return;
  menu_ = CreateCanvas(102, 92, 0xFFFFFF);
  if (!menu_) return;
  menu_->DrawBorder(0xE7BFC8, 1);
  menu_->SetDepth(GetDepth() + 100);
  struct Item {
    const char* label;
    int32_t event;
    double dy;
  };
  // The offsets are the centres of rows 30 high below a one-pixel border: 1 + 15 = 16, then 46 and
  // 76, so the last row ends at 91 of 92.
  for (const Item& it : {Item{"查看详细", kDetails, 16}, Item{"呼叫玩家", kCall, 46}, Item{"复制玩家名", kCopyName, 76}}) {
    auto* b = new TextButton();
    // AddObject can report failure and still leave the button attached, so it is deleted only when
    // it is not attached.
    if (!AddObject(b) && !b->IsAttached()) {
      delete b;
      continue;
    }
    const EventRecord click = MakeEvent(GetId(), it.event);
    b->Create(it.label, 100, 30, 12, 0xFFFFFF, 0, &click);
    b->SetDepth(menu_->GetDepth() + 0.001);
    b->SetPosition(menu_->GetX(), menu_->GetTop() + it.dy);
    menu_->AddChild(b, LINK_PART);
    if (it.event == kCall) {
      b->SetName("BTN_MATCH_LIST_POPMENU_CALLPLAYER");
      call_ = b;
    }
  }
  menu_->Hide();
  selectedId_ = 0;
}

// Looks the block up anew on each call and gives null when nothing is selected or the id no longer
// leads to a block, so callers must check the result.
MatchListBlock* MatchListView::GetSelected() const {
  return selectedId_ ? dynamic_cast<MatchListBlock*>(FindObject(selectedId_)) : nullptr;
}

void MatchListView::Clear() {
  // The blocks go with the list, so the id that refers to one of them is dropped first.
  selectedId_ = 0;
  RichTextView::Clear();
}

void MatchListView::ResetStyle() {
  style_.colour = 0;
  style_.fontSize = 12;
  style_.flags &= ~(TN_BOLD | TN_ITALIC | TN_UNDERLINE);
  std::memset(style_.face, 0, sizeof style_.face);
  // The copy leaves out the terminating null; the memset before it supplies that, as long as the
  // name is shorter than the array.
  std::memcpy(style_.face, kFace, std::strlen(kFace));
}

void MatchListView::SelectBlock(MatchListBlock* block) {
  // Selecting the current block again does nothing, so the sound is not repeated.
  if (!block || block->GetId() == selectedId_) return;
  if (MatchListBlock* old = GetSelected()) old->SetHighlight(0);
  block->SetHighlight(1);
  selectedId_ = block->GetId();
  StartPlaySound("SndSelectBlock", 1);
}

void MatchListView::ShowMenu(int flag) {
  if (!menu_) return;
  if (flag) {
    MatchListBlock* b = GetSelected();
    // Puts the menu's right edge 20 pixels inside the view's, level with the selected block, or
    // with the view's own centre when there is none.
    menu_->SetPosition(GetRight() - menu_->GetWidth() / 2 - 20, b ? b->GetY() : GetY());
    menu_->Show();
    // A player without a chair (-1) cannot be called, so the button is enabled anew each time the
    // menu is shown.
    if (call_) call_->SetEnabled(b && GetSidePanelHost()->GetUserChair(b->GetUserId()) != -1 ? 1 : 0);
  } else {
    menu_->Hide();
  }
  menu_->Invalidate();
}

int MatchListView::OnEvent(const EventRecord& record) {
  SidePanelHost* host = GetSidePanelHost();
  // The blocks name themselves by id in param1: a rebuild may have gone.
  auto live = [&]() -> MatchListBlock* {
    return record.param1 ? dynamic_cast<MatchListBlock*>(FindObject(static_cast<int32_t>(record.param1))) : nullptr;
  };
  switch (record.messageId) {
    // A left press selects, closes the menu and requests the details at once. A block that is gone
    // is ignored, but the event still counts as handled.
    case MatchListBlock::kLeftDown:
      if (MatchListBlock* b = live()) {
        SelectBlock(b);
        ShowMenu(0);
        host->RequestPlayerDetails(b->GetUserId());
      }
      return 1;
    case MatchListBlock::kRightDown:
      if (MatchListBlock* b = live()) {
        SelectBlock(b);
        ShowMenu(1);
      }
      return 1;
    case kCopyName:
      if (MatchListBlock* b = GetSelected()) host->SetClipboardText(b->GetName());
      ShowMenu(0);
      return 1;
    case kCloseMenu: ShowMenu(0); return 1;
    case kDetails:
      // Hiding the menu leaves the selection alone, so the block can still be read afterwards.
      ShowMenu(0);
      if (MatchListBlock* b = GetSelected()) host->RequestPlayerDetails(b->GetUserId());
      return 1;
    case kCall: {
      MatchListBlock* b = GetSelected();
      if (b) {
        const int chair = host->GetUserChair(b->GetUserId());
        // The chair is asked for again because it may have changed since the menu was shown. The
        // room option also blocks the call, and the menu closes in either case.
        if (chair != -1 && !host->RoomOptionBit3()) {
          host->CallPlayer(b->GetUserId());
          host->ShowCallLocally(b->GetUserId(), chair);
        }
      }
      ShowMenu(0);
      return 1;
    }
    // Hovering changes the drawn highlight but not selectedId_, so the menu still acts on the
    // block last pressed.
    case MatchListBlock::kEnter:
      if (MatchListBlock* b = live()) b->SetHighlight(1);
      return 1;
    case MatchListBlock::kLeave:
      if (MatchListBlock* b = live()) b->SetHighlight(0);
      return 1;
    default: return RichTextView::OnEvent(record);
  }
}

// ---------------------------------------------------------------- SystemMatchListBar

int SystemMatchListBar::OnCreate() {
  SetName(kMatchListBarName);
  ImageInfo bar;
  FindImage(bar, kBarPicture, 0);
  // Without the bar picture nothing is built and the widget pointers stay null, which is why the
  // other methods test them before use.
  if (!bar.frame) {
    WriteRunLog("match list: the picture %s is missing", kBarPicture);
    if (GetCore()) GetCore()->SendMessage(1010, 1002, 0, 0);
    return 1;
  }
  body_ = CreateSprite(kBarPicture);
  if (!body_) return 1;
  body_->Show();
  SetBody(body_, LINK_PART);
  const double depth = GetDepth();
  // Gives null when the number object could not be attached; the bar then works without those
  // digits.
  auto digits = [&](const char* name, uint32_t flags) -> ImageNumber* {
    auto* n = new ImageNumber();
    if (!AddObject(n) && !n->IsAttached()) {
      delete n;
      return nullptr;
    }
    n->Create(name, flags);
    n->SetDepth(depth + 0.01);
    return n;
  };
  rank_ = digits("digitUserRank", 4);
  rest_ = digits("digitUserRest", 1);
  divider_ = CreateSprite("bitDivision");
  if (divider_) divider_->SetDepth(depth + 0.01);
  avatar_ = CreateCanvas(48, 48, kMagenta);
  const int32_t sub = FindObjectByName(kSubSystemName) ? FindObjectByName(kSubSystemName)->GetId() : 0;
  if (avatar_) {
    avatar_->SetDepth(depth + 0.01);
    // The user id is fixed in the handlers here, so all three triggers ask for the details of the
    // user known at creation.
    const int32_t own = GetSidePanelHost()->GetUserId();
    for (int32_t trigger : {EV_LBUTTON_DOWN, EV_RBUTTON_DOWN, EV_HOVER_DWELL})
      avatar_->AddHandler(trigger, sub, SP_PLAYER_DETAILS, own, 0);
    avatar_->SetInputEnabled(1);
  }
  auto* view = new MatchListView();
  if (AddObject(view) || view->IsAttached()) {
    view_ = view;
    // This size is provisional; Layout sets the real one from the bar's width.
    view_->Create(100, 50, kViewFlags, 0);
    view_->CreateMenu();
    view_->SetBackgroundColour(kMagenta);
    view_->Show();
    view_->SetMaxFontSize(30);
    view_->SetFontSize(12);
    view_->SetTextColour(0);
  } else {
    delete view;
  }
  title_ = CreateCanvas(bar.width, 40, kMagenta);
  if (title_) {
    title_->SetDepth(depth + 0.01);
    title_->Show();
  }
  clock_ = CreateCanvas(230, 20, kMagenta);
  if (clock_) {
    clock_->SetFont(12, 400, kFace);
    clock_->SetTextColour(kClockTextColour, 1.0);
    // The clock lies just above the title, which it overlaps and is linked to.
    clock_->SetDepth((title_ ? title_->GetDepth() : depth) + 0.0001);
    clock_->Show();
    if (title_) title_->AddChild(clock_, 0x18082);
  }
  Layout();
  return 1;
}

void SystemMatchListBar::Layout() {
  if (!body_) return;
  const double cx = GetX(), top = GetTop(), left = GetLeft();
  if (title_) title_->SetPosition(cx, top + 30);
  if (clock_) clock_->SetPosition(cx, top + 67);
  if (avatar_) {
    avatar_->Show();
    avatar_->SetPosition(left + 36, top + 120);
  }
  PlaceDigits();
  // The view is 168 high and centred 90 above the bottom, so it covers the range from 174 to 6
  // pixels above it, with 6 pixels free on each side. The width test keeps the size from going
  // negative.
  if (view_ && GetWidth() >= 12) {
    view_->SetPosition(cx, GetBottom() - 90);
    view_->SetSize(static_cast<int>(GetWidth()) - 12, kViewHeight);
    view_->SetDepth(GetDepth() + 10);
    view_->SetLineSpacing(0);
  }
  for (GameObject* o : std::initializer_list<GameObject*>{title_, clock_, avatar_, view_})
    if (o) o->Invalidate();
}

// Chooses between two arrangements by the state of the first entry alone: the rank by itself for
// -1, -2 and -4, otherwise rank, divider and remaining players side by side. Without entries all
// three are hidden.
void SystemMatchListBar::PlaceDigits() {
  const MatchStandings s = GetSidePanelHost()->GetMatchStandings();
  const double left = GetLeft(), top = GetTop();
  auto all = [&](bool show) {
    for (GameObject* o : std::initializer_list<GameObject*>{rank_, divider_, rest_})
      if (o) show ? o->Show() : o->Hide();
  };
  if (s.entries.empty()) {
    all(false);
    return;
  }
  const int state = s.entries[0].state;
  if (state == -1 || state == -2 || state == -4) {
    // Everything is hidden first, so a divider and a count from an earlier state do not stay
    // beside the single rank.
    all(false);
    if (rank_) {
      rank_->SetPosition(left + 180, top + 125);
      rank_->Show();
    }
    return;
  }
  if (rank_) rank_->SetPosition(left + 170, top + 115);
  if (divider_) divider_->SetPosition(left + 178, top + 125);
  if (rest_) rest_->SetPosition(left + 185, top + 127);
  all(true);
}

// The first entry has a style of its own, and the others alternate within one of two pairs. With
// the zone on and three qualifying, entries 0 to 4 get 5, 2, 1, 4 and 3.
int SystemMatchListBar::EntryStyle(int c, bool zone, int qualifying) {
  if (c == 0) return 5;
  if (zone && c < qualifying) return (c % 2) + 1;
  return (c % 2) + 3;
}

void SystemMatchListBar::RebuildList() {
  const MatchStandings s = GetSidePanelHost()->GetMatchStandings();
  // The old blocks go before anything else, so the list is emptied even when no players remain.
  if (view_) view_->Clear();
  if (s.remaining < 1) {
    for (GameObject* o : std::initializer_list<GameObject*>{rank_, divider_, rest_})
      if (o) o->Hide();
  } else {
    auto count = [](ImageNumber* n, int target) {
      if (!n) return;
      // The step is a fifth of the distance, rounded down: from 40 to 18 it is 22 / 5 = 4, and for
      // a distance below 5 it is 0.
      const int step = std::abs(target - n->GetValue()) / 5;
      n->CountTo(target, step, 0, nullptr);
    };
    if (!s.entries.empty()) count(rank_, s.entries[0].rank);
    count(rest_, s.remaining);
    PlaceDigits();
  }
  if (!view_) return;
  const int h = BlockHeight(*this);
  for (size_t c = 0; c < s.entries.size(); ++c) {
    auto* block = new MatchListBlock();
    if (!AddObject(block) && !block->IsAttached()) {
      delete block;
      // One block that cannot be added is left out; the styles of the later ones still follow
      // their place in the standings.
      continue;
    }
    block->Create(view_->GetId(), view_->GetTextWidth(), h, s.entries[c],
                  EntryStyle(static_cast<int>(c), s.qualifyingZone, s.qualifyingCount));
    view_->AppendObject(block);
  }
  view_->ScrollToTop();
  view_->UpdateScrollBars();
  if (CanvasObject* text = view_->GetCanvas()) text->DrawBorder(0, 5);
}

// Allows each byte a width of at most 16 and makes the font twice as high. On a canvas 300 wide,
// 10 bytes fit and give 32, while 20 bytes get 270 / 20 = 13 each and give 26. An empty title
// skips the division; w must be at least n + 30 for a height above zero.
int SystemMatchListBar::TitleFontHeight(size_t n, int w) {
  int k = 16;
  if (n > 0 && static_cast<int>(n) * 16 > w - 30) k = (w - 30) / static_cast<int>(n);
  return 2 * k;
}

void SystemMatchListBar::DrawTitle() {
  if (!title_) return;
  const std::string t = GetSidePanelHost()->GetMatchTitle();
  const int w = title_->GetImageWidth();
  title_->Clear();
  title_->SetTextColour(kTitleColour, 1.0);
  title_->SetFont(TitleFontHeight(t.size(), w), 700, kFace);
  title_->DrawTextCentred(w / 2, 15, t.c_str());
  title_->Invalidate();
}

void SystemMatchListBar::DrawAvatar() {
  if (!avatar_) return;
  SidePanelHost* host = GetSidePanelHost();
  avatar_->Clear();
  // Without an own seat record the image of character 0 is requested. When no name or picture is
  // found, the avatar stays cleared.
  const PLAYER_RECORD* own = host->SeatRecord(host->GetChairNo());
  const std::string name = host->GetCharacterImage(own ? own->characterId : 0, 2);
  ImageInfo picture;
  if (!name.empty()) FindImage(picture, name.c_str(), 0);
  if (picture.frame) avatar_->DrawImage(picture, 0, 0, 48, 48, 0.0, 1.0);
  avatar_->Invalidate();
}

void SystemMatchListBar::StartClock() {
  // Each tick adds a second, so an action left running beside the new one would make the clock run
  // twice as fast.
  if (clockAction_) StopAction(clockAction_);
  elapsed_ = 0;
  const EventRecord tick = MakeEvent(GetId(), kClockTick);
  clockAction_ = StartRepeatEvent(1000, -1, &tick);
}

void SystemMatchListBar::StopClock() {
  if (clockAction_) StopAction(clockAction_);
  // Zero marks that no action is running, so a repeated stop does nothing. The elapsed time and
  // the last text stay.
  clockAction_ = 0;
}

void SystemMatchListBar::ResumeClock() {
  const int32_t value = GetSidePanelHost()->GetMatchStandings().clockValue;
  // Only a negative value resumes the clock, and its magnitude is the seconds already elapsed: -75
  // sets 75, and the next tick shows 1 minute 16 seconds.
  if (value >= 0) return;
  if (clockAction_) StopAction(clockAction_);
  // The smallest 32-bit value has no positive counterpart, so it is capped instead of negated.
  elapsed_ = value == INT32_MIN ? INT32_MAX : -value;
  const EventRecord tick = MakeEvent(GetId(), kClockTick);
  clockAction_ = StartRepeatEvent(1000, -1, &tick);
}

// A negative game count selects the text without a game number. Otherwise the number shown is one
// more than the games played: 4 games and 3725 seconds give 05 and 01, 02, 05.
std::string SystemMatchListBar::ClockText(int games, int s) {
  if (games >= 0)
    return plat::FormatText(" <rgb=115,226,149>总第<rgb=198,255,10> %02d <rgb=115,226,149>局   比赛进行:"
                      "<rgb=198,255,10>%02d小时%02d分%02d秒",
                      games + 1, s / 3600, (s % 3600) / 60, s % 60);
  return plat::FormatText("           <rgb=115,226,149>比赛进行:<rgb=198,255,10>%02d小时%02d分%02d秒", s / 3600,
                    (s % 3600) / 60, s % 60);
}

void SystemMatchListBar::DrawClockText(const std::string& text) {
  // The text is stored even without a canvas, so GetClockText still returns the latest one.
  clockText_ = text;
  if (!clock_) return;
  clock_->Clear();
  clock_->DrawText(0, 4, text.c_str());
  clock_->SetTextColour(0x426E11, 1.0);
  clock_->DrawLine(74, 0, 74, 20);
  clock_->SetTextColour(0x2C4D09, 1.0);
  clock_->DrawLine(75, 0, 75, 20);
  // The two divider lines borrowed the text colour; it is put back because the next DrawText does
  // not set its own.
  clock_->SetTextColour(kClockTextColour, 1.0);
  clock_->Invalidate();
}

void SystemMatchListBar::TickClock() {
  // The count stops at the largest value instead of overflowing.
  if (elapsed_ < INT32_MAX) ++elapsed_;
  SidePanelHost* host = GetSidePanelHost();
  DrawClockText(ClockText(host->GetMatchGamesPlayed(host->GetUserId()), elapsed_));
}

void SystemMatchListBar::ShowSignupCount(int count) {
  // The count is drawn on the clock's canvas, so once the match has started it must not replace
  // the running time.
  if (GetSidePanelHost()->IsMatchStarted()) return;
  clockText_ = plat::FormatText("    <rgb=115,226,149>本场比赛当前<rgb=255,255,255> %d <rgb=115,226,149>人报名。", count);
  if (!clock_) return;
  clock_->Clear();
  clock_->DrawText(0, 4, clockText_.c_str());
  clock_->Invalidate();
}

int SystemMatchListBar::OnEvent(const EventRecord& record) {
  if (record.messageId == kClockTick) {
    TickClock();
    return 1;
  }
  return Control::OnEvent(record);
}
