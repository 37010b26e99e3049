/*
 * Connects a game end and a hall end through a real listener in a temporary folder and checks what
 * crosses between them. Each side delivers incoming messages to its own Inbox, where the test
 * waits for them. Window names sent with SendHello are instead kept by the receiving connection
 * and looked up there, so those tests poll until the lookup changes. Two further tests need no
 * connection: they check the decoding of damaged frames and the permissions required of the socket
 * folder.
 */
#include "platform/hall_link.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "tests/support/test_env.h"

namespace {

// Collects what one side receives.
struct Inbox {
  std::mutex lock;
  std::condition_variable cv;
  std::vector<plat::HallMessage> messages;
  plat::HallConnection::Receiver Receiver() {
    // The receiver holds a pointer to this inbox, so the inbox has to outlive the connection it is
    // given to.
    return [this](plat::HallMessage&& m) {
      std::lock_guard<std::mutex> g(lock);
      messages.push_back(std::move(m));
      cv.notify_all();
    };
  }
  bool WaitFor(size_t n) {
    std::unique_lock<std::mutex> l(lock);
    // Returns false after 5 seconds without n messages, so a lost message fails the test instead
    // of hanging it.
    return cv.wait_for(l, std::chrono::seconds(5), [&] { return messages.size() >= n; });
  }
};

class HallLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string dir = testenv::MakeTempDir("hall");
    chmod(dir.c_str(), 0700);
    // The variable has to be set before Listen and Connect, so that both ends find their socket in
    // this test's own folder.
    setenv("VONU_HALL_RUNTIME_DIR", (dir + "/run").c_str(), 1);
    ASSERT_TRUE(listener.Listen(4242, hallInbox.Receiver(), [this](std::unique_ptr<plat::HallConnection> c) {
      // Hands the accepted end over under acceptLock. SetUp waits for it below, because Connect
      // can return before the listener has delivered its side, and the test bodies use hallSide at
      // once.
      std::lock_guard<std::mutex> g(acceptLock);
      hallSide = std::move(c);
      acceptCv.notify_all();
    }));
    game = plat::HallConnection::Connect(4242, gameInbox.Receiver());
    ASSERT_TRUE(game);
    std::unique_lock<std::mutex> l(acceptLock);
    ASSERT_TRUE(acceptCv.wait_for(l, std::chrono::seconds(5), [&] { return hallSide != nullptr; }));
  }
  // Also runs when an assertion in SetUp failed, so game or hallSide may still be null, which
  // reset accepts. The variable goes last, after both ends and the listener are finished with the
  // folder.
  void TearDown() override {
    game.reset();
    hallSide.reset();
    listener.Close();
    unsetenv("VONU_HALL_RUNTIME_DIR");
  }
  // Declared first and therefore destroyed last, after the listener and connections whose
  // receivers point into them.
  Inbox hallInbox, gameInbox;
  plat::HallListener listener;
  std::mutex acceptLock;
  std::condition_variable acceptCv;
  std::unique_ptr<plat::HallConnection> hallSide;
  std::unique_ptr<plat::HallConnection> game;
};

TEST_F(HallLinkTest, PostsAndCopyDataTravelBothWays) {
  ASSERT_TRUE(game->Post(4242, 0x9105, 77, 15));
  const uint8_t record[] = {1, 2, 3, 4, 5};
  ASSERT_TRUE(hallSide->SendCopyData(900, 4242, 1, record, sizeof(record)));
  ASSERT_TRUE(hallInbox.WaitFor(1));
  ASSERT_TRUE(gameInbox.WaitFor(1));
  const plat::HallMessage& post = hallInbox.messages[0];
  EXPECT_EQ(post.type, plat::HallMessage::kPost);
  EXPECT_EQ(post.message, 0x9105u);
  EXPECT_EQ(post.wParam, 77);
  EXPECT_EQ(post.lParam, 15);
  const plat::HallMessage& copy = gameInbox.messages[0];
  EXPECT_EQ(copy.target, 900u);
  EXPECT_EQ(copy.kind, 1u);
  EXPECT_EQ(copy.payload, std::vector<uint8_t>(record, record + sizeof(record)));
}

TEST_F(HallLinkTest, HelloNamesThePeersWindows) {
  // Ids and classes are paired by position: 4242 has an empty class and 5000 is the GameHallFrame.
  ASSERT_TRUE(hallSide->SendHello({4242, 5000}, {"", "GameHallFrame"}));
  ASSERT_TRUE(testenv::WaitUntil([&] { return game->PeerHasWindow(5000); }));
  EXPECT_TRUE(game->PeerHasWindow(4242));
  EXPECT_EQ(game->PeerWindowOfClass("GameHallFrame"), 5000u);
  EXPECT_EQ(game->PeerWindowOfClass("Other"), 0u);
}

