#include "tools/skingen/skin_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/image_codec.h"
#include "platform/text.h"
#include "tools/packer/packer_lib.h"
#include "tools/skingen/skin_picture.h"
#include "tools/skingen/skin_sound.h"
#include "tools/skingen/skin_tiles.h"

namespace skin {

namespace {

const Rgb kInk{32, 36, 48};
const Rgb kWhite{255, 255, 255};

Rgb DefaultColour(const std::string& kind) {
  if (kind == "button") return {60, 110, 190};
  if (kind == "frame") return {70, 110, 170};
  if (kind == "pattern") return {30, 90, 50};
  if (kind == "icon") return {240, 190, 60};
  if (kind == "animation") return {200, 120, 50};
  if (kind == "glyphs") return {250, 220, 90};
  return {110, 130, 160};
}

bool IsLight(Rgb c) { return c.r * 299 + c.g * 587 + c.b * 114 > 150000; }

Rgb ColourOption(const SheetEntry& e, const std::string& key, Rgb fallback, std::string* error) {
  const std::string v = e.Option(key);
  if (v.empty()) return fallback;
  Rgb c;
  if (!ParseColour(v, c)) {
    if (error) *error = key + "=" + v + " is no colour (#rrggbb)";
    return fallback;
  }
  return c;
}

std::string LabelOf(const SheetEntry& e) {
  const std::string label = e.Option("label", e.name);
  return label == "-" ? std::string() : label;
}

int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

// The items of a comma-separated option.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  size_t from = 0;
  while (from < text.size()) {
    const size_t comma = text.find(',', from);
    items.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return items;
}

// The face of a picture or one frame of it.
void DrawFace(Picture& p, int f, const std::string& shape, Rgb c, double light) {
  const int w = p.Width(), h = p.Height();
  const Rgb base = Shade(c, light);
  if (shape == "flat") {
    p.Rect(f, 0, 0, w, h, base);
  } else if (shape == "bevel") {
    p.Bevel(f, 0, 0, w, h, base, false, std::max(1, std::min(w, h) / 12));
  } else if (shape == "sunken") {
    p.Bevel(f, 0, 0, w, h, base, true, std::max(1, std::min(w, h) / 12));
  } else if (shape == "grip") {
    // A scroll bar thumb's grip, stretched over the thumb with it: three
    // ridges across the middle of the picture's longer side on a clear
    // ground, each a dark line with a light edge after it.
    const bool tall = h > w;
    const int along = tall ? h : w, across = tall ? w : h;
    const int margin = std::max(1, across / 4);
    for (int i = 0; i < 6; ++i)
      for (int k = margin; k < across - margin; ++k) {
        const int at = along / 2 - 3 + i;
        p.Set(f, tall ? k : at, tall ? at : k, Shade(base, i % 2 == 0 ? 0.6 : 1.5));
      }
  } else if (shape == "ellipse") {
    p.Ellipse(f, 0.5, 0.5, w - 0.5, h - 0.5, Shade(base, 0.55));
    p.Ellipse(f, 1.5, 1.5, w - 1.5, h - 1.5, base);
    p.Ellipse(f, w * 0.2, h * 0.1, w * 0.8, h * 0.5, Shade(base, 1.3), 110);
  } else {
    const double radius = std::min(6.0, std::min(w, h) / 4.0);
    p.Box(f, 0, 0, w, h, radius, Shade(base, 1.2), Shade(base, 0.85), Shade(base, 0.5));
  }
}

// The label, centred in the picture or in labelbox=l,t,r,b; label2= and
// label3= with labelbox2= and labelbox3= are further ones.
void DrawLabel(Picture& p, int f, const SheetEntry& e, Rgb face, int dx, int dy, std::string* error) {
  const Rgb ink = ColourOption(e, "text", IsLight(face) ? kInk : kWhite, error);
  const Rgb halo = IsLight(ink) ? Shade(face, 0.45) : Shade(face, 1.5);
  for (const char* n : {"", "2", "3"}) {
    const std::string label = *n ? e.Option(std::string("label") + n) : LabelOf(e);
    if (label.empty()) continue;
    int l = 1, t = 1, r = p.Width() - 1, b = p.Height() - 1;
    const std::string box = e.Option(std::string("labelbox") + n);
    if (!box.empty() && std::sscanf(box.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b) != 4 && error)
      *error = "labelbox" + std::string(n) + "=" + box + " is no rectangle (l,t,r,b)";
    p.Label(f, l + dx, t + dy, r + dx, b + dy, label, ink, halo, e.IntOption("font", 0));
  }
}

// The cursors' shapes, '#' the outline, 'o' the fill: the arrow's tip at
// (0, 0), the hand's pointing finger's tip at (5, 0).
const char* const kArrowCursor[] = {
    "#",           "##",          "#o#",         "#oo#",        "#ooo#",       "#oooo#",      "#ooooo#",
    "#oooooo#",    "#ooooooo#",   "#oooooooo#",  "#ooooooooo#", "#oooooo#####", "#ooo#oo#",    "#oo# #oo#",
    "#o#  #oo#",   "##    #oo#",  "#     #oo#",  "       #oo#", "       ###",
};
const char* const kHandCursor[] = {
    "    ##",           "   #oo#",          "   #oo#",          "   #oo#",          "   #oo#",
    "   #oo###",        "   #oo#oo###",     "   #oo#oo#oo##",   "   #oo#oo#oo#o#",  "## #oooooooo#o#",
    "#o##oooooooooo#",  "#oo#oooooooooo#",  " #o#oooooooooo#",  " #ooooooooooooo#", "  #oooooooooooo#",
    "  #ooooooooooo#",  "   #oooooooooo#",  "   #ooooooooo#",   "    #oooooooo#",   "    #oooooooo#",
    "    ##########",
};

// A mouse cursor, white (colour=) with a dark outline on a clear ground,
// from the picture's top left: shape=arrow or shape=hand, scale=N times;
// the program's cursor table names their hot spots.
Picture DrawCursor(const SheetEntry& e, std::string* error) {
  const Rgb fill = ColourOption(e, "colour", kWhite, error);
  const int scale = Clamp(e.IntOption("scale", 1), 1, 8);
  Picture p(e.width, e.height, 1);
  const bool hand = e.Option("shape", "arrow") == "hand";
  const char* const* rows = hand ? kHandCursor : kArrowCursor;
  const size_t count = hand ? std::size(kHandCursor) : std::size(kArrowCursor);
  for (size_t y = 0; y < count; ++y)
    for (size_t x = 0; rows[y][x]; ++x) {
      const char ch = rows[y][x];
      if (ch == ' ') continue;
      const int l = static_cast<int>(x) * scale, t = static_cast<int>(y) * scale;
      p.Rect(0, l, t, l + scale, t + scale, ch == '#' ? kInk : fill);
    }
  return p;
}

Picture DrawPicture(const SheetEntry& e, std::string* error) {
  const std::string& kind = e.kind;
  if (kind == "tiles") return DrawTiles(e);
  if (kind == "cursor") return DrawCursor(e, error);
  const Rgb c = ColourOption(e, "colour", DefaultColour(kind), error);
  const int w = e.width, h = e.height;
  if (kind == "button") {
    // normal, hover, pressed, disabled; shades=a,b,... instead gives each
    // frame its own light (list rows: stripes, hover, selection)
    std::vector<double> shades;
    for (const std::string& v : SplitList(e.Option("shades"))) shades.push_back(std::atof(v.c_str()));
    const int frames = shades.empty() ? Clamp(e.IntOption("frames", 4), 1, 16) : Clamp(static_cast<int>(shades.size()), 1, 16);
    Picture p(w, h, frames);
    const std::string shape = e.Option("shape", "box");
    for (int f = 0; f < frames; ++f) {
      const int look = shades.empty() ? f % 4 : 0;
      const Rgb face = look == 3 ? Rgb{150, 150, 150} : c;
      const double light = !shades.empty() ? shades[static_cast<size_t>(f)] : look == 1 ? 1.25 : look == 2 ? 0.75 : 1.0;
      DrawFace(p, f, shape, face, light);
      DrawLabel(p, f, e, Shade(face, light), look == 2 ? 1 : 0, look == 2 ? 1 : 0, error);
      // mark=: drawn on the pressed frame, the checked look of a check box;
      // markhover=1 draws it paler on the hover frame too, which a two-state
      // switch shows as its "on" frame.
      const std::string mark = e.Option("mark");
      const Rgb ink = IsLight(face) ? kInk : kWhite;
      if (look == 2 && !mark.empty())
        p.Label(f, 1, 1, w - 1, h - 1, mark, ink, Shade(face, 0.45), e.IntOption("font", 0));
      if (look == 1 && !mark.empty() && e.IntOption("markhover", 0))
        p.Label(f, 1, 1, w - 1, h - 1, mark, Mix(ink, Shade(face, light), 0.35), Shade(face, 0.45), e.IntOption("font", 0));
    }
    return p;
  }
  if (kind == "frame") {
    // Frame 0: the nine-slice frame, a title band over borders around a
    // transparent hole; frame 1: the client picture.
    const int frames = Clamp(e.IntOption("frames", 2), 1, 2);
    const int top = Clamp(e.IntOption("top", 28), 1, h / 2);
    const int side = Clamp(e.IntOption("side", 6), 1, w / 3);
    const int bottom = Clamp(e.IntOption("bottom", side), 1, h / 3);
    const Rgb client = ColourOption(e, "client", {246, 242, 230}, error);
    Picture p(w, h, frames);
    const double radius = e.RealOption("radius", 6);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double a = Picture::RoundedCover(x, y, 0, 0, w, h, radius);
        if (a <= 0) continue;
        const bool inside = x >= side && x < w - side && y >= top && y < h - bottom;
        if (inside) continue;
        Rgb col = y < top ? Mix(Shade(c, 1.35), Shade(c, 0.8), static_cast<double>(y) / top) : Shade(c, 0.8);
        if (x == 0 || y == 0 || x == w - 1 || y == h - 1) col = Shade(c, 0.45);
        if (x == side - 1 || x == w - side || y == top - 1 || y == h - bottom) col = Shade(c, 0.55);
        p.Set(0, x, y, col, static_cast<int>(a * 255));
      }
    if (frames > 1) {
      p.Fill(1, client);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (((x * 7 + y * 13) % 11) == 0) p.Set(1, x, y, Shade(client, 0.97));
    }
    return p;
  }
  if (kind == "pattern") {
    Picture p(w, h, 1);
    p.Fill(0, c);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int grain = ((x * 7 + y * 13) % 11) - 5;
        p.Set(0, x, y, Shade(c, 1.0 + grain * 0.012));
      }
    for (int i = 0; i < w; ++i) p.Set(0, i, 0, Shade(c, 1.12));
    for (int i = 0; i < h; ++i) p.Set(0, 0, i, Shade(c, 1.12));
    if (e.options.count("label")) DrawLabel(p, 0, e, c, 0, 0, error);
    return p;
  }
  if (kind == "glyphs") {
    // One character per frame (image fonts and image numbers).
    const std::string chars = e.Option("chars", "0123456789");
    std::vector<std::string> pieces;
    for (size_t i = 0; i < chars.size();) {
      const auto b = static_cast<unsigned char>(chars[i]);
      const size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
      pieces.push_back(chars.substr(i, n));
      i += n;
    }
    Picture p(w, h, static_cast<int>(std::max<size_t>(pieces.size(), 1)));
    const Rgb ink = c;
    for (size_t f = 0; f < pieces.size(); ++f)
      p.Label(static_cast<int>(f), 0, 0, w, h, pieces[f], ink, Shade(ink, 0.35), e.IntOption("font", h * 8 / 10));
    return p;
  }
  // Animations and icons play their frames; a still picture's frames are
  // pieces or states of one face (list rows, the system bar's three parts)
  // and are drawn alike, without the moving light and dot.
  const bool moving = kind == "animation" || kind == "icon";
  const int frames = Clamp(e.IntOption("frames", kind == "animation" ? 4 : 1), 1, 64);
  const std::string shape = e.Option("shape", kind == "icon" ? "ellipse" : "box");
  Picture p(w, h, frames);
  for (int f = 0; f < frames; ++f) {
    const double phase = frames > 1 ? static_cast<double>(f) / frames : 0;
    const double light = moving ? 1.0 + 0.18 * std::sin(phase * 2 * M_PI) : 1.0;
    DrawFace(p, f, shape, c, light);
    if (moving && frames > 1) {
      // A bright dot travels around the face, one step per frame, from the
      // angle start=N (degrees clockwise from the right; 0 by default).
      const double a = phase * 2 * M_PI + e.IntOption("start", 0) * M_PI / 180;
      const double cx = w / 2.0 + std::cos(a) * (w / 2.0 - 4), cy = h / 2.0 + std::sin(a) * (h / 2.0 - 4);
      p.Ellipse(f, cx - 3, cy - 3, cx + 3, cy + 3, kWhite, 220);
    }
    DrawLabel(p, f, e, Shade(c, light), 0, 0, error);
  }
  return p;
}

