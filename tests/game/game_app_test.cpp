// The game's application, information and sink over fixtures: settings,
// viewer detection, the text services, the routing of every game code, the
// chat lines of a round, the accessors and the malformed-body table.
#include "game/game_app.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>

#include "frame/main_game_view.h"
#include "game/game_views.h"
#include "mahjong/mj_player_board.h"
#include "net/player_records.h"
#include "tests/support/test_env.h"

namespace {

// Stores one 32-bit word at a byte offset, in the machine's own byte order. A body that is too
// short grows with zeros to at + 4, so a write past the end also changes the length that is later
// dispatched.
void Put(std::vector<uint8_t>& b, size_t at, int32_t v) {
  if (b.size() < at + 4) b.resize(at + 4, 0);
  std::memcpy(b.data() + at, &v, 4);
}

// The bodies' words as the server writes them.
namespace wire {
// 211040: the start data, then the hands and the flowers.
constexpr size_t kStartSize = 940, kStartTileCounts = 204, kStartOwnHand = 220;
// 211080: the game-end record, then a player result record per chair.
constexpr size_t kEndSize = 2232, kPlayerSize = 240, kResultSize = kEndSize + 4 * kPlayerSize;
// Byte offsets into the 211080 body. The silver, hu and hand counts are four words indexed by
// chair, so chair 2's hu count is at 516 + 8 = 524.
constexpr size_t kRoundNumber = 12, kSilver = 192, kSilver2 = 224, kHuCounts = 516, kHandCounts = 688;
// The hands follow the four hand counts directly (688 + 16 = 704). Each takes 128 bytes, 32 tile
// words, so chair 2's hand starts at 704 + 256 = 960.
constexpr size_t kHands = 704, kHand = 128, kFanNames = 1680;
// These two count from the start of one player's result record, not of the body: chair 2's total
// is at 2232 + 2 * 240 + 204 = 2916.
constexpr size_t kFanValues = 12, kTotalFans = 204;
// The enter reply's relief and lottery words.
constexpr size_t kEnterFeatures = 1080;
}  // namespace wire

// The application with four seated players; the own chair is 1.
class GameAppTest : public ::testing::Test {
 protected:
  // User 5 must agree in three places: the command line, the own identity and users[1]. The tests
  // that filter by the own user or read the own seat rest on that.
  void SetUp() override {
    app.Hall().MutableCommandLine().userId = 5;
    app.Records().SetOwnIdentity(5, 1, 7, 0);
    const int32_t users[4] = {11, 5, 13, 14};
    for (int c = 0; c < 4; ++c) {
      PLAYER_RECORD* seat = app.Records().MutableSeat(c);
      ASSERT_NE(seat, nullptr);
      seat->userId = users[c];
      plat::SetFieldText(seat->nickname, sizeof(seat->nickname), names[c]);
    }
  }
  // Builds a start body in which only the round and the banker vary. The own chair gets 13 tiles,
  // and the words not set here stay 0.
  std::vector<uint8_t> StartBody(int32_t round, int32_t banker) {
    std::vector<uint8_t> b(wire::kStartSize, 0);
    Put(b, 32, round);
    Put(b, 36, 500);  // base silver
    Put(b, 40, 20);   // base score
    Put(b, 44, banker);
    // The tile counts are by chair, so + 4 is chair 1, the own one. The other chairs' counts stay
    // 0.
    Put(b, wire::kStartTileCounts + 4, 13);
    // Fills all 32 places of the own hand: ids 40 to 52 in the first 13, then -1 for each unused
    // place.
    for (int i = 0; i < 32; ++i) Put(b, wire::kStartOwnHand + 4 * i, i < 13 ? 40 + i : -1);
    return b;
  }
  // Builds a finished round 3 won by chair 2 with 14 tiles. The tests patch single words of it
  // before reading it, so a changed number here moves the expected texts and totals of several
  // tests.
  std::vector<uint8_t> ResultBody() {
    std::vector<uint8_t> b(wire::kResultSize, 0);
    Put(b, wire::kRoundNumber, 3);
    Put(b, wire::kHuCounts + 4 * 2, 1);
    // The two silver words of a chair are added for its total: -100, 10 - 30 = -20, 120 and 0.
    // That covers a loss, a mixed sum, a gain and a zero.
    const int32_t silver[4] = {-100, 10, 120, 0}, silver2[4] = {0, -30, 0, 0};
    for (int c = 0; c < 4; ++c) {
      Put(b, wire::kSilver + 4 * c, silver[c]);
      Put(b, wire::kSilver2 + 4 * c, silver2[c]);
    }
    Put(b, wire::kHandCounts + 4 * 2, 14);
    // Chair 2's tiles are 100 to 113, and the other 18 places hold -1.
    for (int i = 0; i < 32; ++i) Put(b, wire::kHands + wire::kHand * 2 + 4 * i, i < 14 ? 100 + i : -1);
    const char fans[] = "Pinghu|Zimo|Gang";
    // The size includes the closing zero, which ends the list of names inside its field.
    std::memcpy(b.data() + wire::kFanNames, fans, sizeof(fans));
    // The + 4 selects the second fan value, the one FanValue(1) returns. The first stays 0.
    Put(b, wire::kEndSize + wire::kPlayerSize * 2 + wire::kFanValues + 4, 2);
    Put(b, wire::kEndSize + wire::kPlayerSize * 2 + wire::kTotalFans, 9);
    return b;
  }
  // Uses EXPECT because ASSERT needs a function returning void. After a failed read the test
  // therefore goes on with whatever the record holds.
  static RoundResult Result(const std::vector<uint8_t>& body) {
    RoundResult r;
    EXPECT_TRUE(ReadRoundResult(body.data(), body.size(), r));
    return r;
  }
  static MjStartMessage Start(const std::vector<uint8_t>& body) {
    MjStartMessage m;
    EXPECT_TRUE(mj_layout::kStartMessage.Read(body, m));
    return m;
  }

