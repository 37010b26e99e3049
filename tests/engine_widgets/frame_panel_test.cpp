/*
 * Checks a panel that cuts its frame image into pieces around the transparent hole in the middle
 * and stretches them to fit a client area of a given size. Canvas drawing goes through a recorder
 * that notes source and target rectangles instead of painting, and the tests compare these with
 * the rectangles the panel reports. A panel has to be added to the scene before it is created, or
 * it gets no canvases. The list of recorded draws keeps growing, so tests clear it just before the
 * paint they examine. Later tests cover the title, replaceable content, and frame references that
 * do not fit their image.
 */
#include "engine/widgets/frame_panel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "tests/engine_core/scene_api_fakes.h"

namespace {

using scenetest::SceneFixture;

// Takes left, top, right, bottom, with right and bottom exclusive: R(5, 0, 25, 5) is 20 wide and 5
// high. Hole below takes its margins in another order.
IntRect R(int32_t l, int32_t t, int32_t r, int32_t b) {
  IntRect out;
  out.left = l, out.top = t, out.right = r, out.bottom = b;
  return out;
}

// Rectangles are compared as text, so a failed check prints the four edges of both sides.
std::string Text(const IntRect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// Records every image a canvas draws, with the source rectangle it reads
// (frame-block pixels) and the target rectangle it fills.
class DrawRecorder : public scenetest::FakePainter {
 public:
  struct Draw {
    // Points into the image that was drawn and is not owned here, so it is meaningful just as long
    // as that image exists.
    const ImageFrame* frame;
    IntRect source, target;
  };
  // Records the draw and leaves the canvas pixels untouched. Tests that read pixels rely on this:
  // areas covered by images alone stay transparent.
  void DrawImage(uint32_t*, int32_t, int32_t, uint32_t, const ImageFrame& f, const CanvasImageDraw& d) override {
    // Turns the centre of the draw into its top left corner, rounding half the size up. Width 5 at
    // centre 3 gives left 3 - 3 = 0; width 100 at centre 55 gives left 55 - 50 = 5.
    const int32_t x = d.centreX - (d.width + 1) / 2, y = d.centreY - (d.height + 1) / 2;
    draws.push_back({&f, R(d.sourceX, d.sourceY, d.sourceX + d.sourceWidth, d.sourceY + d.sourceHeight),
                     R(x, y, x + d.width, y + d.height)});
  }
  std::vector<Draw> draws;
};

// A frame image of w x h (frames stacked) whose pixels are opaque except
// where `clear` says (x, y, frame).
std::unique_ptr<objtest::TestImage> FrameImage(int w, int h, const std::function<bool(int, int, int)>& clear,
                                               int frames = 1) {
  auto image = std::make_unique<objtest::TestImage>(w, h, frames);
  for (int f = 0; f < frames; ++f)
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (clear(x, y, f)) image->SetAlpha(x, y, 0, f);
  return image;
}

// Transparent inside [l, w - r) x [t, h - b).
std::function<bool(int, int, int)> Hole(int w, int h, int l, int r, int t, int b) {
  // The margins come as left, right, top, bottom. Hole(40, 32, 3, 7, 4, 6) clears x from 3 to 32
  // and y from 4 to 25. The frame number is ignored, so the hole is the same in each frame of a
  // stack.
  return [=](int x, int y, int) { return x >= l && x < w - r && y >= t && y < h - b; };
}

class FramePanelTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    // Set after the base SetUp and before a test creates a panel, so the canvases a panel makes
    // draw through the recorder.
    SetDefaultCanvasPainter(&recorder);
    // A 5-pixel border around a 20 x 20 hole. Most expected numbers below follow from it: a client
    // of 100 x 50 makes a panel of 110 x 60.
    frame5 = FrameImage(30, 30, Hole(30, 30, 5, 5, 5, 5));
    paint->images["frame5"] = frame5.get();
  }
  // A registered panel, not created yet.
  FramePanel* NewPanel() {
    auto* p = new FramePanel();
    // Adding comes before creating: a panel outside the scene makes no canvases, as the last test
    // shows.
    scene->AddObject(p);
    return p;
  }
  ImageInfo Find(const char* name, int frame = 0) {
    ImageInfo ref;
    scene->FindImage(ref, name, frame);
    return ref;
  }
  // The size is that of the client area, not of the whole panel; the borders are added outside it.
  FramePanel* Made(uint32_t colour = kNoColour, int cw = 100, int ch = 50) {
    FramePanel* p = NewPanel();
    p->CreateWithClientColour(Find("frame5"), colour, cw, ch);
    return p;
  }

