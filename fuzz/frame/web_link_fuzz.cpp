// The web views' host filter, white list and link schemes over any address:
// the first byte picks the input's use. An address the filter lets through
// must name a listed host, or one below it: any other answer stops the run.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 3) {
    case 0: {
      const std::string host = ExtractUrlHost(text);
      const bool allowed = IsUrlAllowedByList(text, kList);
      std::string head = text.substr(0, 11);
      for (char& c : head) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      const bool script = head == "javascript:";
      if (allowed && !script && !Plausible(host)) __builtin_trap();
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
      for (const std::string& h : DecipherWhiteList(*key, data + 1, size - 1))
        if (h.empty() || h.size() >= kWhiteListRecordSize) __builtin_trap();
      break;
    }
    default: {
      WebLink link(text, nullptr);
      const std::string http = link.GetHttpUrl();
      if (http.compare(0, 4, "http") != 0) __builtin_trap();
      (void)(link.IsOldLink() + link.IsNewLink() + link.IsBlank() + link.IsAppLink() + link.IsMemberClose());
      break;
    }
  }
  return 0;
}
