// The server's records of a round saved as a replay in the viewer (the one
// place with a replay player): the own chair's round start begins the
// recording, the all-hands record becomes its snapshot, the rest follow;
// the file lies under the program's folder, the replay archive button turns
// into the replay's player, and a viewer of the file plays it. A stream
// that breaks off (a short head, a length past its end, a round start too
// short for its chair) is saved up to the record before the break, with a
// log line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "frame/replay_player.h"
#include "game/game_app.h"
#include "game/mj_game.h"
#include "game/replay_archive_button.h"
#include "platform/byte_reader.h"
#include "platform/ini.h"
#include "tests/support/app_rig.h"
#include "tools/replaywriter/replay_script.h"
#include "tools/tableserver/ts_bytes.h"
#include "tools/tableserver/ts_game_bodies.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

std::vector<uint8_t> ViewerFile() {
  const std::string script =
      "layout game\ngame vonu\ngame-id 359\nversion 1 1\nrecorder 1001 0\n"
      "started 20261227 081500\nsaved 20261227 083000\n"
      "table room=22 table=33 flags=4 silver-room=1 seats=4\n"
      "player chair=0 id=1001 name=\"东风\" silver=1000 points=10\n"
      "player chair=1 id=1002 name=\"南风\" silver=2000 points=20\n"
      "at 100 silver chair=0 silver=900\n";
  std::vector<std::string> errors;
  auto file = replaywriter::BuildReplay(script, errors);
  EXPECT_TRUE(file.has_value()) << (errors.empty() ? "" : errors[0]);
  return file.value_or(std::vector<uint8_t>{});
}

// A record of the server's stream: {time, code, length} and the body.
void Put(std::vector<uint8_t>& stream, int32_t time, int32_t code, const tsv::Bytes& body) {
  plat::ByteWriter w;
  w.I32(time);
  w.I32(code);
  w.U32(static_cast<uint32_t>(body.size()));
  stream.insert(stream.end(), w.Data().begin(), w.Data().end());
  stream.insert(stream.end(), body.begin(), body.end());
}

tsv::Bytes StartOf(int32_t chair) {
  tsv::GameRoundStart s;
  s.banker = 0;
  s.handChair = chair;
  s.dice[0] = 3;
  s.dice[1] = 4;
  s.wallTail = 40;
  s.wallHead = 93;
  return tsv::RoundStartBody(s);
}

// A round's stream: the round start of chair 1 (not the recording's), the
// own one at 1000 ms, the four hands, the result.
std::vector<uint8_t> RoundStream() {
  std::vector<uint8_t> s;
  Put(s, 990, tsv::kNoteRoundStart, StartOf(1));
  Put(s, 1000, tsv::kNoteRoundStart, StartOf(0));
  Put(s, 1100, 229700, tsv::Bytes(512, '\x01'));
  tsv::GameRoundResult r;
  r.winner = 0;
  Put(s, 9000, tsv::kNoteRoundResult, tsv::RoundResultBody(r));
  return s;
}

