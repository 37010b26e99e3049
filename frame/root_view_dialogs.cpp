// The boards the root view opens, made from the frame's board classes.
#include "frame/game_frame_view.h"
#include "frame/request_boards.h"
#include "frame/root_view_boards.h"
#include "frame/system_message_box.h"

namespace {

// Opens message, choice and leave-request boards in two layers. The GameFrameView makers pass
// their arguments unchanged to boards_, whose makers get a board from OpenBoard, fill it in
// through Setup and return it as a plain GameObject. When OpenBoard yields null the maker returns
// null too, so callers have to test the result. OrNull turns an empty optional string into a null
// pointer; otherwise the pointer leads into the caller's string and holds only while that string
// lives unchanged.
const char* OrNull(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

}  // namespace

// Either event may be null and is passed on as it is, unlike in the choice and leave boxes, which
// take references and so need both.
GameObject* RootViewBoards::MakeMessageBox(const std::string& text, const EventRecord* ok, const EventRecord* cancel,
                                           int seconds, uint32_t flags, const std::string& picture,
                                           const std::string& okPicture, const std::string& cancelPicture,
                                           const std::string* link, int signFlag) {
  auto* box = OpenBoard<SystemMessageBox>(view_);
  if (!box) return nullptr;
  box->Setup(text, ok, cancel, seconds, flags, OrNull(picture), OrNull(okPicture), OrNull(cancelPicture));
  // The sign flag has an effect only together with a link; without one it is dropped.
  if (link) box->SetLink(*link, signFlag);
  return box;
}

// Passes no events, no time and no flags, and leaves the pictures to Setup's own defaults.
GameObject* RootViewBoards::MakePlainMessageBox(const std::string& text) {
  auto* box = OpenBoard<SystemMessageBox>(view_);
  if (!box) return nullptr;
  box->Setup(text, nullptr, nullptr, 0, 0);
  box->SetTitle("");
  return box;
}

GameObject* RootViewBoards::MakeListChoiceBox(const std::string& text, const EventRecord& ok, const EventRecord& cancel,
                                              int value, int maxBytes, const std::string& title) {
  auto* box = OpenBoard<ListChoiceBox>(view_);
  if (!box) return nullptr;
  box->Setup(text, &ok, &cancel, value);
  // The limit and the title are no part of Setup and are set after it, on the finished box.
  box->SetInputLimit(maxBytes);
  box->SetTitle(title.c_str());
  return box;
}

GameObject* RootViewBoards::MakeLeaveRequestBox(const std::string& nickname, const std::string& reason,
                                                const std::string& avatar, const EventRecord& agree,
                                                const EventRecord& refuse, int seconds) {
  auto* box = OpenBoard<LeaveRequestBox>(view_);
  if (!box) return nullptr;
  // Only the avatar is optional here; nickname and reason are handed over even when empty.
  box->Setup(nickname, reason, OrNull(avatar), &agree, &refuse, seconds);
  return box;
}

// ---- The root view's board makers ----

GameObject* GameFrameView::MakeMessageBox(const std::string& text, const EventRecord* ok, const EventRecord* cancel,
                                          int seconds, uint32_t flags, const std::string& picture,
                                          const std::string& okPicture, const std::string& cancelPicture,
                                          const std::string* link, int signFlag) {
  return boards_.MakeMessageBox(text, ok, cancel, seconds, flags, picture, okPicture, cancelPicture, link, signFlag);
}
GameObject* GameFrameView::MakePlainMessageBox(const std::string& text) { return boards_.MakePlainMessageBox(text); }
GameObject* GameFrameView::MakeListChoiceBox(const std::string& text, const EventRecord& ok, const EventRecord& cancel,
                                             int value, int maxBytes, const std::string& title) {
  return boards_.MakeListChoiceBox(text, ok, cancel, value, maxBytes, title);
}
GameObject* GameFrameView::MakeLeaveRequestBox(const std::string& nickname, const std::string& reason,
                                               const std::string& avatar, const EventRecord& agree,
                                               const EventRecord& refuse, int seconds) {
  return boards_.MakeLeaveRequestBox(nickname, reason, avatar, agree, refuse, seconds);
}
