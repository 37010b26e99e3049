#pragma once
// In-page links of the platform's own schemes, the host filter of the web
// views and their white list.
//
//   "brlold:"  the page itself follows the web address, signed for the hall
//   "brlnew:"  the desktop's browser opens the web address, signed
//   "brlapp:"  an action of the hall ("changeclothing", "becomemember") or
//              of the page's dialog ("memberclose")
//
// A link to a host outside the white list is never signed: the player's
// sign goes only to the platform's own pages.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "net/player_identity.h"

class CWebLinkCtrl;
class HallClient;

// A clicked platform link for a web control or its dialog: wParam is a
// heap WebLink that the receiver executes and deletes.
constexpr uint32_t WM_WEB_LINK = 0x85B9;

// What the links need of the application; the user is the one identity's.
class WebLinkServices : public virtual PlayerIdentity {
 public:
  virtual ~WebLinkServices() = default;
  // Started without a hall: nothing is signed.
  virtual bool IsStandalone() const = 0;
  // Posts to the hall's window of class "GameHallFrame"; false without one.
  virtual bool PostToHallFrame(uint32_t message, int64_t wParam, int64_t lParam) = 0;
  // Opens the page in the desktop's browser, signed when signFlag is set.
  virtual void OpenUrl(const std::string& url, int signFlag) = 0;
  // The address with "uid=..&sign=.." appended when signFlag is set.
  virtual std::string BuildSignedUrl(const std::string& url, int signFlag) = 0;
};

// The services over the hall link: the sign comes from the hall, pages open
// through the link opener.
class HallWebLinkServices : public WebLinkServices {
 public:
  explicit HallWebLinkServices(HallClient* hall) : hall_(hall) {}
  // The hall command line's place.
  int32_t GetUserId() const override;
  int32_t GetRoomId() const override;
  int32_t GetTableNo() const override;
  int32_t GetChairNo() const override;
  bool IsStandalone() const override;
  bool PostToHallFrame(uint32_t message, int64_t wParam, int64_t lParam) override;
  void OpenUrl(const std::string& url, int signFlag) override;
  std::string BuildSignedUrl(const std::string& url, int signFlag) override;

 private:
  HallClient* hall_;
};

// The services the links use when their control names none (may be null).
void SetWebLinkServices(WebLinkServices* services);
WebLinkServices* GetWebLinkServices();

// ---------------------------------------------------------------------------
// White list and host filter.

constexpr size_t kWebKeyBlockSize = 128;
constexpr size_t kWhiteListRecordSize = 64;

// The key block of the white list's records (its first 16 bytes are the
// AES-128 key). Configuration: read from a private file that only its owner
// may read, never logged or shown.
class WebListKey {
 public:
  WebListKey() = default;
  ~WebListKey();
  WebListKey(const WebListKey&) = delete;
  WebListKey& operator=(const WebListKey&) = delete;
  // $VONU_WEB_KEY_FILE when set, else "web.key" in the hall's folder.
  static std::string KeyFilePath();
  bool Load(const std::string& nativePath, std::string* error);
  void Set(const std::array<uint8_t, kWebKeyBlockSize>& block);
  bool Loaded() const { return loaded_; }
  const uint8_t* Key() const { return block_.data(); }
  // The program's key, loaded from KeyFilePath() on first use (a failure is
  // logged once, without the bytes); tests set their own.
  static const WebListKey* Shared();
  static void SetSharedForTest(const std::array<uint8_t, kWebKeyBlockSize>* block);

 private:
  std::array<uint8_t, kWebKeyBlockSize> block_{};
  bool loaded_ = false;
};

// Deciphers 64-byte records into lower-case host names (a trailing partial
// record is ignored, as is an empty name).
std::vector<std::string> DecipherWhiteList(const WebListKey& key, const uint8_t* data, size_t length);
// The file bytes of a list (for the tools and tests that make one).
std::vector<uint8_t> EncipherWhiteList(const WebListKey& key, const std::vector<std::string>& hosts);

// The host a web address names, lower-cased, with its port: the scheme
// "http://" or "https://" (any case) is dropped, the authority ends at the
// first of "/?#\", user information before its last '@' is dropped after
// a web scheme (without one the '@' stays, and the host is refused). Empty
// when there is no host or the address has another scheme ("x://").
std::string ExtractUrlHost(const std::string& url);
// Whether a host (as ExtractUrlHost gives it) passes the list: listed
// itself, or its part after the first '.', or (two dots or more) its last two
// labels. Hosts with empty labels or characters other than letters, digits,
// '-', '.' and a ':' port are refused.
bool IsHostListed(const std::string& host, const std::vector<std::string>& list);
// The whole filter: "javascript:" addresses pass; otherwise the host must be
// listed (an empty list refuses everything).
bool IsUrlAllowedByList(const std::string& url, const std::vector<std::string>& list);

// ---------------------------------------------------------------------------

class WebLink {
 public:
  // control: the control that received the click (may be null).
  WebLink(std::string url, CWebLinkCtrl* control);
  virtual ~WebLink() = default;

  virtual int IsOldLink() const;
  virtual int IsNewLink() const;
  virtual int IsBlank() const;
  virtual int IsHttp() const;
  virtual int IsAppLink() const;
  // 1 for a platform link (it was acted on or posted), 0 otherwise.
  virtual int Handle();
  // Runs a posted old or new link; 1.
  virtual int Execute();
  // "http" followed by the address from its first ':' on.
  virtual std::string GetHttpUrl() const;

  int IsChangeClothing() const;
  int IsBecomeMember() const;
  int IsMemberClose() const;

  const std::string& GetUrl() const { return url_; }
  // The control, or null once it is gone.
  CWebLinkCtrl* GetControl() const;
  // Handle posted the link: its queue owns it now.
  bool WasPosted() const { return posted_; }
  // Posts the link to a window (wParam is the link); true when the queue
  // took it (and owns it from then on).
  static bool PostTo(uint32_t window, WebLink* link);
  // What a receiver of WM_WEB_LINK does: execute and delete.
  static void RunPosted(intptr_t wparam);

 protected:
  WebLinkServices* Services() const;

 private:
  bool IsApp(const char* name) const;
  std::string url_;
  uint32_t controlWindow_ = 0;
  bool posted_ = false;
};
