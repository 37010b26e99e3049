/*
 * Tests the PPS image codec from the inside out. The run-length coder is checked first against
 * hand-written codes and broken input; whole images then go through PpsEncode and PpsDecode, are
 * compared with golden bytes, have their frame records read at fixed offsets, and are damaged
 * field by field. Hex turns readable dumps into bytes, and TestImage builds the synthetic pictures
 * that the round-trip, damage and file tests share. A decoded image owns buffers that PpsFreeImage
 * has to release, while a refused one returns 0 and leaves the output as it was.
 */
#include "engine/media/pps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads two digits at a time and skips spaces between pairs, so dumps can be grouped by field. A
// space inside a pair would shift the reading, and a single digit left at the end is dropped.
Bytes Hex(const std::string& text) {
  Bytes out;
  for (size_t i = 0; i + 1 < text.size();) {
    if (text[i] == ' ') { ++i; continue; }
    out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
    i += 2;
  }
  return out;
}

// The coder counts in units, not bytes: six bytes with a unit of 3 are two pixels. The plane's
// size has to be a multiple of unit, or the division loses the tail.
Bytes Rle(const Bytes& plane, int unit) { return PpsRunLengthEncode(plane.data(), plane.size() / unit, unit); }

// In a code's first byte, bit 0 marks a literal, bit 1 the long form, and the upper six bits hold
// the low part of the count; the long form adds a byte counting 64s. So 92 01 is a run of 36 + 1 *
// 64 = 100. The largest count is FE FF, 63 + 255 * 64 = 16383, which is why 16384 equal bytes end
// with a separate run of one, 04 07.
TEST(PpsRunLength, GoldenCodes) {
  struct Case {
    const char* name;
    Bytes plane;
    int unit;
    Bytes code;
  };
  Bytes literal64;
  for (int i = 0; i < 64; ++i) literal64.push_back(static_cast<uint8_t>(i));
  // Six bits reach only 63, so 64 units need the long form: 03 sets both flags with a low part of
  // 0, and 01 adds one 64.
  Bytes literal64Code = Hex("03 01");
  literal64Code.insert(literal64Code.end(), literal64.begin(), literal64.end());
  const Case cases[] = {
      {"run of three, literal of one", Hex("41 41 41 42"), 1, Hex("0C 41 05 42")},
      {"literal of four", Hex("41 42 41 42"), 1, Hex("11 41 42 41 42")},
      {"100 equal bytes", Bytes(100, 7), 1, Hex("92 01 07")},
      {"16384 equal bytes", Bytes(16384, 7), 1, Hex("FE FF 07 04 07")},
      {"two equal pixels", Hex("0A 14 1E 0A 14 1E"), 3, Hex("08 0A 14 1E")},
      {"two runs side by side", Hex("41 41 42 42"), 1, Hex("08 41 08 42")},
      {"lone unit between runs", Hex("41 41 43 42 42"), 1, Hex("08 41 05 43 08 42")},
      {"literal of 64 takes the long form", literal64, 1, literal64Code},
      {"pixels differing in one byte", Hex("01 02 03 01 02 04 01 02 04"), 3,
       Hex("05 01 02 03 08 01 02 04")},
      {"a single unit", Hex("09"), 1, Hex("05 09")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Rle(c.plane, c.unit), c.code);
    Bytes back(c.plane.size());
    // The code does not store the plane's length, so the decoder must be told how many units to
    // expect.
    ASSERT_TRUE(PpsRunLengthDecode(c.code.data(), c.code.size(), back.data(),
                                   c.plane.size() / c.unit, c.unit));
    EXPECT_EQ(back, c.plane);
  }
}

// With no units there is no code at all, not even a zero count, and decoding nothing into nothing
// succeeds even from a null pointer.
TEST(PpsRunLength, EmptyPlaneCodesAsNothing) {
  uint8_t unit[3] = {1, 2, 3};
  EXPECT_TRUE(PpsRunLengthEncode(unit, 0, 1).empty());
  EXPECT_TRUE(PpsRunLengthEncode(unit, 0, 3).empty());
  EXPECT_TRUE(PpsRunLengthDecode(nullptr, 0, unit, 0, 1));
}

