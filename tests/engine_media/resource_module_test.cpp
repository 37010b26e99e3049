/*
 * Drives a resource registry through real files in a temporary folder and through pack images
 * built in memory. Loose files, packs and memory blocks are registered under a key derived from
 * the file name, and the bytes are then read back by that key through GetData or LoadEntry.
 * Loading is separate from registering, so several tests release, cut or rewrite data between the
 * two steps to see what is remembered and what is read again. Modules given to a GameCore belong
 * to it from then on, even when it refuses them.
 */
#include "engine/media/resource_module.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <memory>

#include "engine/core/engine_log.h"
#include "engine/core/game_core.h"
#include "engine/media/resource_name.h"
#include "platform/files.h"
#include "platform/text.h"
#include "tests/engine_media/pack_test_builder.h"
#include "tests/support/test_env.h"

namespace {

// Reads up to the first zero byte, so it relies on the terminator that follows the loaded data. A
// null result becomes "<null>", which makes a failed load show up as a plain mismatch.
std::string Bytes(const uint8_t* p) { return p ? std::string(reinterpret_cast<const char*>(p)) : "<null>"; }

// Copies the terminator as well, because Bytes needs it. For "memory" that makes 7 bytes, while
// the test registers a length of 6.
uint8_t* Block(const std::string& s) {
  uint8_t* b = new uint8_t[s.size() + 1];
  std::memcpy(b, s.c_str(), s.size() + 1);
  return b;
}

class ResourceModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testenv::MakeTempDir("res"); }
  // Uses EXPECT_TRUE because the ASSERT macros cannot be used in a function that returns a value.
  // Writing the same name twice replaces the content, which the reload test depends on.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir_ + "/" + name;
    EXPECT_TRUE(plat::WriteFileBytes(path, bytes.data(), bytes.size()));
    return path;
  }
  std::string WritePack(const std::string& name, const std::vector<packtest::Item>& items) {
    auto bytes = packtest::Build(items);
    return Write(name, std::string(bytes.begin(), bytes.end()));
  }
  std::string DailyLog() { return testenv::ReadFile(DailyLogPath()); }

  std::string dir_;
  ResourceModule m_;
  // The key that both a.png and a.bmp map to: the extension is replaced by its category before
  // hashing.
  const ResourceKey a_ = MakeResourceKey("a.imge");
};

