#pragma once
// The records the game and the hall exchange as copy-data, and their
// cipher: every record except the exit notice travels enciphered with
// AES-128 in ECB mode under the hall-link key, a 128-byte block of
// configuration whose first 16 bytes are the key. A record of n bytes
// travels as n - n % 16 + 16 bytes, the last block zero-padded.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "net/comm_thread.h"
#include "platform/record_layout.h"

class TableRecords;

// Copy-data kinds.
enum HallKind : uint32_t {
  HALL_KIND_START_DATA = 1,
  HALL_KIND_EXIT = 2,
  HALL_KIND_SPECTATOR = 4,
  HALL_KIND_EXIT_AFTER_DISCONNECT = 5,
  HALL_KIND_PLAYER_QUIT = 6,
  HALL_KIND_PLAYER_CARD = 7,
  HALL_KIND_OPEN_URL = 11,
  HALL_KIND_IGNORED = 13,
  HALL_KIND_WEB_SIGN = 14,
  HALL_KIND_ROOM_SWITCH = 15,
};

// Posted messages to the hall.
enum : uint32_t {
  HALL_MSG_GAME_WINDOW = 0x9105,
  HALL_MSG_MATCH_WINDOW = 0x9118,
  HALL_MSG_NOTICE_211025 = 0x9107,
  HALL_MSG_WEB_SIGN = 0x910C,
  HALL_FRAME_CHANGE_CLOTHING = 0x86EF,
  HALL_FRAME_BECOME_MEMBER = 0x86F0,
};

constexpr size_t kHallKeyBlockSize = 128;
constexpr size_t kExitNoticeSize = 188;
constexpr size_t kOpenUrlSize = 532;
constexpr size_t kRoomSwitchSize = 156;
constexpr size_t kPlayerQuitSize = 16;

// The hall-link key, read from a settings file (exactly 128 bytes, private
// to the user). Never logged.
class HallLinkKey {
 public:
  bool Load(const std::string& nativePath, std::string* error);
  // For tests and tools that make their own key.
  void Set(const std::array<uint8_t, kHallKeyBlockSize>& block);
  bool Loaded() const { return loaded_; }
  const uint8_t* Key() const { return block_.data(); }
  ~HallLinkKey();

 private:
  std::array<uint8_t, kHallKeyBlockSize> block_{};
  bool loaded_ = false;
};

inline size_t HallCipherSize(size_t n) { return n - n % 16 + 16; }

// Enciphers a record; the result is HallCipherSize(n) bytes (empty without a key).
std::vector<uint8_t> EncipherHallData(const HallLinkKey& key, const void* record, size_t n);
// Deciphers what was received into whole blocks; the plain record is read
// from the start of the result (empty without a key).
std::vector<uint8_t> DecipherHallData(const HallLinkKey& key, const void* data, size_t n);

// The least plain size of each incoming kind (start data is checked by its
// counts when it is read); 0 for kinds that carry nothing to read.
size_t HallRecordMinimum(uint32_t kind);

struct ExitNoticeFields {
  int32_t mainWindow = 0;
  int32_t userId = 0;
  int32_t tableNumber = 0;
  int32_t chair = 0;
  int32_t version1 = 1;
  int32_t lookOn = 0;
  int32_t disconnectNotice = 0;
  int32_t gameId = 0;
  int32_t version2 = 1;
  int32_t roomId = 0;
};
using EN = ExitNoticeFields;
inline constexpr auto kExitNotice = layout::Make<EN>(
    kExitNoticeSize, layout::I32(0, &EN::mainWindow), layout::I32(4, &EN::userId), layout::I32(8, &EN::tableNumber),
    layout::I32(12, &EN::chair), layout::I32(16, &EN::version1), layout::I32(20, &EN::lookOn),
    layout::I32(24, &EN::disconnectNotice), layout::I32(28, &EN::gameId), layout::I32(32, &EN::version2),
    layout::I32(36, &EN::roomId));
std::vector<uint8_t> BuildExitNotice(const ExitNoticeFields& f);

// The hall opens an address for the game (kind 11).
struct OpenUrlFields {
  int32_t mainWindow = 0;
  int32_t userId = 0;
  int32_t gameId = 0;
  int32_t roomId = 0;
  int32_t flag = 0;
  std::string url;
};
inline constexpr auto kOpenUrl = layout::Make<OpenUrlFields>(
    kOpenUrlSize, layout::I32(0, &OpenUrlFields::mainWindow), layout::I32(4, &OpenUrlFields::userId),
    layout::I32(8, &OpenUrlFields::gameId), layout::I32(12, &OpenUrlFields::roomId),
    layout::I32(16, &OpenUrlFields::flag), layout::Text(20, 256, &OpenUrlFields::url));
std::vector<uint8_t> BuildOpenUrl(int32_t mainWindow, int32_t userId, int32_t gameId, int32_t roomId,
                                  int32_t flag, const std::string& url);

struct RoomSwitchFields {
  int32_t mode = 0;
  int32_t userId = 0;
  int32_t gameId = 0;
  int32_t roomId = 0;
  int32_t tableNumber = 0;
  int32_t chair = 0;
  int32_t targetRoom = -1;
};
using RS = RoomSwitchFields;
inline constexpr auto kRoomSwitch = layout::Make<RS>(
    kRoomSwitchSize, layout::I32(0, &RS::mode), layout::I32(4, &RS::userId), layout::I32(8, &RS::gameId),
    layout::I32(12, &RS::roomId), layout::I32(16, &RS::tableNumber), layout::I32(20, &RS::chair),
    layout::I32(24, &RS::targetRoom));
std::vector<uint8_t> BuildRoomSwitch(const RoomSwitchFields& f);

struct PlayerQuit {
  int32_t hallWindow = 0, userId = 0, tableNumber = 0, chair = 0;
};
inline constexpr auto kPlayerQuit = layout::Make<PlayerQuit>(
    kPlayerQuitSize, layout::I32(0, &PlayerQuit::hallWindow), layout::I32(4, &PlayerQuit::userId),
    layout::I32(8, &PlayerQuit::tableNumber), layout::I32(12, &PlayerQuit::chair));
bool ParsePlayerQuit(const uint8_t* data, size_t n, PlayerQuit& out);


// The room before or after the command line's room in the hall's list that
// the player's own seat may enter, or -1 (a round is running, the room is
// not listed, there is no such room, or the range test fails).
int32_t FindAdjacentRoom(const TableRecords& records, int32_t commandLineRoom, bool entered, bool previous);
