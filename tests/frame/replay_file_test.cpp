/*
 * Checks how replay files are encoded, loaded and refused, in the game layout and the match
 * layout. A file is a plain header followed by a compressed stream, which holds a table block, the
 * player blocks and then the records. Helpers build a valid recording of either layout, and the
 * malformed cases start from it or from a hand-made stream and break one thing, so that the
 * loader's message can be tied to that fault. The remaining tests pin the byte offsets of the
 * blocks, the cleaning of file names and the decimal date fields.
 */
#include "tests/support/kept_words.h"
#include "frame/replay_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/zlib_helpers.h"
#include "platform/byte_reader.h"

namespace {

using replay::Layout;

// The memcpy reads a word at an offset of any alignment, in the machine's own byte order. The
// caller must make sure that four bytes follow the offset, hence the size assertions before most
// uses.
int32_t WordAt(const std::vector<uint8_t>& b, size_t offset) {
  int32_t v;
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}
// The value is unsigned so that bit patterns can be written directly: 0xFFFFFFFF is read back as
// -1 by a signed field.
void SetWord(std::vector<uint8_t>& b, size_t offset, uint32_t v) { std::memcpy(b.data() + offset, &v, 4); }

replay::Header SampleHeader(Layout layout) {
  replay::Header h;
  h.layout = layout;
  h.gameCode = "PVMJ";
  h.gameId = 77;
  h.versionMajor = 3;
  h.versionMinor = 9;
  h.userId = 1001;
  h.chair = 2;
  h.startDate = 20261227;
  h.startTime = 81502;
  // Only the match header gets a title and a match id. The round-trip test compares the title for
  // both layouts, so for a game file it must stay empty.
  if (layout == Layout::kMatch) {
    h.gameId = 0;
    h.matchTitle = "Spring cup";
    h.matchId = 4242;
  }
  return h;
}

// Builds a record by hand rather than through the recording: three words for time, code and body
// length, then the body. "hands" therefore takes 12 + 5 = 17 bytes. The length is the true one;
// cases that need a false one change the result.
std::vector<uint8_t> RecordBytes(int32_t elapsed, int32_t code, const std::string& body) {
  plat::ByteWriter w;
  w.I32(elapsed);
  w.I32(code);
  w.U32(static_cast<uint32_t>(body.size()));
  w.Bytes(body.data(), body.size());
  return w.Take();
}

// A valid recording of the layout: table block, two players, three records,
// the snapshot record after the first.
replay::Recording SampleRecording(Layout layout) {
  replay::Recording rec;
  // Begin resets the counts and sets the header, so it has to come before anything is appended.
  rec.Begin(SampleHeader(layout));
  if (layout == Layout::kGame) {
    replay::GameTableBlock t;
    t.roomId = 5;
    t.tableNo = 12;
    t.playerCount = 2;
    rec.AppendBytes(replay::EncodeTableBlock(t));
    for (int i = 0; i < 2; ++i) {
      replay::GamePlayerBlock p;
      p.userId = 1001 + i;
      p.chair = i;
      p.nickname = "n" + std::to_string(i);
      rec.AppendBytes(replay::EncodePlayerBlock(p));
    }
  } else {
    replay::MatchTableBlock t;
    t.roomId = 5;
    t.matchId = 4242;
    t.tableNo = 12;
    t.playerCount = 2;
    rec.AppendBytes(replay::EncodeTableBlock(t));
    for (int i = 0; i < 2; ++i) {
      replay::MatchPlayerBlock p;
      p.userId = 1001 + i;
      rec.AppendBytes(replay::EncodePlayerBlock(p));
    }
  }
  // The snapshot is marked straight after this record, which makes it the second in the stream.
  // The load test relies on that when it looks for the snapshot at recordOffsets[1].
  rec.AppendRecord(0, replay::kSnapshotTriggerCode, reinterpret_cast<const uint8_t*>("start"), 5);
  const std::vector<uint8_t> snap = RecordBytes(0, 229700, "hands");
  // MarkSnapshot puts the finished record into the stream and notes its offset in the header, but
  // does not count it: the file ends up with four records and a recordCount of 3.
  rec.MarkSnapshot(snap.data(), snap.size());
  rec.AppendRecord(1500, 211600, reinterpret_cast<const uint8_t*>("silver-body"), 11);
  // A record may have no body. Its time, 4000, is the last one and so becomes the total time of
  // the file.
  rec.AppendRecord(4000, 211010, nullptr, 0);
  return rec;
}

std::vector<uint8_t> SampleFile(Layout layout) { return *SampleRecording(layout).FileBytes(20261227, 90000); }

// A file whose stream after the header is the given bytes (compressed as a
// recording would), with the header given.
std::vector<uint8_t> FileWithStream(const replay::Header& h, const std::vector<uint8_t>& stream) {
  replay::Recording rec;
  rec.Begin(h);
  rec.AppendBytes(stream);
  std::vector<uint8_t> file = *rec.FileBytes(1, 1);
  // Begin reset the counts; put back what the test asked for.
  std::vector<uint8_t> header = replay::EncodeHeader([&] {
    // The true stream length goes into the copy, so the loader gets past its length checks and
    // reaches the fault the test put into the stream. The other fields, such as recordCount, stay
    // as the caller set them.
    replay::Header copy = h;
    copy.streamLength = static_cast<uint32_t>(stream.size());
    return copy;
  }());
  // Only the header is replaced. Its size depends on the layout alone, so the compressed bytes
  // behind it keep their place.
  std::memcpy(file.data(), header.data(), header.size());
  return file;
}

TEST(ReplayLayouts, HeadersPutTheirFieldsAtTheirOffsets) {
  const std::vector<uint8_t> game = replay::EncodeHeader(SampleHeader(Layout::kGame));
  ASSERT_EQ(game.size(), 108u);
  // The length is given because the text contains a zero byte, at which a string comparison would
  // stop.
  EXPECT_EQ(std::memcmp(game.data(), "QzRep\0PVMJ", 10), 0);  // the code follows a zero byte
  EXPECT_EQ(WordAt(game, 16), 77);
  EXPECT_EQ(WordAt(game, 20), 3);
  EXPECT_EQ(WordAt(game, 24), 9);
  // No snapshot has been marked, which the header shows as -1. The match layout keeps the same
  // field at 56.
  EXPECT_EQ(WordAt(game, 60), -1);
  EXPECT_EQ(WordAt(game, 68), 1001);
  EXPECT_EQ(WordAt(game, 72), 2);
  EXPECT_EQ(WordAt(game, 76), 20261227);
  EXPECT_EQ(WordAt(game, 80), 81502);

  const std::vector<uint8_t> match = replay::EncodeHeader(SampleHeader(Layout::kMatch));
  ASSERT_EQ(match.size(), 172u);
  EXPECT_EQ(std::memcmp(match.data(), "QzRepPVMJ", 9), 0);  // the code follows the magic directly
  // The match layout has the major version at 16, where the game layout has the game id, so from
  // here on the two need separate offsets.
  EXPECT_EQ(WordAt(match, 16), 3);
  EXPECT_EQ(WordAt(match, 56), -1);
  EXPECT_EQ(WordAt(match, 64), 1001);
  EXPECT_EQ(WordAt(match, 68), 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(match.data() + 72)), "Spring cup");
  EXPECT_EQ(WordAt(match, 136), 20261227);
  EXPECT_EQ(WordAt(match, 152), 4242);