// Which registration wins for one key, whatever the order.
TEST_F(ResourceModuleTest, PrecedenceOfLooseFilesPacksAndMemoryBlocks) {
  enum Op { kLoose, kLooseBmp, kPack1, kPack2, kMemory, kImage };
  struct Case {
    const char* name;
    std::vector<Op> ops;
    const char* wins;
  };
  const Case cases[] = {
      {"loose before a pack stays", {kLoose, kPack1}, "loose"},
      {"loose after a pack replaces it", {kPack1, kLoose}, "loose"},
      {"first pack wins", {kPack1, kPack2}, "pack1"},
      {"first record of a key wins", {kPack2}, "pack2"},
      {"pack image first wins over a pack", {kImage, kPack1}, "image"},
      {"memory before a pack stays", {kMemory, kPack1}, "memory"},
      {"memory after a pack replaces it", {kPack1, kMemory}, "memory"},
      {"later loose replaces memory", {kMemory, kLoose}, "loose"},
      {"later memory replaces loose", {kLoose, kMemory}, "memory"},
      {"a.bmp after a.png is the one resource", {kLoose, kLooseBmp}, "bmp"},
  };
  std::string loose = Write("a.png", "loose");
  std::string bmp = Write("a.bmp", "bmp");
  std::string pack1 = WritePack("one.cvr", {{"a.imge", ".png", "pack1"}, {"b.imge", ".png", "b"}});
  // Holds the same key twice, so reading "pack2" rather than "second" shows that a later record
  // does not displace an earlier one.
  std::string pack2 = WritePack("two.cvr", {{"a.imge", ".png", "pack2"}, {"a.imge", ".png", "second"}});
  auto image = packtest::Build({{"a.imge", ".png", "image"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new module per case keeps registrations from leaking between cases; the files and the
    // image are shared.
    ResourceModule m;
    for (Op op : c.ops) {
      switch (op) {
        case kLoose: EXPECT_EQ(m.AddFile(loose), a_); break;
        case kLooseBmp: EXPECT_EQ(m.AddFile(bmp), a_); break;
        case kPack1: EXPECT_EQ(m.OpenPack(pack1), 2); break;
        case kPack2: EXPECT_EQ(m.OpenPack(pack2), 2); break;  // dropped records count
        // Nothing is written at this path. Only its name part matters, and it gives the same key
        // as the loose a.png.
        case kMemory: EXPECT_EQ(m.AddMemory("x\\a.png", Block("memory"), 6), a_); break;
        case kImage: EXPECT_EQ(m.OpenPackImage(image.data(), image.size()), 1); break;
      }
    }
    // The rule behind the table: a pack only fills keys that are still free, while a loose file or
    // memory block replaces whatever holds the key.
    EXPECT_EQ(Bytes(m.GetData(a_)), c.wins);
  }
}

TEST_F(ResourceModuleTest, ReplacingALooseFileClosesItsHandle) {
  m_.OpenPack(WritePack("p.cvr", {{"z.imge", ".png", "z"}}));
  EXPECT_EQ(m_.OpenFileCount(), 1u);  // the pack's shared handle
  m_.AddFile(Write("a.png", "png"));
  EXPECT_EQ(m_.OpenFileCount(), 2u);
  // Same key as a.png, so the count stays at 2: one handle is opened and the replaced one is
  // closed.
  m_.AddFile(Write("a.bmp", "bmp"));
  EXPECT_EQ(m_.OpenFileCount(), 2u);
  // The extension is kept apart from the key, so it tells which of the two files the entry now
  // describes.
  EXPECT_EQ(m_.Find(a_)->extensionHash, HashRS(".bmp"));
  m_.Remove(a_);
  EXPECT_EQ(m_.OpenFileCount(), 1u);
  m_.Remove(MakeResourceKey("z.imge"));
  EXPECT_EQ(m_.OpenFileCount(), 1u);  // shared pack handles stay until Shutdown
  m_.Shutdown();
  EXPECT_EQ(m_.OpenFileCount(), 0u);
}

TEST_F(ResourceModuleTest, EntriesRecordKindOffsetLengthAndExtension) {
  m_.AddFile(Write("a.png", "12345"));
  std::string pack = WritePack("p.cvr", {{"s.sound", ".wav", "wave"}});
  m_.OpenPack(pack);
  // This pointer is held across LoadEntry below, which fills in length and data in the same entry.
  const ResourceEntry* loose = m_.Find(a_);
  ASSERT_TRUE(loose);
  EXPECT_EQ(loose->kind, 0x11u);
  EXPECT_EQ(loose->length, 0u);  // measured at the first load
  ASSERT_TRUE(m_.LoadEntry(a_));
  EXPECT_EQ(loose->length, 5u);
  // One zero byte follows the 5 loaded bytes and is not counted in the length.
  EXPECT_EQ(loose->data[5], 0);
  const ResourceEntry* packed = m_.Find(MakeResourceKey("s.sound"));
  ASSERT_TRUE(packed);
  EXPECT_EQ(packed->kind, 0x21u);
  EXPECT_EQ(packed->offset, 176u + 32u);
  EXPECT_EQ(packed->length, 4u);
  EXPECT_EQ(packed->extensionHash, HashRS(".wav"));
}

TEST_F(ResourceModuleTest, ReleasedBytesAreReadAgainOnlyWhenThereIsAFile) {
  std::string path = Write("a.png", "");
  m_.AddFile(path);
  ResourceEntry* e = m_.LoadEntry(a_);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->data[0], 0);  // an empty file gives one zero byte
  // Drops the bytes but keeps the entry registered, so the next GetData has to load again.
  ResourceModule::ReleaseData(e);
  Write("a.png", "grown");  // measured again: it had no length
  EXPECT_EQ(Bytes(m_.GetData(a_)), "grown");

  auto image = packtest::Build({{"m.imge", ".png", "mem"}});
  m_.OpenPackImage(image.data(), image.size());
  ResourceKey mk = MakeResourceKey("m.imge");
  std::memset(image.data(), 0, image.size());  // the module copied the entry
  EXPECT_EQ(Bytes(m_.GetData(mk)), "mem");
  // An entry from a memory image has no file behind it, so releasing its bytes loses them for
  // good: the key still exists, but loading gives null.
  ResourceModule::ReleaseData(m_.LoadEntry(mk));
  EXPECT_TRUE(m_.Exists(mk));
  EXPECT_EQ(m_.GetData(mk), nullptr);
  EXPECT_EQ(m_.LoadEntry(mk), nullptr);
}

TEST_F(ResourceModuleTest, UnreadableBytesAreRefusedNotReturned) {
  // A record claiming 0xFFFFFFFF bytes, one past the end of the pack, and a
  // pack cut short after it was opened.
  auto bytes = packtest::Build({{"huge.imge", ".png", "h"}, {"far.imge", ".png", "f"},
                                {"cut.imge", ".png", "cccccccc"}});
  // Overwrites the length of the first record, huge.imge, after the pack has been built.
  packtest::Put32(bytes, packtest::RecordAt(0) + 16, 0xFFFFFFFF);
  std::string pack = Write("p.cvr", std::string(bytes.begin(), bytes.end()));
  // The return value counts the records in the pack, including huge.imge, which is not registered.
  EXPECT_EQ(m_.OpenPack(pack), 3);
  // far.imge is refused at registration only when it lies outside; here it
  // is inside, so cut the file after registering.
  EXPECT_TRUE(m_.Exists(MakeResourceKey("cut.imge")));
  // The 8 bytes of cut.imge end the pack, so removing 4 leaves half of them. The byte of far.imge
  // lies before the cut and stays readable.
  ASSERT_EQ(truncate(pack.c_str(), static_cast<off_t>(bytes.size() - 4)), 0);
  EXPECT_FALSE(m_.Exists(MakeResourceKey("huge.imge")));  // outside the pack at opening
  EXPECT_EQ(Bytes(m_.GetData(MakeResourceKey("far.imge"))), "f");
  EXPECT_EQ(m_.GetData(MakeResourceKey("cut.imge")), nullptr);

  // A loose file that shrinks between two loads: a short read is no data.
  std::string loose = Write("a.png", "twelve bytes");
  m_.AddFile(loose);
  // This first load fixes the length at 12. After the cut to 3 bytes the entry still asks for 12
  // and gets too few, unlike an empty file, whose length of 0 is measured again.
  ResourceModule::ReleaseData(m_.LoadEntry(a_));
  ASSERT_EQ(truncate(loose.c_str(), 3), 0);
  EXPECT_EQ(m_.GetData(a_), nullptr);
  EXPECT_NE(DailyLog().find("lie outside its file"), std::string::npos);
}

TEST_F(ResourceModuleTest, FailedPacksAreLoggedAndReported) {
  GameCore core;
  ResourceModule* m = new ResourceModule();
  ASSERT_EQ(core.LoadModule(m, 1, 1), ENGINE_OK);
  std::string missing = dir_ + "/none.cvr";
  EXPECT_EQ(m->OpenPack(missing), 0);
  // A null image has no path to report, so the log line shows 0 in its place.
  EXPECT_EQ(m->OpenPackImage(nullptr, 0), 0);
  std::string bad = Write("bad.cvr", std::string(50, 'x'));
  EXPECT_EQ(m->OpenPack(bad), 0);
  EXPECT_EQ(m->Count(), 0u);
  std::string log = DailyLog();
  EXPECT_NE(log.find("资源包" + missing + "加载失败!"), std::string::npos) << log;
  EXPECT_NE(log.find("资源包0加载失败!"), std::string::npos) << log;
  EXPECT_NE(log.find("资源包" + bad + "加载失败!"), std::string::npos) << log;
  EXPECT_NE(log.find("shorter than its header"), std::string::npos) << log;
}

TEST_F(ResourceModuleTest, MessagesReachTheRegistryThroughTheCore) {
  GameCore core;
  ResourceModule* m = new ResourceModule();
  ASSERT_EQ(core.LoadModule(m, 1, 1), ENGINE_OK);
  std::string file = Write("a.png", "x");
  std::string pack = WritePack("p.cvr", {{"p.imge", ".png", "p"}, {"q.imge", ".png", "q"}});
  auto image = packtest::Build({{"i.imge", ".png", "i"}});
  // Pointers travel as integers in the message parameters. The result is 0 even on success here,
  // so the following Exists is what proves the registration.
  EXPECT_EQ(m->OnMessage(MM_RES_ADD_FILE, reinterpret_cast<intptr_t>(file.c_str()), 0), 0);
  EXPECT_TRUE(m->Exists(a_));
  EXPECT_EQ(m->OnMessage(MM_RES_OPEN_PACK, reinterpret_cast<intptr_t>(pack.c_str()), 0), 2);
  EXPECT_EQ(m->OnMessage(MM_RES_OPEN_IMAGE, reinterpret_cast<intptr_t>(image.data()),
                         static_cast<intptr_t>(image.size())), 1);
  // The folder holds a.png and p.cvr. A scan registers both as plain files and does not open the
  // pack.
  EXPECT_EQ(m->OnMessage(MM_RES_SCAN_DIR, reinterpret_cast<intptr_t>(dir_.c_str()), 0), 2);
  // A null path is tolerated and gives 0.
  EXPECT_EQ(m->OnMessage(MM_RES_ADD_FILE, 0, 0), 0);
  EXPECT_EQ(m->OnMessage(1037, 0, 0), ENGINE_OK);
  EXPECT_EQ(m->OnMessage(1042, 0, 0), ENGINE_OK);
  // Through the core only a result of 10000 counts as handled.
  EXPECT_FALSE(core.SendMessage(MODULE_RESOURCE, MM_RES_OPEN_PACK,
                                reinterpret_cast<intptr_t>(pack.c_str()), 0));
  // This id does yield the handled result, unlike opening a pack, whose record count of 2 reads as
  // unhandled.
  EXPECT_TRUE(core.SendMessage(MODULE_RESOURCE, 1050, 0, 0));
  EXPECT_EQ(m->GetId(), 1001);
  EXPECT_STREQ(m->GetName(), "ResourceModule");
}

TEST_F(ResourceModuleTest, ScanningRegistersTheFilesOfOneFolder) {
  Write("one.png", "1");
  Write("two.wav", "2");
  // The scan must convert the name from UTF-8 to GBK before hashing, since the lookup below uses
  // the GBK bytes D7 CA D4 B4.
  Write("\xE8\xB5\x84\xE6\xBA\x90.png", "gbk");  // "资源.png" on disk (UTF-8)
  plat::MakeDirectories(dir_ + "/sub");
  plat::WriteFileBytes(dir_ + "/sub/deep.png", "d", 1);
  std::string back = dir_;
  for (char& c : back) if (c == '/') c = '\\';
  ResourceModule a, b;
  // Backslash paths work with or without a trailing separator. The count of 3 leaves out sub and
  // the file inside it.
  EXPECT_EQ(a.ScanDirectory(back), 3);
  EXPECT_EQ(b.ScanDirectory(back + "\\"), 3);
  for (ResourceModule* m : {&a, &b}) {
    EXPECT_EQ(Bytes(m->GetData(MakeResourceKey("one.imge"))), "1");
    EXPECT_EQ(Bytes(m->GetData(MakeResourceKey("two.sound"))), "2");
    EXPECT_EQ(Bytes(m->GetData(MakeResourceKey("\xD7\xCA\xD4\xB4.imge"))), "gbk");
    EXPECT_FALSE(m->Exists(MakeResourceKey("deep.imge")));
  }
  EXPECT_EQ(a.ScanDirectory(dir_ + "/missing"), 0);
}

TEST_F(ResourceModuleTest, RelativePathsLieInTheProgramFolder) {
  ASSERT_TRUE(plat::MakeDirectories(plat::ProgramPath("skins")));
  auto bytes = packtest::Build({{"rel.imge", ".png", "rel"}});
  // Written through the full program path but opened below by a relative one with a backslash, so
  // both must resolve to the same file.
  ASSERT_TRUE(plat::WriteFileBytes(plat::ProgramPath("skins/rel.cvr"), bytes.data(), bytes.size()));
  ASSERT_TRUE(plat::WriteFileBytes(plat::ProgramPath("skins/loose.png"), "L", 1));
  EXPECT_EQ(m_.OpenPack("skins\\rel.cvr"), 1);
  EXPECT_EQ(Bytes(m_.GetData(MakeResourceKey("rel.imge"))), "rel");
  EXPECT_EQ(m_.AddFile("skins\\loose.png"), MakeResourceKey("loose.imge"));
}

TEST_F(ResourceModuleTest, MissingFilesRegisterNothing) {
  EXPECT_EQ(m_.AddFile(dir_ + "/none.png"), ResourceKey{});
  // A folder with an image extension must not pass for a file.
  plat::MakeDirectories(dir_ + "/folder.png");
  EXPECT_EQ(m_.AddFile(dir_ + "/folder.png"), ResourceKey{});
  EXPECT_EQ(m_.Count(), 0u);
  EXPECT_FALSE(m_.Exists(a_));
  EXPECT_EQ(m_.GetData(a_), nullptr);
  EXPECT_EQ(m_.LoadEntry(a_), nullptr);
  // The alias replaces the name only; the category still comes from the .png of the real path.
  m_.AddFile(Write("a.png", "x"), "alias");
  EXPECT_TRUE(m_.Exists(MakeResourceKey("alias.imge")));
  m_.AddFile(Write("b.png", "y"));
  // Removal goes by the derived key, so the separator style and the extension's case need not
  // match those used when adding.
  m_.RemoveFile(dir_ + "\\b.PNG");
  EXPECT_FALSE(m_.Exists(MakeResourceKey("b.imge")));
}

TEST_F(ResourceModuleTest, ShutdownLeavesOnlyCachedBytes) {
  std::string pack = WritePack("p.cvr", {{"p.imge", ".png", "p"}, {"q.imge", ".png", "q"}});
  m_.OpenPack(pack);
  // Loads p.imge before Shutdown. q.imge is never read, so once the pack's handle is closed there
  // is nothing left to load it from.
  EXPECT_EQ(Bytes(m_.GetData(MakeResourceKey("p.imge"))), "p");
  m_.Shutdown();
  EXPECT_EQ(Bytes(m_.GetData(MakeResourceKey("p.imge"))), "p");
  EXPECT_EQ(m_.GetData(MakeResourceKey("q.imge")), nullptr);
}

TEST(ResourceModuleInstance, NeverHandsOutADestroyedModule) {
  ResourceModule* first = ResourceModule::Instance();
  EXPECT_EQ(ResourceModule::Instance(), first);
  {
    GameCore core;
    ASSERT_EQ(core.LoadModule(first, 1, 1), ENGINE_OK);
    // A second load of the same id is refused and destroys the module given.
    ResourceModule* extra = new ResourceModule();
    EXPECT_EQ(core.LoadModule(extra, 1, 1), CORE_ERR_DUPLICATE);
    // Destroying the refused module must not clear the pointer to the live instance.
    EXPECT_EQ(ResourceModule::Instance(), first);
    EXPECT_EQ(core.UnloadModule(MODULE_RESOURCE), ENGINE_OK);
  }
  // The unloaded module is gone; the next call makes a live one.
  ResourceModule* second = ResourceModule::Instance();
  ASSERT_NE(second, nullptr);
  // Checks state rather than comparing addresses with first, since the allocator may reuse the
  // freed address.
  EXPECT_EQ(second->Count(), 0u);
  EXPECT_EQ(second->GetId(), MODULE_RESOURCE);
  {
    // The instance itself refused by LoadModule: destroyed, and forgotten.
    GameCore core;
    ASSERT_EQ(core.LoadModule(new ResourceModule(), 1, 1), ENGINE_OK);
    EXPECT_EQ(core.LoadModule(second, 1, 1), CORE_ERR_DUPLICATE);
    ResourceModule* third = ResourceModule::Instance();
    EXPECT_EQ(third->Count(), 0u);
    // No core has taken this one, so the test deletes it itself.
    delete third;
  }
}

}  // namespace
