/*
 * Shows a box with optional OK and Cancel buttons and an optional countdown, and posts one of two
 * stored records as its answer. Buttons and countdown send their events to the box itself; OnEvent
 * passes the matching record to Answer, which posts it and calls Close. The flag closing_ is
 * shared by these paths and lets only the first answer through while the box fades out.
 */
#include "engine/widgets/prompt_box.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/widgets/button.h"

namespace {

constexpr const char* kOkLabel = "确定";
constexpr const char* kCancelLabel = "取消";
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 30;
constexpr int kButtonFont = 18;
// Core variable holding the colour of the box's buttons.
constexpr int kButtonColourVar = 11;

// Puts obj (or, for a control, its body) at depth z; the parts linked to
// it keep their distance.
void PlaceAtDepth(GameObject* obj, double z) { obj->MoveDepth(z - obj->GetDepth()); }

}  // namespace

// The click goes to the box under clickId, not to the caller's receiver, so that every answer
// passes through the closing_ test. Returns null when the button cannot be registered.
PushButton* PromptBox::MakeButton(const char* label, int32_t clickId, uint32_t colour) {
  auto* button = new PushButton();
  if (!AddObject(button)) {
    delete button;
    return nullptr;
  }
  const EventRecord click = MakeEvent(GetId(), clickId);
  button->Create(label, kButtonWidth, kButtonHeight, kButtonFont, colour, 0, &click);
  PlaceAtDepth(button, GetDepth() + 0.001);
  AddChild(button, LINK_PART_NO_SIZE);
  return button;
}

CanvasObject* PromptBox::Create(int width, int height, const EventRecord* okEvent, const EventRecord* cancelEvent,
                                int seconds) {
  const uint32_t colour = static_cast<uint32_t>(GetIntVar(kButtonColourVar));
  background_ = CreateCanvas(width, height, kNoColour);
  if (!background_) return nullptr;
  SetBody(background_, kWidgetLinkFlags);
  if (okEvent) {
    okButton_ = MakeButton(kOkLabel, EV_PROMPT_OK, colour);
    // Kept by value, so the caller's record need not outlive this call.
    okEvent_ = *okEvent;
  }
  if (cancelEvent) {
    cancelButton_ = MakeButton(kCancelLabel, EV_PROMPT_CANCEL, colour);
    // An expired countdown posts this record too, just as a press of Cancel does.
    cancelEvent_ = *cancelEvent;
  }
  background_->AddHandler(EV_DRAG, GetId(), EV_DRAG_MOVE);
  background_->SetInputEnabled(1);
  if (seconds > 0) {
    seconds_ = std::min(seconds, kMaxSeconds);
    countdown_ = CreateCanvas(kCountdownWidth, kCountdownHeight, kNoColour);
    if (countdown_) {
      PlaceAtDepth(countdown_, GetDepth() + 0.002);
      countdown_->Show();
      countdown_->Invalidate();
      if (okButton_) {
        // Puts the countdown's left edge 5 pixels right of the button: centred at x 100 and 80
        // wide, the button ends at 140 and the countdown begins at 145. Without an OK button the
        // canvas stays where it was created.
        const double x = okButton_->GetX() + static_cast<int>(okButton_->GetWidth()) / 2 + kCountdownWidth / 2 + 5;
        countdown_->SetPosition(x, okButton_->GetY());
      }
      AddChild(countdown_, LINK_PART_NO_SIZE);
      DrawCountdown();
      StartTick();
    }
  }
  SetTopLayer();
  BringToFront();
  Invalidate();
  return background_;
}

// Posts a single delay. OnEvent starts the next one after each tick, so the countdown ends as soon
// as a tick does not call this again.
void PromptBox::StartTick() {
  // Held by the countdown canvas, so that stopping its actions stops the
  // countdown.
  const EventRecord tick = MakeEvent(GetId(), EV_PROMPT_TICK);
  Action* a = MakeAction(ActionKind::kDelay, countdown_, kTickMs, &tick);
  if (!a) return;
  a->params.ms = kTickMs;
  Post(a);
}

void PromptBox::DrawCountdown() {
  if (!countdown_) return;
  // The longest 32-bit value takes 11 characters with its sign, plus the terminator, so 16 bytes
  // hold any count.
  char text[16];
  std::snprintf(text, sizeof text, "%d", seconds_);
  countdown_->SetFont(20, 400, kWidgetFace);
  countdown_->SetTextColour(0xffffff, 1.0);
  countdown_->Clear();
  countdown_->DrawText(0, 0, text);
  countdown_->Invalidate();
}

void PromptBox::Close() {
  if (closing_) return;
  // Set before the fade begins, because clicks and ticks can still arrive until the box is
  // destroyed.
  closing_ = true;
  if (countdown_) StopActionsOf(countdown_->GetId());
  // A fade-in still running would hold the box against the fade-out.
  StopActionsOf(GetId());
  BeginGroup();
  StartFadeTo(this, -0.1, 0.0);
  // The destruction stands in a second group so that it waits for the fade; in the same group it
  // would cut the fade short.
  NextGroup();
  StartDestroy(this);
  EndGroup();
}

void PromptBox::Answer(const EventRecord& record) {
  if (closing_) return;
  PostEvent(record);
  // Close comes after the post because it sets closing_, which makes later calls return at the
  // top.
  Close();
}

int PromptBox::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    case EV_PROMPT_OK:
      Answer(okEvent_);
      return 0;
    case EV_PROMPT_CANCEL:
      Answer(cancelEvent_);
      return 0;
    case EV_DRAG:
      if (record.param2) {
        const auto* in = reinterpret_cast<const InputData*>(record.param2);
        MoveBy(in->dx, in->dy);
        Invalidate();
      }
      return 0;
    case EV_PROMPT_TICK:
      // A tick already on its way when Close stopped the actions can still arrive here.
      if (closing_) return 0;
      // Zero is shown for a full tick before the answer: starting from 3, the ticks draw 2, 1 and
      // 0, and the fourth one answers.
      if (seconds_ <= 0) {
        Answer(cancelEvent_);
        return 1;
      }
      --seconds_;
      DrawCountdown();
      StartTick();
      return 0;
    default:
      return Control::OnEvent(record);
  }
}
