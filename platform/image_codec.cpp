#include "platform/image_codec.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <malloc.h>

#include <memory>
#include <mutex>

#include "platform/byte_reader.h"
#include "platform/gif_walk.h"

// Per-pixel loops are left out of a fuzz build's coverage instrumentation:
// their comparisons tell the fuzzer nothing about the file but cost most of
// its time on a large image. Their addresses are still checked.
#if defined(__clang__)
#define PIXEL_LOOP __attribute__((no_sanitize("coverage")))
#else
#define PIXEL_LOOP
#endif

namespace plat {
namespace {

// ---- Header probes: the size a file announces, read before decoding. ----

uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t Be32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

bool ProbePng(const uint8_t* p, size_t n, uint32_t& w, uint32_t& h) {
  static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (n < 24 || std::memcmp(p, kSig, 8) != 0 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
  w = Be32(p + 16);
  h = Be32(p + 20);
  return true;
}

// A chunk type as a log shows it: letters kept, any other byte '?'.
std::string EscapeType(std::string type) {
  for (char& c : type) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) c = '?';
  }
  return type;
}

// PNG chunks, each a length, a type, its data and a CRC, up to IEND: a
// chunk whose length runs past the end of the file is refused before the
// loader sees it (the loader would read, and check the CRC of, every byte
// the length claims). A file that ends after a complete chunk is left to
// the loader.
bool PngChunksFit(const uint8_t* p, size_t n, std::string& error) {
  ByteReader r(p, n);
  r.Skip(8);  // the signature, checked by the probe
  while (r.Remaining() > 0) {
    const size_t at = r.Position();
    const uint8_t* lengthBytes = p + at;
    if (!r.Has(8)) {
      error = "a PNG chunk header is cut off at byte " + std::to_string(at);
      return false;
    }
    const uint32_t length = Be32(lengthBytes);
    r.Skip(4);
    const std::string type(reinterpret_cast<const char*>(p + at + 4), 4);
    r.Skip(4);
    if (length > 0x7fffffffu || !r.Skip(length) || !r.Skip(4)) {
      error = "the PNG chunk \"" + EscapeType(type) + "\" of " + std::to_string(length) +
              " bytes at byte " + std::to_string(at) + " runs past the end of the file";
      return false;
    }
    if (type == "IEND") break;
  }
  return true;
}

bool ProbeBmpHeader(ByteReader& r, uint32_t& w, uint32_t& h) {
  const uint32_t headerSize = r.U32();
  if (headerSize == 12) {
    w = r.U16();
    h = r.U16();
  } else {
    const int64_t sw = r.I32(), sh = r.I32();
    w = static_cast<uint32_t>(std::min<int64_t>(sw < 0 ? -sw : sw, UINT32_MAX));
    h = static_cast<uint32_t>(std::min<int64_t>(sh < 0 ? -sh : sh, UINT32_MAX));
  }
  return r.Ok();
}

bool ProbeBmp(const uint8_t* p, size_t n, uint32_t& w, uint32_t& h) {
  if (n < 26 || p[0] != 'B' || p[1] != 'M') return false;
  ByteReader r(p + 14, n - 14);
  return ProbeBmpHeader(r, w, h);
}

// Icons: the largest image any directory entry holds, from the entry and
// from the image's own header. A directory cut off by the end of the file
// is refused: the decoder would read entries made of nothing.
bool ProbeIco(const uint8_t* p, size_t n, uint32_t& w, uint32_t& h) {
  ByteReader r(p, n);
  const uint16_t reserved = r.U16(), type = r.U16(), count = r.U16();
  if (!r.Ok() || reserved != 0 || (type != 1 && type != 2) || count == 0) return false;
  w = h = 0;
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t ew = r.U8(), eh = r.U8();
    r.Skip(6);
    r.U32();  // bytes
    const uint32_t offset = r.U32();
    if (!r.Ok()) return false;
    uint32_t iw = ew ? ew : 256, ih = eh ? eh : 256;
    if (offset < n) {
      uint32_t bw = 0, bh = 0;
      if (ProbePng(p + offset, n - offset, bw, bh)) {
        iw = std::max(iw, bw);
        ih = std::max(ih, bh);
      } else {
        ByteReader b(p + offset, n - offset);
        if (ProbeBmpHeader(b, bw, bh)) {
          iw = std::max(iw, bw);
          ih = std::max(ih, bh / 2 + bh % 2);  // colour rows and mask rows
        }
      }
    }
    w = std::max(w, iw);
    h = std::max(h, ih);
  }
  return true;
}

// The most pixels n bytes of GIF image data can give: at least 3 bits a
// code, at most 4096 pixels a code.
uint64_t GifPixelCapacity(uint64_t dataBytes) { return (dataBytes * 8 / 3 + 1) * 4096; }

