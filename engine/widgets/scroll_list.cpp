/*
 * Rows draw a striped background and a label, while the list above them keeps the selection and
 * the layout. A press on a row's background goes straight to the list with the row's id; SelectRow
 * then switches the old row off and the new one on, copies the rows' heights into their text
 * nodes, lays out again and scrolls. A row needs Create before its index is set, because the frame
 * is shown on the sprite made there. The selection is stored as an object id and looked up anew,
 * so a deleted row reads as no selection.
 */
#include "engine/widgets/scroll_list.h"

#include <algorithm>
#include <cstring>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/scroll_bar.h"

namespace {

constexpr uint32_t kDetailLink = 0x11c0a3;
constexpr uint32_t kBarLink = 0x190a3;
constexpr uint32_t kTransparent = 0xff00ff;
constexpr double kAbove = 1e-7;
constexpr int kLabelFontVar = 6;
constexpr int kHoverFrame = 3;
constexpr int kSelectedFrame = 4;

}  // namespace

// ---------------------------------------------------------------- ListRow

void ListRow::Create(int32_t listId, const ImageInfo& backgroundRef, int width, int height) {
  listId_ = listId;
  background_ = CreateSprite(nullptr);
  // Without a background the row gets no body, label or handlers, and the frame and label methods
  // return early.
  if (!background_) return;
  background_->SetImage(backgroundRef, 1);
  background_->SetSize(width, height);
  body_ = background_;
  SetBody(background_, kWidgetLinkFlags);
  label_ = CreateCanvas(width, height, kTransparent);
  if (label_) {
    label_->SetPosition(background_->GetX(), background_->GetY());
    label_->SetDepth(background_->GetDepth() + kAbove);
    background_->AddChild(label_, kWidgetLinkFlags);
  }
  background_->AddHandler(EV_MOUSE_ENTER, GetId(), EV_MOUSE_ENTER);
  background_->AddHandler(EV_MOUSE_LEAVE, GetId(), EV_MOUSE_LEAVE);
  // The press names the row by id: the row may be gone when it arrives.
  background_->AddHandler(EV_LBUTTON_DOWN, listId_, kRowPressedEvent, GetId(), 0);
}

void ListRow::SetData(const void* data, size_t length) {
  data_.clear();
  // A non-null pointer with length 0 still counts as data, so such a row may get a detail when
  // selected.
  hasData_ = data != nullptr;
  if (data && length) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    data_.assign(bytes, bytes + length);
  }
}

int ListRow::GetFrame() const {
  if (!background_) return -1;
  ImageInfo info;
  background_->GetImageRef(info);
  return info.frameIndex;
}

void ListRow::ShowBackgroundFrame(int n) {
  if (!background_) return;
  background_->SetFrame(n);
  background_->Invalidate();
}

void ListRow::OnHover() {
  if (!selected_) ShowBackgroundFrame(kHoverFrame);
}

void ListRow::OnLeave() {
  if (!selected_) SetIndex(index_);
}

void ListRow::ShowSelectedFrame() { ShowBackgroundFrame(kSelectedFrame); }

void ListRow::SetIndex(int n) {
  index_ = n;
  // The second remainder keeps the stripe at 0 or 1 for negative n: -3 % 2 is -1, adding 2 gives
  // 1, and 1 % 2 is 1.
  ShowBackgroundFrame(selected_ ? kSelectedFrame : ((n % 2) + 2) % 2);
}

void ListRow::DrawLabel(const char* text, uint32_t colour, int fontSize) {
  if (!label_) return;
  const int size = fontSize != 0 ? fontSize : GetIntVar(kLabelFontVar);
  if (colour != kTransparent) label_->SetTextColour(colour, 1.0);
  label_->SetFont(size, 400, "宋体");
  label_->Clear();
  if (text)
    label_->DrawTextCentred(static_cast<int>(label_->GetWidth() / 2), static_cast<int>(label_->GetHeight() / 2),
                            text);
  label_->Invalidate();
}

