// The tiles kind of the skin generator: a 48-frame face strip whose faces
// carry their rank and suit, a back frame, and one-frame backs and plates.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tools/skingen/skin_sheet.h"
#include "tools/skingen/skin_tiles.h"

namespace {

skin::SheetEntry Entry(const std::string& line) {
  std::vector<std::string> errors;
  auto entries = skin::ParseSheet(line + "\n", "t.txt", errors);
  EXPECT_TRUE(errors.empty());
  return entries.empty() ? skin::SheetEntry{} : entries[0];
}

int Differing(const skin::Picture& p, int fa, int fb) {
  int n = 0;
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) n += p.Get(fa, x, y) != p.Get(fb, x, y);
  return n;
}

TEST(SkinTiles, FaceStripHasEveryKindAndTheBack) {
  const skin::Picture p = skin::DrawTiles(Entry("common 1366_largecard tiles 58x86"));
  ASSERT_EQ(p.Frames(), skin::kTileStripFrames);
  EXPECT_EQ(p.Width(), 58);
  EXPECT_EQ(p.Height(), 86);
  // Faces of one suit differ by their rank, suits by their suit character.
  EXPECT_GT(Differing(p, 0, 1), 20);
  EXPECT_GT(Differing(p, 0, 9), 20);
  EXPECT_GT(Differing(p, 27, 34), 20);
  // The back is no face; the blank frames are plain plates.
  EXPECT_GT(Differing(p, 47, 43), 500);
  EXPECT_EQ(Differing(p, 43, 46), 0);
  struct Label {
    int frame;
    const char* utf8;
  };
  const Label labels[] = {{0, "一万"}, {13, "五条"}, {26, "九筒"}, {27, "东风"},
                          {33, "白板"}, {34, "春"},   {41, "菊"},   {42, "财神"}, {43, ""}};
  for (const Label& l : labels) EXPECT_STREQ(skin::TileFaceLabel(l.frame), l.utf8) << l.frame;
}

TEST(SkinTiles, BacksAndPlatesAreOneFrame) {
  const skin::Picture back = skin::DrawTiles(Entry("common wa2_deal13 tiles 16x24 look=back"));
  EXPECT_EQ(back.Frames(), 1);
  EXPECT_EQ(back.Width(), 16);
  const skin::Picture plate = skin::DrawTiles(Entry("common shadow tiles 60x12 look=plate colour=#101010"));
  EXPECT_EQ(plate.Frames(), 1);
  EXPECT_EQ(plate.Get(0, 30, 6) & 0xFFFFFF, 0x101010u);
}

}  // namespace