// Screens up to this many pixels (summed over the frames) are decoded
// whatever their images hold.
constexpr uint64_t kGifFreeScreenPixels = uint64_t{1} << 20;

bool ProbeJpeg(const uint8_t* p, size_t n, uint32_t& w, uint32_t& h) {
  if (n < 4 || p[0] != 0xff || p[1] != 0xd8) return false;
  size_t i = 2;
  while (i + 4 <= n) {
    if (p[i] != 0xff) return false;
    const uint8_t marker = p[i + 1];
    if (marker == 0xff) {  // fill byte
      ++i;
      continue;
    }
    if (marker == 0xd8 || (marker >= 0xd0 && marker <= 0xd7) || marker == 0x01) {
      i += 2;
      continue;
    }
    const size_t len = Be16(p + i + 2);
    if (len < 2) return false;
    const bool sof = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 &&
                     marker != 0xcc;
    if (sof) {
      if (i + 9 > n) return false;
      h = Be16(p + i + 5);
      w = Be16(p + i + 7);
      return true;
    }
    if (marker == 0xda || marker == 0xd9) return false;
    i += 2 + len;
  }
  return false;
}

bool ProbeTiff(const uint8_t* p, size_t n, uint32_t& w, uint32_t& h) {
  if (n < 8) return false;
  const bool le = p[0] == 'I' && p[1] == 'I';
  if (!le && !(p[0] == 'M' && p[1] == 'M')) return false;
  auto u16 = [&](size_t o) -> uint32_t { return le ? uint32_t{p[o]} | uint32_t{p[o + 1]} << 8 : Be16(p + o); };
  auto u32 = [&](size_t o) -> uint32_t {
    return le ? uint32_t{p[o]} | uint32_t{p[o + 1]} << 8 | uint32_t{p[o + 2]} << 16 | uint32_t{p[o + 3]} << 24
              : Be32(p + o);
  };
  if (u16(2) != 42) return false;
  const size_t ifd = u32(4);
  if (ifd > n || n - ifd < 2) return false;
  const size_t count = u16(ifd);
  bool haveW = false, haveH = false;
  for (size_t e = 0; e < count; ++e) {
    const size_t o = ifd + 2 + e * 12;
    if (o + 12 > n) break;
    const uint32_t tag = u16(o), type = u16(o + 2);
    const uint32_t value = type == 3 ? u16(o + 8) : u32(o + 8);
    if (type != 3 && type != 4) continue;
    if (tag == 256) {
      w = value;
      haveW = true;
    } else if (tag == 257) {
      h = value;
      haveH = true;
    }
  }
  return haveW && haveH;
}

bool ProbeTga(const uint8_t* p, size_t n, uint32_t& w, uint32_t& h) {
  if (n < 18) return false;
  w = uint32_t{p[12]} | uint32_t{p[13]} << 8;
  h = uint32_t{p[14]} | uint32_t{p[15]} << 8;
  return true;
}

bool ProbePcx(const uint8_t* p, size_t n, uint32_t& w, uint32_t& h) {
  if (n < 128 || p[0] != 0x0a) return false;
  // The corners are signed 16-bit words, as the decoder reads them: a
  // minimum of 0x8000 is -32768, not 32768.
  ByteReader r(p + 4, 8);
  const int32_t x0 = static_cast<int16_t>(r.U16()), y0 = static_cast<int16_t>(r.U16());
  const int32_t x1 = static_cast<int16_t>(r.U16()), y1 = static_cast<int16_t>(r.U16());
  w = static_cast<uint32_t>(std::max(x1 - x0 + 1, 0));
  h = static_cast<uint32_t>(std::max(y1 - y0 + 1, 0));
  return true;
}

// ---- The decoder's memory. ----
//
// The image library allocates through SDL's memory functions. While a
// decode runs on a thread, what the library holds on that thread is counted
// against a budget, and an allocation past it fails (the library then gives
// up with "out of memory"): whatever a header hides, one file never takes
// more than the budget.
struct DecodeBudget {
  bool active = false;
  uint64_t live = 0;
  uint64_t peak = 0;
  uint64_t limit = 0;
  bool refused = false;
};
thread_local DecodeBudget t_budget;
thread_local uint64_t t_lastDecodePeak = 0;
thread_local bool t_reachedDecoder = false;
SDL_malloc_func g_realMalloc = nullptr;
SDL_calloc_func g_realCalloc = nullptr;
SDL_realloc_func g_realRealloc = nullptr;
SDL_free_func g_realFree = nullptr;

// The decoder's own blocks (the pixels of every frame of an animation and
// the composing canvas) may take twice the largest image, and a little more.
constexpr uint64_t kDecodeBudget = 2 * kMaxDecodedImageBytes + (16u << 20);

