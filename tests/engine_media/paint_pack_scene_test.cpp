// A scene end to end: images packed at build time, loaded by the resource
// module, shown by sprites in an object tree under a real host window, and
// composed by the paint module frame after frame. What reaches the window
// and the memory surface is the paint module's presented buffer; a moved
// sprite redraws only where it was and where it is; an image dropped from
// the cache is loaded again from the pack and drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include <SDL.h>

#include "engine/core/host_window.h"
#include "engine/core/object_module.h"
#include "engine/core/scene_object.h"
#include "engine/core/sprite_object.h"
#include "engine/media/paint_module.h"
#include "engine/media/resource_module.h"
#include "engine/media/text_renderer.h"
#include "platform/clock.h"
#include "platform/present.h"
#include "platform/sdl_window.h"
#include "platform/ui_loop.h"
#include "tests/engine_media/paint_test_support.h"
#include "tests/engine_media/text_test_support.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;

// Shows every frame on the host's desktop window and keeps a memory copy
// with the rectangles of each present.
class TeeTarget : public plat::PresentTarget {
 public:
  explicit TeeTarget(uint32_t window) : window_(window) {}
  bool Present(const uint32_t* pixels, int width, int height, const plat::PresentRect* rects,
               size_t count) override {
    const bool shown = window_.Present(pixels, width, height, rects, count);
    return memory_.Present(pixels, width, height, rects, count) && shown;
  }
  bool Repaint() override { return window_.Repaint() && memory_.Repaint(); }
  const plat::MemoryPresentTarget& Memory() const { return memory_; }

 private:
  plat::WindowPresentTarget window_;
  plat::MemoryPresentTarget memory_;
};

struct Bounds {
  int left, top, right, bottom;
};

// Where a sprite of w x h centred at (x, y) is drawn, one pixel wider each
// way for the rounding of the dirty rectangles.
Bounds Around(int x, int y, int w, int h) {
  const int left = x - (w + 1) / 2, top = y - (h + 1) / 2;
  return {left - 1, top - 1, left + w + 1, top + h + 1};
}

bool Near(uint32_t a, uint32_t b) { return painttest::WithinOne(a, b, 3); }
#define EXPECT_NEAR_RGB(a, b) EXPECT_TRUE(Near((a), (b))) << std::hex << (a) << " " << (b)

bool Inside(const plat::PresentRect& r, const Bounds& b) {
  return r.left >= b.left && r.top >= b.top && r.right <= b.right && r.bottom <= b.bottom;
}

class PaintPackScene : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::InitUiThread());
    HostModuleFactory f;
    f.object = [] { return new ObjectModule(); };
    f.paint = [this] {
      target_ = new TeeTarget(host_->GetSafeHwnd());
      return new GdiPaintModule(&renderer_, std::unique_ptr<plat::PresentTarget>(target_));
    };
    renderer_.Setup();
    host_ = std::make_unique<CCorvaneWnd>(f, &clock_);
    ASSERT_TRUE(host_->Create("scene", 0, 0, -1, -1, kWidth, kHeight));
    auto* resources = new ResourceModule();
    ASSERT_EQ(resources->OpenPack(SCENE_PACK_PATH), 4);
    host_->Start(nullptr, resources);
    paint_ = dynamic_cast<GdiPaintModule*>(host_->GetCore()->FindModule(MODULE_PAINT));
    objects_ = dynamic_cast<ObjectModule*>(host_->GetCore()->FindModule(MODULE_OBJECT));
    ASSERT_NE(paint_, nullptr);
    ASSERT_NE(objects_, nullptr);
    ASSERT_NE(target_, nullptr);
    paint_->Clear(0x403020);  // COLORREF: shows as 0x203040
    objects_->RepaintAll();
  }
  void TearDown() override {
    if (host_) host_->DestroyWindow();
    host_.reset();
    plat::ShutdownUiThread();
  }

  // A shown sprite of the packed image at (x, y), owned by the object
  // module, under owner when there is one.
  SpriteObject* AddSprite(const char* name, int frame, int x, int y, SpriteObject* owner = nullptr) {
    ImageInfo info;
    paint_->GetImageInfo(info, name, frame);
    EXPECT_TRUE(info.IsValid()) << name;
    auto* sprite = new SpriteObject();
    sprite->SetImage(info, 1);
    sprite->SetPosition(x, y);
    sprite->Show();
    objects_->AddObject(sprite, owner);
    if (owner) owner->AddChild(sprite, 0);
    return sprite;
  }
  void Frames(int n = 2) {
    for (int i = 0; i < n; ++i) {
      clock_.Advance(11);
      host_->OnFrame();
    }
  }
  // The window surface as words 0x00RRGGBB.
  std::vector<uint32_t> WindowPixels() {
    SDL_Surface* surface = SDL_GetWindowSurface(plat::SdlWindowOf(host_->GetSafeHwnd()));
    std::vector<uint32_t> out;
    if (!surface || surface->format->BytesPerPixel != 4) return out;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        uint32_t word = 0;
        std::memcpy(&word, static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4, 4);
        uint8_t r, g, b;
        SDL_GetRGB(word, surface->format, &r, &g, &b);
        out.push_back(uint32_t{r} << 16 | uint32_t{g} << 8 | b);
      }
    return out;
  }
  // What the screen shows is the presented buffer, on the window and in the
  // memory copy alike.
  void ExpectScreenIsBackBuffer() {
    const std::vector<uint32_t>& back = paint_->PresentedBuffer();
    ASSERT_EQ(back.size(), size_t(kWidth) * kHeight);
    EXPECT_EQ(target_->Memory().Pixels(), back);
    const std::vector<uint32_t> window = WindowPixels();
    ASSERT_EQ(window.size(), back.size());
    int differ = 0;
    for (size_t i = 0; i < back.size(); ++i) differ += window[i] != (back[i] & 0xFFFFFF);
    EXPECT_EQ(differ, 0);
  }
  uint32_t Shown(int x, int y) const { return target_->Memory().Pixel(x, y) & 0xFFFFFF; }

  plat::FakeClock clock_{0xFFFFF000ull};
  texttest::BlockGlyphs glyphs_;
  TextRenderer renderer_{&glyphs_};
  std::unique_ptr<CCorvaneWnd> host_;
  TeeTarget* target_ = nullptr;
  GdiPaintModule* paint_ = nullptr;
  ObjectModule* objects_ = nullptr;
};

