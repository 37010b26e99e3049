/*
 * Packs an image, one or more frames, into a single "pps" block and unpacks it again: a header, an
 * optional colour table, then a record and coded bytes per frame, with an optional hot spot word
 * last. PpsEncode codes a frame both as it is and as its XOR with the previous plain frame and
 * keeps the smaller; PpsDecode walks the block in the same order and undoes the XOR against the
 * frame it has just rebuilt, so frames must be decoded from the first onwards. Both sides split
 * pixels into a colour and an alpha plane, coded by run lengths or zlib, and the rules choosing
 * the coder in CodeFrame and DecodeCodedFrame must stay matched. Decoded blocks pass to the
 * ImageFrame and are released by PpsFreeImage.
 */
#include "engine/media/pps.h"

#include <zlib.h>

#include <cstring>
#include <memory>

#include "engine/media/pack_reader.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/record_layout.h"

namespace {

constexpr size_t kHeaderSize = kPpsHeaderSize;
// A count has 14 bits, six in the first byte and eight in the second, so 2^14 - 1 is the limit.
// The encoder splits longer stretches.
constexpr size_t kMaxCount = 16383;  // largest count of one code

bool IsPaletted(uint32_t imageFlags) { return imageFlags & (IMAGE_COLOUR_BLOCK | IMAGE_PALETTED); }
bool HasAlpha(uint32_t imageFlags) { return imageFlags & IMAGE_ALPHA; }

// The header (after its magic) and a frame record, each described once.
using H = PpsHeader;
// The offsets are the stored format. The first field sits at byte 3 because the three magic bytes
// come before it and are copied in separately by PpsEncode.
constexpr auto kHeader = layout::Make<H>(
    kHeaderSize, layout::U8(3, &H::coding), layout::U32(4, &H::imageFlags), layout::U16(8, &H::frameCount),
    layout::U16(10, &H::width), layout::U16(12, &H::height), layout::U16(14, &H::reserved1),
    layout::U32(16, &H::transparent), layout::U32(20, &H::decodedSize), layout::U32(24, &H::fileSize),
    layout::U16(28, &H::paletteCount), layout::U16(30, &H::reserved2));
constexpr char kMagic[] = "pps";
// Must equal the offset of fileSize in kHeader, since PpsEncode patches the total there once it is
// known.
constexpr size_t kFileSizeAt = 24;
using F = PpsFrameRecord;
constexpr auto kFrameRecord = layout::Make<F>(kPpsFrameRecordSize, layout::U16(0, &F::frameFlags),
                                              layout::U16(2, &F::reserved), layout::U32(4, &F::delay),
                                              layout::U32(8, &F::colourSize), layout::U32(12, &F::alphaSize),
                                              layout::U32(16, &F::frameBytes));

bool HasMagic(const uint8_t* data, size_t size) {
  return data && size >= 3 && std::memcmp(data, kMagic, 3) == 0;
}

// ---- run-length coding -----------------------------------------------------

void PutCount(std::vector<uint8_t>& out, size_t n, bool literal) {
  // Bit 0 marks a literal, bit 1 a second count byte. A literal of 300 units gives 300 & 63 = 44,
  // so the first byte is 44 * 4 + 3 = 179 and the second is 300 >> 6 = 4; the decoder rebuilds 44
  // + 4 * 64 = 300.
  uint8_t kind = literal ? 1 : 0;
  if (n < 64) {
    out.push_back(static_cast<uint8_t>((n << 2) | kind));
  } else {
    out.push_back(static_cast<uint8_t>(((n & 0x3F) << 2) | (kind + 2)));
    out.push_back(static_cast<uint8_t>(n >> 6));
  }
}

// ---- zlib ------------------------------------------------------------------

std::vector<uint8_t> Deflate(const uint8_t* plane, size_t size) {
  // compressBound gives the worst case, so the buffer can hold even data that grows; it is cut to
  // the real length afterwards.
  uLongf length = compressBound(size);
  std::vector<uint8_t> out(length);
  if (compress(out.data(), &length, plane, size) != Z_OK) return {};
  out.resize(length);
  return out;
}

bool Inflate(const uint8_t* part, size_t partSize, uint8_t* plane, size_t size) {
  // The plane must come out at exactly the expected size. A stream that ends early would leave
  // part of the plane unwritten, so it is refused just like a damaged one.
  uLongf produced = size;
  return uncompress(plane, &produced, part, partSize) == Z_OK && produced == size;
}

// ---- encoding --------------------------------------------------------------

struct CodedFrame {
  uint16_t flags = 0;
  std::vector<uint8_t> colour;
  std::vector<uint8_t> alpha;
  // Counts the coded bytes only; the frame record has a fixed size and would not change a
  // comparison.
  size_t Size() const { return colour.size() + alpha.size(); }
};

// Codes one frame's bytes (its own, or its difference from the previous one).
CodedFrame CodeFrame(const uint8_t* bytes, uint32_t frameBytes, uint32_t imageFlags, size_t pixels,
                     int coding) {
  CodedFrame f;
  bool paletted = IsPaletted(imageFlags);
  bool alpha = HasAlpha(imageFlags);
  if (paletted) f.flags |= PPS_FRAME_PALETTED;
  // Raw frames keep their pixels interleaved, alpha included, all in the colour part.
  // PPS_FRAME_ALPHA stays unset because there is no separate alpha part.
  if (coding == PPS_CODING_RAW) {
    f.colour.assign(bytes, bytes + frameBytes);
    return f;
  }
  if (coding == PPS_CODING_NONE) return f;

  // Split into the colour plane and, when there is one, the alpha plane.
  std::vector<uint8_t> colour, alphaPlane;
  // A colour unit is one palette index or three colour bytes. Run lengths compare whole units, so
  // a run of equal true-colour pixels is found even when its three bytes differ from each other.
  int unit = paletted ? 1 : 3;
  if (!paletted) {
    colour.resize(pixels * 3);
    if (alpha) alphaPlane.resize(pixels);
    for (size_t i = 0; i < pixels; ++i) {
      // The fourth byte goes to the alpha plane, or is dropped when the image has no alpha flag;
      // the decoder then fills in 255.
      std::memcpy(&colour[i * 3], bytes + i * 4, 3);
      if (alpha) alphaPlane[i] = bytes[i * 4 + 3];
    }
  } else if (alpha) {
    colour.resize(pixels);
    alphaPlane.resize(pixels);
    for (size_t i = 0; i < pixels; ++i) {
      colour[i] = bytes[i * 2];
      alphaPlane[i] = bytes[i * 2 + 1];
    }
  } else {
    colour.assign(bytes, bytes + pixels);
  }

  switch (coding) {
    case PPS_CODING_RLE:
    case PPS_CODING_RLE_ZALPHA:
      f.colour = PpsRunLengthEncode(colour.data(), pixels, unit);
      break;
    case PPS_CODING_ZLIB:
      f.colour = Deflate(colour.data(), colour.size());
      break;
    default: {  // the smaller of the two; run-length on a tie
      std::vector<uint8_t> rle = PpsRunLengthEncode(colour.data(), pixels, unit);
      std::vector<uint8_t> z = Deflate(colour.data(), colour.size());
      // The chosen coder has to be recorded in the frame's flags, because with this coding it can
      // differ from frame to frame.
      if (z.size() < rle.size()) {
        f.colour = std::move(z);
        f.flags |= PPS_FRAME_ZLIB;
      } else {
        f.colour = std::move(rle);
        f.flags |= PPS_FRAME_RLE;
      }
      break;
    }
  }
  if (alpha) {
    // Only the plain run-length coding codes alpha by run lengths; the others that reach this
    // point use zlib, even where the colour plane does not. No flag records this, so the decoder
    // derives it from the coding alone.
    f.alpha = coding == PPS_CODING_RLE ? PpsRunLengthEncode(alphaPlane.data(), pixels, 1)
                                       : Deflate(alphaPlane.data(), alphaPlane.size());
    f.flags |= PPS_FRAME_ALPHA;
  }
  return f;
}

// ---- decoding --------------------------------------------------------------

// The header of a block that starts with one and holds the fileSize bytes
// the header announces.
bool ReadBlockHeader(const uint8_t* data, size_t size, PpsHeader& h) {
  if (!HasMagic(data, size) || size < kHeaderSize) return false;
  if (!kHeader.Read(data, size, h)) return false;
  // The block may be followed by other bytes, so size can exceed fileSize, but a block cut short
  // is refused.
  return h.fileSize >= kHeaderSize && h.fileSize <= size;
}

// Decodes one plane of a coding 3-6 frame.
bool DecodePlane(std::string_view part, bool zlib, uint8_t* plane, size_t units, int unit) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(part.data());
  if (zlib) return Inflate(p, part.size(), plane, units * unit);
  return PpsRunLengthDecode(p, part.size(), plane, units, unit);
}