void Count(void* p) {
  if (!p) return;
  t_budget.live += malloc_usable_size(p);
  t_budget.peak = std::max(t_budget.peak, t_budget.live);
}
void Uncount(void* p) {
  if (!p) return;
  const uint64_t n = malloc_usable_size(p);
  t_budget.live = t_budget.live > n ? t_budget.live - n : 0;
}
bool Fits(uint64_t n) {
  if (DecodeBudgetAllows(t_budget.live, n, t_budget.limit)) return true;
  t_budget.refused = true;
  return false;
}

void* SDLCALL BudgetMalloc(size_t n) {
  if (!t_budget.active) return g_realMalloc(n);
  if (!Fits(n)) return nullptr;
  void* p = g_realMalloc(n);
  Count(p);
  return p;
}
void* SDLCALL BudgetCalloc(size_t count, size_t size) {
  if (!t_budget.active) return g_realCalloc(count, size);
  if (size && count > SIZE_MAX / size) return nullptr;
  if (!Fits(uint64_t{count} * size)) return nullptr;
  void* p = g_realCalloc(count, size);
  Count(p);
  return p;
}
void* SDLCALL BudgetRealloc(void* old, size_t n) {
  if (!t_budget.active) return g_realRealloc(old, n);
  const uint64_t before = old ? malloc_usable_size(old) : 0;
  if (n > before && !Fits(n - before)) return nullptr;
  Uncount(old);
  void* p = g_realRealloc(old, n);
  if (p) {
    Count(p);
  } else if (old) {
    Count(old);  // the old block stands
  }
  return p;
}
void SDLCALL BudgetFree(void* p) {
  if (t_budget.active) Uncount(p);
  g_realFree(p);
}

void InstallBudget() {
  static std::once_flag once;
  std::call_once(once, [] {
    SDL_GetMemoryFunctions(&g_realMalloc, &g_realCalloc, &g_realRealloc, &g_realFree);
    SDL_SetMemoryFunctions(BudgetMalloc, BudgetCalloc, BudgetRealloc, BudgetFree);
  });
}

// The budget for one decode on this thread.
class BudgetScope {
 public:
  BudgetScope() {
    InstallBudget();
    t_budget = DecodeBudget{};
    t_budget.limit = kDecodeBudget;
    t_budget.active = true;
  }
  ~BudgetScope() { t_budget.active = false; }
};

// ---- Surfaces to frames. ----

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

struct RwClose {
  void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using RwPtr = std::unique_ptr<SDL_RWops, RwClose>;

struct AnimationFree {
  void operator()(IMG_Animation* a) const { IMG_FreeAnimation(a); }
};
using AnimationPtr = std::unique_ptr<IMG_Animation, AnimationFree>;

uint32_t RgbToColourRef(uint8_t r, uint8_t g, uint8_t b) {
  return uint32_t{b} << 16 | uint32_t{g} << 8 | r;
}

bool IsPalettedSurface(const SDL_Surface* s) {
  return s->format->palette && s->format->BitsPerPixel <= 8 && s->format->palette->ncolors >= 1 &&
         s->format->palette->ncolors <= 256;
}

// The palette index of pixel x in a row of an indexed surface.
PIXEL_LOOP uint8_t IndexAt(const uint8_t* row, int x, int bits, bool msbFirst) {
  if (bits == 8) return row[x];
  const int perByte = 8 / bits;
  const uint8_t byte = row[x / perByte];
  const int slot = x % perByte;
  const int shift = msbFirst ? 8 - bits * (slot + 1) : bits * slot;
  return static_cast<uint8_t>((byte >> shift) & ((1 << bits) - 1));
}

// Appends the pixels of an indexed surface as indices and as BGRA.
PIXEL_LOOP void AppendPaletted(SDL_Surface* s, DecodedImage& out) {
  const SDL_Palette* pal = s->format->palette;
  const int bits = s->format->BitsPerPixel;
  const bool msb = SDL_PIXELORDER(s->format->format) != SDL_BITMAPORDER_4321;
  const int ncolors = pal->ncolors;
  Uint32 key = 0;
  const bool keyed = SDL_GetColorKey(s, &key) == 0 && key < static_cast<Uint32>(ncolors);
  if (out.palette.empty()) {
    for (int i = 0; i < ncolors; ++i) {
      out.palette.push_back(pal->colors[i].r);
      out.palette.push_back(pal->colors[i].g);
      out.palette.push_back(pal->colors[i].b);
      if (pal->colors[i].a != 255 && !(keyed && static_cast<Uint32>(i) == key)) out.hasAlpha = true;
    }
    out.transparentIndex = keyed ? static_cast<int>(key) : -1;
  }
  // Each index's BGRA word, looked up once per index rather than per pixel.
  uint8_t bgraOf[256][4];
  for (int i = 0; i < 256; ++i) {
    SDL_Color c{0, 0, 0, 255};
    if (i < ncolors) c = pal->colors[i];
    const uint8_t a = (keyed && static_cast<Uint32>(i) == key) ? 0 : (out.hasAlpha ? c.a : 255);
    bgraOf[i][0] = c.b, bgraOf[i][1] = c.g, bgraOf[i][2] = c.r, bgraOf[i][3] = a;
  }
  const size_t w = static_cast<size_t>(s->w), pixels = w * static_cast<size_t>(s->h);
  const size_t firstIndex = out.indices.size(), firstByte = out.bgra.size();
  out.indices.resize(firstIndex + pixels);
  out.bgra.resize(firstByte + pixels * 4);
  uint8_t* index = out.indices.data() + firstIndex;
  uint8_t* bgra = out.bgra.data() + firstByte;
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    if (bits == 8) {
      std::memcpy(index, row, w);
    } else {
      for (size_t x = 0; x < w; ++x) index[x] = IndexAt(row, static_cast<int>(x), bits, msb);
    }
    for (size_t x = 0; x < w; ++x) std::memcpy(bgra + x * 4, bgraOf[index[x]], 4);
    index += w;
    bgra += w * 4;
  }
  SDL_UnlockSurface(s);
}

