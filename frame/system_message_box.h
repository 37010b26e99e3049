#pragma once
// The platform's message board: a framed panel skinned by the picture set
// "系统信息框模板" (frame 0 the frame, frame 1 the client picture), the game's
// name as its title, a text block, an optional icon, an OK button, an
// optional Cancel button, a close button and an optional countdown that
// answers the board by itself. Whoever opens a board hands it two event
// records; the board sends the OK or the Cancel record (at once) when the
// user answers or the countdown runs out, exactly once, and then destroys
// itself (deferred).
//
// Using it, from any layer:
//
//   auto* box = OpenBoard<SystemMessageBox>(*parentScene);   // added, empty
//   const EventRecord ok = MakeEvent(myId, kMyOk), cancel = MakeEvent(myId, kMyCancel);
//   box->Setup(text, &ok, &cancel, 10, SystemMessageBox::kCancelButton |
//              SystemMessageBox::kTimeoutCancels | SystemMessageBox::kIcon, "cvf疑问");
//   box->SetLink(url, signFlag);                              // optional
//   PlaceBoard(*box, depth);                                  // centred, draggable, shown
//
// A null record (or one with target 0) sends nothing; the board still
// closes. Outside texts (nicknames, server texts) must be escaped with
// EscapeMarkup before they go into `text`: the board draws canvas tags.
// The request boards (request_boards.h) derive from this class and replace
// its hooks.
#include <cstdint>
#include <string>

#include "engine/core/canvas_object.h"
#include "engine/core/event_record.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/frame_panel.h"

// What the boards need of the application: the title, the signing of
// links and the link opener. Installed once by the application
// (SetMessageBoxServices); without it the title is empty and links open
// unsigned through the platform's link opener.
class MessageBoxServices {
 public:
  virtual ~MessageBoxServices() = default;
  virtual std::string GetGameName() const = 0;  // GBK
  // The address with the hall's signature (the sign flag as the hall link
  // takes it).
  virtual std::string BuildSignedUrl(const std::string& link, int signFlag) const = 0;
  // Opens the address through the link opener's scheme rules; false when
  // it was refused or could not be opened.
  virtual bool OpenUrl(const std::string& url) = 0;
};
// Process-wide; null removes it. The caller keeps ownership.
void SetMessageBoxServices(MessageBoxServices* services);
MessageBoxServices* GetMessageBoxServices();

class SystemMessageBox : public FramePanel {
 public:
  // Board flags.
  enum : uint32_t {
    kCancelButton = 0x1,     // a Cancel button; the close button then means Cancel (else OK)
    kTimeoutCancels = 0x4,   // the countdown running out means Cancel (else OK)
    kIcon = 0x10,            // an icon from the icon picture name
    kIconLoops = 0x20,       // the icon plays its frames in a loop
  };
  // The board's own events.
  enum : int32_t {
    EV_BOX_TICK = 80000001,    // one countdown step
    EV_BOX_OK = 80000002,      // the OK answer
    EV_BOX_CANCEL = 80000003,  // the Cancel answer
  };
  static constexpr uint32_t kTickMs = 1000;
  static constexpr uint32_t kColourKey = 0xff00ff;
  static constexpr int kDefaultFontSize = 14;
  // Largest text block side (taller texts are cut).
  static constexpr int kMaxTextHeight = 4096;
  // Engine int variable holding the default font size.
  static constexpr int kFontSizeVar = 5;
  // The picture and sound names (GBK) are in the source file, where they
  // compile as GBK.

  SystemMessageBox() = default;
  ~SystemMessageBox() override = default;

  int OnEvent(const EventRecord& record) override;
  // Clears the title canvas and draws the title in "宋体" 12 at (5, 6).
  void DrawTitle() override;

