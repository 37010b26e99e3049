// Composition of render frames over their dirty rectangles, presentation to
// the memory surface, the frame-rate rule, canvases drawing through the
// module's painter, and the back buffer saved as a PNG.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include <SDL.h>

#include "engine/core/canvas_object.h"
#include "engine/core/host_window.h"
#include "engine/core/object_module.h"
#include "engine/core/sprite_object.h"
#include "engine/media/blitter.h"
#include "platform/sdl_window.h"
#include "platform/ui_loop.h"
#include "tests/engine_media/paint_test_support.h"

namespace {

using painttest::Engine;
using painttest::MemImage;

DrawNode Node(ImageHandle* image, double x, double y, double w, double h, double angle = 0.0,
              double alpha = 1.0) {
  DrawNode n;
  n.geometry.x = x;
  n.geometry.y = y;
  n.geometry.width = w;
  n.geometry.height = h;
  n.geometry.angle = angle;
  n.geometry.alpha = alpha;
  n.geometry.visible = 1;
  n.image = image;
  return n;
}

bool Close(uint32_t a, uint32_t b) { return painttest::WithinOne(a, b, 4); }
#define EXPECT_CLOSE(a, b) EXPECT_TRUE(Close((a), (b))) << std::hex << (a) << " " << (b)

// What the blitter draws for the node when called by hand.
void DrawByHand(std::vector<uint32_t>& buffer, int width, int height, const DrawNode& n) {
  BlitSurface s{buffer.data(), width, height, kNoColour};
  DrawDescriptor d;
  d.angle = n.geometry.angle;
  d.centreX = static_cast<int32_t>(n.geometry.x);
  d.centreY = static_cast<int32_t>(n.geometry.y);
  d.width = static_cast<int32_t>(n.geometry.width);
  d.height = static_cast<int32_t>(n.geometry.height);
  const ImageInfo& r = n.image->Ref();
  BlitImage(s, d, *r.frame, r.sourceX, r.sourceY + r.frame->height * r.frameIndex, r.width, r.height,
            n.geometry.alpha, r.matteColour);
}

struct Scene {
  MemImage red{8, 8, {0xFFFF0000, 0xFF00FF00}};
  MemImage blue{6, 4, {0x800000FF}};
  SpriteObject a, b, c, stale, badFrame;
  RenderFrame frame;
  Scene() {
    a.SetImage(red.Ref(1), 1);
    b.SetImage(blue.Ref(), 1);
    c.SetImage(red.Ref(0), 1);
    ImageInfo gone = red.Ref();
    gone.serial = 99;  // not the frame's serial, and no key to reload by
    stale.SetImage(gone, 1);
    badFrame.SetImage(red.Ref(5), 1);  // past the image's two frames
    frame.viewCentreX = 32;
    frame.viewCentreY = 24;
    frame.nodes = {Node(a.GetImage(), 10, 10, 8, 8), Node(b.GetImage(), 14, 12, 12, 8, 0.0, 0.5),
                   Node(c.GetImage(), 44, 8, 16, 16, 30.0), Node(stale.GetImage(), 30, 30, 8, 8),
                   Node(badFrame.GetImage(), 30, 40, 8, 8)};
  }
};

TEST(PaintCompose, FrameOverDirtyRectsMatchesTheBlitter) {
  Engine e;
  e.paint->Clear(0x00563412);
  EXPECT_EQ(e.paint->Background()[0], 0xFF123456u);
  Scene s;
  s.frame.rects = {{0, 0, 20, 48}, {40, -10, 100, 20}, {100, 100, 200, 200}};
  e.paint->Present(&s.frame);

  // By hand: the background with the drawable nodes over it, copied into a
  // zero screen only inside the clamped rectangles.
  std::vector<uint32_t> drawn = e.paint->Background();
  for (int i : {0, 1, 2}) DrawByHand(drawn, 64, 48, s.frame.nodes[i]);
  std::vector<uint32_t> want(64 * 48, 0);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x)
      if ((x < 20) || (x >= 40 && y < 20)) want[y * 64 + x] = drawn[y * 64 + x];
  EXPECT_EQ(e.paint->PresentedBuffer(), want);
  EXPECT_EQ(e.screen->Pixels(), want);
  ASSERT_EQ(e.paint->LastRects().size(), 3u);
  EXPECT_EQ(e.paint->LastRects()[1].top, 0);
  EXPECT_EQ(e.paint->LastRects()[1].right, 64);
  EXPECT_EQ(e.paint->LastRects()[2].left, e.paint->LastRects()[2].right);  // outside: empty
  EXPECT_EQ(e.screen->LastRects().size(), 2u);
  // Red of frame 1 (green) shows; the half-transparent blue blends.
  EXPECT_CLOSE(e.paint->PresentedBuffer()[10 * 64 + 7], 0xFF00FF00u);
  EXPECT_NE(e.paint->PresentedBuffer()[12 * 64 + 19], 0xFF123456u);
}

