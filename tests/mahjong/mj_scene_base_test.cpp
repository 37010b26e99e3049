// The mahjong root view: the side panel collapsed on work areas narrower
// than 1024, the table's 1-pixel margins, the auto-play animation above the
// table's centre, request boards sliding in at the bottom right one above
// the other, and the shop page through the hall.
#include <gtest/gtest.h>

#include "engine/core/canvas_object.h"
#include "engine/core/sprite_object.h"
#include "frame/splitter_bar.h"
#include "mahjong/mj_scene_base.h"
#include "tests/mahjong/mj_table_fixture.h"

namespace {

class WorkAreaHost : public RootViewHost {
 public:
  bool GetWorkArea(IntRect& out) const override {
    out = IntRect{0, 0, workWidth, 740};
    return true;
  }
  std::string GetShopHost() const override { return "https://shop.test"; }
  void AskHallOpenUrl(const std::string& url, int value) override { asked = url + "|" + std::to_string(value); }
  void OpenUrl(const std::string& url) override { opened = url; }
  bool IsStandalone() const override { return standalone; }
  int workWidth = 1024;
  bool standalone = false;
  std::string asked, opened;
};

class MjSceneBaseTest : public mjtest::TableFixture {
 protected:
  void AttachTable(int width, int height) override {
    root = new MjSceneBase(&host);
    scene->AddObject(root);
    root->AttachMainGame(&table);
    root->SetRect(IntRect{0, 0, width, height});
  }
  WorkAreaHost host;
  MjSceneBase* root = nullptr;
};

TEST_F(MjSceneBaseTest, SidePanelCollapsesBelow1024) {
  host.workWidth = 1000;
  Start(1024, 768);
  ASSERT_NE(root->GetSplitter(), nullptr);
  EXPECT_FALSE(root->GetSplitter()->IsExpanded());
}

TEST_F(MjSceneBaseTest, SidePanelStaysAt1024AndTheTableKeepsOnePixel) {
  host.workWidth = 1024;
  Start(1024, 768);
  ASSERT_NE(root->GetSplitter(), nullptr);
  EXPECT_TRUE(root->GetSplitter()->IsExpanded());
  IntRect r;
  table.GetRect(r);
  EXPECT_EQ(r.left, 1);
  EXPECT_EQ(r.top, 25);
  EXPECT_EQ(r.bottom, 768 - 4);
  EXPECT_EQ(root->GetIntVar(FP_LIST_METRIC_A), 25);
  root->ShowAutoPlay(1);
  ASSERT_NE(root->GetAutoPlayAnimation(), nullptr);
  EXPECT_TRUE(root->GetAutoPlayAnimation()->IsVisible());
  EXPECT_EQ(static_cast<int>(root->GetAutoPlayAnimation()->GetY()), r.top + r.Height() / 2 - 35);
  root->ShowAutoPlay(0);
  EXPECT_FALSE(root->GetAutoPlayAnimation()->IsVisible());
}

TEST_F(MjSceneBaseTest, RequestBoardsSlideInOneAboveTheOther) {
  Start(1024, 768);
  CanvasObject* first = root->CreateCanvas(200, 100, 0xFF00FF);
  CanvasObject* second = root->CreateCanvas(200, 100, 0xFF00FF);
  root->ShowRequestBoard(nullptr);  // nothing
  const int before = root->GetIntVar(FP_BOARD_Z);
  root->ShowRequestBoard(first);
  root->ShowRequestBoard(second);
  EXPECT_EQ(root->GetIntVar(FP_BOARD_Z), before + 2);
  EXPECT_DOUBLE_EQ(second->GetDepth() - first->GetDepth(), 10.0);
  EXPECT_DOUBLE_EQ(first->GetX(), 1024 - 100 - 4);
  EXPECT_DOUBLE_EQ(first->GetY(), 768 + 50);  // starts below the screen
  EXPECT_TRUE(first->IsVisible());
  Step(200);
  EXPECT_NEAR(first->GetY(), 768 - 50, 1.0);  // and ends at the bottom edge
}

TEST_F(MjSceneBaseTest, PropsShopOpensThroughTheHallOrDirectly) {
  Start(1024, 768);
  root->OnEvent(MakeEvent(root->GetId(), MJ_SE_CLEAR_NEGATIVE));
  EXPECT_EQ(host.asked, "https://shop.test/props|1");
  host.standalone = true;
  root->OnEvent(MakeEvent(root->GetId(), MJ_SE_CLEAR_NEGATIVE));
  EXPECT_EQ(host.opened, "https://shop.test/props");
  // Without a recharge address nothing opens.
  host.opened.clear();
  root->OnEvent(MakeEvent(root->GetId(), MJ_SE_RECHARGE));
  EXPECT_TRUE(host.opened.empty());
}

}  // namespace
