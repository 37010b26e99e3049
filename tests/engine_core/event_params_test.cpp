// An event's one definition of its parameters: what the sender puts in is
// what every receiver reads back, in its own slot and type.
#include <gtest/gtest.h>

#include "engine/core/event_params.h"

namespace {

struct Point {
  int x, y;
};
enum class Side : int { kLeft = 1, kRight = 2 };

using PointPick = EventDef<80000900, const char*, const Point*>;
using SideCount = EventDef<80000901, Side, int32_t>;
using Bare = EventDef<80000902>;

TEST(EventParams, WhatTheSenderPutsInEachReceiverReadsBack) {
  const Point point{3, -4};
  const EventRecord pick = PointPick::Make(17, "#_013", &point);
  EXPECT_EQ(pick.targetId, 17);
  EXPECT_EQ(pick.messageId, 80000900);
  EXPECT_STREQ(PointPick::Param1(pick), "#_013");
  ASSERT_EQ(PointPick::Param2(pick), &point);
  EXPECT_EQ(PointPick::Param2(pick)->y, -4);

  const EventRecord count = SideCount::Make(5, Side::kRight, -70000);
  EXPECT_EQ(SideCount::Param1(count), Side::kRight);
  EXPECT_EQ(SideCount::Param2(count), -70000);

  const EventRecord bare = Bare::Make(9);
  EXPECT_EQ(bare.messageId, Bare::kId);
  EXPECT_EQ(bare.param1, 0);
  EXPECT_EQ(bare.param2, 0);
}

}  // namespace
