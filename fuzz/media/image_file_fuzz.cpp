// Image files through the program's probe and decoder: the first byte picks
// the format, the rest is the file. What decodes stays inside the size its
// header announced and the limits, a GIF has the images its block walk
// counted, and the result fills an engine frame.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/media/image_decode.h"
#include "platform/image_codec.h"

namespace {

const plat::ImageFormat kFormats[] = {plat::ImageFormat::kBmp, plat::ImageFormat::kGif, plat::ImageFormat::kJpeg,
                                      plat::ImageFormat::kPng, plat::ImageFormat::kIco, plat::ImageFormat::kTiff,
                                      plat::ImageFormat::kTga, plat::ImageFormat::kPcx};
const ImageFileFormat kFileFormats[] = {IMAGE_FORMAT_BMP, IMAGE_FORMAT_GIF, IMAGE_FORMAT_JPG, IMAGE_FORMAT_PNG,
                                        IMAGE_FORMAT_ICO, IMAGE_FORMAT_TIF, IMAGE_FORMAT_TGA, IMAGE_FORMAT_PCX};

// Files that announce more pixels than this (all frames together) are only
// probed: decoding one costs time in proportion to its size (the unit tests
// bound what it may allocate), while the fuzzer's time is best spent on
// headers and structures. A file whose header tells a small size is always
// decoded, whatever the decoder then makes of it.
constexpr uint64_t kMaxDecodedPixels = uint64_t{8} << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t pick = data[0] % 8;
  const plat::ImageFormat format = kFormats[pick];
  const uint8_t* file = data + 1;
  const size_t length = size - 1;
  uint32_t w = 0, h = 0, frames = 0;
  const bool probed = plat::ProbeImageSize(file, length, format, w, h, frames);
  if (probed && uint64_t{w} * h * frames > kMaxDecodedPixels) return 0;
  plat::DecodedImage img;
  std::string error;
  if (!plat::DecodeImageBytes(file, length, format, img, error)) {
    if (error.empty() || !img.bgra.empty()) std::abort();
    return 0;
  }
  // Nothing decodes past what its header allows.
  if (!probed || img.width == 0 || img.height == 0 || img.frameCount == 0) std::abort();
  if (!plat::ImageSizeAllowed(img.width, img.height, img.frameCount)) std::abort();
  if (img.bgra.size() != plat::DecodedImageBytes(img.width, img.height, img.frameCount)) std::abort();
  if (img.Paletted() && img.indices.size() != img.bgra.size() / 4) std::abort();
  // The decoder read a GIF as the block walk did: the same images, inside
  // the logical screen.
  if (format == plat::ImageFormat::kGif && (img.frameCount != frames || img.width > w || img.height > h)) {
    std::abort();
  }
  ImageFrame frame{};
  FillImageFrame(img, kFileFormats[pick], frame);
  FreeImageFrame(&frame);
  return 0;
}