// Appends the pixels of any surface as BGRA; false when it cannot be converted.
bool AppendTrueColour(SDL_Surface* s, DecodedImage& out, std::string& error) {
  SDL_SetColorKey(s, SDL_FALSE, 0);
  // Surfaces already in 32-bit ARGB (animation frames) are copied as they stand.
  SurfacePtr converted;
  SDL_Surface* argb = s;
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
    converted.reset(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0));
    if (!converted) {
      error = std::string("cannot convert the pixels: ") + SDL_GetError();
      return false;
    }
    argb = converted.get();
  }
  SDL_LockSurface(argb);
  const size_t rowBytes = static_cast<size_t>(argb->w) * 4;
  for (int y = 0; y < argb->h; ++y) {
    const uint8_t* row = static_cast<const uint8_t*>(argb->pixels) + static_cast<size_t>(y) * argb->pitch;
    out.bgra.insert(out.bgra.end(), row, row + rowBytes);  // ARGB8888 words are B, G, R, A in memory
  }
  SDL_UnlockSurface(argb);
  return true;
}

// Colour-key pixels get alpha 0, all others 255.
PIXEL_LOOP void KeyToAlpha(DecodedImage& out) {
  uint8_t* p = out.bgra.data();
  const size_t n = out.bgra.size();
  const bool keyed = out.hasColourKey;
  const uint32_t key = out.colourKey;  // 0x00BBGGRR
  for (size_t i = 0; i < n; i += 4) {
    const uint32_t colour = uint32_t{p[i]} << 16 | uint32_t{p[i + 1]} << 8 | p[i + 2];
    p[i + 3] = keyed && colour == key ? 0 : 255;
  }
}

// Whether any pixel has alpha 0; then every alpha becomes 0 or 255.
PIXEL_LOOP bool ClearOrOpaque(DecodedImage& out) {
  bool anyClear = false;
  uint8_t* p = out.bgra.data();
  const size_t n = out.bgra.size();
  for (size_t i = 3; i < n; i += 4) {
    anyClear |= p[i] == 0;
    p[i] = p[i] == 0 ? 0 : 255;
  }
  return anyClear;
}

// A still image: paletted surfaces keep their indices.
bool FromSurface(SDL_Surface* s, DecodedImage& out, std::string& error) {
  if (s->w <= 0 || s->h <= 0) {
    error = "the image is empty";
    return false;
  }
  if (!ImageSizeAllowed(static_cast<uint32_t>(s->w), static_cast<uint32_t>(s->h), 1)) {
    error = "the image is too large";
    return false;
  }
  out.width = static_cast<uint32_t>(s->w);
  out.height = static_cast<uint32_t>(s->h);
  out.frameCount = 1;
  if (IsPalettedSurface(s)) {
    AppendPaletted(s, out);
    return true;
  }
  out.hasAlpha = s->format->Amask != 0;
  Uint32 key = 0;
  if (SDL_GetColorKey(s, &key) == 0) {
    Uint8 r, g, b;
    SDL_GetRGB(key, s->format, &r, &g, &b);
    out.hasColourKey = true;
    out.colourKey = RgbToColourRef(r, g, b);
  }
  if (!AppendTrueColour(s, out, error)) return false;
  if (!out.hasAlpha) KeyToAlpha(out);
  return true;
}

