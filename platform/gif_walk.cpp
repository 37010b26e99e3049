#include "platform/gif_walk.h"

#include <cstdint>
#include <cstring>

#include "platform/byte_reader.h"
#include "platform/image_codec.h"

namespace plat {
namespace {

constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr uint8_t kMinLzwCodeSize = 2;
constexpr uint8_t kMaxLzwCodeSize = 8;

size_t ColourTableBytes(uint8_t packed) { return size_t{3} << ((packed & 7) + 1); }

std::string At(size_t offset) { return " at byte " + std::to_string(offset); }

// Passes over a chain of sub-blocks up to and including its terminator;
// false when the chain runs past the end of the data.
bool SkipSubBlocks(ByteReader& r, uint64_t& bytes) {
  for (;;) {
    const uint8_t len = r.U8();
    if (!r.Ok()) return false;
    if (len == 0) return true;
    if (!r.Skip(len)) return false;
    bytes += len;
  }
}

}  // namespace

GifLimits DefaultGifLimits() {
  return {kMaxImageFrames, kMaxDecodedImageBytes / 4, kMaxDecodedImageBytes / 4};
}
GifLimits UnlimitedGif() { return {UINT32_MAX, UINT64_MAX, UINT64_MAX}; }

bool WalkGif(const void* data, size_t size, GifLayout& layout, std::string& error,
             const GifLimits& limits) {
  layout = GifLayout{};
  error.clear();
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || size < 13 || (std::memcmp(p, "GIF87a", 6) != 0 && std::memcmp(p, "GIF89a", 6) != 0)) {
    error = "not a GIF: no GIF87a or GIF89a header";
    return false;
  }
  ByteReader r(p + 6, size - 6);
  auto offset = [&r] { return r.Position() + 6; };
  layout.screenWidth = r.U16();
  layout.screenHeight = r.U16();
  const uint8_t packed = r.U8();
  r.Skip(2);  // background colour, aspect ratio
  if (layout.screenWidth == 0 || layout.screenHeight == 0) {
    error = "the GIF's logical screen is empty: " + std::to_string(layout.screenWidth) + " x " +
            std::to_string(layout.screenHeight);
    return false;
  }
  if (packed & 0x80) {
    layout.globalTable = true;
    if (!r.Skip(ColourTableBytes(packed))) {
      error = "the GIF's global colour table runs past the end of the file";
      return false;
    }
  }
  bool haveDelay = false;
  uint16_t delay = 0;
  for (;;) {
    const size_t blockAt = offset();
    // The trailer, or the end of the data after a complete block (the
    // trailer left off), ends the file.
    const bool atEnd = r.Remaining() == 0;
    const uint8_t kind = atEnd ? kTrailer : r.U8();
    if (kind == kTrailer) {
      if (layout.frames.empty()) {
        error = "the GIF holds no image";
        return false;
      }
      layout.trailer = !atEnd;
      break;
    }
    if (kind == kExtensionIntroducer) {
      const uint8_t label = r.U8();
      if (!r.Ok()) {
        error = "an extension block runs past the end of the file" + At(blockAt);
        return false;
      }
      if (label == kGraphicControlLabel) {
        // Its first sub-block holds flags, the delay and the transparent
        // index: the decoder reads all four bytes.
        ByteReader g = r;
        const uint8_t len = g.U8();
        if (g.Ok() && len < 4) {
          error = "a graphic control block of " + std::to_string(len) + " bytes" + At(blockAt);
          return false;
        }
        g.U8();
        delay = g.U16();
        haveDelay = g.Ok();
      }
      uint64_t ignored = 0;
      if (!SkipSubBlocks(r, ignored)) {
        error = "an extension block runs past the end of the file" + At(blockAt);
        return false;
      }
      continue;
    }
    if (kind != kImageSeparator) {
      error = "a byte that starts no GIF block (" + std::to_string(kind) + ")" + At(blockAt);
      return false;
    }
    GifFrameLayout f;
    f.left = r.U16();
    f.top = r.U16();
    f.width = r.U16();
    f.height = r.U16();
    const uint8_t flags = r.U8();
    if (!r.Ok()) {
      error = "an image descriptor runs past the end of the file" + At(blockAt);
      return false;
    }
    const std::string frameName = "image " + std::to_string(layout.frames.size());
    if (f.width == 0 || f.height == 0) {
      error = frameName + " is empty" + At(blockAt);
      return false;
    }
    if (uint32_t{f.left} + f.width > layout.screenWidth || uint32_t{f.top} + f.height > layout.screenHeight) {
      error = frameName + " (" + std::to_string(f.width) + " x " + std::to_string(f.height) + " at " +
              std::to_string(f.left) + ", " + std::to_string(f.top) + ") lies outside the logical screen of " +
              std::to_string(layout.screenWidth) + " x " + std::to_string(layout.screenHeight);
      return false;
    }
    if (flags & 0x80) {
      f.localTable = true;
      if (!r.Skip(ColourTableBytes(flags))) {
        error = "the local colour table of " + frameName + " runs past the end of the file";
        return false;
      }
    }
    f.minCodeSize = r.U8();
    if (!r.Ok()) {
      error = frameName + " ends before its LZW code size";
      return false;
    }
    if (f.minCodeSize < kMinLzwCodeSize || f.minCodeSize > kMaxLzwCodeSize) {
      error = frameName + " has an LZW code size of " + std::to_string(f.minCodeSize);
      return false;
    }
    uint64_t dataBytes = 0;
    if (!SkipSubBlocks(r, dataBytes)) {
      error = "the image data of " + frameName + " runs past the end of the file";
      return false;
    }
    if (dataBytes == 0) {
      error = frameName + " has no image data";
      return false;
    }
    f.dataBytes = dataBytes;
    f.delayCs = haveDelay ? delay : 0;
    haveDelay = false;
    delay = 0;
    layout.frameArea += uint64_t{f.width} * f.height;
    layout.imageDataBytes += dataBytes;
    layout.frames.push_back(f);
    const uint64_t frames = layout.frames.size();
    const uint64_t screen = uint64_t{layout.screenWidth} * layout.screenHeight;
    if (frames > limits.maxFrames || screen * frames > limits.maxComposedPixels) {
      error = "the GIF is too large: " + std::to_string(frames) + " images or more on a screen of " +
              std::to_string(layout.screenWidth) + " x " + std::to_string(layout.screenHeight);
      return false;
    }
    if (layout.frameArea > limits.maxFrameArea) {
      error = "the GIF is too large: its images hold " + std::to_string(layout.frameArea) +
              " pixels or more together";
      return false;
    }
  }
  layout.end = offset();
  return true;
}

}  // namespace plat
