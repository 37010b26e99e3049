#include "frame/replay_file.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "engine/core/zlib_helpers.h"
#include "platform/record_layout.h"
#include "platform/byte_reader.h"
#include "platform/text.h"

namespace replay {
namespace {

using layout::I32;
using layout::Text;

// A block of a layout, read from bytes that may be shorter than the block:
// a field that does not lie whole within them stays zero or empty.
template <class R, size_t N>
R Decode(const layout::Layout<R, N>& fields, const uint8_t* bytes, size_t length) {
  std::vector<uint8_t> padded(fields.size, 0);
  if (bytes) std::memcpy(padded.data(), bytes, std::min(length, fields.size));
  for (const layout::Field<R>& f : fields.fields)
    if (f.offset + f.width > length) std::memset(padded.data() + f.offset, 0, f.width);
  R value{};
  (void)fields.Read(padded, value);
  return value;
}

using H = Header;
constexpr auto kGameHeader = layout::Make<H>(
    kGameHeaderSize, Text(6, 10, &H::gameCode), I32(16, &H::gameId), I32(20, &H::versionMajor),
    I32(24, &H::versionMinor), I32(52, &H::recordCount), I32(56, &H::totalMs), I32(60, &H::snapshotOffset),
    layout::U32(64, &H::streamLength), I32(68, &H::userId), I32(72, &H::chair), I32(76, &H::startDate),
    I32(80, &H::startTime), I32(84, &H::saveDate), I32(88, &H::saveTime));

constexpr auto kMatchHeader = layout::Make<H>(
    kMatchHeaderSize, Text(5, 11, &H::gameCode), I32(16, &H::versionMajor), I32(20, &H::versionMinor),
    I32(48, &H::recordCount), I32(52, &H::totalMs), I32(56, &H::snapshotOffset), layout::U32(60, &H::streamLength),
    I32(64, &H::userId), I32(68, &H::chair), Text(72, 64, &H::matchTitle), I32(136, &H::startDate),
    I32(140, &H::startTime), I32(144, &H::saveDate), I32(148, &H::saveTime), I32(152, &H::matchId));

using GT = GameTableBlock;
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
// The same fields at their places in the 244-byte match table record.
constexpr auto kMatchTableRecord = layout::Relocate(
    kMatchTable, sizeof(MATCH_TABLE_RECORD::bytes), {0, 4, 8, 12, 116, 120, 124, 128, 132, 136, 140, 144, 160});

using MP = MatchPlayerBlock;
constexpr auto kMatchPlayer = layout::Make<MP>(
    kMatchPlayerBlockSize, I32(0, &MP::userId), I32(4, &MP::flags), I32(8, &MP::value8), I32(12, &MP::value12),
    I32(16, &MP::value16), Text(20, 32, &MP::nickname), Text(52, 16, &MP::remark), I32(68, &MP::value96),
    I32(72, &MP::value100), I32(76, &MP::value264), I32(84, &MP::value184), I32(88, &MP::points),
    I32(92, &MP::silver), I32(96, &MP::wins), I32(100, &MP::losses), I32(104, &MP::draws), I32(108, &MP::rounds),
    I32(112, &MP::disconnections));
// The same fields at their places in the 288-byte match player record.
constexpr auto kMatchPlayerRecord =
    layout::Relocate(kMatchPlayer, sizeof(MATCH_PLAYER_RECORD::bytes),
                     {0, 4, 8, 12, 16, 20, 52, 96, 100, 264, 184, 188, 192, 196, 200, 204, 208, 212});

// The words a game player block shares with the seat record.
struct SharedWord {
  int32_t GP::*block;
  int32_t PLAYER_RECORD::*record;
};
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
  const size_t n = layout == Layout::kGame ? 6 : 5;
  return data && length >= n && std::memcmp(data, "QzRep", n) == 0;  // the game layout's zero byte included
}

std::vector<uint8_t> EncodeHeader(const Header& h) {
  std::vector<uint8_t> out = h.layout == Layout::kGame ? kGameHeader.Write(h) : kMatchHeader.Write(h);
  std::memcpy(out.data(), "QzRep", 5);  // the game layout's sixth byte stays zero
  return out;
}

Header DecodeHeader(Layout layout, const uint8_t* bytes, size_t length) {
  Header h = layout == Layout::kGame ? Decode(kGameHeader, bytes, length) : Decode(kMatchHeader, bytes, length);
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
  std::memset(&r, 0, sizeof(r));
  for (const SharedWord& w : kSharedWords) r.*w.record = b.*w.block;
  r.flags = static_cast<uint32_t>(b.flags);
  plat::SetFieldText(r.nickname, sizeof(r.nickname), b.nickname);
  plat::SetFieldText(r.remark, sizeof(r.remark), b.remark);
  plat::SetFieldText(r.levelTitle, sizeof(r.levelTitle), b.levelTitle);
  r.experienceShown = b.experienceTime / 60;
}

MatchPlayerBlock PlayerBlockFromMatchPlayer(const MATCH_PLAYER_RECORD& r) {
  return Decode(kMatchPlayerRecord, r.bytes, sizeof(r.bytes));
}

void MatchPlayerFromBlock(const MatchPlayerBlock& b, MATCH_PLAYER_RECORD& r) {
  const std::vector<uint8_t> bytes = kMatchPlayerRecord.Write(b);
  std::memcpy(r.bytes, bytes.data(), sizeof(r.bytes));
}

MatchTableBlock TableBlockFromMatchTable(const MATCH_TABLE_RECORD& r) {
  return Decode(kMatchTableRecord, r.bytes, sizeof(r.bytes));
}

void MatchTableFromBlock(const MatchTableBlock& b, MATCH_TABLE_RECORD& r) {
  // Only the block's fields change; the rest of the record stays.
  std::vector<uint8_t> bytes(r.bytes, r.bytes + sizeof(r.bytes));
  kMatchTableRecord.WriteInto(bytes, b);
  std::memcpy(r.bytes, bytes.data(), sizeof(r.bytes));
}

std::optional<RecordView> RecordAt(const uint8_t* stream, size_t size, size_t offset) {
  if (!stream || offset > size || size - offset < kRecordHeadSize) return std::nullopt;
  plat::ByteReader r(stream + offset, size - offset);
  RecordView v;
  v.offset = offset;
  v.elapsedMs = r.I32();
  v.code = r.I32();
  const uint32_t length = r.U32();
  if (length > r.Remaining()) return std::nullopt;
  v.length = length;
  v.body = stream + offset + kRecordHeadSize;
  return v;
}

std::optional<std::string> PeekGameCode(Layout layout, const uint8_t* data, size_t length) {
  if (!data || length < HeaderSize(layout)) return std::nullopt;
  return DecodeHeader(layout, data, length).gameCode;
}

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
  if (h.streamLength == 0 || h.streamLength > kMaxStreamLength) {
    Refuse(error, "declared stream length " + std::to_string(h.streamLength) + " is out of range");
    return std::nullopt;
  }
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
  if (body->size() != h.streamLength) {
    Refuse(error, "the stream inflates to " + std::to_string(body->size()) + " bytes, not the declared " +
                      std::to_string(h.streamLength));
    return std::nullopt;
  }
  out.stream.reserve(headerSize + body->size());
  out.stream.assign(data, data + headerSize);
  out.stream.insert(out.stream.end(), body->begin(), body->end());
  const uint8_t* s = out.stream.data();
  const size_t size = out.stream.size();

