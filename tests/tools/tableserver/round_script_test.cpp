// The scripted round's text: the documented example loads with its start
// data in the round start's body, and each kind of bad line is refused
// with its line number and reason. The round played against the client is
// checked where the client lives (tests/mahjong/mj_round_wire_test.cpp).
#include <gtest/gtest.h>

#include "tools/tableserver/ts_round_script.h"

using namespace tsv;

namespace {

constexpr const char* kExample = R"(# the own chair 1 draws, holds a peng the server keeps, and wins
start banker=2 dice=3,5,6,2 break=40 head=93 chair=1 hand=0,1,4,5,8,9,12,13,16,17,20,21,24
expect catch draw=28,92
push discard chair=0 tile=2 flags1=0x1
expect peng-announce +16=0 +20=2
expect peng +20=2 reply=210050
expect peng +20=2
expect hu +24=2
result winner=1 silver=-10,30,-10,-10
)";

TEST(RoundScript, TheExampleLoadsWithItsStartData) {
  RoundScript script;
  std::string why;
  ASSERT_TRUE(script.Load(kExample, &why)) << why;
  EXPECT_EQ(script.StepsLeft(), 7u);
  const GameRoundStart& s = script.Start();
  EXPECT_EQ(s.banker, 2);
  EXPECT_EQ(s.handChair, 1);
  EXPECT_EQ(s.hand.size(), 13u);
  const Bytes body = RoundStartBody(s);
  // Dice, break, head, the own chair's count and first tile where the
  // client reads them; the banker is to discard.
  EXPECT_EQ(WordAt(body, 92 + 8), 6u);
  EXPECT_EQ(WordAt(body, 128), 40u);
  EXPECT_EQ(WordAt(body, 152), 93u);
  EXPECT_EQ(WordAt(body, 56) & 0x100u, 0x100u);
  EXPECT_EQ(WordAt(body, 204 + 4), 13u);
  EXPECT_EQ(WordAt(body, 220 + 4 * 12), 24u);
  EXPECT_EQ(WordAt(body, 220 + 4 * 13), 0xFFFFFFFFu);
}

TEST(RoundScript, TheResultCarriesTheWinningTileAndTheHands) {
  GameRoundResult r;
  r.winner = 3;
  r.discarder = 2;
  r.winningTile = 48;
  r.hands[3] = {1, 2, 3};
  r.hands[0] = std::vector<int32_t>(40, 7);  // more than a hand holds
  Bytes body = RoundResultBody(r);
  EXPECT_EQ(WordAt(body, 0), 0u);
  EXPECT_EQ(WordAt(body, 532), 2u);
  EXPECT_EQ(WordAt(body, 540), 48u);
  EXPECT_EQ(WordAt(body, 688 + 12), 3u);
  EXPECT_EQ(WordAt(body, 704 + 128 * 3 + 8), 3u);
  EXPECT_EQ(WordAt(body, 704 + 128 * 3 + 12), 0xFFFFFFFFu);
  EXPECT_EQ(WordAt(body, 688), 32u);
  // Self-drawn, and a drawn round.
  r.discarder = -1;
  r.selfDrawn = true;
  body = RoundResultBody(r);
  EXPECT_EQ(WordAt(body, 0), 0x2000000u);
  EXPECT_EQ(WordAt(body, 532), 0xFFFFFFFFu);
  r = GameRoundResult{};
  EXPECT_EQ(WordAt(RoundResultBody(r), 0), 0x2u);
  RoundScript script;
  std::string why;
  EXPECT_TRUE(script.Load("start\nresult winner=3 discarder=2 tile=48 hand3=1,2,3 self-drawn=0\n", &why)) << why;
}

struct BadLine {
  const char* text;
  const char* reason;
};

class RoundScriptBadLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(RoundScriptBadLine, IsRefusedWithItsLine) {
  RoundScript script;
  std::string why;
  EXPECT_FALSE(script.Load(GetParam().text, &why));
  EXPECT_NE(why.find(GetParam().reason), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RoundScriptBadLine,
    ::testing::Values(BadLine{"push discard chair=0\n", "no start line"},
                      BadLine{"start banker=0\nstart banker=1\n", "line 2: a second start"},
                      BadLine{"start dice=1,2\n", "four values"},
                      BadLine{"start hand=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15\n", "at most 14"},
                      BadLine{"start colour=3\n", "unknown start field"},
                      BadLine{"start\nexpect dance\n", "line 2: no mahjong request is called 'dance'"},
                      BadLine{"start\nexpect peng +3=1\n", "bad body word"},
                      BadLine{"start\nexpect catch draw=1\n", "tile,wall"},
                      BadLine{"start\npush nothing\n", "no mahjong notification"},
                      BadLine{"start\nresult silver=1,2\n", "four values"},
                      BadLine{"start\nresult hand4=1\n", "unknown result field hand4"},
                      BadLine{"start\nresult tile=x\n", "bad tile"},
                      BadLine{"start\nshuffle\n", "unknown step"}));

}  // namespace