TEST_F(PaintPackScene, ComposesMovesAndReloads) {
  // board.png: 12 x 12 checks of 3 pixels, blue (0,0) and red; disc.png: a
  // half-transparent green disc; ramp.png: yellow fading in; tiles.png: a
  // 6 x 12 strip, orange above sky blue.
  SpriteObject* board = AddSprite("board", 0, 16, 16);
  AddSprite("disc", 0, 18, 18, board);
  AddSprite("ramp", 0, 40, 8);
  SpriteObject* tiles = AddSprite("tiles", 0, 44, 32);
  EXPECT_EQ(paint_->CacheCount(), 4u);

  Frames(3);
  ASSERT_GT(target_->Memory().PresentCount(), 0);
  ExpectScreenIsBackBuffer();
  EXPECT_NEAR_RGB(Shown(11, 11), 0x2828C8u);  // board, blue check
  EXPECT_NEAR_RGB(Shown(14, 11), 0xC82828u);  // board, red check
  EXPECT_NEAR_RGB(Shown(44, 32), 0x0080FFu);  // lower half of tiles
  EXPECT_NEAR_RGB(Shown(2, 40), 0x203040u);   // the background
  const uint32_t disc = Shown(18, 18);
  EXPECT_NE(disc, 0x2828C8u);  // the disc blends over the board
  EXPECT_NE(disc, 0xC82828u);
  EXPECT_GT(disc & 0xFF00, 0x8000u);

  // Nothing changed: nothing is presented.
  int presents = target_->Memory().PresentCount();
  Frames(2);
  EXPECT_EQ(target_->Memory().PresentCount(), presents);

  // One sprite moves: only where it was and where it is are redrawn.
  const std::vector<uint32_t> before = target_->Memory().Pixels();
  tiles->SetPosition(50, 20);
  tiles->Invalidate();
  Frames(2);
  EXPECT_EQ(target_->Memory().PresentCount(), presents + 1);
  const std::vector<plat::PresentRect>& rects = target_->Memory().LastRects();
  ASSERT_FALSE(rects.empty());
  const Bounds from = Around(44, 32, 6, 12), to = Around(50, 20, 6, 12);
  for (const plat::PresentRect& r : rects)
    EXPECT_TRUE(Inside(r, from) || Inside(r, to)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  ExpectScreenIsBackBuffer();
  const std::vector<uint32_t>& now = target_->Memory().Pixels();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      bool dirty = false;
      for (const plat::PresentRect& r : rects) dirty |= x >= r.left && x < r.right && y >= r.top && y < r.bottom;
      if (!dirty) {
        ASSERT_EQ(now[y * kWidth + x], before[y * kWidth + x]) << x << "," << y;
      }
    }
  EXPECT_NEAR_RGB(Shown(44, 32), 0x203040u);
  EXPECT_NEAR_RGB(Shown(50, 20), 0x0080FFu);

  // The cache drops two images; the sprites' references go stale and are
  // rebound from the pack when drawn again, or by hand.
  paint_->UnloadImage("board");
  paint_->UnloadImage("tiles");
  EXPECT_EQ(paint_->CacheCount(), 2u);
  EXPECT_FALSE(board->GetImage()->IsValid());
  EXPECT_EQ(paint_->RefreshImage(tiles->GetImage()), 1);
  EXPECT_TRUE(tiles->GetImage()->IsValid());
  paint_->Clear(0x000000);
  objects_->RepaintAll();
  Frames(3);
  EXPECT_TRUE(board->GetImage()->IsValid());
  EXPECT_EQ(paint_->CacheCount(), 4u);
  ExpectScreenIsBackBuffer();
  EXPECT_NEAR_RGB(Shown(11, 11), 0x2828C8u);
  EXPECT_NEAR_RGB(Shown(50, 20), 0x0080FFu);
  EXPECT_NEAR_RGB(Shown(2, 40), 0x000000u);
}

// The scene reports a pack it opened through the real resource module by its
// entry count (every entry here is already registered, and still counted),
// and a pack that cannot be opened as 0.
TEST_F(PaintPackScene, SceneReportsOpenedAndMissingPacks) {
  auto* scene = new SceneObject();
  objects_->AddObject(scene, nullptr);
  EXPECT_EQ(scene->OpenResourcePack(SCENE_PACK_PATH), 4);
  EXPECT_EQ(scene->OpenResourcePack("no_such_pack.cvr"), 0);
}

}  // namespace
