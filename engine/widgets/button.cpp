/*
 * Implements clickable widgets that show themselves through a child sprite or canvas, their body.
 * Create builds the body, links it and has its mouse events forwarded to the widget, so it must
 * run before there is something to show or hit. OnEvent hands pointer events to a shared
 * dispatcher, whose callbacks change the sprite's frame or redraw the canvas and send the stored
 * event on a press or click. Button frames and PushButton states share their numbers: 0 at rest, 1
 * hovered, 2 pressed, 3 disabled. ToggleButton instead flips between two frames and posts an event
 * for the new state.
 */
#include "engine/widgets/button.h"

#include "engine/core/engine_events.h"
#include "platform/cursor.h"

namespace {


// 0x0000ff becomes 0xffff00; the top byte of the input is dropped.
uint32_t Inverse(uint32_t colour) {
  const uint32_t r = 255 - (colour & 0xff);
  const uint32_t g = 255 - ((colour >> 8) & 0xff);
  const uint32_t b = 255 - ((colour >> 16) & 0xff);
  return r | (g << 8) | (b << 16);
}

// The input record an input event carries in param2, or null.
const InputData* InputOf(const EventRecord& record) {
  return reinterpret_cast<const InputData*>(record.param2);
}

// The body forwards these input events to the widget under the same ids.
void ForwardInput(GameObject* body, int32_t widgetId, std::initializer_list<int32_t> ids) {
  for (int32_t id : ids) body->AddHandler(id, widgetId, id, 0, 0);
}

// Whether the mouse currently rests on obj, by the scene's input state.
bool Hovered(SceneObject& scene, const GameObject* obj) {
  InputData data;
  scene.GetInputData(data);
  // A hover id of 0 is refused first, so it cannot match an object whose id is also 0.
  return obj && data.hover != 0 && data.hover == obj->GetId();
}

// The mouse events that Button and PushButton handle alike; false for any
// other event.
template <typename W>
bool DispatchPointer(W& w, const EventRecord& record) {
  // A handled event returns true even when the widget ignored it, so OnEvent does not pass it on
  // to Control.
  switch (record.messageId) {
    case EV_MOUSE_ENTER:
      w.OnMouseEnter();
      return true;
    case EV_MOUSE_LEAVE:
      w.OnMouseLeave();
      return true;
    case EV_LBUTTON_DOWN:
      w.OnMouseDown();
      return true;
    case EV_CLICK: {
      // A click record without its input record carries no position: it
      // cannot have landed on the body.
      const InputData* in = InputOf(record);
      // OnClick has no enabled test of its own, so it is made here, together with the test that
      // the position hits the body.
      if (in && w.IsInputEnabled() && w.HitTestBody(in->x, in->y)) w.OnClick();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------- Button

void Button::Create(const ImageInfo& frameSet, const EventRecord* clickEvent, uint32_t flags,
                    uint32_t bodyFlags) {
  body_ = CreateSprite(nullptr);
  // Without a body the flags and click event stay as they were too.
  if (!body_) return;
  body_->SetImage(frameSet, 1);
  body_->SetFrame(0);
  body_->SetTopLayer();
  body_->AddFlags(bodyFlags);
  SetBody(body_, kWidgetLinkFlags);
  ForwardInput(body_, GetId(), {EV_MOUSE_ENTER, EV_MOUSE_LEAVE, EV_LBUTTON_DOWN, EV_CLICK});
  // A default button also takes key events, which OnEvent turns into a click for key code 13.
  if (flags & kDefault) {
    SetFocusable(1);
    AddSelfHandler(EV_KEY_DOWN);
  }
  flags_ |= flags;
  if (clickEvent) click_ = *clickEvent;
}

void Button::SetImage(const ImageInfo& frameSet, int resize) {
  if (body_) body_->SetImage(frameSet, resize);
}

CanvasObject* Button::GetLabelCanvas() {
  // Made on first use, at the body's size and place, and then reused; it needs a body, so Create
  // must come first.
  if (label_ || !body_) return label_;
  label_ = CreateCanvas(static_cast<int>(body_->GetWidth()), static_cast<int>(body_->GetHeight()),
                        kNoColour);
  if (!label_) return nullptr;
  label_->SetTopLayer();
  label_->SetPosition(body_->GetX(), body_->GetY());
  label_->SetDepth(body_->GetDepth() + 0.01);
  body_->AddChild(label_, kWidgetLinkFlags);
  return label_;
}

void Button::SetSound(int index, const char* name) {
  if (index < 0 || index >= kSoundCount) return;
  sounds_[index] = name ? name : "";
}

const std::string& Button::GetSound(int index) const {
  static const std::string kNone;
  return (index < 0 || index >= kSoundCount) ? kNone : sounds_[index];
}

void Button::PlaySoundAt(int index) {
  // The index must be in range; the callers here pass the kSound constants. An empty name means
  // silence.
  if (!sounds_[index].empty()) PlaySound(sounds_[index].c_str(), 1, nullptr);
}

void Button::OnMouseEnter() {
  // A checked button keeps its pressed frame while the mouse passes over it.
  if (!IsInputEnabled() || IsChecked()) return;
  ShowFrame(1);
  PlaySoundAt(kSoundHover);
  if (handCursor_) ShowHandCursor();
}

void Button::OnMouseLeave() {
  if (!IsInputEnabled() || IsChecked()) return;
  ShowFrame(0);
  PlaySoundAt(kSoundLeave);
  if (handCursor_) ShowArrowCursor();
}

void Button::OnMouseDown() {
  if (!IsInputEnabled()) return;
  ShowFrame(2);
  PlaySoundAt(kSoundPress);
  // OnClick tests the opposite of kFireOnPress, so a press followed by a click sends the event
  // once. A messageId of 0 means none was set.
  if ((flags_ & kFireOnPress) && click_.messageId != 0) SendEvent(click_);
}

void Button::OnClick() {
  ShowFrame(1);
  if (!(flags_ & kFireOnPress) && click_.messageId != 0) SendEvent(click_);
}

int Button::HitTestBody(int32_t x, int32_t y) { return body_ ? body_->HitTest(x, y) : 0; }

void Button::ShowFrame(int n) {
  if (!body_) return;
  body_->SetFrame(n);
  body_->Invalidate();
}

int Button::GetFrame() const { return body_ ? body_->GetCurrentFrame() : 0; }

void Button::FireClick() { SendEvent(click_); }

void Button::DrawLabel(const char* text, uint32_t colour, int size) {
  // Drawn on the label canvas, not the sprite, so changing frames leaves the text in place.
  CanvasObject* canvas = GetLabelCanvas();
  if (!canvas || !text) return;
  canvas->SetTextColour(colour, 1.0);
  canvas->SetFont(size, 400, kWidgetFace);
  canvas->DrawTextCentred(static_cast<int>(canvas->GetWidth() / 2), static_cast<int>(canvas->GetHeight() / 2),
                          text);
}

void Button::SetChecked(int flag) {
  if (flag) {
    flags_ |= kChecked;
    ShowFrame(2);
    return;
  }
  flags_ &= ~kChecked;
  // Enter and leave events were ignored while the button was checked, so the hover frame is worked
  // out from the present mouse position.
  InputData data;
  GetInputData(data);
  ShowFrame(HitTestBody(data.x, data.y) ? 1 : 0);
}

void ShowHandOrArrowCursor(SceneObject& scene, bool hand) {
  // A scene with a cursor object is told by event; otherwise the system cursor is set.
  if (GameObject* cursor = scene.FindObjectByName(kCursorObjectName)) {
    scene.SendEvent(MakeEvent(cursor->GetId(), hand ? EV_CURSOR_HAND : EV_CURSOR_ARROW));
    return;
  }
  scene.SetCursor(plat::Cursors().System(hand ? plat::SystemCursor::kHand : plat::SystemCursor::kArrow));
}

void Button::ShowHandCursor() { ShowHandOrArrowCursor(*this, true); }
void Button::ShowArrowCursor() { ShowHandOrArrowCursor(*this, false); }

int Button::OnEvent(const EventRecord& record) {
  if (DispatchPointer(*this, record)) return 0;
  switch (record.messageId) {
    case EV_KEY_DOWN: {
      const InputData* in = InputOf(record);
      if (in && in->keyDown == 13 && IsInputEnabled()) OnClick();
      return 0;
    }
    case EV_ENABLED:
      // Enter events that came while the button was disabled were ignored, so the hover state is
      // read afresh.
      ShowFrame(Hovered(*this, body_) ? 1 : 0);
      if (body_) body_->SetInputEnabled(1);
      return 0;
    case EV_DISABLED:
      if (body_) body_->SetInputEnabled(0);
      ShowFrame(3);
      return 0;
    default:
      return Control::OnEvent(record);
  }
}

// ---------------------------------------------------------------- PushButton

CanvasObject* PushButton::Create(const char* label, int width, int height, int fontSize,
                                 uint32_t backgroundColour, uint32_t borderColour,
                                 const EventRecord* clickEvent) {
  // The label, size and colours are stored first because DrawState(0) at the end clears the canvas
  // and draws from them.
  label_ = label ? label : "";
  fontSize_ = fontSize;
  backgroundColour_ = backgroundColour;
  borderColour_ = borderColour;
  canvas_ = CreateCanvas(width, height, backgroundColour);
  if (!canvas_) return nullptr;
  canvas_->DrawBorder(borderColour, 1);
  canvas_->SetTopLayer();
  canvas_->SetInputEnabled(1);
  canvas_->Invalidate();
  SetBody(canvas_, kWidgetLinkFlags);
  ForwardInput(canvas_, GetId(), {EV_MOUSE_ENTER, EV_MOUSE_LEAVE, EV_LBUTTON_DOWN, EV_CLICK});
  if (clickEvent) click_ = *clickEvent;
  DrawState(0);
  return canvas_;
}

void PushButton::OnMouseEnter() {
  if (!IsInputEnabled()) return;
  DrawState(1);
  if (handCursor_) ShowHandCursor();
}

void PushButton::OnMouseLeave() {
  if (!IsInputEnabled()) return;
  DrawState(0);
  if (handCursor_) ShowArrowCursor();
}

void PushButton::OnMouseDown() {
  if (IsInputEnabled()) DrawState(2);
}

void PushButton::OnClick() {
  DrawState(1);
  if (click_.messageId != 0) SendEvent(click_);
}

void PushButton::DrawState(int state) {
  CanvasObject* c = canvas_;
  if (!c) return;
  // An unknown state leaves the picture as it is.
  if (state < 0 || state > 3) {
    c->Invalidate();
    return;
  }
  c->Clear();
  const char* text = label_.c_str();
  // The order of drawing decides what the tint covers: in state 2 the border is drawn after it and
  // keeps its full colour, in state 3 the tint goes over text and border alike.
  switch (state) {
    case 0:
      c->DrawBorder(borderColour_, 1);
      c->RenderText(text, fontSize_, 0, 0);
      break;
    case 1:
      c->DrawBorder(Inverse(borderColour_), 1);
      c->RenderText(text, fontSize_, 0, 0);
      break;
    case 2:
      c->RenderText(text, fontSize_, 0, 0);
      c->Tint(0, 0.5);
      c->DrawBorder(Inverse(borderColour_), 1);
      break;
    case 3:
      c->RenderText(text, fontSize_, 0, 0);
      c->DrawBorder(borderColour_, 1);
      c->Tint(0, 0.2);
      break;
  }
  c->Invalidate();
}

int PushButton::HitTestBody(int32_t x, int32_t y) { return canvas_ ? canvas_->HitTest(x, y) : 0; }

void PushButton::SetFillColour(uint32_t colour) {
  if (canvas_) canvas_->SetTextColour(colour, 1.0);
  // Redraws in state 0, whatever state was shown before.
  DrawState(0);
}

void PushButton::SetLabel(const char* text) {
  label_ = text ? text : "";
  DrawState(0);
}

void PushButton::ShowHandCursor() { ShowHandOrArrowCursor(*this, true); }
void PushButton::ShowArrowCursor() { ShowHandOrArrowCursor(*this, false); }

int PushButton::OnEvent(const EventRecord& record) {
  if (DispatchPointer(*this, record)) return 0;
  switch (record.messageId) {
    case EV_ENABLED:
      if (canvas_) canvas_->SetInputEnabled(1);
      DrawState(Hovered(*this, canvas_) ? 1 : 0);
      return 0;
    case EV_DISABLED:
      if (canvas_) canvas_->SetInputEnabled(0);
      DrawState(3);
      return 0;
    default:
      return Control::OnEvent(record);
  }
}

// ---------------------------------------------------------------- TextButton

void TextButton::DrawState(int state) {
  CanvasObject* c = canvas_;
  if (!c) return;
  const int cx = static_cast<int>(c->GetWidth() / 2);
  const int cy = static_cast<int>(c->GetHeight() / 2);
  const char* text = label_.c_str();
  // Canvas settings outlast a call: state 1 leaves weight 700 and state 3 leaves alpha 0.3, so the
  // other states set what they need again.
  switch (state) {
    case 0:
      c->Clear();
      c->SetAlpha(1.0);
      c->SetFont(fontSize_, 400, kWidgetFace);
      c->DrawTextCentred(cx, cy, text);
      break;
    case 1:
      c->SetFont(fontSize_, 700, kWidgetFace);
      c->Clear();
      c->SetAlpha(1.0);
      c->DrawTextCentred(cx, cy, text);
      c->Tint(0xff0000, 0.2);
      c->DrawBorder(0xbb5b6c, 1);
      break;
    case 2:
      c->SetAlpha(1.0);
      // State 2 inverts the picture already there instead of drawing anew, so the result depends
      // on the state shown before. The last column and row are width - 1 and height - 1.
      c->InvertRect(0, 0, c->GetImageWidth() - 1, c->GetImageHeight() - 1);
      break;
    case 3:
      c->Clear();
      c->SetFont(fontSize_, 400, kWidgetFace);
      c->SetAlpha(0.3);
      c->DrawTextCentred(cx, cy, text);
      break;
    default:
      break;
  }
  c->Invalidate();
}

// ---------------------------------------------------------------- ToggleButton

int ToggleButton::Create(const ImageInfo& frameSet, int initialState) {
  body_ = CreateSprite(nullptr);
  // On failure the earlier state is returned and initialState is not taken.
  if (!body_) return state_;
  body_->SetImage(frameSet, 1);
  body_->SetTopLayer();
  body_->SetInputEnabled(1);
  SetBody(body_, kWidgetLinkFlags);
  // Only the press is forwarded, so the switch changes on the way down, not on a click.
  ForwardInput(body_, GetId(), {EV_LBUTTON_DOWN});
  state_ = initialState;
  body_->SetFrame(state_);
  body_->Invalidate();
  return state_;
}

void ToggleButton::PostIfSet(const EventRecord& record) {
  // A record without both a target and a message counts as unset and posts nothing.
  if (record.targetId != 0 && record.messageId != 0) PostEvent(record);
}

void ToggleButton::SetState(int state) {
  // The value is kept as given; any non-zero one shows and announces "on".
  // Only 0 and 1 toggle: a switch set to another value stays put until it
  // is set again.
  state_ = state;
  if (!body_) return;
  body_->SetFrame(state_ ? 1 : 0);
  PostIfSet(state_ ? on_ : off_);
  body_->Invalidate();
}

void ToggleButton::Toggle() {
  if (state_ != 0 && state_ != 1) return;
  state_ = state_ ? 0 : 1;
  if (!body_) return;
  body_->SetFrame(state_);
  body_->Invalidate();
  // Chosen after the flip: going from 0 to 1 posts on_.
  PostIfSet(state_ ? on_ : off_);
}

int ToggleButton::OnEvent(const EventRecord& record) {
  if (record.messageId == EV_LBUTTON_DOWN) {
    Toggle();
    return 1;
  }
  return Control::OnEvent(record);
}
