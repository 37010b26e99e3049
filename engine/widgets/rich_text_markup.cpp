// The inline markup of rich-text views.
//
// Ordinary bytes become character nodes. "#" escapes and codes, and tags
// between "<" and the first ">" after it, change the current style, insert
// pictures, animations and image buttons, or make hyperlinks. Each tag goes
// to ApplyStyleTag, then (when not consumed) to ApplyObjectTag, so that
// subclasses can add keys (rich_text_markup.h has the readers they share).
// A parse saves the style at its start and restores it at its end; "<>"
// restores it in between.
#include "engine/widgets/rich_text_markup.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_log.h"
#include "engine/widgets/inline_object.h"
#include "engine/widgets/rich_text_view.h"
#include "platform/text.h"

namespace {

// Upper limit for a width or height written in a tag: ObjectSide brings "5000" down to 2048 and a
// negative number up to 0.
constexpr int kMaxObjectSide = 2048;
// Colours are COLORREFs with red in the low byte, so this value is pure blue.
constexpr uint32_t kLinkColour = 0xff0000;

int HexDigit(char c) {
  if (markup::IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// The words are matched in capitals only. Anything else is read as a number, so "1" gives 1 while
// "true" has no digits and gives 0.
int FlagWord(const std::string& text) {
  if (text == "TRUE") return 1;
  if (text == "FALSE") return 0;
  return markup::ReadNumber(text);
}

// Width and height count only as a pair: "z=pic,0,50,40" gives 50 and 40, but "z=pic,0,50" has
// three elements and gives 0 for both. The length test also keeps e[2] and e[3] in range for the
// callers.
int ObjectSide(const std::vector<std::string>& e, size_t i) {
  return e.size() >= 4 ? std::clamp(markup::ReadNumber(e[i]), 0, kMaxObjectSide) : 0;
}

}  // namespace

namespace markup {

// The first occurrence anywhere in the tag counts, whatever stands before it, so the keys need no
// fixed order. The result is at most tag.size(), which keeps a later substr(start) in range even
// for a key with nothing after it.
size_t ValueAt(std::string_view tag, std::string_view key) {
  const size_t at = tag.find(key);
  return at == std::string_view::npos ? at : at + key.size();
}

// Reading stops at the first byte that is not a digit, so callers may pass the whole rest of a
// tag: "14;face=x" gives 14.
int ReadNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  // The running value is capped after every digit, so the 64-bit product cannot overflow however
  // long the number is. "3000000000" ends as 2147483647, and with a minus sign as -2147483647.
  for (; i < text.size() && IsDigit(text[i]); ++i) value = std::min<int64_t>(value * 10 + (text[i] - '0'), INT_MAX);
  return static_cast<int>(negative ? -value : value);
}

std::string_view TextValue(std::string_view tag, size_t start) {
  const std::string_view rest = tag.substr(start);
  // Without a ";" find returns npos, and substr then takes everything to the end.
  return rest.substr(0, rest.find(';'));
}

std::vector<std::string> ListValue(std::string_view value) {
  std::vector<std::string> out;
  if (value.empty()) return out;
  size_t start = 0;
  for (;;) {
    const size_t comma = value.find(',', start);
    if (comma == std::string_view::npos) {
      // After a final comma start equals the size, so "a," gives one element. An empty element in
      // the middle is kept, so "a,,b" gives three and later elements keep their index.
      if (start < value.size()) out.emplace_back(value.substr(start));
      break;
    }
    out.emplace_back(value.substr(start, comma - start));
    start = comma + 1;
  }
  return out;
}

// The text is in RRGGBB order, the result has red lowest: "FF8000" gives r 255, g 128, b 0 and so
// 0x0080ff. Missing digits are zeros on the right, so "F" alone gives a red of 240.
uint32_t HexColour(std::string_view text) {
  int d[6] = {0, 0, 0, 0, 0, 0};
  for (size_t i = 0; i < 6 && i < text.size(); ++i) d[i] = HexDigit(text[i]);
  const uint32_t r = static_cast<uint32_t>(d[0] * 16 + d[1]);
  const uint32_t g = static_cast<uint32_t>(d[2] * 16 + d[3]);
  const uint32_t b = static_cast<uint32_t>(d[4] * 16 + d[5]);
  return r | (g << 8) | (b << 16);
}

bool LetterColour(char letter, uint32_t& colour) {
  // toupper is undefined for negative values other than EOF, which a plain char from a double-byte
  // character can be, hence the cast.
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'B': colour = 0xff0000; return true;
    case 'G': colour = 0x00ff00; return true;
    case 'K': colour = 0x000000; return true;
    case 'R': colour = 0x0000ff; return true;
    case 'W': colour = 0xffffff; return true;
    case 'Y': colour = 0x00ffff; return true;
    default: return false;
  }
}

// The keys are looked for independently, so one tag may carry several. Flags are only switched on
// here; they go off when ParseMarkup restores the saved style. When several keys give a colour,
// "color=" overrides "c=" and a letter code overrides both.
int ApplyLookKeys(std::string_view tag, RichTextStyle& style) {
  int applied = 0;
  if (tag.find("e=b") != std::string_view::npos) {
    style.flags |= TN_BOLD;
    applied = 1;
  }
  if (tag.find("e=u") != std::string_view::npos) {
    style.flags |= TN_UNDERLINE;
    applied = 1;
  }
  if (tag.find("e=i") != std::string_view::npos) {
    style.flags |= TN_ITALIC;
    applied = 1;
  }
  if (size_t at = ValueAt(tag, "c="); at != std::string_view::npos) {
    style.colour = static_cast<uint32_t>(ReadNumber(tag.substr(at)));
    applied = 1;
  }
  if (size_t at = ValueAt(tag, "color="); at != std::string_view::npos) {
    style.colour = HexColour(tag.substr(at, 6));
    applied = 1;
  }
  if (size_t at = tag.find('#'); at != std::string_view::npos && at + 1 < tag.size()) {
    uint32_t colour = 0;
    if (LetterColour(tag[at + 1], colour)) {
      style.colour = colour;
      applied = 1;
    }
  }
  return applied;
}

int ApplyFaceKey(std::string_view tag, RichTextStyle& style) {
  const size_t at = ValueAt(tag, "face=");
  if (at == std::string_view::npos) return 0;
  const std::string_view face = TextValue(tag, at);
  const size_t n = plat::GbkCutLength(face, RichTextView::kFaceLength);
  // Zeroing the whole buffer first leaves nothing of a longer earlier name. An empty value leaves
  // an empty name, for which FindOrAddFace returns null.
  std::memset(style.face, 0, sizeof style.face);
  std::memcpy(style.face, face.data(), n);
  return 1;
}

std::vector<std::string> UrlTextValue(std::string_view tag) {
  const size_t at = ValueAt(tag, "url_text=");
  if (at == std::string_view::npos) return {};
  std::vector<std::string> e = ListValue(TextValue(tag, at));
  // Lists that are too short are emptied, so callers need only test for empty before they use e[0]
  // and e[1].
  if (e.size() < 2) e.clear();
  return e;
}

}  // namespace markup

