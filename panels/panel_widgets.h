#pragma once
// Small widgets of the panels and boards:
//   PercentSlider    a 0..100 slider with a value label beside its thumb
//                    (base of the table's volume sliders)
//   RichLineBox      the one-line digit editor inside the amount fields
//   AmountField      what the two amount fields share
//   InputBox         a nine-slice framed amount field around a RichLineBox
//   DropDownList     the engine menu with removable items
//   HistoryInputBox  an amount field with a drop-down list of recent entries
// Made like every widget: constructed, added to the parent, then created
// (OnCreate runs when the parent adds it). The local event ids below mean
// something only to the widget that receives them.
#include <cstdint>
#include <list>
#include <string>
#include <string_view>

#include "engine/core/control.h"
#include "engine/core/event_record.h"
#include "engine/core/image_types.h"
#include "engine/widgets/popup_menu.h"
#include "engine/widgets/rich_text_edit.h"
#include "engine/widgets/scroll_bar.h"

class Button;
class CanvasObject;

// Names of the pictures the fields are drawn from.
inline constexpr const char* kInputBoxPicture = "InputBoxBkg";
inline constexpr const char* kHistoryDropPicture = "btnQuickChat";
inline constexpr const char* kTouchSound = "SndTouchButton";
inline constexpr const char* kHitSound = "SndHitButton";

// Its thumb and track send it the scroll bars' events (ThumbTrackEvents).
class PercentSlider : public Control, public ThumbTrackEvents {
 public:
  // A press on the track beside the thumb moves the value this far.
  static constexpr int kPressStep = 20;

  PercentSlider() = default;
  ~PercentSlider() override = default;

  int OnEvent(const EventRecord& record) override;

  // orientation 1: vertical (0 at the bottom); anything else horizontal (0
  // at the left). changeEvent (may be null) is sent on every change made
  // with the mouse, its param1 the address of the value.
  virtual void Create(const ImageInfo& track, const ImageInfo& thumb, int orientation,
                      const EventRecord* changeEvent, int value, int enabled);
  virtual void Redraw();
  // 0..100 is stored and drawn without an event; other values are ignored.
  virtual void SetValue(int value);
  virtual void FireChange();

  int GetValue() const { return value_; }
  double GetFraction() const { return value_ * 0.01; }
  int IsSliderEnabled() const { return enabled_; }
  void SetSliderEnabled(int flag);
  bool IsVertical() const { return orientation_ == 1; }
  CanvasObject* Track() const { return track_; }
  CanvasObject* ThumbCanvas() const { return thumb_; }
  CanvasObject* Label() const { return label_; }

 protected:
  void DrawLabel();
  void SetValueFromMouse(int value);

  CanvasObject* track_ = nullptr;
  CanvasObject* thumb_ = nullptr;
  CanvasObject* label_ = nullptr;
  ImageInfo trackImage_{};
  ImageInfo thumbImage_{};
  int orientation_ = 0;
  int value_ = 0;
  int enabled_ = 1;
  int hover_ = 0;
  EventRecord change_{};
};

class RichLineBox : public RichTextEdit {
 public:
  enum : uint32_t {
    kInputAllowed = 0x1,  // digits may be typed or pasted
    kBoldText = 0x2,
    kInitialFlags = 0x7,
  };

  RichLineBox() = default;
  ~RichLineBox() override = default;

  // Only the characters '0' to '9' are taken, and only with kInputAllowed:
  // the character decides, not the key (Shift+1 types "!").
  void OnChar(const InputData& in) override;
  void OnKeyDownEvent(const InputData& in) override;
  // A paste is taken only with kInputAllowed and only when the clipboard
  // holds nothing but digits (blanks around them are dropped).
  void Paste() override;
  // Wrapped in bold with kBoldText; nothing is appended once the maximum
  // length is reached, and what passes it is cut from the new text.
  int AppendText(std::string_view text) override;
  // The focus, the caret, and the placeholder cleared; not brought forward.
  void Focus() override;

  void SetLineFlags(uint32_t flags) { lineFlags_ = flags; }
  uint32_t GetLineFlags() const { return lineFlags_; }

 private:
  uint32_t lineFlags_ = kInitialFlags;
};

// True when text holds at least one character and only '0'-'9'.
bool IsDigitText(std::string_view text);