// Any kind: alpha=N scales the whole picture's opacity.
Picture RenderPicture(const SheetEntry& e, std::string* error) {
  Picture p = DrawPicture(e, error);
  const int alpha = Clamp(e.IntOption("alpha", 255), 0, 255);
  if (alpha == 255) return p;
  for (int f = 0; f < p.Frames(); ++f)
    for (int y = 0; y < p.Height(); ++y)
      for (int x = 0; x < p.Width(); ++x) {
        const uint32_t v = p.Get(f, x, y);
        const int a = static_cast<int>(v >> 24) * alpha / 255;
        p.Set(f, x, y, {static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff), static_cast<int>(v & 0xff)},
              a);
      }
  return p;
}

void ParseHot(const SheetEntry& e, int& x, int& y) {
  x = y = 0;
  const std::string v = e.Option("hot");
  if (v.empty()) return;
  std::sscanf(v.c_str(), "%d,%d", &x, &y);
}

std::string Extension(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = name.substr(dot);
  for (char& ch : ext)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return ext;
}

std::string JoinNative(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

bool MakeParent(const std::string& nativePath) {
  const size_t slash = nativePath.find_last_of('/');
  return slash == std::string::npos || slash == 0 || plat::MakeDirectories(nativePath.substr(0, slash));
}

bool WriteNative(const std::string& nativePath, const std::vector<uint8_t>& bytes, std::vector<std::string>& errors) {
  if (!MakeParent(nativePath)) {
    errors.push_back("cannot make the folder of " + nativePath);
    return false;
  }
  if (!plat::WriteFileAtomic(nativePath, bytes.data(), bytes.size())) {
    errors.push_back("cannot write " + nativePath);
    return false;
  }
  return true;
}

void WritePng(const std::string& nativePath, const SkinFile& f, std::vector<std::string>& errors) {
  std::string why;
  if (!MakeParent(nativePath) || !plat::SavePng(nativePath, f.png.data(), f.pngWidth, f.pngHeight, true, &why))
    errors.push_back("cannot write " + nativePath + " " + why);
}

SkinFile MakeFile(std::string fileName, std::vector<uint8_t> bytes, const SheetEntry& e) {
  SkinFile f;
  f.fileName = std::move(fileName);
  f.bytes = std::move(bytes);
  f.where = e.Where();
  return f;
}

// A file written as PNG keeps one picture, its frames stacked; nothing when
// the picture cannot be made (the error is added).
std::optional<SkinFile> MakePngFile(const SheetEntry& e, std::vector<std::string>& errors) {
  std::string colourError;
  Picture p = RenderPicture(e, &colourError);
  if (!colourError.empty()) {
    errors.push_back(e.Where() + ": " + colourError);
    return std::nullopt;
  }
  SkinFile f = MakeFile(e.name, {}, e);
  f.png = p.Pixels();
  f.pngWidth = p.Width();
  f.pngHeight = p.Height() * p.Frames();
  return f;
}

}  // namespace