  for (Layout layout : {Layout::kGame, Layout::kMatch}) {
    const replay::Header back =
        replay::DecodeHeader(layout, replay::EncodeHeader(SampleHeader(layout)).data(), replay::HeaderSize(layout));
    EXPECT_EQ(back.gameCode, "PVMJ");
    EXPECT_EQ(back.userId, 1001);
    EXPECT_EQ(back.matchTitle, SampleHeader(layout).matchTitle);
    EXPECT_TRUE(replay::HasMagic(layout, replay::EncodeHeader(back).data(), replay::HeaderSize(layout)));
  }
}

TEST(ReplayLayouts, TheGameCodeIsReadWithinItsField) {
  std::vector<uint8_t> header = replay::EncodeHeader(SampleHeader(Layout::kGame));
  // 102 is the 108-byte header less the 6 bytes kept in front. The code field runs from 6 up to
  // the game id at 16, so reading must stop after 10 characters even though no zero byte ends the
  // text.
  std::memset(header.data() + 6, 'A', 102);  // no terminator anywhere after the magic
  EXPECT_EQ(replay::DecodeHeader(Layout::kGame, header.data(), header.size()).gameCode, std::string(10, 'A'));
}

TEST(ReplayLayouts, PlayerRecordsSurviveTheirBlocks) {
  PLAYER_RECORD r{};
  r.userId = 9;
  r.flags = 0x1001;
  r.chair = 3;
  r.value68 = 68;
  r.value72 = 72;
  r.characterId = 4;
  plat::SetFieldText(r.nickname, sizeof(r.nickname), "\xD5\xC5\xC8\xFD");  // two GBK characters
  plat::SetFieldText(r.remark, sizeof(r.remark), "rm");
  r.silver = 1234;
  r.points = -5;
  r.wins = 11;
  r.losses = 22;
  r.draws = 33;
  r.rounds = 66;
  // The time comes back in experienceShown divided by 60: 600 gives 10.
  r.experienceTime = 600;
  const std::vector<uint8_t> bytes = replay::EncodePlayerBlock(replay::PlayerBlockFromRecord(r));
  ASSERT_EQ(bytes.size(), 192u);
  EXPECT_EQ(WordAt(bytes, 12), 3);
  EXPECT_EQ(WordAt(bytes, 76), 1234);
  EXPECT_EQ(WordAt(bytes, 100), -5);
  // The counts of the seat, each distinct, in their own words.
  EXPECT_EQ(WordAt(bytes, 108), 11);
  EXPECT_EQ(WordAt(bytes, 112), 22);
  EXPECT_EQ(WordAt(bytes, 116), 33);
  EXPECT_EQ(WordAt(bytes, 120), 66);
  PLAYER_RECORD back;
  replay::RecordFromPlayerBlock(replay::DecodeGamePlayerBlock(bytes.data(), bytes.size()), back);
  EXPECT_EQ(back.Nickname(), r.Nickname());
  EXPECT_EQ(back.silver, 1234);
  EXPECT_EQ(back.experienceShown, 10);
  EXPECT_EQ(back.wins, 11);
  EXPECT_EQ(back.losses, 22);
  EXPECT_EQ(back.draws, 33);
  EXPECT_EQ(back.rounds, 66);

  MATCH_PLAYER_RECORD m{};
  // Most values are ten times their offset in the record, so a word that lands in the wrong place
  // shows where it came from. The block packs them differently: the word from 96 goes to 68, the
  // one from 264 to 76 and the one from 212 to 112.
  PutWord(m, 0, 77);
  PutWord(m, 96, 960);
  PutWord(m, 184, 1840);
  PutWord(m, 188, 50);
  PutWord(m, 192, 60);
  PutWord(m, 212, 2);
  PutWord(m, 264, 2640);
  const std::vector<uint8_t> mb = replay::EncodePlayerBlock(replay::PlayerBlockFromMatchPlayer(m));
  ASSERT_EQ(mb.size(), 180u);
  EXPECT_EQ(WordAt(mb, 68), 960);
  EXPECT_EQ(WordAt(mb, 76), 2640);
  EXPECT_EQ(WordAt(mb, 84), 1840);
  EXPECT_EQ(WordAt(mb, 88), 50);
  EXPECT_EQ(WordAt(mb, 92), 60);
  EXPECT_EQ(WordAt(mb, 112), 2);
  MATCH_PLAYER_RECORD mback{};
  replay::MatchPlayerFromBlock(replay::DecodeMatchPlayerBlock(mb.data(), mb.size()), mback);
  // Points() reads the word at 188, which was set to 50 above.
  EXPECT_EQ(mback.Points(), 50);
  EXPECT_EQ(WordOf(mback, 264), 2640);
}

