/*
 * Turns the raw bytes of a replay file into a LoadedFile: a header check, the inflating of the
 * stream, then a walk over the table block, the player blocks and the records. Each stage relies
 * on the bounds the one before it proved, so the order of the checks matters. Failures up to the
 * recording player's seat refuse the file through Refuse; from the records on, a fault shortens
 * the result or drops the snapshot, and the file still loads. Offsets count from the start of the
 * header, because the rebuilt stream keeps the header's bytes in front of the inflated ones.
 */
#include "game/game_replay_file.h"

#include <algorithm>

#include "engine/core/zlib_helpers.h"

namespace game_replay {
namespace {

using replay::Layout;

constexpr Layout kLayout = Layout::kGame;

// Empties the replay, so that a refused file hands on no half-filled one. The gameCode read before
// the refusal stays in the result.
LoadedFile Refuse(LoadedFile out, LoadResult result, std::string why) {
  out.result = result;
  out.why = std::move(why);
  out.replay = replay::LoadedReplay{};
  return out;
}

std::string Text(int64_t n) { return std::to_string(n); }

}  // namespace

LoadedFile LoadGameReplay(const uint8_t* data, size_t length, std::string_view gameCode) {
  LoadedFile out;
  const size_t headerSize = replay::HeaderSize(kLayout);
  if (!data || length < headerSize)
    return Refuse(std::move(out), LoadResult::kTooShort,
                  "a file of " + Text(static_cast<int64_t>(length)) + " bytes is shorter than the " +
                      Text(static_cast<int64_t>(headerSize)) + "-byte header");
  replay::LoadedReplay& r = out.replay;
  r.header = replay::DecodeHeader(kLayout, data, length);
  replay::Header& h = r.header;
  out.gameCode = h.gameCode;
  if (h.gameCode != gameCode) return Refuse(std::move(out), LoadResult::kOtherGame, "the file is of another game");

  // The stream: at most 64 MiB, no more than the compressed bytes can give,
  // inflated whole to exactly its declared length.
  const size_t compressed = length - headerSize;
  // Checked before inflating, so that a false length cannot ask for a huge buffer. The 64 bytes on
  // top leave room for very small streams: with 0 compressed bytes the ratio gives 0 and the limit
  // is 64.
  if (h.streamLength == 0 || h.streamLength > replay::kMaxStreamLength ||
      h.streamLength > static_cast<uint64_t>(compressed) * replay::kMaxInflateRatio + 64)
    return Refuse(std::move(out), LoadResult::kDamaged,
                  "the declared stream of " + Text(h.streamLength) + " bytes cannot come from " +
                      Text(static_cast<int64_t>(compressed)) + " compressed bytes");
  std::optional<std::vector<uint8_t>> body = ZUncompress(h.streamLength, data + headerSize, compressed);
  if (!body || body->size() != h.streamLength)
    return Refuse(std::move(out), LoadResult::kDamaged,
                  "the stream does not inflate whole to its " + Text(h.streamLength) + " bytes");
  // Header and inflated body are joined in one buffer, which makes the snapshot offset and the
  // record offsets comparable without any shift.
  r.stream.reserve(headerSize + body->size());
  r.stream.assign(data, data + headerSize);
  r.stream.insert(r.stream.end(), body->begin(), body->end());
  // Taken after the last insert: a later growth of the stream could move its buffer and leave this
  // pointer stale.
  const uint8_t* s = r.stream.data();
  const size_t size = r.stream.size();

  // The table block and one player block per seat, of a table of 1-4 seats.
  const size_t tableSize = replay::TableBlockSize(kLayout), playerSize = replay::PlayerBlockSize(kLayout);
  // The subtraction cannot wrap, since the stream begins with headerSize bytes.
  if (size - headerSize < tableSize)
    return Refuse(std::move(out), LoadResult::kDamaged, "the stream is too short for its table block");
  r.playerCount = replay::DecodeGameTableBlock(s + headerSize, tableSize).playerCount;
  if (r.playerCount < 1 || r.playerCount > kSeats)
    return Refuse(std::move(out), LoadResult::kDamaged, "the table names " + Text(r.playerCount) + " seats");
  // Computed after the seat count is known to be 1 to kSeats, so the product stays small. A
  // recordsStart equal to size is accepted and means a replay without records.
  r.recordsStart = headerSize + tableSize + static_cast<size_t>(r.playerCount) * playerSize;
  if (r.recordsStart > size)
    return Refuse(std::move(out), LoadResult::kDamaged,
                  "the stream is too short for " + Text(r.playerCount) + " player blocks");
  for (int i = 0; i < r.playerCount; ++i) {
    // Decoded for the check alone; the block's values are not stored in the result.
    const replay::GamePlayerBlock p =
        replay::DecodeGamePlayerBlock(s + headerSize + tableSize + static_cast<size_t>(i) * playerSize, playerSize);
    if (p.userId < 0 || p.chair < 0 || p.chair >= kSeats)
      return Refuse(std::move(out), LoadResult::kDamaged,
                    "player block " + Text(i) + " names user " + Text(p.userId) + " at chair " + Text(p.chair));
  }
  // The recording player's seat becomes the own one.
  if (h.chair < 0 || h.chair >= r.playerCount || h.userId < 0)
    return Refuse(std::move(out), LoadResult::kDamaged,
                  "the recording player " + Text(h.userId) + " sits at chair " + Text(h.chair));

  // The records, up to the first whose head or body passes the end.
  for (size_t at = r.recordsStart; at < size;) {
    std::optional<replay::RecordView> record = replay::RecordAt(s, size, at);
    if (!record) {
      // The count of records kept so far is also the index of the one that failed: after records 0
      // to 4, badRecord is 5.
      out.badRecord = static_cast<int32_t>(r.recordOffsets.size());
      out.why = "record " + Text(out.badRecord) + " at offset " + Text(static_cast<int64_t>(at)) +
                " passes the end of the stream; the records before it are kept";
      break;
    }
    r.recordOffsets.push_back(at);
    at += replay::kRecordHeadSize + record->length;
  }
  // The snapshot record must be one of them, whole.
  if (h.snapshotOffset != replay::kNoSnapshot) {
    // The sign is tested first, because a negative offset cast to size_t would become a huge one.
    // The match must be exact: an offset into the middle of a record is not found.
    const bool found = h.snapshotOffset >= 0 &&
                       std::find(r.recordOffsets.begin(), r.recordOffsets.end(),
                                 static_cast<size_t>(h.snapshotOffset)) != r.recordOffsets.end();
    if (!found) {
      if (!out.why.empty()) out.why += "; ";
      out.why += "the snapshot offset " + Text(h.snapshotOffset) + " names no whole record and is dropped";
      h.snapshotOffset = replay::kNoSnapshot;
      out.snapshotDropped = true;
    }
  }
  const int32_t kept = static_cast<int32_t>(r.recordOffsets.size());
  // With 100 records kept, a header count of 80 plays 80, while 120 or -1 plays 100. A count of 0
  // is valid and plays none.
  out.playCount = h.recordCount >= 0 && h.recordCount <= kept ? h.recordCount : kept;
  if (h.totalMs < 0) h.totalMs = 0;
  out.result = LoadResult::kLoaded;
  return out;
}

}  // namespace game_replay
