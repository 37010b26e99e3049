// The game's replay files and player: the malformed-file table through the
// file check; the player on the headless engine's clock (a loaded file
// plays by itself at its pace, a pause longer than the interval shortened,
// a record timed before the last one at once, the snapshot record after
// each round start, a damaged record ending playback with the earlier ones
// played, the seeks after 1500 ms, the buttons, another game's file and
// another version), its private reset-and-play event apart from the play
// button's, the records the table keeps for the server; and the table view
// making the player in the viewer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine_utils.h"
#include "engine/core/zlib_helpers.h"
#include "engine/widgets/button.h"
#include "frame/replay_file.h"
#include "game/game_replay_file.h"
#include "game/game_replay_player.h"
#include "game/mj_game.h"
#include "tests/frame/replay_test_support.h"
#include "tests/mahjong/mj_table_fixture.h"
#include "tests/support/headless_screen.h"
#include "tests/support/test_env.h"

namespace {

using game_replay::LoadResult;
using replaytest::TimedRecord;
namespace ev = replay_events;
namespace gev = game_replay_events;

// The header stands uncompressed in front of the packed stream, yet record and snapshot offsets
// count its bytes. Code that indexes the result of StreamOf has to subtract kHeader first.
constexpr size_t kHeader = replay::kGameHeaderSize;
constexpr size_t kTable = replay::kGameTableBlockSize;
constexpr size_t kPlayer = replay::kGamePlayerBlockSize;

// The stream after the header: the table block of `seats` seats, one
// player block per seat, the records.
std::vector<uint8_t> StreamOf(const std::vector<TimedRecord>& records, int32_t seats = 4) {
  replay::GameTableBlock t;
  t.roomId = 22;
  t.tableNo = 33;
  t.playerCount = seats;
  std::vector<uint8_t> s = replay::EncodeTableBlock(t);
  // A negative seat count gives no player blocks at all, while the table block still declares it.
  // Five seats give five blocks, so that case is refused for its count and not for a block too
  // few.
  for (int i = 0; i < std::max(seats, 0) && i < 8; ++i) {
    PLAYER_RECORD p = replaytest::Player(1001 + i, i, i == 0 ? "east" : "south", 1000);
    // From the third seat on the blocks are those of an empty PLAYER_RECORD, so a four-seat file
    // has two players and two vacant places.
    if (i >= 2) p = PLAYER_RECORD{};
    const std::vector<uint8_t> b = replay::EncodePlayerBlock(replay::PlayerBlockFromRecord(p));
    s.insert(s.end(), b.begin(), b.end());
  }
  for (const TimedRecord& r : records) {
    plat::ByteWriter w;
    // A record's head is three 4-byte words: time, code and body length. The length thus stands 8
    // bytes into the record, which the cut and overlong cases below rely on.
    w.I32(r.elapsed);
    w.I32(r.code);
    w.U32(static_cast<uint32_t>(r.body.size()));
    w.Bytes(r.body.data(), r.body.size());
    s.insert(s.end(), w.Data().begin(), w.Data().end());
  }
  return s;
}

replay::Header HeaderOf(const std::vector<TimedRecord>& records) {
  replay::Header h;
  h.layout = replay::Layout::kGame;
  h.gameCode = "vonu";
  h.versionMajor = 1;
  h.versionMinor = 1;
  h.recordCount = static_cast<int32_t>(records.size());
  // The total time is the last record's, so Round() gives 3500 and an empty list 0.
  h.totalMs = records.empty() ? 0 : records.back().elapsed;
  h.userId = 1001;
  h.chair = 0;
  return h;
}

// The file: the header, its stream length the stream's unless given, and
// the compressed stream.
std::vector<uint8_t> FileOf(replay::Header h, const std::vector<uint8_t>& stream, bool keepLength = false) {
  // The header is a copy, so filling in its length leaves the caller's as it was. A case that
  // declares a false length passes keepLength, otherwise the true length would overwrite it here.
  if (!keepLength) h.streamLength = static_cast<uint32_t>(stream.size());
  std::vector<uint8_t> file = replay::EncodeHeader(h);
  const std::vector<uint8_t> packed = *ZCompress(stream.data(), stream.size());
  file.insert(file.end(), packed.begin(), packed.end());
  return file;
}

std::vector<uint8_t> Silver(int32_t chair, int32_t silver) { return replaytest::SilverBody(chair, silver); }

// Four records: two chairs' silver at 0 and 1000, a round start at 3000, a
// silver at 3500.
std::vector<TimedRecord> Round() {
  // The gaps are 1000, 2000 and 500 ms, all below the 5000 ms interval that Make sets by default,
  // so none is shortened when this round plays.
  return {{0, 211600, Silver(0, 900)},
          {1000, 211600, Silver(1, 1900)},
          {3000, 211040, std::vector<uint8_t>(16, 0)},
          {3500, 211600, Silver(0, 800)}};
}

// Where record i of Round() starts in the stream (the header included).
size_t RecordOffset(const std::vector<TimedRecord>& records, size_t i, int32_t seats = 4) {
  // Record 0 starts right after the last player block, and each earlier record adds its head and
  // its own body. The seat count must be the one given to StreamOf, or every offset shifts by
  // whole player blocks.
  size_t at = kHeader + kTable + static_cast<size_t>(seats) * kPlayer;
  for (size_t k = 0; k < i; ++k) at += replay::kRecordHeadSize + records[k].body.size();
  return at;
}

// ---- the file check ----------------------------------------------------

struct FileCase {
  const char* name;
  std::vector<uint8_t> file;
  LoadResult result;
  int32_t records;    // kept (loaded files)
  int32_t badRecord;  // -1: every record whole
  // How many of the kept records playback goes through: the header's count held within those kept.
  int32_t playCount;
  // Set when the header named a snapshot offset at which no whole kept record starts.
  bool snapshotDropped;
};

// GoogleTest finds this overload by the type's namespace and prints the case's name in place of
// the file's raw bytes.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

// Each case starts from the same whole round and changes one thing, so that a refusal can be
// traced to that one change. The expected counts matter for loaded files alone; the test returns
// before comparing them for a refused one.
std::vector<FileCase> FileCases() {
  const std::vector<TimedRecord> round = Round();
  const std::vector<uint8_t> stream = StreamOf(round);
  const replay::Header h = HeaderOf(round);
  std::vector<FileCase> cases;
  auto add = [&](const char* name, std::vector<uint8_t> file, LoadResult result, int32_t records = 0,
                 int32_t bad = -1, int32_t play = 0, bool dropped = false) {
    cases.push_back({name, std::move(file), result, records, bad, play, dropped});
  };
  add("Whole", FileOf(h, stream), LoadResult::kLoaded, 4, -1, 4);
  add("HeaderOnly", replay::EncodeHeader(h), LoadResult::kDamaged);
  std::vector<uint8_t> shortFile = FileOf(h, stream);
  // One byte less than the header has a result of its own, kTooShort, while a whole header with
  // nothing behind it counts as damaged.
  shortFile.resize(kHeader - 1);
  add("ShorterThanTheHeader", shortFile, LoadResult::kTooShort);
  replay::Header other = h;
  other.gameCode = "mjdq";
  add("AnotherGame", FileOf(other, stream), LoadResult::kOtherGame);
  // A code that fills its ten bytes is read within them (and is not ours).
  std::vector<uint8_t> fullCode = FileOf(h, stream);
  // The game code's field starts at byte 6. Filling all ten bytes leaves no terminator, so a
  // reader that looked for one would run on into the next field.
  std::memcpy(fullCode.data() + 6, "vonuvonuvo", 10);
  add("ACodeOfTenBytes", fullCode, LoadResult::kOtherGame);
  replay::Header zero = h;
  zero.streamLength = 0;
  add("NoStream", FileOf(zero, stream, true), LoadResult::kDamaged);
  replay::Header huge = h;
  // One above the limit is enough, and it is just the declared length: the packed stream stays
  // small, so the refusal has to come from the header's number.
  huge.streamLength = replay::kMaxStreamLength + 1;
  add("StreamAbove64MiB", FileOf(huge, stream, true), LoadResult::kDamaged);
  replay::Header longer = h;
  // A difference of one byte in either direction is refused: here the header promises one more
  // than the stream inflates to, and the next case one less.
  longer.streamLength = static_cast<uint32_t>(stream.size() + 1);
  add("InflatesShorterThanDeclared", FileOf(longer, stream, true), LoadResult::kDamaged);
  replay::Header shorter = h;
  shorter.streamLength = static_cast<uint32_t>(stream.size() - 1);
  add("InflatesLongerThanDeclared", FileOf(shorter, stream, true), LoadResult::kDamaged);
  std::vector<uint8_t> cut = FileOf(h, stream);
  cut.resize(cut.size() - 6);
  add("CompressedStreamCut", cut, LoadResult::kDamaged);
  std::vector<uint8_t> garbage = FileOf(h, stream);
  // The header is left intact, so the file gets past the code and length checks and fails at
  // inflating.
  std::memset(garbage.data() + kHeader, 0x5A, garbage.size() - kHeader);
  add("CompressedStreamDamaged", garbage, LoadResult::kDamaged);
  for (int32_t seats : {0, 5, -1}) {
    add(seats == 0 ? "NoSeats" : seats == 5 ? "FiveSeats" : "NegativeSeats", FileOf(h, StreamOf(round, seats)),
        LoadResult::kDamaged);
  }
  // The lower end of the accepted range: one seat with its single player block, and the recorder
  // on chair 0.
  std::vector<TimedRecord> one = {round[0]};
  add("OneSeat", FileOf(HeaderOf(one), StreamOf(one, 1)), LoadResult::kLoaded, 1, -1, 1);
  // FileOf declares the length of the shortened stream, so the lengths agree and what fails is the
  // table block missing its last byte.
  std::vector<uint8_t> noTable(stream.begin(), stream.begin() + kTable - 1);
  add("TableBlockCut", FileOf(h, noTable), LoadResult::kDamaged);
  // Three player blocks follow a table block that declares four seats.
  std::vector<uint8_t> noPlayers(stream.begin(), stream.begin() + kTable + 3 * kPlayer);
  add("PlayerBlocksCut", FileOf(h, noPlayers), LoadResult::kDamaged);
  replay::Header farChair = h;
  // With four seats the chairs run from 0 to 3, so 4 is the first one outside.
  farChair.chair = 4;
  add("RecorderOutsideTheTable", FileOf(farChair, stream), LoadResult::kDamaged);
  // Records cut: within the last head, within the last body; the earlier
  // ones are kept.
  const size_t last = RecordOffset(round, 3) - kHeader;
  // Eight bytes of the head remain, the time and the code, but not the body length.
  std::vector<uint8_t> headCut(stream.begin(), stream.begin() + last + 8);
  add("ARecordHeadCut", FileOf(h, headCut), LoadResult::kLoaded, 3, 3, 3);
  std::vector<uint8_t> bodyCut(stream.begin(), stream.end() - 1);
  add("ARecordBodyCut", FileOf(h, bodyCut), LoadResult::kLoaded, 3, 3, 3);
  std::vector<uint8_t> longBody = stream;
  const uint32_t big = 0x7FFFFFFF;
  // This overwrites the length word of record 1. Records 2 and 3 are still in the stream, but
  // without a valid length their starts can't be found, so record 0 alone is kept.
  std::memcpy(longBody.data() + (RecordOffset(round, 1) - kHeader) + 8, &big, 4);
  add("ARecordLengthPastTheEnd", FileOf(h, longBody), LoadResult::kLoaded, 1, 1, 1);
  // The snapshot offset: a whole record is kept, anything else dropped.
  replay::Header snap = h;
  snap.snapshotOffset = static_cast<int32_t>(RecordOffset(round, 3));
  add("SnapshotAtARecord", FileOf(snap, stream), LoadResult::kLoaded, 4, -1, 4, false);
  // Four bytes further is still inside record 3's head. The file loads and plays in full; just the
  // snapshot is given up.
  snap.snapshotOffset += 4;
  add("SnapshotInsideARecord", FileOf(snap, stream), LoadResult::kLoaded, 4, -1, 4, true);
  snap.snapshotOffset = -5;
  add("SnapshotNegative", FileOf(snap, stream), LoadResult::kLoaded, 4, -1, 4, true);
  snap.snapshotOffset = static_cast<int32_t>(RecordOffset(round, 3));
  // The offset is that of record 3's true start, but its body is one byte short. The record is not
  // kept, and the snapshot goes with it.
  add("SnapshotInACutRecord", FileOf(snap, bodyCut), LoadResult::kLoaded, 3, 3, 3, true);
  // The header's count of records to play, within those kept.
  replay::Header fewer = h;
  // A count of 2 plays two although four are kept, 9 is lowered to the four there are, and a
  // negative count stands for all four.
  fewer.recordCount = 2;
  add("CountBelowTheRecords", FileOf(fewer, stream), LoadResult::kLoaded, 4, -1, 2);
  fewer.recordCount = 9;
  add("CountAboveTheRecords", FileOf(fewer, stream), LoadResult::kLoaded, 4, -1, 4);
  fewer.recordCount = -3;
  add("NegativeCount", FileOf(fewer, stream), LoadResult::kLoaded, 4, -1, 4);
  return cases;
}

class GameReplayFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(GameReplayFileTest, IsCheckedWhole) {
  const FileCase& c = GetParam();
  const game_replay::LoadedFile f = game_replay::LoadGameReplay(c.file.data(), c.file.size(), "vonu");
  ASSERT_EQ(f.result, c.result) << f.why;
  if (c.result != LoadResult::kLoaded) {
    EXPECT_FALSE(f.why.empty());
    // A refused file must hand back no stream, so a caller can't play part of it by mistake.
    EXPECT_TRUE(f.replay.stream.empty());
    return;
  }
  EXPECT_EQ(f.replay.recordOffsets.size(), static_cast<size_t>(c.records));
  EXPECT_EQ(f.badRecord, c.badRecord);
  EXPECT_EQ(f.playCount, c.playCount);
  EXPECT_EQ(f.snapshotDropped, c.snapshotDropped);
  if (c.snapshotDropped) {
    EXPECT_EQ(f.replay.header.snapshotOffset, replay::kNoSnapshot);
  }
  // For a loaded file the text is a warning: it is filled when a record was bad or the snapshot
  // was dropped, and empty otherwise.
  EXPECT_EQ(f.why.empty(), c.badRecord < 0 && !c.snapshotDropped) << f.why;
}

// The case name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, GameReplayFileTest, ::testing::ValuesIn(FileCases()),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// ---- the player --------------------------------------------------------

class GameReplayPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.gameCode = "vonu";
    scene = new SceneObject();
    screen.om->AddObject(scene, nullptr);
  }
  // Every call puts a further player into the same scene, and all of them feed the one host. A
  // test that makes several clears the sink between them.
  GameReplayPlayer* Make(int32_t interval = 5000) {
    auto* p = new GameReplayPlayer(&host);
    scene->AddObject(p);
    p->SetInterval(interval);
    return p;
  }
  void Load(GameReplayPlayer* p, const std::vector<uint8_t>& file) {
    // The clock is read before parsing because the first record is already fed within ParseFile.
    // Read afterwards, its time could come out before the start.
    start = plat::TickCount();
    ASSERT_EQ(p->ParseFile(file.data(), file.size()), 1);
  }
  // Times (ms since the load) at which the sink got each code.
  std::vector<uint32_t> Times() const {
    std::vector<uint32_t> out;
    for (const auto& f : host.sink.fed) out.push_back(f.second - start);
    return out;
  }
  // Counts how often the table was told to reset. Loading a file does it once and each finished
  // seek once more, so tests compare this number to tell a new layout from plain playing on.
  int Restores() const {
    int n = 0;
    for (const std::string& c : host.app.calls) n += c == "Event:table:80000003";
    return n;
  }
  std::string Log() const {
    int32_t d = 0, t = 0;
    replay::DateTimeFields(std::time(nullptr), d, t);
    return testenv::ReadFile(testenv::HomeDir() + "/Game" + std::to_string(d) + ".log");
  }

  testenv::HeadlessScreen screen{640, 120};
  replaytest::SeatHost host;
  SceneObject* scene = nullptr;
  uint32_t start = 0;
};

