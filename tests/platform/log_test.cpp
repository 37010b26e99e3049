// The logger: whole lines appended, repeats counted instead of written, a
// file that was removed opened again, and a file's size bounded.
#include "platform/log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/test_env.h"

namespace {

size_t CountOf(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override { path_ = testenv::MakeTempDir("logger") + "/test.log"; }
  void TearDown() override {
    plat::FlushLogs();
    plat::SetLogFileLimit(plat::kDefaultLogFileLimit);
  }
  std::string Read() {
    plat::FlushLogs();
    return testenv::ReadFile(path_);
  }
  // A line with a stamp of its own, as the program's logs write them.
  void Line(int second, const std::string& text) {
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "12:00:%02d  ", second % 60);
    plat::AppendLogLine(path_, std::string(stamp) + text + "\r\n", 10);
  }
  std::string path_;
};

TEST_F(LogTest, ALongRunOfOneLineIsWrittenAFewTimesAndThenCounted) {
  Line(0, "first");
  for (int i = 0; i < 100000; ++i) Line(i, "stray message part");
  Line(59, "last");
  const std::string log = Read();
  EXPECT_EQ(CountOf(log, "stray message part\r\n"), 4u);
  // The count is stamped like the newest repeat and ends like the lines.
  EXPECT_NE(log.find("12:00:39  ... repeated 99996 times\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("last\r\n"), std::string::npos);
  EXPECT_LT(log.size(), 400u);
}

TEST_F(LogTest, ThePendingCountIsWrittenWhenTheLogsAreFlushed) {
  for (int i = 0; i < 10; ++i) Line(1, "again");
  const std::string log = Read();
  EXPECT_EQ(CountOf(log, "again\r\n"), 4u);
  EXPECT_NE(log.find("... repeated 6 times"), std::string::npos) << log;
}

TEST_F(LogTest, LinesThatDifferOnlyInTheirStampRepeatButOthersDoNot) {
  Line(1, "a");
  Line(2, "b");
  Line(3, "a");
  Line(4, "b");
  const std::string log = Read();
  EXPECT_EQ(log, "12:00:01  a\r\n12:00:02  b\r\n12:00:03  a\r\n12:00:04  b\r\n");
}

TEST_F(LogTest, AFileRemovedWhileOpenIsCreatedAgain) {
  Line(1, "before");
  ASSERT_EQ(std::remove(path_.c_str()), 0);
  Line(2, "after");
  EXPECT_EQ(testenv::ReadFile(path_), "12:00:02  after\r\n");
  plat::RewriteLogFile(path_, "fresh\n");
  Line(3, "next");
  EXPECT_EQ(Read(), "fresh\n12:00:03  next\r\n");
}

TEST_F(LogTest, AFileStopsAtItsLimitWithOneClosingLine) {
  plat::SetLogFileLimit(4096);
  for (int i = 0; i < 2000; ++i) Line(i, "line number " + std::to_string(i));
  const std::string log = Read();
  EXPECT_LE(log.size(), 4096u + 200u);
  EXPECT_EQ(CountOf(log, "limit of 4096 bytes reached"), 1u) << log;
  EXPECT_EQ(log.find("line number 1999"), std::string::npos);
  // The limit counts what the file held when it was opened.
  Line(1, "more");
  EXPECT_EQ(Read().find("more"), std::string::npos);
}

}  // namespace
