/*
 * Checks an FTP upload job from its fixed-size text record to its hand-over, with no server. A job
 * is filled, then run against a port that refuses the connection, and finally finished towards a
 * window. The last step decides ownership: a heap job goes to the window inside the message, or is
 * freed when the window no longer exists.
 */
#include "engine/core/ftp_upload.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "engine/core/engine_utils.h"
#include "platform/message_queue.h"
#include "platform/window_registry.h"

namespace {

// A loopback port that nothing listens on.
int ClosedLoopbackPort() {
  // Binding to port 0 lets the kernel pick a free port, getsockname reads it back, and closing the
  // socket leaves that port without a listener, so a connect is refused at once instead of timing
  // out.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
  socklen_t len = sizeof(addr);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

TEST(FtpUploadTest, JobRecordHoldsWholeTextsOnly) {
  FtpUploadJob job;
  ASSERT_TRUE(FillFtpUploadJob(job, "replays\\a.qzr", "127.0.0.1", "", "a.qzr", "", "", 77, 0x8601));
  EXPECT_EQ(job.window, 77u);
  EXPECT_EQ(job.message, 0x8601u);
  EXPECT_EQ(job.reserved, 0u);
  EXPECT_EQ(job.done, 0u);
  EXPECT_STREQ(job.host, "127.0.0.1");
  EXPECT_STREQ(job.remoteFolder, "");
  EXPECT_STREQ(job.remoteName, "a.qzr");
  EXPECT_STREQ(job.localPath, "replays\\a.qzr");

  // A text that does not fit is refused, not cut: 63 host characters pass and 64 fail, and a
  // 32-character user or a 260-character path fails too.
  EXPECT_TRUE(FillFtpUploadJob(job, "f", std::string(63, 'h'), "", "n", "", "", 0, 0));
  EXPECT_FALSE(FillFtpUploadJob(job, "f", std::string(64, 'h'), "", "n", "", "", 0, 0));
  EXPECT_FALSE(FillFtpUploadJob(job, "f", "h", "", "n", std::string(32, 'u'), "", 0, 0));
  EXPECT_FALSE(FillFtpUploadJob(job, std::string(260, 'p'), "h", "", "n", "", "", 0, 0));
  EXPECT_FALSE(StartFtpUpload("f", std::string(100, 'h'), "", "n", "", "", 0, 0));
}

TEST(FtpUploadTest, ARefusedConnectionEndsWithResultZeroAndTheJobPostedBack) {
  std::string local = MakeExePath("upload.bin");
  ASSERT_EQ(WriteWholeFile(local, "data", 4), 1);
  int port = ClosedLoopbackPort();

  FtpUploadJob job;
  ASSERT_TRUE(FillFtpUploadJob(job, local, "127.0.0.1", "dir/", "upload.bin", "u", "p", 0, 0));
  EXPECT_EQ(RunFtpUpload(job, port), 0);
  EXPECT_EQ(job.done, 1u);

  // The finished job travels to the window, which then owns it.
  plat::EnsureThreadQueue();
  uint32_t window = plat::CreateWindow("UploadSink", [](uint32_t, uint32_t, intptr_t, intptr_t) -> intptr_t { return 0; });
  // A heap copy, because whoever receives the message deletes it; the stack job must not be passed
  // here.
  auto* posted = new FtpUploadJob(job);
  posted->window = window;
  posted->message = plat::WM_USER + 5;
  FinishFtpUpload(posted, 0);
  plat::Message m;
  ASSERT_EQ(plat::GetMessage(m, 1000), plat::kGetMessage);
  EXPECT_EQ(m.message, plat::WM_USER + 5u);
  EXPECT_EQ(m.wparam, reinterpret_cast<intptr_t>(posted));
  EXPECT_EQ(m.lparam, 0);
  delete reinterpret_cast<FtpUploadJob*>(m.wparam);

  // With the window gone the worker frees the job itself.
  plat::DestroyWindow(window);
  auto* orphan = new FtpUploadJob(job);
  orphan->window = window;
  // The orphan must not be touched after this call. The empty queue below shows that no message
  // carries its pointer.
  FinishFtpUpload(orphan, 0);
  EXPECT_FALSE(plat::PeekMessage(m));
}

}  // namespace
