#pragma once
// The engine's text input field: a rich-text view in caret mode that takes
// typed characters and editing keys, keeps an optional history of submitted
// lines, can show a placeholder, hide its content as a password, cap its
// length and hand its text to an owner as an event.
//
// Length is counted as GetText writes it: 1 per single-byte character, 2 per
// double-byte character, 6 per inline object. Input that would pass the
// limit is refused: a typed character is dropped, and of a pasted text only
// what fits is kept; the text already in the editor is never cut.
//
// The submit event {target, message, text, editor} is sent at once; param1
// is a heap text made with NewEventBlock that the receiver owns and frees
// with FreeEventBlock (the editor frees it itself when the target object does
// not exist).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/widgets/rich_text_view.h"

class RichTextEdit : public RichTextView {
 public:
  // The text GetText writes for an inline object.
  static constexpr int kObjectLength = 6;

  RichTextEdit() = default;
  ~RichTextEdit() override = default;

  // ---- virtual operations, in table order ----
  // Always selectable, in caret mode, keeping the caret in view and
  // repainting at once; glyphs are height - 2 pixels.
  virtual void Create(int width, int height, uint32_t flags);
  virtual void SetSubmitEvent(int32_t targetId, int32_t messageId, int hideAfterSubmit);
  // 1 when the key was handled.
  virtual int HandleEditKey(int virtualKey, uint32_t keyFlags);
  virtual void OnEnter();
  virtual void Submit();
  virtual void AddHistory(const std::string& text);
  virtual void OnChar(const InputData& in);
  virtual void OnKeyDownEvent(const InputData& in);
  virtual void Paste();
  virtual void OnTab();
  virtual void OnEscape();
  // Input was refused (wholly or in part) at the length limit; nothing here.
  virtual void OnMaxLength() {}
  // Each node's bytes in order, "[控件]" for an inline object.
  virtual std::string GetText() const;
  virtual int GetTextLength() const;
  virtual void SetPassword(int on);
  // The editor Tab gives the focus to; kept by id (it must be added to its
  // parent already), so an editor that is gone is simply not found.
  virtual void SetNextEditor(RichTextEdit* editor);
  virtual void Focus();
  virtual void DisableInput();
  virtual void EnableInput();
  virtual void SetPlaceholder(const std::string& text, uint32_t colour);

  // ---- overridden view operations ----
  using RichTextView::Create;
  int OnEvent(const EventRecord& record) override;
  // Object tags stay literal text in an editor.
  int ApplyObjectTag(std::string_view tag) override { return 0; }
  int AppendText(std::string_view markup) override;
  void OnMouseDown(int x, int y) override;

  // ---- non-virtual ----
  // n above 0 caps the length; -1 (the default) or 0 means no limit.
  void SetMaxLength(int n) { maxLength_ = n; }
  int GetMaxLength() const { return maxLength_; }
  bool IsPlaceholderShown() const { return placeholderShown_; }
  bool IsSingleLine() const { return singleLine_; }
  const std::vector<std::string>& GetHistory() const { return history_; }
  int GetHistoryIndex() const { return historyIndex_; }

 protected:
  // The GetText length of one node.
  static int NodeLength(const TextNode* node);
  // Recalls the history entry step (-1 back, +1 forward) from the index.
  void RecallHistory(int step);
  void ClearPlaceholder();
  void SubmitOnChange();

  bool placeholderShown_ = false;
  bool hideAfterSubmit_ = false;
  int32_t nextEditorId_ = 0;  // found again by id: it may be gone
  bool singleLine_ = false;
  int32_t submitTarget_ = 0;
  int32_t submitMessage_ = 0;
  std::vector<std::string> history_;
  int historyIndex_ = 0;
  int maxLength_ = -1;
};
