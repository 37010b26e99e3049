/*
 * Drives the replay player through clicks, slider events, seeks and file loads, and checks what
 * reaches a fake host. The usual path is that timed records become a file, the player loads it,
 * and the test compares the played count, the codes fed to the host's sink and the seat records
 * that result. Playback times are simulated milliseconds, read from the fixture's clock. Loading
 * already feeds the first record, so counts after a load start at one and not at zero.
 */
#include "frame/replay_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_utils.h"
#include "engine/widgets/button.h"
#include "engine/widgets/slider.h"
#include "frame/game_replay.h"
#include "frame/match_replay.h"
#include "frame/replay_file_chooser.h"
#include "platform/files.h"
#include "tests/engine_core/scene_api_fakes.h"
#include "tests/frame/replay_test_support.h"

namespace {

using replaytest::GameFile;
using replaytest::Player;
using replaytest::TimedRecord;
namespace ev = replay_events;

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// The pictures and the host are members because the paint fake and the player are given their
// addresses, so they have to last as long as the scene uses them.
class ReplayPlayerTest : public scenetest::SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    // The sink's timestamps and the times the tests read come from the platform clock, so it is
    // pointed at the fixture's own. TearDown puts the default back, or the pointer would outlive
    // this test.
    plat::SetClock(&clock);
    for (const char* name : {replay_images::kPlay, replay_images::kStop, replay_images::kReset,
                             replay_images::kPreStep, replay_images::kNextStep, replay_images::kOpenFile})
      paint->images[name] = &button;
    paint->images[replay_images::kBoard] = &board;
    paint->images[replay_images::kProgress] = &progress;
    paint->images[replay_images::kProgressFill] = &progress;
    paint->images[replay_images::kProgressThumb] = &thumb;
    dir = std::filesystem::temp_directory_path() /
          ("vonu_replay_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    host.hallRoot = dir.string() + "/";
  }
  void TearDown() override {
    plat::SetClock(nullptr);
    std::filesystem::remove_all(dir);
    SceneFixture::TearDown();
  }

  template <typename T = GameReplay>
  T* MakePlayer() {
    auto* p = new T(&host);
    p->SetPosition(100, 500);
    scene->AddObject(p);
    // Caps the wait between two records during playback: the 60000 ms gap before the last record
    // of Round() becomes 5000 ms.
    p->SetInterval(5000);
    return p;
  }
  std::string WriteFile(const std::vector<uint8_t>& bytes, const std::string& name = "a.qzrep") {
    const std::string path = (dir / name).string();
    EXPECT_EQ(WriteWholeFile(path, bytes.data(), bytes.size()), 1);
    return path;
  }
  // A round: two players seat, silver changes, one leaves. Records 1 and 2
  // fall at the same moment; a minute passes before the last.
  std::vector<TimedRecord> Round() {
    // GameFile seats east and south with 1000 and 2000 silver. After all five records seat 0 holds
    // 900, seat 1 holds 2500, seat 2 is empty again and north sits in seat 3.
    return {
        {0, 211011, replaytest::SitBody(Player(1003, 2, "west", 300))},
        {0, 211600, replaytest::SilverBody(1, 2500)},
        {1500, 211011, replaytest::SitBody(Player(1004, 3, "north", 400))},
        {2000, 211600, replaytest::SilverBody(0, 900)},
        {62000, 211010, replaytest::LeaveBody(1003, 2, 33)},
    };
  }
  // On return the first record is already fed. A failed load is reported without ending the test,
  // since ASSERT cannot be used in a function that returns a value.
  GameReplay* Loaded(const std::vector<TimedRecord>& records, const TimedRecord* snapshot = nullptr) {
    GameReplay* p = MakePlayer();
    EXPECT_TRUE(p->LoadFile(WriteFile(GameFile(records, snapshot))));
    return p;
  }
  // Hands the event straight to the player, past the button object, so a click arrives even while
  // the button is disabled. That lets the tests check that the player itself refuses the action.
  void Click(ReplayPlayer* p, int32_t event) { p->OnEvent(MakeEvent(p->GetId(), event)); }

  objtest::TestImage button{24, 24, 4};
  objtest::TestImage board{120, 24};
  objtest::TestImage progress{160, 8, 2};
  objtest::TestImage thumb{8, 8};
  replaytest::SeatHost host;
  std::filesystem::path dir;
};

