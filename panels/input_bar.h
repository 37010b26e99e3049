#pragma once
// The side panel's bottom bar ("InputBar"): a row of up to 20 operate
// buttons, the one-line chat editor in its input-box background, the
// quick-chat button with its menu of phrases, the send button, and the
// quick-set silver menu. Every chat the bar makes goes to "SubSystem":
// 80000075 (send button), 80000076 (the editor's text as an event block),
// 80000077 (quick-chat button), 80000078 (a phrase, borrowed).
//
// The safe box, the keypad and the quick-set dialog behind the menu are
// reached through the side-panel host (side_panel_host.h).
#include <array>
#include <deque>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/control.h"

class Button;
class CanvasObject;
class PanelPopupMenu;
class PopupMenu;
class RichTextEdit;

// The bar's proportions and colours, which a game's skin may change: the
// input box's picture and its editor's height, where the box, the editor
// and the two buttons go, whether the open keypad is re-centred with the
// bar, the quick-chat menu's width and lift, the quick-set menu's colours.
struct InputBarStyle {
  const char* boxPicture = "InputBoxBkg";
  int editorHeight = 0;    // 0: the box picture's height - 4
  int boxTrim = 28;        // box width = bar width - send width - boxTrim
  int boxShift = 10;       // box centre x = bar left + box width / 2 + boxShift
  int boxQuarters = 2;     // box centre y = bar top + (boxQuarters x box height) / 4 + boxDrop
  int boxDrop = 32;
  int editorTrim = 8;      // editor width = box width - quick-chat width - editorTrim
  int quickShift = 1;      // quick-chat centre x = box right - its width / 2 + quickShift
  int sendShift = -10;     // send centre x = bar right - its width / 2 + sendShift
  bool recentreKeypad = true;
  int quickMenuItemWidth = 200;
  int quickMenuLift = 0;   // the quick-chat menu's bottom this far above the button's top
  // The quick-set menu (COLORREF): its background, border, items' normal,
  // hover and pressed faces, the separators' dark and light lines.
  uint32_t quickSetBack = 0xBEDCD2, quickSetFrame = 0x0A503C;
  uint32_t quickSetItem = 0xBEDCD2, quickSetHover = 0x55C8E1, quickSetPressed = 0x006000;
  uint32_t quickSetSeparatorDark = 0xAFC8BE, quickSetSeparatorLight = 0xC8E6DC;
};

class SystemInputBar : public Control {
 public:
  static constexpr int kMaxOperateButtons = 20;
  // The keypad confirmed a quick-set's response: what is missing is taken out.
  static constexpr int32_t kTakeToTarget = 80000021;
  // The quick-set menu's entries: the safe box, the board of the six
  // amounts, and one amount (param1: its index 0-5).
  static constexpr int32_t kOpenSafeBox = 80000079;
  static constexpr int32_t kOpenQuickSet = 80000080;
  static constexpr int32_t kQuickAmount = 80000081;
  // The safe box's offer to set the carried silver is the frame's
  // InputBarSafeBox.
  static constexpr int32_t kQuickSetFocusLost = 80010000;
  static constexpr uint32_t kEditorFlags = 0x42000;    // one line with input history
  static constexpr uint32_t kEditorTextColour = 0x414A28;

  SystemInputBar() = default;
  explicit SystemInputBar(const InputBarStyle& style) : style_(style) {}
  ~SystemInputBar() override = default;

  int OnCreate() override;
  int OnEvent(const EventRecord& record) override;

  virtual void Layout();
  virtual int AddOperateButton(GameObject* button);
  virtual void InsertText(const std::string& text);
  virtual void ClearInput();
  virtual void Submit();
  virtual void AddQuickChatPhrase(const std::string& text);
  virtual void ToggleQuickChatMenu();
  virtual void CreateQuickSetMenu(int itemWidth, int itemHeight);
  virtual void ToggleQuickSetMenu(int flag);
  virtual void OpenSafeBox();
  virtual void OpenSetDepositDlg();
  virtual void ShowKeypad(int show, int32_t challenge, int mode);
  virtual void TakeToTarget(int32_t target, int response);
  virtual int GetKeypadResponse();
  virtual void LoadFixDeposit();
  virtual void ApplyFixDeposit();
  virtual void QuickSetSilver(int32_t amount);
  int GetInputLength() const;
  // Takes a button out of the row (hidden; the ones after it close up);
  // false when it is not in the row.
  bool RemoveOperateButton(GameObject* button);
  bool HasOperateButton(const GameObject* button) const;

  // Accessors the game's side panel uses.
  RichTextEdit* GetEditor() const { return editor_; }
  Button* GetQuickChatButton() const { return quickChat_; }
  Button* GetSendButton() const { return send_; }
  PopupMenu* GetQuickChatMenu() const { return quickMenu_; }
  PanelPopupMenu* GetQuickSetMenu() const { return quickSetMenu_; }
  CanvasObject* GetInputBackground() const { return inputBack_; }
  GameObject* GetOperateButton(int i) const {
    return i >= 0 && i < kMaxOperateButtons ? buttons_[static_cast<size_t>(i)] : nullptr;
  }
  const std::deque<std::string>& GetPhrases() const { return phrases_; }
  const std::array<int32_t, 6>& GetFixDeposit() const { return amounts_; }
  int GetSelectedAmount() const { return selected_; }
  const InputBarStyle& Style() const { return style_; }

 protected:
  virtual Button* MakeButton(const char* picture, int32_t eventId, bool fireOnPress);
  // Paints the picture across width w of the canvas: once when w is not
  // above its width, else left half, a stretched 2-pixel middle, right half.
  void DrawAcross(CanvasObject* canvas, const char* picture, int w, int h);

  InputBarStyle style_;
  std::array<GameObject*, kMaxOperateButtons> buttons_{};
  // A deque: each menu item points at its phrase for the life of the bar.
  std::deque<std::string> phrases_;
  CanvasObject* body_ = nullptr;
  CanvasObject* inputBack_ = nullptr;
  RichTextEdit* editor_ = nullptr;
  Button* quickChat_ = nullptr;
  Button* send_ = nullptr;
  PopupMenu* quickMenu_ = nullptr;
  PanelPopupMenu* quickSetMenu_ = nullptr;
  std::array<int32_t, 6> amounts_{};
  int selected_ = -1;
  int32_t pendingTarget_ = 0;
};