TEST_F(GameReplayPlayerTest, ALoadedFilePlaysByItselfAtItsPace) {
  GameReplayPlayer* p = Make();
  const std::vector<TimedRecord> round = Round();
  Load(p, FileOf(HeaderOf(round), StreamOf(round)));
  // The first record at once, then the others after their gaps.
  EXPECT_TRUE(p->IsPlaying());
  EXPECT_EQ(p->GetTarget(), 4);
  // No wait comes before this check: the first record has to arrive within the load itself.
  ASSERT_EQ(host.sink.Codes(), std::vector<int32_t>({211600}));
  EXPECT_EQ(host.app.userId, 1001);
  screen.Wait(4000);
  ASSERT_EQ(host.sink.Codes(), std::vector<int32_t>({211600, 211600, 211040, 211600}));
  const std::vector<uint32_t> t = Times();
  // The tolerance grows by 120 ms with each record, since every wait starts from the moment the
  // record before was really played and small delays add up.
  EXPECT_NEAR(t[1], 1000, 120);
  EXPECT_NEAR(t[2], 3000, 240);
  EXPECT_NEAR(t[3], 3500, 360);
  EXPECT_FALSE(p->IsPlaying()) << "stopped at the end";
  EXPECT_EQ(p->GetPlayedCount(), 4);
  EXPECT_EQ(Restores(), 1);
}

