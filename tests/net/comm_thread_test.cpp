#include "net/comm_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/message_record.h"
#include "platform/hall_link.h"
#include "platform/window_registry.h"
#include "tests/support/test_env.h"

namespace {

TEST(WaitBar, BandsFadeFromThePeakAndRotate) {
  WaitBar bar;
  bar.SetColors(0x0000FF, 0x000000);  // red 255 to red 0
  const uint32_t expected[] = {0, 85, 170, 255, 170, 85};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(bar.Band(i), expected[i]) << i;
  bar.Rotate();
  EXPECT_EQ(bar.Band(0), 85u);
  EXPECT_EQ(bar.Band(4), 255u);
  WaitBar flat;
  flat.SetColors(0x123456, 0x123456);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(flat.Band(i), 0x123456u);
  // A step that does not divide evenly never passes the end colour.
  WaitBar odd;
  odd.SetColors(0x000064, 0x000000);  // 100 / 3 rounds to 33
  EXPECT_EQ(odd.Band(0), 1u);
  EXPECT_EQ(odd.Band(5), 34u);
}

TEST(WaitDialog, AutoHideFollowsTheLatestPeriod) {
  CCommWaitDlg dlg;
  dlg.ShowText("a", 5);
  EXPECT_TRUE(dlg.Visible());
  dlg.ShowText("b", 0);  // keeps the running auto-hide timer
  EXPECT_EQ(dlg.Snapshot().text, "b");
  dlg.OnTimer(CCommWaitDlg::kAutoHideTimer);
  EXPECT_FALSE(dlg.Visible());
  dlg.ShowText("c", 0);
  dlg.OnTimer(CCommWaitDlg::kAutoHideTimer);  // no auto-hide timer any more
  EXPECT_TRUE(dlg.Visible());
  dlg.Hide();
  EXPECT_FALSE(dlg.Visible());
  uint32_t before = dlg.Snapshot().serial;
  dlg.OnTimer(CCommWaitDlg::kBarTimer);  // the bar only moves while shown
  EXPECT_EQ(dlg.Snapshot().serial, before);
}

TEST(WebSign, RepliesAreMatchedByToken) {
  WebSignRegistry reg;
  uint32_t a = reg.Add(5), b = reg.Add(5), c = reg.Add(5);
  EXPECT_NE(a, b);
  EXPECT_TRUE(reg.Answer(a, 5, "signed"));
  EXPECT_EQ(reg.Wait(a, 0), "signed");
  EXPECT_TRUE(reg.Answer(b, 6, "other"));  // another user: woken, sign stays empty
  EXPECT_EQ(reg.Wait(b, 1000), "");
  EXPECT_FALSE(reg.Answer(999, 5, "x"));  // an unknown token is ignored
  EXPECT_EQ(reg.Wait(c, 20), "");         // no reply
  EXPECT_TRUE(reg.Answer(c, 5, "late"));  // a late reply still finds its request
  EXPECT_EQ(reg.PendingCount(), 3u);
}

TEST(WebSign, ReplyLayoutRoundTrips) {
  WebSignReply r{42, std::string(300, 's'), 7};
  auto bytes = BuildWebSignReply(r);
  ASSERT_EQ(bytes.size(), kWebSignReplySize);
  WebSignReply back;
  ASSERT_TRUE(ParseWebSignReply(bytes.data(), bytes.size(), back));
  EXPECT_EQ(back.sign.size(), 255u);
  EXPECT_EQ(back.token, 7u);
  EXPECT_FALSE(ParseWebSignReply(bytes.data(), bytes.size() - 1, back));
  // Golden bytes: the user id at 0, the sign from 8, the token at 268.
  std::vector<uint8_t> golden(kWebSignReplySize, 0);
  golden[0] = 42;
  golden[8] = 'o';
  golden[9] = 'k';
  golden[268] = 9;
  EXPECT_EQ(BuildWebSignReply({42, "ok", 9}), golden);
  ASSERT_TRUE(ParseWebSignReply(golden.data(), golden.size(), back));
  EXPECT_EQ(back.userId, 42);
  EXPECT_EQ(back.sign, "ok");
  EXPECT_EQ(back.token, 9u);
}

MessageRecord* Record(int32_t id) {
  auto* r = new MessageRecord;
  r->header.id = id;
  r->body.assign(10, static_cast<uint8_t>(id));
  return r;
}

TEST(CommThread, RelaysDeliveriesInOrderAndFreesUnaddressedOnes) {
  plat::EnsureThreadQueue();
  uint32_t main = plat::CreateWindow("TestMain", [](uint32_t, uint32_t, intptr_t, intptr_t) -> intptr_t { return 0; });
  WebSignRegistry reg;
  CGameCommThread comm;
  ASSERT_TRUE(comm.Start("", &reg));
  plat::ThreadId t = comm.ThreadId();
  // Before a target is set a delivery is freed (the sanitizers check it).
  ASSERT_TRUE(plat::PostThreadMessage(t, WM_SOCKET_DELIVER, reinterpret_cast<intptr_t>(new ReceivePrefix),
                                      reinterpret_cast<intptr_t>(Record(9)), &DisposeDelivery));
  ASSERT_TRUE(plat::PostThreadMessage(t, WM_COMM_SET_TARGET, main, 0));
  for (int id = 100; id < 110; ++id)
    ASSERT_TRUE(plat::PostThreadMessage(t, WM_SOCKET_DELIVER, reinterpret_cast<intptr_t>(new ReceivePrefix),
                                        reinterpret_cast<intptr_t>(Record(id)), &DisposeDelivery));
  std::vector<int32_t> got;
  plat::Message m;
  while (got.size() < 10 && plat::GetMessage(m, 5000) == plat::kGetMessage) {
    if (m.message != WM_SOCKET_DELIVER) continue;
    std::unique_ptr<ReceivePrefix> prefix(reinterpret_cast<ReceivePrefix*>(m.wparam));
    std::unique_ptr<MessageRecord> rec(reinterpret_cast<MessageRecord*>(m.lparam));
    got.push_back(rec->Id());
  }
  std::vector<int32_t> want;
  for (int id = 100; id < 110; ++id) want.push_back(id);
  EXPECT_EQ(got, want);

  // A status text shows the dialog on the communication thread.
  char* text = new char[3]{'h', 'i', 0};
  ASSERT_TRUE(plat::PostThreadMessage(t, WM_COMM_STATUS, reinterpret_cast<intptr_t>(text), 0, &DisposeStatusText));
  EXPECT_TRUE(testenv::WaitUntil([&] { return comm.Dialog().Visible(); }));
  EXPECT_EQ(comm.Dialog().Snapshot().text, "hi");

  // A web-sign answer routed from the hall link to the dialog's window.
  uint32_t token = reg.Add(5);
  plat::HallMessage hm;
  hm.type = plat::HallMessage::kCopyData;
  hm.target = comm.DialogWindow();
  hm.kind = 14;
  hm.payload = BuildWebSignReply({5, "sig", token});
  ASSERT_TRUE(plat::RouteHallMessage(std::move(hm)));
  EXPECT_EQ(reg.Wait(token, 5000), "sig");
  comm.Stop();
  EXPECT_FALSE(plat::IsWindow(comm.DialogWindow()));
  plat::DestroyWindow(main);
}

}  // namespace
