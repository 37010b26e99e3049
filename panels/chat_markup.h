#pragma once
// Chat lines in the chat pane's markup, and the guard for texts from outside.
//
// Other players' lines are markup too (colours and emoticons are theirs to
// use), but a link in them would open whatever they name:
// NeutraliseLinkKeys turns every tag that holds a link key into plain text.
// Nicknames go through EscapeMarkup, so that they show exactly as typed. The
// server's own texts keep their links; what a click opens is decided by the
// chat pane's link rule (panel_services.h).
#include <cstdint>
#include <string>
#include <string_view>

// The chat's icons: the system-notice mark and the member mark (GBK).
extern const char* const kSystemNoticeMark;  // "<z=qz系统通知>"
extern const char* const kMemberMark;        // "<m=qz蓝钻>"
// The style of an administrator's text.
inline constexpr const char* kAdminTextStyle = "<c=255,e=b,s=240>";

// Every "<...>" tag of text that holds a link key ("url=", "url_text=",
// "url_load=", "url_btn=", "e=l") gets its "<" escaped, so it shows as
// typed and opens nothing; everything else stays as it was.
std::string NeutraliseLinkKeys(std::string_view gbkMarkup);
// Whether a tag text holds a link key.
bool HasLinkKey(std::string_view tagText);

struct ChatSpeaker {
  std::string nickname;  // GBK, as the player chose it
  bool member = false;
  bool administrator = false;
  uint32_t nameColour = 0;  // COLORREF (engine variable 50014)
  uint32_t textColour = 0;  // COLORREF (engine variable 50015)
};

// Another player's line: "%s<c=%d>%s说: %s%s\n" of the icon part (" ", or
// " " and the member mark), the name colour, the escaped nickname, the
// style part (the text colour, or the administrator's style) and the text
// with its link keys neutralised.
std::string ChatPlayerLine(const ChatSpeaker& speaker, std::string_view text);
// A system notice: " <z=qz系统通知> %s\r\n" of the server's text as it
// wrote it.
std::string ChatSystemLine(std::string_view serverText);
