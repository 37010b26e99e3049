#pragma once
// The message socket of the game channel: a CRC-32 on every frame, parts of
// at most 4000 bytes, and the cipher key taken from the packet key table.
#include "net/key_table.h"
#include "net/message_socket.h"

class GameChannelSocket : public MessageSocket {
 public:
  static constexpr size_t kGameMaxPart = 4000;

  // keys: the packet key table (configuration, not owned; may be null until
  // SetKeyTable). key null: row 0 of the table.
  GameChannelSocket(const PacketKeyTable* keys, const uint8_t* key, int keyBits, uint32_t cipherFlags,
                    uint32_t compressFlags);
  ~GameChannelSocket() override;

  void SetKeyTable(const PacketKeyTable* keys) { keys_ = keys; }
  const PacketKeyTable* KeyTable() const { return keys_; }

  // As the base, except that a null key selects row 0 of the table with
  // 128 key bits.
  bool SetCodec(const uint8_t* key, int keyBits, uint32_t cipherFlags, uint32_t compressFlags) override;
  // Key = the table's row, 128 bits, and the two stage flags. False (the
  // key left empty, logged) when the table has no such row.
  virtual bool SelectPacketKey(int row, uint32_t cipherFlags, uint32_t compressFlags);

 private:
  const uint8_t* TableRow(int row) const;
  const PacketKeyTable* keys_;
};
