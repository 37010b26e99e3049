// The GIF block walk: well-formed files (still, animated, with extensions,
// local tables and small code sizes) are accepted and decode as before;
// malformed ones (blocks past the end, stray bytes, frames off the screen,
// bad LZW code sizes, too many frames or pixels) are refused with a reason
// and never reach the image library.
#include "platform/gif_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/image_codec.h"
#include "tests/support/gif_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

using testgif::GifWriter;

// Row 0 is 0 1 2 and row 1 is 3 3 0. The values stay within 0 to 3, so they fit the four-colour
// global table and the LZW code size of 2 that most files here use.
const Bytes k3x2 = {0, 1, 2, 3, 3, 0};

// Keeps the verdict, the image and the reason of one decode together, so that a test can look at
// the image and the error after a refusal as well as after a success.
struct Decoded {
  bool ok;
  plat::DecodedImage img;
  std::string error;
};
// Asserts nothing itself, because the tests expect both outcomes. LastDecodeReachedDecoder and
// LastDecodePeakBytes tell about the latest decode, so a test must read them after this call and
// before the next one.
Decoded DecodeGif(const Bytes& b) {
  Decoded d;
  d.ok = plat::DecodeImageBytes(b.data(), b.size(), plat::ImageFormat::kGif, d.img, d.error);
  return d;
}