// What the amount fields (InputBox, HistoryInputBox) share: a body canvas,
// the background drawn from kInputBoxPicture above it, and the digit line
// box on top that holds the text and the focus.
class AmountField : public Control {
 public:
  // The line box's background colour (230, 240, 220).
  static constexpr uint32_t kLineBackground = 0xDCF0E6;

  AmountField() = default;
  ~AmountField() override = default;

  virtual void Focus();
  virtual void Clear();
  // Appended to the line box, which then takes the focus.
  virtual void AppendText(const std::string& text);
  virtual std::string GetText() const;

  void SetMaxLength(int bytes);
  RichLineBox* GetLineBox() const { return line_; }
  CanvasObject* GetBackgroundCanvas() const { return background_; }

 protected:
  // The body and the background, as large as kInputBoxPicture, which is
  // returned in picture (and drawn onto the background when drawPicture);
  // false when the picture is missing (logged as `who`'s and reported to
  // the core) or a canvas could not be made.
  bool CreateCanvases(const char* who, ImageInfo& picture, bool drawPicture);
  // The line box, w x h, single-line with a history, in the line
  // background's colour above the body, focused; false when it could not
  // be registered.
  bool CreateLineBox(int w, int h);
  // The body and the background w x h and cleared (both must exist).
  void ResizeCanvases(int w, int h);

  int width_ = 0;  // 0: the picture's
  CanvasObject* body_ = nullptr;
  CanvasObject* background_ = nullptr;
  RichLineBox* line_ = nullptr;
};

class InputBox : public AmountField {
 public:
  InputBox() = default;
  ~InputBox() override = default;

  int OnCreate() override;

  // Negative values are ignored; each lays the box out again.
  virtual void SetSize(int w, int h);
  virtual void SetWidth(int w);
  virtual void SetHeight(int h);
  virtual void SetBackground();
  // Sets every background pixel with x0 <= x < x1 and y0 <= y < y1; nothing
  // for the colour key (255, 0, 255) or without a background.
  virtual void FillInner(int x0, int y0, int x1, int y1, uint32_t colour);

  using Control::SetSize;
  void SetLineFlags(uint32_t flags);
  uint32_t GetLineFlags() const;
  int GetBoxWidth() const { return width_; }
  int GetBoxHeight() const { return height_; }

 protected:
  int height_ = 0;
};

// Paints frame `picture` onto canvas as nine pieces for a w x h box: the
// corners keep the picture's corners of min(w, pw) / 3 by min(h, ph) / 3
// pixels, the edges and the centre are stretched.
void DrawNineSlice(CanvasObject& canvas, const ImageInfo& picture, int w, int h);
// Paints the picture across a canvas w pixels wide and h high: once,
// stretched, when w is not above its width; else its left half, a 2-pixel
// slice from its middle stretched over the rest, and its right half.
void DrawThreeSliceH(CanvasObject& canvas, const ImageInfo& picture, int x, int y, int w, int h);

class DropDownList : public PopupMenu {
 public:
  DropDownList() = default;
  ~DropDownList() override = default;

  // Unlinks and destroys (deferred) the first item labelled text, then lays
  // the list out again (also when nothing matched).
  virtual void RemoveItemByText(const char* text);
};

class HistoryInputBox : public AmountField {
 public:
  static constexpr int32_t kToggleEvent = 80000031;
  static constexpr int32_t kPickEvent = 80000032;  // param1 the entry's text, param2 the list
  static constexpr size_t kMaxEntries = 6;
  static constexpr uint32_t kListKey = 0x2E7412;   // (18, 116, 46)
  static constexpr uint32_t kItemColour = 0xA40755;  // (85, 7, 164)
  static constexpr double kListDepth = 95000;

  HistoryInputBox() = default;
  ~HistoryInputBox() override = default;

  int OnCreate() override;
  int OnEvent(const EventRecord& record) override;

  virtual void Relayout();
  virtual void SetWidth(int w);
  virtual void AddHistoryEntry(const std::string& text);
  virtual void ToggleDropDown();

  Button* GetDropButton() const { return drop_; }
  DropDownList* GetList() const { return list_; }
  const std::list<std::string>& GetEntries() const { return entries_; }

 protected:
  Button* drop_ = nullptr;
  DropDownList* list_ = nullptr;
  // Oldest first; a list so that the texts the items point at stay put.
  std::list<std::string> entries_;
};
