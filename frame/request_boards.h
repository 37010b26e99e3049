#pragma once
// The request boards, message boards with their own look and hooks:
//
//   ViewCardsRequestBox  may another player see this player's hand? (accept
//                        = the OK record, refuse = the Cancel record; no
//                        countdown, no close button)
//   LeaveRequestBox      may another player leave the running game early?
//                        (agree = OK, refuse = Cancel; left unanswered it
//                        refuses one second after its countdown reached 0)
//   ListChoiceBox        a short text in a small editor (OK sends the typed
//                        text, Cancel and the close button send Cancel)
//
// The two notice boards share the picture set "系统通知框模板", have no title,
// show the requester's avatar on "系统通知框_头像背景", and draw a bold first
// line with the requester's name in red over a two-tone rule. Names and
// reasons come from other players: the boards escape them themselves.
#include <cstdint>
#include <string>

#include "engine/widgets/rich_text_edit.h"
#include "frame/system_message_box.h"

// What the two notice boards share.
class NoticeRequestBox : public SystemMessageBox {
 public:
  // Label buttons on "系统通知框_按钮" that the boards do not use (they show
  // the "同意" and "拒绝" pictures); kept for layers that want them.
  Button* MakeLabelButton(const char* label, int32_t clickId);
  const std::string& GetFirstLine() const { return firstLine_; }
  int GetNameLength() const { return nameLength_; }
  SpriteObject* GetAvatarBackground() const { return avatarBackground_; }

  void CreateCloseButton() override {}
  void CreateIcon(const char* picture) override;
  std::string GetTemplateName() const override;
  std::string GetTitleText() const override { return {}; }

 protected:
  // The text block width: h x max((name length + 10) / 2, 12).
  int NoticeWidth(int h) const;
  // The first line at (0, 0) in bold and the rule under it.
  void DrawFirstLine(CanvasObject* canvas, const std::string& text);

  int nameLength_ = 0;
  std::string firstLine_;
  SpriteObject* avatarBackground_ = nullptr;
};

class ViewCardsRequestBox : public NoticeRequestBox {
 public:
  // text "<c=255>name<c=0> 请求看牌!", flags 0x15, no countdown, the
  // pictures "同意" and "拒绝".
  virtual void Setup(const std::string& requesterName, const char* avatarPicture, const EventRecord* accept,
                     const EventRecord* refuse);
  virtual Button* CreateAcceptButton();
  virtual Button* CreateRefuseButton();

  int ComputeTextSize(CanvasObject* canvas, const std::string& text, int h) override;
  void DrawBoxText(CanvasObject* canvas, const std::string& text) override;
};

class LeaveRequestBox : public NoticeRequestBox {
 public:
  // text "<c=255>name<c=0> 请求退出!", flags 0x15, the reason under the
  // rule, a silent countdown of seconds.
  virtual void Setup(const std::string& requesterName, const std::string& reason, const char* avatarPicture,
                     const EventRecord* agree, const EventRecord* refuse, int seconds);
  virtual Button* CreateAgreeButton();
  virtual Button* CreateRefuseButton();

  void StartCountdown(int seconds) override;
  void OnTick() override;
  int ComputeTextSize(CanvasObject* canvas, const std::string& text, int h) override;
  void DrawBoxText(CanvasObject* canvas, const std::string& text) override;

  const std::string& GetReason() const { return reason_; }

 private:
  std::string reason_;  // escaped
};

class ListChoiceBox : public SystemMessageBox {
 public:
  static constexpr int kDefaultRows = 3;
  static constexpr uint32_t kEditorBackground = 0xeaf2f2;
  static constexpr uint32_t kEditorBorder = 0x5a5151;

  // Flags 0x5: OK, Cancel, a close button meaning Cancel; no countdown. On
  // OK the OK record's param1 is a heap text (NewEventBlock, zero-ended)
  // with what was typed, which the receiver frees with FreeEventBlock.
  virtual void Setup(const std::string& text, const EventRecord* ok, const EventRecord* cancel,
                     int rows = kDefaultRows);
  // The editor's maximum length in bytes.
  virtual void SetInputLimit(int bytes);

  int ComputeTextSize(CanvasObject* canvas, const std::string& text, int h) override;
  void DrawBoxText(CanvasObject* canvas, const std::string& text) override;
  void OnOk() override;

  RichTextEdit* GetEditor() const { return editor_; }
  int GetRows() const { return rows_; }

 private:
  RichTextEdit* editor_ = nullptr;
  int rows_ = kDefaultRows;
  int inputLimit_ = 0;
};