using markup::IsDigit;
using markup::ListValue;
using markup::ReadNumber;
using markup::TextValue;
using markup::ValueAt;

// Each round of the loop consumes at least one byte and puts nodes on the pending list;
// LayoutPending at the end gives them positions and moves them into the view's list. Markup that
// is not understood is shown as ordinary text rather than dropped.
void RichTextView::ParseMarkup(std::string_view text) {
  const RichTextStyle saved = style_;
  // A parse started from inside a tag (a view's hook appending text) gives
  // the outer parse back its text and position.
  const std::string_view outerText = parseText_;
  const size_t outerPos = parsePos_;
  // Nodes still waiting are freed, not laid out. A caller that wants to keep them must call
  // LayoutPending before it starts a parse.
  DropPending();
  if (const size_t end = text.find('\0'); end != std::string_view::npos) text = text.substr(0, end);
  // A parse from inside a tag goes on with the outer line's objects.
  if (outerText.data() == nullptr) lineObjects_ = 0;
  parseText_ = text;
  parsePos_ = 0;
  // A reference, not a copy: a tag handler that moves parsePos_ moves this loop with it.
  size_t& pos = parsePos_;
  while (pos < text.size()) {
    const char c = text[pos];
    const size_t left = text.size() - pos;
    if (c == '#') {
      const char d = left > 1 ? text[pos + 1] : '\0';
      // An escaped character goes straight to AddChar, so "#<" shows "<" without opening a tag.
      if (d == '#' || d == '/' || d == '<' || d == '>') {
        AddChar(text.substr(pos + 1, 1));
        pos += 2;
      } else if (left > 2 && IsDigit(d) && IsDigit(text[pos + 2])) {
        // A "#" before two digits is plain text: "#12" shows as written, because the digits are
        // read as ordinary characters in the next rounds.
        AddChar("#");
        ++pos;
      } else if (markup::IsAsciiLetter(d)) {
        // The two bytes go in with their "#", the form in which ApplyLookKeys looks for a letter
        // code. If nobody takes them, only the "#" is consumed and the letter follows as text.
        if (ApplyStyleTag(text.substr(pos, 2))) {
          pos += 2;
        } else {
          AddChar("#");
          ++pos;
        }
      } else if (left >= 5 && ApplyObjectTag(text.substr(pos, 5))) {
        pos += 5;
      } else {
        AddChar("#");
        ++pos;
      }
      continue;
    }
    if (c == '<') {
      const size_t gt = text.find('>', pos + 1);
      if (gt == std::string_view::npos) {
        AddChar("<");
        ++pos;
      } else if (gt == pos + 1) {
        style_ = saved;
        pos += 2;
      } else {
        const std::string_view tag = text.substr(pos + 1, gt - pos - 1);
        const size_t at = pos;
        // The second call is skipped once the first consumed the tag, so a tag with both "size=20"
        // and "z=pic" changes the size and inserts no picture.
        if (ApplyStyleTag(tag) || ApplyObjectTag(tag)) {
          // A key that read on past the tag has moved the position there.
          pos = std::max(pos, gt + 1);
        } else {
          AddChar("<");
          // Only the "<" is passed, counted from where the tag began, so the rest of a refused tag
          // is read again as ordinary text.
          pos = at + 1;
        }
      }
      continue;
    }
    // A carriage return makes no node, so "\r\n" gives a single line break.
    if (c == '\r') {
      ++pos;
      continue;
    }
    if (c == '\n') lineObjects_ = 0;
    // AddChar returns 2 for a double-byte character, and the whole remaining length when no node
    // could be had, which ends the loop. The lower bound of 1 guarantees progress.
    pos += static_cast<size_t>(std::max(1, AddChar(text.substr(pos))));
  }
  parseText_ = outerText;
  parsePos_ = outerPos;
  LayoutPending();
  style_ = saved;
}