TEST_F(GameReplayPlayerTest, APauseLongerThanTheIntervalIsShortened) {
  const std::vector<TimedRecord> records = {{0, 211600, Silver(0, 1)}, {60000, 211600, Silver(0, 2)}};
  // Both intervals are far below the 60000 ms gap, so the second record is due at the interval
  // itself. The waits stop 300 ms before that moment and then go 300 ms past it.
  for (int32_t interval : {5000, 10000}) {
    host.sink.fed.clear();
    GameReplayPlayer* p = Make(interval);
    Load(p, FileOf(HeaderOf(records), StreamOf(records)));
    screen.Wait(static_cast<uint32_t>(interval) - 300);
    EXPECT_EQ(host.sink.fed.size(), 1u) << interval;
    screen.Wait(600);
    ASSERT_EQ(host.sink.fed.size(), 2u) << interval;
    EXPECT_NEAR(Times()[1], interval, 150) << interval;
  }
}

TEST_F(GameReplayPlayerTest, ARecordTimedBeforeTheLastOneFollowsAtOnce) {
  // The gaps are 2000, -1500 and 2100 ms. The third record is out of order on purpose.
  const std::vector<TimedRecord> records = {
      {0, 211600, Silver(0, 1)}, {2000, 211600, Silver(0, 2)}, {500, 211600, Silver(0, 3)}, {2600, 211600, Silver(0, 4)}};
  GameReplayPlayer* p = Make();
  Load(p, FileOf(HeaderOf(records), StreamOf(records)));
  screen.Wait(2300);
  ASSERT_EQ(host.sink.fed.size(), 3u);
  EXPECT_NEAR(Times()[1], 2000, 150);
  EXPECT_NEAR(Times()[2], Times()[1], 120) << "a negative gap waits nothing";
  // The next gap counts from the record played last (500 -> 2600).
  screen.Wait(2300);
  ASSERT_EQ(host.sink.fed.size(), 4u);
  // Had the gap been counted from the latest time seen so far, 2000, the wait would have been 600
  // ms and not 2100.
  EXPECT_NEAR(Times()[3], Times()[2] + 2100, 150);
}

