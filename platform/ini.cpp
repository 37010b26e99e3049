/*
 * Keeps a settings file as a list of classified lines, so that edits touch single entries and the
 * rest is written back as read. Parsing tags each line as section, key or other; lookups find a
 * header first and then scan up to the next header, taking the first match when names repeat. The
 * one-call functions at the end keep nothing between calls: each resolves the path, takes the
 * shared lock, loads the file afresh and runs one query or change on it.
 */
#include "platform/ini.h"

#include <mutex>

#include "platform/files.h"
#include "platform/text.h"

namespace plat {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// ASCII case folding that leaves the second byte of a GBK character alone.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    // A GBK second byte can fall in the ASCII letter range, so 0x41 and 0x61 there mean different
    // characters. Both bytes must therefore match exactly, and the pair is skipped as a unit.
    if (IsGbkLead(x) && i + 1 < a.size()) {
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Expects a line classified as a key, which guarantees the '='. The first '=' splits, so "a=b=c"
// gives "b=c".
std::string_view ValueOf(std::string_view line) {
  size_t eq = line.find('=');
  std::string_view v = Trim(line.substr(eq + 1));
  // The length test keeps a lone quote from counting as its own partner. One pair is removed and
  // blanks inside it survive: `" x "` gives " x " with its blanks.
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return v;
}

// One lock for every read-modify-write of an ini file in this process.
std::mutex g_fileLock;

}  // namespace

int ParseIniInt(std::string_view value) {
  size_t i = 0;
  while (i < value.size() && IsBlank(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  // Unsigned arithmetic makes overflow well defined: "4294967295" ends as -1, and "4294967296" as
  // 0.
  uint32_t v = 0;  // wraps like the system's 32-bit conversion
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) v = v * 10u + static_cast<uint32_t>(value[i] - '0');
  // Negation is modulo 2^32 too, so "-5" becomes 4294967291 and converts to -5.
  if (negative) v = 0u - v;
  return static_cast<int>(v);
}

IniFile::Line IniFile::Classify(std::string text) {
  Line line;
  std::string_view t = Trim(text);
  if (!t.empty() && t.front() == '[') {
    size_t close = t.find(']');
    line.kind = Kind::kSection;
    // The name starts at index 1, so its length is close - 1: in "[ab]" close is 3 and two
    // characters are taken. Without a ']' the rest of the line is the name.
    line.name = std::string(Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1)));
  } else if (!t.empty() && t.front() != ';') {
    size_t eq = t.find('=');
    // A line without '=' stays kOther: lookups pass over it, but it is still written back.
    if (eq != std::string_view::npos) {
      line.kind = Kind::kKey;
      line.name = std::string(Trim(t.substr(0, eq)));
    }
  }
  // The move comes last because t is a view into text; the names were copied out before it.
  line.text = std::move(text);
  return line;
}

void IniFile::Parse(std::string_view text) {
  lines_.clear();
  bom_ = text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF";
  if (bom_) text.remove_prefix(3);
  size_t firstNl = text.find('\n');
  // The first newline decides the ending for the whole text. A text with no newline gets "\r\n".
  eol_ = (firstNl != std::string_view::npos && (firstNl == 0 || text[firstNl - 1] != '\r')) ? "\n" : "\r\n";
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    std::string_view raw = text.substr(at, end - at);
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    lines_.push_back(Classify(std::string(raw)));
    // A newline at the very end adds no empty line: "a\n" gives one line, "a\n\n" gives two.
    at = nl == std::string_view::npos ? text.size() : nl + 1;
  }
}

bool IniFile::Load(const std::string& nativePath) {
  auto bytes = ReadFileBytes(nativePath, kMaxFileBytes);
  if (!bytes) {
    lines_.clear();
    bom_ = false;
    return false;
  }
  Parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  return true;
}

std::string IniFile::Serialize() const {
  std::string out = bom_ ? "\xEF\xBB\xBF" : "";
  for (const Line& l : lines_) {
    out += l.text;
    // The last line gets an ending as well, even if the parsed text had none.
    out += eol_;
  }
  return out;
}

bool IniFile::Save(const std::string& nativePath) const {
  std::string text = Serialize();
  return WriteFileAtomic(nativePath, text.data(), text.size());
}

size_t IniFile::FindSection(std::string_view section) const {
  std::string_view want = Trim(section);
  for (size_t i = 0; i < lines_.size(); ++i)
    if (lines_[i].kind == Kind::kSection && SameName(lines_[i].name, want)) return i;
  return std::string::npos;
}

// With no later header the section runs to the end of the list. Nested sections do not exist, so
// the next header of whatever name ends this one.
size_t IniFile::SectionEnd(size_t header) const {
  size_t i = header + 1;
  while (i < lines_.size() && lines_[i].kind != Kind::kSection) ++i;
  return i;
}

size_t IniFile::FindKey(size_t header, std::string_view key) const {
  std::string_view want = Trim(key);
  for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i)
    if (lines_[i].kind == Kind::kKey && SameName(lines_[i].name, want)) return i;
  return std::string::npos;
}

// Keys that stand before the first header belong to no section and are not found here. A key with
// an empty value gives an empty string, which differs from nullopt.
std::optional<std::string> IniFile::Find(std::string_view section, std::string_view key) const {
  size_t header = FindSection(section);
  if (header == std::string::npos) return std::nullopt;
  size_t k = FindKey(header, key);
  if (k == std::string::npos) return std::nullopt;
  return std::string(ValueOf(lines_[k].text));
}

std::string IniFile::GetString(std::string_view section, std::string_view key, std::string_view def) const {
  if (auto v = Find(section, key)) return *v;
  // The system drops trailing blanks of the default.
  while (!def.empty() && IsBlank(def.back())) def.remove_suffix(1);
  return std::string(def);
}

