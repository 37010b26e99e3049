#include "platform/ini.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

const char kSample[] =
    "; settings\r\n"
    "[GameSet]\r\n"
    "  Sound = 1 \r\n"
    "Music=0\r\n"
    "Name=\"  padded  \"\r\n"
    "Quote='x'\r\n"
    "Odd=\"open\r\n"
    "Empty=\r\n"
    "Semi=a;b\r\n"
    "Eq=a=b\r\n"
    ";Hidden=1\r\n"
    "Num=  -42abc\r\n"
    "Plus=+7\r\n"
    "Word=abc\r\n"
    "Big=4294967297\r\n"
    "Gbk=\xC2\xE9\xBD\xAB\r\n"
    "\r\n"
    "[ Second ]\n"
    "Sound=2\r\n"
    "\xB0\x41=lower-trail\r\n"
    "[GAMESET]\r\n"
    "Extra=ignored\r\n";

struct ReadCase {
  const char* section;
  const char* key;
  const char* expected;  // nullptr: missing
};

TEST(IniTest, ReadsLikeTheSystem) {
  plat::IniFile ini;
  ini.Parse(kSample);
  const ReadCase cases[] = {
      {"GameSet", "Sound", "1"},          // names and values trimmed
      {"gameset", "SOUND", "1"},          // names ignore ASCII case
      {"GameSet", "Name", "  padded  "},  // a matching pair of quotes is removed
      {"GameSet", "Quote", "x"},
      {"GameSet", "Odd", "\"open"},       // a lone quote stays
      {"GameSet", "Empty", ""},
      {"GameSet", "Semi", "a;b"},         // ';' starts a comment only at the line's start
      {"GameSet", "Eq", "a=b"},
      {"GameSet", "Hidden", nullptr},
      {"GameSet", ";Hidden", nullptr},    // the whole line is a comment, not a key with a ';'
      {"GameSet", "Gbk", "\xC2\xE9\xBD\xAB"},
      {"Second", "Sound", "2"},           // "[ Second ]" and a bare "\n" line end
      {"Second", "\xB0\x41", "lower-trail"},
      {"Second", "\xB0\x61", nullptr},    // a GBK second byte is not a letter
      {"GameSet", "Extra", nullptr},      // a repeated section is not read
      {"Missing", "Sound", nullptr},
  };
  for (const ReadCase& c : cases) {
    auto got = ini.Find(c.section, c.key);
    if (!c.expected) {
      EXPECT_FALSE(got.has_value()) << c.section << "/" << c.key;
    } else {
      ASSERT_TRUE(got.has_value()) << c.section << "/" << c.key;
      EXPECT_EQ(*got, c.expected) << c.section << "/" << c.key;
    }
  }
  EXPECT_EQ(ini.GetString("GameSet", "Nope", "dflt  "), "dflt");  // the default loses trailing blanks
}

TEST(IniTest, ReadsIntegersLikeTheSystem) {
  plat::IniFile ini;
  ini.Parse(kSample);
  struct {
    const char* key;
    int expected;
  } cases[] = {
      {"Sound", 1}, {"Num", -42}, {"Plus", 7}, {"Word", 0}, {"Empty", 99}, {"Nope", 99}, {"Big", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ini.GetInt("GameSet", c.key, 99), c.expected) << c.key;
}

TEST(IniTest, WritesKeyByKeyKeepingEverythingElse) {
  plat::IniFile ini;
  ini.Parse("; head\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  ini.SetString("a", "X", "10");       // existing key keeps its spelling and place
  ini.SetString("A", "z", "3");        // new key after the section's last line
  ini.SetString("C", "w", "\xC2\xE9"); // new section at the end
  EXPECT_TRUE(ini.DeleteKey("B", "Y"));
  EXPECT_FALSE(ini.DeleteKey("B", "y"));
  EXPECT_EQ(ini.Serialize(),
            "; head\r\n[A]\r\nx=10\r\nz=3\r\n\r\n[B]\r\n\r\n[C]\r\nw=\xC2\xE9\r\n");
  EXPECT_TRUE(ini.DeleteSection("b"));
  EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(ini.KeyNames("A"), (std::vector<std::string>{"x", "z"}));
}

TEST(IniTest, KeepsTheFilesLineEndsAndByteOrderMark) {
  struct Case {
    const char* text;
    const char* written;
  };
  const Case cases[] = {
      {"[A]\nx=1\n", "[A]\nx=1\ny=2\n"},
      {"\xEF\xBB\xBF[A]\r\nx=1\r\n", "\xEF\xBB\xBF[A]\r\nx=1\r\ny=2\r\n"},
      // Only the first mark is one; a second is text of the first line,
      // which is then no section header, and stays so when written.
      {"\xEF\xBB\xBF\xEF\xBB\xBF[\n[A]\nx=1\n", "\xEF\xBB\xBF\xEF\xBB\xBF[\n[A]\nx=1\ny=2\n"},
  };
  for (const Case& c : cases) {
    plat::IniFile ini;
    ini.Parse(c.text);
    ini.SetString("A", "y", "2");
    std::string out = ini.Serialize();
    EXPECT_EQ(out, c.written);
    plat::IniFile again;
    again.Parse(out);
    EXPECT_EQ(again.SectionNames(), ini.SectionNames());
  }
}

TEST(IniTest, FileFunctionsTakeProgramPaths) {
  std::string dir = testenv::MakeTempDir("ini");
  // A GBK "\" path: the folder name is 麻将.
  plat::MakeDirectories(dir + "/\xE9\xBA\xBB\xE5\xB0\x86");
  std::string path = dir + "\\\xC2\xE9\xBD\xAB\\game.ini";

  EXPECT_EQ(plat::GetPrivateProfileString("GameSet", "Sound", "d", path), "d");  // missing file
  EXPECT_EQ(plat::GetPrivateProfileInt("GameSet", "Sound", 5, path), 5);
  ASSERT_TRUE(plat::WritePrivateProfileString("GameSet", "Sound", "0", path));
  ASSERT_TRUE(plat::WritePrivateProfileString("GameSet", "Volume", "80", path));
  EXPECT_EQ(testenv::ReadFile(dir + "/\xE9\xBA\xBB\xE5\xB0\x86/game.ini"), "[GameSet]\r\nSound=0\r\nVolume=80\r\n");
  EXPECT_EQ(plat::GetPrivateProfileInt("gameset", "volume", 5, path), 80);
  EXPECT_TRUE(plat::DeletePrivateProfileKey("GameSet", "Sound", path));
  EXPECT_TRUE(plat::DeletePrivateProfileKey("GameSet", "NoSuchKey", path));  // nothing to do is no failure
  EXPECT_EQ(plat::GetPrivateProfileKeys("GameSet", path), std::vector<std::string>{"Volume"});
  EXPECT_TRUE(plat::DeletePrivateProfileSection("GameSet", path));
  EXPECT_TRUE(plat::GetPrivateProfileSectionNames(path).empty());

  // A relative path lies in the program folder.
  ASSERT_TRUE(plat::WritePrivateProfileString("S", "k", "v", "rel.ini"));
  EXPECT_EQ(testenv::ReadFile(plat::ProgramDir() + "rel.ini"), "[S]\r\nk=v\r\n");

  // A write into a folder that does not exist fails and makes nothing.
  EXPECT_FALSE(plat::WritePrivateProfileString("S", "k", "v", dir + "\\none\\x.ini"));
}

}  // namespace