  CGameApp app;
  // The own name carries a markup tag on purpose: the chat lines must show it as own#<c=9#>, with
  // a # before each angle bracket.
  std::string names[4] = {"east", "own<c=9>", "west", "north"};
};

TEST(GameSettingsFile, MissingFileGivesDefaultsAndEveryKeyRoundTrips) {
  std::string dir = testenv::MakeTempDir("game-settings");
  EXPECT_EQ(ReadGameSettings(dir + "/none.ini"), GameSettings{});
  EXPECT_EQ(ReadAutoRefill(dir + "/none.ini"), AutoRefillSettings{});
  // Eight different values, so that two keys swapped between the writer and the reader would show.
  GameSettings s{1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(WriteGameSettings(dir + "/game.ini", s));
  EXPECT_EQ(ReadGameSettings(dir + "/game.ini"), s);
  // The text is checked too, because a round trip alone would still pass if the writer and the
  // reader agreed on a wrong key name.
  std::string text = testenv::ReadFile(dir + "/game.ini");
  for (const char* key : {"[GAMESET]", "QuickCatch=1", "BKMusic=2", "SoundEffect=3", "KeepSilence=4",
                          "RejectKanPaiAsk=5", "BKVolume=6", "SoundVolume=7", "nFangyan=8"})
    EXPECT_NE(text.find(key), std::string::npos) << key;
  // A negative amount must keep its sign both in the file and when read back.
  AutoRefillSettings r{1, -300};
  ASSERT_TRUE(WriteAutoRefill(dir + "/user.ini", r));
  EXPECT_EQ(ReadAutoRefill(dir + "/user.ini"), r);
  EXPECT_NE(testenv::ReadFile(dir + "/user.ini").find("nFixDeposit=-300"), std::string::npos);
}

// ViewerFile returns the path with surrounding quotes removed if it names an existing file, and an
// empty string otherwise. The file's content plays no part here: a single letter is enough.
TEST(GameViewer, OnlyAnExistingFileStartsTheViewer) {
  std::string dir = testenv::MakeTempDir("game-viewer");
  std::ofstream(dir + "/round.rep") << "x";
  EXPECT_EQ(CGameApp::ViewerFile(dir + "/round.rep"), dir + "/round.rep");
  EXPECT_EQ(CGameApp::ViewerFile("\"" + dir + "/round.rep\""), dir + "/round.rep");
  EXPECT_EQ(CGameApp::ViewerFile(dir + "/missing.rep"), "");
  EXPECT_EQ(CGameApp::ViewerFile(dir), "");  // a folder
  EXPECT_EQ(CGameApp::ViewerFile(""), "");
  EXPECT_EQ(CGameApp::ViewerFile("359|127.0.0.1|6|0|0|5|7|1|0|0|x"), "");  // the hall's line
}

TEST(GameTexts, NumeralsVoicesAndMoneyLevels) {
  const std::pair<int, const char*> numerals[] = {{0, "\xC1\xE3"}, {9, "\xBE\xC5"}, {10, "\xCA\xAE"}, {11, "\xCA\xAE\xD2\xBB"},
                                                  {20, "\xB6\xFE\xCA\xAE"}, {21, ""}, {-1, ""}};
  // The texts reach up to 20. Numbers outside, here 21 and -1, give an empty string.
  for (auto [n, text] : numerals) EXPECT_EQ(ChineseNumeral(n), text) << n;
  EXPECT_EQ(TileVoiceName(VoicePrefix(false, 0), 11), "male_11.wav");
  EXPECT_EQ(TileVoiceName(VoicePrefix(false, 2), 11), "male2_11.wav");
  EXPECT_EQ(ActionVoiceName(VoicePrefix(true, 0), "peng"), "female_peng.wav");
  // The level goes by particular amounts, not by ranges: 800 lies between 400 and 1600, which both
  // give 1, yet it gives 0.
  const std::pair<int32_t, int> levels[] = {{400, 1}, {1600, 1}, {6400, 5}, {51200, 10}, {0, 0}, {800, 0}};
  for (auto [silver, level] : levels) EXPECT_EQ(RechargeMoneyLevel(silver), level) << silver;
  // Both the backslash and the slash count as separators, whatever the platform.
  EXPECT_EQ(FolderOfPath("C:\\rep\\a.rep"), "C:\\rep");
  EXPECT_EQ(FolderOfPath("/tmp/rep/a.rep"), "/tmp/rep");
}

TEST_F(GameAppTest, VoiceFollowsTheSeatAndTheDialect) {
  // A value68 of 1 selects the female voice. Chair 0 keeps its default and speaks with the male
  // one.
  app.Records().MutableSeat(2)->value68 = 1;
  EXPECT_EQ(app.GetTileVoiceName(2, 11), "female_11.wav");
  EXPECT_EQ(app.GetTileVoiceName(0, 11), "male_11.wav");
  app.Settings().nFangyan = 2;
  EXPECT_EQ(app.GetTileVoiceName(0, 11), "male2_11.wav");
  // A chair outside the table falls back to the male voice but still follows the dialect setting.
  EXPECT_EQ(app.GetTileVoiceName(9, 11), "male2_11.wav");  // no such chair
}

TEST_F(GameAppTest, SettingsAnswerTheFrameHooks) {
  EXPECT_EQ(app.HasGameSettings(), 0);
  EXPECT_FALSE(app.IsSoundOff());
  EXPECT_EQ(app.IsNotifyBlocked(), 0);
  // The values stand in the order of the keys in the settings file test: BKMusic is 0, SoundEffect
  // and KeepSilence are 1. IsSoundOff and IsSoundEffectOn then both hold, so the first does not
  // switch off the second.
  app.Settings() = GameSettings{1, 0, 1, 1, 1, 0, 0, 0};
  EXPECT_EQ(app.HasGameSettings(), 1);
  EXPECT_TRUE(app.IsSoundOff());
  EXPECT_TRUE(app.IsSoundEffectOn());
  EXPECT_EQ(app.IsNotifyBlocked(), 1);
  EXPECT_EQ(app.GetChairCount(), 4);
  EXPECT_EQ(app.GetGameCode(), "vonu");
  EXPECT_EQ(app.GetDefaultPort(), 22359);
  // Compares addresses: the frame must be handed the information's own configuration bytes, not a
  // copy that would go stale.
  EXPECT_EQ(app.GetGameConfig().data, app.Info().Config());
  EXPECT_EQ(app.QueryGameInfo().capacity, MjTableRecord::kSize);
  EXPECT_EQ(app.GetGameInfo(), &app.Info());
}

// Sends the bodies in the order of a real round, since the start sets the entered state that the
// result then clears. Dispatch answers 1 for a body it takes.
TEST_F(GameAppTest, EveryGameCodeIsRouted) {
  std::vector<uint8_t> start = StartBody(4, 2);
  EXPECT_EQ(app.Sink().Dispatch(211040, start.data(), start.size()), 1);
  EXPECT_TRUE(app.IsEntered());
  EXPECT_EQ(app.Info().GetBoutCount(), 4);
  EXPECT_EQ(app.Info().GetChairTileCount(1), 13);
  TileId hand[32];
  EXPECT_EQ(app.Info().GetMyHandTiles(hand, 32), 13);
  // The thirteenth tile of the start body is 40 + 12 = 52.
  EXPECT_EQ(hand[12], 52);

  std::vector<uint8_t> result = ResultBody();
  EXPECT_EQ(app.Sink().Dispatch(211080, result.data(), result.size()), 1);
  EXPECT_FALSE(app.IsEntered());
  EXPECT_EQ(app.Info().EndRecord().HuCount(2), 1);
  EXPECT_EQ(app.Info().Result(2).FanValue(1), 2);
  EXPECT_EQ(app.Info().Result(2).totalFans, 9);
  // The frame's records take the result's first 432 bytes: the round's
  // silver change at 192 by chair.
  EXPECT_EQ(app.Records().LastRoundResult().fourth[2], 120);
  EXPECT_EQ(app.Records().Seat(2).silver, 120);
  EXPECT_EQ(app.Records().Seat(2).rounds, 1);
  EXPECT_EQ(app.Records().ScoreRoundCount(), 1);

  std::vector<uint8_t> hands(600, 0);
  Put(hands, 0, 77);
  // Byte 508 is word 127, the last one inside the 512 bytes kept. The remaining 88 bytes of the
  // body are cut off.
  Put(hands, 508, 78);
  EXPECT_EQ(app.Sink().Dispatch(229700, hands.data(), hands.size()), 1);  // the first 512 bytes kept
  EXPECT_EQ(app.Info().GetAllHands().tiles[0], 77);
  EXPECT_EQ(app.Info().GetAllHands().tiles[127], 78);
  // A shorter body must also clear what the previous one left: word 127 held 78 and has to read 0
  // afterwards.
  std::vector<uint8_t> fewer(8, 0);
  Put(fewer, 4, 79);
  EXPECT_EQ(app.Sink().Dispatch(229700, fewer.data(), fewer.size()), 1);  // the rest zero
  EXPECT_EQ(app.Info().GetAllHands().tiles[1], 79);
  EXPECT_EQ(app.Info().GetAllHands().tiles[127], 0);

  const char url[] = "http://pay.example/x";
  EXPECT_EQ(app.Sink().Dispatch(230002, reinterpret_cast<const uint8_t*>(url), sizeof(url)), 1);
  EXPECT_EQ(app.RechargePageUrl(), url);
  // This body has no closing zero, so the length alone bounds the copy. 263 of the 400 characters
  // are kept.
  std::string longUrl(400, 'a');
  app.Sink().Dispatch(230002, reinterpret_cast<const uint8_t*>(longUrl.data()), longUrl.size());
  EXPECT_EQ(app.RechargePageUrl().size(), 263u);

  EXPECT_EQ(app.Sink().Dispatch(211920, nullptr, 0), 1);
}

// Walks the program's own rule table, so a newly added code with a minimum length is tested
// without a change here. Each body is one byte too short and must leave the entered state and the
// table record as they were.
TEST_F(GameAppTest, ShortBodiesOfEveryGameCodeAreDropped) {
  for (const GameNotifyRule& rule : GameNotifyRules()) {
    // A code without a minimum has no shorter body, and minLength - 1 would wrap around to a huge
    // size.
    if (rule.minLength == 0) continue;
    // Filled with 0xFF, so that a word copied from a refused body would most likely change the
    // record.
    std::vector<uint8_t> shortBody(rule.minLength - 1, 0xFF);
    const std::vector<uint8_t> record = app.Info().GetTableRecord()->Bytes();
    // The session end and the three lottery codes are given to sink methods of their own. The
    // session end's result is not checked, so for it only the unchanged state counts.
    switch (rule.code) {
      case NOTIFY_SESSION_END:
        app.Sink().OnSessionEnd(shortBody.data(), shortBody.size());
        break;
      case NOTIFY_LOTTERY_INFO:
        EXPECT_EQ(app.Sink().Relay214100(shortBody.data(), shortBody.size()), 0);
        break;
      case NOTIFY_LOTTERY_UPDATE:
        EXPECT_EQ(app.Sink().Relay214101(shortBody.data(), shortBody.size()), 0);
        break;
      case NOTIFY_LOTTERY_RESULT:
        EXPECT_EQ(app.Sink().Relay214102(shortBody.data(), shortBody.size()), 0);
        break;
      default:
        EXPECT_EQ(app.Sink().Dispatch(rule.code, shortBody.data(), shortBody.size()), 0) << rule.code;
    }
    EXPECT_FALSE(app.IsEntered()) << rule.code;
    EXPECT_EQ(record, app.Info().GetTableRecord()->Bytes()) << rule.code;
  }
  EXPECT_EQ(app.Sink().OnTableDataExtra(nullptr, 0), 0);
  // A null body is refused even though the length claimed with it is sufficient.
  EXPECT_EQ(app.Sink().Dispatch(211040, nullptr, 940), 0);
}

TEST_F(GameAppTest, ChatLinesOfTheRoundEscapeNames) {
  // The banker is chair 1, whose name holds a tag, so the start line has to escape it.
  std::vector<uint8_t> start = StartBody(4, 1);
  app.Info().NTF_GameStart(Start(start));
  EXPECT_EQ(app.RoundStartLines(),
            "\r\n<size=12>\xA1\xBE\xB5\xDA""4\xBE\xD6\xA1\xBF\xBB\xF9\xB4\xA1\xB7\xD6\xA3\xBA<c=255>20<>\xC1\xBD\r\n         <size=12>\xD7\xAF\xBC\xD2\xA3\xBAown#<c=9#>\r\n");
  std::vector<uint8_t> result = ResultBody();
  app.Info().OnGameEnd(Result(result));
  // A headline with the round and the winner comes first, then one line per chair with its silver
  // total. Zero is written as +0.
  std::string lines = app.RoundResultLines();
  EXPECT_EQ(lines,
            "<size=12>\xA1\xBE\xB5\xDA""3\xBE\xD6\xA1\xBF\xBA\xFA\xC5\xC6\xA3\xBAwest\r\n"
            "<size=12>east\xA3\xBA-100\xC1\xBD\r\n"
            "<size=12>own#<c=9#>\xA3\xBA-20\xC1\xBD\r\n"  // 10 and -30: the line without the plus sign
            "<size=12>west\xA3\xBA+120\xC1\xBD\r\n"
            "<size=12>north\xA3\xBA+0\xC1\xBD\r\n");
  // Takes away chair 2's hu count, the only one set, so the round has no winner and the headline
  // names nobody.
  Put(result, wire::kHuCounts + 8, 0);
  app.Info().OnGameEnd(Result(result));
  // Searching backwards from position 0 can match only at the start, which makes this a test for
  // the first line.
  EXPECT_EQ(app.RoundResultLines().rfind("<size=12>\xA1\xBE\xB5\xDA""3\xBE\xD6\xA1\xBF\xC1\xF7\xBE\xD6\r\n", 0), 0u);
}

// The sum of the two silver words is clamped to the 32-bit range, so it must not wrap: INT32_MAX +
// 1 stays INT32_MAX and INT32_MIN - 1 stays INT32_MIN. INT32_MAX + INT32_MIN fits and gives
// exactly -1.
TEST_F(GameAppTest, SilverTotalsOfABrokenRecordStopAtTheRange) {
  std::vector<uint8_t> result = ResultBody();
  Put(result, wire::kSilver, INT32_MAX);
  Put(result, wire::kSilver2, 1);
  Put(result, wire::kSilver + 4, INT32_MIN);
  Put(result, wire::kSilver2 + 4, -1);
  Put(result, wire::kSilver + 8, INT32_MAX);
  Put(result, wire::kSilver2 + 8, INT32_MIN);
  app.Info().OnGameEnd(Result(result));
  const GameEndRecord& end = app.Info().EndRecord();
  EXPECT_EQ(end.SilverTotal(0), INT32_MAX);
  EXPECT_EQ(end.SilverTotal(1), INT32_MIN);
  EXPECT_EQ(end.SilverTotal(2), -1);
  EXPECT_NE(app.RoundResultLines().find("east\xA3\xBA+2147483647\xC1\xBD\r\n"), std::string::npos);
}

TEST_F(GameAppTest, InformationAccessorsOverFixtures) {
  CGameInformation& info = app.Info();
  info.SetChairReady(MjPlayerReady{3});
  EXPECT_EQ(info.IsChairReady(3), 1);
  EXPECT_EQ(info.IsChairReady(2), 0);
  // The ready marks are bit 0x2 of the configuration record's words 5-12.
  int32_t mark;
  // Word 5 starts at byte 20, so chair 3's mark is at 20 + 12 = 32. The bytes are copied out
  // because the record is a plain byte block.
  std::memcpy(&mark, info.Config() + 20 + 4 * 3, 4);
  EXPECT_EQ(mark, 0x2);
  info.SetChairReady(MjPlayerReady{99});  // no such chair: nothing written
  info.Reset();
  EXPECT_EQ(info.IsChairReady(3), 0);

  std::vector<uint8_t> result = ResultBody();
  // A count of 500 taken as it stands would read far past the 32 places of the hand.
  Put(result, wire::kHandCounts + 4 * 3, 500);  // a count beyond the hand is cut to 32
  info.OnGameEnd(Result(result));
  TileId tiles[40];
  EXPECT_EQ(info.GetChairTiles(2, tiles, 40), 14);
  EXPECT_EQ(tiles[13], 113);
  EXPECT_EQ(info.GetChairTiles(3, tiles, 40), 32);
  EXPECT_EQ(info.GetChairTiles(7, tiles, 40), 0);
  std::vector<std::string> fans = info.EndRecord().FanNames();
  // The list keeps its 48 places however few names the body has. The unused ones are empty, so a
  // name and its value share an index.
  ASSERT_EQ(fans.size(), 48u);
  EXPECT_EQ(fans[0], "Pinghu");
  EXPECT_EQ(fans[2], "Gang");
  EXPECT_EQ(fans[3], "");
  EXPECT_EQ(info.GetExtraSummary(), "\xA1\xBE\xB5\xDA""3\xBE\xD6\xA1\xBF\xBA\xFA\xA3\xBA<c=255>west <>\r\n");
  EXPECT_EQ(info.GetGangCaption(), "\xB8\xDC");
  EXPECT_EQ(info.GetBaseCaption(), "\xBB\xF9\xB4\xA1\xB7\xD6");

  // A GBK name whose trail byte is "|" stays whole.
  std::vector<uint8_t> gbk = ResultBody();
  // 0x7C is the separator, but after the lead byte 0x81 it is half of a character. The splitter
  // has to step over both bytes, giving one name of two bytes and then b. The copied closing zero
  // hides the rest of the older names.
  const char twoByte[] = "\x81\x7C|b";
  std::memcpy(gbk.data() + wire::kFanNames, twoByte, sizeof(twoByte));
  info.OnGameEnd(Result(gbk));
  fans = info.EndRecord().FanNames();
  EXPECT_EQ(fans[0], "\x81\x7C");
  EXPECT_EQ(fans[1], "b");

  // 1096 bytes is exactly 1080 plus the four words, the shortest reply that holds them all.
  table_layout::KeptRecord reply{std::vector<uint8_t>(1096, 0)};
  for (int i = 0; i < 4; ++i) Put(reply.bytes, wire::kEnterFeatures + 4 * i, i + 1);
  app.OnEnteredTable(reply);
  EXPECT_EQ(info.ReliefFlag(), 1);
  EXPECT_EQ(info.ReliefId(), 2);
  EXPECT_EQ(info.LotteryFlag(), 3);
  EXPECT_EQ(info.LotteryId(), 4);
  // The table record keeps them at +5100.
  int32_t words[4];
  std::memcpy(words, info.GetTableRecord()->Data() + 5100, sizeof words);
  EXPECT_EQ(words[3], 4);
  // 1084 bytes hold only the first of the four words, and it is 0. The relief flag staying 1 shows
  // that an incomplete set is not taken.
  app.OnEnteredTable({std::vector<uint8_t>(1084, 0)});  // a reply without the words leaves them
  EXPECT_EQ(info.ReliefFlag(), 1);
}

TEST_F(GameAppTest, LotteryRecordsFollowTheOwnUser) {
  MjEnterFeatures features;
  features.lotteryFlag = 1;  // the lottery is on
  app.Info().SetEnterValues(features);
  std::vector<uint8_t> state(104, 0);
  Put(state, 0, 5);
  EXPECT_EQ(app.Sink().Relay214100(state.data(), state.size()), 1);
  EXPECT_EQ(app.Info().Lottery().userId, 5);
  std::vector<uint8_t> update(24, 0);
  // The update carries 40 for the draws per day, but its user is not the own one, so the field
  // must stay 0.
  Put(update, 0, 6);  // another user: nothing changes
  Put(update, 4, 40);
  EXPECT_EQ(app.Sink().Relay214101(update.data(), update.size()), 0);
  EXPECT_EQ(app.Info().Lottery().drawsPerDay, 0);
  Put(update, 0, 5);
  // Five different values, 10 to 50, so that each field shows which word of the body it came from.
  for (int i = 1; i <= 5; ++i) Put(update, 4 * i, 10 * i);
  EXPECT_EQ(app.Sink().Relay214101(update.data(), update.size()), 1);
  // +4 +8 +12 +16 +20 to words 4 3 1 2 5.
  const LotteryRecord& l = app.Info().Lottery();
  EXPECT_EQ(l.drawsPerDay, 10);
  EXPECT_EQ(l.roundsPerDraw, 20);
  EXPECT_EQ(l.drawsRemaining, 30);
  EXPECT_EQ(l.roundsPlayed, 40);
  EXPECT_EQ(l.drawsToday, 50);
  // d = w3 = 20: min(20 * w4 = 200, 40 % 20 + 20 * 30 = 600).
  EXPECT_EQ(app.LotteryProgress(), 200);
}

TEST_F(GameAppTest, AutoRefillShortfallAndRelief) {
  // Chair 1 is the own chair, and its silver is what both the refill and the relief line are
  // compared with.
  app.Records().MutableSeat(1)->silver = 300;
  int32_t shortfall = 0;
  EXPECT_FALSE(app.GetAutoRefillShortfall(shortfall));
  // The shortfall is the amount to keep less the silver held: 1000 - 300 = 700. With 200 the 300
  // held is enough and nothing is due.
  app.SetAutoRefill(1000, 1);
  EXPECT_TRUE(app.GetAutoRefillShortfall(shortfall));
  EXPECT_EQ(shortfall, 700);
  app.SetAutoRefill(200, 1);
  EXPECT_FALSE(app.GetAutoRefillShortfall(shortfall));

  // Silver at or above the line: never due (the safe box is not asked).
  bool autoClaim = true;
  EXPECT_FALSE(app.IsBelowReliefLine(300, autoClaim));
  EXPECT_FALSE(autoClaim);
  // Below the line with no connection: the safe box cannot be had.
  EXPECT_FALSE(app.IsBelowReliefLine(400, autoClaim));
  ReliefConfig config;
  EXPECT_FALSE(app.IsReliefDue(config, autoClaim));  // not active
}

// The application with its chat and boards recorded.
class RecordingGameApp : public CGameApp {
 public:
  void AppendChatLine(const std::string& markup) override { chat.push_back(markup); }
  void ShowMessageBoard(const std::string& text, int seconds, uint32_t flags, const std::string& picture) override {
    // Joins all four arguments into one string, so a single comparison covers the text, the
    // seconds, the flags and the picture.
    boards.push_back(text + "|" + std::to_string(seconds) + "|" + std::to_string(flags) + "|" + picture);
  }
  std::vector<std::string> chat, boards;
};

// Has only chair 2 seated, under a name with markup in it. The recording application keeps chat
// lines and boards in call order.
class RecordedAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.Hall().MutableCommandLine().userId = 5;
    app.Records().SetOwnIdentity(5, 1, 7, 0);
    PLAYER_RECORD* seat = app.Records().MutableSeat(2);
    seat->userId = 13;
    plat::SetFieldText(seat->nickname, sizeof(seat->nickname), "a<b>");
  }
  RecordingGameApp app;
};

