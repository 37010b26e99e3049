#pragma once
// The engine's small shared tools: program paths and whole files, GBK text
// helpers, the comma splitters, durations, and the error box. Paths are
// program paths (GBK, written with "\"; "/" is accepted too) and become
// native paths only at the file layer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Error box with the system's text for the last error (errno) of this thread:
// "<what> 由于以下错误而失败: <text>".
void ShowLastError(const std::string& what);

// The program folder as a program path, with a trailing "\".
const std::string& GetExeDirectory();
// The program folder followed by name.
std::string MakeExePath(std::string_view name);

// Largest file ReadWholeFile reads.
constexpr size_t kMaxWholeFile = 512u << 20;

// The whole file and a terminating zero byte (length does not count it);
// nullptr for an empty path, or a file that cannot be opened or is larger
// than kMaxWholeFile (with the daily log line "文件%s 打开失败!").
std::unique_ptr<uint8_t[]> ReadWholeFile(std::string_view path, size_t* length);
// Creates or truncates the file and writes the bytes: 1 when a non-empty
// write wrote them all, else 0 (an empty file is made for length 0).
int WriteWholeFile(std::string_view path, const void* data, size_t length);

// "A"-"Z" to "a"-"z" in place, leaving two-byte characters alone.
void LowerCaseAscii(std::string& text);
// The extension with its dot, lower-cased ("" when there is none).
std::string GetFileExtension(std::string_view path);
// The file name without folder and extension, case kept.
std::string GetFileName(std::string_view path);
// The file name without folder, its extension lower-cased.
std::string GetFileTitle(std::string_view path);
// 1 when a file or folder of that path exists.
int FileExists(std::string_view path);
int ExeFileExists(std::string_view name);
// Makes (create != 0) or checks the folders of a path part by part; the
// first part (a drive, or the root of an absolute path) is never tested.
// 1 on success; 0 when a folder is missing (create 0) or cannot be made.
int CreateDirectoryChain(std::string_view path, int create);

// The C library's decimal conversion (blanks, sign, digits), kept within int.
int TextToInt(std::string_view text);
// The characters strictly between the first and the last double quote, when
// there are at least two; the text itself otherwise.
std::string StripQuotes(std::string_view text);

// One value of a comma list.
struct TypedValue {
  std::string text;
  uint8_t kind = 5;
  uint8_t spare = 0;
  std::string GetText() const { return text; }
  int AsInt() const { return TextToInt(text); }
  // 1 for "TRUE", 0 for "FALSE" (exactly), else AsInt.
  int AsBool() const;
};

// Cuts the text at every ",": each piece before a comma is appended (empty
// ones too), then the rest when it is not empty. Returns the list's size.
int SplitCommaList(std::string_view text, std::vector<std::string>& list);
int SplitCommaValues(std::string_view text, std::vector<TypedValue>& list);

// "mm:ss" up to one hour (so an hour is "60:00"), "hh:mm:ss" above.
std::string FormatDuration(uint32_t ms);

// Copies a GBK text into a field of n bytes: whole when it fits with its
// terminator, else shortened at a character boundary and ended with "..".
void TruncateText(const char* source, char* target, size_t n);

// Flashes the main window once when it is not the focused window.
void FlashMainWindow();
