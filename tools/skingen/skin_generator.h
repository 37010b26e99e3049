#pragma once
// Draws and synthesises every resource of the sheets and writes the default
// skin: one ".cvr" pack per pack name in the skins folder, the files under
// the hall root, and a C++ source with the program's embedded sounds.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/skingen/skin_sheet.h"

namespace skin {

struct SkinFile {
  std::string fileName;  // GBK, with its extension
  std::vector<uint8_t> bytes;
  std::string where;     // sheet:line
  // Hall pictures written as PNG: the pixels (0xAARRGGBB) instead of bytes.
  std::vector<uint32_t> png;
  int pngWidth = 0, pngHeight = 0;
};

struct Skin {
  std::map<std::string, std::vector<SkinFile>> packs;  // by pack name (UTF-8)
  std::vector<SkinFile> hallFiles;                     // fileName: GBK relative path
  std::vector<SkinFile> skinsFiles;                    // loose files of the skins folder (PNG)
  std::map<int, std::vector<uint8_t>> embeddedSounds;  // id -> WAVE file
  std::vector<std::string> warnings;
};

// The bytes and file extension (".pps", ".png", ".wav") of one entry; an
// empty result with *error set when the entry cannot be drawn.
std::vector<uint8_t> RenderEntry(const SheetEntry& entry, const std::string& extension, std::string* error);

// Renders every entry. A name that appears twice in one pack keeps its first
// line (sheets are read in file-name order) and gives a warning; errors stop
// nothing but are reported.
Skin BuildSkin(const std::vector<SheetEntry>& entries, std::vector<std::string>& errors);

// Writes the packs and the loose skin files into skinsDir, the hall files under hallRoot and the
// embedded sounds' source (only when its text changed). Paths are native
// (UTF-8); empty ones are skipped. Also writes skinsDir/names.txt, a listing
// of every pack and name (UTF-8) for people and tests.
bool WriteSkin(const Skin& skin, const std::string& skinsDir, const std::string& hallRoot,
               const std::string& embeddedSource, std::vector<std::string>& errors);

// The C++ source of the embedded sound table (frame/embedded_sounds.h).
std::string EmbeddedSoundSource(const std::map<int, std::vector<uint8_t>>& sounds);

}  // namespace skin
