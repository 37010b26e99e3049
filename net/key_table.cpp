#include "net/key_table.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

PacketKeyTable::~PacketKeyTable() { Wipe(); }

void PacketKeyTable::Wipe() {
  OPENSSL_cleanse(bytes_.data(), bytes_.size());
  loaded_ = false;
}

const uint8_t* PacketKeyTable::Row(int row) const {
  if (!loaded_ || row < 0 || static_cast<size_t>(row) >= kKeyRowCount) return nullptr;
  return bytes_.data() + static_cast<size_t>(row) * kKeyRowSize;
}

bool PacketKeyTable::Load(const std::string& nativePath, std::string* error) {
  Wipe();
  auto refuse = [&](const std::string& why) {
    if (error) *error = "packet key file " + (nativePath.empty() ? std::string("(no path)") : nativePath) + ": " + why;
    Wipe();
    return false;
  };
  if (nativePath.empty()) return refuse("no path is set");
  int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return refuse(std::string("cannot be opened (") + std::strerror(errno) + ")");
  struct stat st{};
  // Checked on the opened file itself, so what is read is what was checked.
  if (fstat(fd, &st) != 0) {
    ::close(fd);
    return refuse("cannot be examined");
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return refuse("is not a regular file");
  }
  if (st.st_mode & (S_IRGRP | S_IROTH)) {
    ::close(fd);
    return refuse("is readable by other users (allow the owner only, mode 0600)");
  }
  if (st.st_size != static_cast<off_t>(kKeyTableSize)) {
    ::close(fd);
    return refuse("holds " + std::to_string(st.st_size) + " bytes, not " +
                  std::to_string(kKeyTableSize));
  }
  size_t got = 0;
  while (got < kKeyTableSize) {
    ssize_t n = ::read(fd, bytes_.data() + got, kKeyTableSize - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  uint8_t extra;
  bool longer = got == kKeyTableSize && ::read(fd, &extra, 1) > 0;
  ::close(fd);
  if (got != kKeyTableSize || longer) return refuse("changed size while being read");
  loaded_ = true;
  return true;
}
