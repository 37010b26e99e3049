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
