/*
 * Keeps the one installed PanelServices pointer and decides what a clicked chat link may do.
 * DecideChatLink turns a local path into a normalised native one and compares it with each program
 * folder; other text counts as an address, whose host sets the signing flag. It opens nothing
 * itself. The pointer is not owned here, so it must be removed before its object is destroyed.
 */
#include "panels/panel_services.h"

#include <filesystem>
#include <system_error>

#include "engine/core/engine_log.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

PanelServices* g_services = nullptr;

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Lexically normal, then with symbolic links resolved for the part of the
// path that exists; no trailing separator.
std::string Normalise(const std::string& native) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path p = fs::path(native).lexically_normal();
  fs::path resolved = fs::weakly_canonical(p, ec);
  // On an error the lexical form stands, so the result can still be compared.
  if (!ec) p = resolved;
  std::string out = p.string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace

PanelServices* GetPanelServices() { return g_services; }
void SetPanelServices(PanelServices* services) { g_services = services; }

bool IsLocalLinkPath(std::string_view address) {
  if (address.size() >= 3 && address[1] == ':' && address[2] == '\\') return true;
  return !address.empty() && address[0] == '/';
}

std::string NativeLinkPath(std::string_view address) {
  if (!IsLocalLinkPath(address) || address.find('\0') != std::string_view::npos) return {};
  std::string_view rest = address;
  if (address[0] != '/') {
    // IsLocalLinkPath does not look at the first character, so "1:\x" is stopped here.
    if (!IsDriveLetter(address[0])) return {};
    rest = address.substr(2);  // keeps the leading separator
  }
  const std::string native = plat::NativePath(rest);
  if (native.empty() || native[0] != '/') return {};
  return Normalise(native);
}

bool PathInsideFolder(const std::string& nativePath, const std::string& folder) {
  if (nativePath.empty() || folder.empty()) return false;
  const std::string base = Normalise(folder);
  if (base == "/") return true;
  if (nativePath.size() <= base.size()) return false;
  // The separator must follow too: for "/opt/game", "/opt/gamedata/a" is outside, as is the folder
  // itself. nativePath is compared as it comes, so pass NativeLinkPath's result.
  return nativePath.compare(0, base.size(), base) == 0 && nativePath[base.size()] == '/';
}

ChatLinkDecision DecideChatLink(std::string_view address, const PanelServices* services) {
  ChatLinkDecision d;
  if (!services || address.empty()) return d;
  if (IsLocalLinkPath(address)) {
    const std::string native = NativeLinkPath(address);
    if (!native.empty()) {
      for (const std::string& folder : services->GetProgramFolders()) {
        if (PathInsideFolder(native, folder)) {
          d.kind = ChatLinkDecision::kOpenLocal;
          // The resolved path that was compared, not the link's text.
          d.nativePath = native;
          return d;
        }
      }
    }
    WriteRunLog("chat link: a local path outside the program's folders is not opened (%s)",
                plat::GbkToUtf8(address.substr(0, 200)).c_str());
    return d;
  }
  d.kind = ChatLinkDecision::kOpenAddress;
  d.signFlag = services->IsListedHost(std::string(address)) ? 1 : 0;
  return d;
}
