// A tiny GIF writer for tests and benchmarks: each call appends one block as
// it stands in a file, so that well-formed and malformed files are built the
// same way.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/byte_reader.h"

namespace testgif {

using Bytes = std::vector<uint8_t>;

class GifWriter {
 public:
  explicit GifWriter(uint16_t w, uint16_t h, int globalBits = 2, const char* version = "GIF89a") {
    Screen(w, h, globalBits, version);
    Table(globalBits);
  }
  // A screen with a global table of 256 entries: the given colours, then black.
  GifWriter(uint16_t w, uint16_t h, const std::vector<std::array<uint8_t, 3>>& palette) {
    Screen(w, h, 8, "GIF89a");
    for (size_t i = 0; i < 256; ++i) {
      for (int c = 0; c < 3; ++c) out_.U8(i < palette.size() ? palette[i][c] : 0);
    }
  }
  // A graphic control block; disposal 1 keeps the frame under the next.
  GifWriter& Control(uint16_t delayCs, int transparent = -1, uint8_t size = 4, uint8_t disposal = 0) {
    out_.U8(0x21);
    out_.U8(0xF9);
    out_.U8(size);
    for (uint8_t i = 0; i < size; ++i) {
      const uint16_t field[4] = {static_cast<uint16_t>((disposal << 2) | (transparent >= 0 ? 1 : 0)),
                                 static_cast<uint16_t>(delayCs & 0xFF),
                                 static_cast<uint16_t>(delayCs >> 8),
                                 static_cast<uint16_t>(transparent >= 0 ? transparent : 0)};
      out_.U8(static_cast<uint8_t>(i < 4 ? field[i] : 0));
    }
    out_.U8(0);
    return *this;
  }
  // An extension of the given label with one sub-block per entry.
  GifWriter& Extension(uint8_t label, const std::vector<std::string>& blocks) {
    out_.U8(0x21);
    out_.U8(label);
    for (const std::string& b : blocks) {
      out_.U8(static_cast<uint8_t>(b.size()));
      out_.Bytes(b.data(), b.size());
    }
    out_.U8(0);
    return *this;
  }
  // An image of w x h indices at (left, top): every index a literal code,
  // with clear codes often enough that the code width never grows.
  GifWriter& Image(uint16_t left, uint16_t top, uint16_t w, uint16_t h, const Bytes& indices,
                   uint8_t codeSize = 2, int localBits = 0, const Bytes& extraData = {}) {
    Descriptor(left, top, w, h, localBits > 0 ? static_cast<uint8_t>(0x80 | (localBits - 1)) : 0);
    Table(localBits);
    out_.U8(codeSize);
    const uint32_t clear = 1u << codeSize, width = codeSize + 1u;
    const size_t run = std::max<int>(1, (1 << codeSize) - 4);
    std::vector<uint32_t> codes;
    for (size_t i = 0; i < indices.size(); ++i) {
      if (i % run == 0) codes.push_back(clear);
      codes.push_back(indices[i]);
    }
    codes.push_back(clear + 1);
    Bytes packed = Pack(codes, width);
    packed.insert(packed.end(), extraData.begin(), extraData.end());
    SubBlocks(packed);
    return *this;
  }
  // An image of the given LZW codes, each of width bits, in sub-blocks of
  // at most blockSize bytes.
  GifWriter& Codes(uint16_t w, uint16_t h, const std::vector<uint32_t>& codes, uint8_t codeSize = 2,
                   uint32_t width = 3, size_t blockSize = 255, const Bytes& extraBlock = {}) {
    Descriptor(0, 0, w, h);
    out_.U8(codeSize);
    const Bytes packed = Pack(codes, width);
    for (size_t i = 0; i < packed.size(); i += blockSize) {
      const size_t n = std::min(blockSize, packed.size() - i);
      out_.U8(static_cast<uint8_t>(n));
      out_.Bytes(packed.data() + i, n);
    }
    if (!extraBlock.empty()) {
      out_.U8(static_cast<uint8_t>(extraBlock.size()));
      out_.Bytes(extraBlock.data(), extraBlock.size());
    }
    out_.U8(0);
    return *this;
  }
  // An image descriptor followed by raw bytes of the caller's.
  GifWriter& Descriptor(uint16_t left, uint16_t top, uint16_t w, uint16_t h, uint8_t flags = 0) {
    out_.U8(0x2C);
    out_.U16(left);
    out_.U16(top);
    out_.U16(w);
    out_.U16(h);
    out_.U8(flags);
    return *this;
  }
  GifWriter& Raw(const Bytes& b) {
    out_.Bytes(b.data(), b.size());
    return *this;
  }
  GifWriter& Trailer() {
    out_.U8(0x3B);
    return *this;
  }
  Bytes Take() { return out_.Take(); }

 private:
  // The codes packed least significant bit first, width bits each.
  static Bytes Pack(const std::vector<uint32_t>& codes, uint32_t width) {
    Bytes packed;
    uint32_t acc = 0, bits = 0;
    for (uint32_t code : codes) {
      acc |= code << bits;
      bits += width;
      while (bits >= 8) {
        packed.push_back(static_cast<uint8_t>(acc));
        acc >>= 8;
        bits -= 8;
      }
    }
    if (bits) packed.push_back(static_cast<uint8_t>(acc));
    return packed;
  }
  void Screen(uint16_t w, uint16_t h, int globalBits, const char* version) {
    out_.Bytes(version, 6);
    out_.U16(w);
    out_.U16(h);
    out_.U8(globalBits > 0 ? static_cast<uint8_t>(0x80 | (globalBits - 1)) : 0);
    out_.U8(0);
    out_.U8(0);
  }
  void Table(int bits) {
    for (int i = 0; bits > 0 && i < (1 << bits); ++i) {
      out_.U8(static_cast<uint8_t>(i * 60));
      out_.U8(static_cast<uint8_t>(200 - i * 50));
      out_.U8(static_cast<uint8_t>(i * 20));
    }
  }
  void SubBlocks(const Bytes& data) {
    for (size_t i = 0; i < data.size(); i += 255) {
      const size_t n = std::min<size_t>(255, data.size() - i);
      out_.U8(static_cast<uint8_t>(n));
      out_.Bytes(data.data() + i, n);
    }
    out_.U8(0);
  }
  plat::ByteWriter out_;
};


}  // namespace testgif
