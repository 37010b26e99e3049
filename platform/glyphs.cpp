#include "platform/glyphs.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_BITMAP_H
#include FT_SYNTHESIS_H

#include <atomic>
#include <cmath>
#include <cstring>
#include <list>
#include <map>
#include <unordered_map>

#include "platform/text.h"

namespace plat {
namespace {

// Where the default family usually lives when fontconfig cannot be asked.
constexpr const char* kDefaultFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// How many face names are remembered before the memory starts again.
constexpr size_t kMaxNames = 1024;

// The names that always mean the default family, as GBK bytes.
constexpr std::string_view kChineseNames[] = {
    "\xCB\xCE\xCC\xE5",  // 宋体
    "\xBA\xDA\xCC\xE5",  // 黑体
    "\xD3\xD7\xD4\xB2",  // 幼圆
};

// The first code point of a UTF-8 text and its length in bytes.
uint32_t DecodeUtf8(std::string_view s, size_t* used) {
  *used = 0;
  if (s.empty()) return 0xFFFD;
  unsigned char c = static_cast<unsigned char>(s[0]);
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || n > s.size()) return 0xFFFD;
  uint32_t cp = n == 1 ? c : c & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    unsigned char t = static_cast<unsigned char>(s[i]);
    if ((t & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (t & 0x3F);
  }
  *used = n;
  return cp;
}

uint32_t ConvertOne(std::string_view gbk) {
  std::string utf8 = GbkToUtf8(gbk);
  size_t used = 0;
  uint32_t cp = DecodeUtf8(utf8, &used);
  // Anything but exactly one character means the bytes were no character.
  if (used == 0 || used != utf8.size()) return 0xFFFD;
  return cp;
}

// fontconfig is set up while any glyph source lives and torn down with the
// last one, so that its configuration does not outlive the program's fonts.
bool FontconfigUser(bool join) {
  static std::mutex mutex;
  static int users = 0;
  static bool ready = false;
  std::lock_guard<std::mutex> lock(mutex);
  if (join) {
    if (users++ == 0) ready = FcInit() == FcTrue;
    return ready;
  }
  if (--users == 0 && ready) {
    FcFini();
    ready = false;
  }
  return false;
}

}  // namespace

uint32_t GbkCodePoint(std::string_view character) {
  if (character.empty()) return 0xFFFD;
  unsigned char lead = static_cast<unsigned char>(character[0]);
  if (lead < 0x80) return lead;
  if (!IsGbkLead(lead) || character.size() < 2) return ConvertOne(character.substr(0, 1));
  // Two-byte characters are converted once and remembered (0 = not yet).
  static std::atomic<uint32_t> table[126 * 256];
  unsigned char trail = static_cast<unsigned char>(character[1]);
  std::atomic<uint32_t>& slot = table[(lead - 0x81) * 256 + trail];
  uint32_t cp = slot.load(std::memory_order_relaxed);
  if (cp == 0) {
    cp = ConvertOne(character.substr(0, 2));
    slot.store(cp, std::memory_order_relaxed);
  }
  return cp;
}

struct GlyphSource::Impl {
  // An open font file (one face of it) and the size it is set to.
  struct Face {
    FT_Face face = nullptr;
    int size = -1;
  };
  // One face in one style: the file it comes from and what is synthesised.
  struct Variant {
    FaceInfo info;
    Face* face = nullptr;
  };
  // A family as the program names it; its four styles resolve on first use.
  struct Family {
    std::string name;  // fontconfig family (UTF-8); empty: fixed file
    std::string fixedFile;
    int fixedIndex = 0;
    int variants[4] = {-1, -1, -1, -1};
    // The family that draws its one-byte characters (its monospaced face,
    // else itself); -1 until first asked.
    int halfWidth = -1;
  };
  struct CacheEntry {
    uint64_t key;
    std::shared_ptr<const GlyphImage> image;
  };

  FT_Library library = nullptr;
  bool fontconfig = false;
  std::string error;
  std::map<std::string, Face> faces;  // by "file#index"
  std::vector<Variant> variants;
  std::vector<Family> families;  // face ids index this
  std::unordered_map<std::string, int> names;  // GBK name -> face id
  int defaultFamily = -1;
  std::map<std::pair<int, int>, FontMetrics> metrics;

