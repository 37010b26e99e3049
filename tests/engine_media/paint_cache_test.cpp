// The image cache of the paint module: lookups that load on a miss,
// serials, references made from it, their rebinding after the cache frees
// or reloads an image, and the sizes it refuses.
#include <gtest/gtest.h>

#include "engine/core/canvas_object.h"
#include "engine/core/sprite_object.h"
#include "engine/media/image_decode.h"
#include "engine/media/resource_name.h"
#include "tests/engine_media/paint_test_support.h"

namespace {

using painttest::Engine;
using painttest::MemImage;

TEST(PaintCache, LoadsOnMissAndGivesSerials) {
  Engine e;
  EXPECT_EQ(ResourceKeyText("tile.png"), "tile.imge");
  e.AddPng("tile", 3, 2, 0xFF112233);
  e.AddPng("other", 1, 1, 0xFF445566);
  EXPECT_EQ(e.paint->CacheCount(), 0u);
  ImageFrame* f = e.paint->FindImage("tile.imge");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->serial, 2u);  // the first cached image
  EXPECT_EQ(f->width, 3);
  EXPECT_EQ(reinterpret_cast<uint32_t*>(f->pixels)[5], 0xFF112233u);
  EXPECT_EQ(e.paint->FindImage("tile.imge"), f);  // a hit: no second load
  EXPECT_EQ(e.paint->CacheCount(), 1u);
  // The raw bytes are not kept once decoded.
  EXPECT_EQ(e.resources->Find(MakeResourceKey("tile.imge"))->data, nullptr);

  ImageInfo info;
  e.paint->GetImageInfo(info, "other", 0);
  EXPECT_EQ(info.serial, 3u);
  EXPECT_EQ(info.width, 1);
  EXPECT_EQ(info.matteColour, kNoColour);
  EXPECT_EQ(info.key, MakeResourceKey("other.imge"));
  EXPECT_TRUE(info.IsValid());

  e.paint->GetImageInfo(info, "missing", 0);
  EXPECT_EQ(info.frame, nullptr);
  EXPECT_EQ(info.serial, 0u);
  EXPECT_FALSE(e.paint->LoadImageByName("missing.imge"));
}

TEST(PaintCache, FrameIndexWrapsAndAddKeepsTheFirstImage) {
  Engine e;
  MemImage three(2, 2, {0xFF000001, 0xFF000002, 0xFF000003});
  ImageFrame copy;
  e.paint->MakeImage(copy, &three.frame);
  const ResourceKey key = MakeResourceKey("anim.imge");
  e.paint->AddImage(key, &copy);
  ImageInfo info;
  e.paint->GetImageInfo(info, "anim", 5);
  EXPECT_EQ(info.frameIndex, 2);
  e.paint->GetImageInfo(info, "anim", -1);
  EXPECT_EQ(info.frameIndex, 2);
  const uint32_t serial = info.serial;

  MemImage other(1, 1, {0xFF0000FF});
  ImageFrame second;
  e.paint->MakeImage(second, &other.frame);
  e.paint->AddImage(key, &second);  // already cached: the first one stays
  e.paint->GetImageInfo(info, "anim", 0);
  EXPECT_EQ(info.serial, serial);
  EXPECT_EQ(info.width, 2);
  FreeImageFrame(&second);  // not taken: still the caller's

  // RegisterImage caches a deep copy under a name.
  e.paint->RegisterImage(&info, "copy");
  ImageInfo copied;
  e.paint->GetImageInfo(copied, "copy", 1);
  ASSERT_NE(copied.frame, nullptr);
  EXPECT_NE(copied.frame->pixels, info.frame->pixels);
  EXPECT_EQ(reinterpret_cast<uint32_t*>(copied.frame->pixels)[4], 0xFF000002u);
}

TEST(PaintCache, UnloadInvalidatesReferences) {
  Engine e;
  e.AddPng("tile", 2, 2, 0xFF010203);
  ImageInfo info;
  e.paint->GetImageInfo(info, "tile", 0);
  SpriteObject sprite;
  sprite.SetImage(info, 1);
  EXPECT_TRUE(sprite.GetImage()->IsValid());
  e.paint->UnloadImage("tile");
  EXPECT_EQ(e.paint->CacheCount(), 0u);
  EXPECT_FALSE(sprite.GetImage()->IsValid());
  e.paint->UnloadImage("tile");  // twice: nothing
}