  DrawRecorder recorder;
  std::unique_ptr<objtest::TestImage> frame5;
};

// `clear` makes the pixels of the frame image and the last four numbers are the borders the panel
// must find in them, in the order left, right, top, bottom.
struct PieceCase {
  const char* what;
  int w, h;
  std::function<bool(int, int, int)> clear;
  int left, right, top, bottom;  // expected borders
};

TEST_F(FramePanelTest, BordersComeFromTheHoleInTheFrame) {
  // A border is the distance from the cell's edge to the hole. In the uneven row the panel becomes
  // 3 + 100 + 7 = 110 by 4 + 50 + 6 = 60. Without a hole the cell is split in the middle and the
  // odd pixel goes to the right and bottom: 31 gives 15 and 16, 21 gives 10 and 11.
  const PieceCase cases[] = {
      {"5-pixel border all round", 30, 30, Hole(30, 30, 5, 5, 5, 5), 5, 5, 5, 5},
      {"uneven borders", 40, 32, Hole(40, 32, 3, 7, 4, 6), 3, 7, 4, 6},
      {"middle column transparent top to bottom", 30, 30, [](int x, int, int) { return x >= 6 && x < 24; }, 6, 6,
       0, 0},
      {"fully opaque: split at the middle", 30, 20, [](int, int, int) { return false; }, 15, 15, 10, 10},
      {"fully opaque, odd sizes", 31, 21, [](int, int, int) { return false; }, 15, 16, 10, 11},
      // A transparent notch in the top border above the hole: the scan
      // starts below the first opaque pixel of the middle column.
      {"notch in the top edge", 30, 30,
       [](int x, int y, int) { return (x >= 5 && x < 25 && y >= 5 && y < 25) || (x == 15 && y < 2); }, 5, 5, 5, 5},
  };
  for (const PieceCase& c : cases) {
    SCOPED_TRACE(c.what);
    auto image = FrameImage(c.w, c.h, c.clear);
    paint->images["f"] = image.get();
    FramePanel* p = NewPanel();
    recorder.draws.clear();
    p->CreateWithClientColour(Find("f"), kNoColour, 100, 50);
    // Only pieces that have pixels are drawn, each onto its own target (a
    // zero-sized one would stretch over the whole canvas).
    for (const auto& d : recorder.draws) {
      // A draw is accepted if its target equals that of a piece other than the hole and is not
      // empty. In the row with top and bottom borders of 0, the corners and the top and bottom
      // edges have no height, so they must not be drawn.
      bool known = false;
      for (int i = FramePanel::kTopLeft; i < FramePanel::kPieceCount; ++i)
        known |= i != FramePanel::kHole && Text(d.target) == Text(p->TargetRect(i)) && !d.target.IsEmpty();
      EXPECT_TRUE(known) << Text(d.target);
    }
    EXPECT_EQ(p->LeftBorder(), c.left);
    EXPECT_EQ(p->RightBorder(), c.right);
    EXPECT_EQ(p->TopBorder(), c.top);
    EXPECT_EQ(p->BottomBorder(), c.bottom);
    EXPECT_EQ(Text(p->SourceRect(FramePanel::kWhole)), Text(R(0, 0, c.w, c.h)));
    // The panel is the client plus the borders, the client inside them.
    EXPECT_EQ(p->GetWidth(), 100 + c.left + c.right);
    EXPECT_EQ(p->GetHeight(), 50 + c.top + c.bottom);
    IntRect client;
    p->GetClientRect(client);
    // The client starts after the left and top borders and keeps the requested 100 x 50 whatever
    // the borders are.
    EXPECT_EQ(Text(client), Text(R(c.left, c.top, c.left + 100, c.top + 50)));
  }
}

