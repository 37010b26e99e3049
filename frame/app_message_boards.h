#pragma once
// The application's message boards and the chat line: the confirmation,
// information and link boards and the plain system board go to the root
// view, when there is one; a chat line goes to the side view as one line of
// rich-text markup.
//
// The application keeps these operations under their names and forwards
// them here.
#include <cstdint>
#include <string>

class GameFrameApp;
struct EventRecord;

class AppMessageBoards {
 public:
  explicit AppMessageBoards(GameFrameApp& app) : app_(app) {}

  void ShowConfirmBoard(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int seconds,
                        uint32_t flags, const std::string& picture);
  void ShowMessageBoard(const std::string& text, int seconds, uint32_t flags, const std::string& picture);
  void ShowMessageBoardEx(const std::string& text, const std::string& link, int signFlag, int seconds,
                          uint32_t flags, const std::string& picture, const std::string& okPicture,
                          const std::string& cancelPicture);
  void ShowSystemMessageBox(const std::string& text);
  // The side view's answer, 0 without a side view.
  int AppendChatLine(const std::string& markup);

 private:
  GameFrameApp& app_;
};
