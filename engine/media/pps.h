#pragma once
// The engine's own "pps" image and animation format: one or more frames of
// true-colour pixels (with an optional alpha channel) or of palette indices
// (with optional alpha), each frame stored raw, run-length coded, zlib
// compressed, or as the smaller of run-length and zlib, optionally as the
// byte-wise XOR difference from the frame before it, with a delay per frame
// and an optional hot spot.
//
// Decoded images are ImageFrame records whose frames are stacked one after
// the other in the pixel block. The blocks PpsDecode allocates (pixels,
// palette, delays) are new[] blocks; PpsFreeImage frees them.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/image_types.h"

enum PpsCoding : int {
  PPS_CODING_RAW = 1,         // frames stored unchanged
  PPS_CODING_NONE = 2,        // nothing stored for the frames
  PPS_CODING_RLE = 3,         // run-length colour and alpha
  PPS_CODING_RLE_ZALPHA = 4,  // run-length colour, zlib alpha
  PPS_CODING_ZLIB = 5,        // zlib colour and alpha
  PPS_CODING_BEST = 6,        // the smaller of run-length and zlib colour, zlib alpha
};

// Image flag of the pps header beside ImageFrameFlags: a hot-spot word
// follows the frames.
constexpr uint32_t kPpsHotSpot = 0x20;

// Frame record flags.
enum PpsFrameFlags : uint16_t {
  PPS_FRAME_PALETTED = 0x1,
  PPS_FRAME_ALPHA = 0x4,  // an alpha part follows the colour part
  PPS_FRAME_RLE = 0x10,   // coding 6: the colour part is run-length coded
  PPS_FRAME_ZLIB = 0x20,  // coding 6: the colour part is zlib
  PPS_FRAME_XOR = 0x40,   // decoded bytes are the XOR difference from the previous frame
};

// The 32-byte header of a pps block; it starts with the magic "pps".
struct PpsHeader {
  uint8_t coding = 0;
  uint32_t imageFlags = 0;
  uint16_t frameCount = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t reserved1 = 0;
  uint32_t transparent = 0;
  uint32_t decodedSize = 0;  // sum of the frames' decoded sizes
  uint32_t fileSize = 0;     // all bytes, header included
  uint16_t paletteCount = 0;
  uint16_t reserved2 = 0;
};
constexpr size_t kPpsHeaderSize = 32;

// The 20-byte record in front of each frame's parts.
struct PpsFrameRecord {
  uint16_t frameFlags = 0;
  uint16_t reserved = 0;
  uint32_t delay = 0;  // milliseconds; 0 for a one-frame image
  uint32_t colourSize = 0;
  uint32_t alphaSize = 0;
  uint32_t frameBytes = 0;  // decoded size of the frame
};
constexpr size_t kPpsFrameRecordSize = 20;

constexpr size_t kPpsColourBlockSize = 32;
// Largest pixel block the decoder allocates unless the caller says otherwise.
constexpr uint32_t kPpsMaxDecodedBytes = 256u << 20;

// Bytes of one decoded frame for the image flags and size: 4 a pixel for
// true colour, 1 for palette indices, 2 for indices with alpha.
uint64_t PpsFrameBytes(uint32_t imageFlags, uint32_t width, uint32_t height);

// The pps data of an image whose frames are stacked in its pixel block;
// colourBlock is the 32-byte block written when the flags have 0x2 (null:
// zeros). Empty when the coding is not 1-6 or the image does not hold the
// bytes its size and frame count need.
std::vector<uint8_t> PpsEncode(const ImageFrame& frame, const uint8_t* colourBlock, int coding);

// Decodes size bytes of pps data into frame and returns the decoded size.
// Returns 0 and leaves frame untouched when the data is not pps, or when any
// header field, record, plane or run does not fit the data, or when the
// pixel block would exceed maxDecodedBytes. serial, framesPerRow and addedMs
// stay the caller's; any blocks frame pointed to before are not freed.
uint32_t PpsDecode(const uint8_t* data, size_t size, ImageFrame& frame,
                   uint32_t maxDecodedBytes = kPpsMaxDecodedBytes);

// Frees the blocks PpsDecode allocated and clears the pointers.
void PpsFreeImage(ImageFrame& frame);

// Writes the first fileSize bytes of the pps data to the GBK program path;
// 1 when written, 0 when the data is not pps or the write fails.
int PpsSaveFile(const uint8_t* data, size_t size, std::string_view path);

// The run-length coder over a plane of `units` units of unitSize bytes (3 for
// true-colour colour planes, 1 otherwise).
std::vector<uint8_t> PpsRunLengthEncode(const uint8_t* plane, size_t units, int unitSize);
// Decodes a whole part into exactly `units` units; false when a code is cut
// off, a count is 0 or runs past the plane, the plane is not filled, or bytes
// are left over.
bool PpsRunLengthDecode(const uint8_t* part, size_t partSize, uint8_t* plane, size_t units,
                        int unitSize);