  const size_t tableSize = TableBlockSize(layout);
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
    if (layout == Layout::kGame) {
      const int32_t chair = DecodeGamePlayerBlock(p, playerSize).chair;
      if (chair < 0 || chair >= kMaxSeats) {
        Refuse(error, "player block " + std::to_string(i) + " names the chair " + std::to_string(chair));
        return std::nullopt;
      }
    }
  }
  size_t at = out.recordsStart;
  while (at < size) {
    std::optional<RecordView> r = RecordAt(s, size, at);
    if (!r) {
      Refuse(error, "record " + std::to_string(out.recordOffsets.size()) + " at offset " + std::to_string(at) +
                        " passes the end of the stream");
      return std::nullopt;
    }
    out.recordOffsets.push_back(at);
    at += kRecordHeadSize + r->length;
  }
  if (static_cast<size_t>(h.recordCount) > out.recordOffsets.size()) {
    Refuse(error, "record count " + std::to_string(h.recordCount) + " is above the " +
                      std::to_string(out.recordOffsets.size()) + " records present");
    return std::nullopt;
  }
  if (h.snapshotOffset != kNoSnapshot) {
    bool found = false;
    for (size_t o : out.recordOffsets) found = found || o == static_cast<size_t>(static_cast<uint32_t>(h.snapshotOffset));
    if (h.snapshotOffset < 0 || !found) {
      Refuse(error, "snapshot offset " + std::to_string(h.snapshotOffset) + " is not the start of a record");
      return std::nullopt;
    }
  }
  return out;
}