std::vector<uint8_t> RenderEntry(const SheetEntry& e, const std::string& extension, std::string* error) {
  if (e.kind == "text") {
    // The text="..." option in GBK, written as .txt (a ".text" resource).
    const std::string text = plat::Utf8ToGbk(e.Option("text"));
    if (extension != ".txt" || text.empty()) {
      if (error) *error = "a text is written as .txt from a text=\"...\" option in GBK";
      return {};
    }
    return std::vector<uint8_t>(text.begin(), text.end());
  }
  if (e.kind == "sound") {
    SoundSpec s;
    s.shape = e.Option("shape", "beep");
    s.ms = e.IntOption("ms", 150);
    s.hz = e.RealOption("hz", 880);
    s.hz2 = e.RealOption("hz2", 0);
    s.volume = e.RealOption("volume", 0.5);
    if (extension != ".wav") {
      if (error) *error = "a sound is written as .wav";
      return {};
    }
    return SynthWave(s);
  }
  std::string colourError;
  const Picture p = RenderPicture(e, &colourError);
  if (!colourError.empty() && error) *error = colourError;
  if (!colourError.empty()) return {};
  if (extension != ".pps") {
    if (error) *error = "pictures are written as .pps or .png, not \"" + extension + "\"";
    return {};
  }
  int hx, hy;
  ParseHot(e, hx, hy);
  const int delay = e.IntOption("delay", e.kind == "animation" || p.Frames() > 1 ? 120 : 0);
  // A tiled background that is opaque throughout is an opaque image, as a
  // real skin's is: it is copied onto the background, not blended.
  const bool alpha = !(e.kind == "pattern" && p.Opaque());
  return p.EncodePps(hx, hy, static_cast<uint32_t>(std::max(delay, 0)), alpha);
}

