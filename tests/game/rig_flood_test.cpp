// Floods of a hostile server through the real program: every board code many
// times over, a burst of chat lines, a chat line of picture tags the size of
// a whole message, and a stream of short bodies. What the program keeps is
// counted (boards shown, chat lines and their inline objects, deliveries
// waiting, log lines), never timed; the resident memory after each flood is
// printed for the record. VONU_FLOOD_SCALE multiplies the counts (20 sends
// every board code 10,000 times).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/object_module.h"
#include "engine/widgets/rich_text_view.h"
#include "frame/game_frame_view.h"
#include "game/game_app.h"
#include "game/main_frame.h"
#include "net/delivery_queue.h"
#include "panels/chat_box.h"
#include "panels/input_bar.h"
#include "engine/widgets/rich_text_edit.h"
#include "tests/game/flood_bodies.h"
#include "tests/support/app_rig.h"
#include "tools/tableserver/ts_bodies.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;
using floodtest::Scale;


// Resident memory of this process in KiB.
long ResidentKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

void Note(const std::string& what) {
  std::printf("flood: %s, resident %ld KiB\n", what.c_str(), ResidentKiB());
  std::fflush(stdout);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

RigOptions TwoPlayers() {
  RigOptions o;
  o.hall.players.push_back(apprig::Player(o.hall.userId, 0, "东风", 5000));
  o.hall.players.push_back(apprig::Player(1002, 1, "南风", 3000));
  o.traceViewEvents = false;
  return o;
}

// Pushes the bodies as one burst and runs the program until the main window
// has handled them all or the connection ended.
bool Flood(AppRig& rig, int32_t code, const std::vector<tsv::Bytes>& bodies) {
  std::vector<tsv::Notice> notices;
  notices.reserve(bodies.size());
  for (const tsv::Bytes& b : bodies) notices.push_back(tsv::Notice{code, b});
  const long before = rig.Window()->DeliveredCount();
  if (!rig.Server().PushBurst(notices, true)) return false;
  const long want = before + static_cast<long>(bodies.size());
  return rig.WaitUntil([&] { return rig.Window()->DeliveredCount() >= want || !rig.App().GetConnection()->IsConnected(); },
                       600000);
}

// The window still takes a player's input: a typed chat line goes out.
void ExpectTheWindowAnswers(AppRig& rig, const std::string& line) {
  SystemInputBar* bar = rig.InputBar();
  ASSERT_NE(bar, nullptr);
  const size_t sent = rig.Requests(201211).size();
  rig.ClickOn(bar->GetEditor());
  rig.Type(line);
  rig.Key(SDLK_RETURN);
  EXPECT_TRUE(rig.WaitForRequest(201211, sent + 1)) << "the window took no input after the flood";
}

TEST(RigFlood, EveryBoardCodeOverAndOverLeavesAFewBoards) {
  // A board whose countdown runs out leaves the table; the server refuses,
  // so that the program stays for the whole flood.
  RigOptions o = TwoPlayers();
  o.serverScript = "reply 201125 210086\n";
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  const int32_t own = rig.Script().userId;
  const int n = 500 * Scale();
  Note("entered");
  rig.Frames(3);
  const int objectsBefore = rig.Objects()->GetObjectCount();
  for (const floodtest::BoardCode& c : floodtest::kBoardCodes) {
    SCOPED_TRACE(c.code);
    std::vector<tsv::Bytes> bodies;
    for (int i = 0; i < n; ++i) bodies.push_back(c.body(i, own));
    ASSERT_TRUE(Flood(rig, c.code, bodies)) << rig.Log();
    ASSERT_TRUE(rig.App().GetConnection()->IsConnected()) << "a flood of boards is no broken peer";
    EXPECT_LE(rig.Frame()->ShownBoards(), GameFrameView::kMaxBoards);
    EXPECT_GE(rig.Frame()->ShownBoards(), 1u);
    Note(std::to_string(n) + " x " + std::to_string(c.code));
  }
  // The boards that went are gone, not only hidden: the objects are those
  // of the boards shown (each a frame, its canvases and buttons).
  rig.Frames(3);
  EXPECT_LE(rig.Objects()->GetObjectCount() - objectsBefore, static_cast<int>(GameFrameView::kMaxBoards) * 20);
  ASSERT_NO_FATAL_FAILURE(ExpectTheWindowAnswers(rig, "ok"));
  EXPECT_FALSE(rig.Ended());
}

TEST(RigFlood, ChatBurstsAndPictureTagsStayWithinTheirBounds) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  tsv::Head from;
  from.userId = 1002;
  from.roomId = rig.Script().roomId;
  from.table = rig.Script().tableNumber;
  from.chair = 1;
  RichTextView* pane = rig.ChatBox()->GetPane();
  ASSERT_NE(pane, nullptr);
  auto objects = [&] {
    int k = 0;
    for (const TextNode* t = pane->GetHead(); t; t = t->next) k += (t->flags & TN_OBJECT) != 0;
    return k;
  };

  // One chat line of picture tags filling a whole message: read to its
  // bound, a few pictures, the rest text.
  std::string tags;
  const std::string tag = apprig::Gbk("<z=qz系统通知>");
  while (tags.size() < (4u << 20) - 4096) tags += tag;
  tsv::Bytes huge = tsv::ChatBody(from, "machine", "");
  huge.resize(48);  // the sender's head; the text runs from here to the end
  huge += tags;
  ASSERT_TRUE(rig.Deliver(201210, huge));
  EXPECT_NE(rig.ChatText().find("<z="), std::string::npos) << "the pictures past the bound are text";
  EXPECT_LE(objects(), 16);
  Note("a 4 MiB chat line of picture tags");

  // A burst of chat lines: the pane keeps its line limit, the queue its bound.
  const int burst = 10000 * Scale();
  std::vector<tsv::Bytes> lines;
  for (int i = 0; i < burst; ++i) lines.push_back(tsv::ChatBody(from, "machine", "line " + std::to_string(i)));
  if (!Flood(rig, 201210, lines)) {
    // The server could not write the whole burst: the program closed the
    // link part way, as it does past its queue's bound.
    ASSERT_TRUE(rig.WaitUntil([&] { return !rig.App().GetConnection()->IsConnected(); }, 10000))
        << "the burst was not taken and the link still stands";
  }
  EXPECT_LE(pane->GetLineCount(), pane->GetMaxLines() + 1);
  EXPECT_LE(rig.App().Deliveries()->PoolSize(), DeliveryQueue::kMaxWaiting + DeliveryQueue::kPooled);
  Note(std::to_string(burst) + " chat lines");
  if (!rig.App().GetConnection()->IsConnected()) {
    // Past the queue's bound the server counts as broken.
    EXPECT_NE(rig.Log().find("the server's messages run past what the main window can take"), std::string::npos);
    return;
  }
  ASSERT_NO_FATAL_FAILURE(ExpectTheWindowAnswers(rig, "ok"));
}