TEST_F(GameReplayPlayerTest, TheSnapshotRecordFollowsEveryRoundStart) {
  std::vector<TimedRecord> records = Round();
  // The snapshot record becomes record 3, between the round start at 3000 and the silver at 3500,
  // which moves to place 4.
  records.insert(records.begin() + 3, {3200, 229700, std::vector<uint8_t>(512, 0)});
  replay::Header h = HeaderOf(records);
  h.recordCount = 4;  // the snapshot record is not one to play in turn
  h.snapshotOffset = static_cast<int32_t>(RecordOffset(records, 3));
  GameReplayPlayer* p = Make();
  Load(p, FileOf(h, StreamOf(records)));
  screen.Wait(3600);
  // The first 229700 is fed right behind the round start, the second in its own turn at 3200. The
  // count of 4 ends playback there, so the silver at 3500 is not among the codes.
  EXPECT_EQ(host.sink.Codes(), std::vector<int32_t>({211600, 211600, 211040, 229700, 229700}));
  // Without a snapshot record the records play in order only.
  host.sink.fed.clear();
  Load(p, FileOf(HeaderOf(Round()), StreamOf(Round())));
  screen.Wait(4000);
  EXPECT_EQ(host.sink.Codes(), std::vector<int32_t>({211600, 211600, 211040, 211600}));
}