TEST(ReplayLayouts, TheMatchTableBlockHasItsOwnOffsetsInTheTableRecord) {
  MATCH_TABLE_RECORD r{};
  // The fill makes untouched bytes recognisable. A conversion that cleared the whole record would
  // lose data the block has no room for, and the check for 0x5A further down would catch it.
  std::memset(r.bytes, 0x5A, sizeof(r.bytes));  // the bytes the block does not hold
  const replay::MatchTableBlock b{.roomId = 1, .matchId = 2, .tableNo = 3, .playerCount = 4, .word116 = 116,
                                  .word136 = 136, .uploadFlag = 1, .text144 = "left", .text160 = "right"};
  replay::MatchTableFromBlock(b, r);
  const std::vector<uint8_t> bytes(r.bytes, r.bytes + sizeof(r.bytes));
  // {offset in the record, the block's word there}
  const std::pair<size_t, int32_t> words[] = {{0, 1}, {4, 2}, {8, 3}, {12, 4}, {116, 116}, {136, 136}, {140, 1}};
  for (const auto& [offset, value] : words) EXPECT_EQ(WordAt(bytes, offset), value) << "offset " << offset;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.bytes + 144)), "left");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.bytes + 160)), "right");
  // These offsets lie outside the block's fields: 16 follows the player count, 112 comes just
  // before word116, and 176 is past the 16 bytes from text160 on.
  for (size_t offset : {16u, 112u, 176u, 243u}) EXPECT_EQ(r.bytes[offset], 0x5A) << "offset " << offset;

  const replay::MatchTableBlock back = replay::TableBlockFromMatchTable(r);
  EXPECT_EQ(back.word116, 116);
  EXPECT_EQ(back.uploadFlag, 1);
  EXPECT_EQ(back.text160, "right");
  const std::vector<uint8_t> block = replay::EncodeTableBlock(back);
  ASSERT_EQ(block.size(), 252u);
  // In the block, the fields from word116 on lie 100 bytes earlier than in the record: 116 becomes
  // 16, 136 becomes 36 and 160 becomes 60.
  EXPECT_EQ(WordAt(block, 16), 116);
  EXPECT_EQ(WordAt(block, 36), 136);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data() + 60)), "right");
}

