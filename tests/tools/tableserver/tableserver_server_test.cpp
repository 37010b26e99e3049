// The table server's own checks, seen from a bare socket client that
// speaks the wire with the server's framing: the greeting, CRCs, lengths,
// sequence numbers and message ids, the exact bytes it records, scripted
// answers with their delay, the script file and the standalone command.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/socket.h"
#include "platform/text.h"
#include "tests/support/test_env.h"
#include "tools/tableserver/ts_key_file.h"
#include "tools/tableserver/ts_round_script.h"
#include "tools/tableserver/ts_server.h"

using namespace tsv;

namespace {

using Clock = std::chrono::steady_clock;
const Bytes kKey = FromHex("000102030405060708090a0b0c0d0e0f");
// The bound of a wait for something that comes: only a hang reaches it.
constexpr int kEventMs = 30000;

// A client made of the server's own framing and codec.
class RawClient {
 public:
  explicit RawClient(uint16_t port) {
    std::string why;
    socket_ = plat::ConnectTcp("127.0.0.1", port, kEventMs, &why);
  }
  bool Ok() const { return socket_.Valid(); }
  bool Send(const Bytes& b) { return WriteAll(socket_, b); }
  bool SendRequest(int32_t messageId, int32_t id, const Bytes& body, bool replyWanted, int32_t sequence = -1) {
    Record r;
    r.head[1] = id;
    r.body = body;
    Bytes encoded = codec_.Encode(r, kStageAes, kStageStored);
    if (sequence >= 0) sequence_ = sequence - 1;
    Bytes all;
    for (const Bytes& f : MessageFrames(encoded, kKindMessage, messageId, replyWanted, true, sequence_))
      all += f;
    return Send(all);
  }
  // The next whole frame, or empty once the time is up or the stream ended.
  Bytes ReadFrame(int timeoutMs) {
    auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      if (buffer_.size() >= 4 && buffer_.size() >= WordAt(buffer_, 0) + 4) {
        Bytes f = buffer_.substr(0, WordAt(buffer_, 0) + 4);
        buffer_.erase(0, f.size());
        return f;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
      if (left <= 0) return {};
      plat::WaitSocket(socket_.Handle(), plat::kWaitReadable, static_cast<int>(left));
      char chunk[4096];
      int err = 0;
      ssize_t n = socket_.Receive(chunk, sizeof(chunk), &err);
      if (n == 0) {
        ended_ = true;
        return {};
      }
      if (n > 0) buffer_.append(chunk, static_cast<size_t>(n));
    }
  }
  bool Ended(int timeoutMs) {
    ReadFrame(timeoutMs);
    return ended_;
  }
  bool DecodeFrame(const Bytes& frame, Record* out) {
    return frame.size() > 60 && codec_.Decode(std::string_view(frame).substr(60), out, nullptr);
  }

 private:
  plat::Socket socket_;
  Codec codec_{kKey};
  int32_t sequence_ = 0;
  Bytes buffer_;
  bool ended_ = false;
};

class TableServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServerOptions o;
    o.key16 = kKey;
    server_ = std::make_unique<TableServer>(o);
    std::string why;
    ASSERT_TRUE(server_->Start(0, &why)) << why;
  }
  std::string ProblemText() const {
    std::string all;
    for (const std::string& p : server_->Problems()) all += p + "\n";
    return all;
  }
  std::unique_ptr<TableServer> server_;
};