TEST_F(GameReplayPlayerTest, ADamagedRecordEndsPlaybackThereWithTheEarlierOnesPlayed) {
  const std::vector<TimedRecord> round = Round();
  std::vector<uint8_t> stream = StreamOf(round);
  stream.resize(stream.size() - 1);
  GameReplayPlayer* p = Make();
  Load(p, FileOf(HeaderOf(round), stream));
  screen.Wait(4000);
  EXPECT_EQ(host.sink.Codes(), std::vector<int32_t>({211600, 211600, 211040}));
  EXPECT_FALSE(p->IsPlaying());
  const std::string log = Log();
  // Records are numbered from 0 in the log, so record 3 is the fourth, the one whose body lost a
  // byte. The first line comes from the file check, the second from playback arriving there.
  EXPECT_NE(log.find("record 3 at offset"), std::string::npos) << log;
  EXPECT_NE(log.find("playback stops at record 3"), std::string::npos) << log;
}

TEST_F(GameReplayPlayerTest, SeeksLayTheTableOutAgainAfterAPause) {
  GameReplayPlayer* p = Make();
  const std::vector<TimedRecord> round = Round();
  Load(p, FileOf(HeaderOf(round), StreamOf(round)));
  // By 3200 ms the records at 0, 1000 and 3000 have played, and the one at 3500 has not.
  screen.Wait(3200);
  ASSERT_EQ(p->GetPlayedCount(), 3);
  // Two steps back in a row: one new layout, 1500 ms after the last step.
  p->OnEvent(MakeEvent(p->GetId(), ev::kPreviousStep));
  EXPECT_FALSE(p->IsPlaying());
  screen.Wait(800);
  // The target goes from 3 to 2 with the first step and to 1 with this one. The wait also starts
  // anew: the next check comes 2100 ms after the first step but 1300 ms after this one, and
  // nothing has been laid out yet.
  p->OnEvent(MakeEvent(p->GetId(), ev::kPreviousStep));
  EXPECT_TRUE(p->IsSeekWaiting());
  EXPECT_EQ(p->GetTarget(), 1);
  // Cleared so that the codes compared below are those of the new layout alone.
  host.sink.fed.clear();
  screen.Wait(1300);
  EXPECT_EQ(Restores(), 1) << "not yet";
  screen.Wait(400);
  EXPECT_EQ(Restores(), 2);
  EXPECT_FALSE(p->IsSeekWaiting());
  EXPECT_EQ(p->GetPlayedCount(), 1);
  EXPECT_EQ(host.sink.Codes(), std::vector<int32_t>({211600})) << "laid out again from the start";
  EXPECT_FALSE(p->IsPlaying()) << "and paused there";
  // A step forward: the next record, the same way, and no further.
  p->OnEvent(MakeEvent(p->GetId(), ev::kNextStep));
  screen.Wait(3000);
  EXPECT_EQ(p->GetPlayedCount(), 2);
  EXPECT_EQ(Restores(), 3);
  // Stepping back from the first record does nothing.
  p->OnEvent(MakeEvent(p->GetId(), ev::kRestart));
  ASSERT_EQ(p->GetPlayedCount(), 1);
  p->OnEvent(MakeEvent(p->GetId(), ev::kPreviousStep));
  screen.Wait(1700);
  // A target of 0 is valid and leaves the table reset with no record played.
  EXPECT_EQ(p->GetPlayedCount(), 0);
  const int restores = Restores();
  p->OnEvent(MakeEvent(p->GetId(), ev::kPreviousStep));
  EXPECT_FALSE(p->IsSeekWaiting());
  screen.Wait(1700);
  EXPECT_EQ(Restores(), restores);
  EXPECT_EQ(p->GetPlayedCount(), 0);
}