TEST_F(FramePanelTest, NineSliceLayoutAndDrawing) {
  FramePanel* p = Made(kNoColour, 100, 50);
  struct Slot {
    int piece;
    IntRect source, target;
  };
  // The source is cut at 5 and 25 both ways, the target at 5 and 105 across and at 5 and 55 down.
  // Corners stay 5 x 5, while edges stretch in one direction: the top goes from 20 x 5 to 100 x 5.
  const Slot slots[] = {
      {FramePanel::kWhole, R(0, 0, 30, 30), R(0, 0, 110, 60)},
      {FramePanel::kTopLeft, R(0, 0, 5, 5), R(0, 0, 5, 5)},
      {FramePanel::kTop, R(5, 0, 25, 5), R(5, 0, 105, 5)},
      {FramePanel::kTopRight, R(25, 0, 30, 5), R(105, 0, 110, 5)},
      {FramePanel::kLeft, R(0, 5, 5, 25), R(0, 5, 5, 55)},
      {FramePanel::kHole, R(5, 5, 25, 25), R(5, 5, 105, 55)},
      {FramePanel::kRight, R(25, 5, 30, 25), R(105, 5, 110, 55)},
      {FramePanel::kBottomLeft, R(0, 25, 5, 30), R(0, 55, 5, 60)},
      {FramePanel::kBottom, R(5, 25, 25, 30), R(5, 55, 105, 60)},
      {FramePanel::kBottomRight, R(25, 25, 30, 30), R(105, 55, 110, 60)},
  };
  for (const Slot& s : slots) {
    SCOPED_TRACE(s.piece);
    EXPECT_EQ(Text(p->SourceRect(s.piece)), Text(s.source));
    EXPECT_EQ(Text(p->TargetRect(s.piece)), Text(s.target));
  }
  EXPECT_EQ(p->Background()->PixelWidth(), 110);
  EXPECT_EQ(p->Background()->PixelHeight(), 60);
  // The title canvas covers the top edge between the corners: client width by top border height.
  EXPECT_EQ(p->TitleCanvas()->PixelWidth(), 100);
  EXPECT_EQ(p->TitleCanvas()->PixelHeight(), 5);

  // The last paint drew the eight border pieces in order, never the hole.
  recorder.draws.clear();
  // Setting the size it already has still repaints, so the cleared list then holds exactly one
  // paint.
  p->SetSize(100, 50);
  const int order[] = {FramePanel::kTopLeft,    FramePanel::kTop,    FramePanel::kTopRight,
                       FramePanel::kLeft,       FramePanel::kRight,  FramePanel::kBottomLeft,
                       FramePanel::kBottom,     FramePanel::kBottomRight};
  // Stops the test on a wrong count, because the loop below indexes eight entries.
  ASSERT_EQ(recorder.draws.size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(recorder.draws[i].frame, &frame5->frame);
    EXPECT_EQ(Text(recorder.draws[i].source), Text(p->SourceRect(order[i])));
    EXPECT_EQ(Text(recorder.draws[i].target), Text(p->TargetRect(order[i])));
  }
}

TEST_F(FramePanelTest, PartsSitOnTheBackgroundAndFollowIt) {
  FramePanel* p = Made();
  p->SetPosition(400, 300);
  CanvasObject* bg = p->Background();
  CanvasObject* title = p->TitleCanvas();
  // The position is the panel's centre, so the left edge is half of the 110 pixels away: 400 - 55
  // = 345, and the title starts at 350.
  EXPECT_EQ(bg->GetLeft(), 400 - 55);
  EXPECT_EQ(title->GetLeft(), bg->GetLeft() + 5);
  EXPECT_EQ(title->GetTop(), bg->GetTop());
  EXPECT_DOUBLE_EQ(title->GetDepth(), bg->GetDepth() + 0.01);
  EXPECT_EQ(bg->GetChildFlags(title->GetId()), LINK_PART);
  EXPECT_EQ(title->GetLayer(), static_cast<int32_t>(kTopLayer));

  // Resizing keeps the centre and places the parts again.
  p->SetSize(200, 100);
  // The panel is now 210 x 110 around the same centre, so its left edge moves to 295 and the title
  // must be moved to 300 and widened to 200.
  EXPECT_EQ(bg->GetX(), 400);
  EXPECT_EQ(bg->GetY(), 300);
  EXPECT_EQ(title->GetLeft(), bg->GetLeft() + 5);
  EXPECT_EQ(title->GetWidth(), 200);
}