class RigServerRecords : public ::testing::Test {
 protected:
  void StartViewer(std::vector<uint8_t> file) {
    RigOptions o;
    o.viewerReplay = std::move(file);
    rig = std::make_unique<AppRig>(o);
    ASSERT_NO_FATAL_FAILURE(rig->Start());
    ASSERT_NE(rig->ReplayControl(), nullptr);
  }
  std::vector<uint8_t> Saved() {
    const std::string path = plat::ResolveProgramPath(rig->App().ReplayFile());
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::unique_ptr<AppRig> rig;
};

TEST_F(RigServerRecords, AreSavedUnderTheProgramsFolderAsAReplayTheViewerPlays) {
  ASSERT_NO_FATAL_FAILURE(StartViewer(ViewerFile()));
  MjGame& table = *rig->Table();
  std::vector<uint8_t> stream = RoundStream();
  EXPECT_EQ(table.SaveServerRecords(stream.data(), stream.data()), 0) << "an empty stream saves nothing";
  ASSERT_EQ(table.SaveServerRecords(stream.data(), stream.data() + stream.size()), 1);

  // The file: under the program's folder, announced in the chat.
  const std::string path = plat::ResolveProgramPath(rig->App().ReplayFile());
  const std::string home = std::filesystem::weakly_canonical(rig->Home()).string();
  EXPECT_EQ(std::filesystem::weakly_canonical(path).string().rfind(home + "/replays/", 0), 0u) << path;
  EXPECT_TRUE(std::filesystem::exists(path)) << path;
  EXPECT_NE(rig->ChatText().find("本局录像文件已保存到"), std::string::npos);
  // The archive button plays it back.
  ReplayArchiveButton* archive = table.GetReplayArchive();
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(archive->GetButton()->GetClickEvent().targetId, table.GetId());
  EXPECT_EQ(archive->GetButton()->GetClickEvent().messageId, kMjGameOpenSavedReplay);
  EXPECT_FALSE(archive->GetDigits()->IsVisible());

  // Another viewer opens the file: the own round start and the result.
  const std::vector<uint8_t> saved = Saved();
  rig->Stop();
  ASSERT_NO_FATAL_FAILURE(StartViewer(saved));
  ReplayPlayer* player = rig->ReplayControl();
  ASSERT_TRUE(player->IsLoaded()) << rig->Log();
  EXPECT_EQ(player->GetRecordTotal(), 3) << "the round start, the four hands and the result";
  EXPECT_NE(player->GetSnapshotRecord(), nullptr) << "the four hands";
  EXPECT_EQ(rig->App().GetChairNo(), 0);
}

TEST_F(RigServerRecords, AStreamThatBreaksOffIsSavedUpToTheRecordBeforeTheBreak) {
  struct Case {
    const char* name;
    std::vector<uint8_t> tail;  // the stream's last bytes, or a record a result follows
    const char* logged;
    bool resultAfter;
  };
  std::vector<uint8_t> pastEnd;
  Put(pastEnd, 9000, tsv::kNoteRoundResult, tsv::Bytes(40, '\0'));
  pastEnd.resize(pastEnd.size() - 20);
  std::vector<uint8_t> shortStart;
  Put(shortStart, 9000, tsv::kNoteRoundStart, tsv::Bytes(203, '\0'));
  const Case cases[] = {
      {"a short head", std::vector<uint8_t>(8, 0), "end in a head of 8 bytes", false},
      {"a length past the end", pastEnd, "runs past the stream's end", false},
      {"a round start without its chair", shortStart, "too few for its chair", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(StartViewer(ViewerFile()));
    std::vector<uint8_t> stream;
    Put(stream, 1000, tsv::kNoteRoundStart, StartOf(0));
    Put(stream, 2000, 201210, tsv::Bytes(64, '\0'));
    stream.insert(stream.end(), c.tail.begin(), c.tail.end());
    if (c.resultAfter) Put(stream, 9500, tsv::kNoteRoundResult, tsv::RoundResultBody(tsv::GameRoundResult{}));
    ASSERT_EQ(rig->Table()->SaveServerRecords(stream.data(), stream.data() + stream.size()), 1);
    EXPECT_NE(rig->RunLog().find(c.logged), std::string::npos) << rig->RunLog();
    const std::vector<uint8_t> saved = Saved();
    rig->Stop();
    ASSERT_NO_FATAL_FAILURE(StartViewer(saved));
    ASSERT_TRUE(rig->ReplayControl()->IsLoaded());
    EXPECT_EQ(rig->ReplayControl()->GetRecordTotal(), 2) << "the round start and the chat line";
    rig->Stop();
  }
}

// The viewer lays every hand open: the four hands of the round's all-hands
// record, face up, the other views' rows sorted.
TEST_F(RigServerRecords, TheViewerShowsEveryHandFaceUpTheOthersSorted) {
  ASSERT_NO_FATAL_FAILURE(StartViewer(ViewerFile()));
  std::vector<uint8_t> stream;
  Put(stream, 1000, tsv::kNoteRoundStart, StartOf(0));
  tsv::Bytes hands(512, '\0');
  for (int chair = 0; chair < 4; ++chair)
    for (int k = 0; k < 32; ++k)
      tsv::SetWordAt(hands, static_cast<size_t>(chair * 128 + k * 4),
                     k < 13 ? static_cast<uint32_t>(chair * 30 + 12 - k) : 0xFFFFFFFFu);
  Put(stream, 1100, 229700, hands);
  ASSERT_EQ(rig->Table()->SaveServerRecords(stream.data(), stream.data() + stream.size()), 1);
  const std::vector<uint8_t> saved = Saved();
  rig->Stop();
  ASSERT_NO_FATAL_FAILURE(StartViewer(saved));
  MjGame& table = *rig->Table();
  ASSERT_TRUE(rig->StepUntil([&] { return table.TableRows().GetLastHandIndex(0) == 13; }, 10000)) << rig->Log();
  rig->Step(3000);
  for (int chair = 0; chair < 4; ++chair) {
    SCOPED_TRACE(chair);
    const int view = table.ChairToView(chair);
    std::vector<TileId> ids;
    for (int place = 1; place <= 13; ++place) {
      MjTile* t = table.HandPlace(view, place);
      ASSERT_NE(t, nullptr) << place;
      EXPECT_EQ(t->faceUp, 1);
      EXPECT_EQ(t->meldKind, view == 3 ? 0 : 4);
      EXPECT_TRUE(t->IsVisible());
      ids.push_back(t->tileId);
    }
    // Sorted by code as the row runs (from the other seats' side).
    std::vector<int32_t> codes;
    for (TileId id : ids) codes.push_back(table.TableRows().GetTileCode(id));
    if (view != 3) {
      EXPECT_TRUE(std::is_sorted(codes.rbegin(), codes.rend())) << ::testing::PrintToString(codes);
    }
    std::vector<TileId> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted.front(), chair * 30);
    EXPECT_EQ(sorted.back(), chair * 30 + 12);
  }
  EXPECT_TRUE(rig->Screenshot("rig_viewer_every_hand_1366x768.png"));
  EXPECT_TRUE(rig->Skin().Complete());
  // Each open hand lies inside the table, beside its seat.
  IntRect r;
  table.GetRect(r);
  for (int view = 0; view < 3; ++view) {
    MjTile* t = table.HandPlace(view, 7);
    EXPECT_GT(t->GetX(), r.left + 20) << view;
    EXPECT_LT(t->GetX(), r.right - 20) << view;
    EXPECT_GT(t->GetY(), r.top + 20) << view;
    EXPECT_LT(t->GetY(), r.bottom - 20) << view;
  }
}

}  // namespace
