// Image resources to ImageFrame records: format by extension, flags,
// transparent values, delays, icons, undecodable bytes and the pps hook.
#include "engine/media/image_decode.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine_log.h"
#include "engine/core/resource_key.h"
#include "engine/media/pps.h"
#include "platform/image_codec.h"
#include "tests/support/test_env.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Two frames of 2 x 1 over a 4-entry palette with transparent index 3:
// frame 0 is {0, 3} for 7/100 s, frame 1 is {1, 2} for 0 s.
const Bytes kTwoFrameGif = {
    'G', 'I', 'F', '8', '9', 'a', 0x02, 0x00, 0x01, 0x00, 0xF1, 0x00, 0x00,  //
    200, 100, 50, 0, 255, 0, 0, 0, 255, 1, 2, 3,                             //
    0x21, 0xF9, 0x04, 0x05, 0x07, 0x00, 0x03, 0x00,                          //
    0x2C, 0, 0, 0, 0, 0x02, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0xC4, 0x0A, 0x00,
    0x21, 0xF9, 0x04, 0x05, 0x00, 0x00, 0x03, 0x00,  //
    0x2C, 0, 0, 0, 0, 0x02, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x8C, 0x0A, 0x00,
    0x3B};

// Frees the decoded blocks when the scope ends, even when a failed ASSERT returns early. An
// explicit FreeImageFrame before that is fine, because it leaves null pointers behind.
struct Frame {
  ImageFrame f;
  ~Frame() { FreeImageFrame(&f); }
};

// The result does not say whether there are pixels: a cut GIF under ".gif" gives true with an
// empty frame, while valid GIF bytes under ".txt" give false.
bool Decode(const Bytes& bytes, const char* extension, ImageFrame& frame) {
  return DecodeImage(bytes.data(), static_cast<uint32_t>(bytes.size()), HashRS(extension), &frame);
}

TEST(ImageDecode, FormatByExtension) {
  struct Case {
    const char* ext;
    ImageFileFormat format;
  } cases[] = {{".bmp", IMAGE_FORMAT_BMP}, {".gif", IMAGE_FORMAT_GIF},  {".jpg", IMAGE_FORMAT_JPG},
               {".jpeg", IMAGE_FORMAT_JPG}, {".png", IMAGE_FORMAT_PNG}, {".ico", IMAGE_FORMAT_ICO},
               {".tif", IMAGE_FORMAT_TIF}, {".tga", IMAGE_FORMAT_TGA},  {".pcx", IMAGE_FORMAT_PCX},
               {".wbmp", IMAGE_FORMAT_WBMP}, {".wmf", IMAGE_FORMAT_WMF}, {".mng", IMAGE_FORMAT_MNG},
               {".pps", IMAGE_FORMAT_PPS}, {".PNG", IMAGE_FORMAT_UNKNOWN}, {".txt", IMAGE_FORMAT_UNKNOWN}};
  // The lookup uses the hash of the extension, dot included, and case matters: ".png" is known but
  // ".PNG" is not.
  for (const Case& c : cases) EXPECT_EQ(ImageFormatOfExtension(HashRS(c.ext)), c.format) << c.ext;
  Frame fr;
  EXPECT_FALSE(Decode(kTwoFrameGif, ".txt", fr.f));
}

TEST(ImageDecode, GifFramesDelaysAndTransparentIndex) {
  Frame fr;
  ASSERT_TRUE(Decode(kTwoFrameGif, ".gif", fr.f));
  const ImageFrame& f = fr.f;
  EXPECT_EQ(f.width, 2);
  EXPECT_EQ(f.height, 1);
  ASSERT_EQ(f.frameCount, 2);
  EXPECT_EQ(f.flags, uint32_t{IMAGE_TRANSPARENT | IMAGE_PALETTED | IMAGE_DELAYS});
  // One index byte per pixel, with the frames one after the other: 2 x 1 x 2 frames = 4 bytes.
  ASSERT_EQ(f.pixelBytes, 4u);
  EXPECT_EQ(Bytes(f.pixels, f.pixels + 4), (Bytes{0, 3, 1, 2}));
  ASSERT_GE(f.paletteCount, 4);
  EXPECT_EQ(Bytes(f.palette, f.palette + 12), (Bytes{200, 100, 50, 0, 255, 0, 0, 0, 255, 1, 2, 3}));
  EXPECT_EQ(f.transparent, 3u);
  ASSERT_NE(f.delays, nullptr);
  EXPECT_EQ(f.delays[0], 70u);  // hundredths to milliseconds
  EXPECT_EQ(f.delays[1], 40u);  // 0 is shown for 40 ms
  EXPECT_EQ(f.framesPerRow, 1u);
}

