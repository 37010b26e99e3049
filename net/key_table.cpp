/*
 * Keeps the key rows in one buffer that Row exposes only after a successful Load.
 */
#include "net/key_table.h"

#include <openssl/crypto.h>

#include "platform/files.h"

PacketKeyTable::~PacketKeyTable() { Wipe(); }

void PacketKeyTable::Wipe() {
  // Unlike a plain memset, this clearing is not optimised away.
  OPENSSL_cleanse(bytes_.data(), bytes_.size());
  loaded_ = false;
}

const uint8_t* PacketKeyTable::Row(int row) const {
  if (!loaded_ || row < 0 || static_cast<size_t>(row) >= kKeyRowCount) return nullptr;
  // Row 2 starts at byte 2 * 128 = 256.
  return bytes_.data() + static_cast<size_t>(row) * kKeyRowSize;
}

bool PacketKeyTable::Load(const std::string& nativePath, std::string* error) {
  // Wiping first means a failed reload also loses the earlier keys.
  Wipe();
  std::string why;
  if (!plat::ReadSecretFile(nativePath, bytes_.data(), bytes_.size(), &why)) {
    if (error) *error = "packet key file " + (nativePath.empty() ? std::string("(no path)") : nativePath) + ": " + why;
    Wipe();
    return false;
  }
  loaded_ = true;
  return true;
}
