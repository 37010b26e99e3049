/*
 * Checks a ScrollBar in both directions: thumb length and place, presses on the track, dragging,
 * step buttons and resizing. SetScroll gives the bar a position, a page and a total and lays out
 * the thumb without telling the owner. Mouse events on the track or thumb go the other way and
 * send the owner a new position, which the Owner probe records. Expected places are measured from
 * the track's own edges, so the same helpers serve vertical and horizontal bars.
 */
#include "engine/widgets/scroll_bar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/widgets/button.h"
#include "tests/engine_core/scene_api_fakes.h"
#include "tests/engine_widgets/widget_test_support.h"


namespace {

using scenetest::SceneFixture;
using widgettest::Fire;

// Receives what the bar tells its owner and sorts it into position changes and other messages,
// which here are the step events.
struct Owner : objtest::Probe {
  int OnEvent(const EventRecord& r) override {
    if (r.messageId == EV_SCROLL_CHANGED) {
      // param1 is the address of three doubles: position, page and total. Their values are copied
      // while the event is being handled, so the record does not depend on the sender's array
      // afterwards.
      const auto* v = reinterpret_cast<const double*>(r.param1);
      sent.push_back({v[0], v[1], v[2]});
    } else {
      steps.push_back(r.messageId);
    }
    return 1;
  }
  std::vector<std::vector<double>> sent;
  std::vector<int32_t> steps;
};

class ScrollBarTest : public SceneFixture {
 protected:
  // Builds a new owner and bar, 20 x 200 if orientation is not zero and 200 x 20 otherwise. It
  // does not set vertical, so a test that makes a horizontal bar must set that field itself, or
  // the helpers below measure the wrong axis.
  void Make(int orientation) {
    owner = new Owner();
    om->AddObject(owner, nullptr);
    bar = new ScrollBar();
    scene->AddObject(bar);
    if (orientation) bar->Create(owner->GetId(), 20, 200, 1, 0);
    else bar->Create(owner->GetId(), 200, 20, 0, 0);
    bar->SetPosition(300, 250);
    Step();
  }
  double Start() const { return vertical ? bar->Track()->GetTop() : bar->Track()->GetLeft(); }
  double End() const { return vertical ? bar->Track()->GetBottom() : bar->Track()->GetRight(); }
  double ThumbStart() const { return vertical ? bar->Thumb()->GetTop() : bar->Thumb()->GetLeft(); }
  double ThumbEnd() const { return vertical ? bar->Thumb()->GetBottom() : bar->Thumb()->GetRight(); }
  // Builds mouse input from a place and a movement along the bar; across the bar the mouse stays
  // on its centre. Fractions are cut off by the conversion to whole pixels.
  InputData At(double along, double delta = 0) const {
    InputData in;
    if (vertical) {
      in.x = 300, in.y = static_cast<int32_t>(along), in.dy = static_cast<int32_t>(delta);
    } else {
      in.y = 250, in.x = static_cast<int32_t>(along), in.dx = static_cast<int32_t>(delta);
    }
    in.state = 0x10;
    return in;
  }

  bool vertical = true;
  Owner* owner = nullptr;
  ScrollBar* bar = nullptr;
};

struct ScrollCase {
  double position, page, total;
  int thumbLength;
  double thumbStart;  // from the track's start
};

// The length is track * page / total, at least 15 and at most the track: 200 * 100 / 1000 = 20,
// while 200 * 10 / 1000 = 2 is raised to 15. The start spreads the positions over the free pixels:
// 450 of 900 over 180 pixels gives 90. At position 0 a thumb shorter than the track sits at 1, not
// 0.
TEST_F(ScrollBarTest, ThumbGeometryFollowsPositionPageAndTotal) {
  const ScrollCase cases[] = {
      {0, 10, 1000, 15, 1},        // minimum length, one pixel below the start
      {990, 10, 1000, 15, 185},    // last position: flush with the end
      {450, 100, 1000, 20, 90},    // proportional
      {5000, 100, 1000, 20, 180},  // past the end: clamped to the end
      {0, 100, 100, 200, 0},       // content fits: thumb fills the track
      {3, 100, 100, 200, 0},       // content fits, stray position
      {0, 300, 100, 200, 0},       // page larger than content: no longer than the track
  };
  for (int orientation : {1, 0}) {
    vertical = orientation != 0;
    Make(orientation);
    for (const ScrollCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "vertical " << vertical << " pos " << c.position << " page " << c.page
                                      << " total " << c.total);
      bar->SetScroll(c.position, c.page, c.total, -1);
      EXPECT_EQ(bar->GetThumbLength(), c.thumbLength);
      EXPECT_TRUE(std::isfinite(ThumbStart()));
      EXPECT_DOUBLE_EQ(ThumbStart() - Start(), c.thumbStart);
      EXPECT_LE(ThumbEnd(), End());
      EXPECT_EQ(bar->GetTotalLength(), 200);
    }
    EXPECT_TRUE(owner->sent.empty());  // setting the bar tells nobody
  }
}