  size_t limit;
  std::list<CacheEntry> lru;  // most recently used first
  std::unordered_map<uint64_t, std::list<CacheEntry>::iterator> cache;
  size_t hits = 0, misses = 0;

  explicit Impl(size_t cacheLimit) : limit(cacheLimit < 1 ? 1 : cacheLimit) {
    fontconfig = FontconfigUser(true);
    if (FT_Init_FreeType(&library) != 0) {
      library = nullptr;
      error = "FreeType could not be initialised";
      return;
    }
    defaultFamily = MakeDefaultFamily();
  }

  ~Impl() {
    FontconfigUser(false);
    for (auto& [key, face] : faces)
      if (face.face) FT_Done_Face(face.face);
    if (library) FT_Done_FreeType(library);
  }

  Face* OpenFace(const std::string& file, int index) {
    std::string key = file + "#" + std::to_string(index);
    auto it = faces.find(key);
    if (it != faces.end()) return it->second.face ? &it->second : nullptr;
    Face& f = faces[key];
    if (!library || FT_New_Face(library, file.c_str(), index, &f.face) != 0) {
      f.face = nullptr;
      return nullptr;
    }
    FT_Select_Charmap(f.face, FT_ENCODING_UNICODE);
    return &f;
  }

  // Asks fontconfig for a family in a style. Fails when fontconfig offers only
  // some other family in its place.
  bool Match(const std::string& family, bool bold, bool italic, FaceInfo* out) {
    if (!fontconfig || family.empty()) return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    bool same = false;
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i) {
      if (EqualsNoCase(reinterpret_cast<const char*>(value), family)) {
        same = true;
        out->family = reinterpret_cast<const char*>(value);
        break;
      }
    }
    FcChar8* file = nullptr;
    int index = 0;
    if (same && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      out->file = reinterpret_cast<const char*>(file);
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      out->index = index;
    } else {
      same = false;
    }
    FcPatternDestroy(match);
    return same;
  }

