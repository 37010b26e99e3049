#pragma once
// The platform's byte records of players, rooms and tables. They are layouts
// shared with the hall and the server: sizes and offsets are fixed, integers
// are 32-bit little-endian, texts GBK and zero-terminated within their fields.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/text.h"

static_assert(std::endian::native == std::endian::little, "records are read as little-endian memory");

struct PLAYER_RECORD {
  int32_t userId;  // 0 = empty slot
  uint32_t flags;  // bit 0 member, bit 12 administrator
  int32_t state;   // 12: may be left out of the start data
  uint8_t reserved12[8];
  char nickname[32];
  char remark[16];
  int32_t value68;  // carried unchanged
  int32_t value72;  // carried unchanged
  int32_t characterId;
  int32_t silver;
  int32_t levelId;
  char levelTitle[16];
  int32_t points;
  int32_t experienceShown;  // experience time / 60
  int32_t disconnections;
  int32_t netSpeed;
  int32_t wins;
  int32_t losses;
  int32_t draws;
  int32_t rounds;
  int32_t experienceTime;
  int32_t tableNumber;
  int32_t chair;
  int32_t lookOn;
  uint8_t matchBlock[24];  // zeroed for match players; the word at 164 is the user's extra word
  uint8_t reserved176[144];

  int32_t Extra() const {
    int32_t v;
    std::memcpy(&v, matchBlock + 12, 4);
    return v;
  }
  std::string Nickname() const { return plat::FieldText(nickname, sizeof(nickname)); }
  std::string Remark() const { return plat::FieldText(remark, sizeof(remark)); }
  // "nickname[remark]", or the nickname alone when the remark is empty.
  std::string DisplayName() const;
};
static_assert(sizeof(PLAYER_RECORD) == 320);
static_assert(offsetof(PLAYER_RECORD, nickname) == 20);
static_assert(offsetof(PLAYER_RECORD, silver) == 80);
static_assert(offsetof(PLAYER_RECORD, points) == 104);
static_assert(offsetof(PLAYER_RECORD, tableNumber) == 140);
static_assert(offsetof(PLAYER_RECORD, matchBlock) == 152);

constexpr uint32_t PLAYER_FLAG_MEMBER = 0x1;
constexpr uint32_t PLAYER_FLAG_ADMIN = 0x1000;

constexpr size_t kWirePlayerSize = 120;  // the player form inside a server table entry
constexpr size_t kTableEntrySize = 136;  // a server table entry

// A fixed-size record kept whole, read by offset.
template <size_t N>
struct RawRecord {
  uint8_t bytes[N];
  int32_t Int(size_t offset) const {
    int32_t v = 0;
    if (offset + 4 <= N) std::memcpy(&v, bytes + offset, 4);
    return v;
  }
  void SetInt(size_t offset, int32_t v) {
    if (offset + 4 <= N) std::memcpy(bytes + offset, &v, 4);
  }
  std::string Text(size_t offset, size_t size) const {
    if (offset >= N) return {};
    if (size > N - offset) size = N - offset;
    return plat::FieldText(reinterpret_cast<const char*>(bytes + offset), size);
  }
};

struct ROOM_INFO : RawRecord<444> {
  // Where the flags, the options and the third options word lie.
  static constexpr size_t kFlagsAt = 16, kOptionsAt = 292, kOptions3At = 308;
  int32_t RoomId() const { return Int(0); }
  void SetRoomId(int32_t id) { SetInt(0, id); }
  int32_t RoomTag() const { return Int(12); }
  uint32_t Flags() const { return static_cast<uint32_t>(Int(kFlagsAt)); }
  bool IsSilverRoom() const { return Flags() & 0x4; }
  bool IsKeepPlayingRoom() const { return Flags() & 0x4000; }
  std::string SiteName() const { return Text(20, 64); }
  std::string AdvertHost() const { return Text(84, 64); }
  std::string NoticeHost() const { return Text(148, 64); }
  std::string GroupName() const { return Text(212, 76); }
  int32_t NoticeInterval() const { return Int(288); }
  uint32_t Options() const { return static_cast<uint32_t>(Int(kOptionsAt)); }
  int32_t ValueA() const { return Int(296); }
  int32_t ValueB() const { return Int(304); }
  uint32_t Options3() const { return static_cast<uint32_t>(Int(kOptions3At)); }
  void SetWords(uint32_t flags, uint32_t options, uint32_t options3) {
    SetInt(kFlagsAt, static_cast<int32_t>(flags));
    SetInt(kOptionsAt, static_cast<int32_t>(options));
    SetInt(kOptions3At, static_cast<int32_t>(options3));
  }
  bool HasLevelTitles() const { return Int(320) != 0; }
  int32_t RoomListCount() const { return Int(328); }
};
static_assert(sizeof(ROOM_INFO) == 444);

struct TABLE_INFO : RawRecord<176> {
  int32_t TableNumber() const { return Int(0); }
  int32_t PlayerCount() const { return Int(8); }
  int32_t SpectatorCount() const { return Int(12); }
  void SetTableNumber(int32_t n) { SetInt(0, n); }
  void SetPlayerCount(int32_t n) { SetInt(8, n); }
  void SetSpectatorCount(int32_t n) { SetInt(12, n); }
};
static_assert(sizeof(TABLE_INFO) == 176);

struct ROOM_LIST_ENTRY {
  int32_t roomId;
  int32_t silverLow;   // exclusive
  int32_t silverHigh;  // inclusive
  int32_t pointsLow;   // exclusive
  int32_t pointsHigh;  // inclusive
  uint8_t reserved[44];
};
static_assert(sizeof(ROOM_LIST_ENTRY) == 64);

// Match records, kept whole.
using MATCH_TABLE_RECORD = RawRecord<244>;
struct MATCH_PLAYER_RECORD : RawRecord<288> {
  int32_t UserId() const { return Int(0); }
  int32_t Points() const { return Int(188); }
  int32_t Silver() const { return Int(192); }
};

// Fills a record from the 120-byte wire form (bytes checked by the caller),
// and writes the wire form of a record.
void PlayerRecordFromWireBytes(PLAYER_RECORD& record, const uint8_t* wire);
void PlayerRecordToWireBytes(uint8_t* wire, const PLAYER_RECORD& record);
