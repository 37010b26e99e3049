// The application's message boards and the chat line.
#include "frame/app_message_boards.h"

#include "frame/game_frame_app.h"

// Without a root view the board is dropped, and the caller is not told.
void AppMessageBoards::ShowConfirmBoard(const std::string& text, const EventRecord* ok, const EventRecord* cancel,
                                 int seconds, uint32_t flags, const std::string& picture) {
  if (GameFrameView* view = app_.GetRootView()) view->ShowConfirmBoard(text, ok, cancel, seconds, flags, picture);
}

void AppMessageBoards::ShowMessageBoard(const std::string& text, int seconds, uint32_t flags, const std::string& picture) {
  if (GameFrameView* view = app_.GetRootView()) view->ShowMessageBoard(text, seconds, flags, picture);
}

// The text, link and picture parameters share one type, so a swapped pair still compiles; keep the
// order the same as in the view's method.
void AppMessageBoards::ShowMessageBoardEx(const std::string& text, const std::string& link, int signFlag, int seconds,
                                   uint32_t flags, const std::string& picture, const std::string& okPicture,
                                   const std::string& cancelPicture) {
  if (GameFrameView* view = app_.GetRootView())
    view->ShowMessageBoardEx(text, link, signFlag, seconds, flags, picture, okPicture, cancelPicture);
}

void AppMessageBoards::ShowSystemMessageBox(const std::string& text) {
  // An engine board: no nested loop runs under the frame lock.
  if (GameFrameView* view = app_.GetRootView()) view->ShowPlainMessageBox(text);
}

// The markup goes on as it is: text from outside has to be escaped by the caller, as the room
// notices do.
int AppMessageBoards::AppendChatLine(const std::string& markup) {
  RectScene* side = app_.GetSubSystemView();
  if (!side) return 0;
  // The record names the side view by its own id and goes straight to its handler, so the answer
  // comes back within this call. Through c_str, the line ends at the first zero byte.
  return side->OnEvent(SideChatLine::Make(side->GetId(), markup.c_str()));
}
