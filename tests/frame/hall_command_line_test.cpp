/*
 * Pins down how a hall command line, a string of fields split at "|", is parsed into a
 * HallCommandLine and written back by BuildRelaunchLine. The cases give literal lines to
 * ParseHallCommandLine, along with the port to use when the line names none, then check the
 * result, the fields and the refusal text. Ten fields are the least that parse, and later ones
 * fall back to defaults. SplitFields is tested directly too, and the relaunch test closes the loop
 * by parsing what was built.
 */
#include "frame/hall_command_line.h"

#include <gtest/gtest.h>

namespace {

// All fifteen fields are present, and most values differ from one another, so a field read from
// the wrong position shows up in the checks below.
const char* kFull = "12|10.0.0.5|300|4242|9|777|15|2|1|0|vonu|0|4|64|131072";

TEST(HallCommandLine, QuotedAndBareGiveTheSameFields) {
  HallCommandLine bare, quoted;
  ASSERT_TRUE(ParseHallCommandLine(kFull, 22359, bare));
  ASSERT_TRUE(ParseHallCommandLine(std::string("\"") + kFull + "\"", 22359, quoted));
  // Comparing the rebuilt lines stands in for comparing the two parses field by field.
  EXPECT_EQ(BuildRelaunchLine(bare), BuildRelaunchLine(quoted));
  EXPECT_EQ(bare.gameId, 12);
  EXPECT_EQ(bare.serverHost, "10.0.0.5");
  EXPECT_EQ(bare.hallWindow, 4242);
  EXPECT_EQ(bare.userId, 777);
  EXPECT_EQ(bare.chair, 2);
  EXPECT_EQ(bare.lookOn, 1);
  EXPECT_EQ(bare.gameName, "vonu");
  EXPECT_EQ(bare.serverPort, 22359);  // 0 means the default port
  EXPECT_EQ(bare.roomOptions, 64);
  EXPECT_EQ(bare.roomOptions3, 131072);
}

TEST(HallCommandLine, EveryRequiredFieldIsNeeded) {
  std::vector<std::string> f = SplitFields("1|h|2|3|4|5|6|7|0|0", 30);
  ASSERT_EQ(f.size(), 10u);
  HallCommandLine c;
  EXPECT_TRUE(ParseHallCommandLine("1|h|2|3|4|5|6|7|0|0", 22359, c));
  EXPECT_EQ(c.serverPort, 22359);
  EXPECT_EQ(c.gameName, "");
  EXPECT_EQ(c.roomFlags, 0);
  // Dropping a field moves the later ones up, so what is left is a line of nine fields whichever
  // one is missing. It has to fail on the count even where the shifted values would still be in
  // range.
  for (size_t drop = 0; drop < 10; ++drop) {
    std::string line;
    for (size_t i = 0; i < 10; ++i) {
      if (i == drop) continue;
      if (!line.empty()) line += "|";
      line += f[i];
    }
    HallCommandLine d;
    EXPECT_FALSE(ParseHallCommandLine(line, 22359, d)) << "without field " << drop;
  }
  HallCommandLine e;
  EXPECT_FALSE(ParseHallCommandLine("", 22359, e));
  // A lone quote holds no fields once the quoting is taken away, so it is refused like the empty
  // line.
  EXPECT_FALSE(ParseHallCommandLine("\"", 22359, e));
}

// The three room words come only as a set: a line that stops one field
// short of them (14 fields) leaves all three at 0, and nothing past the
// fields is read.
TEST(HallCommandLine, TheRoomWordsNeedAllFifteenFields) {
  const struct {
    const char* line;
    int32_t flags, options, options3;
  } cases[] = {
      {"12|h|300|4242|9|777|15|2|1|0|vonu|0|4|64|131072", 4, 64, 131072},
      {"12|h|300|4242|9|777|15|2|1|0|vonu|0|4|64", 0, 0, 0},
      {"12|h|300|4242|9|777|15|2|1|0|vonu|0|4", 0, 0, 0},
  };
  for (const auto& c : cases) {
    HallCommandLine out;
    ASSERT_TRUE(ParseHallCommandLine(c.line, 22359, out)) << c.line;
    EXPECT_EQ(out.roomFlags, c.flags) << c.line;
    EXPECT_EQ(out.roomOptions, c.options) << c.line;
    EXPECT_EQ(out.roomOptions3, c.options3) << c.line;
  }
}

TEST(HallCommandLine, SplittingRules) {
  struct Case {
    std::string text;
    int max;
    size_t pieces;
    std::string last;
  };
  // Empty pieces count: "a|" gives "a" and "", and even an empty text gives one piece. Beyond the
  // maximum the rest is dropped and not joined to the last piece, so "a|b|c" with a maximum of 2
  // ends in "b".
  const Case cases[] = {
      {"", 30, 1, ""}, {"a|", 30, 2, ""}, {"a|b|c", 2, 2, "b"}, {"a||b", 30, 3, "b"},
  };
  for (const Case& c : cases) {
    auto f = SplitFields(c.text, c.max);
    ASSERT_EQ(f.size(), c.pieces) << c.text;
    EXPECT_EQ(f.back(), c.last) << c.text;
  }
}

TEST(HallCommandLine, RelaunchReproducesTheFieldsButLookOnAndReenter) {
  HallCommandLine c;
  // Port 8000 replaces the 0, so that the relaunch line has to carry a real port and cannot pass
  // by way of the default 22359.
  ASSERT_TRUE(ParseHallCommandLine(std::string(kFull).replace(std::string(kFull).find("|0|4|"), 5, "|8000|4|"),
                                   22359, c));
  HallCommandLine again;
  ASSERT_TRUE(ParseHallCommandLine(BuildRelaunchLine(c), 22359, again));
  // The source line has look-on 1 and re-enter 0; the relaunch turns them into 0 and 1.
  EXPECT_EQ(again.lookOn, 0);
  EXPECT_EQ(again.reenter, 1);
  again.lookOn = c.lookOn;
  again.reenter = c.reenter;
  EXPECT_EQ(BuildRelaunchLine(again), BuildRelaunchLine(c));
  EXPECT_EQ(again.serverPort, 8000);
}

TEST(HallCommandLine, AFieldOutsideItsRangeRefusesTheLineAndSaysWhich) {
  const struct {
    const char* line;
    const char* why;  // empty: accepted
  } cases[] = {
      {"1|h|2|3|4|5|6|7|0|0|vonu|65535", ""},
      {"1|h|2|3|4|5|0|0|1|1", ""},
      {"1|h|2|3|4|5|6|8|0|0", "the chair 8 lies outside 0-7"},
      {"1|h|2|3|4|5|6|-78529619|0|0", "the chair -78529619 lies outside 0-7"},
      {"1|h|2|3|4|5|-1|7|0|0", "the table number -1 lies outside"},
      {"1|h|2|3|4|5|6|7|2|0", "the look-on flag 2 lies outside 0-1"},
      {"1|h|2|3|4|5|6|7|0|-1", "the re-enter flag -1 lies outside 0-1"},
      {"1|h|2|3|4|5|6|7|0|0|vonu|65536", "the server port 65536 lies outside 0-65535"},
      {"1|h|2|3|4|5|6|7|0|0|vonu|-5", "the server port -5 lies outside"},
  };
  for (const auto& c : cases) {
    HallCommandLine out;
    // The start value shows that an accepted line clears the text and does not merely leave it
    // alone.
    std::string why = "unset";
    EXPECT_EQ(ParseHallCommandLine(c.line, 22359, out, &why), !*c.why) << c.line;
    if (*c.why) {
      // rfind from position 0 is a prefix test, so a case may give just the start of the message.
      EXPECT_EQ(why.rfind(c.why, 0), 0u) << c.line << ": " << why;
    } else {
      EXPECT_EQ(why, "") << c.line;
    }
  }
  // A short line is not malformed: it is no hall command line at all.
  HallCommandLine out;
  std::string why = "unset";
  EXPECT_FALSE(ParseHallCommandLine("1|h|2", 22359, out, &why));
  EXPECT_EQ(why, "");
}

TEST(HallCommandLine, LongTextsAreCut) {
  std::string host(40, 'h'), name(200, 'n');
  HallCommandLine c;
  // The line ends at the game name, its eleventh field, so the port comes from the argument 1. The
  // 40 and 200 characters are cut to 31 and 127 and the line is still accepted.
  ASSERT_TRUE(ParseHallCommandLine("1|" + host + "|2|3|4|5|6|7|0|0|" + name, 1, c));
  EXPECT_EQ(c.serverHost.size(), 31u);
  EXPECT_EQ(c.gameName.size(), 127u);
  EXPECT_EQ(c.serverPort, 1);
}

}  // namespace