void Recording::Begin(const Header& header) {
  header_ = header;
  header_.recordCount = 0;
  header_.totalMs = 0;
  header_.snapshotOffset = kNoSnapshot;
  header_.streamLength = 0;
  stream_.clear();
}

void Recording::AppendBytes(const std::vector<uint8_t>& bytes) {
  stream_.insert(stream_.end(), bytes.begin(), bytes.end());
}

void Recording::AppendRecord(int32_t elapsedMs, int32_t code, const uint8_t* body, size_t length) {
  ++header_.recordCount;
  header_.totalMs = elapsedMs;
  plat::ByteWriter w;
  w.I32(elapsedMs);
  w.I32(code);
  w.U32(static_cast<uint32_t>(length));
  if (body && length) w.Bytes(body, length);
  AppendBytes(w.Data());
}

void Recording::MarkSnapshot(const uint8_t* record, size_t length) {
  header_.snapshotOffset = static_cast<int32_t>(StreamSize());
  if (record && length) stream_.insert(stream_.end(), record, record + length);
}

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
  if (stream_.size() > kMaxStreamLength) return std::nullopt;
  std::optional<std::vector<uint8_t>> packed = ZCompress(stream_.data(), stream_.size());
  if (!packed) return std::nullopt;
  std::vector<uint8_t> out = EncodeHeader(header_);
  out.insert(out.end(), packed->begin(), packed->end());
  return out;
}

void Recording::Clear() {
  stream_.clear();
  header_.recordCount = 0;
  header_.totalMs = 0;
  header_.snapshotOffset = kNoSnapshot;
  header_.streamLength = 0;
}

std::string SafeNamePart(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (plat::IsGbkLead(c) && next >= 0x40 && next <= 0xFE && next != 0x7F) {
      out += text[i];
      out += text[++i];  // a GBK pair, whatever its second byte
      continue;
    }
    const bool refused = c < 0x20 || c == 0x7F || c >= 0x80 || std::strchr("\\/:*?\"<>|", c) != nullptr;
    out += refused ? '_' : static_cast<char>(c);
  }
  // No ".." anywhere, and no name made only of dots.
  for (size_t at = out.find(".."); at != std::string::npos; at = out.find("..", at)) out.replace(at, 2, "__");
  if (out.find_first_not_of('.') == std::string::npos) out.clear();
  if (out.empty()) out = "replay";
  return out;
}

void DateTimeFields(int64_t unixSeconds, int32_t& date, int32_t& time) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  date = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
  time = tm.tm_hour * 10000 + tm.tm_min * 100 + tm.tm_sec;
}

}  // namespace replay
