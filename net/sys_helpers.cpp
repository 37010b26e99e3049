/*
 * Wraps the platform's string, file, random, address and socket calls for the communication code.
 * The helpers are independent but for two chains: a random id is made from random bytes turned
 * into hexadecimal text, and the connection probe first asks for the operating-system flags. Those
 * flags are the one value kept between calls, in an atomic.
 */
#include "net/sys_helpers.h"

#include <arpa/inet.h>
#include <glob.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <uuid/uuid.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace {
constexpr size_t kMaxPath = 259;
constexpr size_t kMaxHost = 127;
// 0 means not read yet, so a real value must not be 0.
std::atomic<uint32_t> g_osFlags{0};
}  // namespace

void CopyString(char* dst, const char* src, int n) {
  if (!dst || !src) return;
  if (n == -1) {
    std::strcpy(dst, src);
    return;
  }
  // A negative n other than -1 copies nothing, as does 0.
  if (n > 0) std::strncpy(dst, src, static_cast<size_t>(n));
}

std::string SplitPathParts(std::string_view path, int flags) {
  path = path.substr(0, std::min(path.size(), kMaxPath));
  std::string_view drive, folder, name, ext;
  if (path.size() >= 2 && path[1] == ':') {
    drive = path.substr(0, 2);
    path.remove_prefix(2);
  }
  // The folder is cut off before the dot is sought, so the dot in "a.b/c" does not start an
  // extension.
  size_t sep = path.find_last_of("\\/");
  if (sep != std::string_view::npos) {
    folder = path.substr(0, sep + 1);
    path.remove_prefix(sep + 1);
  }
  size_t dot = path.rfind('.');
  // Without a dot, npos makes the whole rest the name; ".cfg" gives an empty name and the
  // extension ".cfg".
  name = path.substr(0, dot);
  if (dot != std::string_view::npos) ext = path.substr(dot);
  std::string out;
  if (flags & kPathDrive) out += drive;
  if (flags & kPathFolder) out += folder;
  if (flags & kPathName) out += name;
  if (flags & kPathExtension) out += ext;
  return out;
}

bool PathExists(std::string_view path, bool wantFolder) {
  std::string native = plat::NativePath(path);
  if (native.empty()) return false;
  glob_t g{};
  bool found = false;
  if (glob(native.c_str(), GLOB_NOSORT, nullptr, &g) == 0 && g.gl_pathc > 0) {
    struct stat st{};
    // stat follows links, so a link to a folder counts as a folder and a dangling link as not
    // found.
    if (stat(g.gl_pathv[0], &st) == 0)
      found = wantFolder ? S_ISDIR(st.st_mode) : !S_ISDIR(st.st_mode);
  }
  globfree(&g);
  return found;
}

std::string GetModuleDir() { return plat::ProgramDir(); }

void BytesToHex(const uint8_t* bytes, int count, std::string& text) {
  static const char kDigits[] = "0123456789abcdef";
  for (int i = 0; i < count; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0xF];
  }
}

bool RandomBytes(uint8_t* out, int count) {
  // Each UUID gives 16 bytes and the last may be cut: a count of 20 takes 16, then 4.
  for (int done = 0; done < count; done += 16) {
    uuid_t id;
    uuid_generate_random(id);
    std::memcpy(out + done, id, std::min(16, count - done));
  }
  return true;
}

bool MakeRandomHexId(std::string& text) {
  if (!text.empty()) return false;
  uint8_t bytes[32];
  RandomBytes(bytes, sizeof(bytes));
  std::string hex;
  BytesToHex(bytes, sizeof(bytes), hex);
  // Two digits per byte, so the 30 kept come from the first 15 bytes.
  text = hex.substr(0, 30);
  return true;
}

bool ResolveAddress(std::string_view host, uint16_t port, sockaddr_in* address) {
  std::memset(address, 0, sizeof(*address));
  address->sin_family = AF_INET;
  address->sin_port = htons(port);
  std::string name(host.substr(0, std::min(host.size(), kMaxHost)));
  if (name.empty()) {
    address->sin_addr.s_addr = htonl(INADDR_ANY);
    return true;
  }
  if (inet_pton(AF_INET, name.c_str(), &address->sin_addr) == 1) return true;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found) {
    errno = EINVAL;
    return false;
  }
  // The AF_INET hint makes this cast valid; the address must be copied out before the list is
  // freed.
  address->sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
  freeaddrinfo(found);
  return true;
}

bool GetOsVersionFlags(uint32_t* out) {
  uint32_t kept = g_osFlags.load();
  // Threads that meet here on first use store the same value, so no lock is needed. A failed uname
  // stores nothing, and the next call tries again.
  if (kept == 0) {
    utsname u{};
    if (uname(&u) != 0) {
      if (out) *out = 0;
      return false;
    }
    kept = kOsLinux;
    g_osFlags.store(kept);
  }
  if (out) *out = kept;
  return true;
}

int GetConnectSeconds(int socket) {
  if (socket == 0 || socket == -1) return -1;
  uint32_t flags = 0;
  // 1 differs from -1, so IsSocketConnected reports a socket that cannot be probed as connected.
  if (!GetOsVersionFlags(&flags) || flags < 16) return 1;
  tcp_info info{};
  socklen_t size = sizeof(info);
  if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0) return -1;
  // Established, or closed by the peer with our side still able to send.
  if (info.tcpi_state == TCP_ESTABLISHED || info.tcpi_state == TCP_CLOSE_WAIT) return 0;
  return -1;
}
