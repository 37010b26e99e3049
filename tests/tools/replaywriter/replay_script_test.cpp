/*
 * Checks the writer that turns a line-based text script into replay bytes by giving those bytes to
 * the loader and the player that read replays. Build joins writing and loading for the tests that
 * inspect headers, blocks and records. Host, App and Sink supply what GameReplay needs to play a
 * file by hand, and its effects are then read from table records. Faulty scripts must give no file
 * and a single message that names the line. The last test runs the command as a separate process
 * and exists only when REPLAYWRITER_PATH is defined.
 */
#include "tools/replaywriter/replay_script.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/game_replay.h"
#include "frame/match_replay.h"
#include "frame/replay_file.h"
#include "frame/table_records.h"
#include "net/server_notify_sink.h"
#include "platform/text.h"
#include "tests/support/recording_app.h"

// POSIX leaves this declaration to the program; posix_spawn below needs it to pass on the
// environment.
extern char** environ;

namespace {

// A file that cannot be opened gives an empty string here, so the failure shows up later in the
// calling test.
std::string Sample() {
  std::ifstream in(std::string(VONU_SOURCE_DIR) + "/tools/replaywriter/sample_round.txt");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Keeps two kinds of failure apart. A script error returns nullopt without failing the test and
// leaves its messages in errorsOut, while a written file that the loader refuses is a test failure
// at once, because writer and loader must agree.
std::optional<replay::LoadedReplay> Build(const std::string& script, replay::Layout layout,
                                          std::vector<std::string>* errorsOut = nullptr) {
  std::vector<std::string> errors;
  auto file = replaywriter::BuildReplay(script, errors);
  if (errorsOut) *errorsOut = errors;
  if (!file) return std::nullopt;
  replay::LoadError error;
  auto loaded = replay::LoadReplay(layout, file->data(), file->size(), &error);
  EXPECT_TRUE(loaded) << error.message;
  return loaded;
}

// The sink the players feed, noting the codes; seats in real table records.
class Sink : public ServerNotifySink {
 public:
  using ServerNotifySink::ServerNotifySink;
  // The code is noted before the base class handles it, so it is listed whatever the handler
  // returns, and the list shows the order of play.
  int Dispatch(int32_t code, const uint8_t* b, size_t n) override {
    codes.push_back(code);
    return ServerNotifySink::Dispatch(code, b, n);
  }
  std::vector<int32_t> codes;
};

// Seat reads and writes all go to the one TableRecords, so a test can look there for what the sink
// changed during play.
class App : public testsupport::RecordingApp {
 public:
  PLAYER_RECORD* SeatRecord(int chair) override { return records.MutableSeat(chair); }
  bool IsSeatOccupied(int chair) const override { return records.IsSeatOccupied(chair); }
  const PLAYER_RECORD* FindUserRecord(int32_t id) const override { return records.FindUserRecord(id); }
  PLAYER_RECORD* FindUserRecordMutable(int32_t id) override { return records.FindMutable(id); }
  void SetPlayerSilver(const table_layout::SilverChange& silver) override { records.SetPlayerSilver(silver); }
  TableRecords records;
};

class Host : public testsupport::RecordingReplayHost {
 public:
  std::string GetGameCode() const override { return "vonu"; }
  int GetVersionMajor() const override { return 1; }
  int GetVersionMinor() const override { return 1; }
  ServerNotifySink* GetNotifySink() override { return &sink; }
  // Fills the seat's record from the replay's player block; a seat without a record is skipped.
  // Table 33 is the sample script's own table number.
  void PlayerFromReplay(int seat, const replay::GamePlayerBlock& b) override {
    if (PLAYER_RECORD* r = app.records.MutableSeat(seat)) {
      replay::RecordFromPlayerBlock(b, *r);
      r->tableNumber = 33;
    }
  }
  void ShowConfirmBoard(const std::string& text, int) override { boards.push_back(text); }
  // Declared before the sink, which is given its address, so it is constructed first and destroyed
  // last.
  App app;
  Sink sink{&app};
  std::vector<std::string> boards;
};

TEST(ReplayWriter, TheSampleScriptMakesAReplayOfItsTable) {
  auto loaded = Build(Sample(), replay::Layout::kGame);
  ASSERT_TRUE(loaded);
  const replay::Header& h = loaded->header;
  EXPECT_EQ(h.gameCode, "vonu") << "the game's own code: the viewer opens only its game's replays";
  EXPECT_EQ(h.gameId, 359);
  EXPECT_EQ(h.userId, 1001);
  EXPECT_EQ(h.recordCount, 6);
  EXPECT_EQ(h.totalMs, 62000);
  EXPECT_EQ(h.startDate, 20261227);
  EXPECT_EQ(h.saveTime, 83000);
  EXPECT_EQ(loaded->playerCount, 4);
  const uint8_t* s = loaded->stream.data();
  const replay::GameTableBlock t = replay::DecodeGameTableBlock(s + replay::kGameHeaderSize, replay::kGameTableBlockSize);
  EXPECT_EQ(t.roomId, 22);
  EXPECT_EQ(t.tableNo, 33);
  EXPECT_EQ(t.silverRoom, 1);
  // The player blocks follow the header and the table block without gaps, so skipping one block
  // reaches the second player.
  const replay::GamePlayerBlock p1 = replay::DecodeGamePlayerBlock(
      s + replay::kGameHeaderSize + replay::kGameTableBlockSize + replay::kGamePlayerBlockSize,
      replay::kGamePlayerBlockSize);
  EXPECT_EQ(p1.userId, 1002);
  EXPECT_EQ(p1.nickname, plat::Utf8ToGbk("南风"));
  std::vector<int32_t> codes;
  for (size_t o : loaded->recordOffsets) codes.push_back(replay::RecordAt(s, loaded->stream.size(), o)->code);
  EXPECT_EQ(codes, std::vector<int32_t>({211011, 211600, 211011, 201210, 211600, 211010}));
}

TEST(ReplayWriter, AWrittenReplayPlaysThroughTheSink) {
  std::vector<std::string> errors;
  auto file = replaywriter::BuildReplay(Sample(), errors);
  ASSERT_TRUE(file);
  Host host;
  GameReplay player(&host);  // not on a scene: stepped by hand
  ASSERT_EQ(player.ParseFile(file->data(), file->size()), 1);
  EXPECT_TRUE(host.boards.empty());
  // The sample has six records, so this runs to the end. The codes show that each was dispatched
  // once and in order, and the records then hold the final state.
  player.SeekTo(6);
  EXPECT_EQ(host.sink.codes, std::vector<int32_t>({211011, 211600, 211011, 201210, 211600, 211010}));
  EXPECT_EQ(host.app.records.Seat(3).Nickname(), plat::Utf8ToGbk("北风"));
  EXPECT_EQ(host.app.records.Seat(1).silver, 2500);
  EXPECT_EQ(host.app.records.Seat(0).silver, 900);
  EXPECT_EQ(host.app.records.Seat(2).userId, 0);  // west left
}

TEST(ReplayWriter, MatchScriptsWriteTheMatchLayout) {
  const std::string script =
      "layout match\ngame vonu\nmatch id=4242 title=\"春季赛\"\nrecorder 1002 1\n"
      "table room=5 table=9 upload=1\nplayer chair=0 id=1001 name=a\nplayer chair=1 id=1002 name=b\n"
      "at 10 silver chair=1 silver=5\nsnapshot 10 raw code=229700 hex=00ff\nat 20 raw code=211040 text=go\n";
  auto loaded = Build(script, replay::Layout::kMatch);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->header.matchTitle, plat::Utf8ToGbk("春季赛"));
  EXPECT_EQ(loaded->header.matchId, 4242);
  EXPECT_EQ(loaded->header.recordCount, 2);
  EXPECT_EQ(loaded->playerCount, 2);
  // There are three offsets against a record count of 2, because the snapshot lies in the stream
  // but is not counted. It sits at index 1, between the two timed records, as in the script.
  ASSERT_EQ(loaded->recordOffsets.size(), 3u);
  EXPECT_EQ(static_cast<size_t>(loaded->header.snapshotOffset), loaded->recordOffsets[1]);
  const auto snap = replay::RecordAt(loaded->stream.data(), loaded->stream.size(), loaded->recordOffsets[1]);
  EXPECT_EQ(snap->code, 229700);
  // The body starts with a zero byte, so both strings are built with a length; hex=00ff gives two
  // bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(snap->body), snap->length), std::string("\x00\xff", 2));
  const replay::MatchTableBlock t =
      replay::DecodeMatchTableBlock(loaded->stream.data() + replay::kMatchHeaderSize, replay::kMatchTableBlockSize);
  EXPECT_EQ(t.matchId, 4242);
  EXPECT_EQ(t.tableNo, 9);
  EXPECT_EQ(t.uploadFlag, 1);
}

TEST(ReplayWriter, ScriptErrorsNameTheirLines) {
  struct Case {
    std::string script;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"layout cube", "line 1: unknown layout"},
      {"\n\nat 5 fly", "line 3: unknown body"},
      {"at x sit", "line 1: not a number"},
      {"at 5 silver chair=one", "line 1: \"chair\" is not a number"},
      {"at 5 silver colour=red", "line 1: unknown key \"colour\""},
      {"player chair=9 id=1", "line 1: chair 9"},
      {"at -5 silver", "line 1: a negative time"},
      {"at 5 raw hex=00", "line 1: raw needs code="},
      {"at 5 raw code=1 hex=0g", "line 1: hex="},
      {"snapshot 0 raw code=1\nsnapshot 0 raw code=2", "line 2: a second snapshot"},
      {"game ABCDEFGHIJK", "line 1: game code too long"},
      {"table seats=9", "line 1: seats must be 0-8"},
      {"player name=\"open", "line 1: unterminated quote"},
      {"dance", "line 1: unknown statement"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    EXPECT_FALSE(replaywriter::BuildReplay(c.script, errors)) << c.script;
    // One faulty statement must give one message, with no follow-up errors.
    ASSERT_EQ(errors.size(), 1u) << c.script;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the rest of the message free.
    EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
  }
}

#ifdef REPLAYWRITER_PATH
TEST(ReplayWriter, TheCommandWritesTheFile) {
  // The process id in the name keeps test runs at the same time from sharing a file.
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("vonu_writer_" + std::to_string(::getpid()) + ".qzrep");
  const std::string script = std::string(VONU_SOURCE_DIR) + "/tools/replaywriter/sample_round.txt";
  const std::string outPath = out.string();
  // The array must end with a null pointer. It points into script and outPath, so both must be
  // named strings that outlive the spawn call.
  std::vector<char*> argv = {const_cast<char*>(REPLAYWRITER_PATH), const_cast<char*>(script.c_str()),
                             const_cast<char*>(outPath.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, REPLAYWRITER_PATH, nullptr, nullptr, argv.data(), environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The exit code means something only after a normal exit, so that is tested first.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(out, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(replay::LoadReplay(replay::Layout::kGame, bytes.data(), bytes.size(), nullptr));
  std::filesystem::remove(out);
}
#endif

}  // namespace
