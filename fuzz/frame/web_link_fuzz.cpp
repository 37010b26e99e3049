// The web views' host filter, white list and link schemes over any address:
// the first byte picks the input's use. An address the filter lets through
// must name a listed host, or one below it, and as a browser reads it: a web
// address ("http://", "https://") or one without a scheme that starts with
// that host. Any other answer stops the run.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/web_link.h"

namespace {

const std::vector<std::string> kList = {"example.com", "pay.example.net:8443"};

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// A host passes only as a listed name or a name below one.
bool Plausible(const std::string& host) {
  for (const std::string& h : kList)
    if (host == h || EndsWith(host, "." + h)) return true;
  return false;
}

// The application's side of the links: a hall's user, whose posts are
// counted and whose pages never open.
class QuietServices : public WebLinkServices {
 public:
  int32_t GetUserId() const override { return 4711; }
  int32_t GetRoomId() const override { return 0; }
  int32_t GetTableNo() const override { return -1; }
  int32_t GetChairNo() const override { return -1; }
  bool IsStandalone() const override { return false; }
  bool PostToHallFrame(uint32_t, int64_t, int64_t) override {
    ++posts;
    return true;
  }
  void OpenUrl(const std::string&, int) override {}
  std::string BuildSignedUrl(const std::string& url, int) override { return url; }
  int posts = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0: {
      const std::string host = ExtractUrlHost(text);
      const bool allowed = IsUrlAllowedByList(text, kList);
      std::string lower = text;
      for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      const bool script = lower.compare(0, 11, "javascript:") == 0;
      const bool web = lower.compare(0, 7, "http://") == 0 || lower.compare(0, 8, "https://") == 0;
      if (allowed && !script && !Plausible(host)) __builtin_trap();
      // Without a web scheme nothing may stand before the host: "x:y@host"
      // is the address of scheme "x", whatever follows its '@'.
      if (allowed && !script && !web && lower.compare(0, host.size(), host) != 0) __builtin_trap();
      break;
    }
    case 1: {
      static WebListKey* key = [] {
        auto* k = new WebListKey();
        std::array<uint8_t, kWebKeyBlockSize> block{};
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i);
        k->Set(block);
        return k;
      }();
      // Each host is the text of one record up to its first zero (the whole
      // record when it holds none), lower-cased.
      for (const std::string& h : DecipherWhiteList(*key, data + 1, size - 1)) {
        if (h.empty() || h.size() > kWhiteListRecordSize || h.find('\0') != std::string::npos) __builtin_trap();
        for (char c : h)
          if (c >= 'A' && c <= 'Z') __builtin_trap();
      }
      break;
    }
    default: {
      WebLink link(text, nullptr);
      const std::string http = link.GetHttpUrl();
      if (http.compare(0, 4, "http") != 0) __builtin_trap();
      (void)(link.IsOldLink() + link.IsNewLink() + link.IsBlank() + link.IsAppLink() + link.IsMemberClose());
      // The hall's actions of an app link (old and new links are posted to
      // their control, which a fuzz run has not).
      static QuietServices services;
      SetWebLinkServices(&services);
      if (link.IsAppLink()) (void)link.Handle();
      break;
    }
  }
  return 0;
}
