// The boards the root view opens, made from the frame's board classes.
#include "engine/core/canvas_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/prompt_box.h"
#include "frame/game_frame_view.h"

namespace {

// A plain prompt box with the text drawn on it, for the boards.
GameObject* MakePrompt(GameFrameView& view, const std::string& text, const EventRecord* ok,
                       const EventRecord* cancel, int seconds) {
  auto* box = new PromptBox();
  if (!view.AddObject(box)) {
    delete box;
    return nullptr;
  }
  CanvasObject* bg = box->Create(320, 160, ok, cancel, seconds);
  if (bg) {
    bg->SetFont(12, 400, kWidgetFace);
    bg->SetTextColour(0xFFFFFF, 1.0);
    bg->SetTextMargins(16, 16);
    bg->DrawTextWrapped(text.c_str(), 30);
  }
  return box;
}

}  // namespace

GameObject* GameFrameView::MakeMessageBox(const std::string& text, const EventRecord* ok, const EventRecord* cancel,
                                          int seconds, uint32_t flags, const std::string& picture,
                                          const std::string& okPicture, const std::string& cancelPicture,
                                          const std::string* link, int signFlag) {
  return MakePrompt(*this, text, ok, cancel, seconds);
}

GameObject* GameFrameView::MakeListChoiceBox(const std::string& text, const EventRecord& ok,
                                             const EventRecord& cancel, int value, int maxBytes,
                                             const std::string& title) {
  return MakePrompt(*this, text, &ok, &cancel, 0);
}

GameObject* GameFrameView::MakeLeaveRequestBox(const std::string& nickname, const std::string& reason,
                                               const std::string& avatar, const EventRecord& agree,
                                               const EventRecord& refuse, int seconds) {
  return MakePrompt(*this, nickname + "\r\n" + reason, &agree, &refuse, 0);
}
