/*
 * Gives typed access to records that are kept as raw bytes, and converts players between their
 * wire form and the record in memory. Getters decode the bytes afresh at each call and setters
 * decode, change and write back, so the bytes stay the single copy of the state. The player
 * conversions run in both directions from one table of field pairs, with the flags and texts
 * handled beside it.
 */
#include "net/player_records.h"

#include <cstring>
#include <vector>

#include "net/table_bodies.h"
#include "platform/record_layout.h"
#include "platform/text.h"

namespace {

// A kept record's fields read through its layout (the record is as long
// as the layout), and written back over its bytes.
template <class L, class R, size_t N>
R ReadKept(const L& layout, const uint8_t (&bytes)[N]) {
  R r;
  (void)layout.Read(bytes, N, r);
  return r;
}
template <class L, class R, size_t N>
void WriteKept(const L& layout, uint8_t (&bytes)[N], const R& r) {
  // Starts from the present bytes, so that whatever the layout does not name survives the write.
  std::vector<uint8_t> out(bytes, bytes + N);
  layout.WriteInto(out, r);
  std::memcpy(bytes, out.data(), N);
}

}  // namespace

RoomWords ROOM_INFO::Words() const { return ReadKept<decltype(room_layout::kWords), RoomWords>(room_layout::kWords, bytes); }
RoomTexts ROOM_INFO::Texts() const { return ReadKept<decltype(room_layout::kTexts), RoomTexts>(room_layout::kTexts, bytes); }
void ROOM_INFO::SetWords(const RoomWords& words) { WriteKept(room_layout::kWords, bytes, words); }
// Reads all the words first because WriteKept stores all of them: a RoomWords built from its
// defaults would zero the rest. The words at 276 and 284 lie within the group name (212 to 287),
// and putting back the values just read leaves that text as it was.
void ROOM_INFO::SetRoomId(int32_t id) {
  RoomWords w = Words();
  w.roomId = id;
  SetWords(w);
}
void ROOM_INFO::SetOptionWords(uint32_t flags, uint32_t options, uint32_t options3) {
  RoomWords w = Words();
  w.flags = flags;
  w.options = options;
  w.options3 = options3;
  SetWords(w);
}

TableWords TABLE_INFO::Words() const {
  return ReadKept<decltype(table_info_layout::kWords), TableWords>(table_info_layout::kWords, bytes);
}
void TABLE_INFO::SetWords(const TableWords& words) { WriteKept(table_info_layout::kWords, bytes, words); }
void TABLE_INFO::SetTableNumber(int32_t n) {
  TableWords w = Words();
  w.tableNumber = n;
  SetWords(w);
}
void TABLE_INFO::SetPlayerCount(int32_t n) {
  TableWords w = Words();
  w.playerCount = n;
  SetWords(w);
}
void TABLE_INFO::SetSpectatorCount(int32_t n) {
  TableWords w = Words();
  w.spectatorCount = n;
  SetWords(w);
}

// Decodes the whole record for one field, as the two getters below do; a caller that needs several
// fields in a loop pays for each call.
int32_t MATCH_PLAYER_RECORD::UserId() const {
  return ReadKept<decltype(table_layout::kMatchPlayer), table_layout::MatchPlayer>(table_layout::kMatchPlayer, bytes).userId;
}
int32_t MATCH_PLAYER_RECORD::Points() const {
  return ReadKept<decltype(table_layout::kMatchPlayer), table_layout::MatchPlayer>(table_layout::kMatchPlayer, bytes).points;
}
int32_t MATCH_PLAYER_RECORD::Silver() const {
  return ReadKept<decltype(table_layout::kMatchPlayer), table_layout::MatchPlayer>(table_layout::kMatchPlayer, bytes).silver;
}

std::string PLAYER_RECORD::DisplayName() const {
  std::string r = Remark();
  return r.empty() ? Nickname() : Nickname() + "[" + r + "]";
}

namespace {

using W = WirePlayerForm;

// The integer fields the wire form and the record share.
struct SharedInt {
  int32_t W::*wire;
  int32_t PLAYER_RECORD::*record;
};
// An int32_t field added here is copied in both directions. The pairs are needed because the two
// forms order their fields differently: silver lies at 84 on the wire but at 80 in the record. The
// flags are unsigned and cannot join the table.
constexpr SharedInt kSharedInts[] = {
    {&W::userId, &PLAYER_RECORD::userId},       {&W::state, &PLAYER_RECORD::state},
    {&W::tableNumber, &PLAYER_RECORD::tableNumber}, {&W::chair, &PLAYER_RECORD::chair},
    {&W::value68, &PLAYER_RECORD::value68},     {&W::value72, &PLAYER_RECORD::value72},
    {&W::netSpeed, &PLAYER_RECORD::netSpeed},   {&W::characterId, &PLAYER_RECORD::characterId},
    {&W::silver, &PLAYER_RECORD::silver},       {&W::levelId, &PLAYER_RECORD::levelId},
    {&W::points, &PLAYER_RECORD::points},       {&W::disconnections, &PLAYER_RECORD::disconnections},
    {&W::wins, &PLAYER_RECORD::wins},           {&W::losses, &PLAYER_RECORD::losses},
    {&W::draws, &PLAYER_RECORD::draws},         {&W::rounds, &PLAYER_RECORD::rounds},
    {&W::experienceTime, &PLAYER_RECORD::experienceTime},
};
}  // namespace

// Sets only what the wire form carries: levelTitle, lookOn, matchBlock and the reserved bytes keep
// their old content, so a record being reused for another player must be cleared first.
void FillPlayerRecord(PLAYER_RECORD& record, const WirePlayerForm& w) {
  for (const SharedInt& f : kSharedInts) record.*(f.record) = w.*(f.wire);
  record.flags = w.flags;
  plat::SetFieldText(record.nickname, sizeof(record.nickname), w.nickname);
  plat::SetFieldText(record.remark, sizeof(record.remark), w.remark);
  // Must follow the loop, which sets experienceTime; a time of 150 is shown as 2, the remainder
  // being dropped.
  record.experienceShown = record.experienceTime / 60;
}

void PlayerRecordFromWireBytes(PLAYER_RECORD& record, const uint8_t* wire) {
  WirePlayerForm w;
  (void)kWirePlayer.Read(wire, kWirePlayerSize, w);  // the caller has checked its 120 bytes
  FillPlayerRecord(record, w);
}

// The caller provides 120 writable bytes at wire. experienceShown is not sent, since
// FillPlayerRecord derives it again.
void PlayerRecordToWireBytes(uint8_t* wire, const PLAYER_RECORD& record) {
  WirePlayerForm w;
  for (const SharedInt& f : kSharedInts) w.*(f.wire) = record.*(f.record);
  w.flags = record.flags;
  w.nickname = record.Nickname();
  w.remark = record.Remark();
  const std::vector<uint8_t> out = kWirePlayer.Write(w);
  std::memcpy(wire, out.data(), kWirePlayerSize);
}
