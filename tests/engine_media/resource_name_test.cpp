/*
 * Checks how a path becomes a resource key: the name and extension are split off, the extension is
 * mapped to a category, and the resulting text is hashed into several words. Names are GBK bytes,
 * so splitting and lower-casing must step over two-byte characters whole.
 */
#include "engine/media/resource_name.h"

#include <gtest/gtest.h>

namespace {

TEST(ResourceName, KeyTextsFollowTheCategoryTable) {
  struct Case {
    const char* path;
    const char* keyText;
    bool known;
  };
  const Case cases[] = {
      {"skins\\btn_ok.PNG", "btn_ok.imge", true},
      {"a.pps", "a.imge", true},
      {"x\\y\\pic.JPEG", "pic.imge", true},
      {"w.wbmp", "w.imge", true},
      {"SndThrow.wav", "SndThrow.sound", true},
      {"bg.mid", "bg.sound", true},
      {"t.sound", "t.sound", true},
      {"notes.Txt", "notes.text", true},
      {"skin.ini", "skin.ini", true},
      {"layout.cvi", "layout.ini", true},
      {"clip.rmvb", "clip.vedio", true},
      {"run.lua", "run.script", true},
      {"f.flv", "f.flash", true},
      {"page.aspx", "page.http", true},
      {"music.midi", "music.midi", false},
      {"README", "README", false},
      {"odd.XYZ", "odd.xyz", false},
      {"a.tar.gz", "a.tar.gz", false},
      {"dir.v1/plain", "plain", false},
  };
  for (const Case& c : cases) {
    // GetResourceCategory appends to name in place: "btn_ok" with ".png" becomes "btn_ok.imge". An
    // unknown extension is appended in lower case and gives false, as with "odd.xyz".
    std::string name = ResourceFileName(c.path);
    EXPECT_EQ(GetResourceCategory(name, ResourceFileExtension(c.path)), c.known) << c.path;
    EXPECT_EQ(name, c.keyText) << c.path;
    EXPECT_EQ(ResourceKeyText(c.path), c.keyText) << c.path;
  }
  EXPECT_EQ(ResourceKeyText("skins\\a.png", "alias"), "alias.imge");
}

TEST(ResourceName, CaseOfTheNameCountsButNotOfTheExtension) {
  EXPECT_NE(MakeResourceKey(ResourceKeyText("Btn.png")), MakeResourceKey(ResourceKeyText("btn.png")));
  EXPECT_EQ(MakeResourceKey(ResourceKeyText("btn.PNG")), MakeResourceKey(ResourceKeyText("btn.png")));
}

TEST(ResourceName, GbkNamesSplitOnlyAtRealSeparators) {
  // "\x81\x5C" is one two-byte character whose second byte is a backslash.
  EXPECT_EQ(ResourceFileName("skins\\\x81\x5C.png"), "\x81\x5C");
  EXPECT_EQ(ResourceFileName("\x81\x5C\\b.png"), "b");
  // The name starts at offset 2, after the real backslash at 1; the 0x5C at offset 3 belongs to a
  // character.
  EXPECT_EQ(ResourceFileNameStart("a\\\x81\x5C"), 2u);
  // Upper-case ASCII after a lead byte is the character's second byte.
  EXPECT_EQ(ResourceFileExtension("a.\x81Z"), ".\x81Z");
  EXPECT_EQ(ResourceFileExtension("a.PnG"), ".png");
}

// Signed, the byte 0xD7 counts as -41, not 215, so changing the char type would change keys of
// non-ASCII names.
TEST(ResourceName, BytesAboveSevenFCountSignedInTwoHashes) {
  // "资源.imge" in GBK; expected words computed independently.
  ResourceKey k = MakeResourceKey("\xD7\xCA\xD4\xB4.imge");
  EXPECT_EQ(k.rs, 1285757313u);
  EXPECT_EQ(k.js, 681729621u);
  EXPECT_EQ(k.x31, 2175901085u);
  EXPECT_EQ(ResourceExtensionHash("x.PNG"), HashRS(".png"));
}

}  // namespace
