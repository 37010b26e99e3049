/*
 * Checks a ScrollList, which keeps each row as one element of a text view and lets at most one row
 * be selected. A press on a row's background toggles it, and the list then updates frames, shows
 * or hides the row's detail and scrolls the row into view. The fixture keeps its own vector of
 * rows beside the list, so a test can compare frames and indexes in order. Row data matters
 * because a row without it gets no detail.
 */
#include "engine/widgets/scroll_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/sprite_object.h"
#include "tests/engine_core/scene_api_fakes.h"
#include "tests/engine_widgets/widget_test_support.h"

namespace {

using scenetest::SceneFixture;
using widgettest::Fire;

// A row whose detail is a 30-pixel canvas.
struct DetailRow : ListRow {
  // Counts its calls, so a test can tell a reused detail from one made again.
  void CreateDetail() override {
    ++detailsMade;
    detail_ = CreateCanvas(100, 30, 0xff00ff);
  }
  int detailsMade = 0;
};

class ScrollListTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    paint->images["rowbg"] = &rowImage;
    list = new ScrollList();
    scene->AddObject(list);
    list->Create(200, 100, RTF_BACKGROUND_COLOUR, 0);
    list->SetPosition(400, 300);
  }
  ImageInfo RowImage() {
    ImageInfo info;
    scene->FindImage(info, "rowbg", 0);
    return info;
  }
  // Adds the row to the list as an object first and then as a row, and expects AddRow to return
  // the same pointer. With withData false it passes null and size 0, which makes a row that has no
  // detail.
  DetailRow* Add(bool withData = true, int width = 150, int height = 20) {
    auto* row = new DetailRow();
    list->AddObject(row);
    const int value = list->GetRowCount();
    EXPECT_EQ(list->AddRow(row, withData ? &value : nullptr, withData ? sizeof value : 0, RowImage(), width, height),
              row);
    rows.push_back(row);
    return row;
  }
  void Press(ListRow* row) { Fire(row->GetBackground(), EV_LBUTTON_DOWN, InputData{}); }
  std::vector<int> Frames() const {
    std::vector<int> out;
    for (ListRow* r : rows) out.push_back(r->GetFrame());
    return out;
  }

  objtest::TestImage rowImage{20, 10, 5};  // frames 0 even, 1 odd, 3 hover, 4 selected
  ScrollList* list = nullptr;
  std::vector<DetailRow*> rows;
};

// The stripe follows the row's index: even rows show frame 0 and odd rows frame 1.
TEST_F(ScrollListTest, RowsAreStriped) {
  for (int i = 0; i < 5; ++i) Add();
  EXPECT_EQ(list->GetRowCount(), 5);
  EXPECT_EQ(Frames(), (std::vector<int>{0, 1, 0, 1, 0}));
  // Hover shows frame 3 and leaving restores the stripe.
  Fire(rows[1]->GetBackground(), EV_MOUSE_ENTER, InputData{});
  EXPECT_EQ(rows[1]->GetFrame(), 3);
  Fire(rows[1]->GetBackground(), EV_MOUSE_LEAVE, InputData{});
  EXPECT_EQ(rows[1]->GetFrame(), 1);
}

// Selecting another row gives the old one its stripe back, so row 1 returns to frame 1. A second
// press on the selected row leaves nothing selected.
TEST_F(ScrollListTest, PressTogglesASingleSelection) {
  for (int i = 0; i < 3; ++i) Add();
  Press(rows[1]);
  EXPECT_EQ(list->GetSelectedRow(), rows[1]);
  EXPECT_EQ(Frames(), (std::vector<int>{0, 4, 0}));
  // Hover does not change a selected row.
  Fire(rows[1]->GetBackground(), EV_MOUSE_ENTER, InputData{});
  EXPECT_EQ(rows[1]->GetFrame(), 4);
  Press(rows[2]);
  EXPECT_EQ(list->GetSelectedRow(), rows[2]);
  EXPECT_EQ(Frames(), (std::vector<int>{0, 1, 4}));
  Press(rows[2]);
  EXPECT_EQ(list->GetSelectedRow(), nullptr);
  EXPECT_EQ(Frames(), (std::vector<int>{0, 1, 0}));
}