TEST(ReplayLayouts, ABlockCutShortReadsOnlyTheFieldsItHoldsWhole) {
  const std::vector<uint8_t> bytes = replay::EncodePlayerBlock(
      replay::GamePlayerBlock{.userId = 9, .chair = 2, .nickname = "whole name", .remark = "", .silver = 500, .levelTitle = ""});
  // 40 bytes: the words up to 28 are there, the 32-byte name field is not.
  const replay::GamePlayerBlock cut = replay::DecodeGamePlayerBlock(bytes.data(), 40);
  EXPECT_EQ(cut.userId, 9);
  EXPECT_EQ(cut.chair, 2);
  EXPECT_EQ(cut.nickname, "");
  // Silver lies at offset 76, beyond the 40 bytes given, so it keeps its default although the
  // encoded block holds 500.
  EXPECT_EQ(cut.silver, 0);
  EXPECT_EQ(replay::DecodeGamePlayerBlock(bytes.data(), 14).chair, 0);  // half of the word at 12
  EXPECT_EQ(replay::DecodeGamePlayerBlock(nullptr, 0).userId, 0);
}

TEST(ReplayLayouts, ARecordIsItsHeadThenItsBody) {
  const uint8_t body[] = {7, 8, 9};
  const std::vector<uint8_t> record = replay::RecordBytes(1500, 211040, body, sizeof body);
  ASSERT_EQ(record.size(), replay::kRecordHeadSize + sizeof body);
  EXPECT_EQ(WordAt(record, 0), 1500);
  EXPECT_EQ(WordAt(record, 4), 211040);
  EXPECT_EQ(WordAt(record, 8), 3);
  EXPECT_EQ(std::vector<uint8_t>(record.begin() + 12, record.end()), std::vector<uint8_t>({7, 8, 9}));
  const std::optional<replay::RecordView> back = replay::RecordAt(record.data(), record.size(), 0);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->elapsedMs, 1500);
  EXPECT_EQ(back->code, 211040);
  EXPECT_EQ(back->length, 3u);
  // A null body overrides the length passed with it. The 10 is dropped and only the 12-byte head
  // remains.
  EXPECT_EQ(replay::RecordBytes(5, 6, nullptr, 10).size(), replay::kRecordHeadSize) << "no body, no length";
}