TEST_F(FramePanelTest, NewFrameKeepsTheOuterSize) {
  auto frame3 = FrameImage(20, 20, Hole(20, 20, 3, 3, 3, 3));
  auto frame20 = FrameImage(60, 60, Hole(60, 60, 20, 20, 20, 20));
  paint->images["frame3"] = frame3.get();
  paint->images["frame20"] = frame20.get();
  FramePanel* p = Made(kNoColour, 100, 50);
  p->SetFrameImage(Find("frame3"));
  // The outside stays 110 x 60 and the client takes up the difference: with borders of 3 it grows
  // from 100 x 50 to 104 x 54.
  EXPECT_EQ(Text(p->TargetRect(FramePanel::kWhole)), Text(R(0, 0, 110, 60)));
  EXPECT_EQ(Text(p->TargetRect(FramePanel::kClient)), Text(R(3, 3, 107, 57)));
  // Borders wider than the panel: the client area is empty, never negative.
  p->SetSize(10, 10);  // 16 x 16 outside
  // Two borders of 20 need 40 pixels but the panel has 16, so the outside grows to 40 x 40 and the
  // client shrinks to an empty rectangle at (20, 20).
  p->SetFrameImage(Find("frame20"));
  EXPECT_EQ(Text(p->TargetRect(FramePanel::kClient)), Text(R(20, 20, 20, 20)));
  EXPECT_EQ(Text(p->TargetRect(FramePanel::kWhole)), Text(R(0, 0, 40, 40)));
}

TEST_F(FramePanelTest, ClientColourFillsOrLeavesTransparent) {
  for (uint32_t colour : {kNoColour, 0x00336699u}) {
    SCOPED_TRACE(colour);
    FramePanel* p = Made(colour);
    CanvasObject* bg = p->Background();
    // Read before the repaint, so a fill that left its own colour behind as the text colour would
    // be caught.
    const uint32_t before = bg->GetTextColour();
    p->SetSize(100, 50);
    EXPECT_EQ(bg->GetTextColour(), before);  // the drawing colour is put back
    // The first and last pixel of the client area, which spans 5 to 104 by 5 to 54, and one point
    // well inside it.
    const int points[][2] = {{5, 5}, {104, 54}, {50, 30}};
    for (const auto& pt : points) {
      if (colour == kNoColour) {
        EXPECT_EQ(bg->GetPixelAlpha(pt[0], pt[1]), 0);
      } else {
        EXPECT_EQ(bg->GetPixelAlpha(pt[0], pt[1]), 255);
        EXPECT_EQ(bg->GetPixelRGB(pt[0], pt[1]), colour);
      }
    }
    // This is the first pixel past the client's bottom right corner, so a fill that ran one pixel
    // too far would show here.
    EXPECT_EQ(bg->GetPixelAlpha(105, 55), 0);  // the frame's corner is drawn by the blitter, not filled
  }
}

TEST_F(FramePanelTest, ClientImageIsStretchedOverTheClientArea) {
  objtest::TestImage paper{8, 8, 2};
  paint->images["paper"] = &paper;
  FramePanel* p = NewPanel();
  recorder.draws.clear();
  p->CreateWithClientImage(Find("frame5"), Find("paper", 1), 100, 50);
  ASSERT_FALSE(recorder.draws.empty());
  // The client image is expected as the last draw of the paint, after the border pieces.
  const DrawRecorder::Draw& last = recorder.draws.back();
  EXPECT_EQ(last.frame, &paper.frame);
  // Frames lie below one another in one block, so frame 1 of an 8 x 8 image starts at y = 8. The
  // whole cell is stretched to the 100 x 50 client.
  EXPECT_EQ(Text(last.source), Text(R(0, 8, 8, 16)));  // frame 1 of the stack
  EXPECT_EQ(Text(last.target), Text(R(5, 5, 105, 55)));
  EXPECT_EQ(p->Background()->GetPixelAlpha(50, 30), 0);  // no colour fill under it
}

