// skingen: draws and synthesises the default skin from the sheet files.
//
//   skingen --sheets DIR [--skins DIR] [--hall DIR] [--embedded FILE.cpp] [--check]
//
// HOW TO ADD NAMES: do not edit this program. Add a line to a sheet in
// tools/skingen/sheets/ (one sheet per area, e.g. sheets/replay.txt; a new
// sheet is picked up when cmake runs again). Each line is one resource:
//
//   <pack> <name> <kind> [<width>x<height>] [key=value ...]
//
//   pack    the pack file without ".cvr" as the program opens it from
//           "skins" (frame, common, gameresult, 聊天框资源包, replay, ...);
//           "@hall" for a file under the hall root (name = relative path
//           with extension, .png or .pps); "@skins" for a loose PNG of
//           the skins folder itself (name = its file name, cursor_hand.png);
//           "@embedded" for a built-in sound of the program (name = its id).
//   name    the resource name exactly as the code asks for it (UTF-8 here,
//           GBK in the pack).
//   kind    picture    a bevelled or rounded face with its label (frames=N:
//                      still pieces or states, drawn alike)
//           button     frames normal, hover, pressed, disabled (frames=4)
//           animation  frames=N (default 4) with delay=ms (default 120)
//           icon       a round face (frames=N animates it)
//           frame      a nine-slice board template: frame 0 the frame with a
//                      transparent hole (top= side= bottom= border sizes),
//                      frame 1 the client picture (client=#rrggbb)
//           pattern    a tileable background texture
//           glyphs     one character of chars="..." per frame (image fonts)
//           sound      a short WAVE: shape=beep|chirp|chime|click|noise ms=
//                      hz= hz2= volume=  (no size)
//           text       a text resource, text="..." (no size; GBK in the pack,
//                      found as <name>.text)
//   options colour=#rrggbb (face), text=#rrggbb (label), label="..." (the
//           name by default; label=- for none), font=N (label size),
//           labelbox=l,t,r,b (the label's rectangle; the whole picture by
//           default), label2= labelbox2= label3= labelbox3= (more labels),
//           shape=box|bevel|sunken|flat|ellipse|grip (grip: three ridges
//           across the middle of a clear ground), frames=N, delay=ms,
//           alpha=0..255, hot=x,y (pps hot spot), fallback=1 (a guess that
//           yields to any other line naming the same pack and name),
//           mark="..." (button: drawn on the pressed frame only, which is
//           also the checked look of a check box; markhover=1 draws it
//           paler on the hover frame, a two-state switch's "on" frame),
//           shades=a,b,... (button:
//           one frame per value, each face that light: a list row's
//           stripes, hover and selection).
//
// A size matters when a layout depends on it: take it from the screen's
// description. The same name twice in one pack keeps the first line (sheets
// are read in file-name order) and prints a warning.
//
// Output: <skins>/<pack>.cvr for each pack, the loose files of "@skins" and
// <skins>/names.txt (every name), the hall files under <hall>, and the embedded sounds' C++ table.
// --check only parses and draws (no output) and fails on any error.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tools/skingen/skin_generator.h"
#include "tools/skingen/skin_sheet.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: skingen --sheets DIR [--skins DIR] [--hall DIR] [--embedded FILE.cpp] [--check]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string sheets, skins, hall, embedded;
  bool checkOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    if (a == "--sheets" ? !value(sheets)
        : a == "--skins" ? !value(skins)
        : a == "--hall" ? !value(hall)
        : a == "--embedded" ? !value(embedded)
        : a == "--check" ? (checkOnly = true, false)
                         : true)
      return Usage();
  }
  if (sheets.empty()) return Usage();

  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& item : std::filesystem::directory_iterator(sheets, ec))
    if (item.is_regular_file() && item.path().extension() == ".txt") files.push_back(item.path().string());
  if (ec) {
    std::fprintf(stderr, "skingen: cannot read %s: %s\n", sheets.c_str(), ec.message().c_str());
    return 1;
  }
  std::sort(files.begin(), files.end());

  std::vector<std::string> errors;
  std::vector<skin::SheetEntry> entries;
  for (const std::string& f : files) {
    auto bytes = plat::ReadFileBytes(f, 16u << 20);
    if (!bytes) {
      errors.push_back("cannot read " + f);
      continue;
    }
    const std::string name = std::filesystem::path(f).filename().string();
    auto parsed = skin::ParseSheet(std::string(bytes->begin(), bytes->end()), name, errors);
    entries.insert(entries.end(), parsed.begin(), parsed.end());
  }
  skin::Skin result = skin::BuildSkin(entries, errors);
  for (const std::string& w : result.warnings) std::fprintf(stderr, "skingen: warning: %s\n", w.c_str());
  if (!checkOnly) skin::WriteSkin(result, skins, hall, embedded, errors);
  for (const std::string& e : errors) std::fprintf(stderr, "skingen: %s\n", e.c_str());
  if (!errors.empty()) return 1;
  size_t count = result.hallFiles.size() + result.embeddedSounds.size();
  for (const auto& [pack, list] : result.packs) count += list.size();
  std::printf("skingen: %zu resources in %zu packs from %zu sheets\n", count, result.packs.size(), files.size());
  return 0;
}
