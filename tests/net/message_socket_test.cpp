// The message transport against the table server on loopback: greeting,
// requests and replies, time-outs, Close while a sender waits, late replies,
// several parts both ways, connection events, every fault the server can
// make, deliveries through the communication thread.
#include "net/message_socket.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "net/comm_thread.h"
#include "net/delivery_queue.h"
#include "net/transport_log.h"
#include "platform/log.h"
#include "tests/support/test_env.h"
#include "net_test_util.h"
#include "platform/window_registry.h"
#include "tools/tableserver/ts_server.h"

namespace {

using Clock = std::chrono::steady_clock;
using tsv::Fault;

// The bound of a wait for something that comes: only a hang reaches it.
constexpr int kEventMs = 30000;
// How long a request waits for a reply it cannot take.
constexpr uint32_t kUnusableReplyWaitMs = 5000;

std::string KeyBytes() {
  std::vector<uint8_t> row = nettest::TestKeyRow();
  return std::string(row.begin(), row.begin() + 16);
}

tsv::Bytes Text(const std::string& s) { return s; }
tsv::Bytes Pattern(size_t n, int seed) {
  tsv::Bytes b(n, '\0');
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<char>((i * 7 + seed) & 0xFF);
  return b;
}
std::string Str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

struct Delivery {
  ReceivePrefix prefix;
  MessageRecord record;
};

// Takes the deliveries posted to the calling thread until `want` arrived or
// the time is up (then waits `quietMs` more for any that should not come).
std::vector<Delivery> Collect(size_t want, int timeoutMs, int quietMs = 0) {
  std::vector<Delivery> out;
  auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
  plat::Message m;
  auto take = [&](uint32_t wait) {
    if (plat::GetMessage(m, wait) != plat::kGetMessage) return false;
    if (m.message != WM_SOCKET_DELIVER) return true;
    std::unique_ptr<ReceivePrefix> p(reinterpret_cast<ReceivePrefix*>(m.wparam));
    std::unique_ptr<MessageRecord> r(reinterpret_cast<MessageRecord*>(m.lparam));
    out.push_back({*p, std::move(*r)});
    return true;
  };
  while (out.size() < want) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0 || !take(static_cast<uint32_t>(left))) break;
  }
  if (quietMs > 0) {
    auto quiet = Clock::now() + std::chrono::milliseconds(quietMs);
    while (Clock::now() < quiet) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(quiet - Clock::now()).count();
      if (left <= 0 || !take(static_cast<uint32_t>(left))) break;
    }
  }
  return out;
}

int CountEvents(const std::vector<Delivery>& d, int32_t id) {
  int n = 0;
  for (const Delivery& x : d) n += x.record.Id() == id && x.prefix.messageId == 0 ? 1 : 0;
  return n;
}

class MessageSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::EnsureThreadQueue();
    tsv::ServerOptions o;
    o.key16 = key_;
    server_ = std::make_unique<tsv::TableServer>(o);
    std::string why;
    ASSERT_TRUE(server_->Start(0, &why)) << why;
    socket_ = std::make_unique<MessageSocket>(reinterpret_cast<const uint8_t*>(key_.data()), 128, kStageAes, 0, true,
                                              4000);
    ASSERT_TRUE(Open());
  }
  void TearDown() override {
    if (socket_) socket_->Close();
    Collect(0, 0, 0);
    if (server_) {
      for (const std::string& p : server_->Problems())
        if (!allowProblems_) ADD_FAILURE() << p;
      server_->Stop();
    }
  }
  bool Open() {
    return socket_->Open("127.0.0.1", server_->Port(), 5, 0, plat::CurrentThreadId(), kGreetingText,
                         kGreetingLength);
  }
  // One request; its reply code and body.
  bool Ask(int32_t id, const std::string& body, int32_t* code, std::string* reply, bool* timedOut,
           uint32_t waitMs = kEventMs, int wait = 1) {
    RequestOptions o;
    o.wait = wait;
    MessageRecord request, answer;
    request.header.id = id;
    request.body.assign(body.begin(), body.end());
    bool t = false;
    bool ok = socket_->SendAndWait(o, request, answer, t, waitMs);
    if (code) *code = answer.Id();
    if (reply) *reply = Str(answer.body);
    if (timedOut) *timedOut = t;
    return ok;
  }

  std::string key_ = KeyBytes();
  std::unique_ptr<tsv::TableServer> server_;
  std::unique_ptr<MessageSocket> socket_;
  bool allowProblems_ = false;
};