// Animation frames arrive composed as 32-bit pixels; when every pixel is a
// colour of the file's first palette (or transparent, and the file has a
// transparent index) the frames are kept as indices of that palette.
// (The loops call nothing that is not inlined: a call from a function left
// out of the coverage instrumentation is not inlined into it.)
PIXEL_LOOP void MapFramesToPalette(SDL_Surface* still, DecodedImage& out) {
  if (!still || !IsPalettedSurface(still)) return;
  const SDL_Palette* pal = still->format->palette;
  Uint32 key = 0;
  const bool keyed = SDL_GetColorKey(still, &key) == 0 && key < static_cast<Uint32>(pal->ncolors);
  // Colour (0x00RRGGBB) to index, open addressing over 512 slots for at
  // most 256 colours; the lowest index wins for a colour listed twice.
  constexpr uint32_t kSlots = 512, kEmpty = 0xFFFFFFFF;
  uint32_t slotColour[kSlots];
  uint8_t slotIndex[kSlots];
  for (uint32_t i = 0; i < kSlots; ++i) slotColour[i] = kEmpty;
  for (int i = pal->ncolors - 1; i >= 0; --i) {
    if (keyed && static_cast<Uint32>(i) == key) continue;
    const SDL_Color& c = pal->colors[i];
    const uint32_t colour = uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b;
    uint32_t slot = (colour * 2654435761u) >> 23;
    while (slotColour[slot] != kEmpty && slotColour[slot] != colour) slot = (slot + 1) & (kSlots - 1);
    slotColour[slot] = colour;
    slotIndex[slot] = static_cast<uint8_t>(i);
  }
  const size_t count = out.bgra.size() / 4;
  std::vector<uint8_t> indices(count);
  uint8_t* index = indices.data();
  const uint8_t* p = out.bgra.data();
  uint32_t lastColour = kEmpty;
  uint8_t lastIndex = 0;
  for (size_t i = 0; i < count; ++i, p += 4) {
    if (p[3] == 0) {
      if (!keyed) return;
      index[i] = static_cast<uint8_t>(key);
      continue;
    }
    if (p[3] != 255) return;
    const uint32_t colour = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    if (colour != lastColour) {
      uint32_t slot = (colour * 2654435761u) >> 23;
      while (slotColour[slot] != kEmpty && slotColour[slot] != colour) slot = (slot + 1) & (kSlots - 1);
      if (slotColour[slot] != colour) return;
      lastColour = colour;
      lastIndex = slotIndex[slot];
    }
    index[i] = lastIndex;
  }
  for (int i = 0; i < pal->ncolors; ++i) {
    out.palette.push_back(pal->colors[i].r);
    out.palette.push_back(pal->colors[i].g);
    out.palette.push_back(pal->colors[i].b);
  }
  out.indices = std::move(indices);
  out.transparentIndex = keyed ? static_cast<int>(key) : -1;
}

// A GIF the block walk has accepted (layout), of size bytes up to its last
// block.
bool DecodeGif(const uint8_t* data, size_t size, const GifLayout& layout, DecodedImage& out,
               std::string& error) {
  RwPtr rw(SDL_RWFromConstMem(data, static_cast<int>(size)));
  if (!rw) {
    error = SDL_GetError();
    return false;
  }
  t_reachedDecoder = true;
  if (layout.frames.size() == 1) {
    SurfacePtr still(IMG_LoadGIF_RW(rw.get()));
    if (!still) {
      error = std::string("not a readable GIF: ") + IMG_GetError();
      return false;
    }
    return FromSurface(still.get(), out, error);
  }
  AnimationPtr anim(IMG_LoadGIFAnimation_RW(rw.get()));
  if (!anim || anim->count <= 0 || anim->w <= 0 || anim->h <= 0) {
    error = std::string("not a readable GIF: ") + IMG_GetError();
    return false;
  }
  SDL_RWseek(rw.get(), 0, RW_SEEK_SET);
  SurfacePtr still(IMG_LoadGIF_RW(rw.get()));
  if (anim->count == 1 && still) return FromSurface(still.get(), out, error);

  const uint32_t w = static_cast<uint32_t>(anim->w), h = static_cast<uint32_t>(anim->h);
  const uint32_t count = static_cast<uint32_t>(anim->count);
  if (!ImageSizeAllowed(w, h, count)) {
    error = "the animation is too large";
    return false;
  }
  out.width = w;
  out.height = h;
  out.frameCount = count;
  out.bgra.reserve(static_cast<size_t>(DecodedImageBytes(w, h, count)));
  // The decoder shows frames without a delay for 100 ms; the delays are
  // taken from the file as they stand.
  const bool fileDelays = layout.frames.size() == count;
  for (uint32_t f = 0; f < count; ++f) {
    SDL_Surface* s = anim->frames[f];
    if (!s || static_cast<uint32_t>(s->w) != w || static_cast<uint32_t>(s->h) != h) {
      out = DecodedImage{};
      error = "an animation frame has another size";
      return false;
    }
    if (!AppendTrueColour(s, out, error)) {
      out = DecodedImage{};
      return false;
    }
    out.delaysMs.push_back(fileDelays ? uint32_t{layout.frames[f].delayCs} * 10
                                      : static_cast<uint32_t>(std::max(anim->delays[f], 0)));
  }
  MapFramesToPalette(still.get(), out);
  if (!out.Paletted()) {
    // True colour after all: transparent pixels carry alpha 0.
    const bool anyClear = ClearOrOpaque(out);
    Uint32 key = 0;
    if (still && IsPalettedSurface(still.get()) && SDL_GetColorKey(still.get(), &key) == 0 &&
        key < static_cast<Uint32>(still->format->palette->ncolors)) {
      const SDL_Color& c = still->format->palette->colors[key];
      out.hasColourKey = true;
      out.colourKey = RgbToColourRef(c.r, c.g, c.b);
    } else if (anyClear) {
      out.hasColourKey = true;
      out.colourKey = 0xff00ff;
    }
  }
  return true;
}