TEST(PaintCompose, OnlyDirtyAreasChangeBetweenFrames) {
  Engine e;
  e.paint->Clear(0x000000);
  Scene s;
  s.frame.rects = {{0, 0, 64, 48}};
  e.paint->Present(&s.frame);
  const std::vector<uint32_t> first = e.paint->PresentedBuffer();
  // The object moved; only the old and new place are dirty.
  s.frame.nodes = {Node(s.a.GetImage(), 50, 40, 8, 8)};
  s.frame.rects = {{6, 6, 14, 14}, {46, 36, 54, 44}};
  e.paint->Present(&s.frame);
  const std::vector<uint32_t>& now = e.paint->PresentedBuffer();
  EXPECT_EQ(now[10 * 64 + 10], 0xFF000000u);  // old place: background again
  EXPECT_CLOSE(now[40 * 64 + 50], 0xFF00FF00u);
  EXPECT_EQ(now[12 * 64 + 16], first[12 * 64 + 16]);  // the blue sprite stays
  EXPECT_EQ(now[8 * 64 + 44], first[8 * 64 + 44]);
}

// Tiling the background is drawing every tile, whether the image is copied
// (the first row of tiles is repeated) or blended, for sizes that end inside
// a tile and for tiles that reach past the background.
TEST(PaintCompose, TiledBackgroundIsEveryTileDrawn) {
  constexpr int kW = 61, kH = 47;
  for (const uint32_t flags : {0u, uint32_t{IMAGE_ALPHA}}) {
    for (const auto& [width, height] : {std::pair{61, 47}, std::pair{20, 13}, std::pair{200, 100}}) {
      MemImage tile(7, 5, {0, 0});
      for (size_t i = 0; i < tile.block.size(); ++i)
        tile.block[i] = (flags ? (i * 37 % 256) << 24 : 0xFF000000u) | static_cast<uint32_t>(i * 2654435761u >> 8);
      tile.frame.flags = flags;
      const ImageInfo ref = tile.Ref(1);
      Engine tiled(kW, kH), drawn(kW, kH);
      tiled.paint->Clear(0x405060);
      drawn.paint->Clear(0x405060);
      tiled.paint->TileBackground(&ref, width, height);
      for (int y = 0; y < height; y += ref.height)
        for (int x = 0; x < width; x += ref.width) drawn.paint->DrawToBackground(&ref, x, y, ref.width, ref.height, 0.0);
      ASSERT_EQ(tiled.paint->Background(), drawn.paint->Background()) << flags << " " << width << "x" << height;
    }
  }
}

TEST(PaintCompose, ResizePaintAndBackground) {
  Engine e;
  e.paint->Clear(0x0000FF);
  e.paint->Resize(64, 48);  // the same size keeps the buffers
  EXPECT_EQ(e.paint->Background()[5], 0xFFFF0000u);
  RenderFrame none;
  none.rects = {{0, 0, 64, 48}};
  e.paint->Present(&none);
  e.core.SendMessage(MODULE_PAINT, MM_PAINT_WINDOW, 0, 0);
  EXPECT_EQ(e.screen->LastRects().size(), 1u);
  EXPECT_EQ(e.screen->LastRects()[0].right, 64);
  EXPECT_EQ(e.screen->Pixel(63, 47), 0xFFFF0000u);

  MemImage tile(4, 4, {0xFF00FF00});
  ImageInfo ref = tile.Ref();
  e.paint->DrawToBackground(&ref, 2, 3, 4, 4, 0.0);
  EXPECT_CLOSE(e.paint->Background()[3 * 64 + 2], 0xFF00FF00u);
  EXPECT_CLOSE(e.paint->Background()[6 * 64 + 5], 0xFF00FF00u);
  EXPECT_EQ(e.paint->Background()[7 * 64 + 6], 0xFFFF0000u);
  e.paint->DrawToBackground(&ref, 0, 0, 0, 0, 0.0);  // the whole screen
  EXPECT_CLOSE(e.paint->Background()[47 * 64 + 63], 0xFF00FF00u);
  BlitSurface surface;
  e.paint->GetSurface(surface);
  EXPECT_EQ(surface.width, 64);
  EXPECT_EQ(surface.pixels, e.paint->Background().data());

  e.paint->Resize(10, 5);
  EXPECT_EQ(e.paint->GetWidth(), 10);
  EXPECT_EQ(e.paint->Background().size(), 50u);
  EXPECT_EQ(e.paint->Background()[0], 0u);
}