TEST_F(MessageSocketTest, GreetingRequestAndReply) {
  ASSERT_TRUE(server_->WaitConnections(1, kEventMs));
  EXPECT_EQ(server_->Greetings(), 1);
  EXPECT_GT(socket_->GetInstanceId(), 0);
  EXPECT_TRUE(socket_->IsConnected());
  tsv::Answer a;
  a.code = 10;
  a.body = Text("version!");
  server_->Answer(201001, a);
  int32_t code = 0;
  std::string reply;
  bool timedOut = true;
  ASSERT_TRUE(Ask(201001, "", &code, &reply, &timedOut));
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(code, 10);
  EXPECT_EQ(reply, "version!");
  // The server saw frame 1 of message 1 with a reply wanted and a CRC.
  auto requests = server_->Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].id, 201001);
  EXPECT_EQ(requests[0].messageId, 1);
  EXPECT_TRUE(requests[0].replyWanted);
  const std::string& raw = requests[0].raw;
  ASSERT_GE(raw.size(), 60u);
  EXPECT_EQ(tsv::WordAt(raw, 4), 1u);   // kind
  EXPECT_EQ(tsv::WordAt(raw, 8), 1u);   // sequence
  EXPECT_EQ(tsv::WordAt(raw, 12), 1u);  // CRC flag
  // The second request counts on.
  ASSERT_TRUE(Ask(201001, "x", &code, &reply, nullptr));
  EXPECT_EQ(server_->Requests().at(1).messageId, 2);
}

TEST_F(MessageSocketTest, SendWithoutReplyReturnsAtOnceAndLeavesTheReplyAlone) {
  RequestOptions o;
  MessageRecord request, reply;
  request.header.id = 201020;
  request.body = {1, 2, 3, 4};
  reply.header.id = 77;
  bool timedOut = true;
  ASSERT_TRUE(socket_->SendAndWait(o, request, reply, timedOut, kEventMs));
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(reply.Id(), 77);
  ASSERT_TRUE(server_->WaitRequests(1, kEventMs));
  EXPECT_EQ(server_->Requests()[0].body, std::string("\x01\x02\x03\x04", 4));
  EXPECT_FALSE(server_->Requests()[0].replyWanted);
}

TEST_F(MessageSocketTest, TimesOutAndCloseWakesAWaitingSender) {
  tsv::Answer silent;
  silent.fault = Fault::kNoReply;
  server_->Answer(500, silent);
  bool timedOut = false;
  auto start = Clock::now();
  EXPECT_FALSE(Ask(500, "", nullptr, nullptr, &timedOut, 150));
  EXPECT_TRUE(timedOut);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(140));

  bool ok = true;
  timedOut = false;
  std::thread sender([&] { ok = Ask(500, "", nullptr, nullptr, &timedOut, kEventMs); });
  ASSERT_TRUE(server_->WaitRequests(2, kEventMs));
  while (socket_->BusySenders() == 0) std::this_thread::yield();
  start = Clock::now();
  socket_->Close();
  sender.join();
  // Woken by the close, long before its own time-out.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kEventMs / 2));
  EXPECT_FALSE(ok);
  EXPECT_TRUE(timedOut);
  EXPECT_EQ(socket_->GetInstanceId(), 0);
  EXPECT_EQ(socket_->GetSocket(), -1);
  // Closed: nothing goes out, nothing times out.
  EXPECT_FALSE(Ask(500, "", nullptr, nullptr, &timedOut, 100));
}