// Changes only this row's state and what GetHeightInt returns; ScrollList::SelectRow switches the
// other row off and redoes the layout. Deselecting hides the detail and keeps the object, so
// CreateDetail runs again only if it left detail_ null.
void ListRow::SetSelected(int flag) {
  if (!flag) {
    selected_ = 0;
    if (detail_) {
      detail_->Hide();
      detail_->Invalidate();
    }
    SetIndex(index_);
    return;
  }
  selected_ = flag;
  if (!hasData_) {
    // Selected, but a row without data never gets a detail.
    SetIndex(index_);
    return;
  }
  if (!detail_) {
    CreateDetail();
    if (detail_ && background_) background_->AddChild(detail_, kDetailLink);
  }
  SetIndex(index_);
  OnSelectedLayout();
  if (detail_) {
    detail_->Show();
    detail_->Invalidate();
  }
}

int ListRow::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    case EV_MOUSE_ENTER:
      OnHover();
      return 1;
    case EV_MOUSE_LEAVE:
      OnLeave();
      return 1;
    case EV_CLICK:
      ShowSelectedFrame();
      return 1;
    default:
      return InlineObject::OnEvent(record);
  }
}

void ListRow::OnViewResize(int viewWidth, int viewHeight) {
  (void)viewHeight;
  if (viewWidth > 0 && background_) {
    background_->SetSize(viewWidth, background_->GetHeight());
    if (label_) {
      const int h = label_->GetImageHeight();
      label_->ResizeImage(viewWidth, h);
      label_->SetSize(viewWidth, label_->GetHeight());
    }
  }
  SetIndex(index_);
  // Unselected rows get this call too, so an override has to allow for a null or hidden detail_.
  OnSelectedLayout();
}

void ListRow::ShowInView(uint32_t value) {
  InlineObject::ShowInView(value);
  if (selected_ && detail_) {
    detail_->Show();
    detail_->Invalidate();
  }
}

int ListRow::GetHeightInt() const {
  if (selected_ && detail_) return static_cast<int>(GetHeight() + detail_->GetHeight());
  return static_cast<int>(GetHeight());
}

void ListRow::SetPosition(double x, double y) {
  if (!(selected_ && detail_)) {
    InlineObject::SetPosition(x, y);
    return;
  }
  // The row and its detail are one block: the row on top, the detail below.
  const int half = GetHeightInt() / 2;
  // y is the middle of the whole block. With a row 20 high, a detail 40 high and y 100, half is
  // 30: the row is centred on 80 (70 to 90) and the detail on 110 (90 to 130).
  InlineObject::SetPosition(x, y - half + GetHeight() / 2);
  Invalidate();
  detail_->SetDepth(GetDepth() + kAbove);
  detail_->SetPosition(x, y + half - detail_->GetHeight() / 2);
  detail_->Invalidate();
}

// ---------------------------------------------------------------- ScrollList

ListRow* ScrollList::RowById(int32_t id) const {
  // Id 0 stands for no selection. Any other id must match an object node of this list before
  // FindObject is asked, so a living row of another list gives null.
  if (id == 0) return nullptr;
  for (const TextNode* n = head_; n; n = n->next) {
    if ((n->flags & TN_OBJECT) && static_cast<int32_t>(n->code) == id)
      return dynamic_cast<ListRow*>(FindObject(id));
  }
  return nullptr;
}

ListRow* ScrollList::GetSelectedRow() const { return RowById(selectedRowId_); }

int ScrollList::OnEvent(const EventRecord& record) {
  if (record.messageId == kRowPressedEvent) {
    const auto id = static_cast<int32_t>(record.param1);
    if (ListRow* row = RowById(id)) {
      SelectRow(row);
    } else {
      WriteRunLog("ScrollList: press of a row that is gone (%d)", static_cast<int>(id));
    }
    return 1;
  }
  return RichTextView::OnEvent(record);
}

ListRow* ScrollList::AddRow(ListRow* row, const void* data, size_t length, const ImageInfo& backgroundRef,
                            int width, int height) {
  if (!row || !row->IsAttached()) return nullptr;
  // Counted before the append, so the first row gets index 0 and the even stripe.
  const int n = GetNodeCount();
  const int textWidth = GetTextWidth();
  row->Create(GetId(), backgroundRef, (textWidth > 0 && width > textWidth) ? textWidth : width, height);
  row->SetData(data, length);
  row->SetIndex(n);
  AppendObject(row);
  return row;
}

