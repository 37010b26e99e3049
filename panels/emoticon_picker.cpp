/*
 * Shows emoticons as a paged grid, previews the one under the pointer and sends the chosen code to
 * the side panel. Create must run first, since it makes the grid canvas; AddEmoticon then fills
 * the list and DrawPage paints the current page. OnEvent converts mouse positions to grid
 * coordinates for OnHover and Pick, which both find their entry through EntryAt, while the page
 * buttons post events back here that change page_ and redraw. lastHover_ remembers the cell last
 * handled and is reset when the page or the grid changes.
 */
#include "panels/emoticon_picker.h"

#include <algorithm>
#include <climits>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "panels/sub_system.h"
#include "platform/text.h"

const char* const kEmoticonIndexName = "表情索引.text";
const char* const kPreviousPagePicture = "cvf向前翻页";
const char* const kNextPagePicture = "cvf向后翻页";

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kMagenta = 0xFF00FF;
constexpr uint32_t kHighlightColour = 0xFF0000;
constexpr uint32_t kGridLineColour = 0xE1E1E1;
constexpr uint32_t kCodeColour = 0xFF0000;
// Parts that follow the grid's moves, redraws and hiding but show on their
// own.
constexpr uint32_t kFollowHide = 0x1180A2;
// Parts that follow the grid's moves and its showing and hiding.
constexpr uint32_t kFollowShowHide = 0x1980A2;

// The usual conversion: blanks, a sign, digits up to the first other
// character; saturates instead of overflowing.
int32_t ReadDecimal(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int64_t v = 0;
  // Capping after every digit keeps the next multiplication within 64 bits however long the number
  // is. 99999999999 ends as 2147483647, or -2147483647 with a minus sign.
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min<int64_t>(v * 10 + (s[i] - '0'), INT32_MAX);
  return static_cast<int32_t>(negative ? -v : v);
}

}  // namespace

// Entries are "name=value" pieces separated by "|". "ab01=5|x|ab02=7" gives "#ab01" with 5 and
// "#ab02" with 7; "x" has no "=" and is skipped. Names are taken as written, without trimming.
std::vector<EmoticonEntry> ParseEmoticonIndex(std::string_view text) {
  std::vector<EmoticonEntry> out;
  if (const size_t end = text.find('\0'); end != std::string_view::npos) text = text.substr(0, end);
  size_t start = 0;
  bool dropped = false;
  auto take = [&](std::string_view entry) {
    const size_t eq = entry.find('=');
    if (eq == std::string_view::npos) return;
    if (out.size() >= kMaxEmoticons) {
      dropped = true;
      return;
    }
    EmoticonEntry e;
    e.name = std::string(entry.substr(0, eq));
    e.code = "#" + e.name;
    e.value = ReadDecimal(entry.substr(eq + 1));
    out.push_back(std::move(e));
  };
  // "|" is split only between characters: a GBK trail byte may be 0x7C.
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (plat::IsGbkLead(c) && i + 1 < text.size()) {
      i += 2;
      continue;
    }
    if (c == '|') {
      take(text.substr(start, i - start));
      start = i + 1;
    }
    ++i;
  }
  // The last entry has no "|" behind it. If the text ends in "|", this piece is empty and is
  // skipped for lack of "=".
  take(text.substr(std::min(start, text.size())));
  if (dropped) WriteRunLog("emoticon index: more than %zu entries, the rest is not shown", kMaxEmoticons);
  return out;
}

// Needs grid_ for the depth and the parent link, so Create calls it after the canvases exist. The
// button gets no position here; DrawPage places it.
Button* EmoticonPicker::MakePageButton(const char* picture, int32_t eventId) {
  auto* button = new Button();
  if (!AddObject(button) && !button->IsAttached()) {
    delete button;
    return nullptr;
  }
  ImageInfo image;
  FindImage(image, picture, 0);
  const EventRecord click = MakeEvent(GetId(), eventId);
  button->Create(image, &click, 0, 4);
  button->SetDepth(grid_->GetDepth() + 0.2);
  button->ClearFlags(OBJ_PIXEL_HIT);
  grid_->AddChild(button, kFollowShowHide);
  return button;
}

