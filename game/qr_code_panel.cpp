/*
 * Places, shows and hides up to three objects in answer to numbered events, and opens a stored web
 * address on request. The objects are held as ids and looked up again at each use, so one that no
 * longer exists is skipped. SetParts and SetAddress fill the state, Layout puts the picture
 * relative to the entry, and OnEvent drives the visibility and passes unknown messages to Control.
 */
#include "game/qr_code_panel.h"

#include "frame/game_frame_app.h"
#include "platform/text.h"

namespace {

// Where the entry sits: 50 from the table's left, 90 above its bottom; the
// picture 115 to the right of the entry and 160 above it.
constexpr double kEntryX = 50;
constexpr double kEntryAboveBottom = 90;
constexpr double kImageRight = 115;
constexpr double kImageAbove = 160;

}  // namespace

int QrCodePanel::OnCreate() {
  entry_ = image_ = hint_ = 0;
  tag_ = 0;
  address_.clear();
  SetName(kName);
  return 1;
}

GameObject* QrCodePanel::Part(int32_t id) const { return id ? FindObject(id) : nullptr; }

void QrCodePanel::SetParts(int32_t entryId, int32_t imageId, int32_t hintId) {
  entry_ = entryId;
  image_ = imageId;
  hint_ = hintId;
}

void QrCodePanel::SetAddress(const std::string& address) { address_ = plat::GbkCut(address, kMaxAddress); }

void QrCodePanel::Layout(int32_t viewBottom) {
  GameObject* entry = Part(entry_);
  if (!entry) return;
  entry->SetPosition(kEntryX, viewBottom - kEntryAboveBottom);
  entry->Invalidate();
  if (GameObject* image = Part(image_)) {
    // Measured from the entry after its move above: with viewBottom 600 the entry goes to (50,
    // 510) and the picture to (165, 350).
    image->SetPosition(entry->GetX() + kImageRight, entry->GetY() - kImageAbove);
    image->Invalidate();
  }
}

void QrCodePanel::ToggleImage() {
  GameObject* image = Part(image_);
  if (!image) return;
  if (image->IsVisible()) {
    image->Hide();
  } else {
    image->Show();
  }
  image->Invalidate();
}

void QrCodePanel::ShowHint(int show) {
  GameObject* hint = Part(hint_);
  if (!hint) return;
  if (show) {
    SetFocus(hint->GetId());
    // Half the hint's own width is added, so a hint 80 wide goes 40 to the right of the entry's x,
    // at the same y.
    if (GameObject* entry = Part(entry_)) hint->SetPosition(entry->GetX() + hint->GetWidth() / 2, entry->GetY());
    hint->Show();
  } else {
    hint->Hide();
  }
  hint->Invalidate();
}

int QrCodePanel::OnEvent(const EventRecord& record) {
  auto hide = [this](int32_t id) {
    if (GameObject* part = Part(id)) {
      part->Hide();
      part->Invalidate();
    }
  };
  switch (record.messageId) {
    case QR_EV_ENTRY_CLICK:
      ShowHint(0);
      ToggleImage();
      break;
    case QR_EV_HIDE_IMAGE:
      hide(image_);
      break;
    case QR_EV_OPEN_ADDRESS:
      if (app_ && !address_.empty()) app_->OpenUrl(address_, 1);
      break;
    case QR_EV_HIDE_HINT:
      ShowHint(0);
      break;
    case QR_EV_SHOW_HINT:
      ShowHint(1);
      break;
    case QR_EV_HIDE_ALL:
      hide(entry_);
      hide(image_);
      ShowHint(0);
      break;
    default:
      Control::OnEvent(record);
      break;
  }
  return 1;
}