TEST_F(RecordedAppTest, SessionEndBoardsNameTheChairEscaped) {
  std::vector<uint8_t> body(28, 0);
  // The word at + 4 is the chair that left. With the other words 0 the board gives the plain leave
  // text.
  Put(body, 4, 2);
  app.Sink().OnSessionEnd(body.data(), body.size());
  ASSERT_EQ(app.boards.size(), 1u);
  // The leave text, 10 seconds, icon 48 and the apology picture.
  EXPECT_EQ(app.boards[0], "a#<b#> \xD2\xD1\xBE\xAD\xC0\xEB\xBF\xAA\xA3\xAC\xD3\xCE\xCF\xB7\xBD\xE1\xCA\xF8\xA1\xA3|10|48|cvf\xB1\xA7\xC7\xB8");
  // A 1 at + 8 selects the forced exit. The points are at + 20 and the silver at + 24, while the
  // text names the silver first: 200, then 15.
  Put(body, 8, 1);
  Put(body, 20, -15);
  Put(body, 24, -200);
  app.Sink().OnSessionEnd(body.data(), body.size());
  ASSERT_EQ(app.boards.size(), 2u);
  // The forced exit names the deducted silver and points, negated.
  EXPECT_NE(app.boards[1].find("(\xBF\xDB\xB3\xFD""200\xC1\xBD,15\xB7\xD6)"), std::string::npos) << app.boards[1];
  Put(body, 4, 9);  // no such chair: an empty name, no crash
  app.Sink().OnSessionEnd(body.data(), body.size());
  EXPECT_EQ(app.boards.size(), 3u);
  // The most negative words negate to their true amounts.
  Put(body, 20, INT32_MIN);
  Put(body, 24, INT32_MIN);
  app.Sink().OnSessionEnd(body.data(), body.size());
  ASSERT_EQ(app.boards.size(), 4u);
  EXPECT_NE(app.boards[3].find("(\xBF\xDB\xB3\xFD""2147483648\xC1\xBD,2147483648\xB7\xD6)"), std::string::npos)
      << app.boards[3];
}

