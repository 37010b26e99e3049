// The image codec: each format decoded from small files made here, GIF
// frames and delays, truncated, damaged and oversized input refused, PNG
// written and read back.
#include "platform/image_codec.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/byte_reader.h"
#include "tests/support/gif_writer.h"
#include "tests/support/test_env.h"

namespace {

using Bytes = std::vector<uint8_t>;

// BGRA bytes of pixel i.
std::vector<uint8_t> PixelAt(const plat::DecodedImage& img, size_t i) {
  return {img.bgra.begin() + i * 4, img.bgra.begin() + i * 4 + 4};
}

// A 3 x 2 ARGB surface: red, green, blue / white, black, half-transparent grey.
SDL_Surface* MakeArgbSurface() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_ARGB8888);
  const uint32_t px[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0x80808080};
  for (int y = 0; y < 2; ++y)
    std::memcpy(static_cast<uint8_t*>(s->pixels) + y * s->pitch, px + y * 3, 12);
  return s;
}

// A 4 x 2 paletted surface with the indices 0..3 twice over.
SDL_Surface* MakeIndexedSurface() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 2, 8, SDL_PIXELFORMAT_INDEX8);
  SDL_Color colours[4] = {{10, 20, 30, 255}, {40, 50, 60, 255}, {70, 80, 90, 255}, {255, 0, 255, 255}};
  SDL_SetPaletteColors(s->format->palette, colours, 0, 4);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) static_cast<uint8_t*>(s->pixels)[y * s->pitch + x] = static_cast<uint8_t>(x);
  return s;
}

// What an SDL save function writes, read back from memory.
template <class Save>
Bytes SaveToMemory(Save save) {
  Bytes buf(1 << 16);
  SDL_RWops* rw = SDL_RWFromMem(buf.data(), static_cast<int>(buf.size()));
  EXPECT_EQ(save(rw), 0) << SDL_GetError();
  buf.resize(static_cast<size_t>(SDL_RWtell(rw)));
  SDL_RWclose(rw);
  return buf;
}

// GIF: every pixel a literal 9-bit LZW code, with a clear code often enough
// that the code width never grows.
struct GifFrame {
  std::vector<uint8_t> indices;
  uint16_t delayCs;
  int transparent;  // -1 none
};

Bytes MakeGif(int w, int h, const std::vector<std::array<uint8_t, 3>>& palette,
              const std::vector<GifFrame>& frames) {
  testgif::GifWriter gif(static_cast<uint16_t>(w), static_cast<uint16_t>(h), palette);
  for (const GifFrame& f : frames) {
    gif.Control(f.delayCs, f.transparent, 4, 1)
        .Image(0, 0, static_cast<uint16_t>(w), static_cast<uint16_t>(h), f.indices, 8);
  }
  return gif.Trailer().Take();
}

const std::vector<std::array<uint8_t, 3>> kGifPalette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {1, 2, 3}};

bool Decode(const Bytes& b, plat::ImageFormat f, plat::DecodedImage& img) {
  std::string error;
  const bool ok = plat::DecodeImageBytes(b.data(), b.size(), f, img, error);
  if (!ok) {
    EXPECT_FALSE(error.empty());
  }
  return ok;
}

