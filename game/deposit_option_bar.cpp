/*
 * Builds the bar's body and buttons and spreads the shown buttons over its width. OnCreate makes
 * the children and takes one button size from the recharge button; Layout combines that size with
 * the bar's current position and width. Layout therefore has to follow OnCreate, and has to run
 * again when the bar moves or a button is shown or hidden. A button whose picture is missing stays
 * null, and both loops over the buttons pass over it.
 */
#include "game/deposit_option_bar.h"

#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "panels/sub_system.h"

namespace {
constexpr const char* kBodyPicture = "压底色块";
constexpr uint32_t kOpaqueHit = 4;  // the buttons' hit test follows their opaque pixels
// A button hides with the bar and comes back with it only when it was shown.
constexpr uint32_t kButtonLink = (LINK_PART_NO_SIZE & ~(LINK_SHOW | LINK_HIDE)) | LINK_HIDE_WITH_OWNER;
}  // namespace

int DepositOptionBar::OnCreate() {
  SetName(kDepositOptionBarName);
  if (SpriteObject* body = CreateSprite(kBodyPicture)) {
    SetBody(body, LINK_PART);
    body->Show();
  } else {
    WriteRunLog("deposit option bar: the picture %s is missing", kBodyPicture);
  }
  Show();
  buttons_[kRelief] = MakeButton("低保", DEPOSIT_EV_RELIEF, false);
  buttons_[kAutoRefill] = MakeButton("自动补银", DEPOSIT_EV_AUTO_REFILL, true);
  buttons_[kRecharge] = MakeButton("充值", DEPOSIT_EV_RECHARGE, true);
  if (buttons_[kRecharge]) {
    buttonWidth_ = static_cast<int>(buttons_[kRecharge]->GetWidth());
    buttonHeight_ = static_cast<int>(buttons_[kRecharge]->GetHeight());
  }
  return 1;
}

Button* DepositOptionBar::MakeButton(const char* picture, int32_t eventId, bool shown) {
  ImageInfo image;
  FindImage(image, picture, 0);
  if (!image.frame) {
    WriteRunLog("deposit option bar: the picture %s is missing", picture);
    return nullptr;
  }
  auto* button = new Button();
  // The button is deleted only when AddObject fails and it is not attached either; one that is
  // attached all the same goes on being set up.
  if (!AddObject(button) && !button->IsAttached()) {
    delete button;
    return nullptr;
  }
  // The target id is read once, at creation, so a side panel made later is not picked up; with
  // none found the id is 0.
  GameObject* side = FindObjectByName(kSubSystemName);
  const EventRecord click = MakeEvent(side ? side->GetId() : 0, eventId);
  button->Create(image, &click, 0, kOpaqueHit);
  button->SetSound(Button::kSoundHover, "SndTouchButton");
  button->SetSound(Button::kSoundPress, "SndHitButton");
  button->SetHandCursor(1);
  button->SetDepth(GetDepth() + 0.1);
  AddChild(button, kButtonLink);
  if (shown)
    button->Show();
  else
    button->Hide();
  return button;
}

int DepositOptionBar::CountVisibleButtons() const {
  int n = 0;
  for (const Button* b : buttons_) n += b && b->IsVisible() ? 1 : 0;
  return n;
}

void DepositOptionBar::Layout() {
  const int n = CountVisibleButtons();
  // With a width of 300 and two shown buttons of 80, the gap is (300 - 160) / 3 = 46 and the
  // centres lie 86 and 212 from the left edge. The division drops the remainder, and n + 1 keeps
  // it defined when no button is shown.
  const int gap = (static_cast<int>(GetWidth()) - buttonWidth_ * n) / (n + 1);
  const double y = GetY();
  int k = 0;
  for (Button* b : buttons_) {
    if (!b || !b->IsVisible()) continue;
    b->SetPosition(GetLeft() + (k + 0.5) * buttonWidth_ + (k + 1) * gap, y);
    b->Invalidate();
    ++k;
  }
}