TEST(ImageDecode, FlagsAndLayoutFromTheCodecImage) {
  // Builds an opaque white image of 4 bytes per pixel with all frames in one block. Each case
  // below then changes just the fields it is about.
  auto image = [](uint32_t w, uint32_t h, uint32_t frames) {
    plat::DecodedImage img;
    img.width = w;
    img.height = h;
    img.frameCount = frames;
    img.bgra.assign(size_t{w} * h * frames * 4, 0xFF);
    return img;
  };
  {  // true colour with a colour key that occurs: alpha 0 stays, flag kept
    plat::DecodedImage img = image(2, 1, 1);
    img.hasColourKey = true;
    img.colourKey = 0x00FF00FF;
    // Only the alpha is cleared. The pixel stays white and does not equal the key, so it is the
    // alpha of 0 that keeps the transparent flag, not a colour comparison.
    img.bgra[3] = 0;
    ImageFrame f;
    FillImageFrame(img, IMAGE_FORMAT_BMP, f);
    EXPECT_EQ(f.flags, uint32_t{IMAGE_TRANSPARENT});
    EXPECT_EQ(f.transparent, 0x00FF00FFu);
    EXPECT_EQ(f.pixelBytes, 8u);
    EXPECT_EQ(f.pixels[3], 0);
    EXPECT_EQ(f.pixels[7], 0xFF);
    FreeImageFrame(&f);
  }
  {  // a colour key no pixel has: the flag goes, the colour stays
    plat::DecodedImage img = image(2, 1, 1);
    img.hasColourKey = true;
    img.colourKey = 0x123456;
    ImageFrame f;
    FillImageFrame(img, IMAGE_FORMAT_BMP, f);
    EXPECT_EQ(f.flags, 0u);
    EXPECT_EQ(f.transparent, 0x123456u);
    FreeImageFrame(&f);
  }
  {  // a transparent index no pixel has
    plat::DecodedImage img = image(2, 1, 1);
    img.palette = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    img.indices = {0, 1};
    // Nine palette bytes make three entries, so index 2 is valid, but the pixels use only 0 and 1.
    // The flag is dropped while the index is still reported.
    img.transparentIndex = 2;
    ImageFrame f;
    FillImageFrame(img, IMAGE_FORMAT_PNG, f);
    EXPECT_EQ(f.flags, uint32_t{IMAGE_PALETTED});
    EXPECT_EQ(f.transparent, 2u);
    EXPECT_EQ(f.paletteCount, 3);
    FreeImageFrame(&f);
  }
  {  // paletted with alpha: index and alpha pairs, flag 0x1 kept with alpha
    plat::DecodedImage img = image(2, 1, 1);
    img.palette = {1, 2, 3, 4, 5, 6};
    img.indices = {1, 0};
    img.transparentIndex = 0;
    img.hasAlpha = true;
    // Bytes 3 and 7 are the alphas of the two pixels. Paired with indices 1 and 0 they give {1,
    // 0x40, 0, 0}, two bytes per pixel. The second pixel uses transparent index 0, which keeps the
    // transparent flag.
    img.bgra[3] = 0x40;
    img.bgra[7] = 0;
    ImageFrame f;
    FillImageFrame(img, IMAGE_FORMAT_PNG, f);
    EXPECT_EQ(f.flags, uint32_t{IMAGE_TRANSPARENT | IMAGE_PALETTED | IMAGE_ALPHA});
    ASSERT_EQ(f.pixelBytes, 4u);
    EXPECT_EQ(Bytes(f.pixels, f.pixels + 4), (Bytes{1, 0x40, 0, 0}));
    FreeImageFrame(&f);
  }
  {  // no transparency: 256 means no transparent index
    plat::DecodedImage img = image(1, 1, 1);
    img.palette = {1, 2, 3};
    img.indices = {0};
    ImageFrame f;
    FillImageFrame(img, IMAGE_FORMAT_GIF, f);
    // An 8-bit index ends at 255, so 256 can never match a pixel.
    EXPECT_EQ(f.transparent, 256u);
    FreeImageFrame(&f);
  }
  {  // an icon always has one frame, and no delays
    plat::DecodedImage img = image(2, 2, 3);
    // Three frames and three delays go in, but the icon format keeps one frame: 2 x 2 x 4 = 16
    // bytes, and no delay block.
    img.delaysMs = {10, 20, 30};
    ImageFrame f;
    FillImageFrame(img, IMAGE_FORMAT_ICO, f);
    EXPECT_EQ(f.frameCount, 1);
    EXPECT_EQ(f.flags & IMAGE_DELAYS, 0u);
    EXPECT_EQ(f.delays, nullptr);
    EXPECT_EQ(f.pixelBytes, 16u);
    FreeImageFrame(&f);
  }
  {  // an image whose blocks do not hold its size stays empty
    plat::DecodedImage img = image(2, 2, 1);
    // The block holds 2 x 2 x 4 = 16 bytes, but five frames would need 80. The sizes have to be
    // compared before copying, or the copy would read past the end.
    img.frameCount = 5;
    ImageFrame f;
    FillImageFrame(img, IMAGE_FORMAT_BMP, f);
    EXPECT_EQ(f.pixels, nullptr);
    EXPECT_EQ(f.width, 0);
  }
}

