#include "frame/hall_records.h"

#include <openssl/crypto.h>

#include <cstring>

#include "net/player_records.h"
#include "frame/table_records.h"
#include "platform/record_layout.h"
#include "net/message_codec.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/text.h"

bool HallLinkKey::Load(const std::string& nativePath, std::string* error) {
  std::string why;
  loaded_ = plat::ReadSecretFile(nativePath, block_.data(), block_.size(), &why);
  if (!loaded_ && error) *error = "hall link key file " + nativePath + ": " + why;
  return loaded_;
}

void HallLinkKey::Set(const std::array<uint8_t, kHallKeyBlockSize>& block) {
  block_ = block;
  loaded_ = true;
}

HallLinkKey::~HallLinkKey() { OPENSSL_cleanse(block_.data(), block_.size()); }

namespace {
std::vector<uint8_t> Transform(const HallLinkKey& key, const void* data, size_t n, uint32_t direction) {
  if (!key.Loaded()) return {};
  AesEcbCipher cipher;
  std::vector<uint8_t> out(HallCipherSize(n));
  size_t produced = 0;
  if (!cipher.Transform(key.Key(), 128, static_cast<const uint8_t*>(data), n, out.data(), &produced,
                        kStageAes | direction))
    return {};
  out.resize(produced);
  return out;
}

void PutInt(std::vector<uint8_t>& rec, size_t offset, int32_t v) {
  layout::StoreWord(rec, offset, static_cast<uint32_t>(v), 4);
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
      return sizeof(PLAYER_RECORD);
    case HALL_KIND_PLAYER_QUIT:
      return kPlayerQuitSize;
    case HALL_KIND_WEB_SIGN:
      return kWebSignReplySize;
    default:
      return 0;
  }
}

std::vector<uint8_t> BuildExitNotice(const ExitNoticeFields& f) {
  std::vector<uint8_t> r(kExitNoticeSize, 0);
  const int32_t words[] = {f.mainWindow, f.userId,  f.tableNumber, f.chair,    f.version1,
                           f.lookOn,     f.disconnectNotice, f.gameId, f.version2, f.roomId};
  for (size_t i = 0; i < sizeof(words) / sizeof(words[0]); ++i) PutInt(r, 4 * i, words[i]);
  return r;
}

std::vector<uint8_t> BuildOpenUrl(int32_t mainWindow, int32_t userId, int32_t gameId, int32_t roomId,
                                  int32_t flag, const std::string& url) {
  std::vector<uint8_t> r(kOpenUrlSize, 0);
  PutInt(r, 0, mainWindow);
  PutInt(r, 4, userId);
  PutInt(r, 8, gameId);
  PutInt(r, 12, roomId);
  PutInt(r, 16, flag);
  plat::SetFieldText(reinterpret_cast<char*>(r.data() + 20), 256, url);
  return r;
}

std::vector<uint8_t> BuildRoomSwitch(const RoomSwitchFields& f) {
  std::vector<uint8_t> r(kRoomSwitchSize, 0);
  const int32_t words[] = {f.mode, f.userId, f.gameId, f.roomId, f.tableNumber, f.chair, f.targetRoom};
  for (size_t i = 0; i < 7; ++i) PutInt(r, 4 * i, words[i]);
  return r;
}

bool ParsePlayerQuit(const uint8_t* data, size_t n, PlayerQuit& out) {
  plat::ByteReader r(data, n);
  out.hallWindow = r.I32();
  out.userId = r.I32();
  out.tableNumber = r.I32();
  out.chair = r.I32();
  return r.Ok();
}

int32_t FindAdjacentRoom(const TableRecords& records, int32_t commandLineRoom, bool entered, bool previous) {
  if (entered) return -1;
  const auto& list = records.RoomList();
  size_t at = 0;
  while (at < list.size() && list[at].roomId != commandLineRoom) ++at;
  if (at == list.size()) return -1;
  if (previous && at == 0) return -1;
  size_t target = previous ? at - 1 : at + 1;
  if (target >= list.size()) return -1;
  const ROOM_LIST_ENTRY& t = list[target];
  const PLAYER_RECORD& own = records.Seat(records.OwnChair());
  switch (records.RoomListMode()) {
    case 0:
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
