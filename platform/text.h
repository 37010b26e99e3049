#pragma once
// Text encodings at the program's edges. Inside the program all text is GBK
// bytes; it becomes UTF-8 only where it meets fonts, the clipboard, SDL text
// input, file names, the desktop and the logs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// A byte that starts a two-byte GBK character (0x81-0xFE).
inline bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// GBK (code page 936) to UTF-8. Bytes that do not convert become U+FFFD; a
// lead byte at the very end is dropped. Never fails.
std::string GbkToUtf8(std::string_view gbk);

// UTF-8 to GBK. Characters GBK cannot hold become '?'. Never fails.
std::string Utf8ToGbk(std::string_view utf8);

// Length of the longest prefix of at most max bytes that does not end inside
// a two-byte character: the one way text is cut.
size_t GbkCutLength(std::string_view gbk, size_t max);
// That prefix itself.
inline std::string GbkCut(std::string_view gbk, size_t max) { return std::string(gbk.substr(0, GbkCutLength(gbk, max))); }

// The text of a zero-terminated field of `size` bytes: up to its first zero,
// never past the field.
std::string FieldText(const char* field, size_t size);
// Copies a text (up to its first zero) into a field of `size` bytes, cut to
// size - 1 bytes on a character boundary and zero-filled.
void SetFieldText(char* field, size_t size, std::string_view text);

// Whether the text begins with the prefix, ASCII letters compared without
// case (the bytes of two-byte characters compare as they are).
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
// Whether two texts are equal, ASCII letters compared without case.
bool EqualsNoCase(std::string_view a, std::string_view b);

// printf into a string of any length.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Leading and trailing blanks (only ' ') removed.
std::string TrimSpaces(std::string_view text);

// A colour setting: "r g b" as three decimal numbers separated by blanks
// gives r + g*256 + b*65536 (each modulo 256); a single number gives a grey;
// an empty text gives the default.
uint32_t ParseRgb(std::string_view text, uint32_t defaultColour);

}  // namespace plat