  // ---- virtual operations, in table order ----
  // Builds the whole board. Null pictures: no icon; the default OK and
  // Cancel pictures. seconds 0 or less: no countdown.
  virtual void Setup(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int seconds,
                     uint32_t flags, const char* iconPicture = nullptr, const char* okPicture = nullptr,
                     const char* cancelPicture = nullptr);
  virtual void CreateButtons(const EventRecord* ok, const EventRecord* cancel, const char* okPicture,
                             const char* cancelPicture);
  virtual Button* CreateOkButton(const char* picture);
  virtual Button* CreateCancelButton(const char* picture);
  virtual void CreateCloseButton();
  virtual void StartCountdown(int seconds);
  virtual void CreateIcon(const char* picture);
  // 1 when it has set the text width and height itself; 0: the board sizes
  // the text (17 x h wide, at least 4 x h high).
  virtual int ComputeTextSize(CanvasObject* canvas, const std::string& text, int h) { return 0; }
  // Draws the text vertically centred.
  virtual void DrawBoxText(CanvasObject* canvas, const std::string& text);
  virtual int GetButtonHeight();
  virtual int GetTextHeight() const { return textHeight_; }
  virtual int GetTextWidth() const { return textWidth_; }
  virtual int GetTextColumns() const { return 17; }
  virtual int GetTextRows() const { return 4; }
  virtual int GetIconWidth() const { return iconWidth_; }
  virtual int ExtraHook() { return 0; }
  virtual int GetFontSize() const;
  virtual int GetIconGap() const { return GetFontSize() * 3 / 2; }
  virtual int GetMargin() const { return GetFontSize(); }
  virtual std::string GetTemplateName() const;
  virtual std::string GetTitleText() const;
  virtual void OnTick();
  virtual void OnOk();
  virtual void OnCancel();
  // A link opened (signed) on OK, before the OK record is sent.
  virtual void SetLink(const std::string& url, int signFlag);
  // Closes the board without an answer (a newer board took its place): it
  // sends neither record and removes itself like an answered board.
  void Dismiss() { Answer(EventRecord{}); }

  // ---- inspection ----
  uint32_t GetBoxFlags() const { return flags_; }
  int GetSecondsLeft() const { return secondsLeft_; }
  CanvasObject* GetTextCanvas() const { return textCanvas_; }
  CanvasObject* GetCountdownCanvas() const { return countdown_; }
  Button* GetOkButton() const { return okButton_; }
  Button* GetCancelButton() const { return cancelButton_; }
  Button* GetCloseButton() const { return closeButton_; }
  SpriteObject* GetIcon() const { return icon_; }
  const EventRecord& GetOkRecord() const { return okRecord_; }
  const EventRecord& GetCancelRecord() const { return cancelRecord_; }
  const std::string& GetLink() const { return link_; }
  bool HasAnswered() const { return answered_; }

 protected:
  // Sends record (when it has a target) at once, after stopping the
  // board's actions, then destroys the board. Only the first answer counts.
  void Answer(const EventRecord& record);
  // The board's corner on the screen (whole pixels once placed).
  double BoardLeft() const { return GetLeft(); }
  double BoardTop() const { return GetTop(); }
  int ClientLeft() const { return TargetRect(kClient).left; }
  int ClientTop() const { return TargetRect(kClient).top; }
  // A button of the board: the picture, a click record to the board, the
  // board's sounds, 0.02 above the board, its child.
  Button* MakeBoardButton(const char* picture, int32_t clickId);
  // Draws the countdown's value, centred.
  void DrawCountdown();
  // Places a part with its centre at (x, y), 0.02 above the board, linked.
  void AdoptPart(GameObject* part, double x, double y, double above = 0.02);

  int secondsLeft_ = 0;
  CanvasObject* countdown_ = nullptr;
  Button* okButton_ = nullptr;
  Button* cancelButton_ = nullptr;
  Button* closeButton_ = nullptr;
  SpriteObject* icon_ = nullptr;
  CanvasObject* textCanvas_ = nullptr;
  uint32_t flags_ = 0;
  int textWidth_ = 0;
  int textHeight_ = 0;
  int iconWidth_ = 0;
  EventRecord okRecord_;
  EventRecord cancelRecord_;
  std::string link_;
  int signFlag_ = 0;
  bool answered_ = false;
};

// A new board of type T added to parent (registered, nothing built yet);
// null when it cannot be added.
template <typename T>
T* OpenBoard(GameObject& parent) {
  auto* board = new T();
  if (!parent.AddObject(board)) {
    delete board;
    return nullptr;
  }
  return board;
}

// Shows a set-up board centred on the screen (its corner on whole pixels),
// draggable, at depth z; its parts follow.
void PlaceBoard(SystemMessageBox& board, double z);

// Moves an object (a control by its body) so that its centre is at (x, y),
// or its depth is z; its linked parts follow.
void MoveObjectTo(GameObject& obj, double x, double y);
void MoveObjectToDepth(GameObject& obj, double z);
// Lets the canvas's texts wrap at its width (drawn and measured alike).
void SetTextWrap(CanvasObject& canvas);
