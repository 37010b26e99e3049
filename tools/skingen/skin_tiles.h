#pragma once
// Mahjong tile pictures of the default skin (the "tiles" kind):
//
//   look=face  (default) a strip of 48 frames: 0-8 characters, 9-17 bamboos,
//              18-26 dots, 27-33 winds and dragons, 34-41 the eight flowers,
//              42 the wild tile's draw face, 43-46 blank, 47 the back; each
//              face shows its rank and suit in the CJK font.
//   look=back  one frame: the back of a tile (hand backs, wall stacks).
//   look=plate one frame: a plain plate (shadows, the thrown tile's plate).
#include "tools/skingen/skin_picture.h"
#include "tools/skingen/skin_sheet.h"

namespace skin {

constexpr int kTileStripFrames = 48;

// The label of a face frame (UTF-8, two characters), empty for no face.
const char* TileFaceLabel(int frame);
Picture DrawTiles(const SheetEntry& e);

}  // namespace skin