TEST_F(MessageSocketTest, CloseWakesASenderWaitingForRoomToSend) {
  // The server stops reading for a while; a large message then fills the
  // socket and its sender waits for room.
  tsv::Answer stall;
  stall.fault = Fault::kNoReply;
  stall.delayMs = kEventMs;
  server_->Answer(801, stall);
  bool timedOut = false;
  EXPECT_FALSE(Ask(801, "", nullptr, nullptr, &timedOut, 1));
  ASSERT_TRUE(server_->WaitRequests(1, kEventMs));
  int small = 8192;
  setsockopt(socket_->GetSocket(), SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
  bool ok = true;
  std::atomic<bool> done{false};
  std::thread sender([&] {
    ok = Ask(802, Pattern(512u << 10, 1), nullptr, nullptr, &timedOut, 0, 0);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_FALSE(done.load()) << "the message fitted into the socket's buffers";
  auto start = Clock::now();
  socket_->Close();
  sender.join();
  // Woken by the close, long before the server reads again.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kEventMs / 2));
  EXPECT_FALSE(ok);
  allowProblems_ = true;  // the server sees a message cut short
}

TEST_F(MessageSocketTest, ALateReplyIsNeverTakenForTheNextOne) {
  allowProblems_ = false;
  int answered = 0;
  for (int i = 0; i < 1000; ++i) {
    tsv::Answer late;
    late.code = 1;
    late.body = "late " + std::to_string(i);
    late.delayMs = 2;
    server_->AnswerOnce(300, late);
    tsv::Answer next;
    next.code = 2;
    next.body = "next " + std::to_string(i);
    server_->AnswerOnce(301, next);
    int32_t code = 0;
    std::string reply;
    bool timedOut = false;
    if (Ask(300, "", &code, &reply, &timedOut, 1)) {
      // Came in time after all: then it is its own answer.
      EXPECT_EQ(reply, "late " + std::to_string(i));
      ++answered;
    } else {
      EXPECT_TRUE(timedOut);
    }
    ASSERT_TRUE(Ask(301, "", &code, &reply, &timedOut)) << i;
    ASSERT_EQ(code, 2);
    ASSERT_EQ(reply, "next " + std::to_string(i));
  }
  // A late reply that finds no request waiting is an error event; nothing else may arrive.
  for (const Delivery& d : Collect(0, 0, 50)) EXPECT_EQ(d.record.Id(), kConnectionError);
  EXPECT_LT(answered, 1000);
}

TEST_F(MessageSocketTest, MessagesOfSeveralPartsBothWays) {
  tsv::Bytes big = Pattern(9000, 3);
  tsv::Answer a;
  a.body = big;
  server_->Answer(600, a);
  int32_t code = 0;
  std::string reply;
  std::string request = Pattern(10000, 5);
  ASSERT_TRUE(Ask(600, request, &code, &reply, nullptr));
  EXPECT_EQ(reply, big);
  auto r = server_->Requests();
  ASSERT_GE(r.size(), 1u);
  EXPECT_EQ(r[0].parts, 3);  // 10028 laid-out bytes and the cipher's stage header in parts of 4000
  EXPECT_EQ(r[0].body, request);

  // A compressed reply is undone by the flags of its stage header.
  tsv::Answer zipped;
  zipped.body = big;
  zipped.compress = tsv::kStageZlib;
  server_->Answer(601, zipped);
  ASSERT_TRUE(Ask(601, "", &code, &reply, nullptr));
  EXPECT_EQ(reply, big);

  ASSERT_TRUE(server_->Push({222080, Pattern(12345, 9)}));
  auto d = Collect(1, kEventMs);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].record.Id(), 222080);
  EXPECT_EQ(Str(d[0].record.body), Pattern(12345, 9));
  EXPECT_EQ(d[0].prefix.instanceId, socket_->GetInstanceId());
  EXPECT_EQ(d[0].prefix.socket, socket_->GetSocket());
}

TEST_F(MessageSocketTest, PeerCloseAndResetAreEachReportedOnce) {
  ASSERT_TRUE(server_->WaitConnections(1, kEventMs));
  ASSERT_TRUE(server_->CloseClient(false));
  auto d = Collect(1, kEventMs, 200);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].record.Id(), kConnectionClosed);
  EXPECT_EQ(d[0].prefix.instanceId, socket_->GetInstanceId());
  EXPECT_TRUE(d[0].record.body.empty());

  ASSERT_TRUE(Open());
  ASSERT_TRUE(server_->WaitConnections(2, kEventMs));
  ASSERT_TRUE(server_->CloseClient(true));
  d = Collect(1, kEventMs, 200);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].record.Id(), kConnectionError);
}

struct FaultCase {
  Fault fault;
  bool answered;   // the sender gets its reply
  int errors;      // error events
  int closed;      // closed events
  size_t bodySize; // reply body (several parts above 4000)
  bool pushes;     // the notifications behind the reply arrive
  bool drops = false;  // the stream cannot be framed again: the connection ends
};