TEST_F(FramePanelTest, TitleIsKeptUntilTheFirstPaint) {
  FramePanel* p = NewPanel();
  // The text is stored although there is no canvas yet, and the first paint draws it. It is
  // compared byte for byte, also where the bytes are not ASCII.
  p->SetTitle("\xB1\xEA\xCC\xE2");  // nothing to draw on yet
  EXPECT_EQ(p->TitleCanvas(), nullptr);
  EXPECT_EQ(p->GetTitle(), "\xB1\xEA\xCC\xE2");
  EXPECT_FALSE(recorder.Drew("\xB1\xEA\xCC\xE2"));
  p->CreateWithClientColour(Find("frame5"), kNoColour, 100, 50);
  ASSERT_TRUE(recorder.Drew("\xB1\xEA\xCC\xE2"));
  const auto& d = recorder.drawn.back();
  EXPECT_EQ(d.x, 7);
  EXPECT_EQ(d.y, 5);
  EXPECT_EQ(p->TitleCanvas()->Style().size, 14);
  recorder.drawn.clear();
  // Once the panel exists, a new title is drawn at once, without a SetSize or Paint from the
  // caller.
  p->SetTitle("abc");
  EXPECT_TRUE(recorder.Drew("abc"));
  // A null title is stored as an empty string, so GetTitle still returns text.
  p->SetTitle(nullptr);
  EXPECT_EQ(p->GetTitle(), "");
}

TEST_F(FramePanelTest, ClientCanvasIsMadeOnceAndContentReplacesIt) {
  FramePanel* p = Made();
  p->SetPosition(300, 200);
  p->Show();
  CanvasObject* c = p->GetClientCanvas();
  ASSERT_NE(c, nullptr);
  // The canvas is made on the first request; a second request must not replace it, or what was
  // drawn on the first would be lost.
  EXPECT_EQ(p->GetClientCanvas(), c);
  EXPECT_EQ(c->PixelWidth(), 100);
  EXPECT_EQ(c->PixelHeight(), 50);
  EXPECT_EQ(c->GetLeft(), p->Background()->GetLeft() + 5);
  EXPECT_EQ(c->GetTop(), p->Background()->GetTop() + 5);
  EXPECT_DOUBLE_EQ(c->GetDepth(), p->Background()->GetDepth() + 0.01);
  EXPECT_TRUE(c->IsVisible());
  EXPECT_TRUE(p->Background()->HasChild(c->GetId()));

  CanvasObject* other = scene->CreateCanvas(10, 10, kNoColour);
  // The id is saved because the old canvas is destroyed after the replacement, when its pointer
  // can no longer be used. It is unlinked from the background at once, but the object itself goes
  // during the following run.
  const int32_t oldId = c->GetId();
  p->SetContent(other);
  EXPECT_EQ(p->GetClientCanvas(), other);
  EXPECT_FALSE(p->Background()->HasChild(oldId));
  EXPECT_TRUE(other->IsVisible());
  Run(50);
  EXPECT_EQ(scene->FindObject(oldId), nullptr);  // destroyed, later
  // A paint sizes the content to the client area and centres it there.
  p->SetSize(60, 40);
  // The content was made 10 x 10, so reaching 60 x 40 shows that the paint resized its pixels and
  // not just its place.
  EXPECT_EQ(other->PixelWidth(), 60);
  EXPECT_EQ(other->GetHeight(), 40);
  EXPECT_EQ(other->GetLeft(), p->Background()->GetLeft() + 5);

  // Content that is no canvas is sized as an object only.
  auto* plain = new objtest::Probe();
  scene->AddObject(plain);
  p->SetContent(plain);
  // Null here means that the content is no canvas, not that there is none; GetContent still
  // returns the object.
  EXPECT_EQ(p->GetClientCanvas(), nullptr);
  EXPECT_EQ(p->GetContent(), plain);
  p->SetSize(70, 30);
  EXPECT_EQ(plain->GetWidth(), 70);
  // Replacing content destroys the old object, so passing the current one again has to be
  // recognised, or the panel would destroy what it was just given. The run gives such a late
  // destruction time to happen.
  p->SetContent(plain);  // the same object again is kept, not destroyed
  Run(50);
  EXPECT_EQ(scene->FindObject(plain->GetId()), plain);
}

