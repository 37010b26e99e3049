// The key files on any contents: the packet key table, the hall-link key and
// the web-list key, each read from a private file of the fuzz bytes. A file
// is taken only when it has exactly its size, and a refusal never quotes
// the bytes.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "frame/hall_records.h"
#include "frame/web_link.h"
#include "fuzz/inputs/fuzz_support.h"
#include "net/key_table.h"

namespace {

// In memory when the system has a memory file system: a disk file that is
// truncated and rewritten for every input is flushed at every close.
std::string KeyPath() {
  static std::string path = [] {
    std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm"
                                                      : (std::getenv("VONU_HOME") ? std::getenv("VONU_HOME") : "/tmp");
    return dir + "/vonu-fuzz-key-" + std::to_string(getpid());
  }();
  return path;
}

bool WritePrivate(const std::string& path, const uint8_t* data, size_t size) {
  ::unlink(path.c_str());
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::write(fd, data, size) == static_cast<ssize_t>(size);
  ::close(fd);
  return ok;
}

// A refusal names the file, never its bytes (a run of 8 of them, looked for
// in the text without the file's name).
void CheckQuiet(std::string error, const uint8_t* data, size_t size) {
  for (size_t at = error.find(KeyPath()); at != std::string::npos; at = error.find(KeyPath()))
    error.erase(at, KeyPath().size());
  if (size < 8) return;
  for (size_t at = 0; at + 8 <= size && at < 64; at += 8) {
    const std::string run(reinterpret_cast<const char*>(data + at), 8);
    bool printable = true;
    for (char c : run) printable = printable && c >= 0x21 && c < 0x7f;
    if (printable && error.find(run) != std::string::npos) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = KeyPath();
  if (!WritePrivate(path, data, size)) return 0;
  static const bool cleanUp = (std::atexit([] { ::unlink(KeyPath().c_str()); }), true);
  (void)cleanUp;
  {
    PacketKeyTable table;
    std::string error;
    const bool ok = table.Load(path, &error);
    if (ok != (size == kKeyTableSize) || ok != table.Loaded()) std::abort();
    if (ok) {
      for (int row = 0; row < static_cast<int>(kKeyRowCount); ++row)
        fuzzsupport::Touch(table.Row(row), kKeyRowSize);
      if (table.Row(static_cast<int>(kKeyRowCount)) || table.Row(-1)) std::abort();
    } else {
      CheckQuiet(error, data, size);
    }
  }
  {
    HallLinkKey key;
    std::string error;
    const bool ok = key.Load(path, &error);
    if (ok != (size == kHallKeyBlockSize) || ok != key.Loaded()) std::abort();
    if (ok) fuzzsupport::Touch(key.Key(), kHallKeyBlockSize);
    else CheckQuiet(error, data, size);
  }
  {
    WebListKey key;
    std::string error;
    const bool ok = key.Load(path, &error);
    if (ok != (size == kWebKeyBlockSize) || ok != key.Loaded()) std::abort();
    if (ok) fuzzsupport::Touch(key.Key(), kWebKeyBlockSize);
    else CheckQuiet(error, data, size);
  }
  return 0;
}