TEST(PaintCompose, PresentBeforeResizeDrawsNothing) {
  Engine e(0, 0);
  Scene s;
  s.frame.rects = {{0, 0, 64, 48}};
  e.paint->Present(&s.frame);
  e.paint->Present(nullptr);
  EXPECT_EQ(e.screen->PresentCount(), 0);
}

TEST(PaintFrameRate, MeanThenWeightedAverage) {
  GdiPaintModule paint;
  EXPECT_EQ(paint.GetFrameRate(), 0.0);
  paint.Enable();
  uint32_t now = 0;
  for (int i = 0; i < 99; ++i) paint.Tick(now += 20);
  EXPECT_DOUBLE_EQ(paint.GetFrameRate(), 50.0);  // the plain mean of 99 updates
  paint.Tick(now += 20);
  // The 100th update: 100 x average - 1% + d, read back as 1%.
  EXPECT_NEAR(paint.GetFrameRate(), (99 * 50.0 - 99 * 50.0 * 0.01 + 50.0) * 0.01, 1e-9);

  GdiPaintModule same;
  same.Enable();
  same.Tick(20);
  same.Update();  // no time has passed since the last update
  EXPECT_NEAR(same.GetFrameRate(), (50.0 + 999.99) / 2, 1e-9);
}

TEST(PaintCanvas, DrawsTextAndImagesThroughTheModulePainter) {
  Engine e;
  CanvasObject canvas;
  canvas.Create(20, 10, kNoColour, e.paint->Painter());
  canvas.SetFont(8, 400, "");
  canvas.SetTextColour(0x0000FF, 1.0);
  canvas.DrawText(1, 1, "a");
  // Block glyphs fill the character cell: 4 x 8 pixels of red.
  EXPECT_EQ(canvas.GetPixelRGB(1, 1), 0x0000FFu);
  EXPECT_EQ(canvas.GetPixelAlpha(4, 8), 255);
  EXPECT_EQ(canvas.GetPixelAlpha(5, 1), 0);
  canvas.DrawText(18, 1, "abcdef");  // past the canvas: cut, never written outside
  canvas.DrawText(1, 100, "a");

  MemImage tile(2, 2, {0xFF00FF00});
  canvas.DrawImage(tile.Ref(), 10, 2, 4, 4, 0.0, 1.0);
  EXPECT_CLOSE(canvas.GetPixelRGB(10, 2), 0x00FF00u);
  EXPECT_CLOSE(canvas.GetPixelRGB(13, 5), 0x00FF00u);
  EXPECT_EQ(canvas.GetPixelAlpha(14, 6), 0);
  canvas.DrawImage(tile.Ref(), -1000000, 2000000, -1, -1, 45.0, 1.0);  // far away: nothing
  EXPECT_EQ(canvas.MeasureText("ab", 100), 8);

  CanvasObject label;
  label.Create(80, 40, 0x808080, e.paint->Painter());
  label.SetTextColour(0x0000FF, 1.0);
  label.RenderText("ok", 12, 0, 0);
  EXPECT_EQ(label.Style().size, 12);
  int drawn = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 80; ++x) drawn += Close(label.GetPixelRGB(x, y), 0x0000FF);
  EXPECT_GT(drawn, 0);
}

TEST(PaintEngine, ObjectModuleFramesReachTheScreen) {
  Engine e(64, 48);
  auto* om = new ObjectModule();
  e.core.LoadModule(om, 1, 0);
  om->SetViewCentre(32, 24);
  om->SetViewSize(64, 48);
  e.AddPng("tile", 4, 4, 0xFF0000FF);
  ImageInfo info;
  e.paint->GetImageInfo(info, "tile", 0);
  auto* sprite = new SpriteObject();
  sprite->SetImage(info, 1);
  sprite->SetPosition(20, 10);
  sprite->Show();
  om->AddObject(sprite, nullptr);
  auto* canvas = new CanvasObject();
  om->AddObject(canvas, nullptr);
  canvas->Create(6, 6, 0x00FF00, nullptr);
  canvas->SetPosition(40, 30);
  canvas->Show();
  canvas->Invalidate();
  e.Step();
  e.Step();
  EXPECT_CLOSE(e.screen->Pixel(20, 10), 0xFF0000FFu);
  EXPECT_CLOSE(e.screen->Pixel(40, 30), 0xFF00FF00u);

  // The cache drops the image and the resources still have it: the sprite
  // is rebound by key and drawn again.
  e.paint->UnloadImage("tile");
  e.paint->Clear(0);
  sprite->Invalidate();
  e.Step();
  EXPECT_CLOSE(e.screen->Pixel(20, 10), 0xFF0000FFu);
  EXPECT_TRUE(sprite->GetImage()->IsValid());
}