TEST(ImageCodec, PngWithAlphaKeepsItsAlpha) {
  SDL_Surface* s = MakeArgbSurface();
  const Bytes png = SaveToMemory([&](SDL_RWops* rw) { return IMG_SavePNG_RW(s, rw, 0); });
  SDL_FreeSurface(s);
  plat::DecodedImage img;
  ASSERT_TRUE(Decode(png, plat::ImageFormat::kPng, img));
  EXPECT_EQ(img.width, 3u);
  EXPECT_EQ(img.height, 2u);
  EXPECT_EQ(img.frameCount, 1u);
  EXPECT_TRUE(img.hasAlpha);
  EXPECT_FALSE(img.Paletted());
  EXPECT_EQ(PixelAt(img, 0), (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(img, 2), (std::vector<uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(PixelAt(img, 5), (std::vector<uint8_t>{0x80, 0x80, 0x80, 0x80}));
  EXPECT_TRUE(img.delaysMs.empty());
}

TEST(ImageCodec, PalettedBmpKeepsIndicesAndPalette) {
  SDL_Surface* s = MakeIndexedSurface();
  const Bytes bmp = SaveToMemory([&](SDL_RWops* rw) { return SDL_SaveBMP_RW(s, rw, 0); });
  SDL_FreeSurface(s);
  plat::DecodedImage img;
  ASSERT_TRUE(Decode(bmp, plat::ImageFormat::kBmp, img));
  ASSERT_TRUE(img.Paletted());
  EXPECT_GE(img.palette.size(), 12u);
  EXPECT_EQ(std::vector<uint8_t>(img.palette.begin(), img.palette.begin() + 6),
            (std::vector<uint8_t>{10, 20, 30, 40, 50, 60}));
  EXPECT_EQ(img.indices, (std::vector<uint8_t>{0, 1, 2, 3, 0, 1, 2, 3}));
  EXPECT_EQ(PixelAt(img, 6), (std::vector<uint8_t>{90, 80, 70, 255}));
  EXPECT_EQ(img.transparentIndex, -1);
  EXPECT_FALSE(img.hasAlpha);
}

TEST(ImageCodec, TrueColourBmpAndJpeg) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 24, SDL_PIXELFORMAT_RGB24);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 200, 100, 50));
  const Bytes bmp = SaveToMemory([&](SDL_RWops* rw) { return SDL_SaveBMP_RW(s, rw, 0); });
  const Bytes jpg = SaveToMemory([&](SDL_RWops* rw) { return IMG_SaveJPG_RW(s, rw, 0, 95); });
  SDL_FreeSurface(s);
  plat::DecodedImage img;
  ASSERT_TRUE(Decode(bmp, plat::ImageFormat::kBmp, img));
  EXPECT_FALSE(img.hasAlpha);
  EXPECT_FALSE(img.Paletted());
  EXPECT_EQ(PixelAt(img, 63), (std::vector<uint8_t>{50, 100, 200, 255}));
  ASSERT_TRUE(Decode(jpg, plat::ImageFormat::kJpeg, img));
  EXPECT_EQ(img.width, 8u);
  EXPECT_FALSE(img.hasAlpha);
  const auto p = PixelAt(img, 27);
  EXPECT_NEAR(p[0], 50, 4);
  EXPECT_NEAR(p[1], 100, 4);
  EXPECT_NEAR(p[2], 200, 4);
  EXPECT_EQ(p[3], 255);
}