// Icons show their first image. A 32-bit image keeps its alpha bytes (or,
// when they are all 0, takes transparency from its mask) and one stored as
// PNG is decoded as PNG; other icons go to the library's icon reader, which
// gives 32-bit images opaque. Returns false with an empty error when the
// icon is left to the library.
bool DecodeIcoFirstImage(const uint8_t* p, size_t n, DecodedImage& out, std::string& error) {
  ByteReader dir(p, n);
  const uint16_t reserved = dir.U16(), type = dir.U16();
  const uint16_t count = dir.U16();
  dir.Skip(8);
  const uint32_t bytes = dir.U32(), offset = dir.U32();
  if (!dir.Ok() || reserved != 0 || (type != 1 && type != 2) || count == 0 || offset >= n) return false;
  const uint8_t* img = p + offset;
  const size_t avail = std::min<size_t>(n - offset, bytes ? bytes : n - offset);
  uint32_t pw, ph;
  if (ProbePng(img, avail, pw, ph)) {
    if (!PngChunksFit(img, avail, error)) return false;
    RwPtr rw(SDL_RWFromConstMem(img, static_cast<int>(avail)));
    t_reachedDecoder = true;
    SurfacePtr s(rw ? IMG_LoadPNG_RW(rw.get()) : nullptr);
    if (!s) {
      error = std::string("not a readable icon: ") + IMG_GetError();
      return false;
    }
    return FromSurface(s.get(), out, error);
  }
  ByteReader r(img, avail);
  const uint32_t headerSize = r.U32();
  const int32_t w = r.I32(), h2 = r.I32();
  r.U16();
  const uint16_t bits = r.U16();
  const uint32_t compression = r.U32();
  if (!r.Ok() || headerSize < 40 || bits != 32 || compression != 0) return false;
  const int32_t h = h2 / 2;
  if (w <= 0 || h <= 0 || !ImageSizeAllowed(static_cast<uint32_t>(w), static_cast<uint32_t>(h), 1)) {
    error = "the icon's size is not usable";
    return false;
  }
  const size_t rowBytes = static_cast<size_t>(w) * 4, maskRow = (static_cast<size_t>(w) + 31) / 32 * 4;
  const size_t colourBytes = rowBytes * h, maskBytes = maskRow * h;
  if (headerSize > avail || avail - headerSize < colourBytes) {
    error = "the icon is cut off";
    return false;
  }
  const uint8_t* colour = img + headerSize;
  const uint8_t* mask = avail - headerSize - colourBytes >= maskBytes ? colour + colourBytes : nullptr;
  out.width = static_cast<uint32_t>(w);
  out.height = static_cast<uint32_t>(h);
  out.frameCount = 1;
  out.hasAlpha = true;
  out.bgra.resize(colourBytes);
  bool anyAlpha = false;
  for (int32_t y = 0; y < h; ++y) {  // rows are stored bottom-up
    const uint8_t* row = colour + rowBytes * static_cast<size_t>(h - 1 - y);
    std::memcpy(&out.bgra[rowBytes * y], row, rowBytes);
    for (size_t x = 3; x < rowBytes && !anyAlpha; x += 4) anyAlpha = row[x] != 0;
  }
  if (!anyAlpha) {
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* m = mask ? mask + maskRow * static_cast<size_t>(h - 1 - y) : nullptr;
      for (int32_t x = 0; x < w; ++x) {
        const bool clear = m && (m[x / 8] & (0x80 >> (x % 8)));
        out.bgra[rowBytes * y + x * 4 + 3] = clear ? 0 : 255;
      }
    }
  }
  return true;
}

