#include "tools/mjrules/mjrules_lib.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/test_env.h"

namespace {

TEST(MjRules, LinesGiveTheClaimResults) {
  struct Case {
    const char* line;
    const char* output;
  };
  const Case cases[] = {
      // A claimed 5 with 3, 4, 6, 7 in hand: three pairs in hand order.
      {"6,2,3,5 4 -1 -1 0x0", "0 0 4 0 6,5,2,3,3,5"},
      {"-1,4,6,-1,8 5 -1 -1 0x0", "0 0 4 0 4,6"},
      {"- 5 -1 -1 0x29", "0 0 0 0 -"},
      {"0,9,18,27 36 -1 -1 0x0", "0 0 0 1 -"},
      {"0,9,18 27 -1 -1 0x0", "1 2 0 0 -"},
      // A discarded wild tile: refused without 0x8, claimable with it.
      {"0,9,18 27 0 -1 0x1", "0 0 0 0 -"},
      {"0,9,18 27 0 -1 0x9", "1 2 0 0 -"},
      {"109,110 108 -1 -1 0x20", "0 0 4 0 109,110"},
      {"109,110 108 -1 -1 0x0", "0 0 0 0 -"},
      {"1,2 0 -1 -1 0x100", "0 0 0 0 -"},
      {"137,138 136 -1 -1 0x29", "0 0 0 0 -"},  // a flower never chis
      {"1,-1,200 200 -1 -1 0x0", "0 0 0 0 -"},  // padding and unknown faces
      {"  1,2\t0  -1 -1   0X0 ", "0 0 4 0 1,2"},
  };
  for (const Case& c : cases) {
    std::string out, error;
    ASSERT_TRUE(mjrules::EvaluateLine(c.line, out, error)) << c.line << ": " << error;
    EXPECT_EQ(out, c.output) << c.line;
  }
}

TEST(MjRules, MalformedLinesAreRefused) {
  const char* lines[] = {
      "",
      "1,2 3 -1 -1",
      "1,2 3 -1 -1 0x0 extra",
      "1,,2 3 -1 -1 0x0",
      "1,2, 3 -1 -1 0x0",
      "1,x 3 -1 -1 0x0",
      "1,2 153 -1 -1 0x0",
      "1,2 3 -2 -1 0x0",
      "1,2 3 -1 999 0x0",
      "1,2 3 -1 -1 29",
      "1,2 3 -1 -1 0xZZ",
      "1,2 3 -1 -1 0x100000000",
      "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32 3 -1 -1 0x0",
  };
  for (const char* line : lines) {
    std::string out, error;
    EXPECT_FALSE(mjrules::EvaluateLine(line, out, error)) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
}

TEST(MjRules, TheCommandGoesOnAfterAMalformedLine) {
  std::string dir = testenv::MakeTempDir("mjrules");
  std::string input = dir + "/in.txt", output = dir + "/out.txt";
  std::ofstream(input) << "# a comment\n0,9,18 27 -1 -1 0x0\nnot a line\n\n1,2 0 -1 -1 0x0\r\n";
  std::string command = std::string(MJRULES_PATH) + " " + input + " > " + output;
  int status = std::system(command.c_str());
  EXPECT_NE(status, 0);  // a malformed line was seen
  std::string got = testenv::ReadFile(output);
  EXPECT_EQ(got, "1 2 0 0 -\nerror: " + input + ":line 3: expected 5 fields (HAND CLAIM WILDA WILDB FLAGS), got 3\n0 0 4 0 1,2\n");
}

}  // namespace

namespace {

// The own row of a case: the concealed codes from place 0, the meld codes
// from place 18 - melds.size(), empty places between.
std::string Row(std::initializer_list<int> concealed, std::initializer_list<int> melds = {}) {
  std::vector<int> row(18, 0);
  size_t i = 0;
  for (int c : concealed) row[i++] = c;
  i = 18 - melds.size();
  for (int c : melds) row[i++] = c;
  std::string out;
  for (int c : row) out += (out.empty() ? "" : ",") + std::to_string(c);
  return out;
}

const char* const kDefaultWeights = "1,50,100,200,5";

TEST(MjRulesDiscard, LinesGiveThePlaceAndTheSharedTotal) {
  struct Case {
    std::string line;
    const char* output;
  };
  const std::string w = kDefaultWeights;
  const Case cases[] = {
      // The lone honour goes; a run (100), an open run 11-12 (50), shapes 3+3+3+2+2+1.
      {"6 " + Row({1, 2, 3, 11, 12, 31}) + " - " + w, "5 164"},
      // Melds of one suit: the other suit's tile goes, though a meld-suit tile comes first.
      {"4 " + Row({12, 13, 5, 31}, {11, 11, 11}) + " 11,11,11 " + w, "2 54"},
      // The own melds are seen: 13 has one copy left, so 11-12 is still an open run.
      {"4 " + Row({11, 12, 15, 19}, {13, 13, 13}) + " 13,13,13 " + w, "0 66"},
      {"4 " + Row({11, 12, 15, 19}, {13, 13, 13, 13}) + " 13,13,13,13 " + w, "0 16"},
      // No concealed tile: no place, the melds give no shape.
      {"0 " + Row({}, {11, 11, 11, 21, 22, 23}) + " 11,11,11,21,22,23 " + w, "-1 0"},
      // Three live pairs: one is the eyes, two add 105 each; two seen copies of 1 and 5 leave one live.
      {"6 " + Row({1, 1, 5, 5, 9, 9}) + " - " + w, "0 346"},
      {"6 " + Row({1, 1, 5, 5, 9, 9}) + " 1,1,5,5 " + w, "0 241"},
      // A triplet with a copy left, and without.
      {"4 " + Row({7, 7, 7, 31}) + " - " + w, "3 215"},
      {"4 " + Row({7, 7, 7, 31}) + " 7 " + w, "3 210"},
      // The flower is the smallest suit.
      {"4 " + Row({1, 2, 3, 41}) + " - " + w, "3 110"},
      // A negative shape weight keeps the small suits.
      {"4 " + Row({1, 2, 3, 31}) + " - -1,50,100,200,5", "0 90"},
      // The totals run in 64 bits.
      {"6 " + Row({1, 1, 2, 2, 3, 3}) + " - 2147483647,2147483647,2147483647,2147483647,2147483647",
       "0 96636764115"},
      // Blanks around the fields.
      {"  1\t" + Row({31}) + "  -   " + w + " ", "0 1"},
  };
  for (const Case& c : cases) {
    std::string out, error;
    ASSERT_TRUE(mjrules::EvaluateDiscardLine(c.line, out, error)) << c.line << ": " << error;
    EXPECT_EQ(out, c.output) << c.line;
  }
}

TEST(MjRulesDiscard, MalformedLinesAreRefused) {
  const std::string row = Row({1, 2, 3});
  const std::string w = kDefaultWeights;
  const std::string lines[] = {
      "",
      "3 " + row + " -",
      "3 " + row + " - " + w + " extra",
      "19 " + row + " - " + w,
      "-1 " + row + " - " + w,
      "x " + row + " - " + w,
      "3 1,2,3 - " + w,                                // not 18 places
      "3 " + row + ",0 - " + w,                        // 19 places
      "3 " + Row({1, 10, 3}) + " - " + w,              // no tile has code 10
      "3 " + Row({1, 38, 3}) + " - " + w,
      "3 " + Row({1, 49, 3}) + " - " + w,
      "3 1,,3" + std::string(30, ',') + " - " + w,
      "3 " + row + " 0 " + w,                          // seen tiles have codes
      "3 " + row + " 5, " + w,
      "3 " + row + " - 1,50,100,200",
      "3 " + row + " - 1,50,100,200,5,6",
      "3 " + row + " - 1,50,100,200,2147483648",
      "3 " + row + " - 1,50,x,200,5",
  };
  for (const std::string& line : lines) {
    std::string out, error;
    EXPECT_FALSE(mjrules::EvaluateDiscardLine(line, out, error)) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
}

TEST(MjRulesDiscard, TheCommandReadsStandardInputAndGoesOnAfterAMalformedLine) {
  std::string dir = testenv::MakeTempDir("mjrules-discard");
  std::string input = dir + "/in.txt", output = dir + "/out.txt";
  std::ofstream(input) << "# trustee cases\n\n1 " << Row({31}) << " - " << kDefaultWeights << "\n"
                       << "1 " << Row({31}) << " -\n"
                       << "  # indented comment\n"
                       << "0 " << Row({}) << " - " << kDefaultWeights << "\r\n";
  const std::string command = std::string(MJRULES_PATH) + " --discard < " + input + " > " + output;
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(testenv::ReadFile(output),
            "0 1\nerror: line 4: expected 4 fields (N CODES SEEN WEIGHTS), got 3\n-1 0\n");

  std::ofstream(input) << "2 " << Row({31, 32}) << " 31 " << kDefaultWeights << "\n";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(testenv::ReadFile(output), "0 4\n");
}

}  // namespace
