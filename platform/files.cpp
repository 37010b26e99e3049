/*
 * Maps the program's GBK paths to native UTF-8 ones, finds the folders they belong to, and reads
 * and writes whole files. ProgramDir is the writable side and ResourceDir the shipped one; both
 * are worked out on first use and then kept under g_dirLock. ResourcePath tries the shipped file
 * first and the program folder second. The functions that read, write and test files take native
 * paths as they are, so program paths go through NativePath, ProgramPath or ResourcePath first.
 */
#include "platform/files.h"

#include "platform/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace plat {
namespace {

std::mutex g_dirLock;
std::string g_programDir;
std::string g_resourceDir;

// The folder under a prefix that holds the installed program's resources.
constexpr const char* kInstalledDataDir = "/share/vonu";
// The folder whose presence marks a resource folder.
constexpr const char* kSkinsFolder = "skins";

bool WritableDir(const std::string& dir) {
  return !dir.empty() && access(dir.c_str(), W_OK | X_OK) == 0;
}

std::string ExeDir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  if (n <= 0) return {};
  // readlink adds no closing zero, so its count gives the length; "/opt/x/bin/vonu" then yields
  // "/opt/x/bin".
  std::string p(buf, n);
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

std::string WithSlash(std::string s) {
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

bool WriteAll(int fd, const void* data, size_t length) {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    // write may take only part of the data, so the loop goes on from where it stopped.
    ssize_t w = ::write(fd, p, length);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    length -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

std::string NativePath(std::string_view programPath) {
  // Converted before the slashes are turned: the second byte of a GBK character can be 0x5C, the
  // backslash, and the character would be torn apart.
  std::string out = GbkToUtf8(programPath);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

const std::string& ProgramDir() {
  std::lock_guard<std::mutex> g(g_dirLock);
  if (!g_programDir.empty()) return g_programDir;
  std::string dir;
  // VONU_HOME wins without a test for writing, and an empty value counts as unset. Next comes the
  // executable's folder if it can be written, then the user's data folder, which serves a program
  // installed read-only.
  if (const char* home = std::getenv("VONU_HOME"); home && *home) {
    dir = home;
  } else if (std::string exe = ExeDir(); WritableDir(exe)) {
    dir = exe;
  } else {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) {
      dir = std::string(xdg) + "/vonu";
    } else {
      const char* h = std::getenv("HOME");
      dir = std::string(h ? h : "/tmp") + "/.local/share/vonu";
    }
  }
  dir = WithSlash(dir);
  MakeDirectories(dir);
  g_programDir = dir;
  return g_programDir;
}

void ResetProgramDirForTest() {
  std::lock_guard<std::mutex> g(g_dirLock);
  g_programDir.clear();
}

std::string ProgramPath(std::string_view relative) {
  std::string rel = NativePath(relative);
  while (!rel.empty() && rel.front() == '/') rel.erase(0, 1);
  return ProgramDir() + rel;
}

std::string FindResourceDir(const std::string& exeDir) {
  std::string dir = exeDir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (dir.empty()) return "./";  // the executable could not be found: the current folder
  if (IsDirectory(dir + "/" + kSkinsFolder)) return WithSlash(dir);
  // "<prefix>/bin/vonu" keeps its resources in "<prefix>/share/vonu".
  const size_t slash = dir.rfind('/');
  if (slash != std::string::npos) {
    const std::string installed = dir.substr(0, slash) + kInstalledDataDir;
    if (IsDirectory(installed + "/" + kSkinsFolder)) return WithSlash(installed);
  }
  return WithSlash(dir);
}

const std::string& ResourceDir() {
  // The lock is not recursive, so nothing called while it is held may call ProgramDir or
  // ResourceDir.
  std::lock_guard<std::mutex> g(g_dirLock);
  if (g_resourceDir.empty()) g_resourceDir = FindResourceDir(ExeDir());
  return g_resourceDir;
}

void SetResourceDirForTest(const std::string& dir) {
  std::lock_guard<std::mutex> g(g_dirLock);
  g_resourceDir = dir.empty() ? std::string() : WithSlash(dir);
}

std::string ResourcePath(std::string_view programPath) {
  std::string native = NativePath(programPath);
  if (!native.empty() && native.front() == '/') return native;
  std::string shipped = ResourceDir() + native;
  // The second path is returned untested, so the caller must still expect it to be missing.
  return FileExists(shipped) ? shipped : ProgramDir() + native;
}

std::optional<std::vector<uint8_t>> ReadFileBytes(std::string_view path, uint64_t maxBytes) {
  std::string native(path);
  if (native.empty()) return std::nullopt;
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st{};
  // Checked on the open file, so the size belongs to the file being read. A larger one is refused,
  // not cut.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<uint64_t>(st.st_size) > maxBytes) {
    ::close(fd);
    return std::nullopt;
  }
  std::vector<uint8_t> data(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < data.size()) {
    ssize_t r = ::read(fd, data.data() + got, data.size() - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  ::close(fd);
  // A file that shrank meanwhile is a failure; an empty file gives an empty vector, not nullopt.
  if (got != data.size()) return std::nullopt;
  return data;
}

bool WriteFileBytes(std::string_view path, const void* data, size_t length) {
  std::string native(path);
  // The old content is gone from here on, so a failed write can leave a partial file;
  // WriteFileAtomic keeps the old one until the rename.
  int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, data, length);
  ok = (::close(fd) == 0) && ok;
  return ok;
}

bool WriteFileAtomic(std::string_view path, const void* data, size_t length) {
  static std::atomic<unsigned> serial{0};
  std::string native(path);
  // Beside the target, since rename works only within one file system; process id and serial keep
  // the names of concurrent writers apart.
  std::string tmp = native + ".tmp" + std::to_string(getpid()) + "." + std::to_string(serial++);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // Synced before the rename, so that the final name is not given to data still waiting to reach
  // the disk.
  bool ok = WriteAll(fd, data, length) && fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = std::rename(tmp.c_str(), native.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

bool ReadSecretFile(const std::string& nativePath, uint8_t* out, size_t size, std::string* error) {
  auto refuse = [&](const std::string& why) {
    if (error) *error = why;
    // Clears a partly filled buffer as well, so a false result comes with zeros only.
    std::memset(out, 0, size);
    return false;
  };
  if (nativePath.empty()) return refuse("no path is set");
  // O_NOFOLLOW refuses a link as the last part of the path, and O_NONBLOCK keeps a pipe from
  // hanging the open before fstat can refuse it.
  int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return refuse(std::string("cannot be opened (") + std::strerror(errno) + ")");
  struct stat st{};
  std::string why;
  if (fstat(fd, &st) != 0) {
    why = "cannot be examined";
  } else if (!S_ISREG(st.st_mode)) {
    why = "is not a regular file";
  } else if (st.st_mode & (S_IRGRP | S_IROTH)) {
    why = "is readable by other users (allow the owner only, mode 0600)";
  } else if (static_cast<uint64_t>(st.st_size) != size) {
    why = "holds " + std::to_string(st.st_size) + " bytes, not " + std::to_string(size);
  }
  if (!why.empty()) {
    ::close(fd);
    return refuse(why);
  }
  size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(fd, out + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  uint8_t extra;
  // Asking for one byte more shows a file that grew after fstat.
  bool longer = got == size && ::read(fd, &extra, 1) > 0;
  ::close(fd);
  if (got != size || longer) return refuse("changed size while being read");
  return true;
}

bool FileExists(std::string_view path) {
  struct stat st{};
  return stat(std::string(path).c_str(), &st) == 0;
}

bool IsDirectory(std::string_view path) {
  struct stat st{};
  return stat(std::string(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectories(std::string_view path) {
  std::string native(path);
  if (native.empty()) return false;
  // "/a/b" makes "/a" and then "/a/b"; starting at 1 skips the root slash. EEXIST may also mean a
  // plain file, which the closing IsDirectory turns down.
  for (size_t i = 1; i <= native.size(); ++i) {
    if (i == native.size() || native[i] == '/') {
      std::string prefix = native.substr(0, i);
      if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  return IsDirectory(path);
}

int64_t FileSize(std::string_view path) {
  struct stat st{};
  if (stat(std::string(path).c_str(), &st) != 0) return -1;
  return st.st_size;
}

}  // namespace plat