TEST_F(FramePanelTest, BadFrameReferencesGiveAPlainPanel) {
  // Frame 0 stays opaque and would give borders of 10; frame 1 has a hole and gives 3. The border
  // size therefore tells which frame was read.
  objtest::TestImage twoFrames{20, 20, 2};
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      if (x >= 3 && x < 17 && y >= 3 && y < 17) twoFrames.SetAlpha(x, y, 0, 1);  // frame 1: 3-pixel border
  paint->images["two"] = &twoFrames;
  struct Case {
    const char* what;
    std::function<ImageInfo()> ref;
    int left, right, top, bottom;
  };
  // Cells without usable pixels give no borders, and the panel is then just its client area. The
  // clipped cell covers 15 to 29, where the hole fills the first 10 of 15 columns, leaving 0 on
  // the left and 5 on the right. Indexes 5 and -1 both give 3, so both end up at the last frame.
  const Case cases[] = {
      {"no image", [] { return ImageInfo{}; }, 0, 0, 0, 0},
      {"zero-width cell", [&] { ImageInfo r = Find("frame5"); r.width = 0; return r; }, 0, 0, 0, 0},
      {"negative cell", [&] { ImageInfo r = Find("frame5"); r.height = -30; return r; }, 0, 0, 0, 0},
      {"cell right of the image", [&] { ImageInfo r = Find("frame5"); r.sourceX = 40; return r; }, 0, 0, 0, 0},
      // Clipped to [15, 30): the hole reaches the cell's left edge.
      {"cell past the image's edge",
       [&] { ImageInfo r = Find("frame5"); r.sourceX = 15; r.width = 1 << 30; return r; }, 0, 5, 5, 5},
      {"frame index past the last frame", [&] { ImageInfo r = Find("two"); r.frameIndex = 5; return r; }, 3, 3, 3,
       3},
      {"negative frame index", [&] { ImageInfo r = Find("two"); r.frameIndex = -1; return r; }, 3, 3, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FramePanel* p = NewPanel();
    recorder.draws.clear();
    p->CreateWithClientColour(c.ref(), 0x00112233, 40, 20);
    EXPECT_EQ(p->LeftBorder(), c.left);
    EXPECT_EQ(p->RightBorder(), c.right);
    EXPECT_EQ(p->TopBorder(), c.top);
    EXPECT_EQ(p->BottomBorder(), c.bottom);
    // The client keeps its full 40 x 20 even when the frame is unusable, so callers can place
    // content in it as usual.
    EXPECT_EQ(p->GetWidth(), 40 + c.left + c.right);
    for (const auto& d : recorder.draws) {
      // Nothing is read outside the image's frames.
      EXPECT_GE(d.source.left, 0);
      EXPECT_LE(d.source.right, d.frame->width);
      EXPECT_GE(d.source.top, 0);
      // The limit is the height of the whole stack, since source rows are counted from the top of
      // frame 0 and not from the chosen frame.
      EXPECT_LE(d.source.bottom, d.frame->height * d.frame->frameCount);
    }
  }
}

TEST_F(FramePanelTest, UncreatedPanelIgnoresPaintAndContent) {
  FramePanel* p = NewPanel();
  // Neither call has a canvas to work on yet. Both must simply return, and asking for the client
  // canvas must not make one early.
  p->SetSize(50, 50);
  p->Paint();
  EXPECT_EQ(p->GetClientCanvas(), nullptr);
  // Unregistered panels make no canvases at all.
  FramePanel loose;
  loose.CreateWithClientColour(Find("frame5"), 0, 10, 10);
  EXPECT_EQ(loose.Background(), nullptr);
  EXPECT_EQ(loose.GetClientCanvas(), nullptr);
}

}  // namespace