TEST(ReplayLoad, AFileOfEitherLayoutLoadsWithItsParts) {
  for (Layout layout : {Layout::kGame, Layout::kMatch}) {
    SCOPED_TRACE(layout == Layout::kGame ? "game" : "match");
    const std::vector<uint8_t> file = SampleFile(layout);
    replay::LoadError error;
    auto loaded = replay::LoadReplay(layout, file.data(), file.size(), &error);
    ASSERT_TRUE(loaded) << error.message;
    EXPECT_EQ(loaded->playerCount, 2);
    EXPECT_EQ(loaded->header.recordCount, 3);
    EXPECT_EQ(loaded->header.totalMs, 4000);
    EXPECT_EQ(loaded->header.saveDate, 20261227);
    // Offsets count from the start of the header, with the stream taken as uncompressed. For the
    // match layout this is 172 + 252 + 2 * 180 = 784; the first record takes 12 + 5 bytes, so the
    // snapshot lies at 801.
    EXPECT_EQ(loaded->recordsStart,
              replay::HeaderSize(layout) + replay::TableBlockSize(layout) + 2 * replay::PlayerBlockSize(layout));
    ASSERT_EQ(loaded->recordOffsets.size(), 4u);  // the snapshot record lies among the records
    EXPECT_EQ(static_cast<size_t>(loaded->header.snapshotOffset), loaded->recordOffsets[1]);
    auto snap = replay::RecordAt(loaded->stream.data(), loaded->stream.size(), loaded->recordOffsets[1]);
    ASSERT_TRUE(snap);
    EXPECT_EQ(snap->code, 229700);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(snap->body), snap->length), "hands");
  }
}

TEST(ReplayLoad, ARecordingWithoutRecordsHasNoTime) {
  replay::Recording rec;
  rec.Begin(SampleHeader(Layout::kGame));
  rec.AppendBytes(replay::EncodeTableBlock(replay::GameTableBlock{}));
  const std::vector<uint8_t> file = *rec.FileBytes(1, 1);
  // The error argument may be null when the caller does not want the message.
  auto loaded = replay::LoadReplay(Layout::kGame, file.data(), file.size(), nullptr);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->header.totalMs, 0);
  EXPECT_TRUE(loaded->recordOffsets.empty());
}

// Every way a file can be wrong, each refused with a message.
struct Malformed {
  const char* name;
  Layout layout;
  // Called inside the test loop, so a failure while building the file is reported under the name
  // of its case.
  std::function<std::vector<uint8_t>()> make;
  const char* message;  // a part of the refusal's text
};