SDL_Surface* LoadStill(SDL_RWops* rw, ImageFormat format) {
  switch (format) {
    case ImageFormat::kBmp: return IMG_LoadBMP_RW(rw);
    case ImageFormat::kJpeg: return IMG_LoadJPG_RW(rw);
    case ImageFormat::kPng: return IMG_LoadPNG_RW(rw);
    case ImageFormat::kIco: return IMG_LoadICO_RW(rw);
    case ImageFormat::kTiff: return IMG_LoadTIF_RW(rw);
    case ImageFormat::kTga: return IMG_LoadTGA_RW(rw);
    case ImageFormat::kPcx: return IMG_LoadPCX_RW(rw);
    case ImageFormat::kGif: return IMG_LoadGIF_RW(rw);
  }
  return nullptr;
}

// TGA: the pixel data after the header, the identification field and the
// colour map must be able to hold every pixel the header announces (raw:
// one pixel a unit; run-length: at most 128 pixels a packet of one byte and
// one pixel). The loader would fill what the file lacks with nothing and
// call it an image.
bool TgaDataFits(const uint8_t* p, size_t n, std::string& error) {
  ByteReader r(p, n);
  const uint8_t idLength = r.U8(), colourMapType = r.U8(), imageType = r.U8();
  r.U16();  // first colour map entry
  const uint16_t colourMapLength = r.U16();
  const uint8_t colourMapBits = r.U8();
  r.Skip(4);  // origin
  const uint16_t w = r.U16(), h = r.U16();
  const uint8_t depth = r.U8();
  r.U8();  // descriptor
  if (!r.Ok()) {
    error = "the TGA header is cut off";
    return false;
  }
  const uint64_t colourMapBytes = colourMapType ? uint64_t{colourMapLength} * ((colourMapBits + 7u) / 8) : 0;
  const uint64_t before = 18 + uint64_t{idLength} + colourMapBytes;
  if (before > n) {
    error = "the TGA's colour map runs past the end of the file";
    return false;
  }
  const uint64_t unit = (depth + 7u) / 8;
  if (unit == 0) return true;  // no pixel format: the loader refuses it
  const uint64_t avail = n - before;
  const uint64_t capacity = (imageType & 8) ? avail / (1 + unit) * 128 : avail / unit;
  if (capacity < uint64_t{w} * h) {
    error = "the TGA's " + std::to_string(avail) + " bytes of pixel data cannot hold " + std::to_string(w) + " x " +
            std::to_string(h) + " pixels";
    return false;
  }
  return true;
}

// A PCX header whose row size cannot hold its width is refused before the
// loader sees it.
bool PcxRowsFit(const uint8_t* p, size_t n, std::string& error) {
  if (n < 128) {
    error = "the PCX header is cut off";
    return false;
  }
  const uint32_t bytesPerLine = uint32_t{p[66]} | uint32_t{p[67]} << 8;
  const uint32_t planes = p[65];
  const uint32_t bits = p[3];
  uint32_t w = 0, h = 0;
  ProbePcx(p, n, w, h);
  if (planes == 0 || bits == 0 || bytesPerLine == 0 ||
      uint64_t{bytesPerLine} * 8 < uint64_t{w} * bits) {
    error = "the PCX header is inconsistent";
    return false;
  }
  return true;
}

}  // namespace

bool ImageSizeAllowed(uint64_t width, uint64_t height, uint64_t frames) {
  return width >= 1 && height >= 1 && frames >= 1 && width <= kMaxImageSide &&
         height <= kMaxImageSide && frames <= kMaxImageFrames &&
         DecodedImageBytes(width, height, frames) <= kMaxDecodedImageBytes;
}

bool ProbeImageSize(const void* data, size_t size, ImageFormat format, uint32_t& width,
                    uint32_t& height, uint32_t& frames) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  width = height = 0;
  frames = 1;
  if (!p) return false;
  switch (format) {
    case ImageFormat::kBmp: return ProbeBmp(p, size, width, height);
    case ImageFormat::kGif: {
      GifLayout layout;
      std::string error;
      if (!WalkGif(p, size, layout, error, UnlimitedGif())) return false;
      width = layout.screenWidth;
      height = layout.screenHeight;
      frames = static_cast<uint32_t>(layout.frames.size());
      return true;
    }
    case ImageFormat::kJpeg: return ProbeJpeg(p, size, width, height);
    case ImageFormat::kPng: return ProbePng(p, size, width, height);
    case ImageFormat::kIco: return ProbeIco(p, size, width, height);
    case ImageFormat::kTiff: return ProbeTiff(p, size, width, height);
    case ImageFormat::kTga: return ProbeTga(p, size, width, height);
    case ImageFormat::kPcx: return ProbePcx(p, size, width, height);
  }
  return false;
}

