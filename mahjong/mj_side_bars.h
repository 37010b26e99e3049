#pragma once
// The mahjong skin's bars of the side panel: the platform's advert bar,
// user list, chat box and input bar with their names, events and texts,
// drawn with the mahjong proportions.
//   MjAdvertBar    the advert tab one pixel further right; the score table's
//                  grid starts under its header, whose titles are bold
//   MjUserListBar  bold column titles
//   MjChatBox      a three-piece background: "SystemChatBox1" on top,
//                  "SystemChatBox2" repeated, "SystemChatBox3" at the bottom
//   MjInputBar     the input box "InputBarBoxBK" with a 20-pixel editor, its
//                  own placement of the box and the buttons, a wider
//                  quick-chat menu 8 pixels higher, the green quick-set menu,
//                  and the keypad left where the player put it
#include "panels/advert_bar.h"
#include "panels/chat_box.h"
#include "panels/input_bar.h"
#include "panels/user_list.h"

// The chat's bottom piece and the mahjong input box.
inline constexpr const char* kChatBackgroundBottom = "SystemChatBox3";
inline constexpr const char* kMjInputBoxPicture = "InputBarBoxBK";

class MjAdvertBar : public AdvertBar {
 public:
  MjAdvertBar() = default;
  ~MjAdvertBar() override = default;
  void Layout() override;
  void ShowScoreHistory() override;
};

class MjUserListBar : public UserListBar {
 public:
  MjUserListBar() = default;
  ~MjUserListBar() override = default;
  void DrawHeader() override;
};

class MjChatBox : public ChatBox {
 public:
  MjChatBox() = default;
  ~MjChatBox() override = default;
  void Layout() override;
};

// The mahjong input bar's proportions (InputBarStyle's fields).
InputBarStyle MjInputBarStyle();

class MjInputBar : public SystemInputBar {
 public:
  MjInputBar() : SystemInputBar(MjInputBarStyle()) {}
  ~MjInputBar() override = default;
};
