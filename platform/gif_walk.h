#pragma once
// The block structure of a GIF file, walked without decoding any pixel:
// header, logical screen, global colour table, extension blocks with their
// sub-block chains, image descriptors with their local tables, the LZW
// minimum code size and image data sub-blocks, and the trailer.
//
// The image decoder is handed a GIF only after this walk has accepted it, so
// that what the decoder does is bounded by what the walk has counted: a file
// whose blocks run past its end, that holds a byte starting no block, whose
// frames lie outside its logical screen, whose LZW code size is not 2 to 8,
// or whose frames are too many or too large together, never reaches it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

struct GifFrameLayout {
  uint16_t left = 0;
  uint16_t top = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  // From the graphic control block before the image, in hundredths of a
  // second; 0 when the image has none.
  uint16_t delayCs = 0;
  uint8_t minCodeSize = 0;
  bool localTable = false;
  uint64_t dataBytes = 0;  // LZW bytes in the image's data sub-blocks
};

struct GifLayout {
  uint16_t screenWidth = 0;
  uint16_t screenHeight = 0;
  bool globalTable = false;
  std::vector<GifFrameLayout> frames;
  uint64_t frameArea = 0;       // width x height summed over the frames
  uint64_t imageDataBytes = 0;  // LZW bytes summed over the frames
  bool trailer = false;         // the file ends with its trailer block
  size_t end = 0;               // offset past the last block read
};

// What one file may hold.
struct GifLimits {
  uint32_t maxFrames;
  uint64_t maxFrameArea;  // pixels, summed over the frames
  // Every frame is composed on a canvas of the whole screen: pixels of the
  // screen times the frame count.
  uint64_t maxComposedPixels;
};
// The limits the codec decodes with: as many frames as an engine image may
// hold, and no more pixels in the frames, or in the composed canvases, than
// one decoded image may take (kMaxDecodedImageBytes).
GifLimits DefaultGifLimits();
// No limit but the file's own size: the walk only checks the structure.
GifLimits UnlimitedGif();

// Walks size bytes as a GIF. True with the layout filled when every block
// lies inside the data and the file keeps the limits; false with a reason in
// error otherwise (layout then holds what was read up to the fault).
// Bytes after the trailer are not read. A file that ends right after a
// complete block without a trailer is accepted (layout.trailer false), as
// many writers leave it off.
bool WalkGif(const void* data, size_t size, GifLayout& layout, std::string& error,
             const GifLimits& limits = DefaultGifLimits());

}  // namespace plat
