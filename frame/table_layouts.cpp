/*
 * Converts the hall's and server's fixed-size records between raw bytes, structs with named fields
 * and the seat records the program keeps. A layout reads bytes into a struct and the To... and
 * From... functions carry that struct to or from a packed record, so the seat record passes
 * through HallPlayer on its way in and out. Match table and match player records stay as bytes and
 * are opened and rewritten field by field. The functions share only constant tables, so no call
 * depends on an earlier one.
 */
#include "frame/table_layouts.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"

namespace table_layout {
namespace {

// Kept bytes back into a record's field of `size` bytes (zero beyond them).
void PutBytes(uint8_t* field, size_t size, const std::vector<uint8_t>& bytes) {
  // The field is zeroed before the copy, so a short source leaves no old bytes: 5 bytes put into a
  // field of 8 leave 3 zeros. A longer source is cut at `size`.
  std::memset(field, 0, size);
  std::memcpy(field, bytes.data(), std::min(size, bytes.size()));
}

// The integer fields the hall player record and the seat record share.
struct SharedWord {
  // Each pair of member pointers names one field in both structs, so a single loop can copy it in
  // either direction.
  int32_t HallPlayer::*hall;
  int32_t PLAYER_RECORD::*seat;
};
// Both conversions walk this table, so a row added here is carried both ways. `flags` is unsigned
// and does not fit the int32_t pointers, so each conversion copies it by hand.
constexpr SharedWord kSharedWords[] = {
    {&HallPlayer::userId, &PLAYER_RECORD::userId},
    {&HallPlayer::state, &PLAYER_RECORD::state},
    {&HallPlayer::value68, &PLAYER_RECORD::value68},
    {&HallPlayer::value72, &PLAYER_RECORD::value72},
    {&HallPlayer::characterId, &PLAYER_RECORD::characterId},
    {&HallPlayer::silver, &PLAYER_RECORD::silver},
    {&HallPlayer::levelId, &PLAYER_RECORD::levelId},
    {&HallPlayer::points, &PLAYER_RECORD::points},
    {&HallPlayer::experienceShown, &PLAYER_RECORD::experienceShown},
    {&HallPlayer::disconnections, &PLAYER_RECORD::disconnections},
    {&HallPlayer::netSpeed, &PLAYER_RECORD::netSpeed},
    {&HallPlayer::wins, &PLAYER_RECORD::wins},
    {&HallPlayer::losses, &PLAYER_RECORD::losses},
    {&HallPlayer::draws, &PLAYER_RECORD::draws},
    {&HallPlayer::rounds, &PLAYER_RECORD::rounds},
    {&HallPlayer::experienceTime, &PLAYER_RECORD::experienceTime},
    {&HallPlayer::tableNumber, &PLAYER_RECORD::tableNumber},
    {&HallPlayer::chair, &PLAYER_RECORD::chair},
    {&HallPlayer::lookOn, &PLAYER_RECORD::lookOn},
};

}  // namespace

// Texts and byte blocks have differing types on the two sides, so they are copied one by one after
// the shared words.
PLAYER_RECORD ToPlayerRecord(const HallPlayer& p) {
  PLAYER_RECORD r;
  // A local record starts with indeterminate bytes; zeroing it keeps stray stack contents out of
  // whatever the copies below do not fill.
  std::memset(&r, 0, sizeof(r));
  for (const SharedWord& w : kSharedWords) r.*w.seat = p.*w.hall;
  r.flags = p.flags;
  PutBytes(r.reserved12, sizeof(r.reserved12), p.reserved12);
  plat::SetFieldText(r.nickname, sizeof(r.nickname), p.nickname);
  plat::SetFieldText(r.remark, sizeof(r.remark), p.remark);
  plat::SetFieldText(r.levelTitle, sizeof(r.levelTitle), p.levelTitle);
  PutBytes(r.matchBlock, sizeof(r.matchBlock), p.matchBlock);
  PutBytes(r.reserved176, sizeof(r.reserved176), p.reserved176);
  return r;
}

// The byte blocks are taken at their full field size, so writing the result back through the
// layout loses none of them.
HallPlayer FromPlayerRecord(const PLAYER_RECORD& r) {
  HallPlayer p;
  for (const SharedWord& w : kSharedWords) p.*w.hall = r.*w.seat;
  p.flags = r.flags;
  p.reserved12.assign(r.reserved12, r.reserved12 + sizeof(r.reserved12));
  p.nickname = r.Nickname();
  p.remark = r.Remark();
  p.levelTitle = plat::FieldText(r.levelTitle, sizeof(r.levelTitle));
  p.matchBlock.assign(r.matchBlock, r.matchBlock + sizeof(r.matchBlock));
  p.reserved176.assign(r.reserved176, r.reserved176 + sizeof(r.reserved176));
  return p;
}

// Decodes into a local first, so `out` changes only when the read succeeds.
bool ReadPlayerRecord(const uint8_t* bytes, size_t length, PLAYER_RECORD& out) {
  HallPlayer p;
  if (!kHallPlayer.Read(bytes, length, p)) return false;
  out = ToPlayerRecord(p);
  return true;
}

std::vector<uint8_t> WritePlayerRecord(const PLAYER_RECORD& r) { return kHallPlayer.Write(FromPlayerRecord(r)); }

ROOM_LIST_ENTRY ToRoomListEntry(const RoomListRow& row) {
  ROOM_LIST_ENTRY e;
  e.roomId = row.roomId;
  e.silverLow = row.silverLow;
  e.silverHigh = row.silverHigh;
  e.pointsLow = row.pointsLow;
  e.pointsHigh = row.pointsHigh;
  PutBytes(e.reserved, sizeof(e.reserved), row.reserved);
  return e;
}

// The values are matched to RoomListRow's members by position, so this order must follow the
// declaration there.
RoomListRow FromRoomListEntry(const ROOM_LIST_ENTRY& e) {
  return {e.roomId, e.silverLow, e.silverHigh, e.pointsLow, e.pointsHigh,
          std::vector<uint8_t>(e.reserved, e.reserved + sizeof(e.reserved))};
}

MatchTable ReadMatchTable(const MATCH_TABLE_RECORD& r) {
  MatchTable t;
  (void)kMatchTable.Read(r.bytes, sizeof(r.bytes), t);  // the kept record is whole
  return t;
}

void WriteMatchTable(MATCH_TABLE_RECORD& r, const MatchTable& t) {
  // The new fields are laid over a copy of the current bytes, not over an empty buffer; starting
  // from zeros would wipe the parts that MatchPlayer or MatchTable does not describe.
  std::vector<uint8_t> bytes(r.bytes, r.bytes + sizeof(r.bytes));
  kMatchTable.WriteInto(bytes, t);
  std::memcpy(r.bytes, bytes.data(), sizeof(r.bytes));
}

MatchPlayer ReadMatchPlayer(const MATCH_PLAYER_RECORD& r) {
  MatchPlayer p;
  (void)kMatchPlayer.Read(r.bytes, sizeof(r.bytes), p);  // the kept record is whole
  return p;
}

void WriteMatchPlayer(MATCH_PLAYER_RECORD& r, const MatchPlayer& p) {
  std::vector<uint8_t> bytes(r.bytes, r.bytes + sizeof(r.bytes));
  kMatchPlayer.WriteInto(bytes, p);
  std::memcpy(r.bytes, bytes.data(), sizeof(r.bytes));
}

// The `copied` lists are positional: a reader of `copied104`, for instance, finds value184 first,
// points second and silver third, so their order must not change.
MatchPlayerCard CardOfMatchPlayer(const MatchPlayer& p) {
  MatchPlayerCard c;
  c.userId = p.userId;
  c.copied4 = {p.flags, p.value8, p.value12};
  c.characterId = p.characterId;
  c.name = p.nickname;
  c.text2 = p.remark;
  c.rankBadge = p.rankBadge;
  c.rankPoints = p.rankPoints;
  c.nextRankPoints = p.nextRankPoints;
  c.wins = p.wins;
  c.losses = p.losses;
  c.draws = p.draws;
  c.copied92 = {p.value120, p.value124};
  c.copied104 = {p.value184, p.points, p.silver};
  c.matchWins = p.matchWins;
  c.matchLosses = p.matchLosses;
  c.matchDraws = p.matchDraws;
  c.copied128 = {p.rounds, p.disconnections};
  return c;
}

layout::Result Read(const uint8_t* body, size_t length, RoundResultRecord& out) {
  // Both reads fill this local, so a failure in the second leaves `out` untouched even though the
  // first has succeeded.
  RoundResultRecord r;
  if (layout::Result e = kRoundResult.Read(body, length, r); !e) return e;
  // The titles lie within the fixed part just read.
  if (layout::Result e = kRoundResultTitles.Read(body, length, kSeats, r.levelTitles); !e) return e;
  out = std::move(r);
  return {};
}

std::vector<uint8_t> Write(const RoundResultRecord& record) {
  std::vector<uint8_t> bytes = kRoundResult.Write(record);
  const std::vector<LevelTitle>& titles = record.levelTitles;
  // At most kSeats titles are passed on: ten titles would be cut to the first eight, which keeps
  // the write inside the titles' part of the record.
  kRoundResultTitles.Write(bytes, {titles.begin(), titles.begin() + std::min<ptrdiff_t>(titles.size(), kSeats)});
  return bytes;
}

}  // namespace table_layout