TEST_F(ReplayPlayerTest, AnEmptyPlayerOffersOnlyTheOpenButton) {
  GameReplay* p = MakePlayer();
  for (int32_t e : {ev::kPlay, ev::kRestart, ev::kPreviousStep, ev::kNextStep}) {
    ASSERT_NE(p->GetButton(e), nullptr);
    EXPECT_FALSE(p->GetButton(e)->IsInputEnabled()) << e;
  }
  EXPECT_EQ(p->Step(), -1);
  EXPECT_EQ(p->SeekTo(3), 0);
  Click(p, ev::kPlay);
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_TRUE(host.sink.fed.empty());
  EXPECT_EQ(p->ProgressText(), "");
}

// This player is never given a position, so its parts must land in the default place: within the
// 800-pixel width and the strip from 500 to 600.
TEST_F(ReplayPlayerTest, AnUnplacedPlayerStandsAtTheBottomOfTheView) {
  auto* p = new GameReplay(&host);
  scene->AddObject(p);
  for (GameObject* part : std::vector<GameObject*>{p->GetBoard(), p->GetButton(ev::kPlay), p->GetSlider(),
                                                   p->GetButton(ev::kOpenFile)}) {
    EXPECT_GE(part->GetLeft(), 0);
    EXPECT_LE(part->GetRight(), 800);
    EXPECT_GE(part->GetTop(), 500);
    EXPECT_LE(part->GetBottom(), 600);
  }
}

TEST_F(ReplayPlayerTest, TooltipsNameEachButtonAndHideOnMovement) {
  GameReplay* p = MakePlayer();
  const std::vector<std::pair<int32_t, std::string>> tips = {
      {ev::kPlay, "\xB2\xA5\xB7\xC5"},              // 播放
      {ev::kRestart, "\xCD\xA3\xD6\xB9"},           // 停止
      {ev::kPreviousStep, "\xC9\xCF\xD2\xBB\xB2\xBD"},  // 上一步
      {ev::kNextStep, "\xCF\xC2\xD2\xBB\xB2\xBD"},      // 下一步
      {ev::kOpenFile, "\xD1\xA1\xD4\xF1\xC2\xBC\xCF\xF1"},  // 选择录像
  };
  for (const auto& [event, text] : tips) {
    p->OnEvent(MakeEvent(p->GetId(), ev::kShowTooltip, p->GetButton(event)->GetId()));
    EXPECT_EQ(p->GetTooltipText(), text);
    ASSERT_NE(p->GetTooltip(), nullptr);
    EXPECT_TRUE(p->GetTooltip()->IsVisible());
    // The size counts GBK bytes, two per Chinese character, at 6 pixels each plus 6: the 4-byte
    // tip gives 4 * 12 / 2 + 6 = 30, the 8-byte one 54.
    EXPECT_EQ(p->GetTooltip()->PixelWidth(), static_cast<int>(text.size()) * 12 / 2 + 6);
    EXPECT_EQ(p->GetTooltip()->PixelHeight(), 18);
    EXPECT_EQ(p->GetTooltip()->GetWidth(), p->GetTooltip()->PixelWidth()) << "the object takes the picture's size";
    EXPECT_EQ(p->GetTooltip()->GetHeight(), 18);
  }
  p->OnEvent(MakeEvent(p->GetId(), ev::kHideTooltip));
  EXPECT_FALSE(p->GetTooltip()->IsVisible());
  p->OnEvent(MakeEvent(p->GetId(), ev::kShowTooltip, 999999));  // not a button
  EXPECT_EQ(p->GetTooltipText(), "");
}

TEST_F(ReplayPlayerTest, LoadingRestoresTheTableAndFeedsTheFirstRecord) {
  GameReplay* p = Loaded(Round());
  EXPECT_EQ(host.viewer, 1);
  EXPECT_EQ(host.app.userId, 1001);
  // 2000 comes from the player block in the file. The record that raises it to 2500 has the same
  // time as the first one, yet loading does not feed it.
  EXPECT_EQ(host.app.records.Seat(1).silver, 2000);
  EXPECT_EQ(host.app.records.Seat(1).Nickname(), "south");
  EXPECT_EQ(host.sink.Codes(), std::vector<int32_t>({211011}));
  EXPECT_EQ(host.app.records.Seat(2).userId, 1003);
  EXPECT_EQ(p->GetPlayedCount(), 1);
  EXPECT_TRUE(p->GetButton(ev::kPlay)->IsInputEnabled());
  EXPECT_TRUE(p->GetButton(ev::kPreviousStep)->IsInputEnabled());
  EXPECT_TRUE(p->GetSlider()->IsInputEnabled());
}