void ScrollList::SelectRow(ListRow* row) {
  ListRow* current = GetSelectedRow();
  if (row && row == current) {
    row->SetSelected(0);
    selectedRowId_ = 0;
  } else {
    if (current) current->SetSelected(0);
    selectedRowId_ = row ? row->GetId() : 0;
    if (row) row->SetSelected(1);
  }
  // Heights change with a detail shown or hidden: lay the rows out again.
  TextNode* selected = nullptr;
  for (TextNode* n = head_; n; n = n->next) {
    InlineObject* obj = ObjectOf(n);
    if (!obj) continue;
    // The node's height has 16 bits; the clamp keeps a very tall row from wrapping round, as 65540
    // would become 4.
    n->height = static_cast<uint16_t>(std::clamp(obj->GetHeightInt(), 0, 0xffff));
    if (auto* r = dynamic_cast<ListRow*>(obj); r && r->IsSelected()) selected = n;
  }
  Relayout();
  if (selected) {
    // y is read after Relayout, when it reflects the new heights. With a view 200 high at scroll
    // 0, a row from 180 to 240 ends below the view, so the list scrolls to 40; a row starting
    // above the view is brought to its top.
    const int top = selected->y;
    const int bottom = top + selected->height;
    if (bottom > scrollY_ + textHeight_)
      ScrollTo(bottom - textHeight_);
    else if (top < scrollY_)
      ScrollTo(top);
  }
  ScheduleRepaint();
}

void ScrollList::RemoveRow(int n) {
  TextNode* node = NodeByIndex(n);
  if (!node) return;
  // Checked before the delete, while the node and its code can still be read.
  if (ListRow* sel = GetSelectedRow(); sel && (sel->GetIndex() == n || sel->GetId() == static_cast<int32_t>(node->code)))
    selectedRowId_ = 0;
  DeleteNodeAt(n);
  int index = 0;
  // Renumbering closes the gap and restores the stripes: when row 1 of 0, 1, 2 goes, the old row 2
  // becomes 1 and changes from even to odd.
  for (TextNode* m = head_; m; m = m->next)
    if (auto* r = dynamic_cast<ListRow*>(ObjectOf(m))) r->SetIndex(index++);
  ScheduleRepaint();
}

void ScrollList::Clear() {
  selectedRowId_ = 0;
  RichTextView::Clear();
}

void ScrollList::CreateScrollBars() {
  ImageInfo thumb;
  FindImage(thumb, "ScrollBar_VertBtn", 0);
  const int barWidth = std::max(1, static_cast<int>(thumb.width));
  // The member pointer comes in by reference, so a bar that could not be attached is deleted and
  // leaves the member null, and the vBar_ test below then skips the pictures. A new bar starts
  // hidden, in step with its shown flag.
  auto make = [&](ScrollBar*& bar, int width, int height, int orientation) {
    bar = new ScrollBar();
    if (!AddObject(bar) && !bar->IsAttached()) {
      delete bar;
      bar = nullptr;
      return;
    }
    bar->Create(GetId(), width, height, orientation, 0);
    if (background_) background_->AddChild(bar, kBarLink);
    bar->Hide();
  };
  if ((flags_ & RTF_SINGLE_LINE) && !hBar_) {
    make(hBar_, 100, barWidth, 0);
    hBarShown_ = false;
  } else if (!vBar_) {
    make(vBar_, barWidth, 100, 1);
    vBarShown_ = false;
  }
  if (vBar_) {
    auto image = [this](const char* name) {
      ImageInfo info;
      FindImage(info, name, 0);
      return info;
    };
    vBar_->SetTrackImage(image("ScrollBar_VertBack"));
    vBar_->SetThumbImage(image("ScrollBar_VertBtn"));
    vBar_->SetPatternImage(image("ScrollBar_VertPattern"));
    vBar_->SetUpButton(image("ScrollBar_VertUpBtn"));
    vBar_->SetDownButton(image("ScrollBar_VertDownBtn"));
  }
}
