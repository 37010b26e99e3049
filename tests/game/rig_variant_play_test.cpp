// The game's own table play through the real program against the table
// server: a chi of several ways turns the Chi button into its cancel face
// until two tiles are clicked, which send the chosen run; another seat's
// concealed gang gives the clock three seconds more; the clock standing at
// zero while another seat thinks sends the waiting relay on its 3rd and
// 13th tick; a spectator's see-cards asks the server at most once in 15
// seconds and stays off once the watched player allowed it; the hands the
// result lays open show the wild tiles' marks; and in a room that starts
// idle players' time, the start button's 45 seconds end in the board that
// asks the player to leave unless the start comes first, whose round start
// also refreshes the advert page's ranking.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/image_types.h"
#include "engine/core/object_module.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "frame/system_message_box.h"
#include "frame/web_view.h"
#include "game/game_app.h"
#include "game/game_tile.h"
#include "game/mj_game.h"
#include "game/result_board.h"
#include "mahjong/mj_notify_base.h"
#include "mahjong/mj_requests.h"
#include "net/game_server_connection.h"
#include "panels/advert_bar.h"
#include "platform/web_view.h"
#include "tests/mahjong/mj_table_fixture.h"
#include "tests/game/rig_table_setups.h"
#include "tests/support/app_rig.h"
#include "tools/tableserver/ts_bytes.h"
#include "tools/tableserver/ts_game_bodies.h"
#include "tools/tableserver/ts_mj_bodies.h"
#include "tools/tableserver/ts_round_script.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

using rigtable::FourPlayers;
using rigtable::Newest;
using rigtable::Push;

// The start button, the round start of the script and the deal.
void StartTheRound(AppRig& rig, tsv::RoundScript& script, const char* text) {
  ASSERT_NO_FATAL_FAILURE(rigtable::StartTheScriptedRound(rig, script, text));
  ASSERT_EQ(rig.Table()->TableRows().GetLastHandIndex(3), 13);
}

MjTile* OwnTile(MjGame& table, TileId id) {
  for (int i = 1; i <= 13; ++i)
    if (MjTile* t = table.HandPlace(3, i); t && t->tileId == id) return t;
  return nullptr;
}

// The own chair 1 holds 2 and 3 (ids 1, 2) and 5 and 6 (4, 5) of the
// first suit in a round whose table offers chi; the banker, chair 2 just
// before it, discards a 4 (id 12): three runs take it. The own seat
// announces the chi, then makes it with 2 and 3 (the server's standing
// answers take both).
constexpr const char* kChiRound = R"(
start banker=2 chair=1 dice=3,5,0,0 break=40 head=93 throw-wait=15 claim-wait=8 hand=1,2,4,5,41,50,59,77,86,95,110,114,118
)";
// The start data's word that lets the table offer chi.
constexpr size_t kChiAllowedWord = 112;

