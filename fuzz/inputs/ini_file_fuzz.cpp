// Settings files on any text: read, looked up by every name it holds,
// changed and written out; what is written reads back to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  plat::IniFile ini;
  ini.Parse(text);
  volatile size_t sink = 0;
  for (const std::string& section : ini.SectionNames()) {
    for (const std::string& key : ini.KeyNames(section)) {
      sink = sink + ini.GetString(section, key, "").size() + static_cast<size_t>(ini.GetInt(section, key, 7));
      if (!ini.Find(section, key)) std::abort();
    }
  }
  // A change of one key and a round trip through the text.
  ini.SetString("Fuzz", "Key", "value");
  std::string out = ini.Serialize();
  plat::IniFile again;
  again.Parse(out);
  if (again.GetString("Fuzz", "Key", "") != "value") std::abort();
  for (const std::string& section : ini.SectionNames())
    for (const std::string& key : ini.KeyNames(section))
      if (ini.Find(section, key) != again.Find(section, key)) std::abort();
  if (!ini.SectionNames().empty()) {
    std::string first = ini.SectionNames().front();
    ini.DeleteSection(first);
  }
  sink = sink + ini.Serialize().size() + static_cast<size_t>(plat::ParseIniInt(text));
  return 0;
}
