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

#include "platform/record_layout.h"
#include "platform/text.h"

static_assert(std::endian::native == std::endian::little, "records are read as little-endian memory");

// The match block of a player record (24 bytes at 152): the user's extra
// word lies at its 12.
struct PlayerMatchBlock {
  int32_t extra = 0;
};
inline constexpr auto kPlayerMatchBlock =
    layout::Make<PlayerMatchBlock>(24, layout::I32(12, &PlayerMatchBlock::extra));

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
    PlayerMatchBlock block;
    (void)kPlayerMatchBlock.Read(matchBlock, sizeof(matchBlock), block);  // as long as the layout
    return block.extra;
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
static_assert(sizeof(PLAYER_RECORD::matchBlock) == kPlayerMatchBlock.size);

constexpr uint32_t PLAYER_FLAG_MEMBER = 0x1;
constexpr uint32_t PLAYER_FLAG_ADMIN = 0x1000;

constexpr size_t kWirePlayerSize = 120;  // the player form inside a server table entry
constexpr size_t kTableEntrySize = 136;  // a server table entry

// A fixed-size record kept whole, as it came; its fields are read through
// its layout.
template <size_t N>
struct RawRecord {
  uint8_t bytes[N];
};

// Room-option bits (the options word of ROOM_INFO) and room-flag bits.
namespace room_bits {
// Option bit 1: no forced-exit request, and the start data's players are not filtered.
constexpr uint32_t kNoForcedExit = 1u << 1;
// Option bit 3: seated players take character changes only for themselves.
constexpr uint32_t kOwnCharacterOnly = 1u << 3;
// Option bit 6: the enter request carries the enter extension; with bit 7 the
// idle-start time-out; also filters the start data's players.
constexpr uint32_t kEnterExtension = 1u << 6;
// Option bit 7: with bit 6 (or bit 1) the idle-start time-out of the table view.
constexpr uint32_t kIdleStart = 1u << 7;
// Option bit 12: seat changes apply also while a round runs.
constexpr uint32_t kSeatChangesWhileEntered = 1u << 12;
// Option bit 24: the safe box may be used.
constexpr uint32_t kSafeBox = 1u << 24;
// Room flags bit 2: a silver room; bit 14: a keep-playing room.
constexpr uint32_t kSilverRoom = 1u << 2;
constexpr uint32_t kKeepPlayingRoom = 1u << 14;
// Third options word bit 17: replays are recorded; bit 18: a further room
// option the game reads.
constexpr uint32_t kRecordReplays = 1u << 17;
constexpr uint32_t kOption3Bit18 = 1u << 18;
}  // namespace room_bits

// ---- ROOM_INFO: the room record, 444 bytes, kept whole ----

// The room record's words the program reads.
struct RoomWords {
  int32_t roomId = 0;
  int32_t tag = 0;          // names the downloaded notice file
  uint32_t flags = 0;       // room_bits: bit 2 a silver room, bit 14 a keep-playing room
  int32_t hallId = 0;       // the game's reading of the group name's bytes at 276
  int32_t minimumSilver = 0;  // and at 284: the room's minimum silver
  int32_t noticeInterval = 0;  // in match rooms: the game notice's interval in seconds
  uint32_t options = 0;     // room_bits: the room options
  int32_t valueA = 0;       // sent in some requests
  int32_t valueB = 0;
  uint32_t options3 = 0;    // room_bits: the third options word
  int32_t levelTitles = 0;  // not 0: the start data carries level titles
  int32_t roomListCount = 0;  // the start data's room list has this many rooms
};
// The room record's texts.
struct RoomTexts {
  std::string siteName;    // the server site, shown in the disconnection text
  std::string advertHost;
  std::string noticeHost;
  std::string groupName;   // the room group, shown in the disconnection text
};
namespace room_layout {
inline constexpr size_t kSize = 444;
inline constexpr auto kWords = layout::Make<RoomWords>(
    kSize, layout::I32(0, &RoomWords::roomId), layout::I32(12, &RoomWords::tag), layout::U32(16, &RoomWords::flags),
    layout::I32(276, &RoomWords::hallId), layout::I32(284, &RoomWords::minimumSilver),
    layout::I32(288, &RoomWords::noticeInterval), layout::U32(292, &RoomWords::options),
    layout::I32(296, &RoomWords::valueA), layout::I32(304, &RoomWords::valueB), layout::U32(308, &RoomWords::options3),
    layout::I32(320, &RoomWords::levelTitles), layout::I32(328, &RoomWords::roomListCount));
// The group name may fill 76 bytes, over the two words the game reads
// inside them.
inline constexpr auto kTexts = layout::Make<RoomTexts>(
    kSize, layout::Text(20, 64, &RoomTexts::siteName), layout::Text(84, 64, &RoomTexts::advertHost),
    layout::Text(148, 64, &RoomTexts::noticeHost), layout::Text(212, 76, &RoomTexts::groupName));
}  // namespace room_layout

