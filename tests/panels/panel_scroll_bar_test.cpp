// The panel scroll bar: thumb length and place from the values, drags and
// track presses with their reports, arrow buttons by orientation, and
// ranges that fit the page.
#include "panels/panel_scroll_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/canvas_object.h"
#include "engine/widgets/button.h"
#include "tests/panels/panel_test_support.h"

namespace {

using paneltest::At;
using paneltest::Engine;
using paneltest::Fire;
using paneltest::Recorder;

class PanelScrollBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = e.Add(new Recorder());
    owner->valueParam = true;
    e.AddSolid("arrow", 12, 10, 0x808080);
  }
  // A vertical bar whose track is 100 pixels long from y = 100 to 200.
  PanelScrollBar* Bar(int vertical = 1) {
    auto* bar = e.Add(new PanelScrollBar());
    bar->Create(owner->GetId(), vertical ? 12 : 100, vertical ? 100 : 12, vertical);
    bar->SetPosition(300, 150);
    bar->Show();
    return bar;
  }
  double ThumbStart(PanelScrollBar* bar) const {
    return bar->IsVertical() ? bar->Thumb()->GetTop() : bar->Thumb()->GetLeft();
  }
  double ThumbEnd(PanelScrollBar* bar) const {
    return bar->IsVertical() ? bar->Thumb()->GetBottom() : bar->Thumb()->GetRight();
  }
  Engine e;
  Recorder* owner = nullptr;
};

TEST_F(PanelScrollBarTest, ThumbLengthAndPlaceFollowTheValues) {
  struct Case {
    double position, page, range;
    int thumb;
    double start;  // thumb start from the track start
  };
  const Case cases[] = {
      {0, 50, 200, 25, 1},        // the first pixel stays free
      {150, 50, 200, 25, 75},     // the thumb's end on the track's end
      {75, 50, 200, 25, 37.5},
      {0, 1, 100000, 15, 1},      // a tiny share still gives 15 pixels
      {99999, 1, 100000, 15, 85},
      {500, 50, 200, 25, 75},     // past the end: held at the end
      {-20, 50, 200, 25, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.position) + " " + std::to_string(c.page) + " " + std::to_string(c.range));
    for (int vertical : {1, 0}) {
      PanelScrollBar* bar = Bar(vertical);
      bar->SetValues(c.position, c.page, c.range);
      EXPECT_EQ(bar->GetThumbLength(), c.thumb);
      const double s = vertical ? bar->Track()->GetTop() : bar->Track()->GetLeft();
      EXPECT_DOUBLE_EQ(ThumbStart(bar) - s, c.start);
      EXPECT_LE(ThumbEnd(bar), s + 100);
      EXPECT_EQ(bar->GetMaxPosition(), static_cast<int>(c.range - c.page));
    }
  }
}

TEST_F(PanelScrollBarTest, TrackPressesJumpToThePressedShare) {
  struct Case {
    int y;  // on the track from 100 to 200
    double position;
  };
  const Case cases[] = {{150, 100}, {199, 150}, {100, 0}, {101, 2}, {170, 140}};
  for (const Case& c : cases) {
    PanelScrollBar* bar = Bar();
    bar->SetValues(0, 50, 200);
    owner->heard.clear();
    Fire(bar->Track(), EV_LBUTTON_DOWN, At(300, c.y));
    ASSERT_EQ(owner->heard.size(), 1u) << c.y;
    const Recorder::Heard& h = owner->heard[0];
    EXPECT_EQ(h.message, EV_SCROLL_CHANGED);
    EXPECT_EQ(h.param2, 1) << "the vertical flag";
    EXPECT_EQ(h.values, (std::vector<double>{c.position, 50, 200})) << c.y;
    EXPECT_EQ(bar->GetPosition(), static_cast<int>(c.position));
  }
}

TEST_F(PanelScrollBarTest, DragsStayInsideTheRangeAndNeedTheMouseOnTheTrack) {
  struct Case {
    double from;
    int mouseY, dy;
    bool reported;
    double position;
  };
  const Case cases[] = {
      {0, 150, 30, true, 62},       // (thumb start 101 + 30 - 100) x 150 / 75
      {100, 150, -200, true, 0},    // beyond the start
      {100, 199, 500, true, 150},   // beyond the end
      {100, 99, 10, false, 100},    // mouse above the track
      {100, 201, 10, false, 100},   // below it
      {100, 200, 0, true, 100},     // the end pixel itself counts
  };
  for (const Case& c : cases) {
    PanelScrollBar* bar = Bar();
    bar->SetValues(c.from, 50, 200);
    owner->heard.clear();
    Fire(bar->Thumb(), EV_DRAG, At(300, c.mouseY, 0, c.dy));
    EXPECT_EQ(owner->heard.size(), c.reported ? 1u : 0u) << c.mouseY << " " << c.dy;
    EXPECT_NEAR(bar->Position(), c.position, 0.5) << c.mouseY << " " << c.dy;
  }
}

