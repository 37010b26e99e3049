/*
 * Shows the table's players and spectators as rows painted on one tall canvas, with a popup menu
 * for the chosen user. UserListBar keeps the columns and copies the host's seat and spectator
 * records into UserList, which paints them and turns mouse events into hover, selection and menu
 * commands. Scrolling does not repaint rows: the whole list object moves under a fixed clip
 * rectangle when a scroll bar reports a new position. CreateParts builds the list, header and
 * scroll bars and ends in Layout; later refreshes go through RebuildRows.
 */
#include "panels/user_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "engine/core/engine_utils.h"
#include "engine/core/game_core.h"
#include "engine/core/rect_scene.h"
#include "engine/widgets/markup_escape.h"
#include "frame/frame_events.h"
#include "panels/panel_popup_menu.h"
#include "panels/panel_scroll_bar.h"
#include "panels/input_bar.h"
#include "panels/side_panel_host.h"
#include "panels/sub_system.h"
#include "platform/text.h"

namespace {

// Ground colour of the canvases, also laid under a row before it is painted.
constexpr uint32_t kMagenta = 0xFF00FF;
constexpr const char* kRowPicture = "UserListBlock";
constexpr const char* kHeaderPicture = "SystemUserListBar";
constexpr const char* kDividerPicture = "SystemDivide";
constexpr const char* kCornerPicture = "滚动角";
constexpr const char* kLookOnPicture = "bit_LookOn";
// The seat and spectator scans run over these fixed numbers of slots, whatever the room's chair
// count; kHStep is the horizontal scroll step in pixels.
constexpr int kSeats = 8, kSpectators = 64, kHStep = 10;
constexpr uint32_t kMenuBack = 0xF0F0F0;
constexpr uint32_t kScrollLink = 0x180021;
constexpr uint32_t kPermissionColour = 2906200;

// Keeps at most n bytes; the extra byte of the buffer is for the closing NUL.
std::string Cut(const std::string& text, size_t n) {
  std::vector<char> out(n + 1, 0);
  TruncateText(text.c_str(), out.data(), n + 1);
  return std::string(out.data());
}

// A bar's position kept across new values: never beyond the new range's
// last page (a list that shrank shows its end, not a blank page).
double KeptPosition(const PanelScrollBar& bar, double page, double range) {
  // With a page of 200 and a range of 500 the last position is 300, so 350 becomes 300. A range of
  // 150 fits on the page and gives 0, which also keeps clamp from getting an upper bound below its
  // lower one.
  const double top = range - page;
  if (!(top > 0)) return 0;
  return std::clamp(bar.Position(), 0.0, top);
}

std::string Format(const char* format, int value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

// ---------------------------------------------------------------- UserList

int UserList::RowHeight() {
  // Gives 0 when the picture is missing; RowAtPoint tests for that before it divides.
  ImageInfo row;
  FindImage(row, kRowPicture, 0);
  return row.frame ? row.height : 0;
}

// A size of at least 1 by 1 is forced, since columns or pictures may be missing. Without a canvas
// no mouse handlers are set and DrawRow does nothing.
void UserList::Create(int width, int height) {
  canvas_ = CreateCanvas(std::max(1, width), std::max(1, height), kMagenta);
  if (!canvas_) return;
  canvas_->Show();
  SetBody(canvas_, LINK_PART);
  // The engine's mouse events come back to this object under its own ids, which OnEvent tells
  // apart.
  AddHandler(EV_LBUTTON_DOWN, GetId(), kLeftDown);
  AddHandler(EV_RBUTTON_DOWN, GetId(), kRightDown);
  AddHandler(EV_MOUSE_LEAVE, GetId(), kMouseLeft);
  AddHandler(EV_MOUSE_HOVER, GetId(), kMouseMoved);
}

void UserList::CreateMenu() {
  if (menu_) return;
  auto* menu = new PanelPopupMenu();
  // The menu is deleted only when the add failed and it is not attached either; an attached object
  // belongs to the scene and must stay.
  if (!AddObject(menu) && !menu->IsAttached()) {
    delete menu;
    return;
  }
  menu_ = menu;
  menu_->Create(162, 30, 12, kMenuBack);
  menu_->SetFocusable(1);
  menu_->SetDepth(GetDepth() + 100);
  // Each entry sends its event to this list, so a menu click arrives in OnEvent like a mouse
  // event.
  auto item = [&](const char* label, int32_t event, int bold) {
    const EventRecord click = MakeEvent(GetId(), event);
    menu_->AddItem(label, &click, 0, 0, bold);
  };
  // ShowMenu finds the entries by index, with separators not counted: 2, 3 and 4 are silver,
  // points and level, and 7 copies the name. An entry added or moved here shifts those indexes.
  // The empty labels are filled each time the menu opens for a row.
  item("", kInfoItem, 0);
  menu_->AddSeparator();
  item("查看详细", kShowDetails, 1);
  menu_->AddSeparator();
  item("", kInfoItem, 0);
  item("", kInfoItem, 0);
  item("", kInfoItem, 0);
  menu_->AddSeparator();
  item("允许旁观看牌", kToggleLookOn, 1);
  item("呼叫玩家", kCallPlayer, 1);
  item("复制玩家名", kCopyName, 1);
  menu_->Hide();
  selected_ = -1;
}

// Stores the index unchecked; both callers first make sure that the row holds a user.
void UserList::SelectRow(int index) {
  selected_ = index;
  StartPlaySound("SndSelectBlock", 1);
}

// With show 0 it only hides the menu and leaves selected_ alone, so the commands can close the
// menu first and still act on the row. A negative x or y places it at the list's right edge
// instead of at the pointer.
void UserList::ShowMenu(int show, int x, int y) {
  if (!menu_) return;
  if (!show) {
    menu_->Hide();
    menu_->Invalidate();
    return;
  }
  SidePanelHost* host = GetSidePanelHost();
  SetFocus(menu_->GetId());
  const double mw = menu_->GetWidth(), mh = menu_->GetHeight();
  if (x >= 0 && y >= 0) {
    // Positions are centres, so half the size is added, and one pixel more keeps the menu off the
    // pointer. For a width of 162 and x = 100 the centre is 182 and the left edge 101.
    double cx = static_cast<int>(x + (mw + 1) / 2 + 1), cy = static_cast<int>(y + (mh + 1) / 2 + 1);
    if (auto* sub = dynamic_cast<RectScene*>(FindObjectByName(kSubSystemName))) {
      IntRect r;
      sub->GetRect(r);
      // Pushed back inside the side panel at its right and bottom edges only; the menu opens
      // towards those two sides.
      if (r.right > 0 && cx + mw / 2 > r.right) cx = r.right - mw / 2;
      if (r.bottom > 0 && cy + mh / 2 > r.bottom) cy = r.bottom - mh / 2;
    }
    menu_->SetPosition(cx, cy);
  } else {
    menu_->SetPosition(GetRight() - 10, GetTop() + mh / 2);
  }
  menu_->Show();
  menu_->Invalidate();
  if (!ValidRow(selected_)) return;
  const PLAYER_RECORD& r = rows_[static_cast<size_t>(selected_)].record;
  if (MenuItem* name = menu_->GetItem(kMenuNameItem)) {
    ImageInfo icon;
    const std::string picture = host->GetCharacterImage(r.characterId, 1);
    if (!picture.empty()) FindImage(icon, picture.c_str(), 0);
    if (icon.frame) {
      icon.sourceY += 1;
      icon.height = std::min(icon.height - 1, 30);
    }
    name->SetIcon(icon);
    name->SetLabel(r.Nickname().c_str());
    name->Invalidate();
  }
  char text[64];
  if (MenuItem* i = menu_->GetItem(2)) {
    std::snprintf(text, sizeof text, "银子：%d两", r.silver);
    i->SetLabel(text);
  }
  if (MenuItem* i = menu_->GetItem(3)) {
    std::snprintf(text, sizeof text, "积分：%d分", r.points);
    i->SetLabel(text);
  }
  if (MenuItem* i = menu_->GetItem(4)) i->SetLabel(("级别：" + plat::FieldText(r.levelTitle, sizeof r.levelTitle)).c_str());
  const int32_t own = host->GetUserId();
  const int ownChair = host->GetUserChair(own);
  const int targetChair = host->GetUserChair(r.userId);
  const bool targetSpectator = host->IsSpectatorUser(r.userId);
  if (MenuItem* call = menu_->GetItem(kMenuCallItem)) {
    // A call needs a seated own user and a target with a chair: either another chair, or a
    // spectator at the own one. The own row has the own chair and is no spectator, so it stays
    // disabled.
    const bool enable = !host->IsLookOn() && targetChair != -1 &&
                        (targetChair != ownChair || (targetSpectator && r.chair == ownChair));
    call->SetEnabled(enable ? 1 : 0);
    call->Invalidate();
  }
  if (MenuItem* lookOn = menu_->GetItem(kMenuLookOnItem)) {
    // Permission concerns only a spectator at the own user's chair, and only while the own user is
    // playing.
    const bool applies = host->IsEntered() && !host->IsLookOn() && targetSpectator && r.chair == ownChair;
    // The label names what the click will do, not the present state: an allowed spectator shows
    // the forbidding text.
    lookOn->SetLabel(applies && IsLookOnAllowed(r.userId) ? "禁止旁观看牌" : "允许旁观看牌");
    lookOn->SetEnabled(applies ? 1 : 0);
    lookOn->Invalidate();
  }
  if (MenuItem* copy = menu_->GetItem(7)) copy->Invalidate();
}

void UserList::ClearRows() {
  rows_.clear();
  // Row indexes change with a rebuild, so the selection is dropped rather than left on another
  // user; a menu command then finds user id 0.
  selected_ = -1;
}

// Returns the new number of rows, not the index of the row.
int UserList::AddRow(const UserListRow& row) {
  rows_.push_back(row);
  return static_cast<int>(rows_.size());
}

void UserList::RedrawAll() {
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) DrawRow(i);
}

// Text of one cell by column id; an id without a case gives an empty cell.
std::string UserList::ColumnText(const UserListRow& row, int columnId) const {
  const PLAYER_RECORD& r = row.record;
  SidePanelHost* host = GetSidePanelHost();
  switch (columnId) {
    case 0: return r.Nickname();
    case 1: return Format("%d", r.points);
    case 2: return Format("%d", r.silver);
    case 3: return Cut(plat::FieldText(r.levelTitle, sizeof r.levelTitle), 10);
    case 4: return Cut(host->GetWealthTitle(r.silver), 10);
    case 5: {
      // Filled for spectators only: the name of the player in the chair they watch, or blank when
      // that seat has no record.
      if (!r.lookOn) return {};
      const PLAYER_RECORD* watched = host->SeatRecord(r.chair);
      return watched ? Cut(watched->Nickname(), 10) : std::string();
    }
    case 7: return Cut(r.Remark(), 12);
    // Values other than 0 and 1 leave the cell blank.
    case 8: return r.value68 == 1 ? "美女" : r.value68 == 0 ? "帅哥" : "";
    default: return {};
  }
}

void UserList::DrawRow(int index) {
  if (!canvas_ || !ValidRow(index)) return;
  const int h = RowHeight();
  const int y = index * h;
  const int w = canvas_->GetImageWidth();
  const UserListRow& row = rows_[static_cast<size_t>(index)];
  // The row is first covered with the ground colour, so the text painted before does not show
  // through.
  canvas_->SetTextColour(kMagenta, 1.0);
  canvas_->DrawRect(0, y, w - 1, y + h - 1, 1);
  SidePanelHost* host = GetSidePanelHost();
  canvas_->SetTextColour(host->GetPlayerViewTextColor(), 1.0);
  ImageInfo back;
  // Frame 0 marks a selected or hovered row. Otherwise the frames alternate: zebra 1 gives frame 2
  // and zebra 2 gives frame 1.
  FindImage(back, kRowPicture, (row.selected || row.hover) ? 0 : (row.zebra % 2) + 1);
  if (back.frame) canvas_->DrawImage(back, 0, y, w, h, 0.0, 1.0);
  // Filler rows have user id 0 and get the background only.
  if (row.record.userId != 0 && columns_) {
    // The own user's row is set in bold.
    canvas_->SetFont(12, row.record.userId == host->GetUserId() ? 700 : 400, "宋体");
    int x = 0;
    for (const UserListColumn& c : *columns_) {
      if (c.id == 0) {
        ImageInfo picture;
        if (row.record.lookOn) {
          FindImage(picture, kLookOnPicture, 0);
          // The mark keeps its size and is centred in a box of 32 by 30: a picture of 16 by 16
          // starts 8 right of and 7 below the box's corner. A portrait is stretched to 32 by 30
          // instead.
          if (picture.frame)
            canvas_->DrawImage(picture, x + 1 + (32 - picture.width) / 2, y + 3 + (30 - picture.height) / 2,
                               picture.width, picture.height, 0.0, 1.0);
        } else {
          const std::string name = host->GetCharacterImage(row.record.characterId, 1);
          if (!name.empty()) FindImage(picture, name.c_str(), 0);
          if (picture.frame) canvas_->DrawImage(picture, x + 1, y + 1, 32, 30, 0.0, 1.0);
        }
        canvas_->DrawText(x + 34, y + 12, row.record.Nickname().c_str());
      } else {
        const std::string text = ColumnText(row, c.id);
        if (!text.empty()) canvas_->DrawText(x + 4, y + 12, text.c_str());
      }
      // Advances for empty cells too, or later columns would slide out from under their titles.
      x += c.width;
    }
  }
  canvas_->Invalidate();
}

void UserList::Resize(int width, int height) {
  if (!canvas_ || width < 1 || height < 1) return;
  // Compared before the image is resized, as afterwards the sizes would always match. An unchanged
  // canvas is not cleared, because DrawRow covers each row's ground itself.
  const bool same = canvas_->GetImageWidth() == width && canvas_->GetImageHeight() == height;
  canvas_->ResizeImage(width, height);
  canvas_->SetSize(width, height);
  if (!same) canvas_->Clear();
}

// Gives -1 outside the visible list, but the result is not checked against the number of rows;
// callers do that through ValidRow or GetRowUserId.
int UserList::RowAtPoint(int x, int y) {
  IntRect clip;
  GetClipRect(clip);
  const int h = RowHeight();
  if (h <= 0) return -1;
  // The list is usually larger than its window, so parts scrolled under the header or the scroll
  // bars must not take clicks.
  if (!clip.IsEmpty() && !clip.Contains(x, y)) return -1;
  if (x < GetLeft() || x >= GetRight() || y < GetTop() || y >= GetBottom()) return -1;
  // With the top at 100 and rows 32 high, y = 170 gives 70 / 32, row 2.
  return static_cast<int>((y - GetTop()) / h);
}

std::string UserList::GetRowName(int i) const { return ValidRow(i) ? rows_[static_cast<size_t>(i)].record.Nickname() : ""; }
// Returns 0 for an index out of range just as for a filler row, so one test against 0 covers both.
int32_t UserList::GetRowUserId(int i) const { return ValidRow(i) ? rows_[static_cast<size_t>(i)].record.userId : 0; }
int32_t UserList::GetRowPortrait(int i) const {
  return ValidRow(i) ? rows_[static_cast<size_t>(i)].record.characterId : 0;
}
int32_t UserList::GetRowSilver(int i) const { return ValidRow(i) ? rows_[static_cast<size_t>(i)].record.silver : 0; }
int32_t UserList::GetRowPoints(int i) const { return ValidRow(i) ? rows_[static_cast<size_t>(i)].record.points : 0; }
std::string UserList::GetRowLevel(int i) const {
  if (!ValidRow(i)) return "";
  const PLAYER_RECORD& r = rows_[static_cast<size_t>(i)].record;
  return plat::FieldText(r.levelTitle, sizeof r.levelTitle);
}

void UserList::MoveHover(int index) {
  // Over a filler row or outside the list the highlight stays where it was; kMouseLeft removes it.
  // Moves within the same row repaint nothing.
  if (!ValidRow(index) || index == hover_ || GetRowUserId(index) <= 0) return;
  if (ValidRow(hover_)) {
    rows_[static_cast<size_t>(hover_)].hover = 0;
    DrawRow(hover_);
  }
  hover_ = index;
  rows_[static_cast<size_t>(index)].hover = 1;
  DrawRow(index);
}

void UserList::CopyName() {
  ShowMenu(0, 0, 0);
  if (!ValidRow(selected_) || GetRowUserId(selected_) == 0) return;
  GetSidePanelHost()->SetClipboardText(GetRowName(selected_));
}

void UserList::CallPlayer() {
  ShowMenu(0, 0, 0);
  SidePanelHost* host = GetSidePanelHost();
  const int32_t u = GetRowUserId(selected_);
  if (u <= 0) return;
  const int chair = host->GetUserChair(u);
  // In rooms with option bit 3 no call is made, even though the menu entry may be enabled.
  if (chair == -1 || host->RoomOptionBit3()) return;
  StartPlaySound("SndFa", 1);
  host->CallPlayer(u);
  // Shows the call on this side as well, after the request has gone to the host.
  host->ShowCallLocally(u, chair);
}

void UserList::ToggleLookOn() {
  ShowMenu(0, 0, 0);
  SidePanelHost* host = GetSidePanelHost();
  const int32_t u = GetRowUserId(selected_);
  if (u <= 0 || !host->IsSpectatorUser(u)) return;
  const bool allow = !IsLookOnAllowed(u);
  // The local set changes only once the host has taken the request, so after a failure the menu
  // label still shows the old permission.
  if (!host->SetLookOnAllowed(u, allow ? 1 : 0)) {
    WriteRunLog("user list: the look-on permission request for %d failed", u);
    return;
  }
  if (allow)
    lookOnAllowed_.insert(u);
  else
    lookOnAllowed_.erase(u);
  host->AppendChatLine(plat::FormatText(" <c=%d>%s%s%s看牌 \r\n", kPermissionColour,
                                  EscapeMarkup(host->GetUserName(host->GetUserId())).c_str(),
                                  allow ? "允许" : "禁止", EscapeMarkup(host->GetUserName(u)).c_str()));
}

int UserList::OnEvent(const EventRecord& record) {
  // Read as mouse data only by the mouse cases; the menu commands do not touch it.
  const auto* in = reinterpret_cast<const InputData*>(record.param2);
  switch (record.messageId) {
    case kLeftDown: {
      const int i = in ? RowAtPoint(in->x, in->y) : -1;
      // No mouse data, a point outside and a filler row all end here as user id 0.
      if (GetRowUserId(i) == 0) return 1;
      SelectRow(i);
      ShowMenu(0, 0, 0);
      // A click on a row starts a line addressed to that user in the input bar.
      if (auto* bar = dynamic_cast<SystemInputBar*>(FindObjectByName(kInputBarName)))
        bar->InsertText(GetRowName(i) + "，");
      return 1;
    }
    case kRightDown: {
      const int i = in ? RowAtPoint(in->x, in->y) : -1;
      if (GetRowUserId(i) == 0) return 1;
      SelectRow(i);
      // The mouse data cannot be null here: without it the row would be -1 and the case has
      // already returned.
      ShowMenu(1, in->x, in->y);
      return 1;
    }
    case kCopyName: CopyName(); return 1;
    case kCloseMenu: ShowMenu(0, 0, 0); return 1;
    case kShowDetails:
      ShowMenu(0, 0, 0);
      if (GetRowUserId(selected_) > 0) GetSidePanelHost()->ShowPlayerCardAtCursor(GetRowUserId(selected_));
      return 1;
    case kCallPlayer: CallPlayer(); return 1;
    case kReserved: return 1;
    case kMouseLeft:
      if (ValidRow(hover_)) {
        rows_[static_cast<size_t>(hover_)].hover = 0;
        DrawRow(hover_);
      }
      hover_ = -1;
      return 1;
    case kInfoItem:
      // The information entries have no action of their own; a click on one just closes the menu.
      if (menu_ && menu_->IsVisible()) ShowMenu(0, 0, 0);
      return 1;
    case kMouseMoved:
      if (in) MoveHover(RowAtPoint(in->x, in->y));
      return 1;
    case kToggleLookOn: ToggleLookOn(); return 1;
    default: return Control::OnEvent(record);
  }
}

// ---------------------------------------------------------------- UserListBar

int UserListBar::OnCreate() {
  SetName(kUserListBarName);
  return 1;
}

int UserListBar::HeaderHeight() {
  ImageInfo i;
  FindImage(i, kHeaderPicture, 0);
  return i.frame ? i.height : 0;
}

int UserListBar::RowHeight() {
  ImageInfo i;
  FindImage(i, kRowPicture, 0);
  return i.frame ? i.height : 0;
}

// The running sum of widths sizes the canvases, so columns have to come in through here.
int UserListBar::AddColumnRecord(const UserListColumn& column) {
  columns_.push_back(column);
  totalWidth_ += column.width;
  return static_cast<int>(columns_.size());
}

int UserListBar::AddColumn(int32_t id, int32_t width, const std::string& title, int32_t a, int32_t b, int32_t c) {
  return AddColumnRecord(UserListColumn{id, width, title, a, b, c});
}

int UserListBar::GetRowCount() const {
  SidePanelHost* host = GetSidePanelHost();
  int people = 0;
  for (int c = 0; c < kSeats; ++c)
    if (host->IsSeatOccupied(c)) ++people;
  for (int s = 0; s < kSpectators; ++s)
    if (const PLAYER_RECORD* r = host->SpectatorRecord(s); r && r->userId != 0) ++people;
  // At least three rows more than there are chairs: with 4 chairs, 5 people give 7 rows and 9
  // people give 9. RebuildRows fills up to the same minimum.
  return std::max(people, host->GetChairCount() + 3);
}

void UserListBar::CreateParts() {
  ImageInfo headerImage;
  FindImage(headerImage, kHeaderPicture, 0);
  // Returns with list_ still null; PlaceBars, RebuildRows and ScrollTo test for that.
  if (!headerImage.frame) {
    WriteRunLog("user list: the picture %s is missing", kHeaderPicture);
    if (GetCore()) GetCore()->SendMessage(1010, 1002, 0, 0);
    return;
  }
  const double depth = GetDepth();
  auto* list = new UserList();
  if (!AddObject(list) && !list->IsAttached()) {
    delete list;
    return;
  }
  list_ = list;
  list_->Create(std::max(1, totalWidth_), std::max(1, RowHeight() * GetRowCount()));
  // The list keeps a pointer to the bar's own vector, so the bar must outlive it; columns added
  // later are seen at the next drawing.
  list_->SetColumns(&columns_);
  list_->CreateMenu();
  list_->SetDepth(depth + 0.005);
  list_->Show();
  list_->Invalidate();

  header_ = CreateCanvas(std::max(1, totalWidth_), headerImage.height, kMagenta);
  if (header_) {
    header_->SetDepth(depth + 0.005);
    header_->Show();
    header_->SetFocusable(1);
    header_->AddHandler(EV_WHEEL_UP, GetId(), EV_SCROLL_UP);
    header_->AddHandler(EV_WHEEL_DOWN, GetId(), EV_SCROLL_DOWN);
    header_->Invalidate();
  }
  auto makeBar = [&](int vertical) -> PanelScrollBar* {
    auto* bar = new PanelScrollBar();
    if (!AddObject(bar) && !bar->IsAttached()) {
      delete bar;
      return nullptr;
    }
    ImageInfo skin;
    const int var = vertical ? PanelScrollBar::kVerticalSkinVar : PanelScrollBar::kHorizontalSkinVar;
    const char* name = GetStringVar(var);
    if (name && *name) FindImage(skin, name, 0);
    // The skin decides the thickness, 16 without one. The length of 100 is provisional until
    // PlaceBars sets the real one.
    const int thick = skin.frame ? (vertical ? skin.width : skin.height) : 16;
    bar->Create(GetId(), vertical ? thick : 100, vertical ? 100 : thick, vertical);
    bar->SkinFromStringVars();
    list_->AddChild(bar, kScrollLink);
    return bar;
  };
  hBar_ = makeBar(0);
  vBar_ = makeBar(1);
  list_->Show();
  list_->Invalidate();
  // Measured after both scroll bars exist, since their thickness sizes the header's end piece and
  // the corner.
  const int vw = vBar_ ? static_cast<int>(vBar_->GetWidth()) : 0;
  const int hh = hBar_ ? static_cast<int>(hBar_->GetHeight()) : 0;
  headerEnd_ = CreateCanvas(std::max(1, vw), headerImage.height, kMagenta);
  corner_ = CreateCanvas(std::max(1, vw), std::max(1, hh), kMagenta);
  for (CanvasObject* c : {headerEnd_, corner_}) {
    if (!c) continue;
    c->SetDepth(depth + 0.001);
    c->Show();
    c->Invalidate();
  }
  // The wheel goes to the object with the focus: a click on the list gives
  // it the focus, as one on the header does.
  list_->SetFocusable(1);
  list_->AddHandler(EV_WHEEL_UP, GetId(), EV_SCROLL_UP);
  list_->AddHandler(EV_WHEEL_DOWN, GetId(), EV_SCROLL_DOWN);
  Layout();
}

void UserListBar::DrawHeader() { DrawHeaderTitles(400); }

void UserListBar::DrawHeaderTitles(int titleWeight) {
  ImageInfo back, divider;
  FindImage(back, kHeaderPicture, 0);
  FindImage(divider, kDividerPicture, 0);
  SidePanelHost* host = GetSidePanelHost();
  if (header_) {
    header_->Clear();
    if (back.frame) header_->DrawImage(back, 0, 0, header_->GetImageWidth(), back.height, 0.0, 1.0);
    header_->SetTextColour(host->GetPlayerViewHeaderColor(), 1.0);
    header_->SetFont(12, titleWeight, "宋体");
    int x = 0;
    bool first = true;
    for (const UserListColumn& c : columns_) {
      // The first column has no divider, and its title starts one pixel further left.
      if (first) {
        header_->DrawText(x + 3, 3, c.title.c_str());
      } else {
        if (divider.frame) header_->DrawImage(divider, x, 2, divider.width, divider.height, 0.0, 1.0);
        header_->DrawText(x + 4, 3, c.title.c_str());
      }
      first = false;
      x += c.width;
    }
    header_->Invalidate();
  }
  // Fills the stretch of header above the vertical scroll bar, which does not move with the
  // columns.
  if (headerEnd_) {
    headerEnd_->Clear();
    if (back.frame) headerEnd_->DrawImage(back, 0, 0, headerEnd_->GetImageWidth(), back.height, 0.0, 1.0);
    headerEnd_->Invalidate();
  }
  if (corner_) {
    ImageInfo corner;
    FindImage(corner, kCornerPicture, 0);
    corner_->Clear();
    if (corner.frame) corner_->DrawImage(corner, 0, 0, corner_->GetImageWidth(), corner_->GetImageHeight(), 0.0, 1.0);
    corner_->Invalidate();
  }
}

void UserListBar::PlaceBars() {
  if (!list_) return;
  const double left = GetLeft(), top = GetTop(), right = GetRight(), bottom = GetBottom();
  const int hh = HeaderHeight();
  const int vw = vBar_ ? static_cast<int>(vBar_->GetWidth()) : 0;
  const int hbh = hBar_ ? static_cast<int>(hBar_->GetHeight()) : 0;
  // The window for the rows: below the header, left of the vertical bar and above the horizontal
  // one.
  list_->SetClipRect(static_cast<int>(left), static_cast<int>(top + hh), static_cast<int>(right - vw),
                     static_cast<int>(bottom - hbh));
  if (hBar_) {
    const int length = static_cast<int>(GetWidth()) - vw;
    // A panel too small for the bar gives a length of zero or less; the bar then keeps its last
    // size.
    if (length > 0) hBar_->SetSize(length, hbh);
    hBar_->SetPosition(left + length / 2.0, bottom - hbh / 2.0);
    // The page is the visible length and the range the whole list, so the largest position is the
    // part that does not fit.
    hBar_->SetValues(KeptPosition(*hBar_, length, list_->GetWidth()), length, list_->GetWidth());
    // The callers have just put the list at its unscrolled place; reporting the kept position
    // moves it back to where the user had scrolled.
    hBar_->Report();
  }
  if (vBar_) {
    const int length = static_cast<int>(GetHeight()) - hh - hbh;
    if (length > 0) vBar_->SetSize(vw, length);
    vBar_->SetPosition(right - vw / 2.0, top + hh + length / 2.0);
    vBar_->SetValues(KeptPosition(*vBar_, length, list_->GetHeight()), length, list_->GetHeight());
    vBar_->Report();
  }
}

void UserListBar::Layout() {
  if (GetWidth() < 0) return;
  const double left = GetLeft(), top = GetTop(), right = GetRight(), bottom = GetBottom();
  const int hh = HeaderHeight();
  const double endWidth = headerEnd_ ? headerEnd_->GetWidth() : 0;
  // Widens the last column's ground until the rows fill the bar: 300 wide with an end piece of 16
  // and columns of 250 gives 284. The width is not reduced again when the bar gets narrower.
  if (GetWidth() - endWidth > totalWidth_) {
    totalWidth_ = static_cast<int>(GetWidth() - endWidth);
    if (header_) {
      header_->ResizeImage(totalWidth_, std::max(1, hh));
      header_->SetSize(totalWidth_, hh);
    }
  }
  if (header_) {
    header_->SetClipRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                         static_cast<int>(top + hh));
    header_->SetPosition(left + header_->GetWidth() / 2, top + hh / 2.0);
  }
  if (headerEnd_) headerEnd_->SetPosition(right - headerEnd_->GetWidth() / 2, top + headerEnd_->GetHeight() / 2);
  if (list_) list_->SetPosition(left + list_->GetWidth() / 2, top + hh + list_->GetHeight() / 2);
  PlaceBars();
  if (corner_) corner_->SetPosition(right - corner_->GetWidth() / 2, bottom - corner_->GetHeight() / 2);
  // Comes after the resizing above, so the background is painted over the full new width;
  // RebuildRows then resizes the list to match.
  DrawHeader();
  RebuildRows();
}