TEST(ImageCodec, TgaPcxIcoTiffFromHandWrittenBytes) {
  // TGA: 2 x 1, 32 bits, top-left origin.
  plat::ByteWriter tga;
  tga.Bytes("\0\0\2\0\0\0\0\0\0\0\0\0", 12);
  tga.U16(2);
  tga.U16(1);
  tga.U8(32);
  tga.U8(0x28);
  tga.Bytes("\x01\x02\x03\xFF\x04\x05\x06\x40", 8);
  plat::DecodedImage img;
  ASSERT_TRUE(Decode(tga.Data(), plat::ImageFormat::kTga, img));
  EXPECT_EQ(img.width, 2u);
  EXPECT_TRUE(img.hasAlpha);
  EXPECT_EQ(PixelAt(img, 0), (std::vector<uint8_t>{1, 2, 3, 255}));
  EXPECT_EQ(PixelAt(img, 1), (std::vector<uint8_t>{4, 5, 6, 0x40}));

  // PCX: 2 x 2, 8 bits, one plane, run-length rows, palette at the end.
  plat::ByteWriter pcx;
  pcx.U8(10);
  pcx.U8(5);
  pcx.U8(1);
  pcx.U8(8);
  pcx.U16(0);
  pcx.U16(0);
  pcx.U16(1);
  pcx.U16(1);
  pcx.U16(72);
  pcx.U16(72);
  pcx.Zeros(48);
  pcx.U8(0);
  pcx.U8(1);   // planes
  pcx.U16(2);  // bytes per line
  pcx.U16(1);
  pcx.Zeros(58);
  pcx.Bytes("\xC2\x01\x02\x03", 4);  // row 0: 1 1; row 1: 2 3
  pcx.U8(12);
  for (int i = 0; i < 256; ++i) {
    pcx.U8(static_cast<uint8_t>(i));
    pcx.U8(static_cast<uint8_t>(i * 2));
    pcx.U8(static_cast<uint8_t>(255 - i));
  }
  ASSERT_TRUE(Decode(pcx.Data(), plat::ImageFormat::kPcx, img));
  EXPECT_EQ(img.width, 2u);
  EXPECT_EQ(img.height, 2u);
  ASSERT_TRUE(img.Paletted());
  EXPECT_EQ(img.indices, (std::vector<uint8_t>{1, 1, 2, 3}));
  EXPECT_EQ(PixelAt(img, 3), (std::vector<uint8_t>{252, 6, 3, 255}));

  // ICO: one 2 x 2 image of 32 bits with its mask, rows bottom-up; its own
  // alpha bytes count, or, when they are all 0, the mask.
  auto icon = [](const char* bottomRow, const char* topRow, uint8_t topMask) {
    plat::ByteWriter ico;
    ico.U16(0);
    ico.U16(1);
    ico.U16(1);
    ico.U8(2);
    ico.U8(2);
    ico.U16(0);
    ico.U16(1);
    ico.U16(32);
    ico.U32(40 + 16 + 8);
    ico.U32(22);
    ico.U32(40);
    ico.I32(2);
    ico.I32(4);
    ico.U16(1);
    ico.U16(32);
    ico.U32(0);
    ico.U32(16 + 8);
    ico.Zeros(16);
    ico.Bytes(bottomRow, 8);
    ico.Bytes(topRow, 8);
    ico.Zeros(4);  // bottom mask row
    ico.U8(topMask);
    ico.Zeros(3);
    return ico.Take();
  };
  ASSERT_TRUE(Decode(icon("\x10\x20\x30\xFF\x11\x21\x31\x00", "\x12\x22\x32\x80\x13\x23\x33\xFF", 0x40),
                     plat::ImageFormat::kIco, img));
  EXPECT_EQ(img.width, 2u);
  EXPECT_EQ(img.height, 2u);
  EXPECT_TRUE(img.hasAlpha);
  EXPECT_EQ(PixelAt(img, 0), (std::vector<uint8_t>{0x12, 0x22, 0x32, 0x80}));
  EXPECT_EQ(PixelAt(img, 1), (std::vector<uint8_t>{0x13, 0x23, 0x33, 0xFF}));  // alpha wins over the mask
  EXPECT_EQ(PixelAt(img, 2), (std::vector<uint8_t>{0x10, 0x20, 0x30, 0xFF}));
  EXPECT_EQ(PixelAt(img, 3)[3], 0);
  ASSERT_TRUE(Decode(icon("\x10\x20\x30\x00\x11\x21\x31\x00", "\x12\x22\x32\x00\x13\x23\x33\x00", 0x40),
                     plat::ImageFormat::kIco, img));
  EXPECT_EQ(PixelAt(img, 0)[3], 0xFF);
  EXPECT_EQ(PixelAt(img, 1)[3], 0);  // masked
  EXPECT_EQ(PixelAt(img, 3)[3], 0xFF);
  const char* zeros = "\0\0\0\0\0\0\0\0";
  Bytes cut = icon(zeros, zeros, 0);
  cut.resize(22 + 40 + 10);
  EXPECT_FALSE(Decode(cut, plat::ImageFormat::kIco, img));

  // TIFF: 2 x 1 RGB, uncompressed, one strip.
  plat::ByteWriter tif;
  tif.Bytes("II*\0", 4);
  tif.U32(8);
  const uint16_t entries = 9;
  tif.U16(entries);
  auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    tif.U16(tag);
    tif.U16(type);
    tif.U32(count);
    tif.U32(value);
  };
  const uint32_t bpsAt = 8 + 2 + entries * 12 + 4, dataAt = bpsAt + 6;
  entry(256, 3, 1, 2);
  entry(257, 3, 1, 1);
  entry(258, 3, 3, bpsAt);
  entry(259, 3, 1, 1);
  entry(262, 3, 1, 2);
  entry(273, 4, 1, dataAt);
  entry(277, 3, 1, 3);
  entry(278, 3, 1, 1);
  entry(279, 4, 1, 6);
  tif.U32(0);
  tif.U16(8);
  tif.U16(8);
  tif.U16(8);
  tif.Bytes("\xC8\x64\x32\x0A\x14\x1E", 6);
  ASSERT_TRUE(Decode(tif.Data(), plat::ImageFormat::kTiff, img));
  EXPECT_EQ(img.width, 2u);
  EXPECT_EQ(img.height, 1u);
  EXPECT_EQ(PixelAt(img, 0), (std::vector<uint8_t>{0x32, 0x64, 0xC8, 255}));
  EXPECT_EQ(PixelAt(img, 1), (std::vector<uint8_t>{0x1E, 0x14, 0x0A, 255}));
}

