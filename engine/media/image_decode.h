#pragma once
// Image resources to ImageFrame records: the file format is chosen by the
// resource's extension, standard formats go through the platform codec and
// pps images through the pps decoder.
//
// The blocks of a decoded frame (pixels, palette, delays) are new[] blocks;
// FreeImageFrame frees them.
#include <cstddef>
#include <cstdint>

#include "engine/core/image_types.h"

// Format numbers by extension.
enum ImageFileFormat : int {
  IMAGE_FORMAT_UNKNOWN = 0,
  IMAGE_FORMAT_BMP = 1,
  IMAGE_FORMAT_GIF = 2,
  IMAGE_FORMAT_JPG = 3,
  IMAGE_FORMAT_PNG = 4,
  IMAGE_FORMAT_ICO = 5,
  IMAGE_FORMAT_TIF = 6,
  IMAGE_FORMAT_TGA = 7,
  IMAGE_FORMAT_PCX = 8,
  IMAGE_FORMAT_WBMP = 9,
  IMAGE_FORMAT_WMF = 10,
  IMAGE_FORMAT_MNG = 17,
  IMAGE_FORMAT_PPS = 1000,  // the engine's own format
};

// The format of an extension hash (HashRS of the lower-case extension with
// its dot, ".png"); IMAGE_FORMAT_UNKNOWN for any other.
ImageFileFormat ImageFormatOfExtension(uint32_t extensionHash);

// Decodes length bytes into *frame (whose old blocks are not freed) and
// returns true, or false for an unknown extension or a refused pps image.
// Bytes the codec cannot decode (damaged, truncated, too large, or a format
// it does not read) give a 0 x 0 frame, logged, and true: such a resource is
// cached like any other and draws nothing.
//
// The frame gets width, height, frameCount (1 for icons), flags (0x1 when a
// transparent pixel occurs or the image has alpha and a transparent colour,
// 0x4 paletted, 0x8 alpha, 0x10 with delays), pixels (true colour: blue,
// green, red, alpha, alpha 0 on transparent pixels; paletted: the index, and
// the alpha byte after it with 0x8), the palette (red, green, blue), the
// transparent value (COLORREF or index, 256 when none) and, for animations,
// one delay per frame in milliseconds (0 shown as 40). serial, framesPerRow
// and addedMs are the caller's.
bool DecodeImage(const uint8_t* bytes, uint32_t length, uint32_t extensionHash, ImageFrame* frame);

namespace plat {
struct DecodedImage;
}
// The part of DecodeImage after the codec: fills a zeroed frame from the
// codec's image of the given format.
void FillImageFrame(const plat::DecodedImage& image, ImageFileFormat format, ImageFrame& frame);

// The pps decoder DecodeImage hands ".pps" resources to (the engine's pps
// module registers its PpsDecode here): fills the frame and returns the
// decoded size, or 0 when the data is not a readable pps image.
using PpsDecoder = uint32_t (*)(const uint8_t* data, size_t size, ImageFrame& frame,
                                uint32_t maxDecodedBytes);
void SetPpsDecoder(PpsDecoder decoder);

// pps decoding for the image cache: 0 for null bytes, without a decoder, or
// for an image with a colour block (flag 0x2), which the cache does not take;
// else the decoder's result.
uint32_t DecodePps(const uint8_t* bytes, uint32_t length, ImageFrame* frame);

// Frees the frame's blocks and zeroes every field. Nothing for null.
void FreeImageFrame(ImageFrame* frame);