// A total of 0 stores position and total but skips the rest: the step stays 4 although 9 is
// passed, and the thumb keeps its length and place.
TEST_F(ScrollBarTest, TotalZeroStoresValuesOnly) {
  Make(1);
  bar->SetScroll(450, 100, 1000, 4);
  const double before = ThumbStart();
  bar->SetScroll(7, 3, 0, 9);
  EXPECT_EQ(bar->Position(), 7);
  EXPECT_EQ(bar->Total(), 0);
  EXPECT_EQ(bar->Step(), 4);
  EXPECT_EQ(ThumbStart(), before);
  EXPECT_EQ(bar->GetThumbLength(), 20);
}

// A press maps its place on the whole track to the total, then limits it to 0 up to total - page.
// So 37 of 200 pixels gives 37 * 1000 / 200 = 185, and 200 gives 1000, cut to 900.
TEST_F(ScrollBarTest, TrackPressJumpsAndTellsTheOwner) {
  struct Press {
    double along;  // from the track's start
    double position;
  };
  const Press presses[] = {{100, 500}, {200, 900}, {250, 900}, {-5, 0}, {0, 0}, {37, 185}};
  Make(1);
  for (const Press& p : presses) {
    // Back to position 0 before each press, so a result cannot be left over from the previous one.
    // SetScroll sends nothing itself; the list is emptied to drop the previous press.
    bar->SetScroll(0, 100, 1000, -1);
    owner->sent.clear();
    Fire(bar->Track(), EV_LBUTTON_DOWN, At(Start() + p.along));
    ASSERT_EQ(owner->sent.size(), 1u) << p.along;
    EXPECT_EQ(owner->sent[0], (std::vector<double>{p.position, 100, 1000})) << p.along;
    EXPECT_EQ(bar->Position(), p.position);
  }
  // Content that fits has nowhere to go.
  bar->SetScroll(0, 100, 100, -1);
  owner->sent.clear();
  Fire(bar->Track(), EV_LBUTTON_DOWN, At(Start() + 150));
  ASSERT_EQ(owner->sent.size(), 1u);
  EXPECT_EQ(owner->sent[0][0], 0);
}

// A drag uses the movement in the event, not the mouse position, which only decides whether the
// drag counts. Outside the track it is ignored entirely: no event and no thumb move. The track's
// end itself still counts as inside.
TEST_F(ScrollBarTest, DragMovesByTheMouseDeltaInsideTheTrackOnly) {
  for (int orientation : {1, 0}) {
    vertical = orientation != 0;
    Make(orientation);
    bar->SetScroll(0, 100, 1000, -1);  // 20-pixel thumb over 180 free pixels
    Fire(bar->Thumb(), EV_DRAG, At(Start() + 10, 18));
    ASSERT_EQ(owner->sent.size(), 1u);
    // (thumb start + 18 - start) * 900 / 180 = (1 + 18) * 5
    EXPECT_DOUBLE_EQ(owner->sent[0][0], 95);
    const double before = ThumbStart();
    Fire(bar->Thumb(), EV_DRAG, At(End() + 3, 30));  // mouse beyond the end
    Fire(bar->Thumb(), EV_DRAG, At(Start() - 1, -30));
    EXPECT_EQ(owner->sent.size(), 1u);
    EXPECT_EQ(ThumbStart(), before);
    Fire(bar->Thumb(), EV_DRAG, At(End(), 500));  // clamped to total - page
    ASSERT_EQ(owner->sent.size(), 2u);
    EXPECT_EQ(owner->sent[1][0], 900);
    EXPECT_DOUBLE_EQ(ThumbEnd(), End());
  }
}

