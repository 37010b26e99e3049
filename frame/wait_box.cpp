/*
 * Keeps one wait box in step with the snapshots handed to Update, which opens the window when the
 * box first shows, repaints it, and closes it when hidden. The painter and its text renderer are
 * built on the first paint and survive a close.
 */
#include "frame/wait_box.h"

#include "engine/media/text_renderer.h"
#include "platform/window_registry.h"

WaitBox::WaitBox(std::unique_ptr<plat::PresentTarget> target) : fixedTarget_(std::move(target)) {}

WaitBox::~WaitBox() { Close(); }

void WaitBox::Open() {
  if (fixedTarget_ || window_) return;
  window_ = plat::CreateWindow("CommWaitBox", [](uint32_t, uint32_t, intptr_t, intptr_t) -> intptr_t { return 0; });
  if (!window_) return;
  if (!sdl_.Create(window_, "", -1, -1, WaitDialogPainter::kWidth, WaitDialogPainter::kHeight)) {
    plat::DestroyWindow(window_);
    window_ = 0;
    return;
  }
  windowTarget_ = std::make_unique<plat::WindowPresentTarget>(window_);
}

void WaitBox::Close() {
  // The present target was made from the window handle, so it goes before the window does.
  windowTarget_.reset();
  sdl_.Destroy();
  if (window_) plat::DestroyWindow(window_);
  window_ = 0;
}

void WaitBox::Update(const WaitDialogSnapshot& s) {
  if (!s.visible) {
    if (visible_) Close();
    visible_ = false;
    return;
  }
  bool opened = !visible_;
  visible_ = true;
  if (opened) Open();
  // A box just opened paints even with an unchanged serial, as its new window has no picture yet.
  if (!opened && s.serial == serial_) return;
  serial_ = s.serial;
  if (!painter_) {
    text_ = std::make_unique<TextRenderer>();
    text_->Setup();
    painter_ = std::make_unique<WaitDialogPainter>(text_.get());
  }
  painter_->Paint(s, pixels_);
  plat::PresentTarget* target = fixedTarget_ ? fixedTarget_.get() : windowTarget_.get();
  if (target) target->Present(pixels_.data(), WaitDialogPainter::kWidth, WaitDialogPainter::kHeight, nullptr, 0);
}