// A part must fill its plane exactly and be used up exactly. For example, 14 41 is a run of 5 for
// a plane of 4, 0C 41 fills only 3 of 4, and 10 41 fills all 4, so the 05 42 after it is left
// over. In the first case the literal behind the zero count would fill the plane by itself, so
// only the zero count can cause the refusal.
TEST(PpsRunLength, MalformedPartsAreRefused) {
  struct Case {
    const char* name;
    Bytes part;
    size_t units;
  };
  const Case cases[] = {
      {"zero count", Hex("00 41 05 41"), 1},
      {"long run with zero count", Hex("02 00 41"), 1},
      {"run past the plane", Hex("14 41"), 4},
      {"literal past the plane", Hex("15 41 41 41 41 41"), 4},
      {"literal cut off", Hex("11 41 42"), 4},
      {"run without its unit", Hex("10"), 4},
      {"long count without its second byte", Hex("12"), 4},
      {"plane not filled", Hex("0C 41"), 4},
      {"bytes left over", Hex("10 41 05 42"), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes plane(c.units, 0xEE);
    EXPECT_FALSE(PpsRunLengthDecode(c.part.data(), c.part.size(), plane.data(), c.units, 1));
  }
}

// ---- images ------------------------------------------------------------------

struct Kind {
  const char* name;
  uint32_t flags;
  // Bytes per pixel, not bits: 4 for three colour bytes and alpha, 2 for an index and alpha, 1 for
  // an index alone.
  int bpp;
};
// Later tests pick entries by position (0 and 3), so reordering this table changes what they
// cover.
const Kind kKinds[] = {
    {"true colour", 0, 4},
    {"true colour with alpha", IMAGE_ALPHA | IMAGE_TRANSPARENT, 4},
    {"paletted", IMAGE_PALETTED, 1},
    {"paletted with alpha", IMAGE_PALETTED | IMAGE_ALPHA, 2},
    {"colour block", IMAGE_COLOUR_BLOCK, 1},
};

// An image with areas of runs, of noise and of gradients, and frames that
// change only in part, so every coding path gets used.
struct TestImage {
  // The frame points into the vectors below, so it is usable only while this object lives, and a
  // copy's frame would still point at the original's data.
  ImageFrame frame;
  Bytes pixels, palette;
  std::vector<uint32_t> delays;
  TestImage(const Kind& kind, uint16_t w, uint16_t h, uint16_t frames) {
    frame.width = w;
    frame.height = h;
    frame.frameCount = frames;
    // Only animations get delays and a hot spot, so the single-frame round trip also covers files
    // without either.
    frame.flags = kind.flags | (frames > 1 ? IMAGE_DELAYS | kPpsHotSpot : 0);
    frame.transparent = kind.flags & IMAGE_PALETTED ? 3 : 0xff00ff;
    // Seeding from the dimensions and kind makes the noise the same on each run, so a failure can
    // be repeated.
    std::mt19937 rng(w * 131 + h * 7 + frames + kind.bpp);
    size_t fb = static_cast<size_t>(kind.bpp) * w * h;
    pixels.resize(fb * frames);
    for (uint16_t k = 0; k < frames; ++k) {
      for (size_t p = 0; p < static_cast<size_t>(w) * h; ++p) {
        uint8_t* px = &pixels[k * fb + p * kind.bpp];
        size_t x = p % w, y = p / w;
        for (int b = 0; b < kind.bpp; ++b) {
          // The rows fall into three bands. With h = 12, rows 0 to 3 are flat for long runs, rows
          // 4 to 7 are noise drawn anew for each frame, and rows 8 to 11 rise by one per column.
          uint8_t v = y < h / 3 ? 0x40 : (y < 2 * h / 3 ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>(x + b));
          // Frame k differs in its first k columns, so in the flat and rising bands the difference
          // to the frame before is mostly zeros.
          if (x < static_cast<size_t>(k)) v ^= 0x11;  // later frames change a little
          px[b] = v;
        }
        // Without IMAGE_ALPHA the file has no alpha part to carry this byte; the decoder is
        // expected to give 255, so the source must hold the same for the comparison to succeed.
        if (kind.bpp == 4 && !(kind.flags & IMAGE_ALPHA)) px[3] = 255;
      }
    }
    // Pointers are taken only once each vector has its final size, since growing it could move the
    // data.
    frame.pixels = pixels.data();
    frame.pixelBytes = static_cast<uint32_t>(pixels.size());
    if (kind.flags & IMAGE_PALETTED) {
      frame.paletteCount = 5;
      // Five entries of three bytes. The pixel bytes go beyond index 4, which does no harm here
      // because indices are compared, not looked up.
      for (int i = 0; i < 15; ++i) palette.push_back(static_cast<uint8_t>(i * 17));
      frame.palette = palette.data();
    }
    if (frames > 1) {
      for (uint16_t k = 0; k < frames; ++k) delays.push_back(100 + k * 10);
      frame.delays = delays.data();
      frame.hotSpotX = -3;
      frame.hotSpotY = 5;
    }
  }
};

TEST(PpsCodec, EveryCodingRoundTripsEveryKind) {
  uint8_t colourBlock[32];
  for (int i = 0; i < 32; ++i) colourBlock[i] = static_cast<uint8_t>(200 + i);
  for (const Kind& kind : kKinds) {
    for (uint16_t frames : {1, 4}) {
      TestImage img(kind, 37, 12, frames);
      for (int coding = 1; coding <= 6; ++coding) {
        SCOPED_TRACE(std::string(kind.name) + " frames " + std::to_string(frames) + " coding " +
                     std::to_string(coding));
        Bytes data = PpsEncode(img.frame, colourBlock, coding);
        ASSERT_GE(data.size(), 32u);
        ImageFrame out;
        ASSERT_EQ(PpsDecode(data.data(), data.size(), out), img.pixels.size());
        EXPECT_EQ(out.width, 37);
        EXPECT_EQ(out.height, 12);
        EXPECT_EQ(out.frameCount, frames);
        EXPECT_EQ(out.flags, img.frame.flags);
        EXPECT_EQ(out.pixelBytes, img.pixels.size());
        Bytes decoded(out.pixels, out.pixels + out.pixelBytes);
        // This coding stores no pixel data, yet decoding still yields a full-sized block, filled
        // with zeros.
        if (coding == PPS_CODING_NONE) {
          EXPECT_EQ(decoded, Bytes(img.pixels.size(), 0));
        } else {
          EXPECT_EQ(decoded, img.pixels);
        }
        if (kind.flags & IMAGE_COLOUR_BLOCK) {
          // The image asked for 0xff00ff, but a colour block image comes back with 256, one past
          // any byte index. Its 32 bytes are returned through the palette pointer.
          EXPECT_EQ(out.transparent, 256u);
          EXPECT_EQ(std::memcmp(out.palette, colourBlock, 32), 0);
        } else if (kind.flags & IMAGE_PALETTED) {
          EXPECT_EQ(out.transparent, 3u);
          EXPECT_EQ(Bytes(out.palette, out.palette + 15), img.palette);
        }
        if (frames > 1) {
          ASSERT_NE(out.delays, nullptr);
          EXPECT_EQ(std::vector<uint32_t>(out.delays, out.delays + frames), img.delays);
          EXPECT_EQ(out.hotSpotX, -3);
          EXPECT_EQ(out.hotSpotY, 5);
        } else {
          EXPECT_EQ(out.delays, nullptr);
        }
        PpsFreeImage(out);
      }
    }
  }
}

// A 4x1 paletted image, coding 3, written by hand from the format's tables.
const char* kPalettedGolden =
    "70 70 73 03  04 00 00 00  01 00 04 00 01 00 00 00  00 00 00 00  04 00 00 00  3E 00 00 00 02 00 00 00"
    "10 20 30 40 50 60"
    "01 00 00 00  00 00 00 00  04 00 00 00  00 00 00 00  04 00 00 00"
    "0C 41 05 42";

// A 2x1 true-colour image with alpha, two frames (delays 100 and 200), hot
// spot (-3, 5), coding 3; the second frame is stored as its difference.
const char* kAnimationGolden =
    "70 70 73 03  38 00 00 00  02 00 02 00 01 00 00 00  00 00 00 00  10 00 00 00  5B 00 00 00 00 00 00 00"
    "04 00 00 00  64 00 00 00  07 00 00 00  02 00 00 00  08 00 00 00"
    "09 0A 14 1E 28 32 3C  08 FF"
    "44 00 00 00  C8 00 00 00  04 00 00 00  02 00 00 00  08 00 00 00"
    "08 01 01 01  08 00"
    "05 00 FD FF";

// A file is a 32-byte header, the palette, then per frame a 20-byte record with its colour and
// alpha parts, and last the hot spot. The paletted image adds up to 32 + 6 + 20 + 4 = 62, the 3E
// at offset 24. In the animation, 0A 14 1E xor 0B 15 1F is 01 01 01 for both pixels, so frame 1's
// colour shrinks to 08 01 01 01 and its unchanged alpha to 08 00. The hot spot is written y first:
// 05 00, then FD FF for -3.
TEST(PpsCodec, RunLengthFilesMatchHandWrittenBytes) {
  {
    Bytes pixels = Hex("41 41 41 42"), palette = Hex("10 20 30 40 50 60");
    ImageFrame f;
    f.width = 4;
    f.height = 1;
    f.flags = IMAGE_PALETTED;
    f.pixels = pixels.data();
    f.pixelBytes = 4;
    f.palette = palette.data();
    f.paletteCount = 2;
    EXPECT_EQ(PpsEncode(f, nullptr, PPS_CODING_RLE), Hex(kPalettedGolden));
  }
  Bytes pixels = Hex("0A 14 1E FF 28 32 3C FF  0B 15 1F FF 29 33 3D FF");
  uint32_t delays[2] = {100, 200};
  ImageFrame f;
  f.width = 2;
  f.height = 1;
  f.frameCount = 2;
  f.flags = IMAGE_ALPHA | IMAGE_DELAYS | kPpsHotSpot;
  f.pixels = pixels.data();
  f.pixelBytes = 16;
  f.delays = delays;
  f.hotSpotX = -3;
  f.hotSpotY = 5;
  Bytes golden = Hex(kAnimationGolden);
  EXPECT_EQ(PpsEncode(f, nullptr, PPS_CODING_RLE), golden);
  ImageFrame out;
  ASSERT_EQ(PpsDecode(golden.data(), golden.size(), out), 16u);
  EXPECT_EQ(Bytes(out.pixels, out.pixels + 16), pixels);
  EXPECT_EQ(out.delays[1], 200u);
  EXPECT_EQ(out.hotSpotX, -3);
  EXPECT_EQ(out.hotSpotY, 5);
  PpsFreeImage(out);
}

// Reads the little-endian flags at the start of a frame record; recordAt must point there, past
// the header, the palette and any earlier frames.
uint16_t FrameFlags(const Bytes& data, size_t recordAt) { return data[recordAt] | (data[recordAt + 1] << 8); }

TEST(PpsCodec, CodingSixKeepsTheSmallerColourPart) {
  // Index bytes 0,1,2,...: no runs, so zlib is far smaller, and the index
  // plane is inflated straight into the pixel block (frame flags 0x21).
  Bytes ramp(64 * 64);
  // The values repeat every 251 bytes, which zlib can match, while neighbours always differ, which
  // leaves run-length only literals.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i % 251);
  Bytes palette(3, 0);
  ImageFrame f;
  f.width = f.height = 64;
  f.flags = IMAGE_PALETTED;
  f.pixels = ramp.data();
  f.pixelBytes = static_cast<uint32_t>(ramp.size());
  f.palette = palette.data();
  f.paletteCount = 1;
  Bytes z = PpsEncode(f, nullptr, PPS_CODING_BEST);
  // The record follows the 32-byte header and the single three-byte palette entry.
  EXPECT_EQ(FrameFlags(z, 32 + 3), 0x21);
  ImageFrame out;
  ASSERT_EQ(PpsDecode(z.data(), z.size(), out), ramp.size());
  EXPECT_EQ(Bytes(out.pixels, out.pixels + out.pixelBytes), ramp);
  PpsFreeImage(out);
  // One colour: three bytes of run-length beat any zlib stream.
  Bytes flat(64 * 64, 9);
  f.pixels = flat.data();
  Bytes r = PpsEncode(f, nullptr, PPS_CODING_BEST);
  // 4096 is 64 * 64, so the code is 02 40 09. A zlib stream spends six bytes on its header and
  // checksum alone.
  EXPECT_EQ(FrameFlags(r, 32 + 3), 0x11);
}

TEST(PpsCodec, DifferenceIsUsedOnlyWhenStrictlySmaller) {
  // Frame 1 equals frame 0, which is noise: its difference is all zeros.
  std::mt19937 rng(5);
  Bytes pixels(2 * 16 * 16 * 4);
  for (size_t i = 0; i < pixels.size() / 2; ++i) pixels[i] = static_cast<uint8_t>(rng());
  std::memcpy(&pixels[pixels.size() / 2], pixels.data(), pixels.size() / 2);
  ImageFrame f;
  f.width = f.height = 16;
  f.frameCount = 2;
  f.flags = IMAGE_ALPHA;
  f.pixels = pixels.data();
  f.pixelBytes = static_cast<uint32_t>(pixels.size());
  for (int coding : {3, 5, 6}) {
    Bytes data = PpsEncode(f, nullptr, coding);
    // The first frame has no predecessor to differ from.
    EXPECT_EQ(FrameFlags(data, 32) & PPS_FRAME_XOR, 0) << coding;
    // Part sizes sit at offsets 8 and 12 of the record. Three bytes of each are enough for parts
    // this small, and their sum leads to the second record.
    uint32_t colour0 = data[40] | (data[41] << 8) | (data[42] << 16);
    uint32_t alpha0 = data[44] | (data[45] << 8) | (data[46] << 16);
    size_t second = 32 + 20 + colour0 + alpha0;
    EXPECT_EQ(FrameFlags(data, second) & PPS_FRAME_XOR, PPS_FRAME_XOR) << coding;
    EXPECT_EQ(data[second + 4], 0);  // no delay table given: delay 0
    ImageFrame out;
    ASSERT_EQ(PpsDecode(data.data(), data.size(), out), pixels.size());
    EXPECT_EQ(Bytes(out.pixels, out.pixels + out.pixelBytes), pixels);
    PpsFreeImage(out);
  }
  // Raw frames tie with their difference: the plain frame is written.
  Bytes raw = PpsEncode(f, nullptr, PPS_CODING_RAW);
  // Raw parts take 768 colour and 256 alpha bytes whether or not they are a difference, so the
  // second record lies 1024 bytes after the end of the first.
  EXPECT_EQ(FrameFlags(raw, 32 + 20 + 1024) & PPS_FRAME_XOR, 0);
}

TEST(PpsCodec, OneFrameImagesWriteNoDelayAndNoDifference) {
  Bytes pixels(8 * 8 * 4, 0x33);
  uint32_t delay = 500;
  ImageFrame f;
  f.width = f.height = 8;
  f.flags = IMAGE_DELAYS;
  f.pixels = pixels.data();
  f.pixelBytes = static_cast<uint32_t>(pixels.size());
  f.delays = &delay;
  Bytes data = PpsEncode(f, nullptr, PPS_CODING_RLE);
  EXPECT_EQ(FrameFlags(data, 32), 0);  // true colour, no alpha part, no difference
  // Bytes 4 to 7 of the record are the delay: the 500 given is not stored.
  EXPECT_EQ(Bytes(data.begin() + 36, data.begin() + 40), Bytes(4, 0));
  ImageFrame out;
  ASSERT_EQ(PpsDecode(data.data(), data.size(), out), pixels.size());
  // The delays flag survives in the header, so the decoder still supplies a table, holding the
  // stored 0.
  ASSERT_NE(out.delays, nullptr);
  EXPECT_EQ(out.delays[0], 0u);
  PpsFreeImage(out);
}

TEST(PpsCodec, EmptyImagesEncodeAndAreNotDecoded) {
  ImageFrame f;  // 0 x 0, one frame, no pixels
  for (int coding = 1; coding <= 6; ++coding) {
    Bytes data = PpsEncode(f, nullptr, coding);
    ASSERT_FALSE(data.empty()) << coding;
    ImageFrame out;
    EXPECT_EQ(PpsDecode(data.data(), data.size(), out), 0u);
  }
  // Codings run from 1 to 6; anything outside gives an empty result, as does a frame whose
  // pixelBytes falls short of its size.
  EXPECT_TRUE(PpsEncode(f, nullptr, 0).empty());
  EXPECT_TRUE(PpsEncode(f, nullptr, 7).empty());
  f.width = f.height = 2;  // needs 16 bytes it does not have
  EXPECT_TRUE(PpsEncode(f, nullptr, 3).empty());
}

// Overwrites a little-endian field in place; the four bytes must already exist.
void Put32(Bytes& d, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(Bytes& d, size_t at, uint16_t v) {
  d[at] = static_cast<uint8_t>(v);
  d[at + 1] = static_cast<uint8_t>(v >> 8);
}

TEST(PpsCodec, MalformedDataIsRefusedAndTouchesNothing) {
  TestImage img(kKinds[3], 9, 7, 3);  // paletted with alpha: palette, two planes, delays, hot spot
  Bytes rle = PpsEncode(img.frame, nullptr, PPS_CODING_RLE);
  Bytes zlib = PpsEncode(img.frame, nullptr, PPS_CODING_ZLIB);
  const size_t rec0 = 32 + 15;  // first frame record, after the palette
  struct Case {
    const char* name;
    const Bytes* base;
    std::function<void(Bytes&)> damage;
  };
  // Header offsets used here are 8 frame count, 10 width, 12 height, 20 decoded size, 24 file size
  // and 28 palette count; record offsets are 0 flags, 8 colour size, 12 alpha size, 16 decoded
  // bytes and 20 the first part. Each frame decodes to 9 * 7 * 2 = 126 bytes. Where one change
  // would trip an earlier check, related fields are adjusted too: the fourth frame comes with a
  // decoded size of 4 * 126, so the missing record itself has to be noticed.
  const Case cases[] = {
      {"no magic", &rle, [](Bytes& d) { d[2] = 'x'; }},
      {"coding 0", &rle, [](Bytes& d) { d[3] = 0; }},
      {"coding 7", &rle, [](Bytes& d) { d[3] = 7; }},
      {"file size past the data", &rle, [](Bytes& d) { Put32(d, 24, static_cast<uint32_t>(d.size() + 1)); }},
      {"file size below the header", &rle, [](Bytes& d) { Put32(d, 24, 31); }},
      {"file size cuts the frames", &rle, [](Bytes& d) { Put32(d, 24, static_cast<uint32_t>(d.size() - 5)); }},
      {"no frames", &rle, [](Bytes& d) { Put16(d, 8, 0); }},
      {"zero width", &rle, [](Bytes& d) { Put16(d, 10, 0); }},
      {"more frames than stored", &rle, [](Bytes& d) { Put16(d, 8, 4); Put32(d, 20, 4 * 126); }},
      {"decoded size disagrees", &rle, [](Bytes& d) { Put32(d, 20, 3 * 126 + 1); }},
      {"width disagrees with the decoded size", &rle, [](Bytes& d) { Put16(d, 10, 10); }},
      {"huge image", &rle, [](Bytes& d) { Put16(d, 10, 0xFFFF); Put16(d, 12, 0xFFFF); Put32(d, 20, 0xFFFE0001u * 2); }},
      {"palette past the end", &rle, [](Bytes& d) { Put16(d, 28, 0xFFFF); }},
      {"frame bytes disagree", &rle, [rec0](Bytes& d) { Put32(d, rec0 + 16, 125); }},
      {"colour size past the end", &rle, [rec0](Bytes& d) { Put32(d, rec0 + 8, 0xFFFFFFF0u); }},
      {"alpha size past the end", &rle, [rec0](Bytes& d) { Put32(d, rec0 + 12, 0x7FFFFFFFu); }},
      {"colour part one byte short", &rle, [rec0](Bytes& d) { Put32(d, rec0 + 8, d[rec0 + 8] - 1u); }},
      {"frame not marked paletted", &rle, [rec0](Bytes& d) { d[rec0] &= ~PPS_FRAME_PALETTED; }},
      {"alpha part on an image without alpha", &rle,
       [rec0](Bytes& d) {
         // Header and first record are made to agree on 63 index bytes per frame, leaving the
         // alpha part as the thing to refuse.
         Put32(d, 4, IMAGE_PALETTED | IMAGE_DELAYS | kPpsHotSpot);
         Put32(d, 20, 3 * 63);
         Put32(d, rec0 + 16, 63);
       }},
      {"run count past the plane", &rle, [rec0](Bytes& d) { d[rec0 + 20] = 0xFE; d[rec0 + 21] = 0xFF; }},
      {"zlib stream damaged", &zlib, [rec0](Bytes& d) { d[rec0 + 22] ^= 0xFF; d[rec0 + 23] ^= 0xFF; }},
      {"hot spot missing", &rle, [](Bytes& d) { d.resize(d.size() - 2); Put32(d, 24, static_cast<uint32_t>(d.size())); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Damage is done to a copy, so cases do not build on each other.
    Bytes d = *c.base;
    c.damage(d);
    ImageFrame out;
    // A marker value: if a refused decode wrote to the output, 77 would be gone.
    out.width = 77;
    EXPECT_EQ(PpsDecode(d.data(), d.size(), out), 0u);
    EXPECT_EQ(out.width, 77);
    EXPECT_EQ(out.pixels, nullptr);
  }
  // Every shorter prefix of valid data is refused (the header's file size
  // no longer fits), and so is every prefix that claims to be whole.
  for (const Bytes* base : {&rle, &zlib}) {
    for (size_t n = 0; n < base->size(); ++n) {
      Bytes d(base->begin(), base->begin() + n);
      ImageFrame out;
      EXPECT_EQ(PpsDecode(d.data(), d.size(), out), 0u) << n;
      // The file size field can be patched only when the whole header is present.
      if (n >= 32) {
        Put32(d, 24, static_cast<uint32_t>(n));
        EXPECT_EQ(PpsDecode(d.data(), d.size(), out), 0u) << n;
      }
    }
  }
  ImageFrame out;
  // The image needs 378 bytes, one more than allowed.
  EXPECT_EQ(PpsDecode(rle.data(), rle.size(), out, 3 * 126 - 1), 0u);  // over the caller's limit
  EXPECT_EQ(PpsDecode(nullptr, 100, out), 0u);
}

TEST(PpsCodec, SaveFileWritesExactlyTheFileSize) {
  TestImage img(kKinds[0], 5, 5, 1);
  Bytes data = PpsEncode(img.frame, nullptr, PPS_CODING_BEST);
  size_t size = data.size();
  data.resize(size + 10, 0xAB);  // bytes after the pps data are not written
  std::string dir = testenv::MakeTempDir("pps");
  // The file is looked up with a forward slash below, so the save has to accept a backslash as a
  // separator.
  EXPECT_EQ(PpsSaveFile(data.data(), data.size(), dir + "\\a.pps"), 1);
  EXPECT_EQ(plat::FileSize(dir + "/a.pps"), static_cast<int64_t>(size));
  // With the magic broken, the save must fail before it creates a file.
  data[0] = 'q';
  EXPECT_EQ(PpsSaveFile(data.data(), data.size(), dir + "/b.pps"), 0);
  EXPECT_FALSE(plat::FileExists(dir + "/b.pps"));
}

}  // namespace
