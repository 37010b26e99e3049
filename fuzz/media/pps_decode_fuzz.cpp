// The pps decoder on any bytes; what decodes must encode and decode back to
// the same image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/media/pps.h"

namespace {

// True-colour images without an alpha channel store no alpha: those bytes
// come back as 255 from a coded frame and are not compared.
bool SamePixels(const ImageFrame& a, const ImageFrame& b) {
  if (a.pixelBytes != b.pixelBytes) return false;
  bool trueColour = !(a.flags & (IMAGE_COLOUR_BLOCK | IMAGE_PALETTED));
  if (!trueColour || (a.flags & IMAGE_ALPHA)) return std::memcmp(a.pixels, b.pixels, a.pixelBytes) == 0;
  for (uint32_t i = 0; i < a.pixelBytes; ++i)
    if (i % 4 != 3 && a.pixels[i] != b.pixels[i]) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ImageFrame frame;
  // A small pixel limit keeps each run fast; the checks are the same.
  const uint32_t limit = 1u << 22;
  uint32_t n = PpsDecode(data, size, frame, limit);
  if (n == 0) return 0;
  if (n != frame.pixelBytes) std::abort();
  int coding = 3 + static_cast<int>(data[3] % 4);  // a coding that stores the pixels
  std::vector<uint8_t> again = PpsEncode(frame, frame.palette, coding);
  ImageFrame back;
  if (again.empty() || PpsDecode(again.data(), again.size(), back, limit) != n || !SamePixels(frame, back))
    std::abort();
  if ((frame.flags & IMAGE_DELAYS) && frame.frameCount > 1 &&
      std::memcmp(frame.delays, back.delays, frame.frameCount * sizeof(uint32_t)) != 0)
    std::abort();
  if ((frame.flags & kPpsHotSpot) && (frame.hotSpotX != back.hotSpotX || frame.hotSpotY != back.hotSpotY))
    std::abort();
  PpsFreeImage(back);
  PpsFreeImage(frame);
  return 0;
}
