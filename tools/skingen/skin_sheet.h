#pragma once
// The default skin's manifest: sheet files of one resource per line.
//
//   <pack> <name> <kind> [<width>x<height>] [key=value ...]
//
// Fields are separated by blanks; a value holding blanks is written in
// double quotes (key="two words"). '#' starts a comment line. Text is UTF-8.
// <pack> is the pack's file name without ".cvr" (frame, common, ...), or
// "@hall" for a file under the hall root (<name> is then its relative path
// with its extension: Share/Image/Character/0/32x32.png), "@skins" for a
// loose file of the skins folder itself (<name> is its file name with its
// extension: cursor_hand.png), or "@embedded" for one of the program's
// built-in sounds (<name> is its numeric id).
#include <map>
#include <string>
#include <vector>

namespace skin {

struct SheetEntry {
  std::string file;  // the sheet's file name, for messages
  int line = 0;
  std::string pack;
  std::string name;  // UTF-8
  std::string kind;
  int width = 0, height = 0;
  std::map<std::string, std::string> options;

  std::string Option(const std::string& key, const std::string& fallback = {}) const;
  int IntOption(const std::string& key, int fallback) const;
  double RealOption(const std::string& key, double fallback) const;
  std::string Where() const;  // "file:line"
};

// The kinds a line may name.
bool IsKnownKind(const std::string& kind);
// Whether a kind needs a size.
bool KindHasSize(const std::string& kind);

// Parses one sheet's text; errors (with file and line) are appended and the
// bad lines skipped.
std::vector<SheetEntry> ParseSheet(const std::string& text, const std::string& fileName,
                                   std::vector<std::string>& errors);

}  // namespace skin
