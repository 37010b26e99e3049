/*
 * Reads and writes replay files in two layouts, game and match. A file is a plain header followed
 * by a compressed stream that holds one table block, the player blocks and then the timed records.
 * LoadReplay inflates the stream and checks each part before handing it out, while Recording
 * builds the same stream piece by piece: Begin, the blocks through AppendBytes, the records, and
 * at the end FileBytes. One field table per structure drives both encoding and decoding, so the
 * two directions cannot drift apart. The rest converts between the blocks and the application's
 * seat and match records, and makes file names and date numbers.
 */
#include "frame/replay_file.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "engine/core/zlib_helpers.h"
#include "frame/table_layouts.h"
#include "platform/record_layout.h"
#include "platform/text.h"

namespace replay {
namespace {

using layout::I32;
using layout::Text;

// A block of a layout, read from bytes that may be shorter than the block:
// a field that does not lie whole within them stays zero or empty.
template <class R, size_t N>
R Decode(const layout::Layout<R, N>& fields, const uint8_t* bytes, size_t length) {
  // The copy always has the full block size, so short input can be read with the same field table;
  // a null pointer gives a block of zeros.
  std::vector<uint8_t> padded(fields.size, 0);
  if (bytes) std::memcpy(padded.data(), bytes, std::min(length, fields.size));
  // Clears fields that were copied only in part: with 6 bytes given, a 4-byte field at offset 4
  // would otherwise mix two real bytes with two zeros.
  for (const layout::Field<R>& f : fields.fields)
    if (f.offset + f.width > length) std::memset(padded.data() + f.offset, 0, f.width);
  R value{};
  (void)fields.Read(padded, value);
  return value;
}

using H = Header;
// The offsets are the file format, so changing one makes existing files unreadable. Bytes 0 to 5
// are left out because they hold the magic. The match title and match id have no place in this
// layout and keep their defaults when it is decoded.
constexpr auto kGameHeader = layout::Make<H>(
    kGameHeaderSize, Text(6, 10, &H::gameCode), I32(16, &H::gameId), I32(20, &H::versionMajor),
    I32(24, &H::versionMinor), I32(52, &H::recordCount), I32(56, &H::totalMs), I32(60, &H::snapshotOffset),
    layout::U32(64, &H::streamLength), I32(68, &H::userId), I32(72, &H::chair), I32(76, &H::startDate),
    I32(80, &H::startTime), I32(84, &H::saveDate), I32(88, &H::saveTime));

// The magic takes only five bytes here, so the code starts at 5. There is no game id, which puts
// the fields from the version to the chair four bytes earlier than in the game header.
constexpr auto kMatchHeader = layout::Make<H>(
    kMatchHeaderSize, Text(5, 11, &H::gameCode), I32(16, &H::versionMajor), I32(20, &H::versionMinor),
    I32(48, &H::recordCount), I32(52, &H::totalMs), I32(56, &H::snapshotOffset), layout::U32(60, &H::streamLength),
    I32(64, &H::userId), I32(68, &H::chair), Text(72, 64, &H::matchTitle), I32(136, &H::startDate),
    I32(140, &H::startTime), I32(144, &H::saveDate), I32(148, &H::saveTime), I32(152, &H::matchId));

using GT = GameTableBlock;
// Offsets that no field names, such as 12 and 24, are not read.
constexpr auto kGameTable = layout::Make<GT>(
    kGameTableBlockSize, I32(0, &GT::roomId), I32(4, &GT::tableNo), I32(8, &GT::playerCount),
    I32(16, &GT::roomFlags), I32(20, &GT::silverRoom), I32(28, &GT::boutCount), I32(32, &GT::bankerChair),
    I32(56, &GT::baseStakePoints), I32(60, &GT::baseStakeSilver), I32(64, &GT::roomOptions));

using GP = GamePlayerBlock;
constexpr auto kGamePlayer = layout::Make<GP>(
    kGamePlayerBlockSize, I32(0, &GP::userId), I32(4, &GP::flags), I32(8, &GP::state), I32(12, &GP::chair),
    I32(16, &GP::value68), I32(20, &GP::value72), I32(24, &GP::characterId), Text(28, 32, &GP::nickname),
    Text(60, 16, &GP::remark), I32(76, &GP::silver), I32(80, &GP::levelId), Text(84, 16, &GP::levelTitle),
    I32(100, &GP::points), I32(104, &GP::disconnections), I32(108, &GP::wins), I32(112, &GP::losses),
    I32(116, &GP::draws), I32(120, &GP::rounds), I32(124, &GP::experienceTime));

using MT = MatchTableBlock;
constexpr auto kMatchTable = layout::Make<MT>(
    kMatchTableBlockSize, I32(0, &MT::roomId), I32(4, &MT::matchId), I32(8, &MT::tableNo),
    I32(12, &MT::playerCount), I32(16, &MT::word116), I32(20, &MT::word120), I32(24, &MT::word124),
    I32(28, &MT::word128), I32(32, &MT::word132), I32(36, &MT::word136), I32(40, &MT::uploadFlag),
    Text(44, 16, &MT::text144), Text(60, 16, &MT::text160));

using MP = MatchPlayerBlock;
// The numbers in the field names are not offsets in this block: value264 lies at 76 and value96 at
// 68.
constexpr auto kMatchPlayer = layout::Make<MP>(
    kMatchPlayerBlockSize, I32(0, &MP::userId), I32(4, &MP::flags), I32(8, &MP::value8), I32(12, &MP::value12),
    I32(16, &MP::value16), Text(20, 32, &MP::nickname), Text(52, 16, &MP::remark), I32(68, &MP::value96),
    I32(72, &MP::value100), I32(76, &MP::value264), I32(84, &MP::value184), I32(88, &MP::points),
    I32(92, &MP::silver), I32(96, &MP::wins), I32(100, &MP::losses), I32(104, &MP::draws), I32(108, &MP::rounds),
    I32(112, &MP::disconnections));

// A stream record's head: the milliseconds since the start, the
// notification code and the body's length.
struct RecordHead {
  int32_t elapsedMs = 0;
  int32_t code = 0;
  uint32_t length = 0;
};
constexpr auto kRecordHead = layout::Make<RecordHead>(kRecordHeadSize, I32(0, &RecordHead::elapsedMs),
                                                      I32(4, &RecordHead::code), layout::U32(8, &RecordHead::length));

// The words a game player block shares with the seat record.
struct SharedWord {
  int32_t GP::*block;
  int32_t PLAYER_RECORD::*record;
};
// PlayerBlockFromRecord and RecordFromPlayerBlock both walk this list, so a word added here is
// copied both ways. The flags are copied separately because their signedness differs, and so are
// the texts.
constexpr SharedWord kSharedWords[] = {
    {&GP::userId, &PLAYER_RECORD::userId},
    {&GP::state, &PLAYER_RECORD::state},
    {&GP::chair, &PLAYER_RECORD::chair},
    {&GP::value68, &PLAYER_RECORD::value68},
    {&GP::value72, &PLAYER_RECORD::value72},
    {&GP::characterId, &PLAYER_RECORD::characterId},
    {&GP::silver, &PLAYER_RECORD::silver},
    {&GP::levelId, &PLAYER_RECORD::levelId},
    {&GP::points, &PLAYER_RECORD::points},
    {&GP::disconnections, &PLAYER_RECORD::disconnections},
    {&GP::wins, &PLAYER_RECORD::wins},
    {&GP::losses, &PLAYER_RECORD::losses},
    {&GP::draws, &PLAYER_RECORD::draws},
    {&GP::rounds, &PLAYER_RECORD::rounds},
    {&GP::experienceTime, &PLAYER_RECORD::experienceTime},
};

// error may be null; the reason is then dropped.
bool Refuse(LoadError* error, std::string message) {
  if (error) error->message = std::move(message);
  return false;
}

}  // namespace

size_t HeaderSize(Layout layout) { return layout == Layout::kGame ? kGameHeaderSize : kMatchHeaderSize; }
size_t TableBlockSize(Layout layout) {
  return layout == Layout::kGame ? kGameTableBlockSize : kMatchTableBlockSize;
}
size_t PlayerBlockSize(Layout layout) {
  return layout == Layout::kGame ? kGamePlayerBlockSize : kMatchPlayerBlockSize;
}

bool HasMagic(Layout layout, const uint8_t* data, size_t length) {
  // The sixth byte tells the layouts apart: it is zero in a game file, while a match file already
  // has the first letter of its game code there.
  const size_t n = layout == Layout::kGame ? 6 : 5;
  return data && length >= n && std::memcmp(data, "QzRep", n) == 0;  // the game layout's zero byte included
}

std::vector<uint8_t> EncodeHeader(const Header& h) {
  std::vector<uint8_t> out = h.layout == Layout::kGame ? kGameHeader.Write(h) : kMatchHeader.Write(h);
  // Stamped after the fields are written, because no field covers these bytes.
  std::memcpy(out.data(), "QzRep", 5);  // the game layout's sixth byte stays zero
  return out;
}

Header DecodeHeader(Layout layout, const uint8_t* bytes, size_t length) {
  Header h = layout == Layout::kGame ? Decode(kGameHeader, bytes, length) : Decode(kMatchHeader, bytes, length);
  // The layout is not stored as a field, so it has to be set here; EncodeHeader later chooses the
  // field table by it.
  h.layout = layout;
  return h;
}

std::vector<uint8_t> EncodeTableBlock(const GameTableBlock& b) { return kGameTable.Write(b); }
std::vector<uint8_t> EncodeTableBlock(const MatchTableBlock& b) { return kMatchTable.Write(b); }
std::vector<uint8_t> EncodePlayerBlock(const GamePlayerBlock& b) { return kGamePlayer.Write(b); }
std::vector<uint8_t> EncodePlayerBlock(const MatchPlayerBlock& b) { return kMatchPlayer.Write(b); }
GameTableBlock DecodeGameTableBlock(const uint8_t* bytes, size_t length) { return Decode(kGameTable, bytes, length); }
MatchTableBlock DecodeMatchTableBlock(const uint8_t* bytes, size_t length) {
  return Decode(kMatchTable, bytes, length);
}
GamePlayerBlock DecodeGamePlayerBlock(const uint8_t* bytes, size_t length) {
  return Decode(kGamePlayer, bytes, length);
}
MatchPlayerBlock DecodeMatchPlayerBlock(const uint8_t* bytes, size_t length) {
  return Decode(kMatchPlayer, bytes, length);
}

GamePlayerBlock PlayerBlockFromRecord(const PLAYER_RECORD& r) {
  GamePlayerBlock b;
  for (const SharedWord& w : kSharedWords) b.*w.block = r.*w.record;
  b.flags = static_cast<int32_t>(r.flags);
  b.nickname = r.Nickname();
  b.remark = r.Remark();
  b.levelTitle = plat::FieldText(r.levelTitle, sizeof(r.levelTitle));
  return b;
}

void RecordFromPlayerBlock(const GamePlayerBlock& b, PLAYER_RECORD& r) {
  // Fields that the block does not carry, such as the table number, end up zero, so a caller must
  // set them after this call.
  std::memset(&r, 0, sizeof(r));
  for (const SharedWord& w : kSharedWords) r.*w.record = b.*w.block;
  r.flags = static_cast<uint32_t>(b.flags);
  plat::SetFieldText(r.nickname, sizeof(r.nickname), b.nickname);
  plat::SetFieldText(r.remark, sizeof(r.remark), b.remark);
  plat::SetFieldText(r.levelTitle, sizeof(r.levelTitle), b.levelTitle);
  // Whole division: 150 gives 2, and anything below 60 gives 0.
  r.experienceShown = b.experienceTime / 60;
}

// The block's wins, losses and draws are the counts of the match, and its numbered values hold the
// character, badge and rank points. MatchPlayerFromBlock undoes this mapping line by line, so a
// change here needs its counterpart there.
MatchPlayerBlock PlayerBlockFromMatchPlayer(const MATCH_PLAYER_RECORD& r) {
  const table_layout::MatchPlayer p = table_layout::ReadMatchPlayer(r);
  MatchPlayerBlock b;
  b.userId = p.userId;
  b.flags = p.flags;
  b.value8 = p.value8;
  b.value12 = p.value12;
  b.value16 = p.characterId;
  b.nickname = p.nickname;
  b.remark = p.remark;
  b.value96 = p.rankBadge;
  b.value100 = p.rankPoints;
  b.value264 = p.nextRankPoints;
  b.value184 = p.value184;
  b.points = p.points;
  b.silver = p.silver;
  b.wins = p.matchWins;
  b.losses = p.matchLosses;
  b.draws = p.matchDraws;
  b.rounds = p.rounds;
  b.disconnections = p.disconnections;
  return b;
}

void MatchPlayerFromBlock(const MatchPlayerBlock& b, MATCH_PLAYER_RECORD& r) {
  // The record holds the block's fields and nothing else.
  table_layout::MatchPlayer p;
  p.userId = b.userId;
  p.flags = b.flags;
  p.value8 = b.value8;
  p.value12 = b.value12;
  p.characterId = b.value16;
  p.nickname = b.nickname;
  p.remark = b.remark;
  p.rankBadge = b.value96;
  p.rankPoints = b.value100;
  p.nextRankPoints = b.value264;
  p.value184 = b.value184;
  p.points = b.points;
  p.silver = b.silver;
  p.matchWins = b.wins;
  p.matchLosses = b.losses;
  p.matchDraws = b.draws;
  p.rounds = b.rounds;
  p.disconnections = b.disconnections;
  r = MATCH_PLAYER_RECORD{};
  table_layout::WriteMatchPlayer(r, p);
}

MatchTableBlock TableBlockFromMatchTable(const MATCH_TABLE_RECORD& r) {
  const table_layout::MatchTable t = table_layout::ReadMatchTable(r);
  MatchTableBlock b;
  b.roomId = t.roomId;
  b.matchId = t.matchId;
  b.tableNo = t.tableNumber;
  b.playerCount = t.playerCount;
  // The order has to match the list assigned in MatchTableFromBlock. The loop runs to the size of
  // words116, so that must not exceed these six entries.
  int32_t* words[] = {&b.word116, &b.word120, &b.word124, &b.word128, &b.word132, &b.word136};
  for (size_t i = 0; i < t.words116.size(); ++i) *words[i] = t.words116[i];
  b.uploadFlag = t.uploadFlag;
  b.text144 = t.text144;
  b.text160 = t.text160;
  return b;
}

void MatchTableFromBlock(const MatchTableBlock& b, MATCH_TABLE_RECORD& r) {
  // Only the block's fields change; the rest of the record stays.
  table_layout::MatchTable t = table_layout::ReadMatchTable(r);
  t.roomId = b.roomId;
  t.matchId = b.matchId;
  t.tableNumber = b.tableNo;
  t.playerCount = b.playerCount;
  t.words116 = {b.word116, b.word120, b.word124, b.word128, b.word132, b.word136};
  t.uploadFlag = b.uploadFlag;
  t.text144 = b.text144;
  t.text160 = b.text160;
  table_layout::WriteMatchTable(r, t);
}

// The single bounds check for records, used by LoadReplay for its walk. Empty when the head or the
// body would pass the end of the stream.
std::optional<RecordView> RecordAt(const uint8_t* stream, size_t size, size_t offset) {
  RecordHead head;
  // offset is compared with size before the subtraction, which would otherwise wrap to a huge
  // length.
  if (!stream || offset > size || !kRecordHead.Read(stream + offset, size - offset, head)) return std::nullopt;
  // Compares with what is left instead of adding to the offset, so a huge length cannot overflow
  // the sum. With 20 bytes left and a 12-byte head, a length of 8 fits and 9 does not.
  if (head.length > size - offset - kRecordHeadSize) return std::nullopt;
  RecordView v;
  v.offset = offset;
  v.elapsedMs = head.elapsedMs;
  v.code = head.code;
  v.length = head.length;
  // Points into the caller's stream, so the view is valid only as long as that buffer is.
  v.body = stream + offset + kRecordHeadSize;
  return v;
}

// Reads the code from the plain header without inflating anything, so it says nothing about
// whether the rest of the file loads.
std::optional<std::string> PeekGameCode(Layout layout, const uint8_t* data, size_t length) {
  if (!data || length < HeaderSize(layout)) return std::nullopt;
  return DecodeHeader(layout, data, length).gameCode;
}

// Refuses the whole file at the first failed check and gives the reason through error. A returned
// replay has a recording chair within the seats, whole player blocks, and offsets that each lead
// to a complete record. The magic is not part of these checks; HasMagic tests it.
std::optional<LoadedReplay> LoadReplay(Layout layout, const uint8_t* data, size_t length, LoadError* error) {
  const size_t headerSize = HeaderSize(layout);
  if (!data || length < headerSize) {
    Refuse(error, "file of " + std::to_string(length) + " bytes is shorter than the " + std::to_string(headerSize) +
                      "-byte header");
    return std::nullopt;
  }
  LoadedReplay out;
  out.header = DecodeHeader(layout, data, length);
  const Header& h = out.header;
  const size_t compressed = length - headerSize;
  // The length comes from the file and sets the size asked of ZUncompress, so it is limited before
  // any inflating.
  if (h.streamLength == 0 || h.streamLength > kMaxStreamLength) {
    Refuse(error, "declared stream length " + std::to_string(h.streamLength) + " is out of range");
    return std::nullopt;
  }
  // A length that the compressed bytes could not produce is refused early. The 64 leaves room for
  // tiny streams: with a ratio of 1000, 10 bytes could declare up to 10064. The product is taken
  // in 64 bits.
  if (h.streamLength > static_cast<uint64_t>(compressed) * kMaxInflateRatio + 64) {
    Refuse(error, "declared stream length " + std::to_string(h.streamLength) + " cannot come from " +
                      std::to_string(compressed) + " compressed bytes");
    return std::nullopt;
  }
  if (h.chair < 0 || h.chair >= kMaxSeats) {
    Refuse(error, "recording chair " + std::to_string(h.chair) + " is out of range");
    return std::nullopt;
  }
  if (h.userId < 0) {
    Refuse(error, "recording user id " + std::to_string(h.userId) + " is negative");
    return std::nullopt;
  }
  if (h.recordCount < 0) {
    Refuse(error, "record count " + std::to_string(h.recordCount) + " is negative");
    return std::nullopt;
  }
  if (h.totalMs < 0) {
    Refuse(error, "total time " + std::to_string(h.totalMs) + " is negative");
    return std::nullopt;
  }
  std::optional<std::vector<uint8_t>> body = ZUncompress(h.streamLength, data + headerSize, compressed);
  if (!body) {
    Refuse(error, "the compressed stream is damaged");
    return std::nullopt;
  }
  // Blocks and records are located by the declared length, so a shorter result is refused as well.
  if (body->size() != h.streamLength) {
    Refuse(error, "the stream inflates to " + std::to_string(body->size()) + " bytes, not the declared " +
                      std::to_string(h.streamLength));
    return std::nullopt;
  }
  // The header is kept in front of the inflated data, so every offset below counts from the start
  // of the header, not of the stream.
  out.stream.reserve(headerSize + body->size());
  out.stream.assign(data, data + headerSize);
  out.stream.insert(out.stream.end(), body->begin(), body->end());
  // Taken only after the last insert, since growing the vector could move its buffer.
  const uint8_t* s = out.stream.data();
  const size_t size = out.stream.size();

  const size_t tableSize = TableBlockSize(layout);
  // Cannot wrap, because the buffer begins with a whole header.
  if (size - headerSize < tableSize) {
    Refuse(error, "the stream is too short for its table block");
    return std::nullopt;
  }
  out.playerCount = layout == Layout::kGame ? DecodeGameTableBlock(s + headerSize, tableSize).playerCount
                                            : DecodeMatchTableBlock(s + headerSize, tableSize).playerCount;
  if (out.playerCount < 0 || out.playerCount > kMaxSeats) {
    Refuse(error, "player count " + std::to_string(out.playerCount) + " is out of range");
    return std::nullopt;
  }
  const size_t playerSize = PlayerBlockSize(layout);
  // The player count has been checked by now, so the product stays small and cannot overflow.
  out.recordsStart = headerSize + tableSize + static_cast<size_t>(out.playerCount) * playerSize;
  if (out.recordsStart > size) {
    Refuse(error, "the stream is too short for " + std::to_string(out.playerCount) + " player blocks");
    return std::nullopt;
  }
  for (int i = 0; i < out.playerCount; ++i) {
    const uint8_t* p = s + headerSize + tableSize + static_cast<size_t>(i) * playerSize;
    const int32_t userId = layout == Layout::kGame ? DecodeGamePlayerBlock(p, playerSize).userId
                                                   : DecodeMatchPlayerBlock(p, playerSize).userId;
    if (userId < 0) {
      Refuse(error, "player block " + std::to_string(i) + " has the negative user id " + std::to_string(userId));
      return std::nullopt;
    }
    // Only the game layout's player blocks name a chair; for a match player the user id is all
    // there is to check.
    if (layout == Layout::kGame) {
      const int32_t chair = DecodeGamePlayerBlock(p, playerSize).chair;
      if (chair < 0 || chair >= kMaxSeats) {
        Refuse(error, "player block " + std::to_string(i) + " names the chair " + std::to_string(chair));
        return std::nullopt;
      }
    }
  }
  size_t at = out.recordsStart;
  // Each step moves on by at least a record head, so the loop ends even with empty bodies. It has
  // to land exactly on the end: a few stray bytes after the last record refuse the file.
  while (at < size) {
    std::optional<RecordView> r = RecordAt(s, size, at);
    if (!r) {
      Refuse(error, "record " + std::to_string(out.recordOffsets.size()) + " at offset " + std::to_string(at) +
                        " passes the end of the stream");
      return std::nullopt;
    }
    // Offsets are kept rather than pointers, so they still hold when the replay is copied.
    out.recordOffsets.push_back(at);
    at += kRecordHeadSize + r->length;
  }
  // Fewer counted than present is accepted, because MarkSnapshot adds its record without raising
  // the count.
  if (static_cast<size_t>(h.recordCount) > out.recordOffsets.size()) {
    Refuse(error, "record count " + std::to_string(h.recordCount) + " is above the " +
                      std::to_string(out.recordOffsets.size()) + " records present");
    return std::nullopt;
  }
  if (h.snapshotOffset != kNoSnapshot) {
    bool found = false;
    // The offset goes through uint32_t so that a negative value is not widened with its sign; the
    // next line refuses negatives in any case.
    for (size_t o : out.recordOffsets) found = found || o == static_cast<size_t>(static_cast<uint32_t>(h.snapshotOffset));
    if (h.snapshotOffset < 0 || !found) {
      Refuse(error, "snapshot offset " + std::to_string(h.snapshotOffset) + " is not the start of a record");
      return std::nullopt;
    }
  }
  return out;
}

// Takes the identity and dates from the given header but resets the counters, the snapshot and the
// length, which only the appended data may set. Any earlier stream is dropped.
void Recording::Begin(const Header& header) {
  header_ = header;
  header_.recordCount = 0;
  header_.totalMs = 0;
  header_.snapshotOffset = kNoSnapshot;
  header_.streamLength = 0;
  stream_.clear();
}

// Adds raw bytes without counting them as a record, which suits the table and player blocks. They
// have to go in before the first record, in the order LoadReplay expects.
void Recording::AppendBytes(const std::vector<uint8_t>& bytes) {
  stream_.insert(stream_.end(), bytes.begin(), bytes.end());
}

std::vector<uint8_t> RecordBytes(int32_t elapsedMs, int32_t code, const uint8_t* body, size_t length) {
  // Without a body the length is forced to 0, so the head never promises bytes that do not follow.
  if (!body) length = 0;
  std::vector<uint8_t> record = kRecordHead.Write({elapsedMs, code, static_cast<uint32_t>(length)});
  if (length) record.insert(record.end(), body, body + length);
  return record;
}

void Recording::AppendRecord(int32_t elapsedMs, int32_t code, const uint8_t* body, size_t length) {
  ++header_.recordCount;
  // The total is simply the time of the latest record, so records have to be appended in order of
  // time.
  header_.totalMs = elapsedMs;
  AppendBytes(RecordBytes(elapsedMs, code, body, length));
}

void Recording::MarkSnapshot(const uint8_t* record, size_t length) {
  // The offset is taken before the record is appended, so it points at its start. The bytes must
  // form one whole record, as RecordBytes makes it, or LoadReplay will refuse the file. A later
  // call moves the mark.
  header_.snapshotOffset = static_cast<int32_t>(StreamSize());
  if (record && length) stream_.insert(stream_.end(), record, record + length);
}

// Gives the uncompressed form, header and then plain stream, the same arrangement that LoadReplay
// builds in memory.
std::vector<uint8_t> Recording::StreamWithHeader() {
  header_.streamLength = static_cast<uint32_t>(stream_.size());
  std::vector<uint8_t> out = EncodeHeader(header_);
  out.insert(out.end(), stream_.begin(), stream_.end());
  return out;
}

std::optional<std::vector<uint8_t>> Recording::FileBytes(int32_t saveDate, int32_t saveTime) {
  header_.saveDate = saveDate;
  header_.saveTime = saveTime;
  header_.streamLength = static_cast<uint32_t>(stream_.size());
  // LoadReplay refuses streams above this limit, so no such file is produced.
  if (stream_.size() > kMaxStreamLength) return std::nullopt;
  std::optional<std::vector<uint8_t>> packed = ZCompress(stream_.data(), stream_.size());
  if (!packed) return std::nullopt;
  std::vector<uint8_t> out = EncodeHeader(header_);
  out.insert(out.end(), packed->begin(), packed->end());
  return out;
}

// Drops the data and counters but keeps the identity, dates and layout of the header, unlike
// Begin, which replaces them.
void Recording::Clear() {
  stream_.clear();
  header_.recordCount = 0;
  header_.totalMs = 0;
  header_.snapshotOffset = kNoSnapshot;
  header_.streamLength = 0;
}

// Makes GBK text usable as one part of a file name; "a:b..c" becomes "a_b__c".
std::string SafeNamePart(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    // The second byte of a pair can equal a backslash (0x5C) or "|" (0x7C). The pair is copied
    // whole, since replacing that byte would break the character.
    if (plat::IsGbkLead(c) && next >= 0x40 && next <= 0xFE && next != 0x7F) {
      out += text[i];
      out += text[++i];  // a GBK pair, whatever its second byte
      continue;
    }
    // A byte of 0x80 or more that gets here belongs to no valid pair and is replaced. The test
    // below 0x20 comes first and catches zero, which strchr would find as the end of its list.
    const bool refused = c < 0x20 || c == 0x7F || c >= 0x80 || std::strchr("\\/:*?\"<>|", c) != nullptr;
    out += refused ? '_' : static_cast<char>(c);
  }
  // No ".." anywhere, and no name made only of dots.
  for (size_t at = out.find(".."); at != std::string::npos; at = out.find("..", at)) out.replace(at, 2, "__");
  // Only an empty text or a single "." is caught here, since longer runs of dots already hold
  // underscores: "..." has become "__." by now.
  if (out.find_first_not_of('.') == std::string::npos) out.clear();
  if (out.empty()) out = "replay";
  return out;
}

// Packs local time into decimal digits: 14:07:09 gives 140709, and 9:05:00 gives 90500 without a
// leading zero. The date is packed as year, month and day; tm counts years from 1900 and months
// from 0, hence the additions.
void DateTimeFields(int64_t unixSeconds, int32_t& date, int32_t& time) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  date = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
  time = tm.tm_hour * 10000 + tm.tm_min * 100 + tm.tm_sec;
}

}  // namespace replay
