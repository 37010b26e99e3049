/*
 * Builds chat lines in the pane's markup and turns link tags in players' text into plain text.
 * ChatPlayerLine escapes the nickname and sends the text through NeutraliseLinkKeys, which asks
 * HasLinkKey about each tag; ChatSystemLine adds its mark and passes the server's text unchanged.
 */
#include "panels/chat_markup.h"

#include "engine/widgets/markup_escape.h"
#include "platform/text.h"

const char* const kSystemNoticeMark = "<z=qz系统通知>";
const char* const kMemberMark = "<m=qz蓝钻>";

// A plain, case-sensitive search anywhere in the tag, so a longer key that happens to contain
// "e=l", as in "face=l", counts too.
bool HasLinkKey(std::string_view tag) {
  static constexpr std::string_view kKeys[] = {"url=", "url_text=", "url_load=", "url_btn=", "e=l"};
  for (std::string_view key : kKeys)
    if (tag.find(key) != std::string_view::npos) return true;
  return false;
}

std::string NeutraliseLinkKeys(std::string_view text) {
  if (const size_t end = text.find('\0'); end != std::string_view::npos) text = text.substr(0, end);
  std::string out;
  out.reserve(text.size() + 8);
  // The walk follows the parser: "#" and its escaped character travel
  // together, a "<" opens a tag up to the first ">" after it. A neutralised
  // tag's text is scanned on, so a tag inside it is looked at too.
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    // In "##<url=x>" the first two bytes leave as a pair, so the "<" still counts as a tag opener
    // and gets its own "#".
    if (c == '#' && i + 1 < text.size()) {
      const char d = text[i + 1];
      if (d == '#' || d == '/' || d == '<' || d == '>') {
        out.append(text.substr(i, 2));
        i += 2;
        continue;
      }
      out += c;
      ++i;
      continue;
    }
    if (c == '<') {
      const size_t gt = text.find('>', i + 1);
      // Only the "<" is stepped over: "<a<url=x>" becomes "#<a#<url=x>".
      if (gt != std::string_view::npos && HasLinkKey(text.substr(i + 1, gt - i - 1))) out += '#';
      out += c;
      ++i;
      continue;
    }
    if (plat::IsGbkLead(static_cast<unsigned char>(c)) && i + 1 < text.size()) {
      out.append(text.substr(i, 2));
      i += 2;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

std::string ChatPlayerLine(const ChatSpeaker& s, std::string_view text) {
  const std::string icon = s.member ? std::string(" ") + kMemberMark : std::string(" ");
  const std::string style =
      s.administrator ? std::string(kAdminTextStyle) : plat::FormatText("<c=%d>", static_cast<int>(s.textColour));
  return plat::FormatText("%s<c=%d>%s说: %s%s\n", icon.c_str(), static_cast<int>(s.nameColour),
                          EscapeMarkup(s.nickname).c_str(), style.c_str(), NeutraliseLinkKeys(text).c_str());
}

std::string ChatSystemLine(std::string_view serverText) {
  return std::string(" ") + kSystemNoticeMark + " " + std::string(serverText) + "\r\n";
}
