/*
 * Feeds one command-line option parser a table of argument lists and checks the result code, the
 * index it leaves and, for accepted options, the stored values.
 */
#include "engine/media/frame_limited_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FrameLimitOption, TakesItsTwoOptionsAndRefusesBadValues) {
  struct Case {
    std::vector<std::string> args;
    int result;
    long frames;
    std::string shot;
    int next;  // the index after the call
  };
  const Case cases[] = {
      {{"--frames", "10"}, 1, 10, "", 1},
      {{"--screenshot", "a.png"}, 1, 0, "a.png", 1},
      {{"--pack", "x"}, 0, 0, "", 0},
      {{"--frames"}, -1, 0, "", 0},
      {{"--screenshot"}, -1, 0, "", 0},
      {{"--frames", "0"}, -1, 0, "", 1},
      {{"--frames", "-3"}, -1, -3, "", 1},
      {{"--frames", "12x"}, -1, 12, "", 1},
      {{"--frames", ""}, -1, 0, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    std::vector<char*> argv;
    // The parser takes mutable char pointers, so argv points into this copy, which must keep its
    // size while they are in use.
    std::vector<std::string> copy = c.args;
    for (std::string& a : copy) argv.push_back(a.data());
    int i = 0;
    long frames = 0;
    std::string shot;
    EXPECT_EQ(TakeFrameLimitOption(static_cast<int>(argv.size()), argv.data(), i, frames, shot), c.result);
    EXPECT_EQ(i, c.next);
    // Outputs count only on success: the 12 listed for "12x" is not compared.
    if (c.result == 1) {
      EXPECT_EQ(frames, c.frames);
      EXPECT_EQ(shot, c.shot);
    }
  }
}

}  // namespace