TEST(ImageDecode, PngWithAlphaFromTheCodec) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  // One half-transparent and one opaque pixel, so a decoder that dropped or forced the alpha would
  // change the first value.
  const uint32_t px[2] = {0x80112233, 0xFF445566};
  std::memcpy(s->pixels, px, 8);
  Bytes png(4096);
  SDL_RWops* rw = SDL_RWFromMem(png.data(), static_cast<int>(png.size()));
  ASSERT_EQ(IMG_SavePNG_RW(s, rw, 0), 0);
  // The stream position after saving is the length of the PNG. It must be read before the stream
  // is closed; the 0 passed to the save call keeps it open until then.
  png.resize(static_cast<size_t>(SDL_RWtell(rw)));
  SDL_RWclose(rw);
  SDL_FreeSurface(s);
  Frame fr;
  ASSERT_TRUE(Decode(png, ".png", fr.f));
  // Varying alpha alone does not set the transparent flag, which goes with a colour key or a
  // transparent index.
  EXPECT_EQ(fr.f.flags, uint32_t{IMAGE_ALPHA});
  EXPECT_EQ(fr.f.frameCount, 1);
  EXPECT_EQ(fr.f.delays, nullptr);
  ASSERT_EQ(fr.f.pixelBytes, 8u);
  uint32_t got[2];
  std::memcpy(got, fr.f.pixels, 8);
  EXPECT_EQ(got[0], px[0]);
  EXPECT_EQ(got[1], px[1]);
}

// For these formats failed decoding still returns true, with one frame of size 0 and no pixels, so
// a caller has to look at the pixels pointer. The serial set beforehand survives the call.
TEST(ImageDecode, UndecodableBytesGiveAnEmptyFrameAndALogLine) {
  const Bytes cut(kTwoFrameGif.begin(), kTwoFrameGif.begin() + 12);
  for (const char* ext : {".gif", ".png", ".wmf"}) {
    Frame fr;
    fr.f.serial = 7;  // the caller's
    ASSERT_TRUE(Decode(cut, ext, fr.f)) << ext;
    EXPECT_EQ(fr.f.width, 0) << ext;
    EXPECT_EQ(fr.f.height, 0) << ext;
    EXPECT_EQ(fr.f.frameCount, 1) << ext;
    EXPECT_EQ(fr.f.pixels, nullptr) << ext;
    EXPECT_EQ(fr.f.serial, 7u) << ext;
  }
  EXPECT_NE(testenv::ReadFile(DailyLogPath()).find("image not decoded"), std::string::npos);
}