// Decodes the parts of a coding 3-6 frame into its decoded bytes.
bool DecodeCodedFrame(const PpsHeader& h, const PpsFrameRecord& rec, std::string_view colourPart,
                      std::string_view alphaPart, size_t pixels, uint8_t* out,
                      std::vector<uint8_t>& scratch) {
  bool paletted = IsPaletted(h.imageFlags);
  bool alphaLayout = HasAlpha(h.imageFlags);  // paletted: 2 bytes a pixel
  bool hasAlphaPart = rec.frameFlags & PPS_FRAME_ALPHA;
  // The unit size follows the frame's own flag; it must agree with the layout.
  if (static_cast<bool>(rec.frameFlags & PPS_FRAME_PALETTED) != paletted) return false;
  // A one-byte paletted pixel has no room for an alpha value.
  if (paletted && hasAlphaPart && !alphaLayout) return false;
  // Under the best-of-two coding a frame without the zlib flag is taken as run-length coded.
  bool colourZlib = h.coding == PPS_CODING_ZLIB ||
                    (h.coding == PPS_CODING_BEST && (rec.frameFlags & PPS_FRAME_ZLIB));
  bool alphaZlib = h.coding != PPS_CODING_RLE;
  int unit = paletted ? 1 : 3;

  // Here the plane already has the layout of the decoded frame, so it needs no scratch copy.
  if (paletted && !alphaLayout) return DecodePlane(colourPart, colourZlib, out, pixels, 1);

  size_t colourBytes = pixels * unit;
  // Holds the colour plane followed by the alpha plane. The caller passes the same vector for each
  // frame, so its memory is reused.
  scratch.resize(colourBytes + pixels);
  uint8_t* colour = scratch.data();
  uint8_t* alpha = scratch.data() + colourBytes;
  if (!DecodePlane(colourPart, colourZlib, colour, pixels, unit)) return false;
  if (hasAlphaPart) {
    if (!DecodePlane(alphaPart, alphaZlib, alpha, pixels, 1)) return false;
  } else {
    // Without an alpha part the pixels are fully opaque.
    std::memset(alpha, 255, pixels);
  }
  if (paletted) {
    for (size_t i = 0; i < pixels; ++i) {
      out[i * 2] = colour[i];
      out[i * 2 + 1] = alpha[i];
    }
  } else {
    for (size_t i = 0; i < pixels; ++i, out += 4, colour += 3) {
      out[0] = colour[0];
      out[1] = colour[1];
      out[2] = colour[2];
      out[3] = alpha[i];
    }
  }
  return true;
}

}  // namespace