void EmoticonPicker::Create(int columns, int rows, int cellSize, int margin) {
  if (columns <= 0 || rows <= 0 || cellSize <= 0 || margin < 0) return;
  // The pitch is the cell with its margin on both sides: 32 and 2 give 36, so 10 x 8 cells make a
  // canvas of 360 x 288.
  const int p = cellSize + 2 * margin;
  grid_ = CreateCanvas(columns * p, rows * p, kWhite);
  highlight_ = CreateCanvas(p, p, kMagenta);
  if (!grid_ || !highlight_) return;
  highlight_->DrawBorder(kHighlightColour, 1);
  highlight_->SetDepth(grid_->GetDepth() + 0.001);
  grid_->AddChild(highlight_, kFollowHide);
  previous_ = MakePageButton(kPreviousPagePicture, kPreviousPage);
  next_ = MakePageButton(kNextPagePicture, kNextPage);
  SetBody(grid_, LINK_PART);
  SetTopLayer();
  for (int32_t trigger : {EV_MOUSE_HOVER, EV_MOUSE_ENTER, EV_MOUSE_LEAVE, EV_LBUTTON_DOWN, EV_RBUTTON_DOWN})
    AddSelfHandler(trigger);
  columns_ = columns;
  rows_ = rows;
  cellSize_ = cellSize;
  margin_ = margin;
  // The grid has no room for an emoticon cell, so the picker hides itself.
  if (PerPage() <= 0) {
    pageCount_ = 0;
    Hide();
  }
}

// Appends without repainting; the caller runs DrawPage once the list is complete.
void EmoticonPicker::AddEmoticon(const std::string& name, const std::string& code, int32_t value) {
  entries_.push_back(EmoticonEntry{name, code, value});
}

void EmoticonPicker::DrawPage() {
  if (!grid_) return;
  const int p = Pitch(), c = columns_, r = rows_, per = PerPage();
  grid_->Clear();
  grid_->SetTextColour(kGridLineColour, 1.0);
  for (int k = 1; k < c; ++k) grid_->DrawLine(k * p, 0, k * p, r * p - 1);
  for (int k = 1; k < r; ++k) grid_->DrawLine(0, k * p, c * p - 1, k * p);
  if (per <= 0) {
    pageCount_ = 0;
    return;
  }
  // The added page gives an empty list one page, so the upper bound of the clamp below never falls
  // under 0. With 100 entries and 78 per page there are 2 pages.
  pageCount_ = static_cast<int>(entries_.size()) / per + 1;
  page_ = std::clamp(page_, 0, pageCount_ - 1);
  for (int j = 0; j < r; ++j) {
    for (int i = 0; i < c; ++i) {
      const int n = j * c + i;
      const double cx = GetLeft() + margin_ + i * p + p / 2;
      const double cy = GetTop() + margin_ + j * p + p / 2;
      if (n < per) {
        // The cell's place in the whole list: on page 1 with 78 per page, cell 3 shows entry 81.
        // Cells past the end of the list stay blank.
        const size_t k = static_cast<size_t>(page_) * per + n;
        if (k >= entries_.size()) continue;
        ImageInfo image;
        FindImage(image, (kEmoticonCellPrefix + entries_[k].name).c_str(), 0);
        if (image.frame) grid_->DrawImage(image, i * p + margin_, j * p + margin_, cellSize_, cellSize_, 0.0, 1.0);
      } else if (n == per && previous_) {
        previous_->SetPosition(cx, cy);
        previous_->SetEnabled(page_ != 0);
        previous_->Invalidate();
      } else if (n == per + 1 && next_) {
        next_->SetPosition(cx, cy);
        next_->SetEnabled(page_ != pageCount_ - 1);
        next_->Invalidate();
      }
    }
  }
  // Drawn last so that no picture covers the frame.
  grid_->DrawBorder(0, 1);
  grid_->Invalidate();
}

