/*
 * Turns the bytes of an image resource into an ImageFrame. DecodeImage maps the extension hash to
 * a format and sends pps data to the registered decoder and the rest to the platform codec, whose
 * result FillImageFrame copies into new[] blocks. The pps decoder is the one piece of shared
 * state: until SetPpsDecoder has run, pps images are refused. A codec failure still counts as
 * success with an empty frame, while a pps failure returns false.
 */
#include "engine/media/image_decode.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "engine/core/engine_log.h"
#include "engine/core/resource_key.h"
#include "platform/image_codec.h"

// The pixel loops are left out of a fuzz build's coverage instrumentation
// (their comparisons tell the fuzzer nothing about the file); their
// addresses are still checked.
#if defined(__clang__)
#define PIXEL_LOOP __attribute__((no_sanitize("coverage")))
#else
#define PIXEL_LOOP
#endif

namespace {

std::atomic<PpsDecoder> g_ppsDecoder{nullptr};

// A GIF frame shown for 0 ms is shown for 40.
constexpr uint32_t kZeroDelayMs = 40;

// Returns false and leaves out unset for WBMP, WMF and MNG, which have an extension entry but no
// codec here.
bool CodecFormat(ImageFileFormat format, plat::ImageFormat& out) {
  switch (format) {
    case IMAGE_FORMAT_BMP: out = plat::ImageFormat::kBmp; return true;
    case IMAGE_FORMAT_GIF: out = plat::ImageFormat::kGif; return true;
    case IMAGE_FORMAT_JPG: out = plat::ImageFormat::kJpeg; return true;
    case IMAGE_FORMAT_PNG: out = plat::ImageFormat::kPng; return true;
    case IMAGE_FORMAT_ICO: out = plat::ImageFormat::kIco; return true;
    case IMAGE_FORMAT_TIF: out = plat::ImageFormat::kTiff; return true;
    case IMAGE_FORMAT_TGA: out = plat::ImageFormat::kTga; return true;
    case IMAGE_FORMAT_PCX: out = plat::ImageFormat::kPcx; return true;
    default: return false;
  }
}

}  // namespace

PIXEL_LOOP void FillImageFrame(const plat::DecodedImage& img, ImageFileFormat format, ImageFrame& frame) {
  const size_t pixelsHeld = size_t{img.width} * img.height * img.frameCount;
  // The frame's size fields are 16 bits wide, and the copies below read the codec's buffers
  // directly, so these must hold the pixels of the declared frames. A paletted 10 x 10 image with
  // 2 frames needs 800 bytes of bgra and 200 indices.
  if (img.width > 0xFFFF || img.height > 0xFFFF || img.frameCount > 0xFFFF || img.bgra.size() < pixelsHeld * 4 ||
      (img.Paletted() && (img.indices.size() < pixelsHeld || img.palette.size() > 256 * 3))) {
    return;  // not a consistent image: the frame stays empty
  }
  const bool transparent = img.hasColourKey || img.transparentIndex >= 0;
  if (transparent) frame.flags |= IMAGE_TRANSPARENT;
  if (img.hasAlpha) frame.flags |= IMAGE_ALPHA;
  frame.width = static_cast<uint16_t>(img.width);
  frame.height = static_cast<uint16_t>(img.height);
  // Icons always keep one image.
  const uint32_t frames = format == IMAGE_FORMAT_ICO ? 1 : img.frameCount;
  frame.frameCount = static_cast<uint16_t>(frames > 1 ? frames : 1);
  if (frame.frameCount > 1) frame.flags |= IMAGE_DELAYS;

  // For an icon with several images this covers the first one only: three images of 32 x 32 give
  // 1024 pixels, not 3072.
  const size_t count = size_t{img.width} * img.height * frame.frameCount;
  bool anyTransparent = false;
  if (img.Paletted()) {
    frame.flags |= IMAGE_PALETTED;
    // Index and alpha are interleaved, so a 4 x 2 image takes 16 bytes with alpha and 8 without.
    const size_t bytes = img.hasAlpha ? 2 : 1;
    frame.pixelBytes = static_cast<uint32_t>(count * bytes);
    frame.pixels = new uint8_t[frame.pixelBytes]();
    frame.paletteCount = static_cast<uint16_t>(img.palette.size() / 3);
    frame.palette = new uint8_t[img.palette.size()];
    std::memcpy(frame.palette, img.palette.data(), img.palette.size());
    frame.transparent = transparent ? static_cast<uint32_t>(img.transparentIndex) : 256;
    const uint8_t* indices = img.indices.data();
    uint8_t* out = frame.pixels;
    if (img.hasAlpha) {
      const uint8_t* bgra = img.bgra.data();
      for (size_t i = 0; i < count; ++i) {
        out[i * 2] = indices[i];
        out[i * 2 + 1] = bgra[i * 4 + 3];
      }
    } else {
      std::memcpy(out, indices, count);
      // The range test matters because memchr reduces its value to a byte: an index of 300 would
      // search for 44.
      anyTransparent = img.transparentIndex >= 0 && img.transparentIndex <= 255 &&
                       std::memchr(indices, img.transparentIndex, count) != nullptr;
    }
  } else {
    frame.pixelBytes = static_cast<uint32_t>(count * 4);
    frame.pixels = new uint8_t[frame.pixelBytes];
    std::memcpy(frame.pixels, img.bgra.data(), frame.pixelBytes);
    if (transparent) frame.transparent = img.colourKey;
    if (!img.hasAlpha) {
      const uint8_t* px = frame.pixels;
      // Byte 3 is the alpha of the first pixel; the step of 4 visits the alpha bytes alone, and
      // the loop stops at the first zero.
      for (size_t i = 3; i < frame.pixelBytes && !anyTransparent; i += 4) anyTransparent = px[i] == 0;
    }
  }
  if (frame.frameCount > 1) {
    frame.delays = new uint32_t[frame.frameCount];
    for (uint32_t f = 0; f < frame.frameCount; ++f) {
      // A delay the codec did not supply becomes 100 ms, while an explicit 0 becomes kZeroDelayMs.
      const uint32_t ms = f < img.delaysMs.size() ? img.delaysMs[f] : 100;
      frame.delays[f] = ms == 0 ? kZeroDelayMs : ms;
    }
  }
  // No pixel was transparent after all.
  if (!(frame.flags & IMAGE_ALPHA) && !anyTransparent) frame.flags &= ~uint32_t{IMAGE_TRANSPARENT};
}

