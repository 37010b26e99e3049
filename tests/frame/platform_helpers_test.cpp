/*
 * Checks text lookups against tables of inputs and expected results, then runs the machine-ID and
 * path functions on folders made for the test. A fake network folder takes the place of the
 * system's adapters, and VONU_HALL_ROOT points the hall functions at a temporary root, so what one
 * call stores there the next can read back. The fixture clears the game files before and after
 * each test and puts the resource folder back.
 */
#include "frame/platform_helpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/text.h"
#include "tests/support/test_env.h"

namespace {

// The literals here are UTF-8 while the titles come back in GBK, so the expected text is converted
// before the comparison.
std::string Gbk(const char* utf8) { return plat::Utf8ToGbk(utf8); }

TEST(WealthTitle, Thresholds) {
  struct Case {
    int32_t silver;
    const char* title;
  };
  // Several values come in pairs around a limit: 99 and 100, 199 and 200, 25599 and 25600. The
  // ends check that a negative amount has its own title and that the top one holds up to the
  // largest int32_t.
  const Case cases[] = {
      {-1, "负债"},          {0, "待业"},         {99, "待业"},          {100, "临时工"},
      {199, "临时工"},       {200, "合同工"},     {25599, "副总经理"},   {25600, "总经理"},
      {13107199, "超级富豪"}, {13107200, "超级大富豪"}, {26214400, "世界首富"}, {2147483647, "世界首富"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetWealthTitle(c.silver), Gbk(c.title)) << c.silver;
}

TEST(TextHelpers, RgbTrimAndQuery) {
  struct Rgb {
    const char* text;
    uint32_t expected;
  };
  // Red is the low byte, so "10 20 30" gives 10 + 5120 + 1966080 = 1971210. A single number fills
  // all three channels, an empty text returns the default, and 300 keeps only its low byte, 44.
  const Rgb rgb[] = {
      {"10 20 30", 10 + 20 * 256 + 30 * 65536}, {"7", 7 + 7 * 256 + 7 * 65536}, {"", 0x123456},
      {"  1   2  3 ", 1 + 2 * 256 + 3 * 65536},  {"300 0 0", 44},
  };
  for (const Rgb& c : rgb) EXPECT_EQ(ParseRgb(c.text, 0x123456), c.expected) << c.text;
  EXPECT_EQ(TrimSpaces("   "), "");
  EXPECT_EQ(TrimSpaces(" a b "), "a b");
  EXPECT_EQ(AppendQuery("http://h/p", "a=1"), "http://h/p?a=1");
  EXPECT_EQ(AppendQuery("http://h/p?x=2", "a=1"), "http://h/p?x=2&a=1");
  EXPECT_EQ(AppendQuery("http://h/p", ""), "http://h/p");
}

// A fake /sys/class/net with the given adapters.
struct FakeNet {
  std::string dir = testenv::MakeTempDir("net");
  void Add(const std::string& name, int type, int index, const std::string& address) {
    // An ofstream creates no folders, so the adapter's folder must exist before its files are
    // opened.
    std::filesystem::create_directories(dir + "/" + name);
    std::ofstream(dir + "/" + name + "/type") << type << "\n";
    std::ofstream(dir + "/" + name + "/ifindex") << index << "\n";
    std::ofstream(dir + "/" + name + "/address") << address << "\n";
  }
};

class MachineIdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testenv::MakeTempDir("hallroot");
    setenv("VONU_HALL_ROOT", root.c_str(), 1);
    RemoveGameFiles();
  }
  void TearDown() override {
    RemoveGameFiles();
    plat::SetResourceDirForTest(savedResources);
    unsetenv("VONU_HALL_ROOT");
  }
  // The program folder lives as long as the test process: the game files a
  // test puts there must not be seen by the next one.
  static void RemoveGameFiles() {
    // With an error_code a failed removal does not throw, so cleaning up cannot abort a test.
    std::error_code ec;
    std::filesystem::remove(plat::ProgramDir() + "vonu.ini", ec);
    std::filesystem::remove_all(plat::ProgramDir() + "skins", ec);
  }
  std::string root;
  // Read when the fixture is constructed, before a test body can switch the folder.
  const std::string savedResources = plat::ResourceDir();
};