// The same field lies at different offsets in the two layouts, so callers pass both and the layout
// picks one. The rest of the file stays valid, which leaves the changed word as the only reason
// for a refusal.
std::vector<uint8_t> WithHeaderWord(Layout layout, size_t gameOffset, size_t matchOffset, uint32_t value) {
  std::vector<uint8_t> file = SampleFile(layout);
  SetWord(file, layout == Layout::kGame ? gameOffset : matchOffset, value);
  return file;
}

// playerCount is the number the table block claims, players the number of blocks really written.
// Passing 4 and 3 gives a stream that lacks a block. All blocks get the same chair, and the
// records are appended unchecked, so they may be cut or damaged.
std::vector<uint8_t> GameStream(int32_t playerCount, int players, const std::vector<uint8_t>& records,
                                int32_t playerChair = 0) {
  replay::GameTableBlock t;
  t.playerCount = playerCount;
  std::vector<uint8_t> s = replay::EncodeTableBlock(t);
  for (int i = 0; i < players; ++i) {
    replay::GamePlayerBlock p;
    p.userId = 1 + i;
    p.chair = playerChair;
    std::vector<uint8_t> b = replay::EncodePlayerBlock(p);
    s.insert(s.end(), b.begin(), b.end());
  }
  s.insert(s.end(), records.begin(), records.end());
  return s;
}

replay::Header GameHeaderWith(std::function<void(replay::Header&)> change) {
  replay::Header h = SampleHeader(Layout::kGame);
  // Without a snapshot offset the loader has none to look for in a hand-made stream. The change is
  // applied last, so a case can still override this.
  h.snapshotOffset = -1;
  change(h);
  return h;
}

