// The real program's start-up when the hall's start data cannot arrive:
// start data past the hall link's limit ends the program with the start-up
// failure's text instead of leaving it waiting, in an ordinary room and in a
// match room.
#include <gtest/gtest.h>

#include "platform/hall_link.h"
#include "tests/support/app_rig.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

TEST(RigStartUp, StartDataTooLargeForTheHallLinkEndsTheProgramWithItsText) {
  const struct {
    apprig::RoomKind room;
    const char* text;
  } cases[] = {
      {apprig::RoomKind::kSilver, "游戏程序初始化失败!"},
      {apprig::RoomKind::kMatch, "比赛程序初始化失败!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    RigOptions o;
    o.room = c.room;
    o.enter = false;
    o.hall.padStartData = plat::HallConnection::kMaxPayload + 1;
    AppRig rig(o);
    ASSERT_NO_FATAL_FAILURE(rig.Start());
    ASSERT_TRUE(rig.WaitUntil([&] { return rig.Ended(); }, 60000)) << rig.Log();
    const std::string log = rig.Log();
    EXPECT_NE(log.find("was too large for the hall link"), std::string::npos) << log;
    EXPECT_NE(log.find(c.text), std::string::npos) << log;
    EXPECT_TRUE(rig.Requests(200110).empty()) << "no table is entered without start data";
  }
}

}  // namespace