TEST_F(TableServerTest, AnswersFromTheScriptAfterItsDelayAndRecordsTheExactBytes) {
  Answer a;
  a.code = 10;
  a.body = Bytes("\x01\0\0\0\x01\0\0\0", 8);
  a.delayMs = 120;
  a.pushes = {{222080, "after"}};
  server_->Answer(201001, a);
  RawClient c(server_->Port());
  ASSERT_TRUE(c.Ok());
  ASSERT_TRUE(c.Send(GreetingBlock()));
  auto start = Clock::now();
  ASSERT_TRUE(c.SendRequest(1, 201001, "", true));
  Bytes reply = c.ReadFrame(kEventMs);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(110));
  ASSERT_FALSE(reply.empty());
  EXPECT_EQ(WordAt(reply, 4), static_cast<uint32_t>(kKindReply));
  EXPECT_EQ(WordAt(reply, 28), 1u);  // the id it answers
  EXPECT_EQ(WordAt(reply, 12), 1u);  // CRC flag
  Record r;
  ASSERT_TRUE(c.DecodeFrame(reply, &r));
  EXPECT_EQ(r.Id(), 10);
  EXPECT_EQ(r.body, a.body);
  Bytes push = c.ReadFrame(kEventMs);
  ASSERT_TRUE(c.DecodeFrame(push, &r));
  EXPECT_EQ(WordAt(push, 4), static_cast<uint32_t>(kKindMessage));
  EXPECT_EQ(r.Id(), 222080);

  auto requests = server_->Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].id, 201001);
  EXPECT_EQ(requests[0].messageId, 1);
  EXPECT_TRUE(requests[0].replyWanted);
  // The recorded bytes are the frame as sent.
  Codec codec(kKey);
  Record sent;
  sent.head[1] = 201001;
  int32_t sequence = 0;
  EXPECT_EQ(requests[0].raw, MessageFrames(codec.Encode(sent, kStageAes, kStageStored), kKindMessage, 1, true, true,
                                           sequence)[0]);
  EXPECT_EQ(server_->Greetings(), 1);
  EXPECT_EQ(ProblemText(), "");
}

// A recorder sees the reply and the notifications the client got, in
// their order and with their connection; the dealt hands reach it only.
TEST_F(TableServerTest, TheObserverSeesEveryRecordSentToTheClientInOrder) {
  struct Recorder : SentObserver {
    std::mutex lock;
    std::vector<SentRecord> sent;
    Bytes hands;
    int32_t round = 0;
    void OnSent(const SentRecord& r) override {
      std::lock_guard<std::mutex> g(lock);
      sent.push_back(r);
    }
    void OnDealtHands(int32_t n, const Bytes& h) override {
      std::lock_guard<std::mutex> g(lock);
      round = n;
      hands = h;
    }
  } recorder;
  server_->SetObserver(&recorder);
  server_->PushOnConnect({211300, "hello"});
  Answer a;
  a.code = 10;
  a.body = "reply";
  a.pushes = {{222170, "first"}, {229160, "second"}};
  server_->Answer(201001, a);
  RawClient c(server_->Port());
  ASSERT_TRUE(c.Ok());
  ASSERT_TRUE(c.Send(GreetingBlock()));
  ASSERT_TRUE(c.SendRequest(1, 201001, "", true));
  for (int i = 0; i < 4; ++i) ASSERT_FALSE(c.ReadFrame(kEventMs).empty());
  server_->ObserveDealtHands(3, Bytes(512, '\xff'));
  server_->SetObserver(nullptr);
  std::lock_guard<std::mutex> g(recorder.lock);
  ASSERT_EQ(recorder.sent.size(), 4u);
  const struct {
    bool reply;
    int32_t requestId, code;
    const char* body;
  } kWant[] = {{false, 0, 211300, "hello"}, {true, 201001, 10, "reply"}, {false, 0, 222170, "first"},
               {false, 0, 229160, "second"}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(recorder.sent[i].connection, 1) << i;
    EXPECT_EQ(recorder.sent[i].reply, kWant[i].reply) << i;
    EXPECT_EQ(recorder.sent[i].requestId, kWant[i].requestId) << i;
    EXPECT_EQ(recorder.sent[i].code, kWant[i].code) << i;
    EXPECT_EQ(recorder.sent[i].body, kWant[i].body) << i;
  }
  EXPECT_EQ(recorder.round, 3);
  EXPECT_EQ(recorder.hands.size(), 512u);
}

// A client that keeps sending what the script does not expect leaves a
// bounded log of the recent mismatches, and each is handed out once.
TEST_F(TableServerTest, TheRoundScriptKeepsTheRecentMismatches) {
  RoundScript round;
  std::string why;
  ASSERT_TRUE(round.Load("start banker=0\n", &why)) << why;
  round.Install(*server_);
  RawClient c(server_->Port());
  ASSERT_TRUE(c.Ok());
  ASSERT_TRUE(c.Send(GreetingBlock()));
  const size_t sent = RoundScript::kKeptProblems + 20;
  // The last one wants its answer: once it came, every one was judged.
  for (size_t i = 0; i < sent; ++i)
    ASSERT_TRUE(c.SendRequest(static_cast<int32_t>(i + 1), 229000, "", i + 1 == sent));
  ASSERT_FALSE(c.ReadFrame(kEventMs).empty());
  EXPECT_EQ(round.Problems().size(), RoundScript::kKeptProblems);
  size_t seen = sent - 5;
  EXPECT_EQ(round.ProblemsSince(seen).size(), 5u);
  EXPECT_EQ(seen, sent);
  EXPECT_TRUE(round.ProblemsSince(seen).empty());
  EXPECT_EQ(round.Problems().back(), "catch after the script's end");
}

