/*
 * Feeds notification bodies to an MjNotifyBase and watches what reaches the table. Each test
 * builds a Fixture, makes a body that meets the code's rule, spoils or changes one word of it, and
 * calls Dispatch. The recording table logs the handler's call and keeps the decoded record, and
 * its answer of 7 coming back from Dispatch tells a handled notice from a dropped one, which gives
 * 0. RecordLast is separate: it only notes a notice for later reading and needs no Dispatch before
 * it.
 */
#include "mahjong/mj_notify_base.h"

#include <gtest/gtest.h>

#include "mahjong/mj_requests.h"
#include "tests/mahjong/mj_test_support.h"

namespace {

using mjtest::FakeMjApp;
using mjtest::MiniApp;
using mjtest::PutWord;
using mjtest::RecordInfo;
using mjtest::RecordingTable;
using mjtest::Word;

struct Fixture {
  Fixture() {
    app.info = &info;
    app.SetTable(&table);
  }
  // A body of the code's minimum length with valid chairs.
  std::vector<uint8_t> Valid(int32_t code) {
    // The rule is used without a null check, so the code passed in must be one that has a rule.
    // The zeros of the body name chair 0, which is a valid chair.
    const MjNotifyRule* r = FindMjNotifyRule(code);
    std::vector<uint8_t> b(r->minLength, 0);
    if (code == MJ_NOTIFY_PLAYER_OFFLINE) PutWord(b, 0, 13);  // a seated user
    return b;
  }
  // The order of these members matters: info and sink take the addresses of app and platform,
  // which therefore come first.
  MiniApp platform;
  FakeMjApp app;
  RecordInfo info{&app};
  RecordingTable table;
  MjNotifyBase sink{&platform, &app};
};

TEST(MjNotifyBase, RoutesEveryCodeToItsHandler) {
  struct Case {
    int32_t code;
    const char* call;
  };
  // The text is what the recording table logs. Three gang codes share one handler, so their log
  // entries carry the code to show that it is passed on.
  const Case cases[] = {
      {201160, "OnPlayerStarted:2"},  {222170, "OnDiscard"},        {229160, "OnTileDrawn"},
      {229165, "OnOperationTimeout"}, {229170, "OnPengAnnounced"},  {229185, "OnPengDone"},
      {229175, "OnChiAnnounced"},     {229190, "OnChiDone"},        {229180, "OnGangAnnounced"},
      {229195, "OnGangDone:229195"},  {229197, "OnGangDone:229197"}, {229199, "OnGangDone:229199"},
      {229210, "OnFlowerDone"},       {229500, "OnRelay"},          {211240, "OnPlayerOffline:13"},
      {229550, "OnLookOnRequest:0"},  {229570, "OnLookOnAnswer"},   {229580, "OnHandsRevealed"},
      {211300, "OnBoardsRefresh"},
  };
  // Ties the list to the rule table: a rule added without a row here fails the test.
  ASSERT_EQ(std::size(cases), MjNotifyRules().size());
  for (const Case& c : cases) {
    Fixture f;
    std::vector<uint8_t> body = f.Valid(c.code);
    // Chair 2 instead of the default 0 shows that the chair is read from offset 12 and handed both
    // to the table and to the info's ready call.
    if (c.code == 201160) PutWord(body, 12, 2);
    EXPECT_EQ(f.sink.Dispatch(c.code, body.data(), body.size()), 7) << c.code;  // the handler's answer
    ASSERT_EQ(f.table.calls.size(), 1u) << c.code;
    EXPECT_EQ(f.table.calls[0], c.call);
    if (c.code == 201160) {
      EXPECT_EQ(f.info.readyCalls, (std::vector<int32_t>{2}));
    }
  }
  // Without a table view the forwarders answer 0.
  Fixture f;
  f.app.SetTable(nullptr);
  std::vector<uint8_t> body = f.Valid(222170);
  EXPECT_EQ(f.sink.Dispatch(222170, body.data(), body.size()), 0);
}

TEST(MjNotifyBase, ShortBodiesOfEveryCodeAreDropped) {
  for (const MjNotifyRule& r : MjNotifyRules()) {
    // A code without a minimum length has no body that is too short.
    if (r.minLength == 0) continue;
    Fixture f;
    std::vector<uint8_t> body = f.Valid(r.code);
    // One byte less than the minimum is the closest length that must be dropped.
    body.pop_back();
    EXPECT_EQ(f.sink.Dispatch(r.code, body.data(), body.size()), 0) << r.code;
    EXPECT_TRUE(f.table.calls.empty()) << r.code;
    EXPECT_TRUE(f.info.readyCalls.empty()) << r.code;
    EXPECT_EQ(f.sink.Dispatch(r.code, nullptr, 0), 0) << r.code;
    EXPECT_TRUE(f.table.calls.empty()) << r.code;
  }
}

// Where each body names a chair, and whether it may name nobody (-1).
struct ChairWord {
  int32_t code;
  // Byte offset of the chair word in the body. A code that names two chairs has two rows, such as
  // 229185 with 12 and 16.
  size_t at;
  bool mayBeNobody;
};
const ChairWord kChairWords[] = {
    {201160, 12, false}, {222170, 4, false},  {229160, 0, false},  {229170, 12, false}, {229175, 12, false},
    {229185, 12, false}, {229185, 16, false}, {229190, 12, false}, {229190, 16, false}, {229180, 0, false},
    {229180, 4, true},   {229195, 12, false}, {229195, 16, true},  {229197, 12, false}, {229197, 16, true},
    {229199, 12, false}, {229199, 16, true},  {229210, 12, false}, {229570, 12, false}, {229580, 0, false},
};

TEST(MjNotifyBase, ChairsUsersAndCountsAreCheckedFirst) {
  for (const ChairWord& c : kChairWords) {
    // 4 is the first number past the four seats and -1 means nobody; 200 and -7 lie far outside. A
    // word that may be nobody skips only the -1, so the other three are still refused there.
    for (int32_t bad : {4, -1, 200, -7}) {
      if (bad == -1 && c.mayBeNobody) continue;
      Fixture f;
      std::vector<uint8_t> body = f.Valid(c.code);
      PutWord(body, c.at, bad);
      EXPECT_EQ(f.sink.Dispatch(c.code, body.data(), body.size()), 0) << c.code << " +" << c.at << " " << bad;
      EXPECT_TRUE(f.table.calls.empty()) << c.code;
    }
  }
  Fixture f;
  // A giver that is nobody is allowed where the record says so.
  std::vector<uint8_t> gang = f.Valid(229197);
  PutWord(gang, 16, -1);
  EXPECT_EQ(f.sink.Dispatch(229197, gang.data(), gang.size()), 7);
  EXPECT_EQ(f.table.gang.giverChair, -1);
  // Three chairs at the table: chair 3 is not one.
  f.app.chairCount = 3;
  std::vector<uint8_t> drawn = f.Valid(229160);
  PutWord(drawn, 0, 3);
  EXPECT_EQ(f.sink.Dispatch(229160, drawn.data(), drawn.size()), 0);
  // An offline notice for a user without a seat.
  std::vector<uint8_t> offline = {99, 0, 0, 0};
  EXPECT_EQ(f.sink.Dispatch(211240, offline.data(), offline.size()), 0);

  // Counts beyond the body are clamped before the handler reads them.
  std::vector<uint8_t> reveal(12 + 4 * 3, 0);
  for (int i = 0; i < 3; ++i) PutWord(reveal, 12 + 4 * i, 40 + i);
  PutWord(reveal, 8, 1000);
  EXPECT_EQ(f.sink.Dispatch(229580, reveal.data(), reveal.size()), 7);
  EXPECT_EQ(f.table.hands.count, 3);
  EXPECT_EQ(f.table.hands.tiles, (std::vector<TileId>{40, 41, 42}));
  PutWord(reveal, 8, -5);
  f.sink.Dispatch(229580, reveal.data(), reveal.size());
  EXPECT_EQ(f.table.hands.count, 0);
  EXPECT_TRUE(f.table.hands.tiles.empty());
  std::vector<uint8_t> many(12 + 4 * 40, 0);
  PutWord(many, 8, 40);
  f.sink.Dispatch(229580, many.data(), many.size());
  EXPECT_EQ(f.table.hands.count, 32);  // the hand's array
  EXPECT_EQ(f.table.hands.tiles.size(), 32u);

  std::vector<uint8_t> relay(24, 0);
  PutWord(relay, 8, MJ_RELAY_TABLE_RESET);
  PutWord(relay, 16, 500);
  // The word is stored low byte first, so the data reads 1, 2, 3, 4. The stated length of 500 is
  // cut to the 4 bytes that follow the 20-byte head.
  PutWord(relay, 20, 0x04030201);
  EXPECT_EQ(f.sink.Dispatch(229500, relay.data(), relay.size()), 7);
  EXPECT_EQ(f.table.relay.header.length, 4);
  EXPECT_EQ(f.table.relay.data, (std::vector<uint8_t>{1, 2, 3, 4}));
  // A relay whose data names a chair needs a valid one.
  PutWord(relay, 8, MJ_RELAY_AUTO_PLAY_ON);
  PutWord(relay, 20, 9);
  EXPECT_EQ(f.sink.Dispatch(229500, relay.data(), relay.size()), 0);
  PutWord(relay, 20, 1);
  EXPECT_EQ(f.sink.Dispatch(229500, relay.data(), relay.size()), 7);
  // The body has its full fixed part and so passes the length rule, but this sub-id needs a chair
  // in its data and there is none.
  std::vector<uint8_t> noData(20, 0);
  PutWord(noData, 8, MJ_RELAY_PLAYER_BACK);
  EXPECT_EQ(f.sink.Dispatch(229500, noData.data(), noData.size()), 0);
}

// A body of 229500 or 229580 longer than its fixed part is one the handler
// gets whole: the minimum lengths are the fixed parts of the layouts.
TEST(MjNotifyBase, VariableBodiesNeedOnlyTheirFixedPart) {
  EXPECT_EQ(FindMjNotifyRule(229500)->minLength, 20u);
  EXPECT_EQ(FindMjNotifyRule(229580)->minLength, 12u);
  Fixture f;
  // Seven data bytes show that the length counts bytes and need not fill whole words.
  std::vector<uint8_t> relay(20 + 7, 0);
  PutWord(relay, 8, MJ_RELAY_PHONE_NUMBER);
  PutWord(relay, 16, 7);
  EXPECT_EQ(f.sink.Dispatch(229500, relay.data(), relay.size()), 7);
  EXPECT_EQ(f.table.relay.data.size(), 7u);
  std::vector<uint8_t> hand(12 + 4 * 14, 0);
  PutWord(hand, 8, 14);
  EXPECT_EQ(f.sink.Dispatch(229580, hand.data(), hand.size()), 7);
  EXPECT_EQ(f.table.hands.tiles.size(), 14u);
}

TEST(MjNotifyBase, BlockingRules) {
  Fixture f;
  std::vector<uint8_t> ask = {21, 0, 0, 0};
  // The app's block refuses the request whoever asks. The extra value below belongs to user 21,
  // the id in the body, so that refusal depends on the asking user.
  f.app.blocked = 1;
  EXPECT_EQ(f.sink.Dispatch(229550, ask.data(), ask.size()), 0);
  f.app.blocked = 0;
  f.app.extraUser = 21;
  f.app.extraValue = 1;  // the asking user's record carries the extra value
  EXPECT_EQ(f.sink.Dispatch(229550, ask.data(), ask.size()), 0);
  EXPECT_TRUE(f.table.calls.empty());
  f.app.extraValue = 0;
  EXPECT_EQ(f.sink.Dispatch(229550, ask.data(), ask.size()), 7);

  f.table.calls.clear();
  f.app.entered = true;  // a round is played: the boards stay
  EXPECT_EQ(f.sink.Dispatch(211300, nullptr, 0), 0);
  EXPECT_TRUE(f.table.calls.empty());
  f.app.entered = false;
  EXPECT_EQ(f.sink.Dispatch(211300, nullptr, 0), 7);
}

TEST(MjNotifyBase, OtherCodesGoToThePlatformSink) {
  Fixture f;
  // The platform's advert text (211400) reaches the side view, not the table.
  std::vector<uint8_t> advert(40, 0);
  advert[32] = 'x';
  f.sink.Dispatch(211400, advert.data(), advert.size());
  EXPECT_TRUE(f.table.calls.empty());
  bool relayed = false;
  // The relayed message may be one of several calls in the platform's log, so each entry is
  // searched for its number.
  for (const std::string& call : f.platform.calls) relayed |= call.find("80000060") != std::string::npos;
  EXPECT_TRUE(relayed);
  EXPECT_EQ(f.sink.Dispatch(123456, nullptr, 0), 0);
}

TEST(MjNotifyBase, RecordLast) {
  Fixture f;
  std::vector<uint8_t> relay(24, 0);
  PutWord(relay, 8, 19840329);
  // The sub-id is the word at offset 8 and is noted only for the relay code. It needs 12 bytes: a
  // length of 8 stops just before it and gives 0, while 12 is enough even though the relay's fixed
  // part is 20.
  f.sink.RecordLast(229500, relay.data(), relay.size(), 4000);
  EXPECT_EQ(f.sink.Last().code, 229500);
  EXPECT_EQ(f.sink.Last().subId, 19840329);
  EXPECT_EQ(f.sink.Last().length, 24);
  EXPECT_EQ(f.sink.Last().tick, 4000u);
  f.sink.RecordLast(222170, relay.data(), relay.size(), 4001);
  EXPECT_EQ(f.sink.Last().subId, 0);
  f.sink.RecordLast(229500, relay.data(), 8, 4002);
  EXPECT_EQ(f.sink.Last().subId, 0);
  // A body short of the relay's header that still reaches the sub-id.
  f.sink.RecordLast(229500, relay.data(), 12, 4003);
  EXPECT_EQ(f.sink.Last().subId, 19840329);
}

}  // namespace
