#pragma once
// The side panel's chat bar ("ChatBox"): the chat pane (ChatTextView) that
// shows every chat line and notice of the table, and the emoticon picker
// that opens above the input bar. The side panel writes into it through
// AppendText and AppendLinkedText; the mahjong side panel replaces Layout.
//
// The pane reads the engine's markup with the chat's extensions: "#" plus
// four bytes is an emoticon ("cvf" + code, when the skin has it), "s=" a
// size in twips, bold text one pixel larger, "e=l" and "url=l" self links.
// A clicked link opens under the panels' link rule (panel_services.h).
//
// Texts from outside: other players' lines and the server's texts go in
// through chat_markup.h (ChatPlayerLine, ChatSystemLine, NeutraliseLinkKeys),
// so that they make no link; the downloaded game notice keeps its links
// (AppendLinkedText), which the link rule guards when they are clicked.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/control.h"
#include "engine/widgets/rich_text_view.h"

class EmoticonPicker;

// Names of the chat's skin pictures and of the input bar's emoticon button.
inline constexpr const char* kChatBackgroundTop = "SystemChatBox1";
inline constexpr const char* kChatBackgroundRow = "SystemChatBox2";
extern const char* const kEmoticonButtonName;  // "系统栏表情按钮"

class ChatTextView : public RichTextView {
 public:
  ChatTextView() = default;
  ~ChatTextView() override = default;

  // The base layout, with a 5-pixel gap between the text and a shown bar.
  void SetSize(int width, int height) override;
  using RichTextView::DrawBackgroundImage;
  int ApplyStyleTag(std::string_view tag) override;
  int ApplyObjectTag(std::string_view tag) override;
  void OpenLink(const std::string& url) override;
  void OnFocusLost() override;

  // Paints the picture onto the background canvas at (x, y), w x h: once,
  // stretched, when w is not above its width, else in three pieces (left
  // half, a 2-pixel middle slice stretched, right half).
  virtual void DrawBackgroundImage(const ImageInfo& picture, int x, int y, int w, int h);
  // Black "宋体" 12, regular, no italic or underline; other flags stay.
  virtual void ResetStyle();

  int GetMaxFontSize() const { return maxFontSize_; }

 private:
  // The text after the tag that ends at tagEnd (the index of its ">") up to
  // a "<>" as one link whose address is the text, the parse going on after
  // the "<>"; false when there is no such text.
  bool MakeSelfLink(size_t tagEnd);
};

class ChatBox : public Control {
 public:
  // The picker lost the focus (from its focus-lost handler).
  static constexpr int32_t kPickerFocusLost = 80001000;
  static constexpr uint32_t kPaneFlags = 0x40F;
  static constexpr int kPaneExtra = 512;
  static constexpr int kPickerColumns = 10, kPickerRows = 8, kPickerCell = 32, kPickerMargin = 2;
  static constexpr double kPickerDepth = 10000;

  ChatBox() = default;
  ~ChatBox() override = default;

  int OnCreate() override;
  int OnEvent(const EventRecord& record) override;

  virtual void Layout();
  virtual void ToggleEmoticonPicker();
  virtual void LoadEmoticons();
  virtual void PlaceEmoticonPicker();
  virtual void Clear();
  // Style reset, append, scrolled to the end.
  virtual void AppendText(std::string_view markup);
  // The same with links on and a maximum font size of 3000 for this append
  // only (the view's flag and maximum are put back afterwards).
  virtual void AppendLinkedText(std::string_view markup);

  ChatTextView* GetPane() const { return pane_; }
  EmoticonPicker* GetPicker() const { return picker_; }

 private:
  ChatTextView* pane_ = nullptr;
  EmoticonPicker* picker_ = nullptr;
};