// Unlike Create, this accepts 0, which hides the picker and leaves the canvas at its old size. A
// later larger grid is drawn but not shown again; the caller has to call Show.
void EmoticonPicker::SetGrid(int columns, int rows) {
  if (!grid_ || columns < 0 || rows < 0) return;
  columns_ = columns;
  rows_ = rows;
  const int p = Pitch();
  if (columns > 0 && rows > 0) {
    grid_->ResizeImage(columns * p, rows * p);
    grid_->SetSize(columns * p, rows * p);
  }
  page_ = 0;
  lastHover_ = -1;
  if (PerPage() <= 0) {
    pageCount_ = 0;
    Hide();
    Invalidate();
    return;
  }
  DrawPage();
}

// Returns an index into entries_, or -1 outside the grid, on a page-button cell or on a blank
// cell. With pitch 36, 10 columns and 78 per page, the point (80, 40) is column 2, row 1, cell 12,
// which on page 1 is entry 90. In the last two -1 cases column and row are still filled in.
int EmoticonPicker::EntryAt(int x, int y, int* column, int* row) const {
  const int p = Pitch(), per = PerPage();
  if (p <= 0 || per <= 0 || x < 0 || y < 0) return -1;
  const int col = x / p, r = y / p;
  if (col >= columns_ || r >= rows_) return -1;
  if (column) *column = col;
  if (row) *row = r;
  const int n = r * columns_ + col;
  if (n >= per) return -1;
  const int64_t k = static_cast<int64_t>(page_) * per + n;
  return k < static_cast<int64_t>(entries_.size()) ? static_cast<int>(k) : -1;
}

void EmoticonPicker::OnHover(int x, int y) {
  if (!grid_ || !highlight_) return;
  const int p = Pitch(), per = PerPage();
  if (p <= 0 || per <= 0) return;
  // Integer division rounds towards zero, so -5 / 36 would give 0 and pass for the first cell;
  // negative positions are mapped to -1 instead.
  const int column = x >= 0 ? x / p : -1, row = y >= 0 ? y / p : -1;
  const int n = row * columns_ + column;
  const int k = page_ * per + n;
  // Moving within one cell ends here; otherwise every mouse move would restart the preview's
  // animation.
  if (k == lastHover_) return;
  lastHover_ = k;
  const int entry = EntryAt(x, y);
  const double cellX = GetLeft() + column * p + p / 2, cellY = GetTop() + row * p + p / 2;
  if (entry < 0) {
    highlight_->SetPosition(cellX, cellY);
    highlight_->Hide();
    highlight_->Invalidate();
    if (previewSprite_) StopActionsOf(previewSprite_->GetId());
    if (preview_) {
      preview_->Hide();
      preview_->Invalidate();
    }
    return;
  }
  const EmoticonEntry& e = entries_[static_cast<size_t>(entry)];
  highlight_->SetPosition(cellX, cellY);
  highlight_->SetDepth(grid_->GetDepth() + 0.1);
  highlight_->Show();
  highlight_->Invalidate();

  ImageInfo large;
  FindImage(large, (kEmoticonPrefix + e.name).c_str(), 0);
  // The preview is made on the first hover over an emoticon and reused afterwards. If the canvas
  // cannot be made, the highlight still shows and the next newly entered emoticon cell tries
  // again.
  if (!preview_) {
    preview_ = CreateCanvas(kPreviewSide, kPreviewSide, kWhite);
    if (!preview_) return;
    // The depth offsets from the grid fix the order of the parts: highlight 0.1, page buttons 0.2,
    // preview 0.25, its sprite 0.3.
    preview_->SetDepth(grid_->GetDepth() + 0.25);
    grid_->AddChild(preview_, kFollowHide);
    previewSprite_ = CreateSprite(nullptr);
    if (previewSprite_) {
      previewSprite_->SetImage(large, 1);
      previewSprite_->SetDepth(grid_->GetDepth() + 0.3);
      previewSprite_->SetPosition(preview_->GetX(), preview_->GetY());
      preview_->AddChild(previewSprite_, kFollowShowHide);
    }
  } else if (previewSprite_) {
    previewSprite_->SetImage(large, 1);
  }
  // Applied after either SetImage, so every emoticon is previewed at the same size.
  if (previewSprite_) previewSprite_->SetSize(kPreviewImageSide, kPreviewImageSide);
  preview_->Clear();
  preview_->SetFont(12, 400, kWidgetFace);
  preview_->SetTextColour(kCodeColour, 1.0);
  preview_->DrawText(2, 2, e.code.c_str());
  preview_->DrawBorder(0, 1);

  // In a corner away from the pointer.
  double px = GetLeft() + p, py = GetTop() + p;
  // The preview starts one pitch in from the top left. With the grid's left at 100, width 360 and
  // pitch 36, column 5 leaves px at 136, while column 1 moves it to 424. Grids narrower than three
  // columns move it down instead, for the first two rows.
  if (columns_ >= 3) {
    if (column < 3) px = GetRight() - p;
  } else if (row < 2) {
    py = GetBottom() - p;
  }
  preview_->SetPosition(px, py);
  if (previewSprite_) previewSprite_->SetPosition(px, py);
  preview_->Show();
  preview_->Invalidate();
  if (previewSprite_) {
    previewSprite_->Show();
    // The sprite is shared by all emoticons, so the previous animation is stopped before the new
    // one starts.
    StopActionsOf(previewSprite_->GetId());
    StartFrameAnimation(previewSprite_, 0, -1, 0, 0);
    previewSprite_->Invalidate();
  }
}