// Stands in for a real decoder: it returns 0 for bytes without the "pps" prefix, otherwise fills
// the frame and returns nonzero. A fourth byte 'c' adds the colour block flag. The size test comes
// first, so short input is not compared. The blocks come from new[] and pass to the frame.
uint32_t FakePps(const uint8_t* data, size_t size, ImageFrame& frame, uint32_t) {
  if (size < 3 || std::memcmp(data, "pps", 3) != 0) return 0;
  frame.width = 1;
  frame.height = 1;
  frame.pixelBytes = 4;
  frame.pixels = new uint8_t[4]();
  frame.palette = new uint8_t[32]();
  frame.flags = size > 3 && data[3] == 'c' ? uint32_t{IMAGE_COLOUR_BLOCK} : 0u;
  return 4;
}

TEST(ImageDecode, PpsGoesThroughTheRegisteredDecoder) {
  const Bytes plain = {'p', 'p', 's'}, block = {'p', 'p', 's', 'c'};
  Frame fr;
  // The hook is shared by the whole process, so each test sets the decoder it needs and clears it
  // afterwards. With none registered, a ".pps" decode returns false instead of giving an empty
  // frame.
  SetPpsDecoder(nullptr);
  EXPECT_FALSE(Decode(plain, ".pps", fr.f));
  SetPpsDecoder(&FakePps);
  EXPECT_EQ(DecodePps(nullptr, 0, &fr.f), 0u);
  EXPECT_TRUE(Decode(plain, ".pps", fr.f));
  EXPECT_EQ(fr.f.width, 1);
  // The frame still owns the blocks of the plain decode. They are released before the same record
  // is used for the next one, which would otherwise overwrite the pointers.
  FreeImageFrame(&fr.f);
  // Images with a colour block are refused, and their blocks freed.
  EXPECT_FALSE(Decode(block, ".pps", fr.f));
  EXPECT_EQ(fr.f.pixels, nullptr);
  EXPECT_EQ(fr.f.palette, nullptr);
  SetPpsDecoder(nullptr);
}

TEST(ImageDecode, ThePpsModuleFitsTheHook) {
  uint8_t px[8] = {1, 2, 3, 255, 4, 5, 6, 255};
  // A bare ImageFrame, not the freeing wrapper, because its pixels point at a local array that
  // must not be deleted.
  ImageFrame source;
  source.width = 2;
  source.height = 1;
  source.pixels = px;
  source.pixelBytes = 8;
  const Bytes pps = PpsEncode(source, nullptr, PPS_CODING_BEST);
  ASSERT_FALSE(pps.empty());
  SetPpsDecoder(&PpsDecode);
  Frame fr;
  ASSERT_TRUE(Decode(pps, ".pps", fr.f));
  SetPpsDecoder(nullptr);
  ASSERT_EQ(fr.f.pixelBytes, 8u);
  // Encoding and decoding again must give back the same bytes, alpha included.
  EXPECT_EQ(Bytes(fr.f.pixels, fr.f.pixels + 8), Bytes(px, px + 8));
}

// Freeing clears the whole record, even the serial that decoding leaves alone, so a caller that
// needs it has to save it first. The wrapper's destructor then frees an already zeroed record.
TEST(ImageDecode, FreeImageFrameZeroesTheRecord) {
  Frame fr;
  ASSERT_TRUE(Decode(kTwoFrameGif, ".gif", fr.f));
  fr.f.serial = 5;
  FreeImageFrame(&fr.f);
  EXPECT_EQ(fr.f.serial, 0u);
  EXPECT_EQ(fr.f.pixels, nullptr);
  EXPECT_EQ(fr.f.delays, nullptr);
  EXPECT_EQ(fr.f.frameCount, 0);
  EXPECT_EQ(fr.f.framesPerRow, 0u);
  // A null record is accepted and ignored.
  FreeImageFrame(nullptr);
}

}  // namespace