TEST_F(ReplayPlayerTest, PlaybackFeedsRecordsAtTheirTimesWithLongPausesCut) {
  GameReplay* p = Loaded(Round());
  // Drops the record fed by loading, so fed[0] is the second record of the round.
  host.sink.fed.clear();
  const uint32_t start = plat::TickCount();
  Click(p, ev::kPlay);
  EXPECT_TRUE(p->IsPlaying());
  Run(8000);
  ASSERT_EQ(host.sink.Codes(), std::vector<int32_t>({211600, 211011, 211600, 211010}));
  // Same moment: fed at once. Then 1500 ms, 500 ms, and the minute shrunk to
  // the 5000 ms interval (frame passes every 10 ms, so within one pass).
  auto at = [&](int i) { return static_cast<int64_t>(host.sink.fed[i].second - start); };
  EXPECT_EQ(at(0), 0);
  EXPECT_NEAR(at(1), 1500, 20);
  EXPECT_NEAR(at(2), 2000, 40);
  // 2000 ms plus the capped 5000 ms gives 7000. The tolerance widens with each wait because a wait
  // can end a frame pass late and the delays add up.
  EXPECT_NEAR(at(3), 7000, 60);
  EXPECT_FALSE(p->IsPlaying());  // stopped by itself at the end
  EXPECT_FALSE(p->GetButton(ev::kNextStep)->IsInputEnabled());
  EXPECT_EQ(host.app.records.Seat(2).userId, 0);  // west left
  EXPECT_EQ(host.app.records.Seat(0).silver, 900);
  // Progress follows the recorded times, not the shortened playback: the last record, at 62000 ms,
  // shows as 01:02 though only about 7 seconds ran.
  EXPECT_EQ(p->ProgressText(), "01:02/01:02");
}

TEST_F(ReplayPlayerTest, PausingStopsThePendingRecord) {
  GameReplay* p = Loaded(Round());
  Click(p, ev::kPlay);
  // By now the second record is fed and the third, due at 1500 ms, is waiting. The next click on
  // the same button pauses, and the later 3000 ms run would reach that record if it were still
  // pending.
  Run(100);
  Click(p, ev::kPlay);
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_EQ(p->GetPendingAction(), 0);
  const size_t fed = host.sink.fed.size();
  Run(3000);
  EXPECT_EQ(host.sink.fed.size(), fed);
}

TEST_F(ReplayPlayerTest, NextStepAtTheEndDoesNothing) {
  GameReplay* p = Loaded(Round());
  // Loading fed one record and four clicks feed the rest; the other six must neither move the
  // count nor feed anything.
  for (int i = 0; i < 10; ++i) Click(p, ev::kNextStep);
  EXPECT_EQ(p->GetPlayedCount(), 5);
  EXPECT_EQ(host.sink.fed.size(), 5u);
  EXPECT_FALSE(p->GetButton(ev::kNextStep)->IsInputEnabled());
}

TEST_F(ReplayPlayerTest, SeekingBackGivesTheStateOfPlayingForward) {
  // Forward from the start to three records.
  GameReplay* p = Loaded(Round());
  p->SeekTo(3);
  const std::vector<uint8_t> forwardSeats = host.SeatBytes();
  const std::vector<std::string> forwardCalls = host.CallsSinceRestore();
  ASSERT_EQ(host.app.records.Seat(3).userId, 1004);

  // To the end, then back to three: by count, by a step and by time.
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    // Going to the end first lets the last record empty seat 2, so a backward move that failed to
    // undo it would show in the seat bytes.
    p->SeekTo(5);
    ASSERT_EQ(host.app.records.Seat(2).userId, 0);
    // One step back from four lands on three. This seek is itself a backward move, so it must come
    // before the restores are counted, or the check for exactly one more would fail.
    if (way == 1) p->SeekTo(4);
    const int restoresBefore = static_cast<int>(std::count(host.app.calls.begin(), host.app.calls.end(),
                                                           std::string("Event:table:80000003")));
    if (way == 0) {
      p->SeekTo(3);
    } else if (way == 1) {
      Click(p, ev::kPreviousStep);
    } else {
      p->SeekToTime(2000);  // the records before 2000 ms are the first three
    }
    EXPECT_EQ(p->GetPlayedCount(), 3);
    EXPECT_EQ(host.SeatBytes(), forwardSeats);
    EXPECT_EQ(host.CallsSinceRestore(), forwardCalls);
    // One restore of the table for the backward move.
    EXPECT_EQ(std::count(host.app.calls.begin(), host.app.calls.end(), std::string("Event:table:80000003")),
              restoresBefore + 1);
  }
}

