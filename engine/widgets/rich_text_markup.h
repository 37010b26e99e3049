#pragma once
// Reading the inline markup of rich-text views. RichTextView::ParseMarkup
// splits a text into characters, "#" codes and "<...>" tags and hands each
// tag to ApplyStyleTag and ApplyObjectTag; a view that adds keys of its own
// (the side panel's chat pane) reads its tags with these same readers and
// applies the keys every view shares through the functions below, so that
// the keys mean one thing everywhere.
//
// A key of a "<...>" tag may read on past the tag's ">" (a self link takes
// the text up to the next "<>"): it moves the view's parse position
// (parsePos_) there, and the parser goes on from that place.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/widgets/rich_text_view.h"

namespace markup {

inline bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Where the value of key starts in tag, or npos.
size_t ValueAt(std::string_view tag, std::string_view key);
// A decimal integer with an optional sign after leading blanks; no digits
// read as 0. Saturates instead of overflowing.
int ReadNumber(std::string_view text);
// A text value: from start to the first ";" after it, or to the tag's end.
std::string_view TextValue(std::string_view tag, size_t start);
// A list value: the text value cut at every ","; an empty element after a
// final comma is dropped, and an empty value has no elements.
std::vector<std::string> ListValue(std::string_view value);
// RRGGBB (missing or bad digits count as 0) as a COLORREF.
uint32_t HexColour(std::string_view text);
// The colour of a "#" letter code (either case), or false for another letter.
bool LetterColour(char letter, uint32_t& colour);

// The look keys every view reads alike: "e=b", "e=u" and "e=i" (bold,
// underline, italic), "c=" (a decimal COLORREF), "color=" (RRGGBB) and "#"
// with a colour letter. Nonzero when one of them was in the tag.
int ApplyLookKeys(std::string_view tag, RichTextStyle& style);
// "face=" up to its ";", cut at a character boundary to the face length.
// Nonzero when the key was in the tag.
int ApplyFaceKey(std::string_view tag, RichTextStyle& style);
// The elements of "url_text=address,shown[,hover picture]"; empty unless
// there are at least the address and the shown text.
std::vector<std::string> UrlTextValue(std::string_view tag);

}  // namespace markup
