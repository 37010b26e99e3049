// The recorder of the table server: a round the player's seat saw becomes a
// replay file of this game from the player's chair, its dealt hands the
// snapshot at the end of the stream, the own draws (replies) recorded as
// drawn notices, and every hidden draw of the other seats given the face
// the round later shows for it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frame/replay_file.h"
#include "tests/support/test_env.h"
#include "tools/tableserver/ts_game_bodies.h"
#include "tools/tableserver/ts_mj_bodies.h"
#include "tools/tableserver/ts_replay_recorder.h"

namespace {

tsv::SentRecord Notice(int32_t code, const tsv::Bytes& body) {
  tsv::SentRecord r;
  r.connection = 1;
  r.code = code;
  r.body = body;
  return r;
}

tsv::SentRecord Mj(const std::string& name, const tsv::MjFields& fields) {
  tsv::Notice n;
  std::string why;
  EXPECT_TRUE(tsv::MjNotice(name, fields, &n, &why)) << why;
  return Notice(n.code, n.body);
}

tsv::SentRecord Reply(int32_t request, int32_t code, const tsv::Bytes& body) {
  tsv::SentRecord r = Notice(code, body);
  r.reply = true;
  r.requestId = request;
  return r;
}

tsv::Bytes DrawReply(int32_t tile, int32_t wall) {
  tsv::Bytes b(32, '\0');
  tsv::SetWordAt(b, 4, static_cast<uint32_t>(tile));
  tsv::SetWordAt(b, 8, static_cast<uint32_t>(wall));
  return b;
}

// Chair 0 holds 10..22, the own chair 1 holds 30..43 (the banker), chairs
// 2 and 3 hold 50..62 and 70..82.
tsv::Bytes Dealt() {
  tsv::Bytes b;
  const int32_t first[4] = {10, 30, 50, 70};
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 32; ++i) tsv::PutWord(b, static_cast<uint32_t>(i < (c == 1 ? 14 : 13) ? first[c] + i : -1));
  return b;
}

struct Read {
  replay::LoadedReplay file;
  std::vector<replay::RecordView> records;
};

Read Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  replay::LoadError error;
  auto loaded = replay::LoadReplay(replay::Layout::kGame, bytes.data(), bytes.size(), &error);
  EXPECT_TRUE(loaded.has_value()) << error.message;
  Read r;
  if (!loaded) return r;
  r.file = *loaded;
  for (size_t at : r.file.recordOffsets)
    r.records.push_back(*replay::RecordAt(r.file.stream.data(), r.file.stream.size(), at));
  return r;
}

int32_t WordOf(const replay::RecordView& r, size_t at) {
  return at + 4 <= r.length ? static_cast<int32_t>(tsv::WordAt(
                                  std::string_view(reinterpret_cast<const char*>(r.body), r.length), at))
                            : -1;
}

