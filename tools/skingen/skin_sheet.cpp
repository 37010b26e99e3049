/*
 * Turns sheet text into a list of entries and reads typed options back out of them. ParseSheet
 * takes one line at a time, splits it into fields, checks kind and size, and stores the remaining
 * key=value fields as strings. A bad line adds one message and is dropped whole, while later lines
 * are still parsed. Option values are not checked here: the typed getters convert them on request
 * and return the caller's fallback when a number is malformed.
 */
#include "tools/skingen/skin_sheet.h"

#include <cstdlib>

namespace skin {

namespace {

// A kind added here is accepted by ParseSheet, and it must carry a size unless KindHasSize
// excludes it.
const char* const kKinds[] = {"picture", "button", "animation", "frame", "pattern", "icon", "glyphs", "sound",
                              "text", "tiles", "cursor"};

// Splits at blanks, keeping double-quoted runs (quotes removed) together.
bool SplitFields(const std::string& line, std::vector<std::string>& out) {
  std::string cur;
  // any records that a field has begun even if it holds no characters, so a quoted empty string
  // yields an empty field while a run of blanks yields none.
  bool quoted = false, any = false;
  for (char ch : line) {
    if (ch == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (ch == ' ' || ch == '\t')) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += ch;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return !quoted;
}

bool ParseSize(const std::string& text, int& w, int& h) {
  const size_t x = text.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
  char* end = nullptr;
  const long a = std::strtol(text.c_str(), &end, 10);
  // The first number must end exactly at the x and the second at the end of the text, so 16x16px
  // is refused.
  if (end != text.c_str() + x) return false;
  const long b = std::strtol(text.c_str() + x + 1, &end, 10);
  if (*end != 0) return false;
  // The range is checked while the values are still long, before they are narrowed to int. w and h
  // are written only on success.
  if (a < 1 || b < 1 || a > 4096 || b > 4096) return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}

}  // namespace

std::string SheetEntry::Option(const std::string& key, const std::string& fallback) const {
  auto it = options.find(key);
  return it == options.end() ? fallback : it->second;
}

int SheetEntry::IntOption(const std::string& key, int fallback) const {
  auto it = options.find(key);
  if (it == options.end()) return fallback;
  char* end = nullptr;
  const long v = std::strtol(it->second.c_str(), &end, 10);
  // The whole value must be a number: 12px gives the fallback, not 12. Empty text needs its own
  // test because strtol then also stops at the terminator.
  return end && *end == 0 && !it->second.empty() ? static_cast<int>(v) : fallback;
}

double SheetEntry::RealOption(const std::string& key, double fallback) const {
  auto it = options.find(key);
  if (it == options.end()) return fallback;
  char* end = nullptr;
  const double v = std::strtod(it->second.c_str(), &end);
  return end && *end == 0 && !it->second.empty() ? v : fallback;
}

std::string SheetEntry::Where() const { return file + ":" + std::to_string(line); }

bool IsKnownKind(const std::string& kind) {
  for (const char* k : kKinds)
    if (kind == k) return true;
  return false;
}

bool KindHasSize(const std::string& kind) { return kind != "sound" && kind != "text"; }

std::vector<SheetEntry> ParseSheet(const std::string& text, const std::string& fileName,
                                   std::vector<std::string>& errors) {
  std::vector<SheetEntry> out;
  size_t pos = 0;
  int lineNo = 0;
  // pos moves past the line before any check, so each continue still advances, and after the last
  // line pos exceeds the size and ends the loop.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    // Drops the carriage return of a CRLF file, which would otherwise stick to the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Only a # that comes first on the line marks a comment, so colour=#282828 keeps its value.
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') {
      if (end == text.size()) break;
      continue;
    }
    auto fail = [&](const std::string& why) {
      errors.push_back(fileName + ":" + std::to_string(lineNo) + ": " + why);
    };
    std::vector<std::string> fields;
    if (!SplitFields(line, fields)) {
      fail("unclosed quote");
      continue;
    }
    if (fields.size() < 3) {
      fail("expected <pack> <name> <kind>");
      continue;
    }
    SheetEntry e;
    e.file = fileName;
    e.line = lineNo;
    e.pack = fields[0];
    e.name = fields[1];
    e.kind = fields[2];
    if (!IsKnownKind(e.kind)) {
      fail("unknown kind \"" + e.kind + "\"");
      continue;
    }
    size_t i = 3;
    if (KindHasSize(e.kind)) {
      if (i >= fields.size() || !ParseSize(fields[i], e.width, e.height)) {
        fail("a " + e.kind + " needs a size <width>x<height> (1..4096)");
        continue;
      }
      ++i;
    }
    bool bad = false;
    for (; i < fields.size(); ++i) {
      // The first = splits the field, so a value may contain more of them: label=a=b stores a=b
      // under label. A repeated key keeps its last value.
      const size_t eq = fields[i].find('=');
      if (eq == std::string::npos || eq == 0) {
        fail("expected key=value, got \"" + fields[i] + "\"");
        bad = true;
        break;
      }
      e.options[fields[i].substr(0, eq)] = fields[i].substr(eq + 1);
    }
    // The break above leaves only the option loop, so the flag is needed to drop the entry itself.
    if (bad) continue;
    // Quoted empty fields pass the count check above, so they are caught here.
    if (e.pack.empty() || e.name.empty()) {
      fail("empty pack or name");
      continue;
    }
    out.push_back(std::move(e));
    if (end == text.size()) break;
  }
  return out;
}

}  // namespace skin
