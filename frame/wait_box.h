#pragma once
// The wait box as the UI thread shows it: the communication thread keeps its
// state (text, shown or hidden, the moving colour bar); the UI thread draws
// it from a snapshot into a small window of its own and presents it, while it
// waits for a reply or pauses, and between frame passes. Nothing runs a
// nested loop for it.
#include <cstdint>
#include <memory>
#include <vector>

#include "net/comm_thread.h"
#include "net/wait_dialog_paint.h"
#include "platform/present.h"
#include "platform/sdl_window.h"

class TextRenderer;

class WaitBox {
 public:
  // target: where the box is presented (null: a desktop window of its own,
  // opened while the box is visible).
  explicit WaitBox(std::unique_ptr<plat::PresentTarget> target = nullptr);
  ~WaitBox();
  WaitBox(const WaitBox&) = delete;
  WaitBox& operator=(const WaitBox&) = delete;

  // Shows what the snapshot says: opens, repaints or closes the box. Cheap
  // when nothing changed.
  void Update(const WaitDialogSnapshot& s);
  bool Visible() const { return visible_; }
  const std::vector<uint32_t>& Pixels() const { return pixels_; }
  uint32_t Window() const { return window_; }

 private:
  void Open();
  void Close();

  std::unique_ptr<plat::PresentTarget> fixedTarget_;
  std::unique_ptr<plat::PresentTarget> windowTarget_;
  std::unique_ptr<TextRenderer> text_;
  std::unique_ptr<WaitDialogPainter> painter_;
  plat::SdlWindow sdl_;
  uint32_t window_ = 0;
  bool visible_ = false;
  uint32_t serial_ = 0;
  std::vector<uint32_t> pixels_;
};
