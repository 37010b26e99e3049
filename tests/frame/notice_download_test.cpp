// The game notice: its tag tested on what has arrived (reads may split it),
// its body capped, a page that is no notice leaving the local file as it
// was, and a download still running when the window goes.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "frame/game_frame_wnd.h"
#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

// A loopback HTTP server answering each connection with one response sent
// in the given pieces, 20 ms apart.
class NoticeServer {
 public:
  explicit NoticeServer(std::vector<std::string> pieces, bool answer = true)
      : pieces_(std::move(pieces)), answer_(answer) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    listen(fd_, 4);
    socklen_t n = sizeof(a);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~NoticeServer() {
    stop_ = true;
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string RequestLine() const { return request_.substr(0, request_.find("\r\n")); }
  // A client's request has arrived.
  bool Asked() const { return asked_.load(); }

 private:
  void Serve() {
    int c = accept(fd_, nullptr, nullptr);
    if (c < 0) return;
    char buf[2048];
    ssize_t n = recv(c, buf, sizeof(buf), 0);
    if (n > 0) request_.assign(buf, static_cast<size_t>(n));
    asked_ = true;
    if (answer_) {
      size_t total = 0;
      for (const auto& p : pieces_) total += p.size();
      std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(total) + "\r\nConnection: close\r\n\r\n";
      send(c, head.data(), head.size(), MSG_NOSIGNAL);
      for (const auto& p : pieces_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        send(c, p.data(), p.size(), MSG_NOSIGNAL);
      }
    } else {
      // Never answers: the client must give up on its own.
      while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    close(c);
  }

  std::vector<std::string> pieces_;
  bool answer_;
  int fd_ = -1;
  int port_ = 0;
  std::string request_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> asked_{false};
  std::thread thread_;
};

// The threads of this process.
size_t ThreadCount() {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) n += e.exists() ? 1 : 0;
  return n;
}

TEST(NoticeFilter, TheTagIsTestedOnWhatHasArrived) {
  struct Case {
    std::vector<std::string> pieces;
    bool accepted;
  } cases[] = {
      {{"<notify>hello"}, true},
      {{"<no", "tify>", "hello"}, true},
      {{"<", "N", "OTIFY>x"}, true},
      {{"<html>"}, false},
      {{"<no", "pe"}, false},
      {{"<not"}, false},  // the body ended before the tag was whole
  };
  for (const Case& c : cases) {
    NoticeFilter f;
    for (const auto& p : c.pieces) f.Take(p.data(), p.size());
    EXPECT_EQ(f.Accepted(), c.accepted) << c.pieces[0];
  }
  NoticeFilter big;
  std::string chunk(4096, 'a');
  EXPECT_TRUE(big.Take("<notify>", 8));
  bool ok = true;
  for (size_t n = 8; n <= kNoticeBodyMax && ok; n += chunk.size()) ok = big.Take(chunk.data(), chunk.size());
  EXPECT_FALSE(ok);
  EXPECT_FALSE(big.Accepted()) << "a body past the cap is dropped";
}

class NoticeDownload : public ::testing::Test {
 protected:
  void SetUp() override { dir = testenv::MakeTempDir("notice"); }
  void Fill(NoticeJob& job, const NoticeServer& s) {
    job.host = s.Host();
    job.path = "/notify/game/45.txt";
    job.file = dir + "/9_45.txt";
  }
  std::string dir;
};

TEST_F(NoticeDownload, APrefixSplitOverReadsIsAccepted) {
  NoticeServer server({"<no", "TIFY>", "第一条"});
  NoticeJob job;
  Fill(job, server);
  EXPECT_TRUE(DownloadNotice(job));
  EXPECT_EQ(testenv::ReadFile(job.file), "<noTIFY>第一条");
  // The path begins with '/', so the address has two slashes after the host.
  EXPECT_EQ(server.RequestLine(), "GET //notify/game/45.txt HTTP/1.1");
}

TEST_F(NoticeDownload, APageThatIsNoNoticeLeavesTheFileAlone) {
  NoticeServer server({"<html>", "not a notice"});
  NoticeJob job;
  Fill(job, server);
  ASSERT_TRUE(plat::WriteFileBytes(job.file, "old", 3));
  EXPECT_FALSE(DownloadNotice(job));
  EXPECT_EQ(testenv::ReadFile(job.file), "old");
}

TEST_F(NoticeDownload, AnOversizedBodyIsDropped) {
  NoticeServer server({"<notify>", std::string(kNoticeBodyMax, 'x')});
  NoticeJob job;
  Fill(job, server);
  EXPECT_FALSE(DownloadNotice(job));
  EXPECT_TRUE(testenv::ReadFile(job.file).empty());
}

// An application whose room names the notice host.
class NoticeApp : public GameFrameApp {
 public:
  NoticeApp() : GameFrameApp("vonu", 22359, 1, 1) {}
  int GetChairCount() const override { return 4; }
};

TEST_F(NoticeDownload, TheWindowGoingFirstStopsAndJoinsItsWorkers) {
  NoticeServer server({}, /*answer=*/false);
  NoticeApp app;
  std::vector<uint8_t> start(TableRecords::kHallStartFixed, 0);
  std::string host = server.Host();
  std::memcpy(start.data() + 148, host.data(), host.size());
  (void)app.LoadHallStartData(start.data(), start.size());  // no own record: refused, but the room is kept
  ASSERT_EQ(app.GetNoticeHost(), host);
  const size_t before = ThreadCount();
  {
    CGameFrameWnd wnd(&app);
    wnd.StartNoticeDownload();
    // The worker runs: its request reached the server, which never answers.
    ASSERT_TRUE(testenv::WaitUntil([&] { return server.Asked(); }));
    EXPECT_GT(ThreadCount(), before);
  }
  // The worker was told to stop and joined with the window: no thread of it
  // is left running.
  EXPECT_EQ(ThreadCount(), before);
}

}  // namespace