TEST_F(ReplayPlayerTest, TheSliderSeeksByTime) {
  GameReplay* p = Loaded(Round());
  double half = 0.5;  // 31 s: the first four records lie before
  // The event carries the address of the value, so the local must live until OnEvent returns. The
  // checks right after it show that the seek is finished within the call.
  p->OnEvent(MakeEvent(p->GetId(), EV_SLIDER_SET, reinterpret_cast<intptr_t>(&half)));
  EXPECT_EQ(p->GetPlayedCount(), 4);
  EXPECT_EQ(host.app.records.Seat(0).silver, 900);
  // The text shows the time of the last played record, 2000 ms, and not the 31 s the slider asked
  // for.
  EXPECT_EQ(p->ProgressText(), "00:02/01:02");
  double start = 0;
  p->OnEvent(MakeEvent(p->GetId(), EV_SLIDER_SET, reinterpret_cast<intptr_t>(&start)));
  // Time zero takes in no record, not even the two stamped 0, so the one fed by loading is undone
  // as well.
  EXPECT_EQ(p->GetPlayedCount(), 0);
  EXPECT_EQ(host.app.records.Seat(2).userId, 0);  // back to the recorded start
  EXPECT_EQ(host.app.records.Seat(0).silver, 1000);
  EXPECT_TRUE(paint->IsEnabled());  // redrawing resumed after the seek
}

TEST_F(ReplayPlayerTest, TheSnapshotRecordFollowsEveryTableSnapshot) {
  const TimedRecord snapshot{0, 229700, Bytes("all-hands")};
  std::vector<TimedRecord> records = {
      {0, 211040, Bytes("round-1")},
      {1000, 211600, replaytest::SilverBody(1, 10)},
      {2000, 211040, Bytes("round-2")},
  };
  GameReplay* p = Loaded(records, &snapshot);
  p->SeekTo(4);  // the snapshot record lies among the records, after the first
  // Four records give six notifications. Loading feeds round-1 and the snapshot record after it;
  // the second 229700 is that record met in its own place in the list, and the last one follows
  // round-2.
  EXPECT_EQ(host.sink.Codes(), std::vector<int32_t>({211040, 229700, 229700, 211600, 211040, 229700}));
  host.sink.fed.clear();
  p->SeekTo(1);
  EXPECT_EQ(host.sink.Codes(), std::vector<int32_t>({211040, 229700}));
}

TEST_F(ReplayPlayerTest, StepBackCanBeTurnedOff) {
  GameReplay* p = Loaded(Round());
  p->SeekTo(2);
  p->UpdateButtons();
  EXPECT_TRUE(p->GetButton(ev::kPreviousStep)->IsInputEnabled());
  p->SetStepBackEnabled(0);
  EXPECT_FALSE(p->GetButton(ev::kPreviousStep)->IsInputEnabled());
  // The step refreshes the buttons with several records already played, yet the button must stay
  // off while stepping back is disabled.
  Click(p, ev::kNextStep);
  EXPECT_FALSE(p->GetButton(ev::kPreviousStep)->IsInputEnabled());
  p->SetStepBackEnabled(1);
  EXPECT_TRUE(p->GetButton(ev::kPreviousStep)->IsInputEnabled());
  p->SeekTo(0);
  p->UpdateButtons();
  EXPECT_FALSE(p->GetButton(ev::kPreviousStep)->IsInputEnabled());
  p->StepBack();  // from the first record: nothing
  EXPECT_EQ(p->GetPlayedCount(), 0);
}

