#include "tools/tableserver/ts_key_file.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace tsv {

bool ReadKeyFile(const std::string& path, Bytes* table, std::string* why) {
  struct stat st{};
  if (path.empty() || stat(path.c_str(), &st) != 0) {
    *why = "key file '" + path + "' not found";
    return false;
  }
  if (!S_ISREG(st.st_mode) || st.st_size != static_cast<off_t>(kKeyFileSize)) {
    *why = "key file '" + path + "' must be a file of exactly 512 bytes";
    return false;
  }
  if (st.st_mode & 044) {
    *why = "key file '" + path + "' is readable by other users";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  Bytes b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() != kKeyFileSize) {
    *why = "key file '" + path + "' could not be read whole";
    return false;
  }
  *table = std::move(b);
  return true;
}

}  // namespace tsv