// Nonzero means the tag is consumed and is not shown as text.
int RichTextView::ApplyStyleTag(std::string_view tag) {
  if (tag.find("notify") != std::string_view::npos) return 1;
  int applied = markup::ApplyLookKeys(tag, style_);
  if (size_t at = ValueAt(tag, "size="); at != std::string_view::npos) {
    const int size = ReadNumber(tag.substr(at));
    // A refused size does not count as applied: "<size=0>" on its own is taken by nobody and
    // appears in the text as written.
    if (size > 0) {
      style_.fontSize = std::min(size, std::max(1, maxFontSize_));
      applied = 1;
    } else {
      WriteRunLog("rich text: font size %d refused", size);
    }
  }
  if (markup::ApplyFaceKey(tag, style_)) applied = 1;
  if (size_t at = ValueAt(tag, "url="); at != std::string_view::npos) {
    const std::string url(TextValue(tag, at));
    // This comes after the look, size and face keys, so the link's characters already take the
    // tag's size, face and bold. With links enabled, AddHyperlink replaces the colour for the
    // shown text.
    AddHyperlink(url, url, std::string());
    applied = 1;
  }
  if (const std::vector<std::string> e = markup::UrlTextValue(tag); !e.empty()) {
    AddHyperlink(e[0], e[1], e.size() >= 3 ? e[2] : std::string());
    applied = 1;
  }
  if (size_t at = ValueAt(tag, "url_load="); at != std::string_view::npos && (flags_ & RTF_URL_LOAD)) {
    const std::vector<std::string> e = ListValue(TextValue(tag, at));
    if (e.size() >= 2)
      applied = LoadUrlHook(e[1], e[0], e.size() >= 3 ? FlagWord(e[2]) : 0, e.size() >= 4 ? e[3] : std::string());
  }
  return applied;
}