TEST(ReplayRecorder, ARoundFromTheOwnChairWithItsDealtHandsAndEveryDrawFaceUp) {
  const std::string folder = testenv::MakeTempDir("recorder");
  tsv::ReplayRecorder recorder(folder, tsv::ReplayRecorder::Table{101, 3, 0x4, 0, true});
  tsv::Player own;
  own.userId = 1001;
  own.chair = 1;
  own.nickname = "south";
  recorder.SetPlayer(own);
  tsv::GameRoundStart start;
  start.banker = 1;
  start.handChair = 1;
  // Before the round: nothing is recorded.
  recorder.OnSent(Mj("ready", {{"chair", 0}}));
  recorder.OnSent(Notice(tsv::kNoteRoundStart, tsv::RoundStartBody(start)));
  recorder.OnDealtHands(1, Dealt());
  recorder.OnSent(Mj("discard", {{"chair", 1}, {"tile", 43}}));
  // Chair 0 draws two hidden tiles: it discards the first (90), which it
  // was not dealt, and lays out the second, a flower (136), whose hidden
  // replacement it keeps: the result shows it (91).
  recorder.OnSent(Mj("drawn", {{"chair", 0}, {"tile", 200}, {"wall", 21}}));
  recorder.OnSent(Mj("discard", {{"chair", 0}, {"tile", 90}}));
  recorder.OnSent(Mj("drawn", {{"chair", 0}, {"tile", 200}, {"wall", 22}}));
  recorder.OnSent(Mj("flower", {{"chair", 0}, {"tile", 136}, {"replacement", 200}, {"wall", 143}}));
  recorder.OnSent(Mj("discard", {{"chair", 0}, {"tile", 10}}));
  // The own draw: a reply, then the server's notice of it, hidden.
  recorder.OnSent(Reply(tsv::ReplayRecorder::kDrawRequest, tsv::ReplayRecorder::kDone, DrawReply(44, 23)));
  recorder.OnSent(Mj("drawn", {{"chair", 1}, {"tile", 200}, {"wall", 23}}));
  tsv::GameRoundResult result;
  result.winner = 1;
  result.hands[0] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 91};
  recorder.OnSent(Notice(tsv::kNoteRoundResult, tsv::RoundResultBody(result)));
  ASSERT_TRUE(recorder.WaitFiles(1, 5000));
  EXPECT_TRUE(recorder.Problems().empty()) << recorder.Problems().front();
  ASSERT_EQ(recorder.Files().size(), 1u);
  EXPECT_EQ(recorder.Files()[0], folder + "/round-0001.qzrep");
  EXPECT_EQ(recorder.RecordsFromReplies(0), std::vector<size_t>{7});

  Read r = Load(recorder.Files()[0]);
  ASSERT_EQ(r.records.size(), 11u);
  EXPECT_EQ(r.file.header.chair, 1);
  EXPECT_EQ(r.file.header.userId, 1001);
  EXPECT_EQ(r.file.header.gameCode, "vonu");
  EXPECT_EQ(r.file.playerCount, 4);
  EXPECT_EQ(r.file.header.recordCount, 10) << "the snapshot is no record of its own";
  EXPECT_EQ(r.records.front().code, tsv::kNoteRoundStart);
  EXPECT_EQ(static_cast<size_t>(r.file.header.snapshotOffset), r.file.recordOffsets.back());
  EXPECT_EQ(r.records.back().code, tsv::ReplayRecorder::kAllHandsCode);
  EXPECT_EQ(r.records.back().length, 512u);
  EXPECT_EQ(WordOf(r.records.back(), 128), 30) << "the own chair's row";
  EXPECT_EQ(r.records[9].code, tsv::kNoteRoundResult);
  // The hidden draws of chair 0: the discarded 90, the flower 136 and its
  // kept replacement 91.
  EXPECT_EQ(WordOf(r.records[2], 4), 90);
  EXPECT_EQ(WordOf(r.records[4], 4), 136) << "the flower was drawn before it was laid";
  EXPECT_EQ(WordOf(r.records[5], 20), 91);
  // The own draw from its reply, and the server's notice of it face up.
  EXPECT_EQ(r.records[7].code, 229160);
  EXPECT_EQ(WordOf(r.records[7], 0), 1);
  EXPECT_EQ(WordOf(r.records[7], 4), 44);
  EXPECT_EQ(WordOf(r.records[8], 4), 44);
}

TEST(ReplayRecorder, ARoundWithoutDealtHandsHasNoSnapshotAndSaysSo) {
  const std::string folder = testenv::MakeTempDir("recorder");
  tsv::ReplayRecorder recorder(folder, tsv::ReplayRecorder::Table{});
  tsv::GameRoundStart start;
  recorder.OnSent(Notice(tsv::kNoteRoundStart, tsv::RoundStartBody(start)));
  recorder.OnSent(Notice(tsv::kNoteRoundResult, tsv::RoundResultBody(tsv::GameRoundResult())));
  ASSERT_TRUE(recorder.WaitFiles(1, 5000));
  ASSERT_EQ(recorder.Problems().size(), 1u);
  EXPECT_NE(recorder.Problems()[0].find("no dealt hands"), std::string::npos);
  Read r = Load(recorder.Files()[0]);
  EXPECT_EQ(r.file.header.snapshotOffset, replay::kNoSnapshot);
  EXPECT_EQ(r.records.size(), 2u);
}

}  // namespace