// Order on screen is seats, spectators, then filler rows. Records are copied, so the list shows
// the state of this moment until the next rebuild.
void UserListBar::RebuildRows() {
  if (!list_) return;
  SidePanelHost* host = GetSidePanelHost();
  list_->ClearRows();
  int n = 0;
  auto add = [&](const PLAYER_RECORD* r) {
    UserListRow row;
    if (r) row.record = *r;
    row.zebra = (n % 2) + 1;
    list_->AddRow(row);
    ++n;
  };
  // With option bit 3 a seated user sees only the own record among the seats, while someone
  // looking on sees them all. Spectators are listed in both cases.
  const bool ownOnly = host->RoomOptionBit3() && !host->IsLookOn();
  for (int c = 0; c < kSeats; ++c) {
    if (!host->IsSeatOccupied(c)) continue;
    const PLAYER_RECORD* r = host->SeatRecord(c);
    if (!r || (ownOnly && r->userId != host->GetUserId())) continue;
    add(r);
  }
  for (int s = 0; s < kSpectators; ++s)
    if (const PLAYER_RECORD* r = host->SpectatorRecord(s); r && r->userId != 0) add(r);
  while (n < host->GetChairCount() + 3) add(nullptr);
  const int h = RowHeight();
  // The canvas must have its new height before RedrawAll, because row i is painted at i times the
  // row height.
  list_->Resize(std::max(1, totalWidth_), std::max(1, h * n));
  list_->SetPosition(GetLeft() + list_->GetWidth() / 2, GetTop() + HeaderHeight() + list_->GetHeight() / 2);
  PlaceBars();
  list_->RedrawAll();
}