TEST_F(ReplayPlayerTest, RefusedFilesLeaveThePlayerAsItWas) {
  GameReplay* p = Loaded(Round());
  p->SeekTo(3);
  const std::vector<uint8_t> seats = host.SeatBytes();
  const size_t fed = host.sink.fed.size();

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* board;  // nullptr: none
  };
  std::vector<uint8_t> damaged = GameFile(Round());
  damaged.resize(damaged.size() - 3);
  std::vector<uint8_t> forged = GameFile(Round());
  // Written over the four bytes at offset 64, the largest 32-bit value claims one byte less than 4
  // GiB, far more than the file holds.
  const uint32_t fourGiB = 0xFFFFFFFF;
  std::memcpy(forged.data() + 64, &fourGiB, 4);
  const std::vector<Case> cases = {
      {"short", std::vector<uint8_t>(50, 0), nullptr},
      {"other game", GameFile(Round(), nullptr, "OTHER"),
       "\xD3\xCE\xCF\xB7\xC0\xE0\xD0\xCD\xB2\xBB\xB7\xFB\xA3\xAC\xC7\xEB\xD1\xA1\xD4\xF1\xB1\xBE\xD3\xCE\xCF\xB7\xB5\xC4Replay|10"},
      {"damaged", damaged, "damaged"},
      {"4 GiB stream", forged, "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.boards.clear();
    EXPECT_FALSE(p->LoadFile(WriteFile(c.bytes, "bad.qzrep")));
    if (!c.board) {
      EXPECT_TRUE(host.boards.empty());
    } else if (std::string(c.board) != "damaged") {
      ASSERT_EQ(host.boards.size(), 1u);
      EXPECT_EQ(host.boards[0], c.board);
    } else {
      EXPECT_EQ(host.boards.size(), 1u);
    }
    // Count, seats and sink must all be unchanged, so a file has to be found good before the table
    // is restored or a record is fed.
    EXPECT_TRUE(p->IsLoaded());
    EXPECT_EQ(p->GetPlayedCount(), 3);
    EXPECT_EQ(host.SeatBytes(), seats);
    EXPECT_EQ(host.sink.fed.size(), fed);
  }
  EXPECT_FALSE(p->LoadFile((dir / "missing.qzrep").string()));
  EXPECT_EQ(p->GetPlayedCount(), 3);
}

TEST_F(ReplayPlayerTest, AnotherVersionWarnsAndLoads) {
  GameReplay* p = MakePlayer();
  EXPECT_TRUE(p->LoadFile(WriteFile(GameFile(Round(), nullptr, "PVMJ", 2, 7))));
  ASSERT_EQ(host.boards.size(), 1u);
  // "当前游戏版本:1,1，录像版本:2,7,可能出现无法预料的观看错误!"
  EXPECT_NE(host.boards[0].find(":1,1\xA3\xAC"), std::string::npos);
  EXPECT_NE(host.boards[0].find(":2,7,"), std::string::npos);
  EXPECT_EQ(host.boards[0].substr(host.boards[0].size() - 3), "|10");
}

TEST_F(ReplayPlayerTest, TheOpenButtonChoosesAReplayOfTheProgramFoldersReplays) {
  // The chooser's folder lies under the program folder, which follows this variable. Each change
  // is paired with a reset so that the new value takes effect, and the pair at the end keeps later
  // tests off this folder.
  setenv("VONU_HOME", dir.string().c_str(), 1);
  plat::ResetProgramDirForTest();
  std::filesystem::create_directories(dir / "replays");
  WriteFile(GameFile(Round()), "replays/b.qzrep");
  GameReplay* p = MakePlayer();
  Click(p, ev::kOpenFile);
  ReplayFileChooser* chooser = p->GetFileChooser();
  ASSERT_NE(chooser, nullptr) << "the button opens the chooser";
  EXPECT_EQ(chooser->GetFolder(), (dir / "replays").string());
  ASSERT_EQ(chooser->GetEntries().size(), 1u);
  Click(p, ev::kOpenFile);
  EXPECT_EQ(p->GetFileChooser(), chooser) << "one chooser at a time";
  // Opening the entry both loads the file and closes the chooser, so the local pointer must not be
  // used after this line.
  chooser->OpenEntry(0);
  EXPECT_TRUE(p->IsLoaded()) << "the chosen file is loaded";
  EXPECT_EQ(p->GetFileChooser(), nullptr) << "the chooser closed";
  unsetenv("VONU_HOME");
  plat::ResetProgramDirForTest();
}

