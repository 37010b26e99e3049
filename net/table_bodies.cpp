/*
 * Decodes table, seat, silver and match bodies into the records the hooks take, using the header's
 * layouts. Where entries follow a head, the head is read first because its count says how many to
 * read. Results are gathered in locals and reach the output only once the required reads succeed,
 * except for the seat names, which are read straight into it.
 */
#include "net/table_bodies.h"

#include <algorithm>
#include <cstring>

namespace table_layout {
namespace {

// A head and the entries it counts, both or neither.
template <class H, class HL, class EL>
layout::Result ReadCounted(const uint8_t* body, size_t length, const HL& head, const EL& entries, H& outHead,
                           std::vector<TableEntry>& outEntries) {
  H h;
  if (layout::Result r = head.Read(body, length, h); !r) return r;
  std::vector<TableEntry> e;
  if (layout::Result r = entries.Read(body, length, h.count, e); !r) return r;
  outHead = h;
  outEntries = std::move(e);
  return {};
}

}  // namespace

layout::Result Read(const uint8_t* body, size_t length, LookOnSeats& out) {
  return ReadCounted(body, length, kLookOnTable, kLookOnTableEntries, out.table, out.entries);
}

layout::Result Read(const uint8_t* body, size_t length, SeatsUpdate& out) {
  return ReadCounted(body, length, kTableUpdate, kTableUpdateEntries, out.head, out.entries);
}

layout::Result Read(const uint8_t* body, size_t length, SeatListUpdate& out) {
  return ReadCounted(body, length, kSeatList, kSeatListEntries, out.list, out.entries);
}

layout::Result Read(const uint8_t* body, size_t length, SeatNames& out) {
  // The body carries no count: eight entries of 52 bytes, 416 in all, are asked for.
  return kSeatNames.Read(body, length, kSeats, out.names);
}

layout::Result Read(const uint8_t* body, size_t length, SilverChange& out) {
  // baseSilver starts at 0, which stands for a 20-byte body; one of 24 bytes also supplies the
  // word at 20.
  SilverChange s;
  if (layout::Result r = kSilverChange.Read(body, length, s); !r) return r;
  (void)kSilverChangeBase.Read(body, length, s);  // a shorter body has none
  out = s;
  return {};
}

layout::Result Read(const uint8_t* body, size_t length, MatchTableUpdate& out) {
  MatchTable head;
  if (layout::Result r = kMatchTable.Read(body, length, head); !r) return r;
  if (head.playerCount < 0) return layout::Result::BadCount(head.playerCount, kSeats);
  std::vector<KeptRecord> kept;
  // A count above 8 is cut, not refused: 10 reads the first 8 records.
  const int64_t n = std::min<int64_t>(head.playerCount, kSeats);
  if (layout::Result r = kMatchTablePlayers.Read(body, length, n, kept); !r) return r;
  // The table and its players are kept whole, each read through its layout
  // when a field is needed.
  std::memcpy(out.table.bytes, body, sizeof(out.table.bytes));  // as long as the head just read
  // Sized by the records read. The table's raw bytes keep the uncut count, so loops over players
  // must use the vector's size.
  out.players.assign(kept.size(), MATCH_PLAYER_RECORD{});
  for (size_t i = 0; i < kept.size(); ++i)
    std::memcpy(out.players[i].bytes, kept[i].bytes.data(), sizeof(out.players[i].bytes));
  return {};
}

}  // namespace table_layout