// An answer whose stages cannot be applied has no frames: the faults that
// spoil a reply's frames find none, and the server goes on serving.
TEST_F(TableServerTest, AFaultOnAReplyThatCannotBeEncodedSendsNothing) {
  for (Fault f : {Fault::kDuplicatePart, Fault::kMissingPart, Fault::kBadCrc, Fault::kBadLength,
                  Fault::kBadPartLength}) {
    Answer bad;
    bad.fault = f;
    bad.cipher = 0x200;  // no such cipher stage
    server_->AnswerOnce(201001, bad);
  }
  Answer good;
  good.code = 10;
  server_->Answer(201001, good);
  RawClient c(server_->Port());
  ASSERT_TRUE(c.Ok());
  ASSERT_TRUE(c.Send(GreetingBlock()));
  for (int32_t id = 1; id <= 5; ++id) ASSERT_TRUE(c.SendRequest(id, 201001, "", true));
  ASSERT_TRUE(server_->WaitRequests(5, 3000));
  ASSERT_TRUE(c.SendRequest(6, 201001, "", true));
  Bytes reply = c.ReadFrame(kEventMs);
  ASSERT_FALSE(reply.empty());
  EXPECT_EQ(WordAt(reply, 28), 6u);  // only the last request had frames to answer with
  Record r;
  ASSERT_TRUE(c.DecodeFrame(reply, &r));
  EXPECT_EQ(r.Id(), 10);
}

TEST_F(TableServerTest, NotesSequenceNumbersAndIdsThatDoNotCountUp) {
  RawClient c(server_->Port());
  ASSERT_TRUE(c.Send(GreetingBlock()));
  ASSERT_TRUE(c.SendRequest(1, 5, "a", false));
  ASSERT_TRUE(c.SendRequest(3, 5, "b", false, 7));
  ASSERT_TRUE(server_->WaitRequests(2, 3000));
  std::string p = ProblemText();
  EXPECT_NE(p.find("sequence 7 after 1"), std::string::npos) << p;
  EXPECT_NE(p.find("message id 3 after 1"), std::string::npos) << p;
}

TEST_F(TableServerTest, TheRequestAndProblemLogsKeepTheRecentOnesAndHandOutOnlyWhatIsNew) {
  RawClient c(server_->Port());
  ASSERT_TRUE(c.Send(GreetingBlock()));
  const size_t sent = TableServer::kKeptRequests + 100;
  // Ids that do not count up: one problem per request.
  for (size_t i = 0; i < sent; ++i)
    ASSERT_TRUE(c.SendRequest(static_cast<int32_t>(1 + 2 * i), 5, std::to_string(i), false));
  ASSERT_TRUE(server_->WaitRequests(sent, kEventMs));
  EXPECT_EQ(server_->RequestsSeen(), sent);
  const std::vector<Request> kept = server_->Requests();
  ASSERT_EQ(kept.size(), TableServer::kKeptRequests);
  EXPECT_EQ(kept.front().body, std::to_string(100)) << "the oldest went first";
  EXPECT_EQ(kept.back().body, std::to_string(sent - 1));
  EXPECT_EQ(server_->Problems().size(), TableServer::kKeptProblems);

  // A reader that saw some gets the kept ones after them, then nothing.
  size_t seen = sent - 3;
  std::vector<Request> fresh = server_->RequestsSince(seen);
  ASSERT_EQ(fresh.size(), 3u);
  EXPECT_EQ(fresh[0].body, std::to_string(sent - 3));
  EXPECT_EQ(seen, sent);
  EXPECT_TRUE(server_->RequestsSince(seen).empty());
  // One that saw none gets what is still kept.
  seen = 0;
  EXPECT_EQ(server_->RequestsSince(seen).size(), TableServer::kKeptRequests);
  size_t problems = 0;
  EXPECT_EQ(server_->ProblemsSince(problems).size(), TableServer::kKeptProblems);
  EXPECT_TRUE(server_->ProblemsSince(problems).empty());
}

