#include "net/player_records.h"

#include <vector>

#include "platform/record_layout.h"
#include "platform/byte_reader.h"
#include "platform/text.h"

std::string PLAYER_RECORD::DisplayName() const {
  std::string r = Remark();
  return r.empty() ? Nickname() : Nickname() + "[" + r + "]";
}

namespace {
// The wire form is read through the bounded reader and written through the
// layout store; the caller has checked that kWirePlayerSize bytes are there.
int32_t WireInt(const uint8_t* wire, size_t offset) {
  plat::ByteReader r(wire, kWirePlayerSize);
  r.Seek(offset);
  return r.I32();
}

// Wire offset -> record field, for the plain integer fields.
struct IntField {
  size_t wire;
  int32_t PLAYER_RECORD::*field;
};
const IntField kIntFields[] = {
    {0, &PLAYER_RECORD::userId},          {8, &PLAYER_RECORD::state},
    {12, &PLAYER_RECORD::tableNumber},    {16, &PLAYER_RECORD::chair},
    {20, &PLAYER_RECORD::value68},        {24, &PLAYER_RECORD::value72},
    {28, &PLAYER_RECORD::netSpeed},       {32, &PLAYER_RECORD::characterId},
    {84, &PLAYER_RECORD::silver},         {88, &PLAYER_RECORD::levelId},
    {92, &PLAYER_RECORD::points},         {96, &PLAYER_RECORD::disconnections},
    {100, &PLAYER_RECORD::wins},          {104, &PLAYER_RECORD::losses},
    {108, &PLAYER_RECORD::draws},         {112, &PLAYER_RECORD::rounds},
    {116, &PLAYER_RECORD::experienceTime},
};
}  // namespace

void PlayerRecordFromWireBytes(PLAYER_RECORD& record, const uint8_t* wire) {
  for (const IntField& f : kIntFields) record.*(f.field) = WireInt(wire, f.wire);
  record.flags = static_cast<uint32_t>(WireInt(wire, 4));
  plat::SetFieldText(record.nickname, sizeof(record.nickname),
               plat::FieldText(reinterpret_cast<const char*>(wire + 36), 32));
  plat::SetFieldText(record.remark, sizeof(record.remark),
               plat::FieldText(reinterpret_cast<const char*>(wire + 68), 16));
  record.experienceShown = record.experienceTime / 60;
}

void PlayerRecordToWireBytes(uint8_t* wire, const PLAYER_RECORD& record) {
  std::vector<uint8_t> out(kWirePlayerSize, 0);
  for (const IntField& f : kIntFields) layout::StoreWord(out, f.wire, static_cast<uint32_t>(record.*(f.field)), 4);
  layout::StoreWord(out, 4, record.flags, 4);
  std::memcpy(out.data() + 36, record.nickname, 32);
  std::memcpy(out.data() + 68, record.remark, 16);
  std::memcpy(wire, out.data(), kWirePlayerSize);
}
