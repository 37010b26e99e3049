/*
 * Reads the key table into a local buffer first, so a failed read sets the reason and leaves the
 * caller's table unchanged.
 */
#include "tools/tableserver/ts_key_file.h"

#include "platform/files.h"

namespace tsv {

bool ReadKeyFile(const std::string& path, Bytes* table, std::string* why) {
  Bytes b(kKeyFileSize, '\0');
  std::string reason;
  if (!plat::ReadSecretFile(path, reinterpret_cast<uint8_t*>(b.data()), b.size(), &reason)) {
    *why = "key file '" + path + "' " + reason;
    return false;
  }
  *table = std::move(b);
  return true;
}

}  // namespace tsv
