/*
 * Splits GBK paths into name and extension and builds the text that resource keys are made from.
 * ResourceFileNameStart and ExtensionDot step over two-byte characters, and the other functions
 * cut the path at the offsets they return. ResourceKeyText joins the pieces: "img/Hero.PNG" gives
 * "Hero.imge", so files of one name and category share a key.
 */
#include "engine/media/resource_name.h"

#include <array>

#include "platform/text.h"

namespace {

struct CategoryRow {
  const char* category;
  std::array<const char*, 14> extensions;  // null-terminated list
};

// Category spellings become part of the key text, so changing one changes the keys of its files.
// The first row fills its array: 13 extensions and the null.
const CategoryRow kCategories[] = {
    {".imge",
     {".pps", ".bmp", ".png", ".gif", ".jpg", ".jpeg", ".ico", ".tga", ".tif", ".mng", ".pcx",
      ".wbmp", ".wmf", nullptr}},
    {".sound", {".mp3", ".wav", ".mid", ".ogg", ".sound", nullptr}},
    {".text", {".txt", ".doc", nullptr}},
    {".ini", {".ini", ".cvi", nullptr}},
    {".vedio", {".avi", ".rm", ".rmvb", ".mpeg", nullptr}},
    {".script", {".cvs", ".lua", nullptr}},
    {".flash", {".swf", ".flv", nullptr}},
    {".http", {".htm", ".html", ".asp", ".aspx", ".jsp", ".php", ".cgi", nullptr}},
};

// Offset of the extension's dot inside the file-name part, or npos.
size_t ExtensionDot(std::string_view path) {
  size_t start = ResourceFileNameStart(path);
  size_t dot = std::string_view::npos;
  for (size_t i = start; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (plat::IsGbkLead(c) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    // The last dot wins: "a.b.png" gives 3.
    if (c == '.') dot = i;
  }
  return dot;
}

}  // namespace

size_t ResourceFileNameStart(std::string_view path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    if (plat::IsGbkLead(c) && i + 1 < path.size()) {
      ++i;
      continue;
    }
    // A colon counts as well, so "c:a.png" starts at 2. A path ending in a separator gives its
    // full length, hence an empty name.
    if (c == '\\' || c == '/' || c == ':') start = i + 1;
  }
  return start;
}

std::string ResourceFileExtension(std::string_view path) {
  size_t dot = ExtensionDot(path);
  if (dot == std::string_view::npos) return {};
  std::string ext(path.substr(dot));
  for (size_t i = 0; i < ext.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(ext[i]);
    if (plat::IsGbkLead(c)) {
      // A second byte can have the value of an ASCII capital, and lower-casing it would turn the
      // character into another one.
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      ext[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
  return ext;
}

std::string ResourceFileName(std::string_view path) {
  size_t start = ResourceFileNameStart(path);
  size_t dot = ExtensionDot(path);
  // For ".png" the dot is also the start, so the name is empty.
  size_t end = dot == std::string_view::npos ? path.size() : dot;
  return std::string(path.substr(start, end - start));
}

bool GetResourceCategory(std::string& name, std::string_view extension) {
  for (const CategoryRow& row : kCategories) {
    for (const char* ext : row.extensions) {
      if (!ext) break;
      // The comparison is exact, so the extension must already be lower case.
      if (extension == ext) {
        name += row.category;
        return true;
      }
    }
  }
  name += extension;
  return false;
}

std::string ResourceKeyText(std::string_view path, std::string_view alias) {
  std::string text = alias.empty() ? ResourceFileName(path) : std::string(alias);
  GetResourceCategory(text, ResourceFileExtension(path));
  return text;
}
