/*
 * Builds and reads the fixed-size records exchanged with the hall, enciphers them under the
 * hall-link key, and picks a neighbouring room from the hall's list. Outgoing fields pass through
 * a layout's Write and can then go through EncipherHallData; incoming data goes through
 * DecipherHallData before a parser reads it. Both cipher calls share Transform, which needs a
 * loaded key.
 */
#include "frame/hall_records.h"

#include <openssl/crypto.h>

#include <cstring>

#include "net/player_records.h"
#include "frame/table_layouts.h"
#include "frame/table_records.h"
#include "net/message_codec.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/text.h"

bool HallLinkKey::Load(const std::string& nativePath, std::string* error) {
  std::string why;
  // A failed load also clears the loaded state of an earlier key, so the ciphers then return empty
  // results.
  loaded_ = plat::ReadSecretFile(nativePath, block_.data(), block_.size(), &why);
  if (!loaded_ && error) *error = "hall link key file " + nativePath + ": " + why;
  return loaded_;
}

void HallLinkKey::Set(const std::array<uint8_t, kHallKeyBlockSize>& block) {
  block_ = block;
  loaded_ = true;
}

// OPENSSL_cleanse is used because a plain memset on an object about to die may be optimised away.
HallLinkKey::~HallLinkKey() { OPENSSL_cleanse(block_.data(), block_.size()); }

namespace {
std::vector<uint8_t> Transform(const HallLinkKey& key, const void* data, size_t n, uint32_t direction) {
  if (!key.Loaded()) return {};
  AesEcbCipher cipher;
  // Room for the padded result: 156 bytes need 160, and a full 16 need 32.
  std::vector<uint8_t> out(HallCipherSize(n));
  size_t produced = 0;
  if (!cipher.Transform(key.Key(), 128, static_cast<const uint8_t*>(data), n, out.data(), &produced,
                        kStageAes | direction))
    return {};
  out.resize(produced);
  return out;
}
}  // namespace

std::vector<uint8_t> EncipherHallData(const HallLinkKey& key, const void* record, size_t n) {
  return Transform(key, record, n, kStageEncode);
}

std::vector<uint8_t> DecipherHallData(const HallLinkKey& key, const void* data, size_t n) {
  return Transform(key, data, n, kStageDecode);
}

size_t HallRecordMinimum(uint32_t kind) {
  switch (kind) {
    case HALL_KIND_START_DATA:
      return TableRecords::kHallStartFixed;
    case HALL_KIND_SPECTATOR:
    case HALL_KIND_PLAYER_CARD:
      return table_layout::kHallPlayer.size;
    case HALL_KIND_PLAYER_QUIT:
      return kPlayerQuitSize;
    case HALL_KIND_WEB_SIGN:
      return kWebSignReplySize;
    default:
      return 0;
  }
}

std::vector<uint8_t> BuildExitNotice(const ExitNoticeFields& f) { return kExitNotice.Write(f); }

std::vector<uint8_t> BuildOpenUrl(int32_t mainWindow, int32_t userId, int32_t gameId, int32_t roomId,
                                  int32_t flag, const std::string& url) {
  // The values initialise OpenUrlFields by position, so they must follow the order of its members.
  return kOpenUrl.Write({mainWindow, userId, gameId, roomId, flag, url});
}

std::vector<uint8_t> BuildRoomSwitch(const RoomSwitchFields& f) { return kRoomSwitch.Write(f); }

bool ParsePlayerQuit(const uint8_t* data, size_t n, PlayerQuit& out) {
  return static_cast<bool>(kPlayerQuit.Read(data, n, out));
}

int32_t FindAdjacentRoom(const TableRecords& records, int32_t commandLineRoom, bool entered, bool previous) {
  if (entered) return -1;
  const auto& list = records.RoomList();
  size_t at = 0;
  while (at < list.size() && list[at].roomId != commandLineRoom) ++at;
  if (at == list.size()) return -1;
  // Checked before the subtraction, since at is unsigned and 0 - 1 would wrap to a huge index.
  if (previous && at == 0) return -1;
  size_t target = previous ? at - 1 : at + 1;
  if (target >= list.size()) return -1;
  const ROOM_LIST_ENTRY& t = list[target];
  const PLAYER_RECORD& own = records.Seat(records.OwnChair());
  switch (records.RoomListMode()) {
    case 0:
      // The low bound is excluded and the high one included: for 100 to 200, 100 fails while 101
      // and 200 pass. Modes other than 0 and 1 apply no test.
      if (!(own.points > t.pointsLow && own.points <= t.pointsHigh)) return -1;
      break;
    case 1:
      if (!(own.silver > t.silverLow && own.silver <= t.silverHigh)) return -1;
      break;
    default:
      break;
  }
  return t.roomId;
}