TEST(RigVariantPlay, AChiOfSeveralWaysTurnsTheButtonIntoItsCancelFaceUntilTwoTilesAreClicked) {
  AppRig rig(FourPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  tsv::RoundScript script;
  std::string why;
  ASSERT_TRUE(script.Load(kChiRound, &why)) << why;
  tsv::Bytes start = tsv::RoundStartBody(script.Start());
  tsv::SetWordAt(start, kChiAllowedWord, 1);
  ASSERT_TRUE(rig.Deliver(tsv::kNoteRoundStart, start));
  // The deal, and the hand sorted after it.
  rig.Step(6000);
  MjGame& table = *rig.Table();
  ASSERT_EQ(table.TableRows().GetLastHandIndex(3), 13);
  ASSERT_TRUE(Push(rig, "discard", {{"chair", 2}, {"tile", 12}, {"flags1", MJ_CLAIM_CHI}}));
  Button* chi = table.GetClaimButton(MJ_OPTION_CHI);
  ASSERT_NE(chi, nullptr);
  ASSERT_TRUE(rig.StepUntil([&] { return chi->IsVisible() && chi->IsInputEnabled(); })) << rig.Log();
  rig.Frames(3);
  rig.ClickOn(chi);
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_CHI_ANNOUNCE)) << rig.Log();
  // The choice: the button shows its cancel face, nothing is sent yet.
  ImageInfo shown, cancel;
  chi->GetSprite()->GetImageRef(shown);
  table.FindImage(cancel, "btn_Xiao_big", 0);
  ASSERT_NE(cancel.frame, nullptr);
  EXPECT_EQ(shown.frame, cancel.frame);
  EXPECT_EQ(table.TableClock().GetPendingClaim(), MJ_OPTION_CHI);
  EXPECT_TRUE(rig.Requests(MJ_REQ_CHI).empty());
  rig.Frames(3);
  ASSERT_TRUE(rig.Screenshot("rig_chi_choice_1366x768.png"));
  for (TileId id : {1, 2}) {
    MjTile* t = OwnTile(table, id);
    ASSERT_NE(t, nullptr) << id;
    rig.ClickOn(t);
  }
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_CHI)) << rig.Log();
  // The run of the claimed 4 with the chosen 2 and 3 lies in the top block,
  // the claimed tile first (it came from the seat before).
  ASSERT_TRUE(rig.StepUntil([&] { return table.HandPlace(3, 17) && table.HandPlace(3, 17)->tileId == 12; }))
      << rig.Log();
  std::vector<TileId> block;
  for (int place = 17; place >= 15; --place) block.push_back(table.HandPlace(3, place)->tileId);
  EXPECT_EQ(block[0], 12);
  std::sort(block.begin() + 1, block.end());
  EXPECT_EQ(block, (std::vector<TileId>{12, 1, 2}));
  EXPECT_NE(OwnTile(table, 4), nullptr) << "the others stay in the hand";
  EXPECT_EQ(rig.Requests(MJ_REQ_CHI).size(), 1u);
}

// A quiet round: the banker (chair 2, view 0) holds its fourteenth tile.
constexpr const char* kQuietRound = R"(
start banker=2 chair=1 dice=3,5,0,0 break=40 head=93 throw-wait=15 claim-wait=8 hand=0,1,11,20,6,15,24,40,49,58,100,104,108
)";