bool DecodeImageBytes(const void* data, size_t size, ImageFormat format, DecodedImage& out,
                      std::string& error) {
  out = DecodedImage{};
  error.clear();
  t_lastDecodePeak = 0;
  t_reachedDecoder = false;
  if (!data || size == 0) {
    error = "no image data";
    return false;
  }
  if (size > static_cast<size_t>(INT_MAX)) {
    error = "the image file is too large";
    return false;
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  uint32_t w = 0, h = 0, frames = 1;
  GifLayout gif;
  if (format == ImageFormat::kGif) {
    // The whole block structure is checked, and the work it asks for
    // bounded, before the decoder reads any of it.
    std::string why;
    if (!WalkGif(bytes, size, gif, why)) {
      error = "not a well-formed GIF: " + why;
      return false;
    }
    w = gif.screenWidth;
    h = gif.screenHeight;
    frames = static_cast<uint32_t>(gif.frames.size());
    // Every frame is composed on a canvas of the whole screen: a large
    // screen, or many canvases, that all the file's image data could not
    // fill even once is a few bytes asking for a huge allocation.
    const uint64_t composed = uint64_t{w} * h * frames;
    if (composed > kGifFreeScreenPixels && GifPixelCapacity(gif.imageDataBytes) < composed) {
      error = "the GIF's " + std::to_string(frames) + " images on a screen of " + std::to_string(w) + " x " +
              std::to_string(h) + " are far more than its " + std::to_string(gif.imageDataBytes) +
              " bytes of image data can fill";
      return false;
    }
  } else if (!ProbeImageSize(bytes, size, format, w, h, frames)) {
    // Nothing reaches the decoder before its header has told a size that
    // is allowed: an unreadable header or an empty image is refused here.
    error = "not a readable image: the header cannot be read";
    return false;
  }
  if (w == 0 || h == 0) {
    error = "the image is empty: " + std::to_string(w) + " x " + std::to_string(h);
    return false;
  }
  if (!ImageSizeAllowed(w, h, frames)) {
    error = "the image is too large: " + std::to_string(w) + " x " + std::to_string(h) + " x " +
            std::to_string(frames);
    return false;
  }
  BudgetScope budget;
  if (format == ImageFormat::kPcx && !PcxRowsFit(bytes, size, error)) return false;
  if (format == ImageFormat::kPng && !PngChunksFit(bytes, size, error)) return false;
  if (format == ImageFormat::kTga && !TgaDataFits(bytes, size, error)) return false;
  bool ok;
  if (format == ImageFormat::kGif) {
    ok = DecodeGif(bytes, gif.end, gif, out, error);
  } else if (format == ImageFormat::kIco && (DecodeIcoFirstImage(bytes, size, out, error) || !error.empty())) {
    ok = error.empty();
  } else {
    out = DecodedImage{};
    RwPtr rw(SDL_RWFromConstMem(bytes, static_cast<int>(size)));
    t_reachedDecoder = true;
    SurfacePtr s(rw ? LoadStill(rw.get(), format) : nullptr);
    if (!s) {
      error = std::string("not a readable image: ") + IMG_GetError();
      ok = false;
    } else {
      ok = FromSurface(s.get(), out, error);
    }
  }
  if (!ok) out = DecodedImage{};
  if (!ok && t_budget.refused) error += " (it needs more memory than an image may take)";
  t_lastDecodePeak = t_budget.peak;
  return ok;
}

uint64_t LastDecodePeakBytes() { return t_lastDecodePeak; }

bool DecodeBudgetAllows(uint64_t live, uint64_t request, uint64_t limit) {
  // Compared without a sum that could wrap: a request of nearly 2^64 bytes
  // (a size the decoder computed negative) is refused like any other.
  return live <= limit && request <= limit - live;
}

bool LastDecodeReachedDecoder() { return t_reachedDecoder; }

bool SavePng(std::string_view path, const uint32_t* pixels, int width, int height, bool withAlpha,
             std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (!pixels || width <= 0 || height <= 0 || width > 65535 || height > 65535)
    return fail("nothing to write");
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                                  width * 4, SDL_PIXELFORMAT_ARGB8888));
  if (!s) return fail(SDL_GetError());
  SurfacePtr opaque;
  SDL_Surface* out = s.get();
  if (!withAlpha) {
    opaque.reset(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGB24, 0));
    if (!opaque) return fail(SDL_GetError());
    out = opaque.get();
  }
  const std::string file(path);
  if (IMG_SavePNG(out, file.c_str()) != 0) return fail(IMG_GetError());
  return true;
}

}  // namespace plat
