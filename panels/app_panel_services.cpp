/*
 * Connects the panels to what lies outside them: addresses go to the application, local paths to
 * the desktop's link opener, and the host check answers from the advert host list on disk.
 */
#include "panels/app_panel_services.h"

#include "engine/core/engine_log.h"
#include "frame/game_frame_app.h"
#include "frame/platform_helpers.h"
#include "frame/web_link.h"
#include "platform/files.h"
#include "platform/open_link.h"
#include "platform/text.h"

namespace {
// As many records as the web views read.
constexpr size_t kMaxListBytes = 1000 * kWhiteListRecordSize;
}  // namespace

void AppPanelServices::OpenUrl(const std::string& address, int signFlag) { app_.OpenUrl(address, signFlag); }

// A step that fails, from an address without a host to a list that cannot be read, answers false.
// The file is read again on every call, so a changed list counts from the next check.
bool AppPanelServices::IsListedHost(const std::string& address) const {
  const std::string host = ExtractUrlHost(address);
  if (host.empty()) return false;
  const WebListKey* key = WebListKey::Shared();
  if (!key || !key->Loaded()) return false;
  const auto bytes = plat::ReadFileBytes(plat::NativePath(GetAdvertDomainFile()), kMaxListBytes);
  if (!bytes) return false;
  return IsHostListed(host, DecipherWhiteList(*key, bytes->data(), bytes->size()));
}

std::vector<std::string> AppPanelServices::GetProgramFolders() const { return {plat::ProgramDir()}; }

bool AppPanelServices::OpenLocalPath(const std::string& nativePath) {
  // The opener takes program (GBK) paths.
  return plat::OpenLink(plat::Utf8ToGbk(nativePath));
}