// Two ways to leave the thumb no room: a minimum length above the track's, and a page as large as
// the total. With 0 free pixels the usual division has no valid result, so the position must be 0,
// and the owner is still told each time.
TEST_F(ScrollBarTest, DragWithAThumbFillingTheTrackStaysAtZero) {
  Make(1);
  bar->SetMinThumbLength(500);  // longer than the track: the thumb fills it
  bar->SetScroll(0, 100, 1000, -1);
  Fire(bar->Thumb(), EV_DRAG, At(Start() + 50, 10));
  bar->SetScroll(0, 100, 100, -1);
  Fire(bar->Thumb(), EV_DRAG, At(Start() + 50, 10));
  ASSERT_EQ(owner->sent.size(), 2u);
  for (const auto& v : owner->sent) EXPECT_EQ(v[0], 0);
  EXPECT_EQ(bar->GetThumbLength(), 200);
}

TEST_F(ScrollBarTest, TotalsThatAreNotFiniteReportPositionZero) {
  // A total or page that is not a finite number has no last position: presses
  // and drags report 0 instead of a position that is not a number.
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::pair<double, double>> values = {{100, inf}, {100, nan}, {nan, 1000}};
  Make(1);
  for (const auto& [page, total] : values) {
    SCOPED_TRACE(testing::Message() << "page " << page << " total " << total);
    bar->SetScroll(0, page, total, -1);
    owner->sent.clear();
    Fire(bar->Track(), EV_LBUTTON_DOWN, At(Start() + 150));
    Fire(bar->Thumb(), EV_DRAG, At(Start() + 50, 40));
    ASSERT_EQ(owner->sent.size(), 2u);
    // NaN compares unequal to everything, itself included, so this check would also fail if NaN
    // were reported.
    for (const auto& v : owner->sent) EXPECT_EQ(v[0], 0);
    EXPECT_TRUE(std::isfinite(ThumbStart()));
  }
}

// The state goes 0 idle, 1 under the mouse, 2 pressed. A click ends the press with the mouse still
// over the thumb, so it returns to 1 and not to 0.
TEST_F(ScrollBarTest, ThumbStateFollowsTheMouse) {
  objtest::TestImage thumb{20, 30, 3};
  paint->images["thumb"] = &thumb;
  Make(1);
  ImageInfo ref;
  scene->FindImage(ref, "thumb", 0);
  bar->SetThumbImage(ref);
  EXPECT_EQ(bar->Thumb()->GetWidth(), 20);
  const InputData in = At(Start());
  const std::pair<int32_t, int> steps[] = {
      {EV_MOUSE_ENTER, 1}, {EV_LBUTTON_DOWN, 2}, {EV_CLICK, 1}, {EV_MOUSE_LEAVE, 0}};
  for (auto [trigger, state] : steps) {
    Fire(bar->Thumb(), trigger, in);
    EXPECT_EQ(bar->ThumbState(), state) << trigger;
  }
  // Pressing and releasing the thumb without a drag is no scroll, so the owner hears nothing.
  EXPECT_TRUE(owner->sent.empty());
}

// The thumb is worked out again from the stored values: 400 * 100 / 1000 = 40, still flush with
// the end because 900 is the last position. A length of 0 leaves the old size in place.
TEST_F(ScrollBarTest, ResizeLaysTheThumbOutAgain) {
  Make(1);
  bar->SetScroll(900, 100, 1000, -1);
  bar->SetSize(20, 400);
  EXPECT_EQ(bar->Track()->GetHeight(), 400);
  EXPECT_EQ(bar->GetThumbLength(), 40);
  EXPECT_DOUBLE_EQ(ThumbEnd(), End());
  bar->SetSize(20, 0);  // ignored
  EXPECT_EQ(bar->Track()->GetHeight(), 400);
}