const std::vector<Malformed>& MalformedFiles() {
  // The words chosen sit just outside what is allowed or at the extremes of the type. Chair 8 and
  // player count 9 are refused as too large, and 0x80000000 is the lowest int32_t. A record count
  // of 5 exceeds the four records of the sample, snapshot included. A claimed 32 MiB is refused
  // because so few compressed bytes cannot produce it. A game header read as a match file has 108
  // bytes where 172 are needed.
  static const std::vector<Malformed> cases = {
      {"empty file", Layout::kGame, [] { return std::vector<uint8_t>{}; }, "shorter than"},
      {"short game header", Layout::kGame,
       [] {
         std::vector<uint8_t> f = SampleFile(Layout::kGame);
         // One byte less than the 108 of a game header.
         f.resize(107);
         return f;
       },
       "shorter than"},
      {"game file read as match (header longer than the file)", Layout::kMatch,
       [] { return std::vector<uint8_t>(replay::EncodeHeader(SampleHeader(Layout::kGame))); }, "shorter than"},
      {"stream length 0", Layout::kGame, [] { return WithHeaderWord(Layout::kGame, 64, 60, 0); }, "out of range"},
      {"stream length 4 GiB", Layout::kGame, [] { return WithHeaderWord(Layout::kGame, 64, 60, 0xFFFFFFFF); },
       "out of range"},
      {"match stream length 4 GiB", Layout::kMatch,
       [] { return WithHeaderWord(Layout::kMatch, 64, 60, 0xFFFFFFFF); }, "out of range"},
      {"stream length beyond the compressed bytes", Layout::kGame,
       [] { return WithHeaderWord(Layout::kGame, 64, 60, 32u << 20); }, "cannot come from"},
      {"stream length one more than the stream", Layout::kGame,
       [] {
         std::vector<uint8_t> f = SampleFile(Layout::kGame);
         // The stream inflates without trouble but gives one byte less than claimed, so the
         // message is about the size and not about damage.
         SetWord(f, 64, static_cast<uint32_t>(WordAt(f, 64) + 1));
         return f;
       },
       "inflates to"},
      {"stream length one less than the stream", Layout::kMatch,
       [] {
         std::vector<uint8_t> f = SampleFile(Layout::kMatch);
         // Here the output does not fit into the claimed size. Inflating itself fails, and the
         // loader reports damage rather than a size mismatch.
         SetWord(f, 60, static_cast<uint32_t>(WordAt(f, 60) - 1));
         return f;
       },
       "damaged"},
      {"damaged stream", Layout::kGame,
       [] {
         std::vector<uint8_t> f = SampleFile(Layout::kGame);
         // Starting at 110 leaves the 108-byte header and the first two compressed bytes as they
         // were, so the header checks pass and the fault is met while inflating.
         for (size_t i = 110; i < f.size(); ++i) f[i] ^= 0x5A;
         return f;
       },
       "damaged"},
      {"stream cut short", Layout::kGame,
       [] {
         std::vector<uint8_t> f = SampleFile(Layout::kGame);
         f.resize(f.size() - 6);
         return f;
       },
       "damaged"},
      {"no stream at all", Layout::kGame, [] { return replay::EncodeHeader(SampleHeader(Layout::kGame)); },
       "out of range"},
      {"chair 8", Layout::kGame, [] { return WithHeaderWord(Layout::kGame, 72, 68, 8); }, "chair"},
      {"chair -1", Layout::kMatch, [] { return WithHeaderWord(Layout::kMatch, 72, 68, 0xFFFFFFFF); }, "chair"},
      {"negative user id", Layout::kGame, [] { return WithHeaderWord(Layout::kGame, 68, 64, 0x80000000); },
       "user id"},
      {"negative record count", Layout::kGame, [] { return WithHeaderWord(Layout::kGame, 52, 48, 0xFFFFFFFF); },
       "record count"},
      {"record count above the records", Layout::kMatch, [] { return WithHeaderWord(Layout::kMatch, 52, 48, 5); },
       "record count"},
      {"negative total time", Layout::kGame, [] { return WithHeaderWord(Layout::kGame, 56, 52, 0xFFFFFFF0); },
       "total time"},
      {"snapshot inside a record", Layout::kGame,
       [] {
         std::vector<uint8_t> f = SampleFile(Layout::kGame);
         // Four bytes further on is the code word of the snapshot record. The offset is still
         // inside the stream, but no record starts there.
         SetWord(f, 60, static_cast<uint32_t>(WordAt(f, 60) + 4));
         return f;
       },
       "snapshot"},
      {"snapshot past the end", Layout::kMatch, [] { return WithHeaderWord(Layout::kMatch, 60, 56, 0x7FFFFFF0); },
       "snapshot"},
      {"snapshot -2", Layout::kGame, [] { return WithHeaderWord(Layout::kGame, 60, 56, 0xFFFFFFFE); }, "snapshot"},
      {"stream shorter than the table block", Layout::kGame,
       [] { return FileWithStream(GameHeaderWith([](replay::Header&) {}), std::vector<uint8_t>(100, 0)); },
       "table block"},
      {"player count 9", Layout::kGame,
       [] { return FileWithStream(GameHeaderWith([](replay::Header&) {}), GameStream(9, 9, {})); }, "player count"},
      {"player count -1", Layout::kGame,
       [] { return FileWithStream(GameHeaderWith([](replay::Header&) {}), GameStream(-1, 0, {})); },
       "player count"},
      {"fewer player blocks than the count", Layout::kGame,
       [] { return FileWithStream(GameHeaderWith([](replay::Header&) {}), GameStream(4, 3, {})); },
       "player blocks"},
      {"player block on chair 8", Layout::kGame,
       [] { return FileWithStream(GameHeaderWith([](replay::Header&) {}), GameStream(2, 2, {}, 8)); }, "chair"},
      {"record head cut", Layout::kGame,
       [] {
         // Seven bytes are left where a record head needs twelve.
         return FileWithStream(GameHeaderWith([](replay::Header&) {}), GameStream(1, 1, std::vector<uint8_t>(7, 0)));
       },
       "passes the end"},
      {"record body past the end", Layout::kGame,
       [] {
         std::vector<uint8_t> rec = RecordBytes(10, 211600, "abcd");
         // The head still announces four bytes of body while three are left.
         rec.pop_back();
         return FileWithStream(GameHeaderWith([](replay::Header& h) { h.recordCount = 1; }),
                               GameStream(1, 1, rec));
       },
       "passes the end"},
      {"record length 4 GiB", Layout::kGame,
       [] {
         std::vector<uint8_t> rec = RecordBytes(10, 211600, "abcd");
         // The length is the word at offset 8 of the head. In 32 bits, 0xFFFFFFFF plus the 12
         // bytes of the head would wrap round to 11, so this case needs a bounds check that does
         // not overflow.
         SetWord(rec, 8, 0xFFFFFFFF);
         return FileWithStream(GameHeaderWith([](replay::Header&) {}), GameStream(1, 1, rec));
       },
       "passes the end"},
  };
  return cases;
}

