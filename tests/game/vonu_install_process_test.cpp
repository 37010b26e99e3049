// The real program installed under a prefix: "<prefix>/bin/vonu" with its
// skin in "<prefix>/share/vonu/skins", the program's own folder read-only
// and no $VONU_HOME. It reads the skin from the prefix's data folder and
// writes its logs into $XDG_DATA_HOME/vonu; the table it shows is skinned.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/image_codec.h"
#include "tests/game/vonu_process_fixture.h"
#include "tests/support/test_env.h"

#if defined(VONU_PROGRAM)

namespace {

namespace fs = std::filesystem;

// Runs "$@" with the folder $1 mounted read-only in a mount namespace of its
// own (how root, who may write anywhere else, gets a read-only folder).
constexpr const char* kUnshare = "/usr/bin/unshare";
constexpr const char* kReadOnlyScript = "mount --bind -o ro \"$1\" \"$1\" || exit 97; shift; exec \"$@\"";

class VonuInstalled : public vonutest::ProcessTest {
 protected:
  void SetUp() override {
    const std::string exe = VONU_PROGRAM;
    prefix = testenv::MakeTempDir("prefix");
    bin = prefix + "/bin";
    fs::create_directories(bin);
    fs::create_directories(prefix + "/share/vonu");
    program = bin + "/vonu";
    fs::copy_file(exe, program);
    fs::permissions(program, fs::perms::owner_all, fs::perm_options::add);
    fs::copy(exe.substr(0, exe.rfind('/')) + "/skins", prefix + "/share/vonu/skins", fs::copy_options::recursive);
    xdg = testenv::MakeTempDir("xdg");
    home = xdg + "/vonu";
    const char* h = std::getenv("VONU_HOME");
    savedHome = h ? h : "";
  }
  void TearDown() override {
    if (!savedHome.empty()) setenv("VONU_HOME", savedHome.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    chmod(bin.c_str(), 0755);
    vonutest::ProcessTest::TearDown();
  }

  // The program's arguments with its folder read-only: by its mode for a
  // user, through a read-only mount for root. Empty when neither works here.
  std::vector<std::string> ReadOnly(const std::vector<std::string>& args) {
    if (geteuid() != 0) {
      if (chmod(bin.c_str(), 0555) != 0 || access(bin.c_str(), W_OK) == 0) return {};
      return args;
    }
    if (access(kUnshare, X_OK) != 0) return {};
    std::vector<std::string> wrapped = {kUnshare, "-m", "--propagation", "private", "/bin/sh", "-c",
                                        kReadOnlyScript, "sh", bin};
    // The mount must hold: a probe that cannot write there.
    std::vector<std::string> probe = wrapped;
    for (const char* a : {"/bin/sh", "-c", "! touch \"$0/probe\" 2>/dev/null"}) probe.push_back(a);
    probe.push_back(bin);
    Spawn(probe);
    if (WaitExit(10000) != 0) return {};
    wrapped.insert(wrapped.end(), args.begin(), args.end());
    return wrapped;
  }

  std::string prefix, bin, program, xdg, savedHome;
};

TEST_F(VonuInstalled, AReadOnlyProgramFolderReadsTheSkinFromThePrefixAndWritesToTheDataFolder) {
  const std::string shot = xdg + "/shot.png";
  // Any existing file that is no replay opens the viewer's empty table.
  const std::string viewed = prefix + "/share/vonu/skins/names.txt";
  std::vector<std::string> args = ReadOnly({program, "--frames", "40", "--screenshot", shot, viewed});
  if (args.empty()) GTEST_SKIP() << "no read-only folder can be made here";
  unsetenv("VONU_HOME");
  setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  setenv("VONU_SCREEN_SIZE", "1024x768", 1);
  Spawn(args);
  const int status = WaitExit(20000);
  unsetenv("VONU_SCREEN_SIZE");
  ASSERT_EQ(status, 0) << Log();

  // The writable files went to the data folder.
  const std::string run = testenv::ReadFile(home + "/GameRun.log");
  EXPECT_NE(run.find("GameCore Start"), std::string::npos) << "the run log lies in " << home;
  EXPECT_NE(Log().find(" game packs opened"), std::string::npos);
  // The packs were read from the prefix's data folder.
  EXPECT_EQ(run.find("frame.cvr did not open"), std::string::npos) << run;
  EXPECT_EQ(run.find("does not exist"), std::string::npos) << run;

  auto bytes = plat::ReadFileBytes(shot);
  ASSERT_TRUE(bytes.has_value()) << shot;
  plat::DecodedImage image;
  std::string error;
  ASSERT_TRUE(plat::DecodeImageBytes(bytes->data(), bytes->size(), plat::ImageFormat::kPng, image, error)) << error;
  ASSERT_EQ(image.width, 1024u);
  // Above the board that says the file is no replay, the table is the
  // skin's green felt, not the black of a table without its pictures.
  const uint8_t* p = image.bgra.data() + 4 * (image.height / 4 * image.width + image.width * 3 / 8);
  const std::array<int, 3> felt = {p[2], p[1], p[0]};
  EXPECT_GT(felt[1], felt[0] + 20);
  EXPECT_GT(felt[1], felt[2] + 20);
}

}  // namespace

#endif