// A step button sends its event and leaves position and thumb alone, so the owner has to answer by
// setting a new position. Setters of the other direction do nothing: a vertical bar takes no left
// button.
TEST_F(ScrollBarTest, StepButtonsSitOutsideTheTrackAndOnlyTellTheOwner) {
  objtest::TestImage arrow{20, 16, 4};
  paint->images["arrow"] = &arrow;
  struct Case {
    int orientation;
    void (ScrollBar::*first)(const ImageInfo&);
    void (ScrollBar::*second)(const ImageInfo&);
    void (ScrollBar::*wrongKind)(const ImageInfo&);
    int32_t firstEvent, secondEvent;
  };
  const Case cases[] = {
      {1, &ScrollBar::SetUpButton, &ScrollBar::SetDownButton, &ScrollBar::SetLeftButton, EV_SCROLL_UP,
       EV_SCROLL_DOWN},
      {0, &ScrollBar::SetLeftButton, &ScrollBar::SetRightButton, &ScrollBar::SetUpButton, EV_SCROLL_LEFT,
       EV_SCROLL_RIGHT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    vertical = c.orientation != 0;
    Make(c.orientation);
    ImageInfo ref;
    scene->FindImage(ref, "arrow", 0);
    (bar->*c.wrongKind)(ref);
    EXPECT_EQ(bar->FirstButton(), nullptr);
    bar->SetScroll(300, 100, 1000, -1);
    (bar->*c.first)(ref);
    (bar->*c.second)(ref);
    ASSERT_NE(bar->FirstButton(), nullptr);
    ASSERT_NE(bar->SecondButton(), nullptr);
    // The button's size along the bar: picture height 16 when vertical, width 20 when horizontal.
    // Adding two buttons leaves the track at 200 and makes the total length 232 or 240.
    const double along = vertical ? 16 : 20;
    EXPECT_EQ(bar->GetTotalLength(), static_cast<int>(200 + 2 * along));
    const double firstAt = vertical ? bar->FirstButton()->GetY() : bar->FirstButton()->GetX();
    const double secondAt = vertical ? bar->SecondButton()->GetY() : bar->SecondButton()->GetX();
    // Button positions are centres, so a button touching the track lies half its length beyond the
    // edge.
    EXPECT_DOUBLE_EQ(firstAt, Start() - along / 2);
    EXPECT_DOUBLE_EQ(secondAt, End() + along / 2);

    const double before = ThumbStart();
    bar->FirstButton()->SetInputEnabled(1);
    bar->SecondButton()->SetInputEnabled(1);
    Fire(bar->FirstButton()->GetSprite(), EV_CLICK, At(firstAt));
    Fire(bar->SecondButton()->GetSprite(), EV_CLICK, At(secondAt));
    EXPECT_EQ(owner->steps, (std::vector<int32_t>{c.firstEvent, c.secondEvent}));
    EXPECT_EQ(bar->Position(), 300);
    EXPECT_EQ(ThumbStart(), before);
    EXPECT_TRUE(owner->sent.empty());

    // A resize changes the track only: the buttons keep their pictures'
    // size and sit just outside the new track.
    if (vertical) bar->SetSize(20, 400);
    else bar->SetSize(400, 20);
    EXPECT_EQ(bar->FirstButton()->GetWidth(), 20);
    EXPECT_EQ(bar->FirstButton()->GetHeight(), 16);
    EXPECT_EQ(bar->SecondButton()->GetWidth(), 20);
    EXPECT_EQ(bar->SecondButton()->GetHeight(), 16);
    // Once there are buttons, the size passed to SetSize includes them: of 400 pixels the track
    // gets 400 - 32 = 368 when vertical and 400 - 40 = 360 when horizontal.
    EXPECT_EQ(vertical ? bar->Track()->GetHeight() : bar->Track()->GetWidth(), 400 - 2 * along);
    EXPECT_DOUBLE_EQ(vertical ? bar->SecondButton()->GetY() : bar->SecondButton()->GetX(), End() + along / 2);
  }
}

}  // namespace
