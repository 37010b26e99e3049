// While a request waits for a slow reply, the waiting thread's pump runs and
// sees the wait dialog that the application's status text showed; the
// dialog is drawn from its snapshot, and the status without text hides it
// once the reply is in.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "net/comm_thread.h"
#include "net/game_channel_socket.h"
#include "net/key_table.h"
#include "engine/media/text_renderer.h"
#include "net/wait_dialog_paint.h"
#include "net_test_util.h"
#include "platform/files.h"
#include "platform/image_codec.h"
#include "platform/text.h"
#include "tests/support/test_env.h"
#include "tools/tableserver/ts_server.h"

namespace {

CGameCommThread* g_comm = nullptr;
std::atomic<int> g_pumps{0};
std::atomic<int> g_seenVisible{0};
std::string g_picture;

void Pump() {
  ++g_pumps;
  WaitDialogSnapshot s = g_comm->Dialog().Snapshot();
  if (!s.visible) return;
  if (g_seenVisible++ == 0) {
    static TextRenderer text;
    text.Setup();
    WaitDialogPainter painter(&text);
    std::vector<uint32_t> pixels;
    painter.Paint(s, pixels);
    plat::SavePng(g_picture, pixels.data(), WaitDialogPainter::kWidth, WaitDialogPainter::kHeight, false);
  }
}

TEST(WaitDialogDuringRequest, ShowsWhileTheReplyIsSlowAndHidesAfter) {
  std::string dir = testenv::MakeTempDir("waitreq");
  std::vector<uint8_t> row = nettest::TestKeyRow();
  std::string keyPath = dir + "/keys.bin";
  nettest::WritePrivateFile(keyPath, nettest::TestKeyTable(false));
  PacketKeyTable keys;
  std::string why;
  ASSERT_TRUE(keys.Load(keyPath, &why)) << why;

  tsv::ServerOptions o;
  o.key16 = std::string(row.begin(), row.begin() + 16);
  tsv::TableServer server(o);
  ASSERT_TRUE(server.Start(0, &why)) << why;
  // Slow beside the wait's slices, so that the waiting thread pumps many
  // times even on a busy machine.
  tsv::Answer slow;
  slow.delayMs = 2000;
  server.Answer(42, slow);

  WebSignRegistry registry;
  CGameCommThread comm;
  ASSERT_TRUE(comm.Start("", &registry));
  g_comm = &comm;
  g_picture = dir + "/wait_dialog_during_request.png";

  GameChannelSocket socket(&keys, nullptr, 0, 0, 0);
  ASSERT_TRUE(socket.SetCodec(nullptr, 0, kStageAes, 0));
  ASSERT_TRUE(socket.Open("127.0.0.1", server.Port(), 5, 0, 0, kGreetingText, kGreetingLength));

  // The application shows its wait text, then asks.
  std::string text = plat::Utf8ToGbk("正在处理请求...");
  char* heap = new char[text.size() + 1];
  std::memcpy(heap, text.c_str(), text.size() + 1);
  ASSERT_TRUE(plat::PostThreadMessage(comm.ThreadId(), WM_COMM_STATUS, reinterpret_cast<intptr_t>(heap), 0,
                                      &DisposeStatusText));
  // The communication thread shows it on its own time.
  ASSERT_TRUE(testenv::WaitUntil([&] { return comm.Dialog().Visible(); }, 30000));
  SetRequestWaitPump(&Pump);
  RequestOptions ro;
  ro.wait = 1;
  MessageRecord request, reply;
  request.header.id = 42;
  bool timedOut = false;
  bool answered = socket.SendAndWait(ro, request, reply, timedOut, 30000);
  SetRequestWaitPump(nullptr);
  EXPECT_TRUE(answered);
  EXPECT_GE(g_pumps.load(), 5);       // the waiting thread stayed alive
  EXPECT_GE(g_seenVisible.load(), 1);  // and saw the dialog shown
  EXPECT_TRUE(plat::FileExists(g_picture));
  std::printf("wait dialog during a request: %s\n", g_picture.c_str());

  // The reply is in: the status without text hides the dialog.
  ASSERT_TRUE(plat::PostThreadMessage(comm.ThreadId(), WM_COMM_STATUS, 0, 0));
  EXPECT_TRUE(testenv::WaitUntil([&] { return !comm.Dialog().Visible(); }, 30000));
  socket.Close();
  comm.Stop();
  server.Stop();
  g_comm = nullptr;
}

}  // namespace
