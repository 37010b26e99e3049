// Where the program's files are: the read-only resources that come with the
// program (the skins) beside the executable or in its install prefix's data
// folder, whatever the writable program folder is; a relative resource path
// is taken from the resource folder when it is there, else from the program
// folder.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

namespace {

class ResourceDirTest : public ::testing::Test {
 protected:
  void TearDown() override { plat::SetResourceDirForTest(saved); }
  // A folder under the test's root, made with its parents.
  std::string Make(const std::string& relative) {
    const std::string dir = root + "/" + relative;
    EXPECT_TRUE(plat::MakeDirectories(dir)) << dir;
    return dir;
  }
  std::string root = testenv::MakeTempDir("layout");
  const std::string saved = plat::ResourceDir();
};

TEST_F(ResourceDirTest, TheSkinsAreBesideTheExecutableOrInThePrefixDataFolder) {
  struct Case {
    const char* name;
    std::vector<std::string> folders;  // made under the root
    std::string exeDir;                // under the root
    std::string expected;              // under the root, with its "/"
  };
  const Case cases[] = {
      {"beside the executable", {"build/game/skins"}, "build/game", "build/game/"},
      {"installed under a prefix", {"usr/bin", "usr/share/vonu/skins"}, "usr/bin", "usr/share/vonu/"},
      {"beside it wins over the prefix", {"usr/bin/skins", "usr/share/vonu/skins"}, "usr/bin", "usr/bin/"},
      {"neither: the executable's folder", {"lone/bin"}, "lone/bin", "lone/bin/"},
      {"a trailing slash changes nothing", {"slash/skins"}, "slash/", "slash/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& f : c.folders) Make(f);
    EXPECT_EQ(plat::FindResourceDir(root + "/" + c.exeDir), root + "/" + c.expected);
  }
}

TEST_F(ResourceDirTest, TheProgramFolderDoesNotMoveTheResources) {
  // Tests run with $VONU_HOME set: the writable folder is that one, the
  // resources stay with the executable.
  ASSERT_NE(std::getenv("VONU_HOME"), nullptr);
  EXPECT_EQ(plat::ProgramDir(), std::string(std::getenv("VONU_HOME")) + "/");
  EXPECT_NE(plat::ResourceDir(), plat::ProgramDir());
}

TEST_F(ResourceDirTest, ARelativeResourceComesFromTheResourceFolderElseTheProgramFolder) {
  const std::string shipped = Make("shipped");
  plat::SetResourceDirForTest(shipped);
  Make("shipped/skins");
  ASSERT_TRUE(plat::WriteFileBytes(shipped + "/skins/a.cvr", "x", 1));
  EXPECT_EQ(plat::ResourcePath("skins\\a.cvr"), shipped + "/skins/a.cvr");
  EXPECT_EQ(plat::ResourcePath("skins/a.cvr"), shipped + "/skins/a.cvr");
  // What the program itself wrote or downloaded lies in the program folder.
  EXPECT_EQ(plat::ResourcePath("temp\\b.png"), plat::ProgramDir() + "temp/b.png");
  EXPECT_EQ(plat::ResourcePath("/abs/c.png"), "/abs/c.png");
}

}  // namespace