struct ROOM_INFO : RawRecord<room_layout::kSize> {
  RoomWords Words() const;
  RoomTexts Texts() const;
  // The words written back over the record (bytes no word names keep theirs).
  void SetWords(const RoomWords& words);

  int32_t RoomId() const { return Words().roomId; }
  void SetRoomId(int32_t id);
  int32_t RoomTag() const { return Words().tag; }
  uint32_t Flags() const { return Words().flags; }
  bool IsSilverRoom() const { return Flags() & room_bits::kSilverRoom; }
  bool IsKeepPlayingRoom() const { return Flags() & room_bits::kKeepPlayingRoom; }
  std::string SiteName() const { return Texts().siteName; }
  std::string AdvertHost() const { return Texts().advertHost; }
  std::string NoticeHost() const { return Texts().noticeHost; }
  std::string GroupName() const { return Texts().groupName; }
  int32_t NoticeInterval() const { return Words().noticeInterval; }
  uint32_t Options() const { return Words().options; }
  int32_t ValueA() const { return Words().valueA; }
  int32_t ValueB() const { return Words().valueB; }
  uint32_t Options3() const { return Words().options3; }
  int32_t HallId() const { return Words().hallId; }
  int32_t MinimumSilver() const { return Words().minimumSilver; }
  // The flags and both options words at once (the command line's, a replay's).
  void SetOptionWords(uint32_t flags, uint32_t options, uint32_t options3);
  bool HasLevelTitles() const { return Words().levelTitles != 0; }
  int32_t RoomListCount() const { return Words().roomListCount; }
};
static_assert(sizeof(ROOM_INFO) == 444);

// ---- TABLE_INFO: the table record, 176 bytes, kept whole ----

struct TableWords {
  int32_t tableNumber = 0;
  int32_t playerCount = 0;
  int32_t spectatorCount = 0;
};
namespace table_info_layout {
inline constexpr size_t kSize = 176;
inline constexpr auto kWords =
    layout::Make<TableWords>(kSize, layout::I32(0, &TableWords::tableNumber), layout::I32(8, &TableWords::playerCount),
                             layout::I32(12, &TableWords::spectatorCount));
}  // namespace table_info_layout

struct TABLE_INFO : RawRecord<table_info_layout::kSize> {
  TableWords Words() const;
  void SetWords(const TableWords& words);
  int32_t TableNumber() const { return Words().tableNumber; }
  int32_t PlayerCount() const { return Words().playerCount; }
  int32_t SpectatorCount() const { return Words().spectatorCount; }
  void SetTableNumber(int32_t n);
  void SetPlayerCount(int32_t n);
  void SetSpectatorCount(int32_t n);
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
// Its fields are read through its layout (table_layout::kMatchPlayer).
struct MATCH_PLAYER_RECORD : RawRecord<288> {
  int32_t UserId() const;
  int32_t Points() const;
  int32_t Silver() const;
};

// The 120-byte wire form of a player, as the server's table entries and
// notification 211011 carry it.
struct WirePlayerForm {
  int32_t userId = 0;
  uint32_t flags = 0;
  int32_t state = 0, tableNumber = 0, chair = 0, value68 = 0, value72 = 0, netSpeed = 0, characterId = 0;
  std::string nickname, remark;
  int32_t silver = 0, levelId = 0, points = 0, disconnections = 0, wins = 0, losses = 0, draws = 0, rounds = 0;
  int32_t experienceTime = 0;
};
inline constexpr auto kWirePlayer = layout::Make<WirePlayerForm>(
    kWirePlayerSize, layout::I32(0, &WirePlayerForm::userId), layout::U32(4, &WirePlayerForm::flags),
    layout::I32(8, &WirePlayerForm::state), layout::I32(12, &WirePlayerForm::tableNumber),
    layout::I32(16, &WirePlayerForm::chair), layout::I32(20, &WirePlayerForm::value68),
    layout::I32(24, &WirePlayerForm::value72), layout::I32(28, &WirePlayerForm::netSpeed),
    layout::I32(32, &WirePlayerForm::characterId), layout::Text(36, 32, &WirePlayerForm::nickname),
    layout::Text(68, 16, &WirePlayerForm::remark), layout::I32(84, &WirePlayerForm::silver),
    layout::I32(88, &WirePlayerForm::levelId), layout::I32(92, &WirePlayerForm::points),
    layout::I32(96, &WirePlayerForm::disconnections), layout::I32(100, &WirePlayerForm::wins),
    layout::I32(104, &WirePlayerForm::losses), layout::I32(108, &WirePlayerForm::draws),
    layout::I32(112, &WirePlayerForm::rounds), layout::I32(116, &WirePlayerForm::experienceTime));

// Fills a record from the decoded wire form; the same from its 120 bytes
// (checked by the caller); and writes the wire form of a record.
void FillPlayerRecord(PLAYER_RECORD& record, const WirePlayerForm& wire);
void PlayerRecordFromWireBytes(PLAYER_RECORD& record, const uint8_t* wire);
void PlayerRecordToWireBytes(uint8_t* wire, const PLAYER_RECORD& record);