TEST_F(MachineIdTest, OneEthernetAdapterGivesItsAddressAndZeros) {
  FakeNet net;
  net.Add("lo", 772, 1, "00:00:00:00:00:00");
  net.Add("eth0", 1, 2, "52:54:00:ab:CD:ef");
  uint8_t buf[128] = {};
  EXPECT_EQ(GetMacAddresses(buf, net.dir), 1);
  // Twelve lower-case hex digits without colons and 19 zeros make 31 characters. The loopback
  // adapter, type 772, adds nothing.
  EXPECT_EQ(GetMachineId(net.dir), "525400abcdef" + std::string(19, '0'));
  EXPECT_EQ(GetMacAddresses(buf, net.dir + "/missing"), -1);
}

TEST_F(MachineIdTest, WithoutAdaptersTheStoredOrANewIdIsUsed) {
  FakeNet net;
  std::string first = GetMachineId(net.dir);
  EXPECT_EQ(first.size(), 30u);
  EXPECT_EQ(GetMachineId(net.dir), first);  // stored, so it stays
  EXPECT_EQ(plat::GetPrivateProfileString("SYSTEM", "UniqueID", "", root + "/rvtg.ini"), first);
}

TEST_F(MachineIdTest, HallRootFollowsTheHallProgram) {
  EXPECT_EQ(GetHallRoot(), root + "/");
  plat::WritePrivateProfileString("SYSTEM", "ExePath", "/opt/hall/GameHall", root + "/rvtg.ini");
  EXPECT_EQ(GetHallExePath(), "/opt/hall/GameHall");
  EXPECT_EQ(GetHallRoot(), "/opt/hall/");
  EXPECT_EQ(GetHallIniPath(), "/opt/hall/GameHall.ini");
}

TEST_F(MachineIdTest, GameFilesLieInTheProgramAndHallFolders) {
  std::string exe = GetExeDir();
  EXPECT_EQ(GetGameIniPath("vonu"), exe + "vonu.ini");
  EXPECT_EQ(GetSkinIniPath("vonu"), "");  // neither file exists
  // The skin's ini comes with its packs, beside the executable; one in the
  // writable program folder is no skin's.
  plat::MakeDirectories(plat::ResolveProgramPath("skins"));
  plat::WritePrivateProfileString("CommColors", "AdvText", "1 2 3", "skins\\skin.ini");
  EXPECT_EQ(GetSkinIniPath("vonu"), "");
  const std::string shipped = testenv::MakeTempDir("resources");
  plat::SetResourceDirForTest(shipped);
  plat::MakeDirectories(shipped + "/skins");
  plat::WritePrivateProfileString("CommColors", "AdvText", "1 2 3", shipped + "/skins/skin.ini");
  EXPECT_EQ(GetSkinIniPath("vonu"), plat::Utf8ToGbk(shipped) + "/skins\\skin.ini");
  std::string own = root + "/own.ini";
  plat::WritePrivateProfileString("X", "y", "1", own);
  // A skin path in the game's ini wins over the shipped skin, which still exists at this point.
  plat::WritePrivateProfileString("SKIN", "Path", own, GetGameIniPath("vonu"));
  EXPECT_EQ(GetSkinIniPath("vonu"), own);
  std::string temp = GetTempDir();
  EXPECT_TRUE(plat::IsDirectory(plat::ResolveProgramPath(temp)));
  EXPECT_EQ(GetUserSettingsPath(42), GetHallRoot() + "users\\42.dat");
  EXPECT_EQ(GetCharacterDir(3), GetHallRoot() + "Share\\Image\\Character\\3\\");
}

}  // namespace