TEST_F(HallLinkTest, APeerNamesABoundedNumberOfWindows) {
  std::vector<uint32_t> ids;
  std::vector<std::string> classes;
  // Ids run from 1 without gaps, so the limit can be read off directly: the id equal to
  // kMaxPeerWindows is the last one kept and the next is dropped. The limit must stay below 300
  // for this to test anything.
  for (uint32_t id = 1; id <= 300; ++id) {
    ids.push_back(id);
    classes.push_back("");
  }
  ASSERT_TRUE(hallSide->SendHello(ids, classes));
  ASSERT_TRUE(hallSide->SendHello({7000}, {"GameHallFrame"}));
  ASSERT_TRUE(testenv::WaitUntil([&] { return game->PeerHasWindow(1); }));
  ASSERT_TRUE(hallSide->SendHello({5}, {"Renamed"}));  // a window already known may still change its class
  // This hello was sent last, so once its effect shows, the one naming 7000 has been handled too.
  // Without this wait, the check that 7000 is absent could pass merely because its hello had not
  // arrived yet.
  ASSERT_TRUE(testenv::WaitUntil([&] { return game->PeerWindowOfClass("Renamed") == 5u; }));
  EXPECT_TRUE(game->PeerHasWindow(plat::HallConnection::kMaxPeerWindows));
  EXPECT_FALSE(game->PeerHasWindow(plat::HallConnection::kMaxPeerWindows + 1));
  EXPECT_FALSE(game->PeerHasWindow(7000));
}

TEST_F(HallLinkTest, AVanishedHallIsNoWindowAndCopyDataFails) {
  ASSERT_TRUE(hallSide->SendHello({4242}, {""}));
  ASSERT_TRUE(testenv::WaitUntil([&] { return game->PeerHasWindow(4242); }));
  hallSide.reset();
  EXPECT_TRUE(testenv::WaitUntil([&] { return !game->IsOpen(); }));
  // The window was known a moment ago, so a closed connection must stop answering for the windows
  // its peer had named.
  EXPECT_FALSE(game->PeerHasWindow(4242));
  EXPECT_FALSE(game->SendCopyData(4242, 1, 2, "x", 1, 200));
  EXPECT_FALSE(game->Post(4242, 1, 0, 0));
}

TEST(HallFrame, MalformedFramesAreRefused) {
  plat::HallMessage m;
  m.type = plat::HallMessage::kCopyData;
  m.payload = {9, 8, 7};
  std::vector<uint8_t> bytes = plat::EncodeHallFrame(m);
  // A frame is the fixed header followed directly by the payload, here 3 bytes.
  ASSERT_EQ(bytes.size(), plat::HallConnection::kHeaderSize + 3);
  plat::HallMessage out;
  EXPECT_TRUE(plat::DecodeHallFrame(bytes.data(), bytes.size(), out));
  EXPECT_EQ(out.payload, m.payload);
  EXPECT_FALSE(plat::DecodeHallFrame(bytes.data(), bytes.size() - 1, out));  // short payload
  EXPECT_FALSE(plat::DecodeHallFrame(bytes.data(), 10, out));                // short header
  auto badMagic = bytes;
  // Flipping a single bit of the first byte is enough to have the frame refused.
  badMagic[0] ^= 1;
  EXPECT_FALSE(plat::DecodeHallFrame(badMagic.data(), badMagic.size(), out));
  auto huge = bytes;
  // Only header content changes here; the buffer keeps its full length, so the refusal cannot come
  // from missing bytes.
  huge[44] = 0xFF;
  huge[45] = 0xFF;
  huge[46] = 0xFF;
  EXPECT_FALSE(plat::DecodeHallFrame(huge.data(), huge.size(), out));
}

TEST(HallSocketDir, AFolderOpenToOthersIsRefused) {
  std::string dir = testenv::MakeTempDir("open") + "/run";
  mkdir(dir.c_str(), 0755);
  // mkdir applies the umask, so the mode is set again: under a umask of 077 the folder would start
  // as 0700 and be accepted.
  chmod(dir.c_str(), 0755);
  setenv("VONU_HALL_RUNTIME_DIR", dir.c_str(), 1);
  EXPECT_EQ(plat::HallSocketDir(), "");
  // The same folder is accepted once group and others have no access, so the mode alone decided
  // the refusal.
  chmod(dir.c_str(), 0700);
  EXPECT_EQ(plat::HallSocketDir(), dir);
  unsetenv("VONU_HALL_RUNTIME_DIR");
}

}  // namespace