Skin BuildSkin(const std::vector<SheetEntry>& entries, std::vector<std::string>& errors) {
  Skin skin;
  std::map<std::string, std::string> seen;  // pack + name -> where
  auto idOf = [](const SheetEntry& e) { return e.pack + "\n" + e.name; };
  // A line marked fallback=1 stands only while no other line names the same
  // resource (a guess at a size that the screen's owner may replace).
  std::set<std::string> firm;
  for (const SheetEntry& e : entries)
    if (e.IntOption("fallback", 0) == 0) firm.insert(idOf(e));
  for (const SheetEntry& e : entries) {
    const std::string id = idOf(e);
    if (e.IntOption("fallback", 0) != 0 && firm.count(id)) continue;
    auto [it, fresh] = seen.emplace(id, e.Where());
    if (!fresh) {
      skin.warnings.push_back(e.Where() + ": \"" + e.name + "\" is already in " + e.pack + " (" + it->second +
                              "); the first one stays");
      continue;
    }
    std::string error;
    if (e.pack == "@embedded") {
      const int idNumber = std::atoi(e.name.c_str());
      if (e.kind != "sound" || idNumber <= 0) {
        errors.push_back(e.Where() + ": an embedded resource is a sound with a numeric id");
        continue;
      }
      std::vector<uint8_t> bytes = RenderEntry(e, ".wav", &error);
      if (bytes.empty()) errors.push_back(e.Where() + ": " + error);
      else skin.embeddedSounds[idNumber] = std::move(bytes);
      continue;
    }
    if (e.pack == "@hall") {
      if (e.name.find("..") != std::string::npos || e.name[0] == '/') {
        errors.push_back(e.Where() + ": a hall file is a relative path inside the hall root");
        continue;
      }
      const std::string ext = Extension(e.name);
      if (ext == ".png" && e.kind != "sound") {
        if (std::optional<SkinFile> f = MakePngFile(e, errors)) skin.hallFiles.push_back(std::move(*f));
        continue;
      }
      std::vector<uint8_t> bytes = RenderEntry(e, ext, &error);
      if (bytes.empty()) errors.push_back(e.Where() + ": " + error);
      else skin.hallFiles.push_back(MakeFile(e.name, std::move(bytes), e));
      continue;
    }
    if (e.pack == "@skins") {
      // A loose PNG of the skins folder (the program's cursors).
      if (e.name.find('/') != std::string::npos || e.name.find('\\') != std::string::npos ||
          e.name.find("..") != std::string::npos || Extension(e.name) != ".png" || e.kind == "sound" ||
          e.kind == "text") {
        errors.push_back(e.Where() + ": a loose skin file is a picture written as <name>.png, with no folder");
        continue;
      }
      if (std::optional<SkinFile> f = MakePngFile(e, errors)) skin.skinsFiles.push_back(std::move(*f));
      continue;
    }
    if (e.pack[0] == '@' || e.pack.find('/') != std::string::npos) {
      errors.push_back(e.Where() + ": unknown pack \"" + e.pack + "\"");
      continue;
    }
    if (e.name.find('/') != std::string::npos || e.name.find('\\') != std::string::npos) {
      errors.push_back(e.Where() + ": a resource name holds no folder");
      continue;
    }
    const std::string ext = e.kind == "sound" ? ".wav" : e.kind == "text" ? ".txt" : ".pps";
    std::vector<uint8_t> bytes = RenderEntry(e, ext, &error);
    if (bytes.empty()) {
      errors.push_back(e.Where() + ": " + error);
      continue;
    }
    const std::string gbkName = plat::Utf8ToGbk(e.name);
    if (gbkName.empty() || plat::GbkToUtf8(gbkName) != e.name) {
      errors.push_back(e.Where() + ": \"" + e.name + "\" has characters outside GBK");
      continue;
    }
    skin.packs[e.pack].push_back(MakeFile(gbkName + ext, std::move(bytes), e));
  }
  return skin;
}