TEST_F(TableServerTest, ABrokenStreamEndsTheConnection) {
  struct Case {
    const char* name;
    Bytes greeting;
    bool badCrc;
    const char* problem;
  };
  const Case cases[] = {
      {"greeting", Bytes("\x15\0\0\0Hello? Game Channel.", 25), false, "greeting"},
      {"crc", GreetingBlock(), true, "CRC mismatch"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RawClient c(server_->Port());
    ASSERT_TRUE(c.Send(k.greeting));
    if (k.badCrc) {
      FrameFields f;
      f.kind = kKindMessage;
      f.messageId = 1;
      f.sequence = 1;
      Bytes frame = Frame(f, "part", true);
      frame[20] ^= 1;
      ASSERT_TRUE(c.Send(frame));
    }
    EXPECT_TRUE(c.Ended(kEventMs));
    EXPECT_NE(ProblemText().find(k.problem), std::string::npos) << ProblemText();
  }
}

TEST(TableServerScript, ReadsRepliesAndPushesAndNamesTheBadLine) {
  ServerOptions o;
  o.key16 = kKey;
  TableServer server(o);
  std::string why;
  EXPECT_TRUE(LoadScript("# version\n"
                         "reply 201001 10 words=1,1 delay=5\n"
                         "reply 500 10 fault=no-reply once   # then the standing one\n"
                         "reply 500 12 body=6869 push=222080:6f6b\n"
                         "connect-push 222001 words=7\n",
                         server, &why))
      << why;
  ASSERT_TRUE(server.Start(0, &why)) << why;
  RawClient c(server.Port());
  ASSERT_TRUE(c.Send(GreetingBlock()));
  Record r;
  ASSERT_TRUE(c.DecodeFrame(c.ReadFrame(kEventMs), &r));
  EXPECT_EQ(r.Id(), 222001);
  EXPECT_EQ(r.body, Bytes("\x07\0\0\0", 4));
  ASSERT_TRUE(c.SendRequest(1, 201001, "", true));
  ASSERT_TRUE(c.DecodeFrame(c.ReadFrame(kEventMs), &r));
  EXPECT_EQ(r.body, Bytes("\x01\0\0\0\x01\0\0\0", 8));
  ASSERT_TRUE(c.SendRequest(2, 500, "", true));
  EXPECT_TRUE(c.ReadFrame(200).empty());  // the one-shot silence
  ASSERT_TRUE(c.SendRequest(3, 500, "", true));
  ASSERT_TRUE(c.DecodeFrame(c.ReadFrame(kEventMs), &r));
  EXPECT_EQ(r.Id(), 12);
  EXPECT_EQ(r.body, "hi");
  ASSERT_TRUE(c.DecodeFrame(c.ReadFrame(kEventMs), &r));
  EXPECT_EQ(r.body, "ok");

  const char* bad[][2] = {
      {"reply 1\n", "line 1"},
      {"\nreply 1 2 fault=melt\n", "line 2: unknown fault melt"},
      {"reply 1 2 body=abc\n", "bad body"},
      {"reply 1 2 delay=-4\n", "bad delay"},
      {"shout 1\n", "unknown directive shout"},
  };
  for (auto& b : bad) {
    TableServer s(o);
    EXPECT_FALSE(LoadScript(b[0], s, &why)) << b[0];
    EXPECT_NE(why.find(b[1]), std::string::npos) << why;
  }
}

TEST(TableServerCommand, ServesTheScriptOnTheGivenPort) {
  std::string dir = testenv::MakeTempDir("tableserver");
  std::string keys = dir + "/keys.bin";
  Bytes table(kKeyFileSize, '\0');
  for (size_t i = 0; i < 16; ++i) table[kGameKeyRow * kKeyRowBytes + i] = static_cast<char>(i);
  std::ofstream(keys, std::ios::binary) << table;
  chmod(keys.c_str(), 0600);
  std::string script = dir + "/script.txt";
  std::ofstream(script) << "reply 201001 10 words=1,1\n";
  // A port free a moment ago; another program may take it before the
  // server listens, and then the server ends and the next port is tried.
  std::unique_ptr<testenv::TableServerProcess> server;
  uint16_t port = 0;
  for (int attempt = 0; attempt < 20 && !(server && server->Port() == port); ++attempt) {
    {
      plat::Socket probe = plat::ListenTcp(plat::SocketAddress::Loopback4(0), 1, nullptr);
      ASSERT_TRUE(probe.Valid());
      port = probe.LocalAddress().Port();
    }
    server.reset();
    server = std::make_unique<testenv::TableServerProcess>(
        TABLESERVER_PATH, std::vector<std::string>{"--key-file", keys, "--port", std::to_string(port), script},
        dir + "/tableserver.out");
  }
  ASSERT_EQ(server->Port(), port) << server->Output();
  RawClient c(port);
  ASSERT_TRUE(c.Ok());
  ASSERT_TRUE(c.Send(GreetingBlock()));
  ASSERT_TRUE(c.SendRequest(1, 201001, "", true));
  Record r;
  EXPECT_TRUE(c.DecodeFrame(c.ReadFrame(kEventMs), &r));
  EXPECT_EQ(r.body, Bytes("\x01\0\0\0\x01\0\0\0", 8));
}

// The played table from the command: the enter seats the player with the
// three robots ready and names the four seats, a discard out of turn is refused and printed, and
// the end (SIGTERM) prints the line of rounds, turns and refusals.
TEST(TableServerCommand, PlaysATableAndEndsWithItsLine) {
  std::string dir = testenv::MakeTempDir("tableserver-play");
  std::string keys = dir + "/keys.bin";
  Bytes table(kKeyFileSize, '\0');
  for (size_t i = 0; i < 16; ++i) table[kGameKeyRow * kKeyRowBytes + i] = static_cast<char>(i);
  std::ofstream(keys, std::ios::binary) << table;
  chmod(keys.c_str(), 0600);
  {
    testenv::TableServerProcess server(
        TABLESERVER_PATH, {"--key-file", keys, "--port", "0", "--play", "--quick", "--seed", "77", "--start-silver", "250000"},
        dir + "/tableserver.out");
    ASSERT_NE(server.Port(), 0) << server.Output();
    RawClient c(server.Port());
    ASSERT_TRUE(c.Ok());
    ASSERT_TRUE(c.Send(GreetingBlock()));
    Bytes enter(108, '\0');
    SetWordAt(enter, 0, 1001);
    SetWordAt(enter, 20, 1);
    ASSERT_TRUE(c.SendRequest(1, 200110, enter, true));
    Record r;
    ASSERT_TRUE(c.DecodeFrame(c.ReadFrame(kEventMs), &r));
    EXPECT_EQ(r.Id(), 210200);
    // The seats it names: +8 the count, +60 the entries of 136 bytes (+0
    // the user id, +16 the chair, +36 the nickname, +84 the silver).
    const char* const names[4] = {"东风", "player1001", "西风", "北风"};
    const uint32_t users[4] = {1002, 1001, 1004, 1005};
    ASSERT_EQ(r.body.size(), 60u + 4 * 136);
    EXPECT_EQ(WordAt(r.body, 8), 4u);
    for (size_t i = 0; i < 4; ++i) {
      const size_t at = 60 + i * 136;
      EXPECT_EQ(WordAt(r.body, at), users[i]) << i;
      EXPECT_EQ(WordAt(r.body, at + 16), i);
      EXPECT_EQ(std::string(r.body.c_str() + at + 36), plat::Utf8ToGbk(names[i])) << i;
      EXPECT_EQ(WordAt(r.body, at + 84), 250000u) << i;
    }
    for (int robot = 0; robot < 3; ++robot) {
      ASSERT_TRUE(c.DecodeFrame(c.ReadFrame(kEventMs), &r));
      EXPECT_EQ(r.Id(), 201160) << "robot " << robot << " is ready";
    }
    Bytes discard(108, '\0');
    SetWordAt(discard, 12, 1);
    SetWordAt(discard, 100, 1);
    SetWordAt(discard, 104, 5);
    ASSERT_TRUE(c.SendRequest(2, 222080, discard, true));
    ASSERT_TRUE(c.DecodeFrame(c.ReadFrame(kEventMs), &r));
    EXPECT_EQ(r.Id(), 229450);
  }
  const std::string output = testenv::ReadFile(dir + "/tableserver.out");
  EXPECT_NE(output.find("tableserver: seed 77\n"), std::string::npos) << output;
  EXPECT_NE(output.find("refused: throw: no round is being played"), std::string::npos) << output;
  EXPECT_NE(output.find("tableserver: 0 rounds, 0 turns, 1 refused\n"), std::string::npos) << output;
}

}  // namespace