// A press that hits no emoticon leaves the grid open. The side panel is called directly, before
// the grid is hidden; code and point are locals, so a receiver that needs them after the call has
// to copy them. Without a side panel the grid still closes.
template <class PickEvent>
void EmoticonPicker::Pick(int x, int y) {
  const int entry = EntryAt(x, y);
  if (entry < 0) return;
  const std::string code = entries_[static_cast<size_t>(entry)].code;
  if (GameObject* sub = FindObjectByName(kSubSystemName)) {
    const IntPoint point{x, y};
    sub->OnEvent(PickEvent::Make(sub->GetId(), code.c_str(), &point));
  }
  if (highlight_) {
    highlight_->Hide();
    highlight_->Invalidate();
  }
  if (grid_) {
    grid_->Hide();
    grid_->Invalidate();
  }
}

void EmoticonPicker::OnLeftPick(int x, int y) { Pick<EmoticonLeftPick>(x, y); }
void EmoticonPicker::OnRightPick(int x, int y) { Pick<EmoticonRightPick>(x, y); }

// The preview's animation is stopped first, so that it does not run on while the picker is hidden.
void EmoticonPicker::Hide() {
  if (previewSprite_) StopActionsOf(previewSprite_->GetId());
  Control::Hide();
}

int EmoticonPicker::OnEvent(const EventRecord& record) {
  const auto* in = reinterpret_cast<const InputData*>(record.param2);
  auto local = [&](int& x, int& y) {
    // An event without input data becomes (-1, -1), which EntryAt rejects, so a press picks
    // nothing and a hover counts as outside the grid.
    x = in ? static_cast<int>(in->x - GetLeft()) : -1;
    y = in ? static_cast<int>(in->y - GetTop()) : -1;
  };
  int x = 0, y = 0;
  switch (record.messageId) {
    case EV_MOUSE_ENTER:
      return 1;
    case EV_MOUSE_LEAVE:
      if (highlight_) {
        highlight_->Hide();
        highlight_->Invalidate();
      }
      // Coming back to the same cell highlights it again.
      lastHover_ = -1;
      return 1;
    case EV_MOUSE_HOVER:
      local(x, y);
      OnHover(x, y);
      return 1;
    case EV_LBUTTON_DOWN:
      local(x, y);
      OnLeftPick(x, y);
      return 1;
    case EV_RBUTTON_DOWN:
      local(x, y);
      OnRightPick(x, y);
      return 1;
    case kPreviousPage:
      if (page_ > 0) --page_;
      lastHover_ = -1;
      DrawPage();
      return 1;
    case kNextPage:
      // On the last page the index stays put, so a click that still arrives cannot move page_ out
      // of range.
      if (page_ < pageCount_ - 1) ++page_;
      lastHover_ = -1;
      DrawPage();
      return 1;
    default:
      return Control::OnEvent(record);
  }
}