TEST_F(MessageSocketTest, EveryFaultOfTheServerEndsAsItShould) {
  const FaultCase cases[] = {
      {Fault::kNone, true, 0, 0, 10, true},
      {Fault::kStaleId, true, 0, 0, 10, true},
      {Fault::kFutureId, false, 1, 0, 10, true},
      {Fault::kDuplicatePart, true, 0, 0, 9000, true},
      {Fault::kMissingPart, false, 1, 0, 9000, true},
      {Fault::kBadCrc, false, 1, 0, 10, true},
      {Fault::kBadLength, false, 1, 0, 10, false, true},
      {Fault::kBadPartLength, false, 1, 0, 10, true},
      {Fault::kGarbage, false, 1, 0, 10, false, true},
      {Fault::kReplyTwice, true, 1, 0, 10, true},
      {Fault::kSplitBytes, true, 0, 0, 300, true},
      {Fault::kCoalesce, true, 0, 0, 10, true},
      {Fault::kInterleave, true, 0, 0, 9000, true},
      {Fault::kCorruptCompressed, false, 0, 0, 10, true},
      {Fault::kOversizedCompressed, false, 0, 0, 10, true},
      {Fault::kCloseAfter, true, 0, 1, 10, true},
      {Fault::kResetAfter, true, 1, 0, 10, false},
  };
  int connection = 1;
  bool first = true;
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(tsv::FaultName(c.fault));
    // Every case on a connection of its own, so that nothing a case before
    // left behind is counted here.
    if (!first) {
      ASSERT_TRUE(Open());
      ASSERT_TRUE(server_->WaitConnections(++connection, kEventMs));
    }
    first = false;
    // One ordinary request first, so that the connection has a past (a stale
    // reply names it).
    {
      int32_t warmCode = 0;
      std::string warmReply;
      ASSERT_TRUE(Ask(701, "before", &warmCode, &warmReply, nullptr));
    }
    Collect(0, 0, 0);
    const int32_t instance = socket_->GetInstanceId();
    tsv::Answer a;
    a.code = 10;
    a.body = Pattern(c.bodySize, static_cast<int>(c.fault));
    a.fault = c.fault;
    a.pushes = {{222001, Pattern(5000, 1)}, {222002, Text("two")}};
    server_->AnswerOnce(700, a);
    int32_t code = 0;
    std::string reply;
    bool timedOut = false;
    // A reply that cannot be taken leaves the request to its time-out, which
    // must outlast the reply's way here on a busy machine: a reply after it
    // is one while none is awaited, an error of its own.
    bool ok = Ask(700, "", &code, &reply, &timedOut, c.answered || c.drops ? kEventMs : kUnusableReplyWaitMs);
    EXPECT_EQ(ok, c.answered);
    if (ok) {
      EXPECT_EQ(reply, a.body);
    } else {
      // A dropped connection is no time-out.
      EXPECT_EQ(timedOut, !c.drops);
    }
    std::vector<Delivery> d;
    for (Delivery& x : Collect((c.pushes ? 2 : 0) + c.errors + c.closed, kEventMs, 50))
      if (x.prefix.instanceId == instance) d.push_back(std::move(x));
    EXPECT_EQ(CountEvents(d, kConnectionError), c.errors);
    EXPECT_EQ(CountEvents(d, kConnectionClosed), c.closed);
    // The notifications behind the reply arrive whole and in order, unless
    // the stream lost its framing or was reset under them.
    std::vector<int32_t> codes;
    for (const Delivery& x : d)
      if (x.prefix.messageId != 0) codes.push_back(x.record.Id());
    if (c.pushes) {
      EXPECT_EQ(codes, (std::vector<int32_t>{222001, 222002}));
    }
    if (c.fault == Fault::kCloseAfter || c.fault == Fault::kResetAfter) continue;
    if (c.drops) {
      EXPECT_FALSE(socket_->IsConnected());
      EXPECT_FALSE(Ask(701, "after", &code, &reply, nullptr));
      continue;
    }
    // The connection goes on serving.
    ASSERT_TRUE(Ask(701, "after", &code, &reply, nullptr));
    EXPECT_EQ(code, 10);
  }
}