// Appends the shown text in the link look, marks its first and last node, and ties a Hyperlink
// object to the first one. Without RTF_LINKS the text goes in as plain characters.
void RichTextView::AddHyperlink(const std::string& url, const std::string& shown, const std::string& hoverImage) {
  if (!(flags_ & RTF_LINKS)) {
    AddChars(shown);
    return;
  }
  const uint32_t savedColour = style_.colour, savedFlags = style_.flags;
  style_.colour = kLinkColour;
  style_.flags |= TN_LINK | TN_UNDERLINE;
  // The tail before the append tells where the link begins: its next node is the first new one, or
  // the list head if nothing was pending. Both are null when the text added no node.
  TextNode* before = pendingTail_;
  AddChars(shown);
  TextNode* first = before ? before->next : pendingHead_;
  style_.colour = savedColour;
  style_.flags = savedFlags;
  if (!first) return;  // nothing shown, nothing to click
  first->flags |= TN_LINK_FIRST;
  // A link of one character carries both marks on the same node.
  pendingTail_->flags |= TN_LINK_LAST;
  auto* link = new Hyperlink();
  // A failed AddObject leaves the object to this code unless it got attached all the same. The
  // characters stay in the text, only without a link behind them.
  if (!AddObject(link) && !link->IsAttached()) {
    delete link;
    return;
  }
  link->Create(url, hoverImage, GetId());
  // Its hover picture goes above the text.
  if (GetFlags() & OBJ_TOP_LAYER) link->SetTopLayer();
  link->SetDepth(GetTextDepth());
  // FreeNode finds the link through this first node and destroys it along with the node.
  RegisterLink(first, link->GetId());
}

// Returns 0 for a tag it does not take, which ParseMarkup then shows as text, and 1 for a consumed
// one, even if no object came of it. Kind 1 is a picture, 2 an animation, 3 an image button; the
// first key found in that order decides.
int RichTextView::ApplyObjectTag(std::string_view tag) {
  size_t at = ValueAt(tag, "z=");
  int kind = 0;
  if (at != std::string_view::npos) {
    kind = 1;
  } else if ((at = ValueAt(tag, "m=")) != std::string_view::npos) {
    kind = 2;
  } else if ((at = ValueAt(tag, "url_btn=")) != std::string_view::npos) {
    kind = 3;
  } else {
    return 0;
  }
  const std::vector<std::string> e = ListValue(TextValue(tag, at));
  if (e.empty() || !LineHasRoomForObject()) return 0;
  if (kind == 3 && (!(flags_ & RTF_LINKS) || e.size() < 2)) return 0;
  // A button lists its address first and its picture second; the other kinds begin with the
  // picture. The reference points into e, which lives until the return.
  const std::string& picture = kind == 3 ? e[1] : e[0];
  // Only "z=" takes a frame number: "z=pic,3,50,40" is frame 3 of pic at 50 by 40.
  const int frame = (kind == 1 && e.size() >= 2) ? ReadNumber(e[1]) : 0;
  ImageInfo info;
  FindImage(info, picture.c_str(), frame);
  if (!info.frame) return 1;  // a missing picture adds nothing
  auto* obj = new InlineObject();
  if (!AddObject(obj) && !obj->IsAttached()) {
    delete obj;
    return 1;
  }
  uint32_t nodeFlags = 0;
  if (kind == 1) {
    obj->SetPicture(info, ObjectSide(e, 2), ObjectSide(e, 3));
    obj->SetAltText("[图片]");
  } else if (kind == 2) {
    obj->SetAnimation(picture.c_str(), ObjectSide(e, 2), ObjectSide(e, 3));
    obj->SetAltText("[图片]");
  } else {
    obj->SetButton(picture.c_str(), GetId(), ObjectSide(e, 2), ObjectSide(e, 3));
    obj->SetLink(e[0]);
    obj->SetAltText(e[0]);
    nodeFlags = TN_BUTTON;
  }
  // The node copies the object's size when it is made, so the picture and its size must be set
  // before this call.
  MakeObjectNode(obj, nodeFlags);
  return 1;
}