TEST(PaintCache, RefreshKeepsFrameAndSerialInStep) {
  Engine e;
  e.AddPng("tile", 2, 2, 0xFF010203);
  e.Step();
  ImageInfo info;
  e.paint->GetImageInfo(info, "tile", 0);
  SpriteObject sprite;
  sprite.SetImage(info, 1);
  e.paint->UnloadImage("tile");
  ASSERT_FALSE(sprite.GetImage()->IsValid());

  // Reloaded from the resources: the reference gets the new frame and its
  // serial, so it is valid again and draws.
  EXPECT_EQ(e.paint->RefreshImage(sprite.GetImage()), 1);
  EXPECT_TRUE(sprite.GetImage()->IsValid());
  EXPECT_EQ(sprite.GetImage()->GetSerial(), e.paint->FindImage("tile.imge")->serial);
  EXPECT_NE(sprite.GetImage()->GetSerial(), info.serial);

  // Replaced in the cache by another load: rebound to the cached frame.
  e.paint->UnloadImage("tile");
  e.paint->FindImage("tile.imge");
  EXPECT_FALSE(sprite.GetImage()->IsValid());
  e.Step(1001);  // a stale handle is retried at most once a second
  EXPECT_EQ(e.paint->RefreshImage(sprite.GetImage()), 0);
  EXPECT_TRUE(sprite.GetImage()->IsValid());
}

TEST(PaintCache, RefreshIsThrottledAndSkipsCanvases) {
  Engine e;
  e.Step();
  e.AddPng("tile", 2, 2, 0xFF010203);
  ImageInfo info;
  e.paint->GetImageInfo(info, "tile", 0);
  ImageInfo stale = info;
  stale.key = MakeResourceKey("gone.imge");
  stale.serial = 77;
  SpriteObject sprite;
  sprite.SetImage(stale, 1);
  EXPECT_EQ(e.paint->RefreshImage(sprite.GetImage()), 0);  // no such image
  e.AddPng("gone", 1, 1, 0xFF000000);
  e.Step(500);
  EXPECT_EQ(e.paint->RefreshImage(sprite.GetImage()), 0);  // within the second
  e.Step(600);
  EXPECT_EQ(e.paint->RefreshImage(sprite.GetImage()), 1);

  CanvasObject canvas;
  canvas.Create(2, 2, 0, nullptr);
  EXPECT_EQ(e.paint->RefreshImage(canvas.GetImage()), 0);  // serial 1
  SpriteObject empty;
  EXPECT_EQ(e.paint->RefreshImage(empty.GetImage()), 0);
  EXPECT_EQ(e.paint->RefreshImage(nullptr), 0);
}

TEST(PaintCache, SizesAreCheckedIn64Bits) {
  Engine e;
  // 65535 x 65535 x 2 frames x 4 bytes is past 2^32: a 32-bit product would
  // wrap to a small number that this tiny block passes.
  std::vector<uint8_t> tiny(16);
  ImageFrame huge;
  huge.width = 65535;
  huge.height = 65535;
  huge.frameCount = 2;
  huge.pixels = tiny.data();
  huge.pixelBytes = static_cast<uint32_t>(tiny.size());
  ImageFrame out;
  EXPECT_FALSE(CopyImageFrame(&huge, &out, true));
  EXPECT_EQ(out.pixels, nullptr);
  ImageInfo info;
  info.frame = &huge;
  info.serial = 1;
  e.paint->RegisterImage(&info, "huge");
  EXPECT_EQ(e.paint->CacheCount(), 0u);

  // A record whose blocks are consistent copies with its own blocks.
  MemImage ok(2, 1, {0xFF000001, 0xFF000002});
  uint32_t delays[2] = {40, 70};
  ok.frame.delays = delays;
  ok.frame.flags |= IMAGE_DELAYS;
  ok.frame.framesPerRow = 3;
  ASSERT_TRUE(CopyImageFrame(&ok.frame, &out, true));
  EXPECT_NE(out.delays, delays);
  EXPECT_EQ(out.delays[1], 70u);
  EXPECT_EQ(out.framesPerRow, 1u);
  FreeImageFrame(&out);
}

TEST(PaintCache, UndecodableBytesAreRefusedOrCachedEmpty) {
  Engine e;
  auto* junk = new uint8_t[5]{1, 2, 3, 4, 5};
  e.resources->AddMemory("junk.png", junk, 5);
  // The codec gives a 0 x 0 image: cached, drawing nothing.
  ImageFrame* f = e.paint->FindImage("junk.imge");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->width, 0);
  auto* pps = new uint8_t[5]{1, 2, 3, 4, 5};
  e.resources->AddMemory("bad.pps", pps, 5);
  EXPECT_EQ(e.paint->FindImage("bad.imge"), nullptr);
}

TEST(PaintCache, ShutdownEmptiesTheCacheAndCanvasFramesComeBack) {
  Engine e;
  e.AddPng("tile", 2, 2, 0xFF010203);
  ImageInfo info;
  e.paint->GetImageInfo(info, "tile", 0);
  // A canvas attached to the engine hands its frame to the module when it goes.
  auto* frame = new ImageFrame();
  frame->pixels = new uint8_t[16];
  frame->pixelBytes = 16;
  EXPECT_TRUE(e.core.SendMessage(MODULE_PAINT, PM_FREE_IMAGE, reinterpret_cast<intptr_t>(frame), 0));
  e.paint->Shutdown();
  EXPECT_EQ(e.paint->CacheCount(), 0u);
  EXPECT_FALSE(info.IsValid());
}

}  // namespace