TEST_F(GameReplayPlayerTest, TheSliderSeeksToItsShareOfTheRecords) {
  GameReplayPlayer* p = Make();
  const std::vector<TimedRecord> round = Round();
  Load(p, FileOf(HeaderOf(round), StreamOf(round)));
  double half = 0.5;
  // The event carries the address of the share, so the variable has to live through the call. Half
  // of four records makes the target 2, reached after the same pause as a step.
  p->OnEvent(MakeEvent(p->GetId(), EV_SLIDER_SET, reinterpret_cast<intptr_t>(&half)));
  EXPECT_EQ(p->GetTarget(), 2);
  screen.Wait(1700);
  EXPECT_EQ(p->GetPlayedCount(), 2);
  EXPECT_FALSE(p->IsPlaying());
}

TEST_F(GameReplayPlayerTest, ThePlayButtonTogglesAndTheResetEventIsItsOwn) {
  GameReplayPlayer* p = Make();
  const std::vector<TimedRecord> round = Round();
  Load(p, FileOf(HeaderOf(round), StreamOf(round)));
  // The play button pauses: nothing is reset.
  p->OnEvent(MakeEvent(p->GetId(), ev::kPlay));
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_EQ(Restores(), 1);
  // The next record is due 1000 ms after the first, so a wait of 2000 would show it if the pause
  // did not hold.
  screen.Wait(2000);
  EXPECT_EQ(p->GetPlayedCount(), 1);
  Button* back = p->GetButton(ev::kPreviousStep);
  EXPECT_TRUE(back->IsInputEnabled()) << "paused after a record";
  // Pressed again it plays on from there.
  p->OnEvent(MakeEvent(p->GetId(), ev::kPlay));
  EXPECT_TRUE(p->IsPlaying());
  EXPECT_FALSE(back->IsInputEnabled()) << "no step back while playing";
  screen.Wait(1200);
  EXPECT_EQ(p->GetPlayedCount(), 2);
  // The player's own event resets the table and plays to its count.
  p->OnEvent(MakeEvent(p->GetId(), gev::kResetAndPlay, 1, gev::kPacedPlay));
  EXPECT_EQ(Restores(), 2);
  EXPECT_EQ(p->GetPlayedCount(), 1);
  screen.Wait(3000);
  EXPECT_EQ(p->GetPlayedCount(), 1) << "the target is reached";
  EXPECT_FALSE(p->IsPlaying());
  EXPECT_TRUE(p->GetButton(ev::kNextStep)->IsInputEnabled());
  // In the seek manner the records follow each other without their gaps: all four are played
  // before OnEvent returns, although they span 3500 ms.
  p->OnEvent(MakeEvent(p->GetId(), gev::kResetAndPlay, 4, gev::kSeekPlay));
  EXPECT_EQ(p->GetPlayedCount(), 4);
  EXPECT_FALSE(p->GetButton(ev::kNextStep)->IsInputEnabled()) << "nothing remains";
}