TEST(PaintScreenshot, SavedBackBufferReadsBack) {
  Engine e(48, 32);
  e.paint->Clear(0x00402010);
  Scene s;
  CanvasObject label;
  label.Create(30, 10, 0xFFFFFF, e.paint->Painter());
  label.SetFont(8, 400, "");
  label.SetTextColour(0x000080, 1.0);
  label.DrawText(2, 1, "vonu");
  label.DrawRect(0, 0, 29, 9, 0);
  s.frame.nodes.resize(3);
  s.frame.nodes.push_back(Node(label.GetImage(), 24, 24, 30, 10));
  s.frame.rects = {{0, 0, 48, 32}};
  e.paint->Present(&s.frame);

  const std::string path = testenv::MakeTempDir("paintshot") + "/scene.png";
  std::string error;
  ASSERT_TRUE(e.paint->SaveScreenshot(path, &error)) << error;
  std::printf("composed scene written to %s\n", path.c_str());
  const std::string bytes = testenv::ReadFile(path);
  plat::DecodedImage back;
  ASSERT_TRUE(plat::DecodeImageBytes(bytes.data(), bytes.size(), plat::ImageFormat::kPng, back, error)) << error;
  ASSERT_EQ(back.width, 48u);
  ASSERT_EQ(back.height, 32u);
  const std::vector<uint32_t>& shown = e.paint->PresentedBuffer();
  int differ = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    uint32_t got;
    std::memcpy(&got, &back.bgra[i * 4], 4);
    differ += (got | 0xFF000000u) != (shown[i] | 0xFF000000u);
  }
  EXPECT_EQ(differ, 0);
  EXPECT_CLOSE(shown[19 * 48 + 9], 0xFF800000u);  // the label's frame, dark blue

  GdiPaintModule empty;
  EXPECT_FALSE(empty.SaveScreenshot(path, &error));
}

TEST(PaintWindow, PresentsIntoTheHostWindowSurface) {
  ASSERT_TRUE(plat::InitUiThread());
  {
    static texttest::BlockGlyphs glyphs;
    static TextRenderer renderer(&glyphs);
    HostModuleFactory f;
    f.paint = [] { return new GdiPaintModule(&renderer); };
    f.object = [] { return new ObjectModule(); };
    CCorvaneWnd host(f);
    ASSERT_TRUE(host.Create("paint", 0, 0, -1, -1, 32, 16));
    host.Start(nullptr, new ResourceModule());
    auto* paint = dynamic_cast<GdiPaintModule*>(host.GetCore()->FindModule(MODULE_PAINT));
    ASSERT_NE(paint, nullptr);
    // The core reaches it through its interface.
    EXPECT_EQ(dynamic_cast<PaintModuleBase*>(host.GetCore()->FindModule(MODULE_PAINT)), paint);
    ASSERT_NE(dynamic_cast<plat::WindowPresentTarget*>(paint->Target()), nullptr);
    EXPECT_EQ(paint->GetWidth(), 32);
    EXPECT_EQ(host.GetCore()->GetIntVar(kPaintLoadedVar), 1);
    paint->Clear(0x0000FF);
    RenderFrame frame;
    frame.rects = {{0, 0, 16, 16}};
    paint->Present(&frame);
    SDL_Surface* surface = SDL_GetWindowSurface(plat::SdlWindowOf(host.GetSafeHwnd()));
    ASSERT_NE(surface, nullptr);
    auto pixel = [&](int x, int y) {
      uint32_t word = 0;
      std::memcpy(&word, static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4, 4);
      uint8_t r, g, b;
      SDL_GetRGB(word, surface->format, &r, &g, &b);
      return uint32_t{r} << 16 | uint32_t{g} << 8 | b;
    };
    ASSERT_EQ(surface->format->BytesPerPixel, 4);
    EXPECT_EQ(pixel(3, 3), 0xFF0000u);
    EXPECT_EQ(pixel(20, 3), 0u);  // not dirty: not shown yet
    host.GetCore()->SendMessage(MODULE_PAINT, MM_PAINT_WINDOW, 0, 0);
    EXPECT_EQ(pixel(20, 3), 0u);  // the presented buffer holds only what was composed
    host.DestroyWindow();
  }
  plat::ShutdownUiThread();
}

}  // namespace
