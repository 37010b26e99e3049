#include "frame/replay_file.h"

#include <cstring>
#include <ctime>

#include "engine/core/zlib_helpers.h"
#include "platform/byte_reader.h"

namespace replay {
namespace {

// One field of a layout: its offset and width, and the member that holds it
// (an integer, or a text of the field's width).
template <typename T>
struct Field {
  size_t offset;
  size_t size;  // 4 for integers
  int32_t T::*integer;
  std::string T::*text;
};
template <typename T>
constexpr Field<T> Int(size_t offset, int32_t T::*m) {
  return {offset, 4, m, nullptr};
}
template <typename T>
constexpr Field<T> Text(size_t offset, size_t size, std::string T::*m) {
  return {offset, size, nullptr, m};
}

template <typename T, size_t N>
std::vector<uint8_t> Encode(const T& value, const Field<T> (&fields)[N], size_t size) {
  std::vector<uint8_t> out(size, 0);
  for (const Field<T>& f : fields) {
    plat::ByteWriter w;
    if (f.integer) {
      w.I32(value.*f.integer);
    } else {
      w.FixedText(value.*f.text, f.size);
    }
    std::memcpy(out.data() + f.offset, w.Data().data(), f.size);
  }
  return out;
}

template <typename T, size_t N>
T Decode(const uint8_t* bytes, size_t length, const Field<T> (&fields)[N]) {
  T value{};
  for (const Field<T>& f : fields) {
    plat::ByteReader r(bytes, length);
    r.Seek(f.offset);
    if (f.integer) {
      value.*f.integer = r.I32();
    } else {
      value.*f.text = r.FixedText(f.size);
    }
  }
  return value;
}

// The header's stream length is unsigned (a file may declare 4 GiB); it is
// carried through a signed helper member for the field tables.
struct HeaderFields : Header {
  int32_t streamLengthWord = 0;
};

constexpr Field<HeaderFields> kGameHeader[] = {
    Text<HeaderFields>(6, 10, &HeaderFields::gameCode),
    Int<HeaderFields>(16, &HeaderFields::gameId),
    Int<HeaderFields>(20, &HeaderFields::versionMajor),
    Int<HeaderFields>(24, &HeaderFields::versionMinor),
    Int<HeaderFields>(52, &HeaderFields::recordCount),
    Int<HeaderFields>(56, &HeaderFields::totalMs),
    Int<HeaderFields>(60, &HeaderFields::snapshotOffset),
    Int<HeaderFields>(64, &HeaderFields::streamLengthWord),
    Int<HeaderFields>(68, &HeaderFields::userId),
    Int<HeaderFields>(72, &HeaderFields::chair),
    Int<HeaderFields>(76, &HeaderFields::startDate),
    Int<HeaderFields>(80, &HeaderFields::startTime),
    Int<HeaderFields>(84, &HeaderFields::saveDate),
    Int<HeaderFields>(88, &HeaderFields::saveTime),
};

constexpr Field<HeaderFields> kMatchHeader[] = {
    Text<HeaderFields>(5, 11, &HeaderFields::gameCode),
    Int<HeaderFields>(16, &HeaderFields::versionMajor),
    Int<HeaderFields>(20, &HeaderFields::versionMinor),
    Int<HeaderFields>(48, &HeaderFields::recordCount),
    Int<HeaderFields>(52, &HeaderFields::totalMs),
    Int<HeaderFields>(56, &HeaderFields::snapshotOffset),
    Int<HeaderFields>(60, &HeaderFields::streamLengthWord),
    Int<HeaderFields>(64, &HeaderFields::userId),
    Int<HeaderFields>(68, &HeaderFields::chair),
    Text<HeaderFields>(72, 64, &HeaderFields::matchTitle),
    Int<HeaderFields>(136, &HeaderFields::startDate),
    Int<HeaderFields>(140, &HeaderFields::startTime),
    Int<HeaderFields>(144, &HeaderFields::saveDate),
    Int<HeaderFields>(148, &HeaderFields::saveTime),
    Int<HeaderFields>(152, &HeaderFields::matchId),
};

constexpr Field<GameTableBlock> kGameTable[] = {
    Int<GameTableBlock>(0, &GameTableBlock::roomId),
    Int<GameTableBlock>(4, &GameTableBlock::tableNo),
    Int<GameTableBlock>(8, &GameTableBlock::playerCount),
    Int<GameTableBlock>(16, &GameTableBlock::roomFlags),
    Int<GameTableBlock>(20, &GameTableBlock::silverRoom),
    Int<GameTableBlock>(28, &GameTableBlock::boutCount),
    Int<GameTableBlock>(32, &GameTableBlock::bankerChair),
    Int<GameTableBlock>(56, &GameTableBlock::baseStakePoints),
    Int<GameTableBlock>(60, &GameTableBlock::baseStakeSilver),
    Int<GameTableBlock>(64, &GameTableBlock::roomOptions),
};

constexpr Field<GamePlayerBlock> kGamePlayer[] = {
    Int<GamePlayerBlock>(0, &GamePlayerBlock::userId),
    Int<GamePlayerBlock>(4, &GamePlayerBlock::flags),
    Int<GamePlayerBlock>(8, &GamePlayerBlock::state),
    Int<GamePlayerBlock>(12, &GamePlayerBlock::chair),
    Int<GamePlayerBlock>(16, &GamePlayerBlock::value68),
    Int<GamePlayerBlock>(20, &GamePlayerBlock::value72),
    Int<GamePlayerBlock>(24, &GamePlayerBlock::characterId),
    Text<GamePlayerBlock>(28, 32, &GamePlayerBlock::nickname),
    Text<GamePlayerBlock>(60, 16, &GamePlayerBlock::remark),
    Int<GamePlayerBlock>(76, &GamePlayerBlock::silver),
    Int<GamePlayerBlock>(80, &GamePlayerBlock::levelId),
    Text<GamePlayerBlock>(84, 16, &GamePlayerBlock::levelTitle),
    Int<GamePlayerBlock>(100, &GamePlayerBlock::points),
    Int<GamePlayerBlock>(104, &GamePlayerBlock::disconnections),
    Int<GamePlayerBlock>(108, &GamePlayerBlock::wins),
    Int<GamePlayerBlock>(112, &GamePlayerBlock::losses),
    Int<GamePlayerBlock>(116, &GamePlayerBlock::draws),
    Int<GamePlayerBlock>(120, &GamePlayerBlock::rounds),
    Int<GamePlayerBlock>(124, &GamePlayerBlock::experienceTime),
};

constexpr Field<MatchTableBlock> kMatchTable[] = {
    Int<MatchTableBlock>(0, &MatchTableBlock::roomId),
    Int<MatchTableBlock>(4, &MatchTableBlock::matchId),
    Int<MatchTableBlock>(8, &MatchTableBlock::tableNo),
    Int<MatchTableBlock>(12, &MatchTableBlock::playerCount),
    Int<MatchTableBlock>(16, &MatchTableBlock::word116),
    Int<MatchTableBlock>(20, &MatchTableBlock::word120),
    Int<MatchTableBlock>(24, &MatchTableBlock::word124),
    Int<MatchTableBlock>(28, &MatchTableBlock::word128),
    Int<MatchTableBlock>(32, &MatchTableBlock::word132),
    Int<MatchTableBlock>(36, &MatchTableBlock::word136),
    Int<MatchTableBlock>(40, &MatchTableBlock::uploadFlag),
    Text<MatchTableBlock>(44, 16, &MatchTableBlock::text144),
    Text<MatchTableBlock>(60, 16, &MatchTableBlock::text160),
};

// The same fields at their places in the 244-byte match table record.
constexpr Field<MatchTableBlock> kMatchTableRecord[] = {
    Int<MatchTableBlock>(0, &MatchTableBlock::roomId),
    Int<MatchTableBlock>(4, &MatchTableBlock::matchId),
    Int<MatchTableBlock>(8, &MatchTableBlock::tableNo),
    Int<MatchTableBlock>(12, &MatchTableBlock::playerCount),
    Int<MatchTableBlock>(116, &MatchTableBlock::word116),
    Int<MatchTableBlock>(120, &MatchTableBlock::word120),
    Int<MatchTableBlock>(124, &MatchTableBlock::word124),
    Int<MatchTableBlock>(128, &MatchTableBlock::word128),
    Int<MatchTableBlock>(132, &MatchTableBlock::word132),
    Int<MatchTableBlock>(136, &MatchTableBlock::word136),
    Int<MatchTableBlock>(140, &MatchTableBlock::uploadFlag),
    Text<MatchTableBlock>(144, 16, &MatchTableBlock::text144),
    Text<MatchTableBlock>(160, 16, &MatchTableBlock::text160),
};

constexpr Field<MatchPlayerBlock> kMatchPlayer[] = {
    Int<MatchPlayerBlock>(0, &MatchPlayerBlock::userId),
    Int<MatchPlayerBlock>(4, &MatchPlayerBlock::flags),
    Int<MatchPlayerBlock>(8, &MatchPlayerBlock::value8),
    Int<MatchPlayerBlock>(12, &MatchPlayerBlock::value12),
    Int<MatchPlayerBlock>(16, &MatchPlayerBlock::value16),
    Text<MatchPlayerBlock>(20, 32, &MatchPlayerBlock::nickname),
    Text<MatchPlayerBlock>(52, 16, &MatchPlayerBlock::remark),
    Int<MatchPlayerBlock>(68, &MatchPlayerBlock::value96),
    Int<MatchPlayerBlock>(72, &MatchPlayerBlock::value100),
    Int<MatchPlayerBlock>(76, &MatchPlayerBlock::value264),
    Int<MatchPlayerBlock>(84, &MatchPlayerBlock::value184),
    Int<MatchPlayerBlock>(88, &MatchPlayerBlock::points),
    Int<MatchPlayerBlock>(92, &MatchPlayerBlock::silver),
    Int<MatchPlayerBlock>(96, &MatchPlayerBlock::wins),
    Int<MatchPlayerBlock>(100, &MatchPlayerBlock::losses),
    Int<MatchPlayerBlock>(104, &MatchPlayerBlock::draws),
    Int<MatchPlayerBlock>(108, &MatchPlayerBlock::rounds),
    Int<MatchPlayerBlock>(112, &MatchPlayerBlock::disconnections),
};

// The same fields at their places in the 288-byte match player record.
constexpr Field<MatchPlayerBlock> kMatchPlayerRecord[] = {
    Int<MatchPlayerBlock>(0, &MatchPlayerBlock::userId),
    Int<MatchPlayerBlock>(4, &MatchPlayerBlock::flags),
    Int<MatchPlayerBlock>(8, &MatchPlayerBlock::value8),
    Int<MatchPlayerBlock>(12, &MatchPlayerBlock::value12),
    Int<MatchPlayerBlock>(16, &MatchPlayerBlock::value16),
    Text<MatchPlayerBlock>(20, 32, &MatchPlayerBlock::nickname),
    Text<MatchPlayerBlock>(52, 16, &MatchPlayerBlock::remark),
    Int<MatchPlayerBlock>(96, &MatchPlayerBlock::value96),
    Int<MatchPlayerBlock>(100, &MatchPlayerBlock::value100),
    Int<MatchPlayerBlock>(264, &MatchPlayerBlock::value264),
    Int<MatchPlayerBlock>(184, &MatchPlayerBlock::value184),
    Int<MatchPlayerBlock>(188, &MatchPlayerBlock::points),
    Int<MatchPlayerBlock>(192, &MatchPlayerBlock::silver),
    Int<MatchPlayerBlock>(196, &MatchPlayerBlock::wins),
    Int<MatchPlayerBlock>(200, &MatchPlayerBlock::losses),
    Int<MatchPlayerBlock>(204, &MatchPlayerBlock::draws),
    Int<MatchPlayerBlock>(208, &MatchPlayerBlock::rounds),
    Int<MatchPlayerBlock>(212, &MatchPlayerBlock::disconnections),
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
  HeaderFields f;
  static_cast<Header&>(f) = h;
  f.streamLengthWord = static_cast<int32_t>(h.streamLength);
  std::vector<uint8_t> out = h.layout == Layout::kGame ? Encode(f, kGameHeader, kGameHeaderSize)
                                                       : Encode(f, kMatchHeader, kMatchHeaderSize);
  std::memcpy(out.data(), "QzRep", 5);  // the game layout's sixth byte stays zero
  return out;
}

Header DecodeHeader(Layout layout, const uint8_t* bytes, size_t length) {
  HeaderFields f = layout == Layout::kGame ? Decode(bytes, length, kGameHeader) : Decode(bytes, length, kMatchHeader);
  Header h = f;
  h.layout = layout;
  h.streamLength = static_cast<uint32_t>(f.streamLengthWord);
  return h;
}

std::vector<uint8_t> EncodeTableBlock(const GameTableBlock& b) { return Encode(b, kGameTable, kGameTableBlockSize); }
std::vector<uint8_t> EncodeTableBlock(const MatchTableBlock& b) {
  return Encode(b, kMatchTable, kMatchTableBlockSize);
}
std::vector<uint8_t> EncodePlayerBlock(const GamePlayerBlock& b) {
  return Encode(b, kGamePlayer, kGamePlayerBlockSize);
}
std::vector<uint8_t> EncodePlayerBlock(const MatchPlayerBlock& b) {
  return Encode(b, kMatchPlayer, kMatchPlayerBlockSize);
}
GameTableBlock DecodeGameTableBlock(const uint8_t* bytes, size_t length) { return Decode(bytes, length, kGameTable); }
MatchTableBlock DecodeMatchTableBlock(const uint8_t* bytes, size_t length) {
  return Decode(bytes, length, kMatchTable);
}
GamePlayerBlock DecodeGamePlayerBlock(const uint8_t* bytes, size_t length) {
  return Decode(bytes, length, kGamePlayer);
}
MatchPlayerBlock DecodeMatchPlayerBlock(const uint8_t* bytes, size_t length) {
  return Decode(bytes, length, kMatchPlayer);
}

GamePlayerBlock PlayerBlockFromRecord(const PLAYER_RECORD& r) {
  GamePlayerBlock b;
  b.userId = r.userId;
  b.flags = static_cast<int32_t>(r.flags);
  b.state = r.state;
  b.chair = r.chair;
  b.value68 = r.value68;
  b.value72 = r.value72;
  b.characterId = r.characterId;
  b.nickname = r.Nickname();
  b.remark = r.Remark();
  b.silver = r.silver;
  b.levelId = r.levelId;
  b.levelTitle = FieldText(r.levelTitle, sizeof(r.levelTitle));
  b.points = r.points;
  b.disconnections = r.disconnections;
  b.wins = r.wins;
  b.losses = r.losses;
  b.draws = r.draws;
  b.rounds = r.rounds;
  b.experienceTime = r.experienceTime;
  return b;
}

void RecordFromPlayerBlock(const GamePlayerBlock& b, PLAYER_RECORD& r) {
  std::memset(&r, 0, sizeof(r));
  r.userId = b.userId;
  r.flags = static_cast<uint32_t>(b.flags);
  r.state = b.state;
  r.chair = b.chair;
  r.value68 = b.value68;
  r.value72 = b.value72;
  r.characterId = b.characterId;
  SetFieldText(r.nickname, sizeof(r.nickname), b.nickname);
  SetFieldText(r.remark, sizeof(r.remark), b.remark);
  r.silver = b.silver;
  r.levelId = b.levelId;
  SetFieldText(r.levelTitle, sizeof(r.levelTitle), b.levelTitle);
  r.points = b.points;
  r.disconnections = b.disconnections;
  r.wins = b.wins;
  r.losses = b.losses;
  r.draws = b.draws;
  r.rounds = b.rounds;
  r.experienceTime = b.experienceTime;
  r.experienceShown = b.experienceTime / 60;
}

MatchPlayerBlock PlayerBlockFromMatchPlayer(const MATCH_PLAYER_RECORD& r) {
  return Decode(r.bytes, sizeof(r.bytes), kMatchPlayerRecord);
}

void MatchPlayerFromBlock(const MatchPlayerBlock& b, MATCH_PLAYER_RECORD& r) {
  std::memset(r.bytes, 0, sizeof(r.bytes));
  const std::vector<uint8_t> bytes = Encode(b, kMatchPlayerRecord, sizeof(r.bytes));
  std::memcpy(r.bytes, bytes.data(), sizeof(r.bytes));
}

MatchTableBlock TableBlockFromMatchTable(const MATCH_TABLE_RECORD& r) {
  return Decode(r.bytes, sizeof(r.bytes), kMatchTableRecord);
}

void MatchTableFromBlock(const MatchTableBlock& b, MATCH_TABLE_RECORD& r) {
  // Only the block's fields change; the rest of the record stays.
  const std::vector<uint8_t> bytes = Encode(b, kMatchTableRecord, sizeof(r.bytes));
  for (const Field<MatchTableBlock>& f : kMatchTableRecord)
    std::memcpy(r.bytes + f.offset, bytes.data() + f.offset, f.size);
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
    if (c >= 0x81 && c <= 0xFE && next >= 0x40 && next <= 0xFE && next != 0x7F) {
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
