/*
 * Carries out clicked links and decides which of them leave with the user's sign. Handle sorts a
 * link by its prefix: old and new links are posted to their control's window and run later by
 * RunPosted and Execute, while app links become messages to the hall frame. The list functions
 * decrypt the allowed hosts with a key and match a URL's host against them. The services pointer
 * and the shared key serve the whole process.
 */
#include "frame/web_link.h"

#include <openssl/crypto.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/core/engine_log.h"
#include "frame/hall_client.h"
#include "frame/hall_records.h"
#include "frame/platform_helpers.h"
#include "frame/web_view.h"
#include "net/message_codec.h"
#include "platform/files.h"
#include "platform/open_link.h"
#include "platform/text.h"
#include "platform/window_registry.h"

namespace {

// Not owned: whoever sets it keeps the object alive until the pointer is replaced.
WebLinkServices* g_services = nullptr;

const char* const kWebKeyFileVariable = "VONU_WEB_KEY_FILE";

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string s) {
  for (char& c : s) c = Lower(c);
  return s;
}

bool IsLabelChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

bool Listed(const std::vector<std::string>& list, const std::string& name) {
  for (const std::string& h : list)
    if (h == name) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------

int32_t HallWebLinkServices::GetUserId() const { return hall_ ? hall_->CommandLine().userId : 0; }
int32_t HallWebLinkServices::GetRoomId() const { return hall_ ? hall_->CommandLine().roomId : 0; }
// Without a hall the table and chair are -1, since 0 is a real chair; the user and room ids fall
// back to 0.
int32_t HallWebLinkServices::GetTableNo() const { return hall_ ? hall_->CommandLine().tableNumber : -1; }
int32_t HallWebLinkServices::GetChairNo() const { return hall_ ? hall_->CommandLine().chair : -1; }

// No hall counts as standalone, so Execute leaves the link unsigned.
bool HallWebLinkServices::IsStandalone() const { return !hall_ || hall_->IsStandalone(); }

bool HallWebLinkServices::PostToHallFrame(uint32_t message, int64_t wParam, int64_t lParam) {
  return hall_ && hall_->PostToHallFrame(message, wParam, lParam);
}

void HallWebLinkServices::OpenUrl(const std::string& url, int signFlag) {
  plat::OpenLink(BuildSignedUrl(url, signFlag));
}

std::string HallWebLinkServices::BuildSignedUrl(const std::string& url, int signFlag) {
  if (!hall_) return url;
  return hall_->BuildSignedUrl(url, signFlag != 0);
}

void SetWebLinkServices(WebLinkServices* services) { g_services = services; }
WebLinkServices* GetWebLinkServices() { return g_services; }

// ---------------------------------------------------------------------------

namespace {
std::mutex g_keyLock;
WebListKey* g_sharedKey = nullptr;
bool g_sharedTried = false;
}  // namespace

WebListKey::~WebListKey() { OPENSSL_cleanse(block_.data(), block_.size()); }

std::string WebListKey::KeyFilePath() {
  if (const char* p = std::getenv(kWebKeyFileVariable); p && *p) return p;
  return plat::NativePath(GetHallRoot() + "web.key");
}

bool WebListKey::Load(const std::string& nativePath, std::string* error) {
  std::string why;
  // loaded_ follows the latest read, so a failed reload also makes a key that was loaded before
  // unusable.
  loaded_ = plat::ReadSecretFile(nativePath, block_.data(), block_.size(), &why);
  if (!loaded_ && error) *error = "web list key file " + nativePath + ": " + why;
  return loaded_;
}

void WebListKey::Set(const std::array<uint8_t, kWebKeyBlockSize>& block) {
  block_ = block;
  loaded_ = true;
}

const WebListKey* WebListKey::Shared() {
  std::lock_guard<std::mutex> hold(g_keyLock);
  if (!g_sharedKey && !g_sharedTried) {
    // Set before the read, so the file is tried once and its failure logged once. The key object
    // is kept even then: callers must test Loaded(), not just the pointer.
    g_sharedTried = true;
    auto* key = new WebListKey();
    std::string error;
    if (!key->Load(KeyFilePath(), &error))
      WriteDailyLog("web views: no white-list key (%s); filtered pages are refused", error.c_str());
    g_sharedKey = key;
  }
  return g_sharedKey;
}

// Deletes the current key, so pointers obtained from Shared earlier become invalid. With a null
// block the next Shared call reads the key file again.
void WebListKey::SetSharedForTest(const std::array<uint8_t, kWebKeyBlockSize>* block) {
  std::lock_guard<std::mutex> hold(g_keyLock);
  delete g_sharedKey;
  g_sharedKey = nullptr;
  g_sharedTried = false;
  if (block) {
    g_sharedKey = new WebListKey();
    g_sharedKey->Set(*block);
    g_sharedTried = true;
  }
}

// Each record is decrypted on its own and holds one zero-padded host. A trailing piece shorter
// than a record is ignored, and a record that fails to decrypt ends the loop with the hosts found
// so far.
std::vector<std::string> DecipherWhiteList(const WebListKey& key, const uint8_t* data, size_t length) {
  std::vector<std::string> hosts;
  if (!key.Loaded() || !data) return hosts;
  AesEcbCipher cipher;
  for (size_t at = 0; at + kWhiteListRecordSize <= length; at += kWhiteListRecordSize) {
    uint8_t plain[kWhiteListRecordSize + 1] = {};
    if (!cipher.Decrypt(key.Key(), 128, data + at, kWhiteListRecordSize, plain, kWhiteListRecordSize)) break;
    plain[kWhiteListRecordSize] = 0;
    std::string host(reinterpret_cast<const char*>(plain), strnlen(reinterpret_cast<const char*>(plain),
                                                                     kWhiteListRecordSize));
    OPENSSL_cleanse(plain, sizeof(plain));
    // Lower case here matches what ExtractUrlHost returns, because the list comparison is exact.
    if (!host.empty()) hosts.push_back(LowerAscii(host));
  }
  return hosts;
}

std::vector<uint8_t> EncipherWhiteList(const WebListKey& key, const std::vector<std::string>& hosts) {
  std::vector<uint8_t> out;
  if (!key.Loaded()) return out;
  AesEcbCipher cipher;
  for (const std::string& h : hosts) {
    uint8_t plain[kWhiteListRecordSize] = {};
    // A longer name is cut to leave at least one zero byte at the end of the record.
    std::memcpy(plain, h.data(), std::min(h.size(), kWhiteListRecordSize - 1));
    uint8_t sealed[kWhiteListRecordSize + 16] = {};
    size_t produced = 0;
    if (!cipher.Transform(key.Key(), 128, plain, kWhiteListRecordSize, sealed, &produced,
                          kStageAes | kStageEncode))
      return {};
    out.insert(out.end(), sealed, sealed + kWhiteListRecordSize);
  }
  return out;
}

std::string ExtractUrlHost(const std::string& url) {
  size_t start = 0;
  if (plat::StartsWithNoCase(url, "http://")) {
    start = 7;
  } else if (plat::StartsWithNoCase(url, "https://")) {
    start = 8;
  } else {
    // Another scheme ("ftp://", "file://") names no web host.
    size_t scheme = url.find("://");
    if (scheme != std::string::npos && url.find_first_of("/?#\\") >= scheme) return {};
  }
  size_t end = url.find_first_of("/?#\\", start);
  std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // User information only stands after a web scheme. Without one, text
  // before an '@' is no user name ("vbscript:...@host" runs its scheme), so
  // it stays in the host and no list can hold it.
  size_t at = authority.rfind('@');
  if (at != std::string::npos && start > 0) authority.erase(0, at + 1);
  return LowerAscii(authority);
}

// Tries the full host, then the host without its first label, then its last two labels.
// "a.b.c.d.e" is looked up as itself, "b.c.d.e" and "d.e", but not as "c.d.e". The port stays on
// in each lookup, so "b.c:80" needs an entry that ends in ":80".
bool IsHostListed(const std::string& host, const std::vector<std::string>& list) {
  if (host.empty() || list.empty()) return false;
  // Letters, digits and '-' in non-empty labels, then an optional ":port".
  size_t colon = host.find(':');
  std::string name = host.substr(0, colon);
  if (colon != std::string::npos) {
    std::string port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    for (char c : port)
      if (c < '0' || c > '9') return false;
  }
  if (name.empty() || name.front() == '.' || name.back() == '.' || name.find("..") != std::string::npos)
    return false;
  // Capitals fail here too, so the host must already be in lower case.
  for (char c : name)
    if (c != '.' && !IsLabelChar(c)) return false;

  if (Listed(list, host)) return true;
  size_t firstDot = host.find('.');
  if (firstDot == std::string::npos) return false;
  if (Listed(list, host.substr(firstDot + 1))) return true;
  size_t last = name.rfind('.');
  // The part after the only dot was tried just above. Past this line another dot stands before the
  // last one, so the search below finds it.
  if (last == firstDot) return false;  // one dot only
  size_t secondLast = name.rfind('.', last - 1);
  return Listed(list, host.substr(secondLast + 1));
}

bool IsUrlAllowedByList(const std::string& url, const std::vector<std::string>& list) {
  if (plat::StartsWithNoCase(url, "javascript:")) return true;
  return IsHostListed(ExtractUrlHost(url), list);
}

// ---------------------------------------------------------------------------

WebLink::WebLink(std::string url, CWebLinkCtrl* control)
    : url_(std::move(url)), controlWindow_(control ? control->GetWindow() : 0) {}

int WebLink::IsOldLink() const { return plat::StartsWithNoCase(url_, "brlold:") ? 1 : 0; }
int WebLink::IsNewLink() const { return plat::StartsWithNoCase(url_, "brlnew:") ? 1 : 0; }
int WebLink::IsBlank() const { return plat::EqualsNoCase(url_, "about:blank") ? 1 : 0; }
int WebLink::IsHttp() const { return plat::StartsWithNoCase(url_, "http:") ? 1 : 0; }
int WebLink::IsAppLink() const { return plat::StartsWithNoCase(url_, "brlapp:") ? 1 : 0; }

bool WebLink::IsApp(const char* name) const {
  return plat::EqualsNoCase(url_, plat::FormatText("%s//%s/", "brlapp:", name));
}
int WebLink::IsChangeClothing() const { return IsApp("changeclothing") ? 1 : 0; }
int WebLink::IsBecomeMember() const { return IsApp("becomemember") ? 1 : 0; }
int WebLink::IsMemberClose() const { return IsApp("memberclose") ? 1 : 0; }

// Swaps whatever stands before the first colon for "http", so "brlnew:" turns into "http:" and the
// rest is untouched.
std::string WebLink::GetHttpUrl() const {
  size_t colon = url_.find(':');
  if (colon == std::string::npos) return "http";
  return "http" + url_.substr(colon);
}

// The link stores the window handle, not the control pointer, and looks the control up at each
// use, because a posted link may run after its control has gone.
CWebLinkCtrl* WebLink::GetControl() const {
  if (!controlWindow_) return nullptr;
  return static_cast<CWebLinkCtrl*>(plat::GetWindowUserData(controlWindow_));
}

// A control's own services win, even when they are null; the process-wide ones serve only links
// without a control.
WebLinkServices* WebLink::Services() const {
  if (CWebLinkCtrl* c = GetControl()) return c->GetServices();
  return GetWebLinkServices();
}

// On success the message owns the link, which must therefore come from new; on false the caller
// still owns it. Both RunPosted and the callback given here delete the link, so only one of them
// may run for a given message.
bool WebLink::PostTo(uint32_t window, WebLink* link) {
  if (!link || !window) return false;
  bool ok = plat::PostMessage(window, WM_WEB_LINK, reinterpret_cast<intptr_t>(link), 0,
                              [](const plat::Message& m) { delete reinterpret_cast<WebLink*>(m.wparam); });
  if (ok) link->posted_ = true;
  return ok;
}

// Takes ownership from the message: the link is gone when this returns.
void WebLink::RunPosted(intptr_t wparam) {
  WebLink* link = reinterpret_cast<WebLink*>(wparam);
  if (!link) return;
  link->Execute();
  delete link;
}

// Returns 1 when the link was dealt with here and 0 when the caller should treat it as an ordinary
// one. After an old or new link is posted, the object belongs to the message. A failed post still
// returns 1, so the click goes no further.
int WebLink::Handle() {
  if (IsOldLink() || IsNewLink()) {
    if (!PostTo(controlWindow_, this)) WriteDailyLog("WebLink: the control of a clicked link is gone");
    return 1;
  }
  if (!IsAppLink()) return 0;
  WebLinkServices* app = Services();
  if (IsChangeClothing()) {
    if (app) app->PostToHallFrame(HALL_FRAME_CHANGE_CLOTHING, app->GetUserId(), 0);
    return 1;
  }
  if (IsBecomeMember()) {
    if (app) app->PostToHallFrame(HALL_FRAME_BECOME_MEMBER, app->GetUserId(), 0);
    return 1;
  }
  // A member-close link sends no message; the 1 just reports it as handled. Unknown app names give
  // 0.
  return IsMemberClose();
}

int WebLink::Execute() {
  std::string url = GetHttpUrl();
  WebLinkServices* app = Services();
  CWebLinkCtrl* control = GetControl();
  // The sign goes only to hosts of the white list.
  int sign = 0;
  if (app && !app->IsStandalone()) {
    // The check takes the http form, as that is the address that will be opened. A link whose
    // control is gone has no list to ask and stays unsigned.
    if (control && control->IsUrlAllowed(url)) {
      sign = 1;
    } else {
      WriteDailyLog("WebLink: a link to a host outside the white list goes out unsigned");
    }
  }
  if (IsNewLink()) {
    // A new link goes out through the services, which add the sign themselves; an old link is
    // signed first and then loaded in its own control. An old link without a control opens
    // nothing.
    if (app) app->OpenUrl(url, sign);
  } else if (IsOldLink() && control) {
    std::string target = app ? app->BuildSignedUrl(url, sign) : url;
    control->NavigateWithPost(target, 0, {}, {}, nullptr, 0);
  }
  return 1;
}
