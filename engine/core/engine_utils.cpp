/*
 * Handles paths, whole files and short texts, with GBK as the text encoding. Path functions work
 * on the program path, and ResolveProgramPath turns it into a native one just before a file is
 * touched. NameStart and LowerCaseAscii step over both bytes of a GBK character, because the
 * second can have the value of a backslash or a letter. Apart from the program folder, worked out
 * once and kept, nothing is held between calls.
 */
#include "engine/core/engine_utils.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "engine/core/engine_log.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/msgbox.h"
#include "platform/sdl_window.h"
#include "platform/text.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Where the file name of a path starts.
size_t NameStart(std::string_view path) {
  // Walked from the front: the second byte of a GBK character may be 0x5C.
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (plat::IsGbkLead(static_cast<unsigned char>(path[i])) && i + 1 < path.size()) ++i;
    else if (IsSeparator(path[i])) start = i + 1;
  }
  return start;
}

// Splits the file name of a path into stem and extension (with its dot).
void SplitName(std::string_view path, std::string_view* stem, std::string_view* ext) {
  std::string_view name = path.substr(NameStart(path));
  // A plain byte search is enough here, as the second byte of a GBK character is never as low as a
  // dot. The last dot counts, so "a.b.txt" splits into "a.b" and ".txt".
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    *stem = name;
    *ext = {};
  } else {
    *stem = name.substr(0, dot);
    *ext = name.substr(dot);
  }
}

std::string Backslashed(std::string_view path) {
  std::string p(path);
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

}  // namespace

void ShowLastError(const std::string& what) {
  // Read before anything else, since the calls below may change errno.
  int err = errno;
  std::string reason = plat::Utf8ToGbk(std::strerror(err));
  char text[400];
  std::snprintf(text, sizeof(text), "%s 由于以下错误而失败: %s", what.c_str(), reason.c_str());
  // snprintf may have cut the text at 399 bytes in the middle of a character, so a broken half is
  // removed.
  std::string shown(text, plat::GbkCutLength(text, std::strlen(text)));
  plat::ShowMessageBox(shown, "错误", plat::kMbOk | plat::kMbIconError);
}

const std::string& GetExeDirectory() {
  static const std::string dir = Backslashed(plat::Utf8ToGbk(plat::ProgramDir()));
  return dir;
}

std::string MakeExePath(std::string_view name) { return GetExeDirectory() + std::string(name); }

std::unique_ptr<uint8_t[]> ReadWholeFile(std::string_view path, size_t* length) {
  if (length) *length = 0;
  if (path.empty()) return nullptr;
  std::string shown = Backslashed(path);
  auto bytes = plat::ReadFileBytes(plat::ResolveProgramPath(shown), kMaxWholeFile);
  if (!bytes) {
    WriteDailyLog("文件%s 打开失败!", shown.c_str());
    return nullptr;
  }
  // The extra byte means that an empty file still gives a block, holding just the zero, so nullptr
  // always stands for failure.
  std::unique_ptr<uint8_t[]> block(new uint8_t[bytes->size() + 1]);
  if (!bytes->empty()) std::memcpy(block.get(), bytes->data(), bytes->size());
  block[bytes->size()] = 0;
  if (length) *length = bytes->size();
  return block;
}

int WriteWholeFile(std::string_view path, const void* data, size_t length) {
  if (path.empty() || (!data && length)) return 0;
  bool ok = plat::WriteFileBytes(plat::ResolveProgramPath(Backslashed(path)), data, length);
  return ok && length > 0 ? 1 : 0;
}

void LowerCaseAscii(std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (plat::IsGbkLead(c)) {
      ++i;  // the second byte of a two-byte character stays
    } else if (c >= 'A' && c <= 'Z') {
      text[i] = static_cast<char>(c - 'A' + 'a');
    }
  }
}

std::string GetFileExtension(std::string_view path) {
  std::string_view stem, ext;
  SplitName(path, &stem, &ext);
  std::string out(ext);
  LowerCaseAscii(out);
  return out;
}

std::string GetFileName(std::string_view path) {
  std::string_view stem, ext;
  SplitName(path, &stem, &ext);
  return std::string(stem);
}

// "dir\Map.TXT" gives "Map.txt": the stem keeps its case and the extension does not.
std::string GetFileTitle(std::string_view path) { return GetFileName(path) + GetFileExtension(path); }

int FileExists(std::string_view path) {
  if (path.empty()) return 0;
  return plat::FileExists(plat::ResolveProgramPath(path)) ? 1 : 0;
}

int ExeFileExists(std::string_view name) { return FileExists(MakeExePath(name)); }