void UserListBar::ScrollTo(PanelScrollBar* bar, bool vertical) {
  if (!list_ || !bar) return;
  if (vertical) {
    // The list's top edge lies at the header's lower edge minus the position, so position 64 hides
    // the first 64 pixels; half the height turns the edge into a centre.
    list_->SetPosition(list_->GetX(), GetTop() + HeaderHeight() - bar->Position() + list_->GetHeight() / 2);
  } else {
    const double x = GetLeft() - bar->Position();
    list_->SetPosition(x + list_->GetWidth() / 2, list_->GetY());
    // Moves sideways with the list so that titles stay above their columns; vertical scrolling
    // leaves it in place.
    if (header_) {
      header_->SetPosition(x + header_->GetWidth() / 2, header_->GetY());
      header_->Invalidate();
    }
  }
  list_->Invalidate();
}

void UserListBar::StepLeft() {
  if (!hBar_) return;
  // Page and range are handed back unchanged; only the position moves, stopping at 0.
  hBar_->SetValues(std::max(0.0, hBar_->Position() - kHStep), hBar_->Page(), hBar_->Range());
  hBar_->Report();
}
void UserListBar::StepRight() {
  if (!hBar_) return;
  // Stops at the bar's largest position, so no blank space appears beyond the last column.
  hBar_->SetValues(std::min<double>(hBar_->GetMaxPosition(), hBar_->Position() + kHStep), hBar_->Page(),
                   hBar_->Range());
  hBar_->Report();
}
void UserListBar::StepUp() {
  if (!vBar_) return;
  // One step is one row, for the wheel too, as the wheel events are mapped to the scroll events in
  // CreateParts.
  vBar_->SetValues(std::max(0.0, vBar_->Position() - RowHeight()), vBar_->Page(), vBar_->Range());
  vBar_->Report();
}
void UserListBar::StepDown() {
  if (!vBar_) return;
  vBar_->SetValues(std::min<double>(vBar_->GetMaxPosition(), vBar_->Position() + RowHeight()), vBar_->Page(),
                   vBar_->Range());
  vBar_->Report();
}

int UserListBar::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    // A nonzero param2 means the vertical bar, zero the horizontal one.
    case EV_SCROLL_CHANGED: ScrollTo(record.param2 ? vBar_ : hBar_, record.param2 != 0); return 1;
    case EV_SCROLL_RIGHT: StepRight(); return 1;
    case EV_SCROLL_LEFT: StepLeft(); return 1;
    case EV_SCROLL_UP: StepUp(); return 1;
    case EV_SCROLL_DOWN: StepDown(); return 1;
    case FE_USERLIST_REFRESH: RebuildRows(); return 1;
    case FE_USERLIST_RESET:
      // Forgets the permissions given so far and then passes the event on; the rows are not
      // rebuilt here.
      if (list_) list_->ClearLookOnAllowed();
      return Control::OnEvent(record);
    default: return Control::OnEvent(record);
  }
}
