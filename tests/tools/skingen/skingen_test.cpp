/*
 * Follows the skin generator through its stages: sheet text is parsed into entries, single entries
 * are rendered to image or sound bytes, and BuildSkin sorts entries into packs, loose files and
 * embedded sounds. Rendered pictures are decoded again and sampled at chosen pixels, so the tests
 * do not depend on exact file bytes. The two GeneratedSkin tests instead read a skin that must
 * already lie under VONU_SKIN_DIR, and compare it with the sheets and with the program's cursor
 * table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "engine/core/image_types.h"
#include "engine/media/pps.h"
#include "engine/media/resource_module.h"
#include "platform/audio.h"
#include "platform/cursor.h"
#include "platform/image_codec.h"
#include "platform/files.h"
#include "platform/text.h"
#include "tools/skingen/skin_generator.h"
#include "tools/skingen/skin_sheet.h"

namespace {

using skin::ParseSheet;
using skin::SheetEntry;

// Names the sheet t.txt, which the tests look for in messages. Without errorsOut the errors are
// dropped, and only the number of entries tells that a line failed.
std::vector<SheetEntry> Parse(const std::string& text, std::vector<std::string>* errorsOut = nullptr) {
  std::vector<std::string> errors;
  auto out = ParseSheet(text, "t.txt", errors);
  if (errorsOut) *errorsOut = errors;
  return out;
}

// Owns the decoded frame and frees it only if decoding succeeded, so check ok before reading
// pixels. Keep it a local that is not copied, since the destructor releases the pixels.
struct Decoded {
  ImageFrame frame{};
  bool ok = false;
  explicit Decoded(const std::vector<uint8_t>& bytes) { ok = PpsDecode(bytes.data(), bytes.size(), frame) > 0; }
  ~Decoded() {
    if (ok) PpsFreeImage(frame);
  }
  // Frames are stacked downwards in one buffer. In a 72x26 picture, pixel (4, 13) of frame 1 is in
  // row 26 + 13 = 39, so its index is 39 * 72 + 4 = 2812 and its byte offset 11248. The tests take
  // alpha from the top byte of the value.
  uint32_t Pixel(int f, int x, int y) const {
    const size_t i = ((static_cast<size_t>(f) * frame.height + y) * frame.width + x) * 4;
    uint32_t v;
    std::memcpy(&v, frame.pixels + i, 4);
    return v;
  }
};

TEST(SkinSheet, ReadsFieldsQuotesAndOptions) {
  auto e = Parse("# comment\n\nframe 系统信息框_确定 button 72x26 colour=#3c78c8 label=\"OK now\"\r\n"
                 "frame Snd sound ms=40\n");
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].pack, "frame");
  EXPECT_EQ(e[0].name, "系统信息框_确定");
  EXPECT_EQ(e[0].kind, "button");
  EXPECT_EQ(e[0].width, 72);
  EXPECT_EQ(e[0].height, 26);
  EXPECT_EQ(e[0].Option("label"), "OK now");
  EXPECT_EQ(e[0].line, 3);
  EXPECT_EQ(e[1].IntOption("ms", 0), 40);
  // A sound needs no size, and its width stays 0.
  EXPECT_EQ(e[1].width, 0);
}

TEST(SkinSheet, BadLinesAreReportedWithTheirPlaceAndSkipped) {
  const struct {
    const char* line;
    const char* why;
  } cases[] = {
      {"frame a picture", "needs a size"},
      {"frame a picture 0x10", "needs a size"},
      {"frame a picture 10x", "needs a size"},
      {"frame a picture 5000x10", "needs a size"},
      {"frame a wobble 10x10", "unknown kind"},
      {"frame a picture 10x10 label=\"open", "unclosed quote"},
      {"frame a picture 10x10 loose", "key=value"},
      {"frame a", "expected <pack> <name> <kind>"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> errors;
    auto e = Parse(std::string("frame ok picture 4x4\n") + c.line + "\n", &errors);
    EXPECT_EQ(e.size(), 1u) << c.line;
    ASSERT_EQ(errors.size(), 1u) << c.line;
    EXPECT_NE(errors[0].find("t.txt:2"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.why), std::string::npos) << errors[0];
  }
}

TEST(SkinRender, ButtonsHaveFourLooksAtTheirSize) {
  auto e = Parse("frame b button 72x26 colour=#3c78c8 label=确定\n");
  ASSERT_EQ(e.size(), 1u);
  std::string error;
  Decoded d(skin::RenderEntry(e[0], ".pps", &error));
  ASSERT_TRUE(d.ok) << error;
  EXPECT_EQ(d.frame.width, 72);
  EXPECT_EQ(d.frame.height, 26);
  EXPECT_EQ(d.frame.frameCount, 4);
  // Normal, hover, pressed and disabled differ at the face's centre row.
  std::set<uint32_t> looks;
  // Row 13 is half of the height of 26, and x = 4 is close to the left edge. The set drops equal
  // colours, so a size of 4 means that no two looks match.
  for (int f = 0; f < 4; ++f) looks.insert(d.Pixel(f, 4, 13));
  EXPECT_EQ(looks.size(), 4u);
}

TEST(SkinRender, LabelsAreDrawnInTheCjkFace) {
  auto labelled = Parse("frame b picture 80x30 colour=#808080 label=同意\n");
  // A label of "-" draws no text. The two lines are otherwise alike, so the differing pixels come
  // from the label.
  auto plain = Parse("frame b picture 80x30 colour=#808080 label=-\n");
  std::string error;
  Decoded a(skin::RenderEntry(labelled[0], ".pps", &error)), b(skin::RenderEntry(plain[0], ".pps", &error));
  ASSERT_TRUE(a.ok && b.ok);
  int differing = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 80; ++x) differing += a.Pixel(0, x, y) != b.Pixel(0, x, y);
  EXPECT_GT(differing, 40);
}

TEST(SkinRender, FrameTemplatesHaveAHoleAndAClientPicture) {
  // With these borders the hole covers x 6 to 89 and y 28 to 89. The samples below lie inside it,
  // in the borders, and on row 27, right at its upper edge.
  auto e = Parse("frame t frame 96x96 top=28 side=6 bottom=6\n");
  std::string error;
  Decoded d(skin::RenderEntry(e[0], ".pps", &error));
  ASSERT_TRUE(d.ok) << error;
  EXPECT_EQ(d.frame.frameCount, 2);
  EXPECT_EQ(d.Pixel(0, 48, 60) >> 24, 0u);     // the hole
  EXPECT_EQ(d.Pixel(0, 48, 10) >> 24, 255u);   // the title band
  EXPECT_EQ(d.Pixel(0, 2, 60) >> 24, 255u);    // the left border
  EXPECT_EQ(d.Pixel(0, 48, 27) >> 24, 255u);   // the band's last row
  EXPECT_EQ(d.Pixel(1, 48, 60) >> 24, 255u);   // the client picture
}

TEST(SkinRender, SoundsAreCompleteWaveFilesOfTheirLength) {
  for (const char* shape : {"beep", "chirp", "chime", "click", "noise"}) {
    auto e = Parse(std::string("frame s sound ms=250 shape=") + shape + "\n");
    std::string error;
    auto bytes = skin::RenderEntry(e[0], ".wav", &error);
    // A plain wave header takes 44 bytes, so a larger file also holds samples.
    ASSERT_GT(bytes.size(), 44u) << shape;
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 8, "WAVE", 4), 0);
    EXPECT_EQ(plat::WavDurationMs(bytes.data(), bytes.size()), 250u) << shape;
  }
}

TEST(SkinBuild, FirstLineWinsAndFallbacksYield) {
  std::vector<std::string> errors;
  auto entries = Parse(
      "frame a picture 10x10 fallback=1\n"
      "frame a picture 20x20\n"
      "frame a picture 30x30\n"
      "frame b picture 40x40 fallback=1\n"
      "other a picture 50x50\n");
  // Lines compete by pack and name. The firm 20x20 line replaces the fallback silently, the 30x30
  // line is dropped with a warning rather than an error, and "a" in the other pack does not clash.
  skin::Skin s = skin::BuildSkin(entries, errors);
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(s.packs["frame"].size(), 2u);
  Decoded a(s.packs["frame"][0].bytes), b(s.packs["frame"][1].bytes);
  ASSERT_TRUE(a.ok && b.ok);
  EXPECT_EQ(a.frame.width, 20);  // the firm line, not the fallback before it
  EXPECT_EQ(b.frame.width, 40);  // a fallback alone stands
  EXPECT_EQ(s.packs["other"].size(), 1u);
  ASSERT_EQ(s.warnings.size(), 1u);
  EXPECT_NE(s.warnings[0].find("t.txt:3"), std::string::npos);
}

TEST(SkinBuild, HallFilesAndEmbeddedSoundsAreChecked) {
  std::vector<std::string> errors;
  auto entries = Parse(
      "@hall Share/Image/Character/0/32x32.png icon 32x32\n"
      "@hall ../escape.png icon 32x32\n"
      "@embedded 29010 sound\n"
      "@embedded abc sound\n"
      "@embedded 29011 picture 4x4\n"
      "@nowhere x picture 4x4\n"
      "frame a/b picture 4x4\n");
  // Two of the seven lines pass. The five errors are the path that leaves its folder, the id that
  // is no number, the picture given as an embedded sound, the unknown target and the name with a
  // slash.
  skin::Skin s = skin::BuildSkin(entries, errors);
  EXPECT_EQ(s.hallFiles.size(), 1u);
  EXPECT_EQ(s.hallFiles[0].pngWidth, 32);
  EXPECT_EQ(s.embeddedSounds.size(), 1u);
  EXPECT_EQ(errors.size(), 5u);
  // The refused "a/b" line must not leave an empty "frame" pack behind.
  EXPECT_TRUE(s.packs.empty());
}

TEST(SkinBuild, LooseSkinFilesArePicturesWrittenAsPngWithoutAFolder) {
  std::vector<std::string> errors;
  auto entries = Parse(
      "@skins cursor_arrow.png cursor 32x32 shape=arrow\n"
      "@skins cursor_hand.png cursor 32x32 shape=hand\n"
      "@skins sub/c.png cursor 32x32\n"
      "@skins ../c.png cursor 32x32\n"
      "@skins c.pps cursor 32x32\n"
      "@skins c.png sound\n");
  // The first two lines pass; the other four fail for a subfolder, a parent path, an extension
  // other than .png, and a sound.
  skin::Skin s = skin::BuildSkin(entries, errors);
  ASSERT_EQ(s.skinsFiles.size(), 2u);
  EXPECT_EQ(errors.size(), 4u);
  EXPECT_TRUE(s.packs.empty());
  // The arrow's tip and the hand's finger tip are where the program puts
  // their hot spots; the ground around them is clear.
  const skin::SkinFile& arrow = s.skinsFiles[0];
  const skin::SkinFile& hand = s.skinsFiles[1];
  EXPECT_EQ(arrow.pngWidth, 32);
  EXPECT_EQ(arrow.pngHeight, 32);
  // The png member is indexed by pixel, not as encoded file bytes, with alpha in the top eight
  // bits.
  auto alpha = [](const skin::SkinFile& f, int x, int y) { return f.png[static_cast<size_t>(y * f.pngWidth + x)] >> 24; };
  EXPECT_EQ(alpha(arrow, 0, 0), 255u);
  EXPECT_EQ(alpha(arrow, 31, 0), 0u);
  EXPECT_EQ(alpha(hand, 5, 0), 255u);
  EXPECT_EQ(alpha(hand, 0, 0), 0u);
  EXPECT_EQ(alpha(hand, 31, 31), 0u);
}

// The skin the build wrote: every firm line of every sheet is in a pack,
// and the program's embedded sounds are all there.
TEST(GeneratedSkin, EveryNameOfTheSheetsIsInItsPack) {
  std::vector<std::string> errors;
  std::vector<SheetEntry> entries;
  std::error_code ec;
  // With an error code passed in, a missing folder gives no items instead of an exception. The
  // embedded ids are then absent too, so the last loop fails the test.
  for (const auto& item : std::filesystem::directory_iterator(SKINGEN_SHEETS, ec)) {
    auto bytes = plat::ReadFileBytes(item.path().string());
    ASSERT_TRUE(bytes);
    auto e = ParseSheet(std::string(bytes->begin(), bytes->end()), item.path().filename().string(), errors);
    entries.insert(entries.end(), e.begin(), e.end());
  }
  // The message is evaluated only when the check fails, so errors[0] is not read from an empty
  // list.
  EXPECT_TRUE(errors.empty()) << errors[0];
  ResourceModule resources;
  std::set<int> embedded;
  for (const SheetEntry& e : entries) {
    if (e.pack == "@embedded") {
      embedded.insert(std::atoi(e.name.c_str()));
      continue;
    }
    // Other targets starting with '@' are not packs, so there is no .cvr to open for them.
    if (e.pack[0] == '@') continue;
    // The result is not checked here; if a pack does not open, its entries show up in the Exists
    // check.
    resources.OpenPack(plat::Utf8ToGbk(std::string(VONU_SKIN_DIR) + "/" + e.pack + ".cvr"));
    // Sheets are UTF-8 but keys are GBK. The suffix follows the kind, not a file extension: a
    // button and a cursor both end in .imge.
    const std::string key =
        plat::Utf8ToGbk(e.name) + (e.kind == "sound" ? ".sound" : e.kind == "text" ? ".text" : ".imge");
    EXPECT_TRUE(resources.Exists(MakeResourceKey(key))) << e.Where() << " " << e.name;
  }
  for (int id = 29010; id <= 29015; ++id) EXPECT_TRUE(embedded.count(id)) << id;
}

// Every cursor resource of the program has its picture in the skins
// folder, with its hot spot on the drawn shape.
TEST(GeneratedSkin, EveryCursorOfTheProgramIsAPictureOfTheSkinsFolder) {
  for (const auto& [id, cursor] : plat::CursorResources()) {
    SCOPED_TRACE(id);
    const std::string prefix = "skins\\";
    // The table writes paths with a backslash. The six characters of the prefix are cut off and
    // the rest is looked up under VONU_SKIN_DIR.
    ASSERT_EQ(cursor.file.compare(0, prefix.size(), prefix), 0) << cursor.file;
    auto bytes = plat::ReadFileBytes(std::string(VONU_SKIN_DIR) + "/" + cursor.file.substr(prefix.size()));
    ASSERT_TRUE(bytes) << cursor.file;
    plat::DecodedImage image;
    std::string why;
    ASSERT_TRUE(plat::DecodeImageBytes(bytes->data(), bytes->size(), plat::ImageFormat::kPng, image, why)) << why;
    // These bounds come first because the hot spot is used as an index into the pixels below.
    ASSERT_LT(cursor.hotX, static_cast<int>(image.width));
    ASSERT_LT(cursor.hotY, static_cast<int>(image.height));
    // Byte 3 of a BGRA pixel is its alpha; any value above 0 counts, so a soft edge is enough.
    EXPECT_GT(image.bgra[(static_cast<size_t>(cursor.hotY) * image.width + cursor.hotX) * 4 + 3], 0) << "on the shape";
  }
}

}  // namespace