TEST(RigFlood, AQuitDuringABurstIsServedBeforeTheBurstIsThrough) {
  // SIGTERM reaches the program as SDL's quit event: it closes the window
  // at the next turn of the loop, not after the burst.
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  tsv::Head from;
  from.userId = 1002;
  from.roomId = rig.Script().roomId;
  from.table = rig.Script().tableNumber;
  from.chair = 1;
  const long before = rig.Window()->DeliveredCount();
  const long burst = 10000;
  std::vector<tsv::Notice> lines;
  for (long i = 0; i < burst; ++i) lines.push_back({201210, tsv::ChatBody(from, "machine", "line " + std::to_string(i))});
  ASSERT_TRUE(rig.Server().PushBurst(lines, true));
  ASSERT_TRUE(rig.WaitUntil([&] { return rig.Window()->DeliveredCount() > before + 100; }));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  long handled = 0;
  ASSERT_TRUE(rig.WaitUntil(
      [&] {
        if (rig.Window()) handled = rig.Window()->DeliveredCount();
        return rig.Ended();
      },
      60000));
  EXPECT_LT(handled, before + burst) << "the burst was through before the quit was served";
  EXPECT_EQ(rig.Requests(201125).size(), 1u) << "the close left the table";
}

TEST(RigFlood, ShortBodiesLeaveAFewFoldedLogLines) {
  AppRig rig(TwoPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  const size_t logBefore = rig.Log().size();
  const uint32_t t0 = plat::TickCount();
  // Four bursts, each within what the window may keep waiting, so that a
  // slow machine does not see the connection closed as a hostile peer's.
  const int bursts = 4 * Scale();
  const int n = bursts * 10000;
  std::vector<tsv::Bytes> shortBodies(10000, tsv::Bytes(3, '\x01'));
  for (int i = 0; i < bursts; ++i) ASSERT_TRUE(Flood(rig, 211138, shortBodies));
  const uint32_t seconds = plat::Elapsed(plat::TickCount(), t0) / 1000 + 1;
  const std::string log = rig.Log();
  const size_t lines = Count(log, "ServerNotifySink: notification 211138 with 3 bytes");
  EXPECT_LE(lines, seconds + 1) << "one line a second of the program's clock";
  EXPECT_GE(lines, 1u);
  Note(std::to_string(n) + " short bodies, the log grew by " + std::to_string(log.size() - logBefore) + " bytes in " +
       std::to_string(seconds) + " s of program time");
}

TEST(RigFlood, ABoardThatTimesOutLeavesTheTableAndClosesTheProgram) {
  // The server says a game runs whenever it is asked; the board's own
  // leaving must not ask again.
  RigOptions o = TwoPlayers();
  o.serverScript = "reply 201130 210030\n";
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  const size_t asked = rig.Requests(201130).size();
  ASSERT_TRUE(rig.Deliver(211120, tsv::Bytes(8, '\0')));
  EXPECT_EQ(rig.Frame()->ShownBoards(), 1u);
  // Its five seconds run out: OK leaves the table, and the window closes.
  ASSERT_TRUE(rig.WaitUntil([&] { return rig.Ended(); }, 30000)) << rig.Log();
  EXPECT_EQ(rig.Requests(201125).size(), 1u);
  EXPECT_EQ(rig.Requests(201130).size(), asked);
  EXPECT_TRUE(rig.Hall().WaitUntil([&] { return !rig.Hall().ExitNotices().empty(); }, 20000));
}

}  // namespace