TEST(RigVariantPlay, AnotherSeatsConcealedGangGivesTheClockThreeSecondsMore) {
  AppRig rig(FourPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  tsv::RoundScript script;
  ASSERT_NO_FATAL_FAILURE(StartTheRound(rig, script, kQuietRound));
  MjGame& table = *rig.Table();
  const int before = table.TableClock().GetClockValue();
  ASSERT_GT(before, 3);
  ASSERT_TRUE(Push(rig, "angang",
                   {{"chair", 2}, {"giver", 2}, {"tile", 120}, {"own0", 121}, {"own1", 122}, {"own2", 123},
                    {"replacement", 200}, {"wall", 39}}));
  // A tick of the clock may fall while the notice travels.
  const int after = table.TableClock().GetClockValue();
  EXPECT_LE(after, before + 3);
  EXPECT_GE(after, before + 2);
  // The four lie face down in view 0's top block; the replacement waits in
  // its draw place.
  for (int place = 17; place >= 14; --place) {
    MjTile* t = table.HandPlace(0, place);
    ASSERT_NE(t, nullptr) << place;
    EXPECT_EQ(t->meldKind, MJ_OPTION_GANG) << place;
  }
  EXPECT_NE(table.HandPlace(0, 0), nullptr);
}

TEST(RigVariantPlay, AtZeroWhileAnotherSeatThinksTheClockSendsTheWaitingRelayOnItsThirdAndThirteenthTick) {
  AppRig rig(FourPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  tsv::RoundScript script;
  ASSERT_NO_FATAL_FAILURE(StartTheRound(rig, script, kQuietRound));
  MjGame& table = *rig.Table();
  auto waitingRelays = [&] {
    size_t n = 0;
    for (const tsv::Request& r : rig.Requests(MJ_REQ_RELAY))
      if (static_cast<int32_t>(tsv::WordAt(r.body, 8)) == MJ_RELAY_CLOCK_TICK) ++n;
    return n;
  };
  // The banker's 15 seconds run out.
  ASSERT_TRUE(rig.StepUntil([&] { return table.TableClock().GetClockValue() == 0; }, 20000));
  rig.Step(1500);
  EXPECT_EQ(waitingRelays(), 0u) << "the first ticks at zero send nothing";
  rig.Step(1600);
  ASSERT_TRUE(rig.WaitUntil([&] { return waitingRelays() == 1; })) << rig.Log();
  rig.Step(10000);
  ASSERT_TRUE(rig.WaitUntil([&] { return waitingRelays() == 2; })) << rig.Log();
  EXPECT_EQ(table.TableClock().GetClockValue(), 0);
}

// The table record of a round in play that a spectator enters: the own
// chair 1 (watched) holds 13 hidden tiles.
std::vector<uint8_t> RunningRecord() {
  mjtest::RecordInfo record(nullptr);
  record.Start([](MJ_START_DATA& d) {
    rigtable::RoundInPlay(d);
    d.nCurrentChair = 2;
    d.nWallHead = 93;
  });
  record.Parts([](MjTableParts& s) {
    s.chairTileCounts = {13, 13, 14, 13};
    s.clockSeconds = 15;
  });
  const std::vector<uint8_t>& bytes = record.record.Bytes();
  return {bytes.begin(), bytes.end()};
}

TEST(RigVariantPlay, ASpectatorsSeeCardsAsksOnceInFifteenSecondsAndStaysOffOnceAllowed) {
  RigOptions o = rigtable::FourPlayersWatched();
  const std::vector<uint8_t> record = RunningRecord();
  o.server.enterCode = kReplyEnteredAsSpectator;
  o.server.enterBody.assign(record.begin(), record.end());
  o.server.enterBodySet = true;
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  MjGame& table = *rig.Table();
  ASSERT_TRUE(rig.StepUntil([&] { return table.GetPhase() == 1; }));
  rig.Frames(5);
  Button* ask = table.GetAskCardViewButton();
  ASSERT_NE(ask, nullptr);
  ASSERT_TRUE(ask->IsVisible());
  ASSERT_TRUE(ask->IsInputEnabled());
  rig.ClickOn(ask);
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_ASK_LOOK_ON)) << rig.Log();
  EXPECT_FALSE(ask->IsInputEnabled());
  EXPECT_NE(rig.ChatText().find("请求南风给我看牌"), std::string::npos) << rig.ChatText();
  rig.Step(14000);
  EXPECT_FALSE(ask->IsInputEnabled()) << "14 s after the request";
  rig.Step(1500);
  EXPECT_TRUE(ask->IsInputEnabled()) << "15 s after it, the button may ask again";
  rig.ClickOn(ask);
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_ASK_LOOK_ON, 2)) << rig.Log();
  // The watched player allows it: the button stays off.
  ASSERT_TRUE(Push(rig, "look-on-answer",
                   {{"player", 1005}, {"chair", 1}, {"spectator", rig.Script().userId}, {"allowed", 1}}));
  rig.Step(16000);
  EXPECT_FALSE(ask->IsInputEnabled()) << "allowed: no more asking";
  EXPECT_EQ(rig.Requests(MJ_REQ_ASK_LOOK_ON).size(), 2u);
}

// The wild tile is 78; the own chair wins on the banker's discard, and the
// result lays every hand open, the seat opposite (chair 3) holding two
// wild tiles.
constexpr const char* kWildRound = R"(
start banker=2 chair=1 dice=3,5,0,0 break=40 head=93 joker=38 flipped=77 wild=78 throw-wait=15 claim-wait=8 hand=0,1,11,20,6,15,24,40,49,58,100,104,108
expect hu
result winner=1 silver=-30,90,-30,-30 discarder=2 tile=2 hand0=3,4,5,9,10,12,13,14,16,17,18,19,21 hand1=0,1,11,20,6,15,24,40,49,58,100,104,108 hand2=22,23,25,26,27,28,29,30,31,32,33,34 hand3=78,79,80,81,82,83,84,85,86,87,88,89,90
)";