// For "C:\a\b" the prefixes are "C:\a" and "C:\a\b", parents first, because mkdir makes one level
// at a time. In a relative path such as "a\b" the skipped first part is "a", which must exist
// already.
int CreateDirectoryChain(std::string_view path, int create) {
  // One backslash for every run of separators.
  std::string p;
  for (char c : path) {
    if (IsSeparator(c)) {
      if (p.empty() || p.back() != '\\') p += '\\';
    } else {
      p += c;
    }
  }
  // Every backslash except a trailing one ends a prefix; the first prefix
  // (the drive, or the empty root of an absolute path) is not tested.
  std::vector<std::string> prefixes;
  bool first = true;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '\\') continue;
    if (first) {
      first = false;
      continue;
    }
    prefixes.push_back(p.substr(0, i));
  }
  if (first) return 1;  // a single part: nothing to do
  // back() needs a non-empty p, which holds here because at least one backslash was seen.
  if (p.back() != '\\') prefixes.push_back(p);
  for (const std::string& prefix : prefixes) {
    if (FileExists(prefix)) continue;
    if (!create) return 0;
    std::string native = plat::ResolveProgramPath(prefix);
    // EEXIST is accepted because the folder may have appeared since the test above. After another
    // error the parents made so far stay on disk.
    if (::mkdir(native.c_str(), 0755) != 0 && errno != EEXIST) {
      plat::ShowMessageBox("Build   Directory" + prefix + "   Fail!", "", plat::kMbOk);
      return 0;
    }
  }
  return 1;
}

int TextToInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // Held at 2147483648 so that a long run of digits cannot overflow v. That is one above
    // INT_MAX, which "-2147483648" needs; without a minus sign the clamp below brings it down to
    // INT_MAX.
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return static_cast<int>(v);
}

// Quotes between the outer two stay: "a" and "b" gives a" and "b without the outer pair.
std::string StripQuotes(std::string_view text) {
  size_t first = text.find('"');
  size_t last = text.rfind('"');
  if (first == std::string_view::npos || first == last) return std::string(text);
  return std::string(text.substr(first + 1, last - first - 1));
}

// Other numbers are not reduced to 1, so "7" gives 7; lower-case "true" has no digits and gives 0.
int TypedValue::AsBool() const {
  if (text == "TRUE") return 1;
  if (text == "FALSE") return 0;
  return AsInt();
}

namespace {
template <typename Add>
void CutAtCommas(std::string_view text, Add add) {
  if (text.empty()) return;
  size_t from = 0;
  // "a,,b," yields "a", an empty piece and "b"; the comma at the end adds no further empty piece.
  for (size_t comma = text.find(','); comma != std::string_view::npos; comma = text.find(',', from)) {
    add(text.substr(from, comma - from));
    from = comma + 1;
  }
  if (from < text.size()) add(text.substr(from));
}
}  // namespace

// The list is not cleared first, so the returned size counts entries it held before the call.
int SplitCommaList(std::string_view text, std::vector<std::string>& list) {
  CutAtCommas(text, [&](std::string_view piece) { list.emplace_back(piece); });
  return static_cast<int>(list.size());
}

int SplitCommaValues(std::string_view text, std::vector<TypedValue>& list) {
  CutAtCommas(text, [&](std::string_view piece) { list.push_back(TypedValue{std::string(piece), 5, 0}); });
  return static_cast<int>(list.size());
}

std::string FormatDuration(uint32_t ms) {
  char buf[32];
  // Fractions of a second are dropped: 3599999 gives "59:59", and 3661000 gives "01:01:01".
  if (ms <= 3600000u) {
    std::snprintf(buf, sizeof(buf), "%02u:%02u", ms / 60000u, ms / 1000u % 60u);
  } else {
    std::snprintf(buf, sizeof(buf), "%02u:%02u:%02u", ms / 3600000u, ms / 60000u % 60u, ms / 1000u % 60u);
  }
  return buf;
}

void TruncateText(const char* source, char* target, size_t n) {
  if (!target || n == 0) return;
  if (!source) source = "";
  size_t len = std::strlen(source);
  if (len < n) {
    std::memcpy(target, source, len + 1);
    return;
  }
  // This case must be split off, since n - 4 is unsigned and would wrap round for n below 4.
  if (n < 5) {
    // Too small for the dots: the longest whole-character prefix.
    size_t keep = plat::GbkCutLength(std::string_view(source, len), n - 1);
    std::memcpy(target, source, keep);
    target[keep] = 0;
    return;
  }
  // Steps by whole characters until at least n - 4 bytes are covered; k ends at n - 4, or one past
  // it when a two-byte character straddles that point. The result always fills n - 1 bytes: for n
  // = 10, "abcdefghij" becomes "abcdefg..".
  const unsigned char* s = reinterpret_cast<const unsigned char*>(source);
  size_t k = 0;
  while (k < n - 4) k += plat::IsGbkLead(s[k]) ? 2 : 1;
  std::memcpy(target, source, k);
  if (k > n - 4) {
    target[n - 3] = '.';
    target[n - 2] = '.';
    target[n - 1] = 0;
    return;
  }
  target[n - 4] = source[n - 4];
  if (!plat::IsGbkLead(s[n - 4])) {
    target[n - 3] = '.';
    target[n - 2] = '.';
    target[n - 1] = 0;
  } else {
    // A two-byte character takes the place of the first dot, so the text ends with a single dot
    // here.
    target[n - 3] = source[n - 3];
    target[n - 2] = '.';
    target[n - 1] = 0;
  }
}

void FlashMainWindow() { plat::FlashWindowOnce(plat::MainWindow()); }