TEST(ReplayLoad, MalformedFilesAreRefusedWithAMessage) {
  for (const Malformed& c : MalformedFiles()) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> file = c.make();
    replay::LoadError error;
    EXPECT_FALSE(replay::LoadReplay(c.layout, file.data(), file.size(), &error));
    // Looking for a part of the message shows that the file was refused for the intended reason
    // and not by an earlier check.
    EXPECT_NE(error.message.find(c.message), std::string::npos) << error.message;
  }
}

TEST(ReplayLoad, EveryCutOfAValidFileIsRefused) {
  for (Layout layout : {Layout::kGame, Layout::kMatch}) {
    const std::vector<uint8_t> file = SampleFile(layout);
    // Runs from the empty file to one byte short of the whole, so cuts in the header and in the
    // compressed stream are both covered.
    for (size_t n = 0; n < file.size(); ++n)
      EXPECT_FALSE(replay::LoadReplay(layout, file.data(), n, nullptr)) << "cut at " << n;
  }
}

TEST(ReplayNames, OutsideTextsCannotLeaveTheReplayFolder) {
  struct Case {
    std::string in, out;
  };
  // Dots are replaced in pairs from the left, so "..." becomes "__." and a single dot stays. In
  // "../../etc" each pair gives two underscores and each slash one, six in all. An empty name gets
  // a fallback. Text is read as GBK: 0x5C is a valid second byte and is kept, but "/" is not, so
  // both it and the lead byte before it are replaced.
  const std::vector<Case> cases = {
      {"Pelvanu", "Pelvanu"},
      {"..", "__"},
      {"../../etc", "______etc"},
      {"a/b\\c", "a_b_c"},
      {"cup: final*?", "cup_ final__"},
      {"", "replay"},
      {"...", "__."},
      {"x..y", "x__y"},
      {"tab\there", "tab_here"},
      {"\xB1\x5C", "\xB1\x5C"},          // a GBK pair whose second byte is 0x5C stays whole
      {"\xB1/", "__"},  // a lead byte without a valid second byte
  };
  for (const Case& c : cases) EXPECT_EQ(replay::SafeNamePart(c.in), c.out) << c.in;
}

TEST(ReplayNames, DatesAndTimesAreDecimalFields) {
  const char* old = std::getenv("TZ");
  // Copied before setenv, which may invalidate the pointer that getenv returned.
  const std::string saved = old ? old : "";
  setenv("TZ", "UTC", 1);
  tzset();
  int32_t date = 0, time = 0;
  replay::DateTimeFields(1798360507, date, time);  // 2026-12-27 08:35:07 UTC
  // The zone belongs to the whole process, so it is restored before the checks. An unset TZ is not
  // the same as an empty one, hence the two branches, and tzset has to run again for the change to
  // take effect.
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  EXPECT_EQ(date, 20261227);
  // The fields are hours * 10000 + minutes * 100 + seconds, so 08:35:07 gives 80000 + 3500 + 7 and
  // the leading zero disappears.
  EXPECT_EQ(time, 83507);
}

}  // namespace