// A length word no frame can have: nothing after it can be framed again, so
// the connection ends and the waiting request fails at once instead of
// waiting out its time.
TEST_F(MessageSocketTest, AnUnframeableStreamEndsTheWaitingRequestAtOnce) {
  const std::string logPath = TransportLogPath();
  tsv::Answer a;
  a.fault = Fault::kBadLength;
  server_->AnswerOnce(700, a);
  bool timedOut = true;
  const auto start = Clock::now();
  EXPECT_FALSE(Ask(700, "", nullptr, nullptr, &timedOut, 60000));
  // Far below the minute the request would wait for its reply.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
  EXPECT_FALSE(timedOut);
  EXPECT_FALSE(socket_->IsConnected());
  std::vector<Delivery> d = Collect(1, kEventMs, 100);
  EXPECT_EQ(CountEvents(d, kConnectionError), 1);
  plat::FlushLogs();
  EXPECT_NE(testenv::ReadFile(logPath).find("cannot be framed"), std::string::npos);
}

// A server that sends nothing but parts of no message, then a message that
// never ends: the log holds a few lines with the repeats counted, not one
// line a part, and the connection still serves.
TEST_F(MessageSocketTest, FloodsOfBrokenPartsLeaveABoundedLogWithTheRepeatsCounted) {
  const std::string logPath = TransportLogPath();
  plat::FlushLogs();
  std::remove(logPath.c_str());
  constexpr int kStray = 20000;
  tsv::Bytes flood;
  int32_t sequence = 100;
  for (int i = 0; i < kStray; ++i) {
    tsv::FrameFields f;
    f.kind = tsv::kKindMessage;
    f.messageId = 9;
    f.sequence = ++sequence;
    f.part = 2 + i;
    f.last = false;
    tsv::Bytes frame = tsv::Frame(f, "x", true);
    flood.insert(flood.end(), frame.begin(), frame.end());
  }
  ASSERT_TRUE(server_->SendBytes(flood));
  // A message of 4000-byte parts that never ends, past the 8 MiB cap.
  const std::string part(4000, 'p');
  flood.clear();
  const int parts = static_cast<int>(kMaxAssembledBytes / part.size()) + 400;
  for (int i = 0; i < parts; ++i) {
    tsv::FrameFields f;
    f.kind = tsv::kKindMessage;
    f.messageId = 10;
    f.sequence = ++sequence;
    f.part = 1 + i;
    f.last = false;
    tsv::Bytes frame = tsv::Frame(f, part, true);
    flood.insert(flood.end(), frame.begin(), frame.end());
    if (flood.size() > (1u << 20)) {
      ASSERT_TRUE(server_->SendBytes(flood));
      flood.clear();
    }
  }
  ASSERT_TRUE(server_->SendBytes(flood));
  // The reply comes behind every flooded byte: once it is here, all were read.
  int32_t code = 0;
  ASSERT_TRUE(Ask(701, "after", &code, nullptr, nullptr, 20000));
  EXPECT_EQ(code, 10);
  socket_->Close();  // the connection's pending counts are written
  plat::FlushLogs();
  const std::string log = testenv::ReadFile(logPath);
  EXPECT_LT(log.size(), 16u * 1024) << log.substr(0, 2000);
  EXPECT_NE(log.find("stray message part repeated " + std::to_string(kStray - 1) + " times"), std::string::npos)
      << log.substr(0, 2000);
  EXPECT_NE(log.find("message too large"), std::string::npos);
  EXPECT_NE(log.find("stray message part repeated"), log.rfind("stray message part repeated"));
}

