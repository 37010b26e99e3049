/*
 * Checks what the connection writes for each mahjong request and how it turns an answer into a
 * return value, a result code and a filled reply. Scripted stands between the connection and the
 * network: it records the id, wait flag, time-out and body of the last send, and answers from the
 * replyCode, replyBody, fail, timeout and connected values a test sets beforehand. Those settings
 * stay in force until they are changed, so the order of steps inside a test matters. Refused
 * replies are also looked for in the daily log, which has to be opened with LogInit first.
 */
#include "mahjong/mj_connection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/core/engine_log.h"
#include "net/transport_log.h"
#include "tests/mahjong/mj_test_support.h"
#include "tests/support/test_env.h"

namespace {

using mjtest::Claim;
using mjtest::MiniApp;
using mjtest::Scripted;
using mjtest::Word;

// A body of `size` bytes: the head {5, 6, 7, 1} and the given words.
std::vector<uint8_t> Golden(size_t size, std::initializer_list<std::pair<size_t, int32_t>> words, bool head = true) {
  // The body starts as zeros, so a comparison with it also demands that every word not listed is
  // zero. Each offset needs four bytes inside `size`, as nothing checks it. Words are copied in
  // the machine's own byte order.
  std::vector<uint8_t> b(size, 0);
  // The relay and the replies do not begin with the common head, so they pass false and list each
  // word that is not zero.
  if (head)
    for (auto [at, v] : {std::pair<size_t, int32_t>{0, 5}, {4, 6}, {8, 7}, {12, 1}}) std::memcpy(&b[at], &v, 4);
  for (auto [at, v] : words) std::memcpy(&b[at], &v, 4);
  return b;
}

// `app` comes before `c` because the connection is built with its address. `text` is the message
// string most of the send calls take.
struct Fixture {
  MiniApp app;
  Scripted<MjConnection> c{&app};
  std::string text;
};

TEST(MjConnection, EveryRequestBodyByteForByte) {
  Fixture f;
  // The name has 35 characters, so the throw body shows where it is cut off.
  f.app.machine = "0123456789abcdef0123456789abcdefXYZ";  // longer than its field
  MjDrawReply drawn;
  int32_t result = 0;
  struct Case {
    const char* what;
    std::function<void()> send;
    int32_t id;
    int32_t wait;
    std::vector<uint8_t> body;
  };
  std::vector<uint8_t> throwBody = Golden(108, {{20, 7}, {24, 1}, {28, 5}, {80, 1}, {100, 1}, {104, 77}});
  // The text fills +32 to +62 and the byte at +63 keeps its zero, so the field ends just before
  // +64.
  std::memcpy(&throwBody[32], "0123456789abcdef0123456789abcde", 31);  // 31 characters and a zero
  // Some rows show what a body leaves out or replaces. The peng announcement is given 99 as its
  // fifth claim value but sends -1 at +32. The guo and hu bodies have no place for the claim's -1
  // tiles. The gangs by id leave +36 zero, where the plain gang sends its last value, 2. The two
  // relays start with 6 and 5, the reverse of the common head, and their size is 20 bytes plus the
  // payload length at +16.
  const Case cases[] = {
      {"throw", [&] { f.c.SendThrow(f.text, {77}, result); }, 222080, 1, throwBody},
      {"catch", [&] { f.c.SendCatch(f.text, drawn); }, 229000, 1, Golden(96, {{20, 7}, {24, 1}, {28, 5}})},
      {"guo", [&] { f.c.SendGuo(f.text, Claim(3, 44, -1, -1)); }, 229005, 0, Golden(40, {{16, 3}, {20, 44}})},
      {"peng announce", [&] { f.c.SendPengAnnounce(f.text, Claim(2, 44, 8, 17, 99)); }, 229010, 0,
       Golden(64, {{16, 2}, {20, 44}, {24, 8}, {28, 17}, {32, -1}})},
      {"peng", [&] { f.c.SendPeng(f.text, Claim(2, 44, 8, 17), result); }, 229025, 1,
       Golden(64, {{16, 2}, {20, 44}, {24, 8}, {28, 17}, {32, -1}})},
      {"chi announce", [&] { f.c.SendChiAnnounce(f.text, Claim(0, 4, 2, 3)); }, 229020, 0,
       Golden(64, {{16, 0}, {20, 4}, {24, 2}, {28, 3}, {32, -1}})},
      {"chi", [&] { f.c.SendChi(f.text, Claim(0, 4, 5, 6), result); }, 229030, 1,
       Golden(64, {{16, 0}, {20, 4}, {24, 5}, {28, 6}, {32, -1}})},
      {"gang", [&] { f.c.SendGang(f.text, Claim(3, 9, 0, 18, 27, 2)); }, 229015, 1,
       Golden(64, {{16, 3}, {20, 9}, {24, 0}, {28, 18}, {32, 27}, {36, 2}})},
      {"gang exposed", [&] { f.c.SendGangById(f.text, 229045, Claim(3, 9, 0, 18, 27), drawn, result); }, 229045, 1,
       Golden(64, {{16, 3}, {20, 9}, {24, 0}, {28, 18}, {32, 27}})},
      {"gang concealed", [&] { f.c.SendGangById(f.text, 229047, Claim(1, 9, 0, 18, 27), drawn, result); }, 229047,
       1, Golden(64, {{16, 1}, {20, 9}, {24, 0}, {28, 18}, {32, 27}})},
      {"gang added", [&] { f.c.SendGangById(f.text, 229049, Claim(1, 9, 0, 18, 27), drawn, result); }, 229049, 1,
       Golden(64, {{16, 1}, {20, 9}, {24, 0}, {28, 18}, {32, 27}})},
      {"flower", [&] { f.c.SendFlower(f.text, 140, drawn); }, 229060, 1, Golden(44, {{16, 140}})},
      {"hu", [&] { f.c.SendHu(f.text, Claim(2, 30, -1, -1, -1, 4, 2)); }, 229080, 1,
       Golden(48, {{16, 2}, {20, 30}, {24, 4}, {28, 2}})},
      {"ask look-on", [&] { f.c.AskLookOn(f.text); }, 229550, 0, Golden(32, {})},
      {"look-on allowed", [&] { f.c.SetLookOnAllowed(88, 1); }, 229560, 0, Golden(40, {{16, 88}, {20, 1}})},
      {"relay", [&] {
         // The payload is the four bytes of this word, which appear as the 2 at +20. The local
         // lives through the call, which is as long as this test needs it.
         int32_t chair = 2;
         f.c.SendRelay(19840329, 4, reinterpret_cast<const uint8_t*>(&chair), 0);
       },
       229510, 0, Golden(24, {{0, 6}, {4, 5}, {8, 19840329}, {12, 0}, {16, 4}, {20, 2}}, false)},
      {"empty relay", [&] { f.c.SendRelay(19840325, 0, nullptr, 1); }, 229510, 1,
       Golden(20, {{0, 6}, {4, 5}, {8, 19840325}, {16, 0}}, false)},
  };
  for (const Case& k : cases) {
    // Cleared so that a call that sends nothing cannot pass with the body of the case before it.
    f.c.lastBody.clear();
    k.send();
    EXPECT_EQ(f.c.lastId, k.id) << k.what;
    EXPECT_EQ(f.c.lastWait, k.wait) << k.what;
    EXPECT_EQ(f.c.lastBody, k.body) << k.what;
    // The time-out is five seconds even for the requests that do not wait for an answer.
    EXPECT_EQ(f.c.lastTimeoutMs, 5000u) << k.what;
  }
}

TEST(MjConnection, ReplyCodes) {
  Fixture f;
  int32_t result = 0;
  MjDrawReply reply;
  // A draw or a flower answered with 229101: no tile, failure.
  reply.tile = 55;
  // The 55 put into the tile beforehand shows that this answer does write to the caller's record,
  // setting it to kNoTile. A malformed reply, tested further down, leaves the record alone.
  f.c.replyCode = 229101;
  EXPECT_EQ(f.c.SendCatch(f.text, reply), 0);
  EXPECT_EQ(reply.tile, kNoTile);
  reply.tile = 55;
  EXPECT_EQ(f.c.SendFlower(f.text, 137, reply), 0);
  EXPECT_EQ(reply.tile, kNoTile);
  // A peng answered with 210050 is pending: failure with the code.
  f.c.replyCode = 210050;
  EXPECT_EQ(f.c.SendPeng(f.text, Claim(0, 1, 2, 3), result), 0);
  EXPECT_EQ(result, 210050);
  // A refused discard is still sent; the code tells the caller.
  f.c.replyCode = 229450;
  EXPECT_EQ(f.c.SendThrow(f.text, {3}, result), 1);
  EXPECT_EQ(result, 229450);
  // SendHu has no separate result: it returns the code itself, where the other claims return 0 or
  // 1.
  EXPECT_EQ(f.c.SendHu(f.text, Claim(1, 3, -1, -1)), 229450);
  // Success: the reply read (the replies' own cases are below).
  f.c.replyCode = 10;
  f.c.replyBody = Golden(32, {{4, 9}, {8, 30}}, false);
  EXPECT_EQ(f.c.SendCatch(f.text, reply), 1);
  EXPECT_EQ(reply.tile, 9);
  // A filling with no meaning is enough for the gang announcement and the chi: 100 bytes is more
  // than the announcement needs, and its content is not looked at.
  f.c.replyBody = std::vector<uint8_t>(100, 0x22);
  EXPECT_EQ(f.c.SendGang(f.text, Claim(0, 1, 2, 3, 4, 1)), 1);
  EXPECT_EQ(f.c.SendChi(f.text, Claim(0, 1, 2, 3), result), 1);
  EXPECT_EQ(result, 10);
  // The gang by id reads a tile from its reply. The 0x22 filling would give 0x22222222, far
  // outside the set, so a proper draw reply is put back first.
  f.c.replyBody = Golden(32, {{4, 9}, {8, 30}}, false);
  EXPECT_EQ(f.c.SendGangById(f.text, 229047, Claim(0, 1, 2, 3, 4), reply, result), 1);
  // An id that is not a gang request is not sent.
  int before = f.c.sent;
  // 229000 is the draw's id. The caller gets 0 and 10100, just as for a failed send, and the
  // unchanged counter shows that nothing went out.
  EXPECT_EQ(f.c.SendGangById(f.text, 229000, Claim(0, 1, 2, 3, 4), reply, result), 0);
  EXPECT_EQ(result, 10100);
  EXPECT_EQ(f.c.sent, before);

  // Not sent: 10100 to every caller that reads the code.
  f.c.fail = true;
  // Unlike the refused discard above, which returned 1, a discard that could not be sent returns
  // 0.
  EXPECT_EQ(f.c.SendThrow(f.text, {3}, result), 0);
  EXPECT_EQ(result, 10100);
  EXPECT_EQ(f.c.SendPeng(f.text, Claim(0, 1, 2, 3), result), 0);
  EXPECT_EQ(result, 10100);
  EXPECT_EQ(f.c.SendHu(f.text, Claim(1, 3, -1, -1)), 10100);
  EXPECT_EQ(f.c.SendRelay(19840325, 0, nullptr, 0), 10100);
  // `length` works both ways: it goes in as the payload's size and comes back as the reply's, 0
  // after a failure and 3 for the three-byte reply below.
  int32_t length = 4;
  int32_t chair = 1;
  std::vector<uint8_t> got = f.c.SendRelayWithReply(19840329, result, length, reinterpret_cast<uint8_t*>(&chair));
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(result, 10100);
  EXPECT_EQ(length, 0);
  f.c.fail = false;
  f.c.replyBody = {1, 2, 3};
  // The failed call has set the length to 0, so the payload size must be given again.
  length = 4;
  got = f.c.SendRelayWithReply(19840329, result, length, reinterpret_cast<uint8_t*>(&chair));
  EXPECT_EQ(got, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(length, 3);
  EXPECT_EQ(result, 10);
}

// The draw, the flower and the gangs by id answer with a draw reply, read
// once at the connection: a whole reply whose tile is one of the set (or
// -1, none) is handed on; one that is short or names a tile outside the set
// is refused with a log line, fails as a refused request (a gang's result
// becomes 10100) and leaves the caller's record as it was.
TEST(MjConnection, DrawRepliesAreReadOnceAndRefusedWhenShortOrOutOfRange) {
  LogInit("Game", 0);
  Fixture f;
  int32_t result = 0;
  // `what` has to match the name the connection logs, since the refusal line is searched for by
  // it. `gang` marks the calls that also fill `result`.
  struct Op {
    const char* what;
    bool gang;
    std::function<int(MjDrawReply&)> send;
  };
  const Op ops[] = {
      {"draw", false, [&](MjDrawReply& r) { return f.c.SendCatch(f.text, r); }},
      {"flower", false, [&](MjDrawReply& r) { return f.c.SendFlower(f.text, 140, r); }},
      {"gang 229045", true,
       [&](MjDrawReply& r) { return f.c.SendGangById(f.text, 229045, Claim(3, 9, 0, 18, 27), r, result); }},
      {"gang 229047", true,
       [&](MjDrawReply& r) { return f.c.SendGangById(f.text, 229047, Claim(1, 9, 0, 18, 27), r, result); }},
      {"gang 229049", true,
       [&](MjDrawReply& r) { return f.c.SendGangById(f.text, 229049, Claim(1, 9, 0, 18, 27), r, result); }},
  };
  struct Reply {
    const char* what;
    std::vector<uint8_t> body;
    bool taken;
    MjDrawReply read;
    const char* reason;
  };
  // The accepted rows cover both ends of the tile range, -1 and 151, and a body longer than 32
  // bytes whose extra word is ignored. Wall index 167 is handed on, so the tile's limit of 151
  // does not apply to it. The 31-byte body holds a valid tile 5 and is refused for its length
  // alone.
  const Reply replies[] = {
      {"whole", Golden(32, {{4, 109}, {8, 24}, {12, 0x8}}, false), true, {109, 24, 0x8}, ""},
      {"the last tile, longer", Golden(40, {{4, 151}, {8, 167}, {36, 7}}, false), true, {151, 167, 0}, ""},
      {"no tile", Golden(32, {{4, -1}, {8, -1}}, false), true, {-1, -1, 0}, ""},
      {"a byte short", Golden(31, {{4, 5}, {8, 20}}, false), false, {}, "31 bytes, fewer than the 32"},
      {"empty", {}, false, {}, "0 bytes, fewer than the 32"},
      {"a tile past the set", Golden(32, {{4, 152}}, false), false, {}, "+4 holds 152, outside -1..151"},
      {"a tile below none", Golden(32, {{4, -2}}, false), false, {}, "+4 holds -2, outside -1..151"},
  };
  f.c.replyCode = 10;
  for (const Op& op : ops) {
    for (const Reply& k : replies) {
      SCOPED_TRACE(std::string(op.what) + ", " + k.what);
      f.c.replyBody = k.body;
      MjDrawReply got;
      // Three values found in no reply, so that a field left alone can be told from one that was
      // written, even with a zero.
      got.tile = 33;
      got.wallIndex = 44;
      got.flags = 55;
      result = 0;
      // The log only grows, so its size before the call marks where this call's own lines begin;
      // earlier refusals would otherwise satisfy the search.
      const size_t logged = testenv::ReadFile(DailyLogPath()).size();
      EXPECT_EQ(op.send(got), k.taken ? 1 : 0);
      const MjDrawReply want = k.taken ? k.read : MjDrawReply{33, 44, 55};
      EXPECT_EQ(got.tile, want.tile);
      EXPECT_EQ(got.wallIndex, want.wallIndex);
      EXPECT_EQ(got.flags, want.flags);
      if (op.gang) {
        // `result` was set to 0 before the call, so both 10 and 10100 must have been written by
        // it. The scripted code is 10 throughout: the 10100 comes from the refusal of the body.
        EXPECT_EQ(result, k.taken ? 10 : 10100);
      }
      const std::string log = testenv::ReadFile(DailyLogPath()).substr(logged);
      if (k.taken) {
        EXPECT_EQ(log.find("refused"), std::string::npos) << log;
      } else {
        EXPECT_NE(log.find(std::string(op.what) + " reply refused: "), std::string::npos) << log;
        EXPECT_NE(log.find(k.reason), std::string::npos) << log;
      }
    }
  }
}

// The gang announcement's reply is 48 bytes, none of them read: a shorter
// one is refused.
TEST(MjConnection, TheGangAnnouncementNeedsItsWholeReply) {
  LogInit("Game", 0);
  Fixture f;
  // 48 is the least that is accepted. Bytes of 0xFF would make every word -1, so success here
  // shows that the content does not matter.
  for (size_t size : {48u, 100u}) {
    f.c.replyBody = std::vector<uint8_t>(size, 0xFF);
    EXPECT_EQ(f.c.SendGang(f.text, Claim(3, 9, 0, 18, 27, 1)), 1) << size;
  }
  const size_t logged = testenv::ReadFile(DailyLogPath()).size();
  // 47 is one byte short of the limit and comes last; its line is the one looked for below.
  for (size_t size : {0u, 47u}) {
    f.c.replyBody = std::vector<uint8_t>(size, 0);
    EXPECT_EQ(f.c.SendGang(f.text, Claim(3, 9, 0, 18, 27, 1)), 0) << size;
  }
  EXPECT_NE(testenv::ReadFile(DailyLogPath()).substr(logged).find(
                "gang announcement reply refused: 47 bytes, fewer than the 48"),
            std::string::npos);
}

TEST(MjConnection, MahjongIdsWaitFiveSecondsAndFailuresAreFailures) {
  LogInit("Game", 0);  // the transport's log is the daily log, as at start-up
  MiniApp app;
  Scripted<MjConnection> c(&app);
  struct Case {
    int32_t id;
    uint32_t timeoutMs;
  };
  // GetRequestTimeout answers in seconds and the table holds milliseconds, hence the factor of
  // 1000. 220000 and 220001 show the edge: the first still has ten seconds, the next id has five.
  for (Case k : {Case{222080, 5000}, Case{229560, 5000}, Case{220001, 5000}, Case{220000, 10000},
                 Case{200110, 30000}, Case{201140, 10000}})
    EXPECT_EQ(c.GetRequestTimeout(k.id) * 1000, static_cast<int>(k.timeoutMs)) << k.id;
  std::string text;
  int32_t length = 0, code = 0;
  std::vector<uint8_t> reply;
  c.fail = true;
  c.timeout = true;
  // The last argument is the wait flag. A waiting request that times out logs 1030, and the log
  // line is compared letter for letter.
  EXPECT_EQ(c.SendRequest(text, 222080, length, {1, 2}, code, reply, 1), 0);
  EXPECT_NE(testenv::ReadFile(DailyLogPath()).find("ProcoessRequest Faild,ReQuestid:222080,nResponse:1030"),
            std::string::npos);
  EXPECT_EQ(text, "\xC7\xEB\xC7\xF3\xB4\xA6\xC0\xED\xB3\xAC\xCA\xB1\xA1\xA3");  // the base's time-out text stays
  // A send that does not wait and fails reports 10100 and failure.
  EXPECT_EQ(c.SendRequest(text, 222080, length, {1, 2}, code, reply, 0), 0);
  EXPECT_EQ(code, 10100);
  c.fail = false;
  // `timeout` is still set, but a send that does not wait for an answer succeeds all the same.
  EXPECT_EQ(c.SendRequest(text, 222080, length, {1, 2}, code, reply, 0), 1);
  // Not connected: the base's answer.
  c.connected = false;
  EXPECT_EQ(c.SendRequest(text, 201001, length, {}, code, reply, 1), 0);
  // A missing connection has its own code, 1031, distinct from the 10100 of a failed send.
  EXPECT_EQ(code, 1031);
}

TEST(MjConnection, NotificationFailureReport) {
  MiniApp app;
  Scripted<MjConnection> c(&app);
  LastNotificationRecord last;
  last.code = 229500;
  last.subId = 19840329;
  last.length = 24;
  last.tick = 4000;
  // The connection is handed an address, so `last` stays in scope for all the reports below.
  c.SetLastNotification(&last);
  uint8_t relay[24] = {};
  // This differs from the 19840329 in the last record, so the two sub-ids in the report can be
  // told apart: +24 comes from the body that failed, +40 from the last notification.
  int32_t sub = 4242;
  std::memcpy(relay + 8, &sub, 4);
  c.ReportNotifyFailure(229500, relay, sizeof(relay));
  // The report is sent without waiting, so a failure while handling a notification does not hold
  // the client up for an answer.
  EXPECT_EQ(c.lastId, 201162);
  EXPECT_EQ(c.lastWait, 0);
  ASSERT_EQ(c.lastBody.size(), 128u);
  EXPECT_EQ(Word(c.lastBody, 0), 5);
  EXPECT_EQ(Word(c.lastBody, 4), 6);
  EXPECT_EQ(Word(c.lastBody, 8), 7);
  EXPECT_EQ(Word(c.lastBody, 12), 1);  // the own chair
  EXPECT_EQ(Word(c.lastBody, 16), 0);
  EXPECT_EQ(Word(c.lastBody, 20), 229500);
  EXPECT_EQ(Word(c.lastBody, 24), 4242);
  EXPECT_EQ(Word(c.lastBody, 28), 24);
  EXPECT_EQ(Word(c.lastBody, 36), 229500);
  EXPECT_EQ(Word(c.lastBody, 40), 19840329);
  EXPECT_EQ(Word(c.lastBody, 44), 24);
  EXPECT_EQ(Word(c.lastBody, 48), 4000);
  EXPECT_EQ(c.GetRequestTimeout(201162), 10);
  // The sub-id takes bytes 8 to 11, so 12 bytes are just enough; with 8 bytes the word is reported
  // as 0.
  c.ReportNotifyFailure(229500, relay, 12);  // short of the header, the sub-id whole
  EXPECT_EQ(Word(c.lastBody, 24), 4242);
  c.ReportNotifyFailure(229500, relay, 8);  // too short to hold a sub-id
  EXPECT_EQ(Word(c.lastBody, 24), 0);
  // The body is whole and still holds 4242 at +8, but for this code those bytes are not taken as a
  // sub-id.
  c.ReportNotifyFailure(222170, relay, sizeof(relay));
  EXPECT_EQ(Word(c.lastBody, 24), 0);
}

}  // namespace