int IniFile::GetInt(std::string_view section, std::string_view key, int def) const {
  auto v = Find(section, key);
  // Text without digits is not treated as missing: "abc" gives 0, while "" gives def.
  if (!v || v->empty()) return def;
  return ParseIniInt(*v);
}

void IniFile::SetString(std::string_view section, std::string_view key, std::string_view value) {
  std::string keyName(Trim(key));
  size_t header = FindSection(section);
  if (header == std::string::npos) {
    // A blank line sets the new section apart, unless the text is empty or already ends in one.
    if (!lines_.empty() && !Trim(lines_.back().text).empty()) lines_.push_back(Classify(""));
    lines_.push_back(Classify("[" + std::string(Trim(section)) + "]"));
    lines_.push_back(Classify(keyName + "=" + std::string(value)));
    return;
  }
  size_t k = FindKey(header, key);
  if (k != std::string::npos) {
    // The key keeps the spelling it has in the file, but blanks around it and the old quotes go: "
    // Key = 1" set to 2 becomes "Key=2".
    lines_[k] = Classify(lines_[k].name + "=" + std::string(value));
    return;
  }
  // After the section's last non-blank line.
  size_t at = SectionEnd(header);
  while (at > header + 1 && Trim(lines_[at - 1].text).empty()) --at;
  // Blank lines before the next header stay below the new key. With the header at 0, a key at 1, a
  // blank at 2 and the next header at 3, at drops from 3 to 2.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Classify(keyName + "=" + std::string(value)));
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
  size_t header = FindSection(section);
  if (header == std::string::npos) return false;
  size_t k = FindKey(header, key);
  if (k == std::string::npos) return false;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(k));
  return true;
}

bool IniFile::DeleteSection(std::string_view section) {
  size_t header = FindSection(section);
  if (header == std::string::npos) return false;
  size_t end = SectionEnd(header);
  // The range includes the header and excludes the next one, so comments and blank lines within
  // the section go too.
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header), lines_.begin() + static_cast<std::ptrdiff_t>(end));
  return true;
}

std::vector<std::string> IniFile::SectionNames() const {
  std::vector<std::string> out;
  for (const Line& l : lines_)
    if (l.kind == Kind::kSection) out.push_back(l.name);
  return out;
}

std::vector<std::string> IniFile::KeyNames(std::string_view section) const {
  std::vector<std::string> out;
  size_t header = FindSection(section);
  if (header == std::string::npos) return out;
  for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i)
    if (lines_[i].kind == Kind::kKey) out.push_back(lines_[i].name);
  return out;
}

std::string ResolveProgramPath(std::string_view path) {
  std::string native = NativePath(path);
  if (!native.empty() && native.front() == '/') return native;
  // ProgramPath receives the path as given, not the converted copy, which served only to test for
  // a leading '/'.
  return ProgramPath(path);
}

namespace {
// Call with g_fileLock held. Load's result is ignored because a missing file counts as an empty
// one.
IniFile LoadLocked(const std::string& native) {
  IniFile ini;
  ini.Load(native);
  return ini;
}

// Answers a question about the file as it is now.
template <typename Query>
auto QueryFile(std::string_view path, Query query) {
  std::string native = ResolveProgramPath(path);
  std::lock_guard<std::mutex> g(g_fileLock);
  return query(LoadLocked(native));
}

// The lock spans load, change and save; otherwise two threads could load the same contents and the
// later save would drop the other's edit. The mutex is not recursive, so change must not call the
// one-call functions. It returns false when there is nothing to write.
template <typename Change>
bool ModifyFile(std::string_view path, Change change) {
  std::string native = ResolveProgramPath(path);
  std::lock_guard<std::mutex> g(g_fileLock);
  IniFile ini = LoadLocked(native);
  if (!change(ini)) return true;  // nothing to change is no failure
  return ini.Save(native);
}
}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    std::string_view path) {
  return QueryFile(path, [&](const IniFile& ini) { return ini.GetString(section, key, def); });
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int def, std::string_view path) {
  return QueryFile(path, [&](const IniFile& ini) { return ini.GetInt(section, key, def); });
}

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               std::string_view path) {
  return ModifyFile(path, [&](IniFile& ini) {
    ini.SetString(section, key, value);
    return true;
  });
}

bool WritePrivateProfileStrings(std::string_view section,
                                const std::vector<std::pair<std::string, std::string>>& keyValues,
                                std::string_view path) {
  return ModifyFile(path, [&](IniFile& ini) {
    // Pairs are applied in order, so a key listed twice ends with its last value. An empty list
    // leaves the file unwritten and reports success.
    for (const auto& [key, value] : keyValues) ini.SetString(section, key, value);
    return !keyValues.empty();
  });
}

bool DeletePrivateProfileKey(std::string_view section, std::string_view key, std::string_view path) {
  // Deleting a key that is not there returns true without rewriting the file.
  return ModifyFile(path, [&](IniFile& ini) { return ini.DeleteKey(section, key); });
}

bool DeletePrivateProfileSection(std::string_view section, std::string_view path) {
  return ModifyFile(path, [&](IniFile& ini) { return ini.DeleteSection(section); });
}

std::vector<std::string> GetPrivateProfileSectionNames(std::string_view path) {
  return QueryFile(path, [](const IniFile& ini) { return ini.SectionNames(); });
}

std::vector<std::string> GetPrivateProfileKeys(std::string_view section, std::string_view path) {
  return QueryFile(path, [&](const IniFile& ini) { return ini.KeyNames(section); });
}

}  // namespace plat
