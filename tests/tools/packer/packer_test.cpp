/*
 * Writes small source folders, has the packer turn them into packs, and reads the result back
 * through ResourceModule and through the packer's own listing, so the writer and both readers are
 * held to one format. One test builds its pack in memory and alters the bytes before listing it.
 * The last test needs a pack and a command made beforehand, whose paths come from SAMPLE_PACK_PATH
 * and CVRPACK_PATH.
 */
#include "tools/packer/packer_lib.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "engine/media/resource_module.h"
#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

std::string Data(ResourceModule& m, const char* keyText) {
  const uint8_t* p = m.GetData(MakeResourceKey(keyText));
  const ResourceEntry* e = m.Find(MakeResourceKey(keyText));
  return p && e ? std::string(reinterpret_cast<const char*>(p), e->length) : "<none>";
}

// The command goes through the shell, so callers can redirect stderr; only stdout is collected.
// The status is pclose's raw wait status, and it stays untouched when popen fails.
std::string RunCommand(const std::string& command, int* status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
  *status = pclose(p);
  return out;
}

class PackerTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testenv::MakeTempDir("packsrc"); }
  void Put(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(plat::WriteFileBytes(dir_ + "/" + name, bytes.data(), bytes.size()));
  }
  std::string dir_;
};

TEST_F(PackerTest, WrittenPacksLoadInTheResourceModule) {
  Put("btn_ok.PNG", "png bytes");
  // The explicit length of 10 (4 + 2 + 4) keeps the two zero bytes; without it the string would
  // end at "RIFF".
  Put("SndThrow.wav", std::string("RIFF\0\0WAVE", 10));
  Put("\xE8\xB5\x84\xE6\xBA\x90.pps", "pps");  // "资源.pps" on disk (UTF-8)
  Put("README", "no extension");
  Put("empty.txt", "");
  Put(".hidden", "skipped");
  plat::MakeDirectories(dir_ + "/sub");
  ASSERT_TRUE(plat::WriteFileBytes(dir_ + "/sub/deep.png", "d", 1));
  // Nothing here creates the "made" folder, so success needs the packer to create the output's
  // parent.
  std::string out = testenv::MakeTempDir("packout") + "/made/skin.cvr";
  std::string error;
  ASSERT_TRUE(packer::WritePackFromFolder(out, dir_, error)) << error;

  ResourceModule m;
  // Six files lie in the top folder and one in sub; the dot file and the nested one are left out,
  // which leaves 5.
  EXPECT_EQ(m.OpenPack(out), 5);
  EXPECT_EQ(Data(m, "btn_ok.imge"), "png bytes");
  EXPECT_EQ(Data(m, "SndThrow.sound"), std::string("RIFF\0\0WAVE", 10));
  EXPECT_EQ(Data(m, "\xD7\xCA\xD4\xB4.imge"), "pps");  // the key text is GBK
  EXPECT_EQ(Data(m, "README"), "no extension");
  EXPECT_EQ(Data(m, "empty.text"), "");
  EXPECT_EQ(m.Find(MakeResourceKey("btn_ok.imge"))->extensionHash, HashRS(".png"));
  EXPECT_EQ(m.Find(MakeResourceKey("README"))->extensionHash, 0u);
  EXPECT_FALSE(m.Exists(MakeResourceKey("deep.imge")));
  EXPECT_FALSE(m.Exists(MakeResourceKey(".hidden")));

  auto image = plat::ReadFileBytes(out);
  ASSERT_TRUE(image);
  std::vector<packer::PackListing> list;
  ASSERT_TRUE(packer::ListPack(*image, list, error)) << error;
  std::vector<std::string> lines;
  for (const auto& e : list) lines.push_back(packer::FormatListing(e));
  // Records follow the byte order of the GBK names.
  EXPECT_EQ(lines, (std::vector<std::string>{"README\t\t12", "SndThrow.sound\t.wav\t10",
                                             "btn_ok.imge\t.png\t9", "empty.text\t.txt\t0",
                                             "\xE8\xB5\x84\xE6\xBA\x90.imge\t.pps\t3"}));
}

TEST_F(PackerTest, FoldersThatCannotBePackedAreRefused) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    const char* error;
  };
  const Case cases[] = {
      {"empty folder", {}, "no files"},
      {"two files of one key", {{"a.png", "1"}, {"a.bmp", "2"}}, "same key a.imge"},
      {"name outside GBK", {{"\xF0\x9F\x98\x80.png", "1"}}, "outside GBK"},
  };
  // Each error text is a fragment to find in the message. A refusal must also leave no output file
  // behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = testenv::MakeTempDir("packbad");
    for (const auto& [name, bytes] : c.files)
      ASSERT_TRUE(plat::WriteFileBytes(dir + "/" + name, bytes.data(), bytes.size()));
    std::string out = dir + ".cvr", error;
    EXPECT_FALSE(packer::WritePackFromFolder(out, dir, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_FALSE(plat::FileExists(out));
  }
  std::string error;
  EXPECT_FALSE(packer::WritePackFromFolder(dir_ + ".cvr", dir_ + "/missing", error));
}

TEST_F(PackerTest, PacksWithoutNamesListTheirHashes) {
  std::vector<uint8_t> pack;
  std::string error;
  ASSERT_TRUE(packer::BuildPack({{"a.png", {'x'}}}, pack, error));
  // Clears eight bytes at offset 200, after which the listing has no name to show and falls back
  // to hashes.
  std::memset(&pack[176 + 24], 0, 8);  // another writer's records
  std::vector<packer::PackListing> list;
  ASSERT_TRUE(packer::ListPack(pack, list, error));
  ResourceKey k = MakeResourceKey("a.imge");
  char want[80];
  // The three hashes of the key replace the name, the extension's hash replaces the extension, and
  // the final 1 is the data length.
  std::snprintf(want, sizeof(want), "#%08x:%08x:%08x\t#%08x\t1", k.rs, k.js, k.x31, HashRS(".png"));
  EXPECT_EQ(packer::FormatListing(list.at(0)), want);
  EXPECT_FALSE(packer::ListPack(std::vector<uint8_t>(10), list, error));
}

TEST(PackerBuildStep, PackMadeAtBuildTimeLoadsAndLists) {
  ResourceModule m;
  EXPECT_EQ(m.OpenPack(SAMPLE_PACK_PATH), 3);
  EXPECT_EQ(Data(m, "readme.text"), "hello pack\n");
  EXPECT_EQ(Data(m, "btn_ok.imge"), "BMPISH");
  EXPECT_EQ(Data(m, "SndThrow.sound"), "RIFF....WAVE");

  int status = -1;
  std::string listing = RunCommand(std::string(CVRPACK_PATH) + " --list " + SAMPLE_PACK_PATH, &status);
  EXPECT_EQ(status, 0);
  // The last column is the byte count of the strings checked above: 12, 6 and 11.
  EXPECT_EQ(listing, "SndThrow.sound\t.wav\t12\nbtn_ok.imge\t.png\t6\nreadme.text\t.txt\t11\n");
  RunCommand(std::string(CVRPACK_PATH) + " --list /nonexistent 2>/dev/null", &status);
  EXPECT_NE(status, 0);
  RunCommand(std::string(CVRPACK_PATH) + " only-one-argument 2>/dev/null", &status);
  EXPECT_NE(status, 0);
}

}  // namespace
