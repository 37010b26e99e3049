/*
 * Lets callers pick a cipher key by its row in a borrowed key table instead of passing key bytes.
 * Both ways of setting the codec fetch the row through TableRow, which logs a missing one, and end
 * in the base SetCodec.
 */
#include "net/game_channel_socket.h"

#include "net/transport_log.h"

GameChannelSocket::GameChannelSocket(const PacketKeyTable* keys, const uint8_t* key, int keyBits,
                                     uint32_t cipherFlags, uint32_t compressFlags)
    : MessageSocket(key, keyBits, cipherFlags, compressFlags, true, kGameMaxPart), keys_(keys) {}

// The socket thread calls back into this object: it must stop before the
// object goes.
GameChannelSocket::~GameChannelSocket() { Close(); }

const uint8_t* GameChannelSocket::TableRow(int row) const {
  const uint8_t* bytes = keys_ ? keys_->Row(row) : nullptr;
  if (!bytes) LogPrintf("GameChannelSocket: the packet key table has no row %d", row);
  return bytes;
}

bool GameChannelSocket::SetCodec(const uint8_t* key, int keyBits, uint32_t cipherFlags, uint32_t compressFlags) {
  if (!key) {
    key = TableRow(kDefaultKeyRow);
    keyBits = kKeyBits;
  }
  return MessageSocket::SetCodec(key, keyBits, cipherFlags, compressFlags);
}

bool GameChannelSocket::SelectPacketKey(int row, uint32_t cipherFlags, uint32_t compressFlags) {
  const uint8_t* key = TableRow(row);
  // The base is called for a missing row too, so the previous key does not stay in use under the
  // new flags.
  MessageSocket::SetCodec(key, kKeyBits, cipherFlags, compressFlags);
  return key != nullptr;
}
