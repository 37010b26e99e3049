#pragma once
// The engine's buttons.
//
// Every widget is made in three steps: constructed (no engine resources yet),
// added to its parent with GameObject::AddObject, then set up by its own
// Create, which makes its sprites and canvases through the scene. The body
// forwards the input events the widget wants to the widget's id; results
// leave as the EventRecords the owner handed over (a record whose message id
// is 0 is never sent).
//
//   Button       image button: frames 0 normal, 1 hover, 2 pressed (also the
//                checked look, which makes it serve as a check box), 3 disabled;
//                hover and press sounds; a click record.
//   PushButton   drawn button: a canvas with a border and a fitted label.
//   TextButton   a PushButton drawn as a menu line (pop-up menu items).
//   ToggleButton two-state image switch; posts an on or an off record.
#include <cstdint>
#include <string>

#include "engine/core/canvas_object.h"
#include "engine/core/control.h"
#include "engine/core/engine_events.h"
#include "engine/core/event_record.h"
#include "engine/core/image_types.h"
#include "engine/core/sprite_object.h"

// Link flags of a widget's body and parts: owned, rotation, alpha,
// invalidate, size, extent, clip, depth, move, broadcast, show, hide.
constexpr uint32_t kWidgetLinkFlags = LINK_PART;
// Face of the widgets' labels and texts, "宋体" (GBK bytes).
constexpr const char* kWidgetFace = "\xCB\xCE\xCC\xE5";
// Name of the scene's cursor object, which takes the hand and arrow events.
constexpr const char* kCursorObjectName = "object_cursor";

// The hand (or arrow) cursor: the event to the scene's cursor object when
// there is one, else the system cursor of that kind.
void ShowHandOrArrowCursor(SceneObject& scene, bool hand);

class Button : public Control {
 public:
  enum : uint32_t { kChecked = 0x1, kFireOnPress = 0x2, kDefault = 0x4 };
  enum { kSoundLeave = 0, kSoundHover = 1, kSoundPress = 2, kSoundCount = 4 };

  Button() = default;
  int GetType() const override { return 8; }
  int OnEvent(const EventRecord& record) override;

  // frameSet as SceneObject::FindImage returns it; clickEvent may be null.
  // bodyFlags are added to the body's object flags (0x4: the hit test
  // follows the image's opaque pixels).
  virtual void Create(const ImageInfo& frameSet, const EventRecord* clickEvent, uint32_t flags,
                      uint32_t bodyFlags);
  virtual void SetClickEvent(const EventRecord& record) { click_ = record; }
  virtual void SetImage(const ImageInfo& frameSet, int resize);
  // The transparent label layer over the body, made on first use.
  virtual CanvasObject* GetLabelCanvas();
  // index 0 leave, 1 hover, 2 press (3 is kept, never played).
  virtual void SetSound(int index, const char* name);
  virtual void OnMouseEnter();
  virtual void OnMouseLeave();
  virtual void OnMouseDown();
  virtual void OnClick();
  virtual void ShowPressed() { ShowFrame(2); }
  virtual void ShowNormal() { ShowFrame(0); }
  virtual int HitTestBody(int32_t x, int32_t y);
  virtual void ShowFrame(int n);
  virtual int GetFrame() const;
  virtual void FireClick();
  // Draws text centred on the label canvas, over what it already holds.
  virtual void DrawLabel(const char* text, uint32_t colour, int size);
  virtual void SetFireOnPress() { flags_ |= kFireOnPress; }
  virtual void ClearFireOnPress() { flags_ &= ~kFireOnPress; }
  virtual void SetChecked(int flag);
  virtual int IsChecked() const { return (flags_ & kChecked) ? 1 : 0; }
  virtual int GetHandCursor() const { return handCursor_; }
  virtual void SetHandCursor(int flag) { handCursor_ = flag; }
  virtual void ShowHandCursor();
  virtual void ShowArrowCursor();

  SpriteObject* GetSprite() const { return body_; }
  const EventRecord& GetClickEvent() const { return click_; }
  uint32_t GetButtonFlags() const { return flags_; }
  const std::string& GetSound(int index) const;

 protected:
  void PlaySoundAt(int index);

 private:
  CanvasObject* label_ = nullptr;
  SpriteObject* body_ = nullptr;
  EventRecord click_;
  std::string sounds_[kSoundCount];
  uint32_t flags_ = 0;
  int handCursor_ = 0;
};

class PushButton : public Control {
 public:
  PushButton() = default;
  int OnEvent(const EventRecord& record) override;

  // Returns the canvas. backgroundColour 0xff00ff gives a transparent
  // background; fontSize 0 lets the text renderer fit the label.
  virtual CanvasObject* Create(const char* label, int width, int height, int fontSize,
                               uint32_t backgroundColour, uint32_t borderColour,
                               const EventRecord* clickEvent);
  // The canvas (the body); null before Create.
  CanvasObject* GetBody() override { return canvas_; }
  virtual CanvasObject* GetCanvas() const { return canvas_; }
  virtual void OnMouseEnter();
  virtual void OnMouseLeave();
  virtual void OnMouseDown();
  virtual void OnClick();
  // 0 normal, 1 hover, 2 pressed, 3 disabled; any other only invalidates.
  virtual void DrawState(int state);
  virtual void SetClickEvent(const EventRecord& record) { click_ = record; }
  virtual int HitTestBody(int32_t x, int32_t y);
  // Colour of the label; redraws the normal state.
  virtual void SetFillColour(uint32_t colour);
  virtual std::string GetLabel() const { return label_; }
  virtual void SetLabel(const char* text);
  virtual int GetHandCursor() const { return handCursor_; }
  virtual void SetHandCursor(int flag) { handCursor_ = flag; }
  virtual void ShowHandCursor();
  virtual void ShowArrowCursor();

  const EventRecord& GetClickEvent() const { return click_; }
  uint32_t GetBorderColour() const { return borderColour_; }
  uint32_t GetBackgroundColour() const { return backgroundColour_; }
  int GetFontSize() const { return fontSize_; }

 protected:
  CanvasObject* canvas_ = nullptr;
  EventRecord click_;
  uint32_t backgroundColour_ = 0;
  uint32_t borderColour_ = 0;
  std::string label_;
  int fontSize_ = 0;
  int handCursor_ = 0;
};

class TextButton : public PushButton {
 public:
  TextButton() = default;
  void DrawState(int state) override;

  TextButton* next = nullptr;  // following item of the owning menu
};

class ToggleButton : public Control {
 public:
  ToggleButton() = default;
  int GetType() const override { return 6; }
  int OnEvent(const EventRecord& record) override;

  // Shows frame initialState; posts nothing. Returns the state.
  virtual int Create(const ImageInfo& frameSet, int initialState);
  virtual int GetState() const { return state_; }
  // Forces the state and posts its record, also when it did not change.
  virtual void SetState(int state);
  virtual void SetOnEvent(const EventRecord& record) { on_ = record; }
  virtual void SetOffEvent(const EventRecord& record) { off_ = record; }
  virtual void Toggle();

  SpriteObject* GetSprite() const { return body_; }

 private:
  void PostIfSet(const EventRecord& record);
  SpriteObject* body_ = nullptr;
  int state_ = 0;
  EventRecord on_;
  EventRecord off_;
};