// Each file goes through the walk, the size probe and the full decode, and the three must agree on
// screen size and frame count. A walk that is too strict fails here, one that is too lax fails in
// the test of malformed files.
TEST(GifWalk, WellFormedFilesAreWalkedAndDecode) {
  // The eleven bytes that open an application extension (label 0xFF). The sub-block that follows
  // it in the table is built with an explicit length of 3, since a plain C string would end at its
  // first zero byte.
  const std::string netscape = std::string("NETSCAPE2.0");
  // Delays are stored in hundredths of a second and expected in milliseconds, so Control(7) gives
  // 70 and a frame without a control block gives 0. With code size 2 the clear code is 4, the end
  // code 5 and the first free entry 6. In the codes 4, 1, 6, 5 the 6 therefore names the entry
  // still being made: the previous string (1) plus its own first pixel, or 1 1, which with the
  // first 1 makes three pixels.
  struct Case {
    const char* name;
    Bytes file;
    uint32_t w, h, frames;
    std::vector<uint32_t> delaysMs;  // animations only
    Bytes firstIndices;              // the first frame's pixels as indices, when paletted
  } cases[] = {
      {"still", GifWriter(3, 2).Image(0, 0, 3, 2, k3x2).Trailer().Take(), 3, 2, 1, {}, k3x2},
      {"still GIF87a without a control block", GifWriter(3, 2, 2, "GIF87a").Image(0, 0, 3, 2, k3x2).Trailer().Take(),
       3, 2, 1, {}, k3x2},
      {"still with a comment and a plain extension of several sub-blocks",
       GifWriter(3, 2)
           .Extension(0xFE, {"made here", std::string(255, 'x'), "z"})
           .Extension(0x01, {std::string(12, '\0'), "text"})
           .Control(0, 3)
           .Image(0, 0, 3, 2, k3x2)
           .Trailer()
           .Take(),
       3, 2, 1, {}, k3x2},
      {"still with the code size 8 and no global table, a local one",
       GifWriter(3, 2, 0).Image(0, 0, 3, 2, k3x2, 8, 8).Trailer().Take(), 3, 2, 1, {}, k3x2},
      {"still without a trailer", GifWriter(3, 2).Image(0, 0, 3, 2, k3x2).Take(), 3, 2, 1, {}, k3x2},
      {"still with bytes after its trailer", GifWriter(3, 2).Image(0, 0, 3, 2, k3x2).Trailer().Raw(Bytes(40, 0xEE)).Take(),
       3, 2, 1, {}, k3x2},
      {"still whose codes include the entry being made (clear, 1, 6: three pixels of 1)",
       GifWriter(3, 1).Codes(3, 1, {4, 1, 6, 5}).Trailer().Take(), 3, 1, 1, {}, {1, 1, 1}},
      {"still cut before its end code", GifWriter(3, 2).Codes(3, 2, {4, 1, 2}).Trailer().Take(), 3, 2, 1, {}, {1, 2}},
      {"animation with LZW data past a frame's last pixel that starts no block",
       GifWriter(3, 2).Image(0, 0, 3, 2, k3x2, 2, 0, Bytes(600, 0x55)).Image(0, 0, 3, 2, {3, 3, 3, 3, 3, 3}).Trailer().Take(),
       3, 2, 2, {0, 0}, {}},
      {"animation of three frames, one placed inside the screen, one with a local table",
       GifWriter(3, 2)
           .Extension(0xFF, {netscape, std::string("\x01\x00\x00", 3)})
           .Control(7)
           .Image(0, 0, 3, 2, k3x2)
           .Control(0)
           .Image(1, 1, 2, 1, {2, 2})
           .Control(25)
           .Image(0, 0, 3, 2, {1, 1, 1, 1, 1, 1}, 3, 3)
           .Trailer()
           .Take(),
       3, 2, 3, {70, 0, 250}, {}},
      {"animation whose last frame has no control block",
       GifWriter(4, 4).Control(10).Image(0, 0, 4, 4, Bytes(16, 1)).Image(2, 2, 2, 2, Bytes(4, 2)).Trailer().Take(), 4, 4,
       2, {100, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::GifLayout layout;
    std::string why;
    // Stops the test on a refusal, since the layout is read right after.
    ASSERT_TRUE(plat::WalkGif(c.file.data(), c.file.size(), layout, why)) << why;
    EXPECT_EQ(layout.screenWidth, c.w);
    EXPECT_EQ(layout.screenHeight, c.h);
    EXPECT_EQ(layout.frames.size(), c.frames);
    uint32_t pw = 0, ph = 0, pf = 0;
    // The probe has to give the same numbers as the walk, as callers may judge a file by either.
    ASSERT_TRUE(plat::ProbeImageSize(c.file.data(), c.file.size(), plat::ImageFormat::kGif, pw, ph, pf));
    EXPECT_EQ(pw, c.w);
    EXPECT_EQ(ph, c.h);
    EXPECT_EQ(pf, c.frames);

    const Decoded d = DecodeGif(c.file);
    ASSERT_TRUE(d.ok) << d.error;
    // Shows that the flag does turn true for an accepted file; without this, the checks for false
    // in the malformed cases could pass on a flag that never changes.
    EXPECT_TRUE(plat::LastDecodeReachedDecoder());
    EXPECT_EQ(d.img.width, c.w);
    EXPECT_EQ(d.img.height, c.h);
    EXPECT_EQ(d.img.frameCount, c.frames);
    // A still has an empty list even when it carries a control block, as the one with the comment
    // extension does. An animation has one entry per frame, zeros included.
    EXPECT_EQ(d.img.delaysMs, c.delaysMs);
    if (!c.firstIndices.empty()) {
      ASSERT_TRUE(d.img.Paletted());
      // Compares only as many pixels as the case lists. The still cut before its end code brings 2
      // of its 6 pixels, so just those two are checked.
      EXPECT_EQ(Bytes(d.img.indices.begin(), d.img.indices.begin() + c.firstIndices.size()), c.firstIndices);
    }
  }
}

// The second frame of the three-frame animation above lands at (1, 1) on
// what the first left: the frames are composed as the decoder did before.
TEST(GifWalk, AnimationFramesAreComposedOnTheScreen) {
  const Bytes file = GifWriter(3, 2).Control(7).Image(0, 0, 3, 2, k3x2).Control(0).Image(1, 1, 2, 1, {2, 2}).Trailer().Take();
  const Decoded d = DecodeGif(file);
  ASSERT_TRUE(d.ok) << d.error;
  ASSERT_EQ(d.img.frameCount, 2u);
  ASSERT_TRUE(d.img.Paletted());
  // The indices hold the frames one after another, six per frame. The second frame is 2 x 1 at (1,
  // 1), so it covers positions 1 * 3 + 1 = 4 and 5: 0 1 2 3 3 0 becomes 0 1 2 3 2 2, and the four
  // pixels around it stay from the first frame.
  EXPECT_EQ(d.img.indices, (Bytes{0, 1, 2, 3, 3, 0, 0, 1, 2, 3, 2, 2}));
}

// Each file has one defect and must be refused for that defect, by the walk called directly and by
// the full decode alike.
TEST(GifWalk, MalformedFilesNeverReachTheDecoder) {
  // The cuts in the table rest on these offsets: 20 falls in the colour table, 30 in the control
  // block, 38 in the descriptor, 43 just before the code size, and 46 after the first byte of
  // image data. Changing this file's blocks moves them all. Dropping the last two bytes removes
  // the sub-block terminator and the trailer.
  const Bytes good = GifWriter(3, 2).Control(5).Image(0, 0, 3, 2, k3x2).Trailer().Take();
  // Offsets in good: header 13, global table 12 (to 25), control block 8
  // (to 33), descriptor 10 (to 43), code size, data sub-blocks, trailer.
  GifWriter tooMany(1, 1);
  // On a 1 x 1 screen even 65536 frames compose to only 65536 pixels, far below the size limit, so
  // the count of frames alone has to cause the refusal.
  for (int i = 0; i < 65536; ++i) tooMany.Image(0, 0, 1, 1, {0});
  GifWriter tooManyForTheScreen(4096, 4096);
  // A frame composed on 4096 x 4096 is 16777216 pixels and the limit is 8192 x 8192 = 67108864, so
  // four frames fit exactly and the fifth passes it. The expected reason says 5 images although
  // the file holds six, because the walk stops at the frame that goes over.
  for (int i = 0; i < 6; ++i) tooManyForTheScreen.Image(0, 0, 1, 1, {0});
  // With code size 2, a pixel after the clear code leaves 6 as the next free entry, so a 7 refers
  // to nothing yet. In the one-byte sub-block case the codes are 9 bits wide, so no sub-block can
  // hold a whole one. The cases with data after the last pixel fill it with bytes that also start
  // blocks: 0x2C an image, 0x3B the trailer, and a length of 33, which is 0x21, an extension.
  struct Case {
    const char* name;
    Bytes file;
    const char* why;  // a part of the reason
  } cases[] = {
      {"header only", Bytes(good.begin(), good.begin() + 13), "runs past"},
      {"not a GIF", Bytes(good.begin() + 1, good.end()), "not a GIF"},
      {"cut in the global table", Bytes(good.begin(), good.begin() + 20), "global colour table"},
      {"cut in the control block", Bytes(good.begin(), good.begin() + 30), "extension block runs past"},
      {"cut in the descriptor", Bytes(good.begin(), good.begin() + 38), "descriptor runs past"},
      {"cut before the code size", Bytes(good.begin(), good.begin() + 43), "before its LZW code size"},
      {"cut in the image data", Bytes(good.begin(), good.begin() + 46), "image data of image 0 runs past"},
      {"image data without its terminator", Bytes(good.begin(), good.end() - 2), "image data of image 0 runs past"},
      {"extension chain without its terminator",
       GifWriter(3, 2).Image(0, 0, 3, 2, k3x2).Raw({0x21, 0xFE, 3, 'a', 'b', 'c', 2, 'd', 'e'}).Take(),
       "extension block runs past"},
      {"extension chain cut in a sub-block",
       GifWriter(3, 2).Image(0, 0, 3, 2, k3x2).Raw({0x21, 0xFE, 200, 'a', 'b'}).Take(), "extension block runs past"},
      {"extension label at the end", GifWriter(3, 2).Image(0, 0, 3, 2, k3x2).Raw({0x21}).Take(), "extension block runs past"},
      {"local table past the end", GifWriter(3, 2).Descriptor(0, 0, 3, 2, 0x87).Raw(Bytes(30, 1)).Take(),
       "local colour table of image 0"},
      {"code size 0", GifWriter(3, 2).Descriptor(0, 0, 3, 2).Raw({0, 1, 0, 0, 0x3B}).Take(), "code size of 0"},
      {"code size 1", GifWriter(3, 2).Descriptor(0, 0, 3, 2).Raw({1, 1, 0, 0, 0x3B}).Take(), "code size of 1"},
      {"code size 9", GifWriter(3, 2).Image(0, 0, 3, 2, k3x2, 9).Trailer().Take(), "code size of 9"},
      {"code size 245", GifWriter(3, 2).Descriptor(0, 0, 3, 2).Raw({245, 1, 0, 0, 0x3B}).Take(), "code size of 245"},
      {"no image data", GifWriter(3, 2).Descriptor(0, 0, 3, 2).Raw({2, 0, 0x3B}).Take(), "has no image data"},
      {"frame wider than the screen", GifWriter(3, 2).Image(0, 0, 4, 2, Bytes(8, 1)).Trailer().Take(), "outside the logical screen"},
      {"frame placed past the right edge", GifWriter(3, 2).Image(2, 0, 2, 1, {1, 1}).Trailer().Take(), "outside the logical screen"},
      {"frame placed past the bottom", GifWriter(3, 2).Image(0, 1, 3, 2, k3x2).Trailer().Take(), "outside the logical screen"},
      {"frame at the end of the 16-bit range",
       GifWriter(3, 2).Image(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, {1}).Trailer().Take(), "outside the logical screen"},
      {"second frame outside the screen", GifWriter(3, 2).Image(0, 0, 3, 2, k3x2).Image(0, 0, 3, 3, Bytes(9, 1)).Trailer().Take(),
       "image 1"},
      {"empty frame", GifWriter(3, 2).Image(0, 0, 0, 2, {}).Trailer().Take(), "image 0 is empty"},
      {"empty screen", GifWriter(0, 0).Image(0, 0, 1, 1, {1}).Trailer().Take(), "logical screen is empty"},
      {"stray byte between blocks", GifWriter(3, 2).Image(0, 0, 3, 2, k3x2).Raw({0x00}).Image(0, 0, 3, 2, k3x2).Trailer().Take(),
       "starts no GIF block"},
      {"stray byte hiding a huge image",
       GifWriter(1, 1).Image(0, 0, 1, 1, {0}).Raw({0x07}).Image(0, 0, 1, 1, {0}).Trailer().Take(), "starts no GIF block"},
      {"LZW code above the next free entry", GifWriter(3, 1).Codes(3, 1, {4, 1, 7, 5}).Trailer().Take(),
       "a code (7) above the next free entry (6)"},
      {"LZW end code as the first code", GifWriter(3, 1).Codes(3, 1, {4, 5}).Trailer().Take(), "first code after a clear"},
      {"LZW clear code twice", GifWriter(3, 1).Codes(3, 1, {4, 1, 4, 4, 1, 5}).Trailer().Take(), "first code after a clear"},
      {"LZW codes across sub-blocks of one byte", GifWriter(3, 1).Codes(3, 1, {256, 1, 2, 3, 257}, 8, 9, 1).Trailer().Take(),
       "too short for its codes"},
      {"LZW data past the last pixel, an image separator in a sub-block of its own",
       GifWriter(1, 1).Codes(1, 1, {4, 1, 5}, 2, 3, 255, {0x2C, 0, 0, 0, 0}).Trailer().Take(), "after its last pixel"},
      {"LZW data past the last pixel, a sub-block of 33 bytes (its length an extension introducer)",
       GifWriter(1, 1).Codes(1, 1, {4, 1, 5}, 2, 3, 255, Bytes(33, 0)).Trailer().Take(), "after its last pixel"},
      {"LZW data past the last pixel of an animation frame, with a trailer in it",
       GifWriter(3, 2).Image(0, 0, 3, 2, k3x2, 2, 0, Bytes(300, 0x3B)).Image(0, 0, 3, 2, k3x2).Trailer().Take(),
       "image 0 is not sound: data after its last pixel"},
      {"LZW data past the last pixel of an animation frame, with an image in it",
       GifWriter(3, 2).Image(0, 0, 3, 2, k3x2, 2, 0, Bytes(400, 0x2C)).Image(0, 0, 3, 2, k3x2).Trailer().Take(),
       "image 0 is not sound: data after its last pixel"},
      {"no image", GifWriter(3, 2).Control(5).Trailer().Take(), "holds no image"},
      {"no image and no trailer", GifWriter(3, 2).Take(), "holds no image"},
      {"short control block", GifWriter(3, 2).Control(5, -1, 3).Image(0, 0, 3, 2, k3x2).Trailer().Take(),
       "graphic control block of 3 bytes"},
      {"more frames than an image holds", tooMany.Trailer().Take(), "65536 images"},
      {"too many frames for the screen", tooManyForTheScreen.Trailer().Take(), "too large: 5 images"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::GifLayout layout;
    std::string why;
    EXPECT_FALSE(plat::WalkGif(c.file.data(), c.file.size(), layout, why));
    // Matching part of the reason keeps a case from passing because some other check refused the
    // file first.
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    const Decoded d = DecodeGif(c.file);
    EXPECT_FALSE(d.ok);
    // The decode has to pass the walk's reason on, so the same fragment must appear in its error.
    EXPECT_NE(d.error.find(c.why), std::string::npos) << d.error;
    EXPECT_TRUE(d.img.bgra.empty());
    EXPECT_FALSE(plat::LastDecodeReachedDecoder());
    // Exactly zero, not merely small: the walk refuses the file before the image library allocates
    // anything.
    EXPECT_EQ(plat::LastDecodePeakBytes(), 0u);
  }
}

// The limits are the caller's: the frame count and the frames' pixels
// summed, each refused once passed; without limits only the structure
// counts.
TEST(GifWalk, LimitsOnFramesAndTheirPixels) {
  // The frames hold 16 + 4 + 1 = 21 pixels of their own, and three frames composed on the 4 x 4
  // screen make 48.
  const Bytes file = GifWriter(4, 4).Image(0, 0, 4, 4, Bytes(16, 1)).Image(0, 0, 2, 2, Bytes(4, 2)).Image(0, 0, 1, 1, {3}).Trailer().Take();
  // The three limits are the number of frames, the sum of the frames' own pixels, and the screen's
  // pixels times the frames. 3, 21 and 48 are exactly what the file needs, so a value equal to its
  // limit is accepted, and each of the next three rows lowers one limit by one to show that it
  // refuses by itself.
  struct Case {
    plat::GifLimits limits;
    bool ok;
    const char* why;
  } cases[] = {
      {{3, 21, 48}, true, ""},
      {{2, 21, 48}, false, "3 images"},
      {{3, 20, 48}, false, "21 pixels"},
      {{3, 21, 47}, false, "3 images"},
      {plat::UnlimitedGif(), true, ""},
  };
  for (const Case& c : cases) {
    plat::GifLayout layout;
    std::string why;
    EXPECT_EQ(plat::WalkGif(file.data(), file.size(), layout, why, c.limits), c.ok) << c.why;
    // Accepted cases give an empty string, which is found in any text, so this line tests only the
    // refusals.
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    if (c.ok) {
      EXPECT_EQ(layout.frameArea, 21u);
      ASSERT_EQ(layout.frames.size(), 3u);
      EXPECT_EQ(layout.frames[1].width, 2u);
      EXPECT_TRUE(layout.trailer);
      // The end lies one past the trailer, which is the file's size here because nothing follows
      // it.
      EXPECT_EQ(layout.end, file.size());
    }
  }
  // Many canvases from a few bytes: 64 images on a screen of 1024 x 1024
  // (256 MB composed) from under 300 bytes of image data are refused before
  // the decoder; an animation whose first frame fills its screen and whose
  // other frames change a corner decodes.
  GifWriter bomb(1024, 1024);
  // Declares a frame of the whole screen but brings two pixels: clear, 1, clear, 2. With the 63
  // frames below, the composed size is 64 x 1024 x 1024 = 67108864 pixels, exactly what the size
  // limit still allows, so the refusal has to come from comparing that size with the amount of
  // image data.
  bomb.Codes(1024, 1024, {4, 1, 4, 2});
  for (int i = 0; i < 63; ++i) bomb.Image(0, 0, 1, 1, {3});
  const Decoded refused = DecodeGif(bomb.Trailer().Take());
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.error.find("far more than its"), std::string::npos) << refused.error;
  EXPECT_FALSE(plat::LastDecodeReachedDecoder());
  GifWriter corners(192, 192);
  // The counterpart that must pass: 40 frames of 192 x 192 compose to 1474560 pixels, but the
  // first frame brings data for all 36864 of its own, so small later frames alone do not condemn a
  // file.
  corners.Image(0, 0, 192, 192, Bytes(192 * 192, 1));
  // The remainder keeps the index within the four colours of the table.
  for (int i = 0; i < 39; ++i) corners.Image(0, 0, 2, 2, Bytes(4, static_cast<uint8_t>(i % 4)));
  const Decoded animated = DecodeGif(corners.Trailer().Take());
  ASSERT_TRUE(animated.ok) << animated.error;
  EXPECT_EQ(animated.img.frameCount, 40u);

  // The probe reports what the file holds, the decoder refuses it.
  GifWriter big(3000, 3000);
  // Ten frames of 9000000 pixels make 90000000, over the limit of 67108864, which the eighth frame
  // already passes.
  for (int i = 0; i < 10; ++i) big.Image(0, 0, 1, 1, {1});
  const Bytes bigFile = big.Trailer().Take();
  uint32_t w = 0, h = 0, f = 0;
  ASSERT_TRUE(plat::ProbeImageSize(bigFile.data(), bigFile.size(), plat::ImageFormat::kGif, w, h, f));
  // All ten are counted, so the probe does not stop at the frame where the decode's limit is
  // passed.
  EXPECT_EQ(f, 10u);
  EXPECT_FALSE(DecodeGif(bigFile).ok);
}

}  // namespace
