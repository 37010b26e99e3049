/*
 * Builds the bodies of replies and notifications as byte strings. BodyWriter only appends, so a
 * word's offset follows from what was written before it, and PadTo pins the next write to a fixed
 * offset. A player passes through WirePlayer into a table entry, and the three seat bodies share
 * one entry loop and one seat limit. PadTo cannot move back, so a part that outgrows its space
 * shifts all that follows instead of failing.
 */
#include "tools/tableserver/ts_bodies.h"

#include <algorithm>

namespace tsv {

BodyWriter& BodyWriter::Word(uint32_t v) {
  PutWord(bytes_, v);
  return *this;
}

BodyWriter& BodyWriter::Text(const std::string& text, size_t field) {
  // With a field of 0, field - 1 below would wrap to the largest size_t and let the whole text
  // through.
  if (field == 0) return *this;
  size_t n = std::min(text.size(), field - 1);
  bytes_.append(text, 0, n);
  bytes_.append(field - n, '\0');
  return *this;
}

BodyWriter& BodyWriter::Zeros(size_t n) {
  bytes_.append(n, '\0');
  return *this;
}

BodyWriter& BodyWriter::Raw(const Bytes& b) {
  bytes_ += b;
  return *this;
}

BodyWriter& BodyWriter::PadTo(size_t offset) {
  if (bytes_.size() < offset) bytes_.append(offset - bytes_.size(), '\0');
  return *this;
}

// 18 words and 48 bytes of text make 18 * 4 + 48 = 120 bytes, which must stay equal to
// kWirePlayerBytes.
Bytes WirePlayer(const Player& p) {
  BodyWriter w;
  w.Int(p.userId).Word(p.flags).Int(p.state).Int(p.table).Int(p.chair).Int(p.value68).Int(p.value72);
  w.Int(p.netSpeed).Int(p.characterId).Text(p.nickname, 32).Text(p.remark, 16).Int(p.silver).Int(p.levelId);
  w.Int(p.points).Int(p.disconnections).Int(p.wins).Int(p.losses).Int(p.draws).Int(p.rounds).Int(p.experienceTime);
  return w.Get();
}

Bytes TableEntry(const Player& p) { return BodyWriter().Raw(WirePlayer(p)).PadTo(kTableEntryBytes).Get(); }

Bytes SitBody(const Player& p) { return WirePlayer(p); }

Bytes LeaveBody(int32_t userId, int32_t chair, int32_t table, bool agreed) {
  return BodyWriter().Int(userId).Int(chair).PadTo(28).Int(table).Int(agreed ? 1 : 0).Get();
}

namespace {
// The count word and the loops use this same limit, so the count always matches the entries
// written.
size_t Seats(const std::vector<Player>& players) { return std::min(players.size(), kMaxSeats); }

void Entries(BodyWriter& w, const std::vector<Player>& players) {
  for (size_t i = 0; i < Seats(players); ++i) w.Raw(TableEntry(players[i]));
}
}  // namespace

Bytes TableDataBody(int32_t table, const std::vector<Player>& players, const Bytes& extra) {
  BodyWriter w;
  w.Zeros(4).Int(table).Word(static_cast<uint32_t>(Seats(players)));
  // Eight ids end at 12 + 8 * 4 = 44, short of the entries at 64. With four players the extra
  // bytes start at 64 + 4 * 136 = 608.
  for (size_t i = 0; i < Seats(players); ++i) w.Int(players[i].userId);
  w.PadTo(64);
  Entries(w, players);
  return w.Raw(extra).Get();
}

Bytes SeatListBody(int32_t table, int32_t ownChair, const std::vector<Player>& players) {
  BodyWriter w;
  w.Zeros(8).Int(table).Int(ownChair).Word(static_cast<uint32_t>(Seats(players))).PadTo(68);
  Entries(w, players);
  return w.Get();
}

Bytes SeatUpdateBody(const std::vector<Player>& players, const Bytes& extra) {
  BodyWriter w;
  w.Zeros(8).Word(static_cast<uint32_t>(Seats(players))).PadTo(60);
  Entries(w, players);
  return w.Raw(extra).Get();
}

namespace {
BodyWriter& PutHead(BodyWriter& w, const Head& h) { return w.Int(h.userId).Int(h.roomId).Int(h.table).Int(h.chair); }
}  // namespace

Bytes ChatBody(const Head& h, const std::string& machineId, const std::string& text) {
  BodyWriter w;
  PutHead(w, h).Text(machineId, 32).Text(text, 62).PadTo(128);
  return w.Get();
}

Bytes PlayerCallBody(const Head& caller, int32_t calledUser, int32_t calledChair) {
  BodyWriter w;
  PutHead(w, caller).Int(calledUser).Int(calledChair).PadTo(40);
  return w.Get();
}

Bytes SilverBody(int32_t chair, int32_t guard, int32_t silver) {
  return BodyWriter().Zeros(4).Int(chair).Int(guard).Zeros(4).Int(silver).Get();
}

Bytes RoundResultBody(const RoundResult& r) {
  BodyWriter w;
  w.Zeros(8).Int(r.players).PadTo(96);
  for (const auto* a : {&r.first, &r.second, &r.third, &r.fourth})
    for (int32_t v : *a) w.Int(v);
  w.PadTo(256);
  for (int32_t v : r.levelIds) w.Int(v);
  // Eight titles run from 288 to 416, so four zero bytes are still needed before the mask.
  for (const std::string& t : r.levelTitles) w.Text(t, 16);
  w.PadTo(420).Word(r.leaveOutMask).PadTo(kRoundResultBytes);
  return w.Get();
}

}  // namespace tsv
