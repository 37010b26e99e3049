#pragma once
// Mouse cursors: shared system cursors, cursors made from image files and
// from the program's own cursor resources, applying one, showing or hiding
// the pointer, and confining it to a rectangle of a window. One backend is in
// force: SDL when there is a display, a recording one when headless or in
// tests.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct SDL_Cursor;
struct SDL_Surface;

namespace plat {

// 0 is no cursor. Handles belong to the backend; callers never free them.
using CursorHandle = intptr_t;

enum class SystemCursor { kArrow, kHand, kIBeam, kWait, kCross, kSizeAll, kSizeNS, kSizeWE, kNo };

// A rectangle of a window's client area: left and top inclusive.
struct CursorRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class CursorBackend {
 public:
  virtual ~CursorBackend() = default;
  // The shared cursor of that kind; 0 when the system has none.
  virtual CursorHandle System(SystemCursor kind) = 0;
  // A cursor from an image file (a program path: GBK, "\\" allowed), read
  // once and then shared; 0 when it cannot be read.
  virtual CursorHandle FromFile(const std::string& path) = 0;
  // One of the program's cursor resources; 0 when it has no such resource.
  virtual CursorHandle FromResource(int resourceId) = 0;
  // Makes the cursor current; false for 0 or an unknown handle.
  virtual bool Apply(CursorHandle cursor) = 0;
  virtual void ShowPointer(bool show) = 0;
  // Confines the pointer to rect of the window, or frees it (rect null).
  virtual void Confine(uint32_t window, const CursorRect* rect) = 0;
  // The confinement in force for the window; false when none.
  virtual bool GetConfine(uint32_t window, CursorRect& out) = 0;
};

// Cursor resources of the program: id -> image file (native path, relative
// to the program folder) and hot spot. A resource without a file falls back
// to the system cursor it stands for.
struct CursorResource {
  std::string file;
  int hotX = 0, hotY = 0;
  SystemCursor fallback = SystemCursor::kArrow;
};
// The program's resources: 288 the arrow and 291 the hand.
const std::map<int, CursorResource>& CursorResources();

// Records every call; handles are small numbers. System cursors always
// exist; files load when they exist on disk unless failFiles is set.
class FakeCursorBackend : public CursorBackend {
 public:
  CursorHandle System(SystemCursor kind) override;
  CursorHandle FromFile(const std::string& path) override;
  CursorHandle FromResource(int resourceId) override;
  bool Apply(CursorHandle cursor) override;
  void ShowPointer(bool show) override { shown = show; }
  void Confine(uint32_t window, const CursorRect* rect) override;
  bool GetConfine(uint32_t window, CursorRect& out) override;

  // What each handle was made from ("system:1", "file:<path>", "resource:288").
  std::string Describe(CursorHandle cursor) const;
  CursorHandle HandleOf(const std::string& description) const;

  std::vector<CursorHandle> applied;
  bool shown = true;
  bool failFiles = false;
  std::map<uint32_t, CursorRect> confined;

 private:
  CursorHandle Make(const std::string& description);
  std::map<std::string, CursorHandle> made_;
  std::vector<std::string> names_;  // handle - 1 -> description
};

// How SDL's backend makes a colour cursor of a loaded picture (ARGB, the hot
// spot inside it) and frees it: SDL_CreateColorCursor and SDL_FreeCursor
// unless set. SDL's dummy video driver makes no cursors, so tests of the
// cursor files give their own.
struct SdlCursorMaker {
  std::function<SDL_Cursor*(SDL_Surface* picture, int hotX, int hotY)> make;
  std::function<void(SDL_Cursor*)> free;
};
// SDL's cursors, whatever the display: colour cursors from the image files
// and the cursor resources' files, SDL's system cursors. Cursors() makes its
// own when there is a display.
std::unique_ptr<CursorBackend> MakeSdlCursorBackend(SdlCursorMaker maker = {});

// The backend in force: a test's, else SDL when the video subsystem runs and
// is not headless, else a recording one.
CursorBackend& Cursors();
// Installs a backend (not owned; nullptr restores the default).
void SetCursorBackend(CursorBackend* backend);

}  // namespace plat