std::string EmbeddedSoundSource(const std::map<int, std::vector<uint8_t>>& sounds) {
  std::string s =
      "// Written by tools/skingen from its sheets: the program's embedded WAVE\n"
      "// files. Do not edit.\n"
      "#include \"frame/embedded_sounds.h\"\n\nnamespace {\n";
  for (const auto& [id, bytes] : sounds) {
    s += "const unsigned char kSound" + std::to_string(id) + "[] = {";
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (i % 24 == 0) s += "\n ";
      s += " " + std::to_string(bytes[i]) + ",";
    }
    s += "\n};\n";
  }
  s += "}  // namespace\n\nconst EmbeddedSound kEmbeddedSounds[] = {\n";
  for (const auto& [id, bytes] : sounds)
    s += "    {" + std::to_string(id) + ", kSound" + std::to_string(id) + ", sizeof kSound" + std::to_string(id) + "},\n";
  if (sounds.empty()) s += "    {0, nullptr, 0},\n";
  s += "};\nconst size_t kEmbeddedSoundCount = " + std::to_string(sounds.size()) + ";\n";
  return s;
}

bool WriteSkin(const Skin& skin, const std::string& skinsDir, const std::string& hallRoot,
               const std::string& embeddedSource, std::vector<std::string>& errors) {
  const size_t before = errors.size();
  std::string listing;
  if (!skinsDir.empty()) {
    for (const auto& [pack, files] : skin.packs) {
      std::vector<packer::PackSource> sources;
      listing += pack + ".cvr\n";
      for (const SkinFile& f : files) {
        sources.push_back({f.fileName, f.bytes});
        listing += "\t" + plat::GbkToUtf8(f.fileName) + "\n";
      }
      std::vector<uint8_t> image;
      std::string error;
      if (!packer::BuildPack(std::move(sources), image, error)) {
        errors.push_back("pack " + pack + ": " + error);
        continue;
      }
      WriteNative(JoinNative(skinsDir, pack + ".cvr"), image, errors);
    }
    for (const SkinFile& f : skin.skinsFiles) {
      listing += f.fileName + "\n";
      WritePng(JoinNative(skinsDir, f.fileName), f, errors);
    }
    WriteNative(JoinNative(skinsDir, "names.txt"), std::vector<uint8_t>(listing.begin(), listing.end()), errors);
  }
  if (!hallRoot.empty())
    for (const SkinFile& f : skin.hallFiles) {
      const std::string path = JoinNative(hallRoot, f.fileName);
      if (f.png.empty()) WriteNative(path, f.bytes, errors);
      else WritePng(path, f, errors);
    }
  if (!embeddedSource.empty()) {
    const std::string text = EmbeddedSoundSource(skin.embeddedSounds);
    auto old = plat::ReadFileBytes(embeddedSource, 64u << 20);
    if (!old || std::string(old->begin(), old->end()) != text)
      WriteNative(embeddedSource, std::vector<uint8_t>(text.begin(), text.end()), errors);
  }
  return errors.size() == before;
}

}  // namespace skin