TEST(ImageCodec, GifFramesAndDelays) {
  const Bytes gif = MakeGif(3, 2, kGifPalette,
                            {{{0, 1, 2, 3, 3, 0}, 7, 3}, {{2, 2, 2, 1, 1, 1}, 0, 3}, {{1, 0, 1, 0, 1, 0}, 25, 3}});
  plat::DecodedImage img;
  ASSERT_TRUE(Decode(gif, plat::ImageFormat::kGif, img));
  EXPECT_EQ(img.width, 3u);
  EXPECT_EQ(img.height, 2u);
  ASSERT_EQ(img.frameCount, 3u);
  EXPECT_EQ(img.delaysMs, (std::vector<uint32_t>{70, 0, 250}));
  ASSERT_EQ(img.bgra.size(), 3u * 2 * 3 * 4);
  // Kept as indices of the file's palette, transparent index 3.
  ASSERT_TRUE(img.Paletted());
  EXPECT_EQ(img.transparentIndex, 3);
  EXPECT_EQ(img.indices, (std::vector<uint8_t>{0, 1, 2, 3, 3, 0, 2, 2, 2, 1, 1, 1, 1, 0, 1, 0, 1, 0}));
  EXPECT_EQ(PixelAt(img, 0), (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(PixelAt(img, 3)[3], 0);
  EXPECT_EQ(PixelAt(img, 6), (std::vector<uint8_t>{255, 0, 0, 255}));

  // One frame: a still image with its transparent index.
  const Bytes still = MakeGif(2, 1, kGifPalette, {{{3, 1}, 0, 3}});
  ASSERT_TRUE(Decode(still, plat::ImageFormat::kGif, img));
  EXPECT_EQ(img.frameCount, 1u);
  ASSERT_TRUE(img.Paletted());
  EXPECT_EQ(img.transparentIndex, 3);
  EXPECT_EQ(img.indices, (std::vector<uint8_t>{3, 1}));
  EXPECT_EQ(PixelAt(img, 0)[3], 0);
}

TEST(ImageCodec, RefusesDamagedAndTruncatedInput) {
  SDL_Surface* s = MakeArgbSurface();
  const Bytes png = SaveToMemory([&](SDL_RWops* rw) { return IMG_SavePNG_RW(s, rw, 0); });
  const Bytes bmp = SaveToMemory([&](SDL_RWops* rw) { return SDL_SaveBMP_RW(s, rw, 0); });
  SDL_FreeSurface(s);
  const Bytes gif = MakeGif(3, 2, kGifPalette, {{{0, 1, 2, 3, 3, 0}, 7, -1}, {{2, 2, 2, 1, 1, 1}, 0, -1}});
  const Bytes garbage(100, 0x5A);
  struct Case {
    const char* name;
    Bytes bytes;
    plat::ImageFormat format;
  } cases[] = {
      {"png cut in half", Bytes(png.begin(), png.begin() + png.size() / 2), plat::ImageFormat::kPng},
      {"png header only", Bytes(png.begin(), png.begin() + 30), plat::ImageFormat::kPng},
      {"bmp cut", Bytes(bmp.begin(), bmp.begin() + 40), plat::ImageFormat::kBmp},
      {"gif cut", Bytes(gif.begin(), gif.begin() + 20), plat::ImageFormat::kGif},
      {"png as gif", png, plat::ImageFormat::kGif},
      {"garbage png", garbage, plat::ImageFormat::kPng},
      {"garbage jpeg", garbage, plat::ImageFormat::kJpeg},
      {"garbage ico", garbage, plat::ImageFormat::kIco},
      {"garbage tiff", garbage, plat::ImageFormat::kTiff},
      {"garbage pcx", garbage, plat::ImageFormat::kPcx},
      {"empty", Bytes(), plat::ImageFormat::kBmp},
  };
  for (const Case& c : cases) {
    plat::DecodedImage img;
    img.width = 99;
    std::string error;
    EXPECT_FALSE(plat::DecodeImageBytes(c.bytes.data(), c.bytes.size(), c.format, img, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_EQ(img.width, 0u) << c.name;
    EXPECT_TRUE(img.bgra.empty()) << c.name;
  }
}

TEST(ImageCodec, SizeLimitIsComputedIn64Bits) {
  // 65535 x 65535 x 65535 x 4 wraps to a small number in 32 bits.
  EXPECT_FALSE(plat::ImageSizeAllowed(65535, 65535, 65535));
  EXPECT_FALSE(plat::ImageSizeAllowed(65536, 1, 1));
  EXPECT_FALSE(plat::ImageSizeAllowed(0, 1, 1));
  EXPECT_TRUE(plat::ImageSizeAllowed(8192, 8192, 1));  // exactly the limit
  EXPECT_FALSE(plat::ImageSizeAllowed(8192, 8193, 1));
  EXPECT_FALSE(plat::ImageSizeAllowed(4096, 4096, 5));
  EXPECT_EQ(plat::DecodedImageBytes(65535, 65535, 65535), 65535ull * 65535 * 65535 * 4);
}

TEST(ImageCodec, RefusesOversizedHeadersBeforeDecoding) {
  SDL_Surface* s = MakeArgbSurface();
  Bytes png = SaveToMemory([&](SDL_RWops* rw) { return IMG_SavePNG_RW(s, rw, 0); });
  Bytes bmp = SaveToMemory([&](SDL_RWops* rw) { return SDL_SaveBMP_RW(s, rw, 0); });
  SDL_FreeSurface(s);
  // PNG claiming 40000 x 40000.
  png[16] = 0, png[17] = 0, png[18] = 0x9C, png[19] = 0x40;
  png[20] = 0, png[21] = 0, png[22] = 0x9C, png[23] = 0x40;
  // BMP claiming 30000 x -30000 (top-down).
  plat::ByteWriter dims;
  dims.I32(30000);
  dims.I32(-30000);
  std::memcpy(&bmp[18], dims.Data().data(), 8);
  // GIF of 3000 x 3000 with 10 frames (each tiny, the screen is what counts).
  std::vector<GifFrame> frames(10, GifFrame{{0}, 1, -1});
  Bytes gif = MakeGif(1, 1, kGifPalette, frames);
  gif[6] = 0xB8, gif[7] = 0x0B, gif[8] = 0xB8, gif[9] = 0x0B;
  // TGA of 65535 x 65535.
  Bytes tga(18 + 16, 0);
  tga[2] = 2, tga[12] = 0xFF, tga[13] = 0xFF, tga[14] = 0xFF, tga[15] = 0xFF, tga[16] = 32;
  struct Case {
    const char* name;
    Bytes* bytes;
    plat::ImageFormat format;
    uint32_t w, h, frames;
  } cases[] = {
      {"png", &png, plat::ImageFormat::kPng, 40000, 40000, 1},
      {"bmp", &bmp, plat::ImageFormat::kBmp, 30000, 30000, 1},
      {"gif", &gif, plat::ImageFormat::kGif, 3000, 3000, 10},
      {"tga", &tga, plat::ImageFormat::kTga, 65535, 65535, 1},
  };
  for (const Case& c : cases) {
    uint32_t w = 0, h = 0, f = 0;
    ASSERT_TRUE(plat::ProbeImageSize(c.bytes->data(), c.bytes->size(), c.format, w, h, f)) << c.name;
    EXPECT_EQ(w, c.w) << c.name;
    EXPECT_EQ(h, c.h) << c.name;
    EXPECT_EQ(f, c.frames) << c.name;
    plat::DecodedImage img;
    std::string error;
    EXPECT_FALSE(plat::DecodeImageBytes(c.bytes->data(), c.bytes->size(), c.format, img, error)) << c.name;
    EXPECT_NE(error.find("too large"), std::string::npos) << c.name << ": " << error;
  }
}

// Files whose first header tells a small image while what follows makes the
// decoder allocate a huge one: each is refused from its own headers before
// the decoder allocates anything large.
TEST(ImageCodec, HostileHeadersAreRefusedBeforeALargeAllocation) {
  // GIF: a 1 x 1 screen; a byte that starts no block (the decoder passes
  // over it), then an image of 65535 x 65535.
  Bytes gifHidden = MakeGif(1, 1, kGifPalette, {{{0}, 1, -1}});
  gifHidden.pop_back();  // the trailer
  const uint8_t hidden[] = {0x00, 0x2C, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x08, 0x01, 0x00, 0x00, 0x3B};
  gifHidden.insert(gifHidden.end(), hidden, hidden + sizeof hidden);
  // GIF: a screen of 63777 x 1028 (just under the limit for one frame),
  // three frames behind bytes that start no block.
  Bytes gifWide = MakeGif(1, 1, kGifPalette, {{{0}, 1, -1}});
  gifWide[6] = 0x21, gifWide[7] = 0xF9, gifWide[8] = 0x04, gifWide[9] = 0x04;
  gifWide.pop_back();
  for (int i = 0; i < 2; ++i) {
    const uint8_t frame[] = {0x07, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x00, 0x08, 0x02, 0x00, 0x01, 0x00};
    gifWide.insert(gifWide.end(), frame, frame + sizeof frame);
  }
  gifWide.push_back(0x3B);
  // The same screen with one frame: within the limit, but its few bytes of
  // image data could never fill it.
  Bytes gifWideOne = MakeGif(1, 1, kGifPalette, {{{0}, 1, -1}});
  gifWideOne[6] = 0x21, gifWideOne[7] = 0xF9, gifWideOne[8] = 0x04, gifWideOne[9] = 0x04;
  // ICO: one entry of 16 x 16 pointing at a bitmap header of 60000 x 120000.
  plat::ByteWriter ico;
  ico.U16(0);
  ico.U16(1);
  ico.U16(1);
  ico.U8(16);
  ico.U8(16);
  ico.Zeros(6);
  ico.U32(40 + 64);
  ico.U32(22);
  ico.U32(40);
  ico.I32(60000);
  ico.I32(120000);
  ico.U16(1);
  ico.U16(8);
  ico.Zeros(24 + 64);
  // ICO: a directory of 300 entries in a file that holds one.
  Bytes icoCut = ico.Data();
  icoCut[4] = 0x2C, icoCut[5] = 0x01;
  // PCX: corners -32768 and 32767, a 65536-pixel side read as signed words.
  Bytes pcx(128 + 16, 0);
  pcx[0] = 10, pcx[1] = 5, pcx[2] = 1, pcx[3] = 8;
  pcx[4] = 0x00, pcx[5] = 0x80, pcx[6] = 0x00, pcx[7] = 0x80;   // minimum -32768, -32768
  pcx[8] = 0xFF, pcx[9] = 0x7F, pcx[10] = 0xFF, pcx[11] = 0x7F;  // maximum 32767, 32767
  pcx[65] = 1, pcx[66] = 0x00, pcx[67] = 0x80;                   // one plane, 32768 bytes a row
  // PCX whose header makes the decoder compute a negative size (about 2^64
  // bytes) for one of its blocks: refused by the budget, however near 2^64.
  const Bytes pcxNegative = {
      0x0a, 0x05, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x19, 0x47, 0x49, 0x46, 0x38, 0x37, 0x61, 0xc1,
      0x01, 0x00, 0x00, 0xc3, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0xab, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x02, 0xf5, 0xea, 0x0a, 0xf6, 0xec, 0x09, 0xf7, 0xee,
      0x08, 0xf8, 0xf0, 0x07, 0xf9, 0xf2, 0x06, 0xfa, 0xf4, 0x05, 0xfb, 0x6f, 0x6f, 0xef, 0x6f, 0x6f, 0x6f, 0x6f, 0x6f,
      0x6f, 0x6f, 0x6f, 0x6f, 0x6f, 0x6f, 0x6f, 0x6f, 0x6f, 0x6f, 0x6f, 0x6f, 0x6f, 0x6f, 0x6f, 0x6f, 0x6f, 0x47, 0x49,
      0x46, 0x38, 0x37, 0x61, 0x6f, 0xf6, 0x04, 0xfc, 0xf8, 0x03, 0xfd, 0xfa, 0x02, 0xfe, 0xfc, 0x01, 0xff, 0x00, 0x00};
  // TGA: 65535 x 4096 of 32 bits in 40 bytes.
  Bytes tga(18 + 22, 0);
  tga[2] = 2, tga[12] = 0xFF, tga[13] = 0xFF, tga[14] = 0x00, tga[15] = 0x10, tga[16] = 32;
  // TGA: cut off before its size.
  Bytes tgaCut(tga.begin(), tga.begin() + 12);
  struct Case {
    const char* name;
    const Bytes* bytes;
    plat::ImageFormat format;
  } cases[] = {
      {"gif hidden image", &gifHidden, plat::ImageFormat::kGif},
      {"gif wide screen, frames behind noise", &gifWide, plat::ImageFormat::kGif},
      {"gif wide screen, one tiny frame", &gifWideOne, plat::ImageFormat::kGif},
      {"ico header", &ico.Data(), plat::ImageFormat::kIco},
      {"ico cut directory", &icoCut, plat::ImageFormat::kIco},
      {"pcx signed corners", &pcx, plat::ImageFormat::kPcx},
      {"pcx asking for a negative size", &pcxNegative, plat::ImageFormat::kPcx},
      {"tga", &tga, plat::ImageFormat::kTga},
      {"tga cut", &tgaCut, plat::ImageFormat::kTga},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::DecodedImage img;
    std::string error;
    EXPECT_FALSE(plat::DecodeImageBytes(c.bytes->data(), c.bytes->size(), c.format, img, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(img.bgra.empty());
    // Refused from the headers: the decoder never ran, or took almost nothing.
    EXPECT_LT(plat::LastDecodePeakBytes(), 1u << 20) << error;
  }
}

// Files whose data cannot be what their headers say: the loader would read
// (and check) every byte a PNG chunk's length claims, or make an image of
// the size a TGA header tells out of pixels the file does not hold. Each is
// refused before the loader runs; the same files with their data decode.
TEST(ImageCodec, DataThatCannotHoldWhatTheHeaderSaysIsRefused) {
  SDL_Surface* s = MakeArgbSurface();
  const Bytes png = SaveToMemory([&](SDL_RWops* rw) { return IMG_SavePNG_RW(s, rw, 0); });
  SDL_FreeSurface(s);
  // The first chunk after IHDR (at 33) claims 1.8 GB.
  Bytes pngLong = png;
  pngLong[33] = 0x6B, pngLong[34] = 0, pngLong[35] = 0x20, pngLong[36] = 0x49;
  // A chunk header cut off after the last complete chunk.
  Bytes pngCutHeader(png.begin(), png.end() - 12);
  pngCutHeader.insert(pngCutHeader.end(), {0, 0, 0, 0, 'I', 'E'});
  // An icon holding the long PNG.
  plat::ByteWriter ico;
  ico.U16(0);
  ico.U16(1);
  ico.U16(1);
  ico.U8(3);
  ico.U8(2);
  ico.Zeros(6);
  ico.U32(static_cast<uint32_t>(pngLong.size()));
  ico.U32(22);
  ico.Bytes(pngLong.data(), pngLong.size());
  auto tga = [](uint8_t type, uint16_t w, uint16_t h, const Bytes& data, uint8_t idLength = 0,
                uint16_t mapLength = 0) {
    plat::ByteWriter t;
    t.U8(idLength);
    t.U8(mapLength ? 1 : 0);
    t.U8(type);
    t.U16(0);
    t.U16(mapLength);
    t.U8(mapLength ? 24 : 0);
    t.U32(0);
    t.U16(w);
    t.U16(h);
    t.U8(24);
    t.U8(0x20);
    t.Zeros(idLength);
    t.Zeros(size_t{mapLength} * 3);
    t.Bytes(data.data(), data.size());
    return t.Take();
  };
  const Bytes sixPixels(18, 0x40);
  const Bytes twoRuns = {0x82, 1, 2, 3, 0x82, 4, 5, 6};  // 3 + 3 pixels
  Bytes tgaLongId = tga(2, 1, 1, {1, 2, 3});
  tgaLongId[0] = 200;
  struct Case {
    const char* name;
    Bytes bytes;
    plat::ImageFormat format;
    bool decodes;
  } cases[] = {
      {"png", png, plat::ImageFormat::kPng, true},
      {"png chunk of 1.8 GB", pngLong, plat::ImageFormat::kPng, false},
      {"png chunk header cut off", pngCutHeader, plat::ImageFormat::kPng, false},
      {"icon of a png chunk of 1.8 GB", ico.Take(), plat::ImageFormat::kIco, false},
      {"tga raw", tga(2, 3, 2, sixPixels), plat::ImageFormat::kTga, true},
      {"tga raw behind its id and colour map", tga(2, 3, 2, sixPixels, 5, 4), plat::ImageFormat::kTga, true},
      {"tga raw one pixel short", tga(2, 3, 2, Bytes(15, 0x40)), plat::ImageFormat::kTga, false},
      {"tga raw of 2000 x 2000 in 3 bytes", tga(2, 2000, 2000, {1, 2, 3}), plat::ImageFormat::kTga, false},
      {"tga colour map past the end", tga(2, 1, 1, {}, 0, 4), plat::ImageFormat::kTga, false},
      {"tga id past the end", tgaLongId, plat::ImageFormat::kTga, false},
      {"tga run-length", tga(10, 3, 2, twoRuns), plat::ImageFormat::kTga, true},
      {"tga run-length of 2000 x 2000 in 8 bytes", tga(10, 2000, 2000, twoRuns), plat::ImageFormat::kTga, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::DecodedImage img;
    std::string error;
    EXPECT_EQ(plat::DecodeImageBytes(c.bytes.data(), c.bytes.size(), c.format, img, error), c.decodes) << error;
    if (!c.decodes) {
      EXPECT_FALSE(error.empty());
      EXPECT_FALSE(plat::LastDecodeReachedDecoder()) << error;
    }
  }
}

// What the header check cannot see, the decoder's budget bounds: an
// ordinary file decodes with its peak counted.
TEST(ImageCodec, TheDecodersMemoryIsCounted) {
  const Bytes gif = MakeGif(40, 30, kGifPalette, {{std::vector<uint8_t>(1200, 1), 3, -1}, {std::vector<uint8_t>(1200, 2), 3, -1}});
  plat::DecodedImage img;
  ASSERT_TRUE(Decode(gif, plat::ImageFormat::kGif, img));
  EXPECT_EQ(img.frameCount, 2u);
  EXPECT_GE(plat::LastDecodePeakBytes(), 2u * 40 * 30 * 4);
  EXPECT_LT(plat::LastDecodePeakBytes(), 64u << 20);
}

// The budget's bound holds at its edges and for requests near 2^64 (a size
// a decoder computed negative), which a sum of live and request would wrap.
TEST(ImageCodec, DecodeBudgetBound) {
  constexpr uint64_t kLimit = 1000;
  struct Case {
    uint64_t live, request;
    bool allowed;
  } cases[] = {
      {0, 0, true},
      {0, kLimit, true},
      {1, kLimit, false},
      {kLimit, 0, true},
      {kLimit, 1, false},
      {600, 400, true},
      {600, 401, false},
      {4096, UINT64_MAX - 3595, false},  // live + request wraps to 500
      {1, UINT64_MAX, false},            // wraps to 0
      {kLimit + 1, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::DecodeBudgetAllows(c.live, c.request, kLimit), c.allowed) << c.live << " + " << c.request;
  }
}

TEST(ImageCodec, SavePngRoundTrip) {
  const uint32_t px[6] = {0xFF102030, 0x80405060, 0x00000000, 0xFFFFFFFF, 0x01020304, 0xFEFDFCFB};
  const std::string dir = testenv::MakeTempDir("png");
  const std::string withAlpha = dir + "/a.png", opaque = dir + "/b.png";
  ASSERT_TRUE(plat::SavePng(withAlpha, px, 3, 2));
  ASSERT_TRUE(plat::SavePng(opaque, px, 3, 2, false));
  EXPECT_FALSE(plat::SavePng(dir + "/missing/c.png", px, 3, 2));
  EXPECT_FALSE(plat::SavePng(dir + "/d.png", nullptr, 3, 2));

  for (const std::string& path : {withAlpha, opaque}) {
    const std::string file = testenv::ReadFile(path);
    plat::DecodedImage img;
    std::string error;
    ASSERT_TRUE(plat::DecodeImageBytes(file.data(), file.size(), plat::ImageFormat::kPng, img, error)) << error;
    ASSERT_EQ(img.width, 3u);
    ASSERT_EQ(img.height, 2u);
    for (size_t i = 0; i < 6; ++i) {
      uint32_t v;
      std::memcpy(&v, &img.bgra[i * 4], 4);
      const uint32_t want = path == withAlpha ? px[i] : (px[i] | 0xFF000000u);
      EXPECT_EQ(v, want) << path << " pixel " << i;
    }
  }
}

}  // namespace
