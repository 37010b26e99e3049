/*
 * Converts text between GBK and UTF-8 and holds byte-level helpers for fields, comparison,
 * formatting and colours. Both conversions return pure ASCII as it is and otherwise hand a
 * per-thread iconv descriptor to Convert, which writes a replacement wherever input cannot be
 * converted. Text stored in a fixed field passes through GbkCutLength, so the cut does not split a
 * character, and FieldText reads it back up to the first zero.
 */
#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {

// One converter per direction and thread: iconv descriptors are stateful.
struct Converter {
  iconv_t cd;
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (cd != (iconv_t)-1) iconv_close(cd);
  }
};

std::string Convert(iconv_t cd, std::string_view in, const char* replacement,
                    size_t badStep) {
  std::string out;
  if (cd == (iconv_t)-1) return std::string(in);
  // The descriptor is reused between calls, so it is put back to its initial state first; an
  // earlier call may have stopped in the middle of a text.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  out.reserve(in.size() * 2 + 4);
  char* src = const_cast<char*>(in.data());
  size_t left = in.size();
  char buf[1024];
  while (left > 0) {
    char* dst = buf;
    size_t room = sizeof(buf);
    size_t r = iconv(cd, &src, &left, &dst, &room);
    // Output is kept before the result is examined: iconv may have converted a good part before it
    // reports a full buffer or bad input.
    out.append(buf, dst - buf);
    if (r == (size_t)-1) {
      if (errno == E2BIG) continue;
      if (errno == EINVAL) break;  // a truncated sequence at the end
      // EILSEQ: skip the bad input and put the replacement in its place.
      size_t skip = badStep;
      if (errno == EILSEQ && badStep == 0) {
        // UTF-8 input: skip one whole sequence.
        unsigned char c = static_cast<unsigned char>(*src);
        // The lead byte gives the length: F0 9F 98 80 is skipped as four bytes and yields one
        // replacement, not four.
        skip = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      }
      // Without this limit the unsigned count would wrap below zero and the loop would read past
      // the input.
      if (skip > left) skip = left;
      src += skip;
      left -= skip;
      out += replacement;
    }
  }
  return out;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  bool ascii = true;
  for (unsigned char c : gbk) ascii &= c < 0x80;
  if (ascii) return std::string(gbk);
  thread_local Converter conv("UTF-8", "CP936");
  return Convert(conv.cd, gbk, "\xEF\xBF\xBD", 1);
}

std::string Utf8ToGbk(std::string_view utf8) {
  bool ascii = true;
  for (unsigned char c : utf8) ascii &= c < 0x80;
  if (ascii) return std::string(utf8);
  thread_local Converter conv("CP936", "UTF-8");
  return Convert(conv.cd, utf8, "?", 0);
}

size_t GbkCutLength(std::string_view gbk, size_t max) {
  size_t i = 0;
  while (i < gbk.size()) {
    size_t step = IsGbkLead(static_cast<unsigned char>(gbk[i])) ? 2 : 1;
    // Bytes 41 B0 A1 with max 2: 41 is taken, the pair would end at 3, so the result is 1. A lone
    // lead byte at the end is left out too.
    if (i + step > max || i + step > gbk.size()) break;
    i += step;
  }
  return i;
}

std::string FieldText(const char* field, size_t size) {
  const void* nul = std::memchr(field, 0, size);
  return std::string(field, nul ? static_cast<const char*>(nul) - field : size);
}

void SetFieldText(char* field, size_t size, std::string_view text) {
  if (size == 0) return;
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  // One byte stays for the terminator: with size 4 and two two-byte characters the limit is 3, so
  // 2 bytes are copied.
  const size_t len = GbkCutLength(text, size - 1);
  std::memset(field, 0, size);
  std::memcpy(field, text.data(), len);
}

namespace {
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
  return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

std::string FormatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring call uses up args, so the writing call needs its own copy.
  va_copy(again, args);
  int n = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n) + 1);
    vsnprintf(out.data(), out.size(), format, again);
    out.resize(static_cast<size_t>(n));
  }
  va_end(again);
  return out;
}

std::string TrimSpaces(std::string_view text) {
  size_t b = text.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = text.find_last_not_of(' ');
  return std::string(text.substr(b, e - b + 1));
}

// "255 128 0" gives 255 + 128*256 = 33023. "1 2" reads the 2 twice and gives r 1, g 2, b 2.
uint32_t ParseRgb(std::string_view text, uint32_t defaultColour) {
  std::string t = TrimSpaces(text);
  if (t.empty()) return defaultColour;
  int parts[3];
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    parts[i] = std::atoi(t.c_str() + at);
    // The next number starts after the next run of blanks; with no further
    // blank the same number is read again.
    size_t blank = t.find(' ', at);
    if (blank != std::string::npos) {
      at = t.find_first_not_of(' ', blank);
      if (at == std::string::npos) at = t.size();
    }
  }
  return static_cast<uint32_t>(parts[0] & 0xFF) | static_cast<uint32_t>(parts[1] & 0xFF) << 8 |
         static_cast<uint32_t>(parts[2] & 0xFF) << 16;
}

}  // namespace plat
