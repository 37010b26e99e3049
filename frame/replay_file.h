#pragma once
// Replay files: a fixed header, then the zlib stream of a table block, one
// player block per seat and the recorded notifications. Two layouts exist:
// ordinary rooms (108-byte header) and match rooms (172-byte header, with the
// match's title and id). This unit knows the layouts, checks a file whole
// before anything uses it, and builds the stream of a recording; it needs no
// engine object, so the replay writer and the players share it.
//
// Every layout is described once, as a table of fields (offset, width) that
// both reading and writing walk. Integers are 32-bit little-endian, texts
// GBK and zero-terminated within their fields, dates yyyymmdd and times
// hhmmss as decimal numbers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/player_records.h"

namespace replay {

enum class Layout { kGame, kMatch };

constexpr size_t kGameHeaderSize = 108;
constexpr size_t kMatchHeaderSize = 172;
constexpr size_t kGameTableBlockSize = 216;
constexpr size_t kGamePlayerBlockSize = 192;
constexpr size_t kMatchTableBlockSize = 252;
constexpr size_t kMatchPlayerBlockSize = 180;
// {elapsed ms since recording began, notification code, body length}.
constexpr size_t kRecordHeadSize = 12;
// A table has at most this many seats.
constexpr int32_t kMaxSeats = 8;
// Snapshot offset of a replay without a snapshot record.
constexpr int32_t kNoSnapshot = -1;
// The game's table snapshot (round start): the header's snapshot record is
// fed right after every record of this code.
constexpr int32_t kSnapshotTriggerCode = 211040;
// The longest stream after the header a file may declare. A real table's
// replay is well below a megabyte; this keeps a forged length from sizing
// an allocation.
constexpr uint32_t kMaxStreamLength = 64u << 20;
// The most a zlib stream can grow its input (deflate's best ratio is about
// 1032:1); a declared length beyond it cannot come from the compressed bytes.
constexpr uint64_t kMaxInflateRatio = 1032;

size_t HeaderSize(Layout layout);
size_t TableBlockSize(Layout layout);
size_t PlayerBlockSize(Layout layout);

// The header of either layout; fields the layout lacks stay 0 or empty.
struct Header {
  Layout layout = Layout::kGame;
  std::string gameCode;  // at most 9 (game) or 10 (match) bytes
  int32_t gameId = 0;    // game layout only
  int32_t versionMajor = 0;
  int32_t versionMinor = 0;
  int32_t recordCount = 0;
  int32_t totalMs = 0;  // elapsed ms of the last record
  int32_t snapshotOffset = kNoSnapshot;
  uint32_t streamLength = 0;  // bytes after the header, uncompressed
  int32_t userId = 0;
  int32_t chair = 0;
  std::string matchTitle;  // match layout only, at most 63 bytes
  int32_t startDate = 0;
  int32_t startTime = 0;
  int32_t saveDate = 0;
  int32_t saveTime = 0;
  int32_t matchId = 0;  // match layout only
};

// Ordinary rooms: the room and the table at recording time.
struct GameTableBlock {
  int32_t roomId = 0;
  int32_t tableNo = 0;
  int32_t playerCount = 0;
  int32_t roomFlags = 0;
  int32_t silverRoom = 0;  // 1 or 0
  int32_t boutCount = 0;
  int32_t bankerChair = 0;
  int32_t baseStakePoints = 0;
  int32_t baseStakeSilver = 0;
  int32_t roomOptions = 0;
};

// Ordinary rooms: one seat's player record.
struct GamePlayerBlock {
  int32_t userId = 0;
  int32_t flags = 0;
  int32_t state = 0;
  int32_t chair = 0;
  int32_t value68 = 0;
  int32_t value72 = 0;
  int32_t characterId = 0;
  std::string nickname;  // 32-byte field
  std::string remark;    // 16
  int32_t silver = 0;
  int32_t levelId = 0;
  std::string levelTitle;  // 16
  int32_t points = 0;
  int32_t disconnections = 0;
  int32_t wins = 0;
  int32_t losses = 0;
  int32_t draws = 0;
  int32_t rounds = 0;
  int32_t experienceTime = 0;
};

// Match rooms: the match table record's fields.
struct MatchTableBlock {
  int32_t roomId = 0;
  int32_t matchId = 0;
  int32_t tableNo = 0;
  int32_t playerCount = 0;
  int32_t word116 = 0, word120 = 0, word124 = 0, word128 = 0, word132 = 0, word136 = 0;
  int32_t uploadFlag = 0;
  std::string text144;  // 16-byte fields
  std::string text160;
};

// Match rooms: one match player record's fields (named by their offsets in
// the 288-byte match player record where they have no other name).
struct MatchPlayerBlock {
  int32_t userId = 0;
  int32_t flags = 0;
  int32_t value8 = 0, value12 = 0, value16 = 0;
  std::string nickname;  // 32
  std::string remark;    // 16
  int32_t value96 = 0, value100 = 0, value264 = 0, value184 = 0;
  int32_t points = 0;
  int32_t silver = 0;
  int32_t wins = 0, losses = 0, draws = 0, rounds = 0;
  int32_t disconnections = 0;
};

// The bytes of each layout, and their reading (the bytes must hold the
// layout's size; shorter input reads as zeros past its end).
std::vector<uint8_t> EncodeHeader(const Header& h);
Header DecodeHeader(Layout layout, const uint8_t* bytes, size_t length);
std::vector<uint8_t> EncodeTableBlock(const GameTableBlock& b);
std::vector<uint8_t> EncodeTableBlock(const MatchTableBlock& b);
std::vector<uint8_t> EncodePlayerBlock(const GamePlayerBlock& b);
std::vector<uint8_t> EncodePlayerBlock(const MatchPlayerBlock& b);
GameTableBlock DecodeGameTableBlock(const uint8_t* bytes, size_t length);
MatchTableBlock DecodeMatchTableBlock(const uint8_t* bytes, size_t length);
GamePlayerBlock DecodeGamePlayerBlock(const uint8_t* bytes, size_t length);
MatchPlayerBlock DecodeMatchPlayerBlock(const uint8_t* bytes, size_t length);

// The blocks of the seat records, and the seat records of the blocks (the
// record is rebuilt whole: fields the block does not hold become 0, the
// shown experience follows the experience time).
GamePlayerBlock PlayerBlockFromRecord(const PLAYER_RECORD& r);
void RecordFromPlayerBlock(const GamePlayerBlock& b, PLAYER_RECORD& r);
MatchPlayerBlock PlayerBlockFromMatchPlayer(const MATCH_PLAYER_RECORD& r);
void MatchPlayerFromBlock(const MatchPlayerBlock& b, MATCH_PLAYER_RECORD& r);
MatchTableBlock TableBlockFromMatchTable(const MATCH_TABLE_RECORD& r);
void MatchTableFromBlock(const MatchTableBlock& b, MATCH_TABLE_RECORD& r);

// One record of the stream: where it starts (offset from the stream start,
// the header included) and what it holds. The body points into the stream.
struct RecordView {
  size_t offset = 0;
  int32_t elapsedMs = 0;
  int32_t code = 0;
  const uint8_t* body = nullptr;
  size_t length = 0;
};

// The record starting at offset of a stream of size bytes; nullopt when its
// head or body would pass the end.
std::optional<RecordView> RecordAt(const uint8_t* stream, size_t size, size_t offset);
// One record's bytes: its head, then the body.
std::vector<uint8_t> RecordBytes(int32_t elapsedMs, int32_t code, const uint8_t* body, size_t length);

// A whole replay after checking: the stream (header included, uncompressed)
// and where its parts lie.
struct LoadedReplay {
  Header header;
  std::vector<uint8_t> stream;
  int32_t playerCount = 0;
  size_t recordsStart = 0;
  std::vector<size_t> recordOffsets;  // every record, in order
};

// Why a file was refused (the message is for the log).
struct LoadError {
  std::string message;
};

// Checks and inflates a file of the layout. Refused: a file shorter than
// the header; a declared stream length of 0, above kMaxStreamLength or more
// than the compressed bytes can give; a damaged stream or one that inflates
// to another length; a stream too short for its table block or for the
// player blocks its count names; a player count outside 0-8; the recording
// chair outside 0-7 or a negative user id; a record that passes the end; a
// record count that is negative or above the records present; a negative
// total time; a snapshot offset that is neither -1 nor the start of a
// record. The game code is not compared here (the players show their own
// board for another game's file).
std::optional<LoadedReplay> LoadReplay(Layout layout, const uint8_t* data, size_t length, LoadError* error);

// The game code of a file without loading it (nullopt when too short).
std::optional<std::string> PeekGameCode(Layout layout, const uint8_t* data, size_t length);

// A recording: the header, the blocks and the records, in memory, as the
// stream of a file.
class Recording {
 public:
  // Empties the stream and writes the header (count 0, snapshot -1).
  void Begin(const Header& header);
  bool IsEmpty() const { return stream_.empty(); }
  const Header& GetHeader() const { return header_; }
  Header& MutableHeader() { return header_; }
  void AppendBytes(const std::vector<uint8_t>& bytes);
  // One more record: count + 1, the header's total time = elapsed.
  void AppendRecord(int32_t elapsedMs, int32_t code, const uint8_t* body, size_t length);
  // The snapshot offset = the stream's current size; then the complete
  // record bytes (head and body, as the caller built them) are appended.
  void MarkSnapshot(const uint8_t* record, size_t length);
  // The header (save date and time, stream length) in front of the stream.
  std::vector<uint8_t> StreamWithHeader();
  // The file: the header, then the compressed stream after it. nullopt when
  // compression fails or the stream is longer than a file may declare.
  std::optional<std::vector<uint8_t>> FileBytes(int32_t saveDate, int32_t saveTime);
  size_t StreamSize() const { return HeaderSize(header_.layout) + stream_.size(); }
  void Clear();

 private:
  Header header_;
  std::vector<uint8_t> stream_;  // after the header
};

// A file name part from an outside text (a game name, a match title): path
// separators, "..", control bytes and the characters file systems refuse
// become "_"; two-byte GBK characters stay whole (their second byte may be
// 0x5C and is not a separator). An empty result becomes "replay".
std::string SafeNamePart(std::string_view text);

// The date and time fields of a moment: yyyymmdd and hhmmss, local time.
void DateTimeFields(int64_t unixSeconds, int32_t& date, int32_t& time);

// "QzRep" (with a zero in the game layout) at the file start.
bool HasMagic(Layout layout, const uint8_t* data, size_t length);

}  // namespace replay