TEST_F(MessageSocketTest, DeliveriesReachTheUiQueueInOrderThroughTheCommThread) {
  uint32_t main = plat::CreateWindow("TestMain", [](uint32_t, uint32_t, intptr_t, intptr_t) -> intptr_t { return 0; });
  WebSignRegistry reg;
  CGameCommThread comm;
  ASSERT_TRUE(comm.Start("", &reg));
  ASSERT_TRUE(plat::PostThreadMessage(comm.ThreadId(), WM_COMM_SET_TARGET, main, 0));
  ASSERT_TRUE(socket_->Open("127.0.0.1", server_->Port(), 5, 0, comm.ThreadId(), kGreetingText, kGreetingLength));
  ASSERT_TRUE(server_->WaitConnections(2, kEventMs));
  int32_t oldInstance = socket_->GetInstanceId();
  ASSERT_TRUE(server_->Push({1, Text("x")}));  // message code 1 is not an event: it has a message id
  ASSERT_TRUE(server_->Push({222000, Text("old")}));
  // Wait until the old ones are queued, then connect again.
  while (plat::PendingMessageCount() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(socket_->Open("127.0.0.1", server_->Port(), 5, 0, comm.ThreadId(), kGreetingText, kGreetingLength));
  ASSERT_TRUE(server_->WaitConnections(3, kEventMs));
  EXPECT_NE(socket_->GetInstanceId(), oldInstance);
  std::vector<tsv::Notice> burst;
  for (int i = 0; i < 300; ++i) burst.push_back({222100 + i, Pattern(180, i)});
  ASSERT_TRUE(server_->PushBurst(burst, true));
  auto d = Collect(302, kEventMs);
  std::vector<int32_t> fresh;
  int stale = 0;
  for (const Delivery& x : d) {
    // The main window drops what an older connection delivered.
    if (x.prefix.instanceId != socket_->GetInstanceId()) {
      ++stale;
      continue;
    }
    fresh.push_back(x.record.Id());
  }
  EXPECT_EQ(stale, 2);
  ASSERT_EQ(fresh.size(), 300u);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(fresh[i], 222100 + i);
  comm.Stop();
  plat::DestroyWindow(main);
}

// The game's connection hands what it reads to the main window's delivery
// queue, each read's notifications together: a burst written at once
// arrives whole and in order, the window is told, and the end of the
// connection comes after it.
TEST_F(MessageSocketTest, ABurstReachesTheDeliveryQueueInOrderBeforeTheConnectionsEnd) {
  int told = 0;
  uint32_t main = plat::CreateWindow("TestMain", [&told](uint32_t, uint32_t m, intptr_t, intptr_t) -> intptr_t {
    if (m == WM_SOCKET_DELIVERIES) ++told;
    return 0;
  });
  auto queue = std::make_shared<DeliveryQueue>();
  queue->SetTarget(main);
  socket_->Close();
  socket_->SetDeliveryQueue(queue);
  ASSERT_TRUE(Open());
  ASSERT_TRUE(server_->WaitConnections(2, kEventMs));
  std::vector<tsv::Notice> burst;
  for (int i = 0; i < 300; ++i) burst.push_back({222100 + i, Pattern(180, i)});
  ASSERT_TRUE(server_->PushBurst(burst, true));
  ASSERT_TRUE(server_->CloseClient(false));
  std::vector<::Delivery*> batch;
  std::vector<int32_t> ids;
  const auto until = Clock::now() + std::chrono::milliseconds(kEventMs);
  while ((ids.empty() || ids.back() != kConnectionClosed) && Clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (queue->Waiting() == 0) continue;
    queue->TakeWaiting(batch);
    for (const ::Delivery* d : batch) {
      EXPECT_EQ(d->prefix.instanceId, socket_->GetInstanceId());
      ids.push_back(d->record.Id());
      if (d->record.Id() != kConnectionClosed) {
        EXPECT_EQ(Str(d->record.body), Pattern(180, d->record.Id() - 222100)) << d->record.Id();
      }
    }
    queue->GiveBack(batch);
  }
  ASSERT_EQ(ids.size(), burst.size() + 1);
  for (size_t i = 0; i < burst.size(); ++i) ASSERT_EQ(ids[i], burst[i].code) << i;
  EXPECT_EQ(ids.back(), kConnectionClosed);
  plat::Message m;
  while (plat::PeekMessage(m)) plat::DispatchMessage(m);
  EXPECT_GE(told, 1);
  socket_->Close();
  queue->SetTarget(0);
  plat::DestroyWindow(main);
}

TEST(MessageSocketOpen, AnUnknownHostOrRefusedPortLeavesTheSocketClosed) {
  MessageSocket s(nullptr, 0, 0, 0, true, 4000);
  EXPECT_FALSE(s.Open("no-such-host.invalid", 80, 2, 0, 0, kGreetingText, kGreetingLength));
  EXPECT_EQ(s.GetInstanceId(), 0);
  EXPECT_FALSE(s.IsConnected());
  testenv::ClosedLoopbackPort refused;
  ASSERT_NE(refused.Port(), 0);
  EXPECT_FALSE(s.Open("127.0.0.1", refused.Port(), 2, 0, 0, kGreetingText, kGreetingLength));
  EXPECT_EQ(s.GetSocket(), -1);
}

TEST_F(MessageSocketTest, DeliveriesToAWindowThatIsGoneAreFreed) {
  uint32_t gone = plat::CreateWindow("Gone", [](uint32_t, uint32_t, intptr_t, intptr_t) -> intptr_t { return 0; });
  plat::DestroyWindow(gone);
  ASSERT_TRUE(socket_->Open("127.0.0.1", server_->Port(), 5, gone, 0, kGreetingText, kGreetingLength));
  ASSERT_TRUE(server_->WaitConnections(2, kEventMs));
  ASSERT_TRUE(server_->Push({222080, Pattern(5000, 2)}));
  ASSERT_TRUE(server_->CloseClient(false));
  // Nothing arrives anywhere; the sanitizers see that nothing leaks.
  EXPECT_TRUE(Collect(1, 300).empty());
  EXPECT_GT(socket_->BytesRead(), 5000u);
}


// Deliveries posted to the owner are bounded as the delivery queue's are:
// a server that sends far past what the owner takes, with nothing read, has
// its connection closed with a log line, whether the deliveries wait in the
// owner's own queue or in the window's the communication thread passes
// them on to.
TEST_F(MessageSocketTest, DeliveriesLeftWaitingForTheOwnerAreBoundedAndTheFloodClosesTheConnection) {
  int connections = 1;
  for (const bool throughCommThread : {false, true}) {
    SCOPED_TRACE(throughCommThread ? "through the communication thread" : "to the owner thread");
    const std::string logPath = TransportLogPath();
    plat::FlushLogs();
    std::remove(logPath.c_str());
    uint32_t main = plat::CreateWindow("TestMain", [](uint32_t, uint32_t, intptr_t, intptr_t) -> intptr_t { return 0; });
    WebSignRegistry reg;
    CGameCommThread comm;
    if (throughCommThread) {
      ASSERT_TRUE(comm.Start("", &reg));
      ASSERT_TRUE(plat::PostThreadMessage(comm.ThreadId(), WM_COMM_SET_TARGET, main, 0));
      ASSERT_TRUE(socket_->Open("127.0.0.1", server_->Port(), 5, 0, comm.ThreadId(), kGreetingText, kGreetingLength));
    } else {
      ASSERT_TRUE(Open());
    }
    ASSERT_TRUE(server_->WaitConnections(++connections, kEventMs));
    std::vector<tsv::Notice> flood;
    const int sent = static_cast<int>(DeliveryQueue::kMaxWaiting) + 500;
    for (int i = 0; i < sent; ++i) flood.push_back({300000 + i, Text("n")});
    ASSERT_TRUE(server_->PushBurst(flood, true));
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (socket_->IsConnected() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(socket_->IsConnected());
    // This connection's deliveries, up to its error event.
    std::vector<Delivery> d;
    const auto quiet = Clock::now() + std::chrono::seconds(30);
    while ((d.empty() || d.back().record.Id() != kConnectionError) && Clock::now() < quiet)
      for (Delivery& x : Collect(1, 100))
        if (x.prefix.instanceId == socket_->GetInstanceId()) d.push_back(std::move(x));
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d.back().record.Id(), kConnectionError);
    const size_t notices = d.size() - 1;
    EXPECT_GE(notices, DeliveryQueue::kMaxWaiting);
    // The communication thread holds one between taking it and passing it on.
    EXPECT_LE(notices, DeliveryQueue::kMaxWaiting + (throughCommThread ? 1 : 0));
    for (size_t i = 0; i < notices; ++i)
      if (d[i].record.Id() != 300000 + static_cast<int32_t>(i)) {
        ADD_FAILURE() << "delivery " << i << " is " << d[i].record.Id();
        break;
      }
    plat::FlushLogs();
    EXPECT_NE(testenv::ReadFile(logPath).find("run past what the owner's queue can take"), std::string::npos);
    socket_->Close();
    if (throughCommThread) comm.Stop();
    Collect(0, 0, 100);
    plat::DestroyWindow(main);
  }
}

}  // namespace