uint64_t PpsFrameBytes(uint32_t imageFlags, uint32_t width, uint32_t height) {
  // The 64-bit factor makes the whole product 64-bit: 65535 x 65535 true-colour pixels need over
  // 17 thousand million bytes, which would wrap in 32 bits. A 100 x 50 paletted image with alpha
  // gives 2 * 100 * 50 = 10000.
  uint64_t bpp = IsPaletted(imageFlags) ? (HasAlpha(imageFlags) ? 2 : 1) : 4;
  return bpp * width * height;
}

// Cuts the plane into runs of equal units and literals of units that differ from both neighbours.
// One-byte units A A B C C become 8 A, 5 B, 8 C: a run of two, a literal of one, a run of two.
std::vector<uint8_t> PpsRunLengthEncode(const uint8_t* plane, size_t units, int unitSize) {
  std::vector<uint8_t> out;
  if (!plane || units == 0 || unitSize <= 0) return out;
  const size_t u = static_cast<size_t>(unitSize);
  auto same = [&](size_t a, size_t b) { return std::memcmp(plane + a * u, plane + b * u, u) == 0; };
  // Looking back as well as forward matters when a run hits kMaxCount: of 16384 equal units the
  // last is still a member and becomes a run of one.
  auto member = [&](size_t i) {
    return (i > 0 && same(i, i - 1)) || (i + 1 < units && same(i, i + 1));
  };
  size_t i = 0;
  while (i < units) {
    size_t j = i + 1;
    if (member(i)) {
      while (j < units && j - i < kMaxCount && same(j, i)) ++j;
      PutCount(out, j - i, false);
      out.insert(out.end(), plane + i * u, plane + (i + 1) * u);
    } else {
      while (j < units && j - i < kMaxCount && !member(j)) ++j;
      PutCount(out, j - i, true);
      out.insert(out.end(), plane + i * u, plane + j * u);
    }
    i = j;
  }
  return out;
}

