#pragma once
// The boards of the root view: the exit question and the forced-exit
// reason, the quit board, the message boards (at most a few shown at once,
// a new one with a shown one's text replacing it), another player's leave
// request sliding in, the plain message box, the system board, the
// auto-play animation and the clothes shop.
//
// The root view keeps the operations the game's screens replace (and the
// makers of the boards, which a layer above or a test may replace) and
// forwards them here; a board operation that calls one of those calls it
// through the view, so that the replacement runs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/table_bodies.h"

struct EventRecord;
class GameFrameView;
class GameObject;
struct RootViewState;

class RootViewBoards {
 public:
  RootViewBoards(GameFrameView& view, RootViewState& frame) : view_(view), frame_(frame) {}

  // ---- exit and leave requests ----
  void RequestExit();
  void LeaveTable();
  GameObject* GetExitDialog() const;
  void ShowForcedExitDialog();
  GameObject* MakeLeaveRequestBoard(const table_layout::LeaveRequest& request);
  void SlideInBoard(GameObject* board);
  void SlideBoardIn(GameObject* board, int bottomGap);
  void ShowQuitBoard();

  // ---- message boards ----
  void ShowPlainMessageBox(const std::string& text);
  GameObject* GetPlainMessageBox() const;
  void ShowConfirmBoard(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int seconds,
                        uint32_t flags, const std::string& picture);
  void ShowMessageBoard(const std::string& text, int seconds, uint32_t flags, const std::string& picture);
  void ShowMessageBoardEx(const std::string& text, const std::string& link, int signFlag, int seconds, uint32_t flags,
                          const std::string& picture, const std::string& okPicture, const std::string& cancelPicture);
  void ShowSystemBoard(const std::string& text, uint32_t colour, int size);
  void ShowAutoPlay(int on);
  void OpenClothesShop(int characterId);

  // ---- the boards made (root_view_dialogs.cpp) ----
  GameObject* MakeMessageBox(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int seconds,
                             uint32_t flags, const std::string& picture, const std::string& okPicture,
                             const std::string& cancelPicture, const std::string* link, int signFlag);
  GameObject* MakePlainMessageBox(const std::string& text);
  GameObject* MakeListChoiceBox(const std::string& text, const EventRecord& ok, const EventRecord& cancel, int value,
                                int maxBytes, const std::string& title);
  GameObject* MakeLeaveRequestBox(const std::string& nickname, const std::string& reason, const std::string& avatar,
                                  const EventRecord& agree, const EventRecord& refuse, int seconds);

 private:
  // z := property 50012 + 1, stored back.
  int NextBoardZ();
  // Shows a board made for the view: centred on the screen, draggable, above
  // the boards before it (z from NextBoardZ), with the board sound.
  void PresentBoard(GameObject* box, int z);
  // Message-board creation shared by the three board operations.
  void ShowBoard(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int seconds, uint32_t flags,
                 const std::string& picture, const std::string& okPicture, const std::string& cancelPicture,
                 const std::string* link, int signFlag);

  GameFrameView& view_;
  RootViewState& frame_;
};