TEST(RigVariantPlay, TheHandsTheResultLaysOpenShowTheWildTilesMarks) {
  AppRig rig(FourPlayers());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  tsv::RoundScript script;
  ASSERT_NO_FATAL_FAILURE(StartTheRound(rig, script, kWildRound));
  MjGame& table = *rig.Table();
  ASSERT_NO_FATAL_FAILURE(rigtable::WinWithTheHuButton(rig));
  ASSERT_TRUE(rig.WaitUntil([&] { return table.GetResultBoard() && table.GetResultBoard()->IsVisible(); }, 10000))
      << rig.Log();
  table.GetResultBoard()->Hide();
  rig.Frames(3);
  // Chair 3 sits opposite (view 1): 78 and 87 (another copy of its code)
  // are wild, their faces show both marks; the other open tiles none.
  const int view = table.ChairToView(3);
  int marked = 0, open = 0;
  for (int place = 0; place <= 13; ++place) {
    auto* t = dynamic_cast<GameTile*>(table.HandPlace(view, place));
    if (!t || !t->inUse) continue;
    ++open;
    EXPECT_EQ(t->faceUp, 1) << place;
    const bool wild = t->tileId == 78 || t->tileId == 87;
    EXPECT_EQ(t->GetWildCorner()->IsVisible(), wild) << t->tileId;
    EXPECT_EQ(t->GetWildMark()->IsVisible(), wild) << t->tileId;
    marked += t->GetWildMark()->IsVisible() ? 1 : 0;
  }
  EXPECT_EQ(open, 13);
  EXPECT_EQ(marked, 2);
  ASSERT_TRUE(rig.Screenshot("rig_result_hands_wild_1366x768.png"));
}

// Room option bit 6: a seated player who does not start in time is asked
// to leave.
constexpr uint32_t kIdleStartRoom = 1u << 6;


TEST(RigVariantPlay, AnIdlePlayersFortyFiveSecondsEndInTheBoardAskingToLeave) {
  RigOptions o = FourPlayers();
  o.hall.roomOptions = kIdleStartRoom;
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  rig.Frames(5);
  MjGame& table = *rig.Table();
  ASSERT_TRUE(table.IsIdleStartRunning());
  ImageNumber* digits = table.GetIdleStartDigits();
  ASSERT_NE(digits, nullptr);
  EXPECT_TRUE(digits->IsVisible());
  EXPECT_NE(rig.ChatText().find("45"), std::string::npos) << rig.ChatText();
  EXPECT_EQ(Newest<SystemMessageBox>(rig), nullptr);
  ASSERT_TRUE(rig.Screenshot("rig_idle_start_1366x768.png"));
  rig.Step(44000);
  EXPECT_TRUE(table.IsIdleStartRunning()) << "44 s";
  EXPECT_TRUE(table.GetStartButton()->IsVisible());
  ASSERT_TRUE(rig.StepUntil([&] { return !table.IsIdleStartRunning(); }, 4000));
  EXPECT_FALSE(digits->IsVisible());
  EXPECT_FALSE(table.GetStartButton()->IsVisible());
  SystemMessageBox* board = Newest<SystemMessageBox>(rig);
  ASSERT_NE(board, nullptr) << "the board asking the player to leave";
  EXPECT_TRUE(board->IsVisible());
}

TEST(RigVariantPlay, TheStartEndsTheIdleCountdownAndItsRoundStartRefreshesTheAdvertRanking) {
  RigOptions o = FourPlayers();
  o.hall.roomOptions = kIdleStartRoom;
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  plat::NullWebView* page = rigtable::AdvertPageWithRankingLink(rig);
  ASSERT_NE(page, nullptr);
  auto clicked = [&] { return rigtable::RankingRefreshes(*page); };
  rig.App().SetAdvertText("advert");
  MjGame& table = *rig.Table();
  ASSERT_TRUE(table.IsIdleStartRunning());
  rig.Step(20000);
  tsv::RoundScript script;
  ASSERT_NO_FATAL_FAILURE(StartTheRound(rig, script, kQuietRound));
  EXPECT_FALSE(table.IsIdleStartRunning());
  EXPECT_FALSE(table.GetIdleStartDigits()->IsVisible());
  EXPECT_EQ(clicked(), 1) << "the round start clicks the ranking's refresh";
  rig.Step(30000);
  EXPECT_EQ(Newest<SystemMessageBox>(rig), nullptr) << "no board once started";
}

}  // namespace
