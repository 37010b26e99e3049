// The advert bar's score table (columns, newest round first, ring places,
// rows) and scrolling steps, and the automatic return's states.
#include "panels/score_history.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace {

ScoreSource Source(int chairs, int rounds, std::vector<bool> occupied = {}) {
  ScoreSource s;
  s.chairCount = chairs;
  s.rounds = rounds;
  if (occupied.empty()) occupied.assign(static_cast<size_t>(chairs), true);
  s.occupied = [occupied](int c) { return c < static_cast<int>(occupied.size()) && occupied[static_cast<size_t>(c)]; };
  s.name = [](int c) { return "p" + std::to_string(c); };
  s.total = [](int c) { return c * 100; };
  s.value = [](int round, int c) { return round * 10 + c; };
  return s;
}

TEST(ScoreTable, NoRoundYet) {
  ScoreMetrics m;
  const ScoreTableLayout t = BuildScoreTable(Source(4, 0), m, 250, false);
  EXPECT_EQ(t.columns, 2);
  EXPECT_EQ(t.width, 2 * 70 + 110 > 250 ? 2 * 70 + 110 : 250);
  EXPECT_EQ(t.height, 22 + 4 * 26);
  ASSERT_EQ(t.header.size(), 2u);  // no round headers
  EXPECT_EQ(plat::GbkToUtf8(t.header[1].text), "总积分");
  EXPECT_EQ(t.body.size(), 8u);  // name and total of four seats
  EXPECT_EQ(t.body[1].text, "0");
}

TEST(ScoreTable, ThirtyFiveRoundsShowTheNewestThirty) {
  ScoreMetrics m;
  const ScoreTableLayout t = BuildScoreTable(Source(4, 35), m, 250, true);
  EXPECT_EQ(t.columns, 31);
  EXPECT_EQ(t.width, 31 * 70 + 110);
  EXPECT_EQ(plat::GbkToUtf8(t.header[1].text), "总银子");
  EXPECT_EQ(plat::GbkToUtf8(t.header[2].text), "第35局");
  EXPECT_EQ(plat::GbkToUtf8(t.header.back().text), "第6局");
  ASSERT_EQ(t.roundsShown.size(), 30u);
  EXPECT_EQ(t.roundsShown.front(), 34 % 30);
  EXPECT_EQ(t.roundsShown.back(), 5);
  // First round cell of chair 0 is round 35, centred in the second column.
  EXPECT_EQ(t.body[2].text, "350");
  EXPECT_EQ(t.body[2].x, 110 + 35 + 70);
  EXPECT_EQ(t.gridX.size(), 31u);
  EXPECT_EQ(t.gridY.size(), 5u);
}

TEST(ScoreTable, NarrowTableWidenedAndOnlyOccupiedSeatsWritten) {
  ScoreMetrics m;
  const ScoreTableLayout t = BuildScoreTable(Source(3, 1, {true, false, true}), m, 400, false);
  EXPECT_EQ(t.width, 400);
  EXPECT_EQ(t.rows, 4);  // three chairs still make four rows of height
  EXPECT_EQ(t.height, 22 + 4 * 26);
  // Two seats, each name, total and one round.
  ASSERT_EQ(t.body.size(), 6u);
  EXPECT_EQ(t.body[0].text, "p0");
  EXPECT_EQ(t.body[3].text, "p2");
  EXPECT_EQ(t.body[3].y, 22 + 26 + 7);
  EXPECT_EQ(ScrollForwardOffset(0, 70, t.width, 400), 0);  // nothing to scroll
}

TEST(ScoreTable, ScrollSteps) {
  struct Case {
    int offset, expected;
  };
  for (Case c : {Case{0, 100}, Case{100, 170}, Case{2000, 2050}}) EXPECT_EQ(ScrollForwardOffset(c.offset, 70, 2280, 230), c.expected);
  for (Case c : {Case{100, 0}, Case{169, 0}, Case{170, 100}, Case{240, 170}}) EXPECT_EQ(ScrollBackOffset(c.offset, 70), c.expected);
}

TEST(AdvertReturn, States) {
  AdvertAutoReturn r(10, 3);
  EXPECT_TRUE(r.OnScoreTab());  // the bar opens on the score tab, armed
  EXPECT_EQ(r.DelayMs(), 10000u);
  // The mouse on the bar puts the return off without using one up.
  EXPECT_EQ(r.OnDelayEnd(true), AdvertAutoReturn::Outcome::kDelayAgain);
  EXPECT_EQ(r.ReturnsLeft(), 2);
  EXPECT_EQ(r.OnDelayEnd(false), AdvertAutoReturn::Outcome::kShowAdvert);
  r.OnAdvertTab();
  EXPECT_EQ(r.OnDelayEnd(false), AdvertAutoReturn::Outcome::kIgnore);
  EXPECT_TRUE(r.OnScoreTab());
  EXPECT_TRUE(r.OnScoreTab());
  EXPECT_FALSE(r.OnScoreTab());  // after three returns, no more arming
  AdvertAutoReturn pressed(10, 3);
  EXPECT_TRUE(pressed.OnScoreTab());
  pressed.OnTablePressed();
  // A delay already running still ends in a return.
  EXPECT_EQ(pressed.OnDelayEnd(false), AdvertAutoReturn::Outcome::kShowAdvert);
  pressed.OnAdvertTab();
  EXPECT_FALSE(pressed.OnScoreTab());
}

}  // namespace
