#pragma once
// Settings files in the desktop system's ini format: "[section]" lines,
// "key=value" lines, comment lines starting with ';'. Section and key names
// compare without regard to ASCII case; names and values are trimmed of
// blanks, and a value wrapped in a pair of matching quotes loses them. Bytes
// are kept as they are (GBK). A missing file reads as empty. A write changes
// only its own line and rewrites the file atomically; other lines, comments
// and the file's line ends stay as they were.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

class IniFile {
 public:
  // Reads a file (native path); false when it does not exist or cannot be
  // read (the contents are then empty). Files above kMaxFileBytes are refused.
  bool Load(const std::string& nativePath);
  void Parse(std::string_view text);
  std::string Serialize() const;
  // Writes through a temporary file and a rename.
  bool Save(const std::string& nativePath) const;

  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  std::string GetString(std::string_view section, std::string_view key, std::string_view def) const;
  // The value's leading blanks, sign and decimal digits (0 when there are
  // none); def when the key is missing or its value empty.
  int GetInt(std::string_view section, std::string_view key, int def) const;

  void SetString(std::string_view section, std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view section, std::string_view key);
  bool DeleteSection(std::string_view section);

  std::vector<std::string> SectionNames() const;
  std::vector<std::string> KeyNames(std::string_view section) const;

  static constexpr size_t kMaxFileBytes = 16u << 20;

 private:
  enum class Kind { kOther, kSection, kKey };
  struct Line {
    std::string text;  // without its line end
    Kind kind = Kind::kOther;
    std::string name;  // section or key name, trimmed
  };
  static Line Classify(std::string text);
  // Index of the section's header line, or npos.
  size_t FindSection(std::string_view section) const;
  // Index one past the section's last line.
  size_t SectionEnd(size_t header) const;
  size_t FindKey(size_t header, std::string_view key) const;

  std::vector<Line> lines_;
  std::string eol_ = "\r\n";
  bool bom_ = false;  // the text began with a UTF-8 byte-order mark, kept on writing
};

// The integer value of an ini text as the system reads it (see GetInt).
int ParseIniInt(std::string_view value);

// The familiar one-call forms. Paths are program paths (GBK, "\" or "/");
// a relative path lies in the program folder.
std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    std::string_view path);
int GetPrivateProfileInt(std::string_view section, std::string_view key, int def, std::string_view path);
bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               std::string_view path);
// Several keys of one section in one rewrite of the file: the file holds all
// of them or, when the write fails, none (the old file stays).
bool WritePrivateProfileStrings(std::string_view section,
                                const std::vector<std::pair<std::string, std::string>>& keyValues,
                                std::string_view path);
bool DeletePrivateProfileKey(std::string_view section, std::string_view key, std::string_view path);
bool DeletePrivateProfileSection(std::string_view section, std::string_view path);
std::vector<std::string> GetPrivateProfileSectionNames(std::string_view path);
std::vector<std::string> GetPrivateProfileKeys(std::string_view section, std::string_view path);

// The native path of a program path: "\" becomes "/", GBK becomes UTF-8,
// and a relative path lies in the program folder.
std::string ResolveProgramPath(std::string_view path);

}  // namespace plat
