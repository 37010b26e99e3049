// The pop-up menu: its box sized to the items and the items stacked from the
// top, the click record of a chosen item, enabling by click handler, lookup,
// and hiding when the focus goes elsewhere.
#include "engine/widgets/popup_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/widgets/button.h"
#include "tests/engine_core/scene_api_fakes.h"
#include "tests/engine_widgets/widget_test_support.h"

namespace {

// An input module that moves the focus as the real one does: the object
// losing it gets its EV_FOCUS_LOST handlers run.
class FocusInput : public scenetest::FakeInput {
 public:
  using FakeInput::FakeInput;
  int32_t SetFocus(int32_t objectId) override {
    const int32_t old = focus;
    focus = objectId;
    if (old && old != objectId && module) {
      if (GameObject* lost = module->FindById(old)) widgettest::Fire(lost, EV_FOCUS_LOST, InputData{}, lost);
    }
    return old;
  }
  ObjectModule* module = nullptr;
  int32_t focus = 0;
};

class PopupMenuTest : public scenetest::SceneFixture {
 protected:
  void SetUp() override {
    delete input;
    input = focus = new FocusInput(&journal);
    SceneFixture::SetUp();
    focus->module = om;
    owner = new objtest::Probe(&heard);
    scene->AddObject(owner);
    Step();
    heard.clear();
  }
  PopupMenu* MakeMenu(int w, int h, int margin, int items) {
    auto* menu = new PopupMenu();
    scene->AddObject(menu);
    if (margin != 2) menu->SetMargin(margin);
    menu->Create(w, h, 12, 0xeeeeee);
    for (int i = 0; i < items; ++i) {
      const EventRecord click = MakeEvent(owner->GetId(), 80000100 + i);
      menu->AddItem(("item" + std::to_string(i)).c_str(), &click, 0, 0);
    }
    return menu;
  }
  std::vector<int32_t> OwnerHeard() const { return widgettest::MessagesTo(heard, owner->GetId()); }

  FocusInput* focus = nullptr;
  objtest::Probe* owner = nullptr;
};

TEST_F(PopupMenuTest, BoxFitsTheItemsAndStacksThemFromTheTop) {
  struct Case {
    int itemWidth, itemHeight, margin, items;
    int width, height;
    int firstDx, firstDy;  // first item's centre from the box's top left
  };
  const Case cases[] = {
      {200, 20, 2, 3, 204, 64, 102, 12},
      {51, 15, 2, 1, 55, 19, 28, 10},  // odd sizes: the halves round up
      {80, 24, 0, 4, 80, 96, 40, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.itemWidth) + "x" + std::to_string(c.itemHeight));
    PopupMenu* menu = MakeMenu(c.itemWidth, c.itemHeight, c.margin, c.items);
    menu->SetPosition(300, 200);
    menu->Layout();
    CanvasObject* box = menu->GetCanvas();
    EXPECT_EQ(box->PixelWidth(), c.width);
    EXPECT_EQ(box->PixelHeight(), c.height);
    EXPECT_EQ(menu->GetWidth(), c.width);
    EXPECT_EQ(menu->GetHeight(), c.height);
    EXPECT_EQ(box->GetPixelRGB(0, 0), 0u);                    // the black border
    EXPECT_EQ(box->GetPixelRGB(c.width / 2, 1), 0xeeeeeeu);  // the back colour
    const int left = static_cast<int>(box->GetLeft());
    const int top = static_cast<int>(box->GetTop());
    for (int i = 0; i < c.items; ++i) {
      TextButton* item = menu->GetItem(i);
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->GetX(), left + c.firstDx) << i;
      EXPECT_EQ(item->GetY(), top + c.firstDy + i * c.itemHeight) << i;
      EXPECT_GT(item->GetDepth(), menu->GetDepth());
    }
    EXPECT_EQ(menu->GetItem(c.items), nullptr);
    // The items follow the menu.
    const double x0 = menu->GetItem(0)->GetX();
    menu->MoveBy(15, 0);
    EXPECT_EQ(menu->GetItem(0)->GetX(), x0 + 15);
  }
}

TEST_F(PopupMenuTest, EmptyMenuHidesOnLayout) {
  PopupMenu* menu = MakeMenu(100, 20, 2, 0);
  menu->Show();
  menu->Layout();
  EXPECT_FALSE(menu->IsVisible());
  EXPECT_EQ(menu->GetItem(0), nullptr);
}

TEST_F(PopupMenuTest, ChoosingAnItemSendsItsClickRecord) {
  PopupMenu* menu = MakeMenu(200, 20, 2, 3);
  menu->SetPosition(300, 200);
  menu->Layout();
  TextButton* second = menu->GetItem(1);
  InputData at;
  at.x = static_cast<int32_t>(second->GetX());
  at.y = static_cast<int32_t>(second->GetY());
  widgettest::Fire(second->GetCanvas(), EV_CLICK, at, scene);
  EXPECT_EQ(OwnerHeard(), std::vector<int32_t>{80000101});
  // A click that misses the item's canvas sends nothing.
  heard.clear();
  at.y += 40;
  widgettest::Fire(second->GetCanvas(), EV_CLICK, at, scene);
  EXPECT_TRUE(OwnerHeard().empty());
}

TEST_F(PopupMenuTest, ItemsAreFoundByLabelAndEnabledByTheirClickHandler) {
  PopupMenu* menu = MakeMenu(200, 20, 2, 3);
  EXPECT_EQ(menu->FindItem("item2"), menu->GetItem(2));
  EXPECT_EQ(menu->FindItem("item"), nullptr);
  EXPECT_EQ(menu->FindItem(nullptr), nullptr);
  // Only an item that carries a matching EV_CLICK handler is matched, not
  // one whose click record says the same.
  menu->GetItem(0)->AddHandler(EV_CLICK, owner->GetId(), 80000200);
  menu->SetItemEnabled(owner->GetId(), 80000200, 0);
  EXPECT_FALSE(menu->GetItem(0)->IsInputEnabled());
  EXPECT_TRUE(menu->GetItem(1)->IsInputEnabled());
  menu->SetItemEnabled(owner->GetId(), 80000101, 0);
  EXPECT_TRUE(menu->GetItem(1)->IsInputEnabled());
  menu->SetItemEnabled(owner->GetId(), 80000200, 1);
  EXPECT_TRUE(menu->GetItem(0)->IsInputEnabled());
}

TEST_F(PopupMenuTest, LosingTheFocusHidesTheMenu) {
  PopupMenu* menu = MakeMenu(200, 20, 2, 2);
  scene->SetFocus(menu->GetId());
  menu->Show();
  EXPECT_TRUE(menu->IsVisible());
  EXPECT_TRUE(menu->GetItem(1)->IsVisible());
  scene->SetFocus(owner->GetId());
  EXPECT_FALSE(menu->IsVisible());
  EXPECT_FALSE(menu->GetItem(1)->IsVisible());
}

}  // namespace