TEST_F(ReplayPlayerTest, ARecordingIsSavedUnderTheHallAndPlaysBack) {
  GameReplay* rec = MakePlayer();
  *host.app.records.MutableSeat(0) = Player(1001, 0, "east", 1000);
  *host.app.records.MutableSeat(1) = Player(1002, 1, "south", 2000);
  host.gameName = "../Pel/vanu";  // an outside text cannot leave the folder
  rec->BeginRecord();
  EXPECT_TRUE(rec->IsRecording());
  // Blocks are written for all four chairs of the host, though only two are occupied.
  EXPECT_EQ(rec->WriteTableBlock(), 4);
  Step(100);
  const std::vector<uint8_t> sit = replaytest::SitBody(Player(1003, 2, "west", 300));
  rec->AppendRecord(211011, sit.data(), sit.size());
  Step(1400);
  const std::vector<uint8_t> silver = replaytest::SilverBody(1, 2500);
  rec->AppendRecord(211600, silver.data(), silver.size());
  const std::string name = rec->SaveFile(1);
  EXPECT_FALSE(rec->IsRecording());
  EXPECT_TRUE(rec->GetRecording().IsEmpty());

  // The dots and slashes of the game name each become an underscore, so "../Pel/vanu" gives
  // "___Pel_vanu", one folder below the user id.
  const std::string folder = host.hallRoot + "replays\\1001\\___Pel_vanu\\";
  EXPECT_EQ(name.rfind(folder, 0), 0u) << name;
  EXPECT_NE(name.find(".qzrep"), std::string::npos);
  // The search starts after the root, which is the test's own path and not part of what is
  // checked.
  EXPECT_EQ(name.find("..", host.hallRoot.size()), std::string::npos);
  size_t length = 0;
  auto text = ReadWholeFile(host.hallRoot + "replays\\1001\\user.text", &length);
  ASSERT_TRUE(text);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.get()), length), "Alice");

  size_t fileLength = 0;
  auto file = ReadWholeFile(name, &fileLength);
  ASSERT_TRUE(file);
  auto loaded = replay::LoadReplay(replay::Layout::kGame, file.get(), fileLength, nullptr);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->header.recordCount, 2);
  EXPECT_EQ(loaded->header.gameId, 44);
  EXPECT_NEAR(loaded->header.totalMs, 1500, 30);
  EXPECT_EQ(loaded->playerCount, 4);

  // Saved without writing: a name, no file.
  rec->BeginRecord();
  rec->WriteTableBlock();
  Step(1000);
  // The saved name depends on the wall clock, so moving it on keeps this name from equalling the
  // first.
  host.wallClock += 5;
  const std::string unwritten = rec->SaveFile(0);
  EXPECT_NE(unwritten, name);
  EXPECT_FALSE(FileExists(unwritten));
}

TEST_F(ReplayPlayerTest, AMatchReplayRestoresItsPlayersAndTheEliminationBoard) {
  replay::MatchTableBlock t;
  t.matchId = 4242;
  t.tableNo = 9;
  std::vector<replay::MatchPlayerBlock> players(2);
  players[0].userId = 1001;
  players[1].userId = 1002;
  replay::Recording r = replaytest::MatchRecording(t, players, "Cup");
  const std::vector<uint8_t> silver = replaytest::SilverBody(1, 5);
  r.AppendRecord(10, 211600, silver.data(), silver.size());
  MatchReplay* p = MakePlayer<MatchReplay>();
  ASSERT_TRUE(p->LoadFile(WriteFile(*r.FileBytes(1, 1))));
  EXPECT_EQ(host.app.userId, 1002);
  EXPECT_EQ(host.app.chairNo, 1);
  const std::vector<std::string> expected = {"ApplyMatchTable:4242/2", "MatchPlayer:0:1001@9", "MatchPlayer:1:1002@9",
                                             "ShowEliminationRound"};
  std::vector<std::string> seen;
  for (const std::string& c : host.app.calls)
    if (c.rfind("ApplyMatch", 0) == 0 || c.rfind("MatchPlayer", 0) == 0 || c == "ShowEliminationRound")
      seen.push_back(c);
  ASSERT_GE(seen.size(), expected.size());
  // Earlier matching calls are allowed, so only the last four are compared; the size check above
  // keeps end() - 4 inside the vector.
  EXPECT_EQ(std::vector<std::string>(seen.end() - 4, seen.end()), expected);
  // A file of the ordinary layout is not a match replay.
  EXPECT_FALSE(p->LoadFile(WriteFile(GameFile(Round()), "game.qzrep")));
}

}  // namespace