TEST_F(GameReplayPlayerTest, AnotherGamesFileIsRefusedAndAnotherVersionWarned) {
  GameReplayPlayer* p = Make();
  const std::vector<TimedRecord> round = Round();
  Load(p, FileOf(HeaderOf(round), StreamOf(round)));
  // The round is played to its end first, so that the count of 4 further down shows the refused
  // file did not reset the player.
  screen.Wait(4000);
  replay::Header other = HeaderOf(round);
  other.gameCode = "mjdq";
  const std::vector<uint8_t> file = FileOf(other, StreamOf(round));
  EXPECT_EQ(p->ParseFile(file.data(), file.size()), 0);
  ASSERT_EQ(host.boards.size(), 1u);
  EXPECT_EQ(host.boards[0], "\xD3\xCE\xCF\xB7\xC0\xE0\xD0\xCD\xB2\xBB\xB7\xFB\xA3\xAC\xC7\xEB\xD1\xA1\xD4\xF1\xB1\xBE"
                            "\xD3\xCE\xCF\xB7\xB5\xC4Replay|10");
  EXPECT_EQ(p->GetPlayedCount(), 4) << "the player stays as it was";
  EXPECT_TRUE(p->IsLoaded());
  // Another version: warned with the stored text's own "%", and played.
  replay::Header older = HeaderOf(round);
  // The files at version 1.1 loaded without a board, so 0.9 differs from the player's own version.
  // The warning names both, and the file still loads.
  older.versionMajor = 0;
  older.versionMinor = 9;
  const std::vector<uint8_t> old = FileOf(older, StreamOf(round));
  EXPECT_EQ(p->ParseFile(old.data(), old.size()), 1);
  ASSERT_EQ(host.boards.size(), 2u);
  EXPECT_EQ(host.boards[1].substr(0, 1), "%");
  EXPECT_NE(host.boards[1].find(":1,1"), std::string::npos) << host.boards[1];
  EXPECT_NE(host.boards[1].find(":0,9"), std::string::npos) << host.boards[1];
  EXPECT_TRUE(p->IsPlaying());
  // A file shorter than its header: no board, nothing changes.
  EXPECT_EQ(p->ParseFile(old.data(), 40), 0);
  EXPECT_EQ(host.boards.size(), 2u);
}

