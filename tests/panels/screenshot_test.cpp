// The screenshot writer: the file name, the conversions of 32- and 16-bit
// captures (row size, flip), a JPEG that decodes to the picture, failures
// reported honestly without a partial file (a write that fails part-way, a
// folder that cannot be opened), and the chat line for each outcome.
#include "panels/screenshot.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "tests/support/test_env.h"

namespace {

TEST(ScreenshotName, NumbersWithoutPadding) {
  struct Case {
    plat::LocalTime t;
    const char* expected;
  };
  const Case cases[] = {
      {{2026, 3, 3, 9, 5, 7, 0}, "pvmj_42_2026303_90507.jpg"},
      {{2027, 1, 1, 0, 0, 5, 0}, "pvmj_42_2027101_5.jpg"},
      {{2026, 12, 27, 23, 59, 59, 0}, "pvmj_42_20261227_235959.jpg"},
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenshotFileName("pvmj", 42, c.t), c.expected);
}

CaptureImage Solid32(int w, int h, bool bottomUp) {
  CaptureImage image;
  image.width = w;
  image.height = h;
  image.bitsPerPixel = 32;
  image.stride = static_cast<size_t>(w) * 4;
  image.bottomUp = bottomUp;
  image.bytes.resize(image.stride * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = image.bytes.data() + y * image.stride + x * 4;
      // Stored row 0 is blue, the rest red (bytes blue, green, red, unused).
      const bool first = y == 0;
      p[0] = first ? 255 : 0;
      p[1] = 0;
      p[2] = first ? 0 : 255;
      p[3] = 0x77;
    }
  return image;
}

TEST(ScreenshotConvert, ThirtyTwoBitsFlippedWhenBottomUp) {
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(ConvertCapture(Solid32(3, 2, true), rgb));
  // Stored row 0 of a bottom-up capture is the picture's last row.
  EXPECT_EQ((std::vector<uint8_t>(rgb.begin(), rgb.begin() + 3)), (std::vector<uint8_t>{255, 0, 0}));
  EXPECT_EQ((std::vector<uint8_t>(rgb.end() - 3, rgb.end())), (std::vector<uint8_t>{0, 0, 255}));
  ASSERT_TRUE(ConvertCapture(Solid32(3, 2, false), rgb));
  EXPECT_EQ((std::vector<uint8_t>(rgb.begin(), rgb.begin() + 3)), (std::vector<uint8_t>{0, 0, 255}));
}

TEST(ScreenshotConvert, SixteenBitsOddWidthReadAtRowSize) {
  CaptureImage image;
  image.width = 3;
  image.height = 2;
  image.bitsPerPixel = 16;
  image.stride = 8;  // 6 bytes of pixels, padded to 4
  image.bytes.assign(16, 0xEE);  // padding bytes must not be read as pixels
  auto put = [&](int x, int y, uint16_t p) {
    image.bytes[static_cast<size_t>(y) * 8 + x * 2] = static_cast<uint8_t>(p);
    image.bytes[static_cast<size_t>(y) * 8 + x * 2 + 1] = static_cast<uint8_t>(p >> 8);
  };
  for (int y = 0; y < 2; ++y) {
    put(0, y, 31 << 10);          // red 31
    put(1, y, (1 << 5) | 30);     // green 1, blue 30
    put(2, y, 0);
  }
  std::vector<uint8_t> rgb;
  ASSERT_TRUE(ConvertCapture(image, rgb));
  const std::vector<uint8_t> row = {255, 0, 0, 0, 16, 248, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(rgb.begin(), rgb.begin() + 9), row);
  EXPECT_EQ(std::vector<uint8_t>(rgb.begin() + 9, rgb.end()), row);
}

TEST(ScreenshotConvert, OtherDepthsAndShortBuffersWriteNothing) {
  CaptureImage image = Solid32(4, 4, false);
  image.bitsPerPixel = 24;
  std::vector<uint8_t> rgb;
  EXPECT_FALSE(ConvertCapture(image, rgb));
  image = Solid32(4, 4, false);
  image.bytes.resize(image.bytes.size() - 1);
  EXPECT_FALSE(ConvertCapture(image, rgb));
  EXPECT_FALSE(ConvertCapture(CaptureImage{}, rgb));
}

// Decodes a JPEG file into RGB rows.
bool Decode(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgb) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, f);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  w = static_cast<int>(cinfo.output_width);
  h = static_cast<int>(cinfo.output_height);
  rgb.resize(static_cast<size_t>(w) * h * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rgb.data() + static_cast<size_t>(cinfo.output_scanline) * w * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(f);
  return true;
}

// The top half red, the bottom half blue: the JPEG must be upright.
std::vector<uint8_t> Halves(int w, int h) {
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = rgb.data() + (static_cast<size_t>(y) * w + x) * 3;
      p[0] = y < h / 2 ? 255 : 0;
      p[2] = y < h / 2 ? 0 : 255;
    }
  return rgb;
}