  int MakeDefaultFamily() {
    Family family;
    FaceInfo info;
    if (Match(kDefaultFamily, false, false, &info) && OpenFace(info.file, info.index)) {
      family.name = kDefaultFamily;
    } else if (OpenFace(kDefaultFile, 0)) {
      family.fixedFile = kDefaultFile;
    } else {
      // Without the default family any installed Chinese-capable face serves.
      FcPattern* pattern = fontconfig ? FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn")) : nullptr;
      FcPattern* match = nullptr;
      if (pattern) {
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        match = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
      }
      FcChar8* file = nullptr;
      int index = 0;
      if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        family.fixedFile = reinterpret_cast<const char*>(file);
        family.fixedIndex = index;
      }
      if (match) FcPatternDestroy(match);
      if (family.fixedFile.empty() || !OpenFace(family.fixedFile, family.fixedIndex)) {
        error = "no font face found (WenQuanYi Micro Hei is not installed)";
        return -1;
      }
    }
    families.push_back(family);
    return static_cast<int>(families.size()) - 1;
  }

  int Find(std::string_view nameGbk) {
    if (defaultFamily < 0) return -1;
    std::string key(nameGbk);
    auto it = names.find(key);
    if (it != names.end()) return it->second;
    int id = defaultFamily;
    bool chinese = nameGbk.empty();
    for (std::string_view n : kChineseNames) chinese |= nameGbk == n;
    if (!chinese) {
      std::string family = GbkToUtf8(nameGbk);
      FaceInfo info;
      if (Match(family, false, false, &info) && OpenFace(info.file, info.index)) {
        for (size_t i = 0; i < families.size(); ++i)
          if (EqualsNoCase(families[i].name, family)) id = static_cast<int>(i);
        if (id == defaultFamily && !EqualsNoCase(family, kDefaultFamily)) {
          Family f;
          f.name = family;
          families.push_back(f);
          id = static_cast<int>(families.size()) - 1;
        }
      }
    }
    // Names can come from text markup: the memory of them stays bounded.
    if (names.size() >= kMaxNames) names.clear();
    names.emplace(std::move(key), id);
    return id;
  }

  // The family name of a face's file (UTF-8), empty when it does not open.
  std::string FileFamily(const std::string& file, int index) {
    Face* face = OpenFace(file, index);
    return face && face->face->family_name ? face->face->family_name : std::string();
  }

  // The family that draws the one-byte characters of family id: the one
  // named with the monospaced suffix when it is installed (found through
  // fontconfig, else as the next face of the same collection file), else
  // the family itself.
  int HalfWidthFamily(int id) {
    if (families[id].halfWidth >= 0) return families[id].halfWidth;
    const Family base = families[id];
    const std::string baseName = base.name.empty() ? FileFamily(base.fixedFile, base.fixedIndex) : base.name;
    const std::string mono = baseName + kMonospacedSuffix;
    Family found;
    FaceInfo info;
    if (!baseName.empty() && Match(mono, false, false, &info) && OpenFace(info.file, info.index)) {
      found.name = info.family;
    } else if (!base.fixedFile.empty() && EqualsNoCase(FileFamily(base.fixedFile, base.fixedIndex + 1), mono)) {
      found.fixedFile = base.fixedFile;
      found.fixedIndex = base.fixedIndex + 1;
    }
    int result = id;
    if (!found.name.empty() || !found.fixedFile.empty()) {
      found.halfWidth = static_cast<int>(families.size());
      families.push_back(found);
      result = found.halfWidth;
    }
    families[id].halfWidth = result;
    return result;
  }

  // The variant of a face id in a style; -1 when the source is not ready.
  int Resolve(const FontSpec& font) {
    int id = font.face >= 0 && font.face < static_cast<int>(families.size()) ? font.face : defaultFamily;
    if (id < 0) return -1;
    if (font.halfWidth) id = HalfWidthFamily(id);
    Family& family = families[id];
    int style = (font.bold ? 1 : 0) | (font.italic ? 2 : 0);
    if (family.variants[style] >= 0) return family.variants[style];
    Variant v;
    bool found = false;
    if (!family.name.empty() && Match(family.name, font.bold, font.italic, &v.info)) {
      v.face = OpenFace(v.info.file, v.info.index);
      found = v.face != nullptr;
      // fontconfig reports the asked-for style even when it means to
      // synthesise it, so the face itself tells what it has.
      if (found) {
        v.info.syntheticBold = font.bold && !(v.face->face->style_flags & FT_STYLE_FLAG_BOLD);
        v.info.syntheticItalic = font.italic && !(v.face->face->style_flags & FT_STYLE_FLAG_ITALIC);
      }
    }
    if (!found) {
      // The regular face of the family with both styles synthesised.
      FaceInfo regular;
      if (!family.name.empty() && Match(family.name, false, false, &regular)) {
        v.info = regular;
      } else {
        v.info.file = family.fixedFile;
        v.info.index = family.fixedIndex;
      }
      v.info.syntheticBold = font.bold;
      v.info.syntheticItalic = font.italic;
      v.face = OpenFace(v.info.file, v.info.index);
      if (!v.face) return -1;
    }
    if (v.info.family.empty() && v.face->face->family_name) v.info.family = v.face->face->family_name;
    variants.push_back(v);
    family.variants[style] = static_cast<int>(variants.size()) - 1;
    return family.variants[style];
  }

  bool SetSize(Face* face, int size) {
    if (face->size == size) return true;
    FT_Face f = face->face;
    FT_Error err;
    if (FT_IS_SCALABLE(f)) {
      err = FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(size));
    } else if (f->num_fixed_sizes > 0) {
      int best = 0;
      for (int i = 1; i < f->num_fixed_sizes; ++i)
        if (std::abs(f->available_sizes[i].height - size) < std::abs(f->available_sizes[best].height - size)) best = i;
      err = FT_Select_Size(f, best);
    } else {
      err = 1;
    }
    face->size = err == 0 ? size : -1;
    return err == 0;
  }

  FontMetrics ComputeMetrics(int variant, int size) {
    auto key = std::make_pair(variant, size);
    auto it = metrics.find(key);
    if (it != metrics.end()) return it->second;
    FontMetrics m;
    FT_Face f = variants[variant].face->face;
    double asc = 0.8, desc = 0.2, ulPos = 0.1, ulThick = 0.05;
    if (FT_IS_SCALABLE(f) && f->units_per_EM > 0) {
      double upem = f->units_per_EM;
      if (f->ascender > 0 && f->descender <= 0 && f->ascender - f->descender > 0) {
        asc = f->ascender / upem;
        desc = -f->descender / upem;
      }
      if (f->underline_thickness > 0) {
        ulPos = -f->underline_position / upem;
        ulThick = f->underline_thickness / upem;
      }
    }
    m.ascent = static_cast<int>(std::lround(size * asc / (asc + desc)));
    if (m.ascent > size) m.ascent = size;
    m.descent = size - m.ascent;
    m.underlineThickness = std::max(1, static_cast<int>(std::lround(ulThick * size)));
    m.underlinePosition = std::max(0, static_cast<int>(std::lround(ulPos * size)) - m.underlineThickness / 2);
    // The underline stays inside the character cell.
    if (m.ascent + m.underlinePosition + m.underlineThickness > size)
      m.underlinePosition = std::max(0, m.descent - m.underlineThickness);
    if (metrics.size() > 4096) metrics.clear();
    metrics.emplace(key, m);
    return m;
  }

  // Loads a glyph into the face's slot; a half-width glyph wider than half
  // the em is condensed to that width.
  bool LoadGlyph(FT_Face f, FT_UInt index, bool halfWidth) {
    FT_Fixed advance = 0;
    const bool condense = halfWidth && FT_IS_SCALABLE(f) && f->units_per_EM > 0 &&
                          FT_Get_Advance(f, index, FT_LOAD_NO_SCALE, &advance) == 0 && 2 * advance > f->units_per_EM;
    if (condense) {
      FT_Matrix narrow{FT_DivFix(f->units_per_EM, 2 * advance), 0, 0, 0x10000};
      FT_Set_Transform(f, &narrow, nullptr);
    }
    const bool loaded = FT_Load_Glyph(f, index, FT_LOAD_DEFAULT) == 0;
    if (condense) FT_Set_Transform(f, nullptr, nullptr);
    return loaded;
  }

  std::shared_ptr<const GlyphImage> Render(int variant, int size, uint32_t codePoint, bool halfWidth) {
    const Variant& v = variants[variant];
    if (!SetSize(v.face, size)) return nullptr;
    FT_Face f = v.face->face;
    FT_UInt index = FT_Get_Char_Index(f, codePoint);
    if (!LoadGlyph(f, index, halfWidth)) return nullptr;
    FT_GlyphSlot slot = f->glyph;
    if (v.info.syntheticItalic && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Oblique(slot);
    if (v.info.syntheticBold) FT_GlyphSlot_Embolden(slot);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
      return nullptr;
    auto image = std::make_shared<GlyphImage>();
    image->left = slot->bitmap_left;
    image->top = slot->bitmap_top;
    image->advance = static_cast<int>((slot->advance.x + 32) >> 6);
    FT_Bitmap converted;
    FT_Bitmap_Init(&converted);
    const FT_Bitmap* bm = &slot->bitmap;
    int levels = bm->num_grays > 1 ? bm->num_grays : 256;
    if (bm->pixel_mode != FT_PIXEL_MODE_GRAY && bm->pixel_mode != FT_PIXEL_MODE_MONO) {
      if (FT_Bitmap_Convert(library, bm, &converted, 1) != 0) {
        FT_Bitmap_Done(library, &converted);
        return nullptr;
      }
      bm = &converted;
      levels = converted.num_grays > 1 ? converted.num_grays : 256;
    }
    image->width = static_cast<int>(bm->width);
    image->rows = static_cast<int>(bm->rows);
    image->coverage.assign(static_cast<size_t>(image->width) * image->rows, 0);
    for (int r = 0; r < image->rows; ++r) {
      const unsigned char* row = bm->pitch >= 0 ? bm->buffer + static_cast<ptrdiff_t>(r) * bm->pitch
                                                : bm->buffer + static_cast<ptrdiff_t>(image->rows - 1 - r) * -bm->pitch;
      uint8_t* out = image->coverage.data() + static_cast<size_t>(r) * image->width;
      for (int k = 0; k < image->width; ++k) {
        if (bm->pixel_mode == FT_PIXEL_MODE_MONO) {
          out[k] = (row[k >> 3] & (0x80 >> (k & 7))) ? 255 : 0;
        } else {
          unsigned value = row[k];
          out[k] = static_cast<uint8_t>(levels == 256 ? value : value * 255 / (levels - 1));
        }
      }
    }
    FT_Bitmap_Done(library, &converted);
    return image;
  }

  std::shared_ptr<const GlyphImage> Lookup(const FontSpec& font, uint32_t codePoint) {
    if (font.size <= 0 || font.size > 0xFFFF) return nullptr;
    int variant = Resolve(font);
    if (variant < 0) return nullptr;
    // Code points need 21 bits; bit 31 tells a half-width glyph.
    uint64_t key = (static_cast<uint64_t>(variant) << 48) | (static_cast<uint64_t>(font.size) << 32) |
                   (font.halfWidth ? 0x80000000u : 0u) | (codePoint & 0x7FFFFFFFu);
    auto it = cache.find(key);
    if (it != cache.end()) {
      ++hits;
      lru.splice(lru.begin(), lru, it->second);
      return it->second->image;
    }
    ++misses;
    auto image = Render(variant, font.size, codePoint, font.halfWidth);
    lru.push_front(CacheEntry{key, image});
    cache[key] = lru.begin();
    while (lru.size() > limit) {
      cache.erase(lru.back().key);
      lru.pop_back();
    }
    return image;
  }
};