TEST_F(GameReplayPlayerTest, KeptRecordsAreRecordedWithTheSnapshotNamedOnlyForIt) {
  GameReplayPlayer* p = Make();
  p->BeginRecord();
  // The table and player blocks have to stand before the first record. The file check further down
  // finds them in this recording, and no other call here writes them.
  p->WriteTableBlock();
  auto record = [](int32_t time, int32_t code, size_t n) {
    plat::ByteWriter w;
    w.I32(time);
    w.I32(code);
    w.U32(static_cast<uint32_t>(n));
    w.Zeros(n);
    return w.Take();
  };
  const std::vector<uint8_t> start = record(50000, 211040, 16), silver = record(51000, 211600, 20),
                             hands = record(52000, 229700, 512);
  // The third argument is the time the recording counts from. The record's own time of 50000
  // becomes 0, and the silver's 51000 becomes 1000.
  EXPECT_TRUE(p->AppendGivenRecord(start.data(), start.size(), 50000, false));
  EXPECT_EQ(p->GetRecording().GetHeader().snapshotOffset, replay::kNoSnapshot);
  EXPECT_TRUE(p->AppendGivenRecord(silver.data(), silver.size(), 50000, false));
  EXPECT_EQ(p->GetRecording().GetHeader().snapshotOffset, replay::kNoSnapshot);
  // The stream's size before the append is where the next record will start. It includes the
  // header, as the snapshot offset does, so the two can be compared directly.
  const size_t before = p->GetRecording().StreamSize();
  EXPECT_TRUE(p->AppendGivenRecord(hands.data(), hands.size(), 50000, true));
  EXPECT_EQ(p->GetRecording().GetHeader().snapshotOffset, static_cast<int32_t>(before));
  // A record whose body is not all there is not recorded.
  std::vector<uint8_t> cut = silver;
  cut.pop_back();
  EXPECT_FALSE(p->AppendGivenRecord(cut.data(), cut.size(), 50000, false));
  // The recording plays back: times from the start, the snapshot after the start.
  replay::Recording rec = p->GetRecording();
  const std::vector<uint8_t> stream = rec.StreamWithHeader();
  // FileOf encodes the header itself and packs what follows, so the header's bytes are taken off
  // the front here. Left in, they would be read as the table block.
  const std::vector<uint8_t> file = FileOf(rec.GetHeader(), std::vector<uint8_t>(stream.begin() + kHeader, stream.end()));
  const game_replay::LoadedFile f = game_replay::LoadGameReplay(file.data(), file.size(), "vonu");
  ASSERT_EQ(f.result, LoadResult::kLoaded) << f.why;
  ASSERT_EQ(f.replay.recordOffsets.size(), 3u);
  // Three records are kept but two are to be played: the snapshot was recorded without being
  // counted.
  EXPECT_EQ(f.playCount, 2);
  const auto second = replay::RecordAt(f.replay.stream.data(), f.replay.stream.size(), f.replay.recordOffsets[1]);
  EXPECT_EQ(second->elapsedMs, 1000);
  EXPECT_EQ(f.replay.header.snapshotOffset, static_cast<int32_t>(f.replay.recordOffsets[2]));
  // Nothing is recorded while not recording.
  EXPECT_FALSE(Make()->AppendGivenRecord(start.data(), start.size(), 0, false));
}

// ---- the table view in the viewer ----------------------------------------

class ViewerRootHost : public testsupport::RecordingRootViewHost {
 public:
  ReplayHost* GetReplayHost() override { return &replay; }
  replaytest::SeatHost replay;
};

class ViewerTableTest : public mjtest::EngineFixture {
 protected:
  // The engine and its views go before the application and the host.
  void TearDown() override { screen.reset(); }
  ViewerRootHost root;
  mjtest::FakeMjApp game;
  // Takes the address of the application, so it is declared after it.
  mjtest::RecordInfo gameInfo{&game};
};

TEST_F(ViewerTableTest, TheTableViewMakesTheGamesPlayerOnlyInTheViewer) {
  StartEngine(1024, 768);
  auto* seated = new MjGame(&game, &gameInfo, &root);
  scene->AddObject(seated);
  EXPECT_EQ(seated->GetReplayPlayer(), nullptr);
  root.viewer = true;
  // Both the host's flag and the application's viewer mode are set before the second view is made.
  // The first view was made without them and has no player.
  game.SetViewerMode(true);
  auto* viewer = new MjGame(&game, &gameInfo, &root);
  scene->AddObject(viewer);
  auto* player = dynamic_cast<GameReplayPlayer*>(viewer->GetReplayPlayer());
  ASSERT_NE(player, nullptr);
  // The 5000 ms is what the table view sets for itself; no test code sets an interval on this
  // player.
  EXPECT_EQ(player->GetInterval(), 5000);
  EXPECT_DOUBLE_EQ(player->GetDepth(), 80000);
  EXPECT_TRUE(player->IsVisible());
}

}  // namespace
