// The application's main window: made and started with the root view,
// its id, closing it, its place and size on the work area, the cursor,
// flashing and raising it, the wait cursor, and posts to the hall.
#include "frame/app_main_window.h"

#include "engine/media/resource_module.h"
#include "frame/game_frame_app.h"
#include "frame/game_frame_wnd.h"
#include "platform/cursor.h"
#include "platform/screen.h"
#include "platform/ui_loop.h"

AppMainWindow::AppMainWindow(GameFrameApp& app) : app_(app) {}

bool AppMainWindow::CreateMainWindow() {
  app_.mainWindow_.reset(app_.MakeMainWindow());
  plat::ScreenRect work;
  if (!plat::GetWorkArea(&work)) work = {0, 0, 1024, 738};
  if (!app_.mainWindow_->Create(app_.GetGameName().empty() ? app_.gameCode_ : app_.GetGameName(), 0, 0, work.x, work.y,
                                work.width, work.height)) {
    WriteDailyLog("GameFrameApp: the main window could not be created");
    app_.mainWindow_.reset();
    return false;
  }
  app_.frameView_ = app_.CreateFrameView(0);
  app_.mainWindow_->Start(app_.frameView_, ResourceModule::Instance());
  // The root view is the program's "GameFrame" from here on.
  SetCurrentFrameView(app_.frameView_);
  app_.AnnounceWindow(app_.mainWindow_->GetSafeHwnd());
  return true;
}

uint32_t AppMainWindow::GetMainWindow() const { return app_.mainWindow_ ? app_.mainWindow_->GetSafeHwnd() : 0; }

void AppMainWindow::PostCloseWindow() {
  if (uint32_t w = GetMainWindow()) plat::PostMessage(w, plat::WM_CLOSE, 0, 0);
}

bool AppMainWindow::PostToHall(uint32_t message, intptr_t wparam, intptr_t lparam) {
  if (app_.standalone_) return false;
  return app_.hall_.PostToHallFrame(message, wparam, lparam);
}

void AppMainWindow::ClearAutoClose() {
  if (app_.mainWindow_) app_.mainWindow_->SetAutoClose(false);
}

bool AppMainWindow::GetWorkArea(IntRect& out) const {
  plat::ScreenRect r;
  if (!plat::GetWorkArea(&r)) return false;
  out.left = r.x;
  out.top = r.y;
  out.right = r.x + r.width;
  out.bottom = r.y + r.height;
  return true;
}

bool AppMainWindow::GetWindowRect(IntRect& out) const {
  if (!app_.mainWindow_) return false;
  // The window has no frame: its rectangle is its client area's.
  int x = 0, y = 0;
  if (!app_.mainWindow_->GetSdlWindow().Position(&x, &y)) return false;
  out.left = x;
  out.top = y;
  out.right = x + app_.mainWindow_->GetClientWidth();
  out.bottom = y + app_.mainWindow_->GetClientHeight();
  return true;
}

void AppMainWindow::SetWindowPos(int x, int y, int width, int height) {
  if (app_.mainWindow_) app_.mainWindow_->GetSdlWindow().SetBounds(x, y, width, height);
}

void AppMainWindow::MoveWindow(int x, int y, int width, int height) {
  if (!app_.mainWindow_) return;
  app_.mainWindow_->GetSdlWindow().SetBounds(x, y, width, height);
  plat::PostMessage(app_.mainWindow_->GetSafeHwnd(), plat::WM_PAINT, 0, 0);
}

void AppMainWindow::MinimizeWindow() {
  if (app_.mainWindow_) app_.mainWindow_->GetSdlWindow().Minimize();
}

bool AppMainWindow::GetCursorScreenPos(IntPoint& out) const { return plat::GetCursorScreenPos(&out.x, &out.y); }

bool AppMainWindow::GetCursorClientPos(IntPoint& out) const {
  IntRect window;
  if (!GetWindowRect(window) || !GetCursorScreenPos(out)) return false;
  out.x -= window.left;
  out.y -= window.top;
  return true;
}

void AppMainWindow::FlashMainWindow() {
  if (app_.mainWindow_) (void)app_.mainWindow_->GetSdlWindow().Flash();
}

void AppMainWindow::BringMainWindowToFront() {
  if (app_.mainWindow_) app_.mainWindow_->GetSdlWindow().Raise();
}

void AppMainWindow::BeginWaitCursor() {
  if (waitCursors_++ == 0) (void)plat::Cursors().Apply(plat::Cursors().System(plat::SystemCursor::kWait));
}

void AppMainWindow::EndWaitCursor() {
  // The engine's cursor object sets its own again with the next mouse move.
  if (waitCursors_ > 0 && --waitCursors_ == 0)
    (void)plat::Cursors().Apply(plat::Cursors().System(plat::SystemCursor::kArrow));
}
