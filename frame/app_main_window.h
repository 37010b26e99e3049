#pragma once
// The application's main window as the root view and the layers see it:
// made and started with the root view and announced, its id, a close posted
// to it, its place and size on the work area, the cursor's position,
// flashing and raising it, the wait cursor (counted, so that nested waits
// keep it), and the posts to the hall's frame.
//
// The application keeps these operations under their names (they are its
// RootViewHost and AppServices) and forwards them here.
#include <cstdint>

#include "engine/core/game_object.h"

class GameFrameApp;

class AppMainWindow {
 public:
  explicit AppMainWindow(GameFrameApp& app);

  bool CreateMainWindow();
  uint32_t GetMainWindow() const;
  void PostCloseWindow();
  bool PostToHall(uint32_t message, intptr_t wparam, intptr_t lparam);
  void ClearAutoClose();
  bool GetWorkArea(IntRect& out) const;
  bool GetWindowRect(IntRect& out) const;
  void SetWindowPos(int x, int y, int width, int height);
  void MoveWindow(int x, int y, int width, int height);
  void MinimizeWindow();
  bool GetCursorScreenPos(IntPoint& out) const;
  bool GetCursorClientPos(IntPoint& out) const;
  void FlashMainWindow();
  void BringMainWindowToFront();
  void BeginWaitCursor();
  void EndWaitCursor();

 private:
  GameFrameApp& app_;
  int waitCursors_ = 0;
};