TEST_F(RecordedAppTest, ReliefDuringARoundShowsOnlyTheBoard) {
  // Must come before the claim: the entered state is what makes this a claim during a round.
  app.SetEntered();
  app.ClaimRelief();
  ASSERT_EQ(app.boards.size(), 1u);
  EXPECT_NE(app.boards[0].find("|10|52|cvf"), std::string::npos);
}

TEST_F(RecordedAppTest, NoticesOfTheApplication) {
  app.AppendSystemNotice("x");
  ASSERT_EQ(app.chat.size(), 1u);
  EXPECT_EQ(app.chat[0], " <z=qz\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> x\r\n");
  // The stored path stays as given, while the chat link holds the folder and then the file, both
  // escaped.
  app.OnReplaySaved("/tmp/r<1>/a.rep");
  EXPECT_EQ(app.ReplayFile(), "/tmp/r<1>/a.rep");
  EXPECT_NE(app.chat.back().find("<url_text=/tmp/r#<1#>, /tmp/r#<1#>/a.rep>"), std::string::npos) << app.chat.back();
  table_layout::WealthUpdate wealth{.userId = 5, .destination = table_layout::kPrizeIntoGame, .amount = 800};
  app.OnWealthUpdated(wealth);
  ASSERT_EQ(app.chat.size(), 3u);
  EXPECT_NE(app.chat.back().find("<c=255>800<>"), std::string::npos);
  wealth.userId = 6;  // another user
  app.OnWealthUpdated(wealth);
  // Assigned as a whole, which also puts the user back to 5. The currency is then the one thing
  // that keeps this update out of the chat.
  wealth = {.userId = 5, .destination = table_layout::kPrizeIntoGame, .currency = table_layout::kPrizePoints,
            .amount = 800};  // points, not silver
  app.OnWealthUpdated(wealth);
  EXPECT_EQ(app.chat.size(), 3u);
  // A round start outside the viewer writes its two chat lines.
  std::vector<uint8_t> start(wire::kStartSize, 0);
  Put(start, 32, 2);
  Put(start, 44, 2);
  app.Sink().Dispatch(211040, start.data(), start.size());
  ASSERT_EQ(app.chat.size(), 5u);
  EXPECT_NE(app.chat.back().find("a#<b#>"), std::string::npos);
}