ImageFileFormat ImageFormatOfExtension(uint32_t hash) {
  struct Entry {
    uint32_t hash;
    ImageFileFormat format;
  };
  // Formats the codec cannot read are listed too, so DecodeImage gives an empty frame and true for
  // them. An extension not listed, such as ".tiff", makes it return false.
  static const Entry kTable[] = {
      {HashRS(".bmp"), IMAGE_FORMAT_BMP},  {HashRS(".gif"), IMAGE_FORMAT_GIF},
      {HashRS(".jpg"), IMAGE_FORMAT_JPG},  {HashRS(".jpeg"), IMAGE_FORMAT_JPG},
      {HashRS(".png"), IMAGE_FORMAT_PNG},  {HashRS(".ico"), IMAGE_FORMAT_ICO},
      {HashRS(".tif"), IMAGE_FORMAT_TIF},  {HashRS(".tga"), IMAGE_FORMAT_TGA},
      {HashRS(".pcx"), IMAGE_FORMAT_PCX},  {HashRS(".wbmp"), IMAGE_FORMAT_WBMP},
      {HashRS(".wmf"), IMAGE_FORMAT_WMF},  {HashRS(".mng"), IMAGE_FORMAT_MNG},
      {HashRS(".pps"), IMAGE_FORMAT_PPS},
  };
  for (const Entry& e : kTable) {
    if (e.hash == hash) return e.format;
  }
  return IMAGE_FORMAT_UNKNOWN;
}

void SetPpsDecoder(PpsDecoder decoder) { g_ppsDecoder.store(decoder); }

uint32_t DecodePps(const uint8_t* bytes, uint32_t length, ImageFrame* frame) {
  if (!bytes || !frame) return 0;
  // Loaded once, so the pointer tested is the pointer called even if SetPpsDecoder runs in
  // between.
  const PpsDecoder decoder = g_ppsDecoder.load();
  if (!decoder) {
    WriteDailyLog("pps image refused: no pps decoder");
    return 0;
  }
  const uint32_t r = decoder(bytes, length, *frame, static_cast<uint32_t>(plat::kMaxDecodedImageBytes));
  // The decoder has already filled the frame by now, so its blocks are freed before the image is
  // refused.
  if (r != 0 && (frame->flags & IMAGE_COLOUR_BLOCK)) {
    FreeImageFrame(frame);
    return 0;
  }
  return r;
}

bool DecodeImage(const uint8_t* bytes, uint32_t length, uint32_t extensionHash, ImageFrame* frame) {
  if (!frame) return false;
  const ImageFileFormat format = ImageFormatOfExtension(extensionHash);
  if (format == IMAGE_FORMAT_UNKNOWN) return false;
  // Returns before the reset below, so the pps decoder receives the frame as the caller passed it.
  if (format == IMAGE_FORMAT_PPS) return DecodePps(bytes, length, frame) != 0;

  // The reset would wipe these three caller fields, so they are carried across it. The reset
  // itself is needed because FillImageFrame only ORs bits into flags.
  const uint32_t serial = frame->serial, framesPerRow = frame->framesPerRow, addedMs = frame->addedMs;
  *frame = ImageFrame{};
  frame->serial = serial;
  frame->framesPerRow = framesPerRow;
  frame->addedMs = addedMs;

  plat::ImageFormat codec;
  plat::DecodedImage img;
  std::string error;
  if (!CodecFormat(format, codec)) {
    error = "format not supported";
  } else if (plat::DecodeImageBytes(bytes, length, codec, img, error)) {
    FillImageFrame(img, format, *frame);
    return true;
  }
  WriteDailyLog("image not decoded (format %d, %u bytes): %s", static_cast<int>(format), length,
                error.c_str());
  return true;  // an empty frame
}

void FreeImageFrame(ImageFrame* frame) {
  if (!frame) return;
  // delete[] ignores null, so frames without a palette or delays take the same path.
  delete[] frame->delays;
  delete[] frame->palette;
  delete[] frame->pixels;
  *frame = ImageFrame{};
  // Set explicitly so that a freed frame counts no images, whatever values ImageFrame{} gives
  // these two fields.
  frame->frameCount = 0;
  frame->framesPerRow = 0;
}