TEST_F(PanelScrollBarTest, RangesThatFitNeverReportAPositionButZero) {
  struct Case {
    double position, page, range;
  };
  const Case cases[] = {{0, 200, 200}, {30, 300, 200}, {5, 50, -10}, {0, std::numeric_limits<double>::infinity(), 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + "/" + std::to_string(c.range));
    PanelScrollBar* bar = Bar();
    bar->SetValues(c.position, c.page, c.range);
    EXPECT_GE(bar->GetThumbLength(), 15);
    EXPECT_LE(bar->GetThumbLength(), 100);
    EXPECT_EQ(bar->GetMaxPosition(), 0);
    owner->heard.clear();
    Fire(bar->Track(), EV_LBUTTON_DOWN, At(300, 190));
    Fire(bar->Thumb(), EV_DRAG, At(300, 150, 0, 40));
    ASSERT_EQ(owner->heard.size(), 2u);
    for (const Recorder::Heard& h : owner->heard) {
      ASSERT_EQ(h.values.size(), 3u);
      EXPECT_EQ(h.values[0], 0);
      EXPECT_TRUE(std::isfinite(h.values[0]));
    }
  }
  // No range at all: the values are kept and nothing is placed.
  PanelScrollBar* bar = Bar();
  bar->SetValues(10, 5, 0);
  EXPECT_EQ(bar->Range(), 0);
  owner->heard.clear();
  Fire(bar->Track(), EV_LBUTTON_DOWN, At(300, 150));
  ASSERT_EQ(owner->heard.size(), 1u);
  EXPECT_EQ(owner->heard[0].values[0], 0);
}

TEST_F(PanelScrollBarTest, ArrowButtonsBelongToTheirOrientationAndOnlySendSteps) {
  ImageInfo arrow;
  e.scene->FindImage(arrow, "arrow", 0);
  PanelScrollBar* v = Bar(1);
  v->AddLeftButton(arrow);
  v->AddRightButton(arrow);
  EXPECT_EQ(v->FirstButton(), nullptr);
  EXPECT_EQ(v->SecondButton(), nullptr);
  v->AddUpButton(arrow);
  v->AddDownButton(arrow);
  ASSERT_NE(v->FirstButton(), nullptr);
  ASSERT_NE(v->SecondButton(), nullptr);
  EXPECT_EQ(v->FirstButton()->GetClickEvent().messageId, EV_SCROLL_UP);
  EXPECT_EQ(v->SecondButton()->GetClickEvent().messageId, EV_SCROLL_DOWN);
  EXPECT_EQ(v->FirstButton()->GetClickEvent().targetId, owner->GetId());

  PanelScrollBar* h = Bar(0);
  h->AddUpButton(arrow);
  h->AddDownButton(arrow);
  EXPECT_EQ(h->FirstButton(), nullptr);
  h->AddLeftButton(arrow);
  h->AddRightButton(arrow);
  ASSERT_NE(h->SecondButton(), nullptr);
  EXPECT_EQ(h->FirstButton()->GetClickEvent().messageId, EV_SCROLL_LEFT);
  EXPECT_EQ(h->SecondButton()->GetClickEvent().messageId, EV_SCROLL_RIGHT);

  // A resize leaves the track what the buttons leave of the length, and the
  // values place the buttons beyond its ends.
  v->SetValues(0, 50, 200);
  v->SetSize(12, 120);
  EXPECT_EQ(v->GetTotalLength(), 120);
  EXPECT_DOUBLE_EQ(v->FirstButton()->GetBottom(), v->Track()->GetTop());
  EXPECT_DOUBLE_EQ(v->SecondButton()->GetTop(), v->Track()->GetBottom());
  v->SetSize(12, 20);  // nothing left for the track: unchanged
  EXPECT_EQ(v->GetTotalLength(), 120);
}

TEST_F(PanelScrollBarTest, SkinsComeFromTheStringVariables) {
  e.AddSolid("sb_track", 12, 30, 0x101010);
  e.AddSolid("sb_thumb", 10, 20, 0x202020);
  e.AddSolid("sb_grip", 6, 6, 0x303030);
  const char* names[] = {"sb_track", "sb_thumb", "sb_grip", "arrow", "arrow"};
  for (int i = 0; i < 5; ++i) e.scene->SetStringVar(PanelScrollBar::kVerticalSkinVar + i, names[i]);
  PanelScrollBar* bar = Bar();
  bar->SkinFromStringVars();
  EXPECT_NE(bar->Grip(), nullptr);
  EXPECT_NE(bar->FirstButton(), nullptr);
  EXPECT_NE(bar->SecondButton(), nullptr);
  EXPECT_EQ(bar->Thumb()->PixelWidth(), 10);
  EXPECT_EQ(bar->Track()->GetPixelRGB(5, 5), 0x101010u);
  EXPECT_EQ(bar->Track()->GetPixelRGB(5, 95), 0x101010u);
}

}  // namespace