GlyphSource::GlyphSource(size_t cacheLimit) : impl_(std::make_unique<Impl>(cacheLimit)) {}
GlyphSource::~GlyphSource() = default;

GlyphSource& GlyphSource::Shared() {
  static GlyphSource source;
  return source;
}

bool GlyphSource::IsReady() {
  std::lock_guard<std::mutex> lock(mutex_);
  return impl_->defaultFamily >= 0;
}

std::string GlyphSource::LastError() {
  std::lock_guard<std::mutex> lock(mutex_);
  return impl_->error;
}

int GlyphSource::FindFace(std::string_view faceGbk) {
  std::lock_guard<std::mutex> lock(mutex_);
  return impl_->Find(faceGbk);
}

FontMetrics GlyphSource::Metrics(const FontSpec& font) {
  std::lock_guard<std::mutex> lock(mutex_);
  FontMetrics m;
  if (font.size <= 0) return m;
  int variant = impl_->Resolve(font);
  if (variant < 0) {
    m.ascent = (font.size * 4 + 2) / 5;
    m.descent = font.size - m.ascent;
    return m;
  }
  return impl_->ComputeMetrics(variant, font.size);
}

std::shared_ptr<const GlyphImage> GlyphSource::Glyph(const FontSpec& font, uint32_t codePoint) {
  std::lock_guard<std::mutex> lock(mutex_);
  return impl_->Lookup(font, codePoint);
}

GlyphSource::FaceInfo GlyphSource::Describe(const FontSpec& font) {
  std::lock_guard<std::mutex> lock(mutex_);
  int variant = impl_->Resolve(font);
  return variant < 0 ? FaceInfo{} : impl_->variants[variant].info;
}

size_t GlyphSource::CachedGlyphs() {
  std::lock_guard<std::mutex> lock(mutex_);
  return impl_->lru.size();
}

size_t GlyphSource::CacheHits() {
  std::lock_guard<std::mutex> lock(mutex_);
  return impl_->hits;
}

size_t GlyphSource::CacheMisses() {
  std::lock_guard<std::mutex> lock(mutex_);
  return impl_->misses;
}

}  // namespace plat
