#pragma once
// Decoding of image files held in memory (BMP, GIF with all its frames, JPEG,
// PNG, ICO, TIFF, TGA, PCX) into 32-bit frames, and writing 32-bit pixels as
// PNG. Backed by SDL2_image.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class ImageFormat { kBmp, kGif, kJpeg, kPng, kIco, kTiff, kTga, kPcx };

// Largest decoded image accepted: width x height x frames x 4 bytes.
// Anything larger is refused before any pixel is decoded whenever the file's
// header tells its size, and again after decoding.
constexpr uint64_t kMaxDecodedImageBytes = uint64_t{256} << 20;
// Frames and their sides are 16-bit in the engine.
constexpr uint32_t kMaxImageSide = 65535;
constexpr uint32_t kMaxImageFrames = 65535;

// width x height x frames x 4, in 64 bits.
inline uint64_t DecodedImageBytes(uint64_t width, uint64_t height, uint64_t frames) {
  return width * height * frames * 4;
}
// True when an image of that size may be decoded.
bool ImageSizeAllowed(uint64_t width, uint64_t height, uint64_t frames);

struct DecodedImage {
  uint32_t width = 0;   // of one frame
  uint32_t height = 0;
  uint32_t frameCount = 0;
  // All frames, frame n starting at row n * height: bytes blue, green, red,
  // alpha. Alpha is the image's own when hasAlpha; otherwise 0 on transparent
  // pixels (colour key, transparent index) and 255 elsewhere.
  std::vector<uint8_t> bgra;
  bool hasAlpha = false;  // the image carries an alpha channel
  // A transparent colour (COLORREF 0x00BBGGRR) for true-colour images.
  bool hasColourKey = false;
  uint32_t colourKey = 0;
  // Paletted images (1 to 256 entries): red, green, blue per entry, and one
  // index a pixel laid out as bgra. Empty for true colour.
  std::vector<uint8_t> palette;
  std::vector<uint8_t> indices;
  int transparentIndex = -1;  // -1: none
  // Display time of each frame in milliseconds as the file gives it (0 kept);
  // one entry per frame for animations, empty for still images.
  std::vector<uint32_t> delaysMs;

  bool Paletted() const { return !palette.empty(); }
};

// Decodes size bytes as the given format (an icon gives its first image,
// a GIF all its frames composed). On failure (not that format,
// truncated, damaged, or larger than the limit) returns false with a reason
// in error and leaves out empty. The header is read first (ProbeImageSize;
// for GIF the whole block structure, WalkGif with its default limits):
// a header that cannot be read, or that tells an empty or too large image,
// is refused before the decoder runs; and what the decoder allocates for one
// file is bounded, whatever the rest of the file says.
bool DecodeImageBytes(const void* data, size_t size, ImageFormat format, DecodedImage& out,
                      std::string& error);

// The most memory the image library held during the last DecodeImageBytes
// on this thread (0 when the file was refused before decoding).
uint64_t LastDecodePeakBytes();
// Whether the decoder's memory budget lets a request of request bytes
// through while live bytes are held, under a limit of limit bytes.
bool DecodeBudgetAllows(uint64_t live, uint64_t request, uint64_t limit);

// Whether the last DecodeImageBytes on this thread handed the file to the
// image library (false when it was refused from its headers and structure).
bool LastDecodeReachedDecoder();

// Size the file's header announces (the largest image for icons; for GIF
// the logical screen and the number of images), without decoding; false
// when the header is not readable as that format, and for a GIF whose block
// structure is not well formed (WalkGif).
bool ProbeImageSize(const void* data, size_t size, ImageFormat format, uint32_t& width,
                    uint32_t& height, uint32_t& frames);

// Writes width x height 32-bit pixels (words 0xAARRGGBB, rows top-down
// without padding) as a PNG file at the native path; without alpha every
// pixel is written opaque. False (with a reason) when it cannot be written.
bool SavePng(std::string_view path, const uint32_t* pixels, int width, int height,
             bool withAlpha = true, std::string* error = nullptr);

}  // namespace plat