// The game's table view reads the seats from the application's seat table:
// an empty or impossible chair has no record and no user.
TEST_F(GameAppTest, TheTableViewReadsTheApplicationsSeats) {
  // A user id of 0 alone empties the chair: its nickname is still stored, yet the view must report
  // no record.
  app.Records().MutableSeat(2)->userId = 0;  // chair 2 stands up
  // The view is a local, so it is destroyed before the fixture's application, to which it was
  // given pointers.
  std::unique_ptr<MainGameView> view(MakeGameTableView(&app, &app.Info(), &app, ""));
  auto* seats = dynamic_cast<MjBoardHost*>(view.get());
  ASSERT_NE(seats, nullptr);
  struct Case {
    int chair;
    bool seated;
    int32_t user;
  } cases[] = {{1, true, 5}, {3, true, 14}, {2, false, 0}, {-1, false, 0}, {4, false, 0}, {99, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chair);
    // Compares addresses, so the view must pass on the application's own seat record and not a
    // copy.
    EXPECT_EQ(seats->GetSeatRecord(c.chair), c.seated ? &app.Records().Seat(c.chair) : nullptr);
    EXPECT_EQ(seats->GetSeatUserId(c.chair), c.user);
    EXPECT_LT(seats->GetMatchPlayerValue(c.chair), 0) << "no match";
  }
}

}  // namespace
