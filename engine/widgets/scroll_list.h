#pragma once
// A scrolling list built on the rich-text view: every element is a ListRow,
// one row per line, so the view's layout, clipping and scroll bar serve the
// list.
//
//   ListRow     an inline object with a background sprite (frames 0 even,
//               1 odd, 3 hover, 4 selected), a label canvas, a copy of the
//               owner's data and an optional detail object shown under the
//               row while it is selected (made by a subclass).
//   ScrollList  keeps a single selection: pressing a row selects it,
//               pressing the selected row again deselects it; the rows are
//               laid out again (a selected row with a detail grows) and the
//               selected row is scrolled into view.
//
// A row's press reaches its list as the event kRowPressedEvent carrying the
// row's object id; the list looks the id up among its own rows when the
// event arrives, so a row removed meanwhile is simply not found.
#include <cstdint>
#include <vector>

#include "engine/widgets/inline_object.h"
#include "engine/widgets/rich_text_view.h"

class CanvasObject;
class SpriteObject;

// row -> its list: param1 the row's object id, param2 0.
constexpr int32_t kRowPressedEvent = 80000101;

class ListRow : public InlineObject {
 public:
  ListRow() = default;
  ~ListRow() override = default;

  // ---- overridden ----
  void SetPosition(double x, double y) override;
  int OnEvent(const EventRecord& record) override;
  void OnViewResize(int viewWidth, int viewHeight) override;
  void ShowInView(uint32_t value) override;
  int GetHeightInt() const override;

  // ---- virtual operations, in table order ----
  virtual void Create(int32_t listId, const ImageInfo& backgroundRef, int width, int height);
  virtual void SetData(const void* data, size_t length);
  virtual void OnHover();
  virtual void OnLeave();
  virtual void ShowSelectedFrame();
  virtual void SetIndex(int n);
  // colour 0xff00ff keeps the label's current colour; fontSize 0 takes the
  // engine's default label size.
  virtual void DrawLabel(const char* text, uint32_t colour, int fontSize);
  void Reserved() override {}
  virtual void SetSelected(int flag);
  virtual GameObject* GetDetail() const { return detail_; }
  virtual int GetIndex() const { return index_; }
  // Called when the row becomes selected while it has data and no detail;
  // a subclass makes the detail object and stores it in detail_.
  virtual void CreateDetail() {}
  // Called after the row's frame is set on selection and after a resize.
  virtual void OnSelectedLayout() {}

  const std::vector<uint8_t>& GetData() const { return data_; }
  bool HasData() const { return hasData_; }
  bool IsSelected() const { return selected_ != 0; }
  int32_t GetListId() const { return listId_; }
  SpriteObject* GetBackground() const { return background_; }
  CanvasObject* GetLabel() const { return label_; }
  // The frame the background shows.
  int GetFrame() const;

 protected:
  void ShowBackgroundFrame(int n);

  std::vector<uint8_t> data_;
  bool hasData_ = false;
  SpriteObject* background_ = nullptr;
  CanvasObject* label_ = nullptr;
  GameObject* detail_ = nullptr;
  int index_ = 0;
  int selected_ = 0;
  int32_t listId_ = 0;
};

class ScrollList : public RichTextView {
 public:
  ScrollList() = default;
  ~ScrollList() override = default;

  // ---- overridden ----
  int OnEvent(const EventRecord& record) override;
  void CreateScrollBars() override;
  void Clear() override;

  // ---- virtual operations, in table order ----
  // The row must already be added to its parent. The width is lowered to
  // the text width when larger. Returns the row (null when it is not
  // attached).
  virtual ListRow* AddRow(ListRow* row, const void* data, size_t length, const ImageInfo& backgroundRef,
                          int width, int height);
  // Selects row (null: none); the selected row again deselects it.
  virtual void SelectRow(ListRow* row);

  // ---- non-virtual ----
  int GetRowCount() const { return GetNodeCount(); }
  void RemoveRow(int n);
  // The selected row, or null.
  ListRow* GetSelectedRow() const;
  // The row of this list with that object id, or null.
  ListRow* RowById(int32_t id) const;

 protected:
  int32_t selectedRowId_ = 0;
};