// Succeeds only when the part fills exactly units units and is used up to its last byte. On
// failure the plane may be partly written.
bool PpsRunLengthDecode(const uint8_t* part, size_t partSize, uint8_t* plane, size_t units,
                        int unitSize) {
  if (unitSize <= 0 || (!part && partSize) || (!plane && units)) return false;
  const size_t u = static_cast<size_t>(unitSize);
  size_t at = 0, done = 0;
  while (done < units) {
    if (at >= partSize) return false;
    uint8_t b = part[at++];
    size_t n = b >> 2;
    if (b & 2) {
      if (at >= partSize) return false;
      n |= static_cast<size_t>(part[at++]) << 6;
    }
    // Comparing with what is left, not adding to done, keeps the write inside the plane without a
    // sum that could wrap. A zero count is invalid, as the encoder never writes one.
    if (n == 0 || n > units - done) return false;
    uint8_t* dst = plane + done * u;
    if (b & 1) {  // literal
      if (n * u > partSize - at) return false;
      std::memcpy(dst, part + at, n * u);
      at += n * u;
    } else {  // run
      if (u > partSize - at) return false;
      if (u == 1) {
        std::memset(dst, part[at], n);
      } else {
        for (size_t k = 0; k < n; ++k) std::memcpy(dst + k * u, part + at, u);
      }
      at += u;
    }
    done += n;
  }
  // Left-over bytes mean the part and the image size do not belong together.
  return at == partSize;
}

std::vector<uint8_t> PpsEncode(const ImageFrame& frame, const uint8_t* colourBlock, int coding) {
  if (coding < PPS_CODING_RAW || coding > PPS_CODING_BEST) return {};
  const uint32_t flags = frame.flags;
  const uint64_t frameBytes64 = PpsFrameBytes(flags, frame.width, frame.height);
  const uint64_t total = frameBytes64 * frame.frameCount;
  // The header stores the decoded size in 32 bits, and the pixel block must really hold all the
  // frames before they are read.
  if (total > 0xFFFFFFFFu || (total && (!frame.pixels || frame.pixelBytes < total))) return {};
  const uint32_t frameBytes = static_cast<uint32_t>(frameBytes64);
  const size_t pixels = static_cast<size_t>(frame.width) * frame.height;

  PpsHeader h;
  h.coding = static_cast<uint8_t>(coding);
  h.imageFlags = flags;
  h.frameCount = frame.frameCount;
  h.width = frame.width;
  h.height = frame.height;
  h.transparent = frame.transparent;
  h.decodedSize = static_cast<uint32_t>(total);
  h.paletteCount = frame.paletteCount;  // fileSize is patched at the end
  plat::ByteWriter w;
  std::vector<uint8_t> head = kHeader.Write(h);
  std::memcpy(head.data(), kMagic, 3);
  w.Bytes(head.data(), head.size());
  // The colour block takes precedence when both flags are set; PpsDecode tests them in the same
  // order, or the frames would be read from the wrong place.
  if (flags & IMAGE_COLOUR_BLOCK) {
    if (colourBlock) w.Bytes(colourBlock, kPpsColourBlockSize); else w.Zeros(kPpsColourBlockSize);
  } else if (flags & IMAGE_PALETTED) {
    size_t n = static_cast<size_t>(frame.paletteCount) * 3;
    if (n && !frame.palette) return {};
    w.Bytes(frame.palette, n);
  }

  std::vector<uint8_t> difference(frameBytes);
  for (uint32_t k = 0; k < frame.frameCount; ++k) {
    const uint8_t* bytes = frame.pixels + static_cast<size_t>(k) * frameBytes;
    CodedFrame best = CodeFrame(bytes, frameBytes, flags, pixels, coding);
    if (k > 0) {
      const uint8_t* prev = bytes - frameBytes;
      // The difference is taken from the previous plain frame, not its coded form. Unchanged bytes
      // become 0, which gives long runs.
      for (uint32_t i = 0; i < frameBytes; ++i) difference[i] = bytes[i] ^ prev[i];
      CodedFrame diff = CodeFrame(difference.data(), frameBytes, flags, pixels, coding);
      // A tie keeps the frame's own coding. Raw and empty codings always tie, so they never get
      // the XOR flag here.
      if (diff.Size() < best.Size()) {
        best = std::move(diff);
        best.flags |= PPS_FRAME_XOR;
      }
    }
    PpsFrameRecord rec;
    rec.frameFlags = best.flags;
    rec.delay = frame.frameCount > 1 && frame.delays ? frame.delays[k] : 0;
    rec.colourSize = static_cast<uint32_t>(best.colour.size());
    rec.alphaSize = static_cast<uint32_t>(best.alpha.size());
    rec.frameBytes = frameBytes;
    const std::vector<uint8_t> record = kFrameRecord.Write(rec);
    w.Bytes(record.data(), record.size());
    w.Bytes(best.colour.data(), best.colour.size());
    w.Bytes(best.alpha.data(), best.alpha.size());
    if (w.Size() > 0xFFFFFFFFu) return {};
  }
  if (flags & kPpsHotSpot)
    w.U32((static_cast<uint32_t>(static_cast<uint16_t>(frame.hotSpotX)) << 16) |
          static_cast<uint16_t>(frame.hotSpotY));
  // The size includes the hot spot word, so this has to come after the last write.
  w.PatchU32(kFileSizeAt, static_cast<uint32_t>(w.Size()));
  return w.Take();
}