TEST_F(ScrollListTest, RemovalRenumbersTheRowsBelow) {
  for (int i = 0; i < 5; ++i) Add();
  Press(rows[1]);
  list->RemoveRow(1);
  // The fixture's vector does not follow the list, so the removed row must be taken out here too,
  // or the loops below would use its pointer.
  rows.erase(rows.begin() + 1);
  EXPECT_EQ(list->GetRowCount(), 4);
  EXPECT_EQ(list->GetSelectedRow(), nullptr);
  std::vector<int> indexes;
  for (ListRow* r : rows) indexes.push_back(r->GetIndex());
  EXPECT_EQ(indexes, (std::vector<int>{0, 1, 2, 3}));
  // Stripes follow the new indexes: the row that was third had frame 0 and now, at index 1, shows
  // frame 1.
  EXPECT_EQ(Frames(), (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(ScrollListTest, OnlyARowWithDataGetsADetail) {
  DetailRow* bare = Add(false);
  DetailRow* full = Add(true);
  Press(bare);
  EXPECT_EQ(bare->GetFrame(), 4);
  EXPECT_EQ(bare->GetDetail(), nullptr);
  EXPECT_EQ(bare->detailsMade, 0);
  EXPECT_EQ(bare->GetHeightInt(), 20);

  Press(full);
  ASSERT_NE(full->GetDetail(), nullptr);
  EXPECT_EQ(full->detailsMade, 1);
  EXPECT_TRUE(full->GetDetail()->IsVisible());
  // The row's own 20 pixels plus the 30 of the detail. The text element must have the same height,
  // because it decides where the rows below are placed.
  EXPECT_EQ(full->GetHeightInt(), 50);
  // The row's element grows with its detail.
  EXPECT_EQ(list->NodeByIndex(1)->height, 50);
  Press(full);
  EXPECT_FALSE(full->GetDetail()->IsVisible());
  EXPECT_EQ(list->NodeByIndex(1)->height, 20);
  // Selected again: the detail is reused, not made twice.
  Press(full);
  EXPECT_EQ(full->detailsMade, 1);
}

// A row wider than the text area is cut to its width, while a narrower one keeps its own.
TEST_F(ScrollListTest, RowWidthIsClampedToTheTextWidth) {
  ListRow* wide = Add(true, 500);
  ListRow* narrow = Add(true, 120);
  EXPECT_EQ(static_cast<int>(wide->GetWidth()), list->GetTextWidth());
  EXPECT_EQ(static_cast<int>(narrow->GetWidth()), 120);
}

TEST_F(ScrollListTest, SelectingScrollsTheRowIntoView) {
  for (int i = 0; i < 10; ++i) Add();
  list->ScrollToTop();
  ASSERT_EQ(list->GetScrollY(), list->GetOrigin());
  Press(rows[8]);
  const TextNode* node = list->NodeByIndex(8);
  // The selected row is taller because its detail is open. Its bottom including the detail meets
  // the view's bottom, so the scroll has to be worked out after the row has grown.
  EXPECT_EQ(list->GetScrollY(), node->y + node->height - list->GetTextHeight());
  // A row above the visible part: its top meets the view's top.
  Press(rows[1]);
  EXPECT_EQ(list->GetScrollY(), list->NodeByIndex(1)->y);
}

// The event carries a row's id, not its pointer, so the list can look it up on delivery and drop
// it if the row has gone. The event is posted before the removal to get that order.
TEST_F(ScrollListTest, PressOfARowGoneBeforeDeliveryIsIgnored) {
  for (int i = 0; i < 3; ++i) Add();
  const int32_t gone = rows[1]->GetId();
  list->PostEvent(MakeEvent(list->GetId(), kRowPressedEvent, gone, 0));
  list->RemoveRow(1);
  Run(50);
  EXPECT_EQ(list->GetSelectedRow(), nullptr);

  // An object that is not a row of this list is not selected either.
  auto* other = new ScrollList();
  scene->AddObject(other);
  other->Create(200, 100, RTF_BACKGROUND_COLOUR, 0);
  auto* stranger = new ListRow();
  other->AddObject(stranger);
  other->AddRow(stranger, nullptr, 0, RowImage(), 100, 20);
  // This id belongs to an existing row, so finding the object is not enough: it must also be a row
  // of the list that receives the event.
  list->SendEvent(MakeEvent(list->GetId(), kRowPressedEvent, stranger->GetId(), 0));
  EXPECT_EQ(list->GetSelectedRow(), nullptr);
  EXPECT_FALSE(stranger->IsSelected());
}

TEST_F(ScrollListTest, ScrollBarUsesTheListsOwnPictures) {
  // Emptied first, so the picture requests found below come from the new list and not from the
  // fixture's set-up.
  journal.clear();
  auto* barred = new ScrollList();
  scene->AddObject(barred);
  barred->Create(200, 100, RTF_SCROLL_BARS | RTF_BACKGROUND_COLOUR, 0);
  ASSERT_NE(barred->GetVScrollBar(), nullptr);
  EXPECT_EQ(barred->GetHScrollBar(), nullptr);
  for (const char* name : {"ScrollBar_VertBack", "ScrollBar_VertBtn", "ScrollBar_VertPattern", "ScrollBar_VertUpBtn",
                           "ScrollBar_VertDownBtn"}) {
    EXPECT_NE(std::find(journal.begin(), journal.end(), std::string("paint.GetImageInfo ") + name + " 0"),
              journal.end())
        << name;
  }
}

TEST_F(ScrollListTest, ClearForgetsTheSelection) {
  Add();
  Press(rows[0]);
  list->Clear();
  EXPECT_EQ(list->GetRowCount(), 0);
  EXPECT_EQ(list->GetSelectedRow(), nullptr);
}

}  // namespace
