/*
 * Checks the engine's free helper functions for text, paths, whole files, folders, error boxes and
 * zlib. Most tests walk a table of inputs and expected results and print the input when a row
 * fails. Text is treated as bytes in which a character may take two, so several rows hold a second
 * byte that looks like a letter or a backslash. The file tests write below the program folder or a
 * temporary one. Tests that expect message boxes catch them with a sink and remove it before they
 * end.
 */
#include "engine/core/engine_utils.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine_log.h"
#include "engine/core/zlib_helpers.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "tests/support/test_env.h"

namespace {

// A long text keeps the characters that start within the first n - 3 bytes, then dots fill the
// field. For n = 10 that is 7 bytes: a two-byte character starting at 6 ends at 8, which leaves
// room for one dot, and one starting at 5 ends at 7, which leaves room for two. The rows with n of
// 3 and 4 get no dots, and a character that would not fit whole is dropped.
TEST(TruncateTextTest, FitsTheFieldAtCharacterBoundaries) {
  // "\xC2\xE9" is one two-byte character.
  struct {
    const char* source;
    // The size of the whole field with its terminator, so the text itself has at most n - 1 bytes.
    size_t n;
    const char* expected;
  } cases[] = {
      {"abcdefghijkl", 10, "abcdefg.."},           // shortened: seven letters and two dots
      {"abcdefghi", 10, "abcdefghi"},              // 9 bytes fit with the terminator
      {"abcdefghij", 10, "abcdefg.."},             // exactly 10 bytes do not
      {"abcdef\xC2\xE9xyz", 10, "abcdef\xC2\xE9."},  // character at 6 kept whole, one dot
      {"abcde\xC2\xE9xyzw", 10, "abcde\xC2\xE9.."},  // character at 5 kept whole, two dots
      {"\xC2\xE9\xC2\xE9\xC2\xE9\xC2\xE9", 5, "\xC2\xE9.."},
      {"", 5, ""},
      {"abcdef", 3, "ab"},                           // too small for dots: the text is cut
      {"\xC2\xE9\xC2\xE9", 4, "\xC2\xE9"},
  };
  for (const auto& c : cases) {
    char target[32];
    // Filled with a visible letter, so that a forgotten terminator is not hidden by zeros already
    // in the buffer.
    std::memset(target, 'X', sizeof(target));
    TruncateText(c.source, target, c.n);
    EXPECT_STREQ(target, c.expected) << c.source << " into " << c.n;
    EXPECT_LT(std::strlen(target), c.n);
  }
}

// Part seconds are dropped, so 999 ms is still 00:00. The change to hours is decided on
// milliseconds: exactly 3600000 stays 60:00 and one more gives 01:00:00. Hours may grow past two
// digits.
TEST(FormatDurationTest, MinutesUpToAnHourThenHours) {
  struct {
    uint32_t ms;
    const char* expected;
  } cases[] = {
      {0, "00:00"},           {999, "00:00"},       {61000, "01:01"},
      {3599999, "59:59"},     {3600000, "60:00"},   {3600001, "01:00:00"},
      {3661000, "01:01:01"},  {360000000, "100:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDuration(c.ms), c.expected) << c.ms;
}

// An empty piece before a comma counts, but nothing is added for the end of the text after a last
// comma. So "a," gives one piece, "," gives one empty piece and "" gives none.
TEST(SplitCommaTest, PiecesAndCounts) {
  struct {
    const char* text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"a,,b", {"a", "", "b"}}, {"a,", {"a"}},    {",a", {"", "a"}}, {"", {}},
      {",", {""}},              {"abc", {"abc"}}, {"1,2,3", {"1", "2", "3"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> list;
    EXPECT_EQ(SplitCommaList(c.text, list), static_cast<int>(c.pieces.size())) << c.text;
    EXPECT_EQ(list, c.pieces) << c.text;
  }
  // The count includes what the list held before.
  std::vector<std::string> list{"old"};
  EXPECT_EQ(SplitCommaList("x,y", list), 3);

  std::vector<TypedValue> values;
  // TRUE in capitals reads as 1 while true in small letters reads as 0. A number keeps its value,
  // so AsBool can return 7 and callers should test for non-zero, not for 1.
  EXPECT_EQ(SplitCommaValues("TRUE,true,7,FALSE", values), 4);
  EXPECT_EQ(values[0].AsBool(), 1);
  EXPECT_EQ(values[1].AsBool(), 0);
  EXPECT_EQ(values[2].AsBool(), 7);
  EXPECT_EQ(values[3].AsBool(), 0);
  EXPECT_EQ(values[2].kind, 5);
  EXPECT_EQ(values[2].GetText(), "7");
}

TEST(TextHelpersTest, QuotesIntsAndCase) {
  EXPECT_EQ(StripQuotes("\"\xCB\xCE\xCC\xE5\""), "\xCB\xCE\xCC\xE5");  // "宋体"
  EXPECT_EQ(StripQuotes("a\"b"), "a\"b");
  // The text between the first and the last quote is kept, including quotes inside it. A single
  // quote, as in the line above, leaves the text unchanged.
  EXPECT_EQ(StripQuotes("x\"a\"b\"y"), "a\"b");
  EXPECT_EQ(StripQuotes("\"\""), "");

  // Leading spaces and a sign are accepted, reading stops at the first other character, and text
  // without digits gives 0. Values out of range are held at the limits of int.
  struct {
    const char* text;
    int expected;
  } ints[] = {{"42", 42}, {"  -17x", -17}, {"+5", 5}, {"abc", 0}, {"", 0},
              {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
  for (const auto& c : ints) EXPECT_EQ(TextToInt(c.text), c.expected) << c.text;

  // The final 0xC2 starts a character that has no second byte; it must stay as it is without a
  // read past the end.
  std::string s = "ABC\xB0\x41xY\xC2";  // the 'A' after 0xB0 is a second byte
  LowerCaseAscii(s);
  EXPECT_EQ(s, "abc\xB0\x41xy\xC2");
}

TEST(PathHelpersTest, NamesAndExtensions) {
  struct {
    const char* path;
    const char* ext;
    const char* name;
    const char* title;
  } cases[] = {
      {"C:\\game\\Replay.QZR", ".qzr", "Replay", "Replay.qzr"},
      {"skins/a.b/Pack", "", "Pack", "Pack"},
      {"file.tar.GZ", ".gz", "file.tar", "file.tar.gz"},
      {"\xC2\xE9.TXT", ".txt", "\xC2\xE9", "\xC2\xE9.txt"},
      {"dir\\", "", "", ""},
      {"dir\\\x95\x5C.TXT", ".txt", "\x95\x5C", "\x95\x5C.txt"},  // 0x5C as a second byte
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetFileExtension(c.path), c.ext) << c.path;
    EXPECT_EQ(GetFileName(c.path), c.name) << c.path;
    EXPECT_EQ(GetFileTitle(c.path), c.title) << c.path;
  }
  std::string dir = GetExeDirectory();
  ASSERT_FALSE(dir.empty());
  // MakeExePath relies on this closing backslash, since it joins the folder and the relative path
  // directly.
  EXPECT_EQ(dir.back(), '\\');
  EXPECT_EQ(plat::NativePath(dir), plat::ProgramDir());
  EXPECT_EQ(MakeExePath("skins\\a.cvr"), dir + "skins\\a.cvr");
}

TEST(WholeFileTest, ReadWriteAndFailures) {
  std::string path = MakeExePath("data\\whole.bin");
  // The folder has to exist first, because WriteWholeFile does not create it, as the last check of
  // this test shows.
  EXPECT_EQ(CreateDirectoryChain(MakeExePath("data\\"), 1), 1);
  // The zero in the middle proves that the given length is used and not the end of a C string.
  const char bytes[] = "ab\0cd";
  EXPECT_EQ(WriteWholeFile(path, bytes, 5), 1);
  size_t length = 0;
  auto block = ReadWholeFile(path, &length);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(length, 5u);
  EXPECT_EQ(std::memcmp(block.get(), bytes, 5), 0);
  // The block has one zero byte after the data, not counted in length, so text files can be read
  // as C strings.
  EXPECT_EQ(block[5], 0);
  EXPECT_EQ(FileExists(path), 1);
  EXPECT_EQ(ExeFileExists("data/whole.bin"), 1);

  // Length 0 leaves an empty file and reports 0.
  EXPECT_EQ(WriteWholeFile(path, bytes, 0), 0);
  EXPECT_EQ(plat::FileSize(plat::NativePath(path)), 0);

  EXPECT_EQ(ReadWholeFile("", &length), nullptr);
  EXPECT_EQ(ReadWholeFile(MakeExePath("nothing.here"), &length), nullptr);
  // length still held 5 from the successful read, so a failed read must have reset it.
  EXPECT_EQ(length, 0u);
  std::string log = testenv::ReadFile(DailyLogPath());
  // The log line is matched as UTF-8, unlike the error box text further down, which is expected as
  // GBK.
  EXPECT_NE(log.find("nothing.here \xE6\x89\x93\xE5\xBC\x80\xE5\xA4\xB1\xE8\xB4\xA5!"), std::string::npos);  // 打开失败!
  EXPECT_EQ(WriteWholeFile(MakeExePath("no\\such\\dir\\f"), bytes, 5), 0);
}

TEST(DirectoryChainTest, MakesOrChecksEachPart) {
  std::vector<std::string> boxes;
  plat::SetMessageBoxSink([&](const std::string& text, const std::string&) { boxes.push_back(text); });
  EXPECT_EQ(CreateDirectoryChain("C:", 1), 1);  // a bare drive: nothing to test
  std::string base = testenv::MakeTempDir("chain") + "/made";  // ASCII: the same as a program path
  // Mixed and doubled separators and one at the end are accepted. With 0 the parts are only
  // checked, and the next line confirms that nothing was made.
  EXPECT_EQ(CreateDirectoryChain(base + "\\a\\\\b/c\\", 0), 0);  // missing, not made
  EXPECT_EQ(FileExists(base), 0);
  EXPECT_EQ(CreateDirectoryChain(base + "\\a\\\\b/c\\", 1), 1);
  EXPECT_TRUE(plat::IsDirectory(plat::NativePath(base + "\\a\\b\\c")));
  EXPECT_EQ(CreateDirectoryChain(base + "\\a\\b\\c", 0), 1);
  // A part that is a file cannot become a folder.
  WriteWholeFile(base + "\\file", "x", 1);
  EXPECT_EQ(CreateDirectoryChain(base + "\\file\\sub\\", 1), 0);
  // One box in the whole test: the failed creation shows it, and the earlier check of a missing
  // folder stays silent.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("Build   Directory"), std::string::npos);
  EXPECT_NE(boxes[0].find("   Fail!"), std::string::npos);
  // The sink refers to the local list of boxes, so it must be removed before the test returns.
  plat::SetMessageBoxSink(nullptr);
}

TEST(ErrorBoxTest, ShowsTheSystemsTextForTheLastError) {
  std::string text, caption;
  plat::SetMessageBoxSink([&](const std::string& t, const std::string& c) {
    text = t;
    caption = c;
  });
  // Set directly before the call, since any library call in between could change errno.
  errno = ENOENT;
  ShowLastError("\xD7\xD6\xCC\xE5\xB4\xB4\xBD\xA8");  // 字体创建
  plat::SetMessageBoxSink(nullptr);
  EXPECT_EQ(caption, "\xB4\xED\xCE\xF3");  // 错误
  // The box text is the caller's words, a space, a fixed phrase and the system's own text for the
  // error.
  EXPECT_EQ(text, std::string("\xD7\xD6\xCC\xE5\xB4\xB4\xBD\xA8 \xD3\xC9\xD3\xDA\xD2\xD4\xCF\xC2\xB4\xED\xCE\xF3\xB6\xF8"
                              "\xCA\xA7\xB0\xDC: ") + std::strerror(ENOENT));
  FlashMainWindow();  // no main window: nothing happens
}

TEST(ZlibHelpersTest, RoundTripsAndReportsFailures) {
  std::string text;
  // The pattern repeats every 37 pieces, so it packs well and the size comparison below holds.
  for (int i = 0; i < 5000; ++i) text += "wall tile " + std::to_string(i % 37) + ";";
  struct {
    // The rows cover no data at all, a single byte, repeating text and a long run of zero bytes.
    std::string data;
  } cases[] = {{""}, {"x"}, {text}, {std::string(100000, '\0')}};
  for (const auto& c : cases) {
    auto packed = ZCompress(c.data.data(), c.data.size());
    ASSERT_TRUE(packed.has_value()) << c.data.size();
    auto unpacked = ZUncompress(c.data.size(), packed->data(), packed->size());
    ASSERT_TRUE(unpacked.has_value()) << c.data.size();
    EXPECT_EQ(std::string(unpacked->begin(), unpacked->end()), c.data);
  }
  auto packed = ZCompress(text.data(), text.size());
  ASSERT_TRUE(packed);
  EXPECT_LT(packed->size(), text.size());
  // Output larger than announced, a cut stream, a damaged stream, absurd lengths.
  EXPECT_FALSE(ZUncompress(text.size() - 1, packed->data(), packed->size()));
  EXPECT_FALSE(ZUncompress(text.size(), packed->data(), packed->size() / 2));
  std::vector<uint8_t> damaged = *packed;
  // XOR with a non-zero value always changes the byte. The announced length stays right, so only
  // the damaged data can cause the failure.
  damaged[damaged.size() / 2] ^= 0x5A;
  damaged[damaged.size() / 2 + 1] ^= 0xA5;
  EXPECT_FALSE(ZUncompress(text.size(), damaged.data(), damaged.size()));
  // The stream is intact and a length that is merely too large is accepted below, so it is the
  // limit that refuses this one.
  EXPECT_FALSE(ZUncompress(kMaxUncompressed + 1, packed->data(), packed->size()));
  EXPECT_FALSE(ZUncompress(10, "not zlib", 8));
  EXPECT_FALSE(ZUncompress(10, nullptr, 0));
  // Fewer bytes than announced are returned as produced; the caller checks.
  auto more = ZUncompress(text.size() + 100, packed->data(), packed->size());
  ASSERT_TRUE(more);
  EXPECT_EQ(more->size(), text.size());
}

}  // namespace
