#include "platform/open_link.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/text.h"

namespace plat {
namespace {

std::mutex g_lock;
LinkLauncher g_launcher;

// Most characters of a refused link's host that go into the log.
constexpr size_t kLoggedHost = 64;

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (!dir.empty() && dir[0] == '/') {
      std::string candidate = dir + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    start = end + 1;
  }
  return {};
}

bool DefaultLauncher(const std::string& program, const std::vector<std::string>& args) {
  // Without a desktop (tests, headless runs) there is nothing to open on.
  if (IsHeadless()) {
    Diagnostic("link not opened: no desktop");
    return false;
  }
  std::string opener = FindOnPath(program);
  if (opener.empty()) {
    Diagnostic("cannot open link: %s not found", program.c_str());
    return false;
  }
  return StartProcess(opener, args) != 0;
}

// What of a refused text goes into the log: its scheme and host only. The
// path, the query and any user name or password can carry a signed address
// or a session's secrets.
std::string LoggedPart(const std::string& text) {
  size_t colon = text.find(':');
  // (One letter before the colon is a drive, not a scheme.)
  bool scheme = colon != std::string::npos && colon >= 2 && colon <= 16;
  for (size_t i = 0; scheme && i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    scheme = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
             (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
  }
  if (!scheme) return "(" + std::to_string(text.size()) + " bytes without a scheme)";
  std::string out = text.substr(0, colon) + ":";
  size_t at = colon + 1;
  if (text.compare(at, 2, "//") != 0) return out + "...";
  at += 2;
  size_t end = text.find_first_of("/?#\\", at);
  if (end == std::string::npos) end = text.size();
  // A user name and password before the host stay out.
  size_t user = text.rfind('@', end);
  if (user != std::string::npos && user >= at) at = user + 1;
  out += "//";
  for (size_t i = at; i < end && i - at < kLoggedHost; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    out += (c >= 0x20 && c < 0x7f && c != '"') ? static_cast<char>(c) : '?';
  }
  if (end - at > kLoggedHost || end < text.size()) out += "/...";
  return out;
}

bool Refuse(const std::string& text, const char* why) {
  Diagnostic("refused link \"%s\" (%s)", LoggedPart(text).c_str(), why);
  return false;
}

// Characters that have no place in an address written out (they are always
// percent-encoded) and that openers might read specially.
bool IsUnsafeUrlChar(unsigned char c) {
  switch (c) {
    case ' ': case '"': case '\'': case '<': case '>': case '\\':
    case '`': case '{': case '}': case '|': case '^':
      return true;
    default:
      return false;
  }
}

bool Launch(const std::string& argument) {
  LinkLauncher launcher;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    launcher = g_launcher;
  }
  if (!launcher) launcher = DefaultLauncher;
  return launcher("xdg-open", {argument});
}

}  // namespace

void SetLinkLauncher(LinkLauncher launcher) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_launcher = std::move(launcher);
}

bool OpenLink(const std::string& gbkUrl) {
  if (gbkUrl.empty()) return Refuse(gbkUrl, "empty");
  if (gbkUrl.size() > kMaxLinkLength) return Refuse(gbkUrl, "too long");
  for (unsigned char c : gbkUrl) {
    if (c < 0x20 || c == 0x7f) return Refuse(gbkUrl, "control character");
  }
  size_t schemeEnd = 0;
  if (StartsWithNoCase(gbkUrl, "http://")) {
    schemeEnd = 7;
  } else if (StartsWithNoCase(gbkUrl, "https://")) {
    schemeEnd = 8;
  }
  if (schemeEnd != 0) {
    if (schemeEnd >= gbkUrl.size() || gbkUrl[schemeEnd] == '/' || gbkUrl[schemeEnd] == '?' ||
        gbkUrl[schemeEnd] == '#') {
      return Refuse(gbkUrl, "no host");
    }
    for (unsigned char c : gbkUrl) {
      if (IsUnsafeUrlChar(c)) return Refuse(gbkUrl, "unsafe character");
    }
    return Launch(GbkToUtf8(gbkUrl));
  }
  // Not a web address: only an existing local folder is opened, always by
  // its absolute path so that it can never be read as an option.
  std::string native = NativePath(gbkUrl);
  if (native.empty() || !IsDirectory(native)) return Refuse(gbkUrl, "not a web address or folder");
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(native, ec);
  if (ec || absolute.empty()) return Refuse(gbkUrl, "folder path");
  return Launch(absolute.lexically_normal().string());
}

}  // namespace plat
