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

// The rows an image decoder fills before it stops: all of them, except that
// an interlaced image stops as soon as a pass starts past the last row (so
// that images of fewer than five rows lose their later passes).
uint64_t RowsDecoded(uint32_t height, bool interlaced) {
  if (!interlaced) return height;
  uint64_t rows = 0;
  uint32_t y = 0;
  int pass = 0;
  for (;;) {
    ++rows;
    y += pass <= 1 ? 8 : pass == 2 ? 4 : 2;
    if (y >= height) {
      ++pass;
      if (pass == 1) {
        y = 4;
      } else if (pass == 2) {
        y = 2;
      } else if (pass == 3) {
        y = 1;
      } else {
        return rows;
      }
    }
    if (y >= height) return rows;
  }
}

// The LZW codes of one image, read as the image decoder reads them: sub-block
// by sub-block into a buffer that keeps the last two bytes of the block
// before, one block loaded whenever the next code reaches the end of what is
// buffered. The walk follows the codes (not the pixels: each code's string
// length is known from its table entry) until the image is full, its end
// code, or the end of its data, and refuses what the decoder would get
// wrong:
// - a code above the next free table entry (the decoder would link the
//   table into a loop and overrun its stack), or a first code after a clear
//   code that is not a literal;
// - a code that runs past the bits of a freshly loaded sub-block (the
//   decoder would read stale bytes);
// - sub-blocks left after the image is full, other than its terminator:
//   the decoder stops reading there, and would read them as blocks.
class LzwCheck {
 public:
  LzwCheck(const uint8_t* file, size_t chainStart, size_t chainEnd)
      : file_(file), next_(chainStart), end_(chainEnd) {}

  bool Run(uint8_t minCodeSize, uint64_t pixelsWanted, std::string& error) {
    const uint32_t clear = 1u << minCodeSize, endCode = clear + 1;
    uint32_t codeSize = minCodeSize + 1u, maxCodeSize = 2 * clear, nextFree = clear + 2;
    constexpr uint32_t kTableSize = 1u << kMaxBits;
    // String length of each table entry, set as the entry is made (every
    // code read is a literal, of one pixel, or an entry made since the last
    // clear code).
    auto length = [&](uint32_t c) { return c < clear ? 1u : length_[c]; };
    uint64_t pixels = 0;
    bool first = true;  // the next code follows a clear code or the start
    uint32_t oldCode = 0;
    // Where the decoder stands once the image is full; the codes after it
    // are checked all the same, in case the decoder reads on.
    size_t nextWhenFull = 0;
    bool full = false;
    auto count = [&](uint64_t n) {
      pixels += n;
      if (!full && pixels >= pixelsWanted) {
        full = true;
        nextWhenFull = next_;
      }
    };
    for (;;) {
      int32_t code = 0;
      if (!ReadCode(codeSize, code, error)) return false;
      if (code < 0) break;  // the data ended: the decoder stops with it
      const uint32_t c = static_cast<uint32_t>(code);
      if (first && c == clear && !started_) {
        continue;  // clear codes before the first pixel are passed over
      }
      started_ = true;
      if (first) {
        if (c >= clear) {
          error = "its first code after a clear code is not a pixel (" + std::to_string(c) + ")";
          return false;
        }
        first = false;
        oldCode = c;
        count(1);
        continue;
      }
      if (c == clear) {
        codeSize = minCodeSize + 1u;
        maxCodeSize = 2 * clear;
        nextFree = clear + 2;
        first = true;
        continue;
      }
      if (c == endCode) break;  // the decoder reads on to the terminator
      if (c > nextFree) {
        error = "a code (" + std::to_string(c) + ") above the next free entry (" + std::to_string(nextFree) + ")";
        return false;
      }
      count(c == nextFree ? length(oldCode) + 1 : length(c));
      if (nextFree < kTableSize) {
        length_[nextFree] = length(oldCode) + 1;
        ++nextFree;
        if (nextFree >= maxCodeSize && maxCodeSize < kTableSize) {
          maxCodeSize *= 2;
          ++codeSize;
        }
      }
      oldCode = c;
    }
    // Once the image is full the decoder stops after the sub-block it has
    // loaded and reads on from there byte by byte, passing over what starts
    // no block: what is left of the chain must hold no byte that starts one.
    if (full) {
      for (size_t i = nextWhenFull; i < end_; ++i) {
        const uint8_t b = file_[i];
        if (b == kExtensionIntroducer || b == kImageSeparator || b == kTrailer) {
          error = "data after its last pixel that would be read as a block (byte " + std::to_string(i) + ")";
          return false;
        }
      }
    }
    return true;
  }

 private:
  static constexpr uint32_t kMaxBits = 12;

  // The next code of codeSize bits, or -1 when the data has ended.
  bool ReadCode(uint32_t codeSize, int32_t& code, std::string& error) {
    if (curBit_ + codeSize >= lastBit_) {
      if (done_) {
        code = -1;
        return true;
      }
      const uint8_t count = file_[next_];
      ++next_;
      if (count == 0) {
        // The terminator: the decoder reads one more code from what it holds
        // and then stops.
        done_ = true;
        code = -1;
        return true;
      }
      buf_[0] = buf_[lastByte_ - 2];
      buf_[1] = buf_[lastByte_ - 1];
      std::memcpy(buf_ + 2, file_ + next_, count);
      next_ += count;
      lastByte_ = 2 + count;
      curBit_ = (curBit_ - lastBit_) + 16;
      lastBit_ = (2 + count) * 8;
      if (curBit_ + codeSize > lastBit_) {
        error = "its sub-blocks are too short for its codes";
        return false;
      }
    }
    // Bits are taken from the low end of each byte on; a code of at most 12
    // bits lies within three bytes (the buffer has room past its last one).
    const uint32_t at = curBit_ / 8;
    const uint32_t window = uint32_t{buf_[at]} | uint32_t{buf_[at + 1]} << 8 | uint32_t{buf_[at + 2]} << 16;
    code = static_cast<int32_t>((window >> (curBit_ % 8)) & ((1u << codeSize) - 1));
    curBit_ += codeSize;
    return true;
  }

  const uint8_t* file_;
  size_t next_;  // offset of the next sub-block's length byte
  size_t end_;   // offset past the chain's terminator
  uint8_t buf_[2 + 255 + 3] = {};
  uint32_t length_[1u << kMaxBits];
  uint32_t curBit_ = 0;
  uint32_t lastBit_ = 0;
  uint32_t lastByte_ = 2;
  bool done_ = false;
  bool started_ = false;
};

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
    const size_t chainStart = offset();
    uint64_t dataBytes = 0;
    if (!SkipSubBlocks(r, dataBytes)) {
      error = "the image data of " + frameName + " runs past the end of the file";
      return false;
    }
    if (dataBytes == 0) {
      error = frameName + " has no image data";
      return false;
    }
    LzwCheck lzw(p, chainStart, offset());
    std::string why;
    if (!lzw.Run(f.minCodeSize, RowsDecoded(f.height, flags & 0x40) * f.width, why)) {
      error = "the image data of " + frameName + " is not sound: " + why;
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