TEST(ScreenshotJpeg, WritesAFileThatDecodesUpright) {
  const std::string path = testenv::MakeTempDir("shot") + "/a.jpg";
  const std::vector<uint8_t> rgb = Halves(64, 48);
  std::string error;
  ASSERT_TRUE(WriteJpegFile(path, rgb.data(), 64, 48, 75, &error)) << error;
  int w = 0, h = 0;
  std::vector<uint8_t> out;
  ASSERT_TRUE(Decode(path, w, h, out));
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  const uint8_t* top = out.data() + (4 * 64 + 32) * 3;
  const uint8_t* bottom = out.data() + (44 * 64 + 32) * 3;
  EXPECT_GT(top[0], 200);
  EXPECT_LT(top[2], 60);
  EXPECT_GT(bottom[2], 200);
  EXPECT_LT(bottom[0], 60);
}

// A stream that takes only so many bytes, like a full disk.
struct Limited {
  FILE* real;
  size_t left;
};
ssize_t LimitedWrite(void* cookie, const char* data, size_t n) {
  auto* l = static_cast<Limited*>(cookie);
  if (l->left == 0) {
    errno = ENOSPC;
    return -1;
  }
  const size_t take = std::min(n, l->left);
  const size_t wrote = std::fwrite(data, 1, take, l->real);
  l->left -= wrote;
  return static_cast<ssize_t>(wrote);
}
int LimitedClose(void* cookie) {
  auto* l = static_cast<Limited*>(cookie);
  const int r = std::fclose(l->real);
  delete l;
  return r;
}

TEST(ScreenshotJpeg, FullDiskFailsWithoutPartialFile) {
  const std::string path = testenv::MakeTempDir("full") + "/b.jpg";
  for (size_t limit : {size_t{0}, size_t{300}, size_t{5000}}) {
    SetJpegFileOpenerForTest([limit](const std::string& native) -> FILE* {
      FILE* real = std::fopen(native.c_str(), "wb");
      if (!real) return nullptr;
      cookie_io_functions_t io{nullptr, LimitedWrite, nullptr, LimitedClose};
      return fopencookie(new Limited{real, limit}, "w", io);
    });
    // Noise compresses badly, so the file is far larger than every limit.
    std::vector<uint8_t> rgb(320 * 240 * 3);
    uint32_t seed = 12345;
    for (uint8_t& b : rgb) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    std::string error;
    EXPECT_FALSE(WriteJpegFile(path, rgb.data(), 320, 240, 75, &error)) << limit;
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(plat::FileExists(path)) << "partial file left at limit " << limit;
  }
  SetJpegFileOpenerForTest(nullptr);
  // The writer still works afterwards.
  const std::vector<uint8_t> rgb = Halves(8, 8);
  EXPECT_TRUE(WriteJpegFile(path, rgb.data(), 8, 8, 75, nullptr));
}

TEST(ScreenshotJpeg, MissingFolderOrPictureFails) {
  const std::vector<uint8_t> rgb = Halves(8, 8);
  std::string error;
  EXPECT_FALSE(WriteJpegFile(testenv::MakeTempDir("nofolder") + "/no/such/c.jpg", rgb.data(), 8, 8, 75, &error));
  EXPECT_NE(error.find("Can't open"), std::string::npos);
  EXPECT_FALSE(WriteJpegFile(testenv::MakeTempDir("nopic") + "/d.jpg", nullptr, 8, 8, 75, &error));
}

TEST(ScreenshotCapture, FallbackPictureIsWritten) {
  const std::string path = testenv::MakeTempDir("fallback") + "/e.jpg";
  // Without a display the desktop cannot be read; the fallback serves.
  unsetenv("DISPLAY");
  ScreenshotResult r = CaptureScreenToJpeg(path, 75, [](CaptureImage& image) {
    image = Solid32(16, 16, false);
    return true;
  });
  EXPECT_TRUE(r.written) << r.error;
  int w = 0, h = 0;
  std::vector<uint8_t> out;
  EXPECT_TRUE(Decode(path, w, h, out));
  ScreenshotResult none = CaptureScreenToJpeg(path + "2", 75, [](CaptureImage&) { return false; });
  EXPECT_FALSE(none.written);
  EXPECT_FALSE(plat::FileExists(path + "2"));
}

TEST(ScreenshotChat, LineForEachOutcome) {
  ScreenshotResult r;
  r.written = true;
  r.folder = "/home/p/temp/";
  EXPECT_EQ(plat::GbkToUtf8(ScreenshotChatLine(r)),
            " <z=qz系统通知><c=255> 游戏截图已保存到<url_text=/home/p/temp/,临时目录><c=255>\r\n");
  // Characters the link value cannot carry: the folder as plain text.
  r.folder = "/home/a,b;c>d<#/temp/";
  const std::string line = plat::GbkToUtf8(ScreenshotChatLine(r));
  EXPECT_EQ(line.find("url_text"), std::string::npos);
  EXPECT_NE(line.find("已保存到"), std::string::npos);
  r.written = false;
  const std::string failed = plat::GbkToUtf8(ScreenshotChatLine(r));
  EXPECT_EQ(failed.find("已保存"), std::string::npos);
  EXPECT_NE(failed.find("失败"), std::string::npos);
}

}  // namespace