uint32_t PpsDecode(const uint8_t* data, size_t size, ImageFrame& frame, uint32_t maxDecodedBytes) {
  PpsHeader h;
  if (!ReadBlockHeader(data, size, h)) return 0;
  if (h.coding < PPS_CODING_RAW || h.coding > PPS_CODING_BEST) return 0;
  if (h.frameCount == 0 || h.width == 0 || h.height == 0) return 0;
  const uint64_t frameBytes64 = PpsFrameBytes(h.imageFlags, h.width, h.height);
  // Checked before anything is allocated. Equality with the 32-bit decodedSize also ensures that
  // the cast of the frame size below loses nothing.
  if (frameBytes64 * h.frameCount != h.decodedSize || h.decodedSize > maxDecodedBytes) return 0;
  const uint32_t frameBytes = static_cast<uint32_t>(frameBytes64);
  const size_t pixels = static_cast<size_t>(h.width) * h.height;

  // Everything below is read from the fileSize bytes only.
  plat::ByteReader r(data, h.fileSize);
  r.Skip(kHeaderSize);
  // The blocks stay in owning pointers until the end, so each early return frees them.
  std::unique_ptr<uint8_t[]> palette;
  size_t paletteBytes = 0;
  if (h.imageFlags & IMAGE_COLOUR_BLOCK) {
    paletteBytes = kPpsColourBlockSize;
  } else if (h.imageFlags & IMAGE_PALETTED) {
    paletteBytes = static_cast<size_t>(h.paletteCount) * 3;
  }
  if (paletteBytes) {
    palette.reset(new uint8_t[paletteBytes]);
    if (!r.Bytes(palette.get(), paletteBytes)) return 0;
  }

  std::unique_ptr<uint32_t[]> delays;
  if (h.imageFlags & IMAGE_DELAYS) delays.reset(new uint32_t[h.frameCount]());
  // Every byte is written by the frames, except for coding 2, which stores
  // nothing: its frames are zero.
  std::unique_ptr<uint8_t[]> block(h.coding == PPS_CODING_NONE ? new uint8_t[h.decodedSize]()
                                                               : new uint8_t[h.decodedSize]);
  std::vector<uint8_t> scratch;
  for (uint32_t k = 0; k < h.frameCount; ++k) {
    PpsFrameRecord rec;
    const std::string_view record = r.View(kPpsFrameRecordSize);
    if (!r.Ok() || !kFrameRecord.Read(record, rec) || rec.frameBytes != frameBytes) return 0;
    std::string_view colourPart = r.View(rec.colourSize);
    std::string_view alphaPart = r.View(rec.alphaSize);
    if (!r.Ok()) return 0;
    uint8_t* out = block.get() + static_cast<size_t>(k) * frameBytes;
    switch (h.coding) {
      case PPS_CODING_RAW:
        // A longer raw part is accepted and its surplus ignored; the reader has already moved past
        // it.
        if (colourPart.size() < frameBytes) return 0;
        std::memcpy(out, colourPart.data(), frameBytes);
        break;
      case PPS_CODING_NONE:
        break;  // nothing stored: the frame stays zero
      default:
        if (!DecodeCodedFrame(h, rec, colourPart, alphaPart, pixels, out, scratch)) return 0;
        break;
    }
    // The flag is ignored on the first frame, which has no predecessor. The previous frame lies
    // directly before this one in the block and is already fully decoded.
    if (k > 0 && (rec.frameFlags & PPS_FRAME_XOR)) {
      const uint8_t* prev = out - frameBytes;
      if (IsPaletted(h.imageFlags) || (rec.frameFlags & PPS_FRAME_ALPHA) || h.coding <= PPS_CODING_NONE) {
        for (uint32_t i = 0; i < frameBytes; ++i) out[i] ^= prev[i];
      } else {
        // A coded true-colour frame without an alpha part has alpha 255 of
        // its own; only its colour bytes are a difference (XORing the alpha
        // too would turn it into 0).
        for (uint32_t i = 0; i < frameBytes; ++i)
          if (i % 4 != 3) out[i] ^= prev[i];
      }
    }
    if (delays) delays[k] = rec.delay;
  }
  int16_t hotX = 0, hotY = 0;
  if (h.imageFlags & kPpsHotSpot) {
    uint32_t word = r.U32();
    if (!r.Ok()) return 0;
    // The high half is x and the low half y, both signed: 0xFFFF0005 gives x = -1, y = 5.
    hotX = static_cast<int16_t>(word >> 16);
    hotY = static_cast<int16_t>(word & 0xFFFF);
  }

  // The frame is changed only from here on, after all checks, so a failed decode leaves it as it
  // was. Its old pointers are overwritten without being freed; blocks it owned must be released
  // beforehand.
  frame.width = h.width;
  frame.height = h.height;
  frame.pixelBytes = h.decodedSize;
  // Pixels of a colour-block image hold one-byte indices, so 256 matches none of them and nothing
  // is transparent.
  frame.transparent = ((h.imageFlags & IMAGE_COLOUR_BLOCK) && !(h.imageFlags & IMAGE_TRANSPARENT))
                          ? 256
                          : h.transparent;
  frame.frameCount = h.frameCount;
  frame.flags = h.imageFlags;
  frame.paletteCount = h.paletteCount;
  frame.palette = palette.release();
  frame.delays = delays.release();
  frame.pixels = block.release();
  frame.hotSpotX = hotX;
  frame.hotSpotY = hotY;
  // Cannot be 0 here, since the frame count, width and height were checked, so 0 is free to mean
  // failure.
  return h.decodedSize;
}

// Expects blocks allocated with new[], as PpsDecode makes them. Clearing the pointers makes a
// second call harmless; the dimensions, flags and counts are left as they are.
void PpsFreeImage(ImageFrame& frame) {
  delete[] frame.pixels;
  delete[] frame.palette;
  delete[] frame.delays;
  frame.pixels = nullptr;
  frame.palette = nullptr;
  frame.delays = nullptr;
  frame.pixelBytes = 0;
}

// Checks the header only, not the frames, and writes just the fileSize bytes it announces, so
// anything after the block is left out. Returns 0 for a bad header as well as for a failed write.
int PpsSaveFile(const uint8_t* data, size_t size, std::string_view path) {
  PpsHeader h;
  if (!ReadBlockHeader(data, size, h)) return 0;
  return plat::WriteFileBytes(plat::ResolveProgramPath(path), data, h.fileSize) ? 1 : 0;
}
