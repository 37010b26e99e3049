/*
 * Hands out mouse cursors as shared handles and applies them, either through SDL or by writing
 * down what was asked. Cursors() picks the backend in force, and callers get a handle from System,
 * FromFile or FromResource before passing it to Apply. Both backends cache what they made, so
 * asking again gives the same handle. A handle holds only for the backend that made it: small
 * numbers in the recording one, SDL_Cursor pointers in the other.
 */
#include "platform/cursor.h"

#include <SDL.h>
#include <SDL_image.h>

#include <mutex>
#include <utility>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/msgbox.h"
#include "platform/sdl_window.h"

namespace plat {

const std::map<int, CursorResource>& CursorResources() {
  static const std::map<int, CursorResource> table = {
      {288, {"skins\\cursor_arrow.png", 0, 0, SystemCursor::kArrow}},
      {291, {"skins\\cursor_hand.png", 5, 0, SystemCursor::kHand}},
  };
  return table;
}

// ---- recording backend ----

CursorHandle FakeCursorBackend::Make(const std::string& description) {
  auto it = made_.find(description);
  if (it != made_.end()) return it->second;
  names_.push_back(description);
  // Taken after the push, so handles start at 1 and 0 stays free for no cursor: the first
  // description gets handle 1 and sits in names_[0].
  CursorHandle h = static_cast<CursorHandle>(names_.size());
  made_[description] = h;
  return h;
}

CursorHandle FakeCursorBackend::System(SystemCursor kind) {
  return Make("system:" + std::to_string(static_cast<int>(kind)));
}

CursorHandle FakeCursorBackend::FromFile(const std::string& path) {
  if (failFiles || path.empty() || !FileExists(NativePath(path))) return 0;
  return Make("file:" + path);
}

CursorHandle FakeCursorBackend::FromResource(int resourceId) {
  if (!CursorResources().count(resourceId)) return 0;
  return Make("resource:" + std::to_string(resourceId));
}

bool FakeCursorBackend::Apply(CursorHandle cursor) {
  if (cursor <= 0 || static_cast<size_t>(cursor) > names_.size()) return false;
  applied.push_back(cursor);
  return true;
}

void FakeCursorBackend::Confine(uint32_t window, const CursorRect* rect) {
  if (rect) confined[window] = *rect; else confined.erase(window);
}

bool FakeCursorBackend::GetConfine(uint32_t window, CursorRect& out) {
  auto it = confined.find(window);
  if (it == confined.end()) return false;
  out = it->second;
  return true;
}

std::string FakeCursorBackend::Describe(CursorHandle cursor) const {
  if (cursor <= 0 || static_cast<size_t>(cursor) > names_.size()) return "";
  return names_[cursor - 1];
}

CursorHandle FakeCursorBackend::HandleOf(const std::string& description) const {
  auto it = made_.find(description);
  return it == made_.end() ? 0 : it->second;
}

// ---- SDL backend ----

namespace {

SDL_SystemCursor SdlKind(SystemCursor kind) {
  switch (kind) {
    case SystemCursor::kArrow: return SDL_SYSTEM_CURSOR_ARROW;
    case SystemCursor::kHand: return SDL_SYSTEM_CURSOR_HAND;
    case SystemCursor::kIBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case SystemCursor::kWait: return SDL_SYSTEM_CURSOR_WAIT;
    case SystemCursor::kCross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case SystemCursor::kSizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case SystemCursor::kSizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case SystemCursor::kSizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case SystemCursor::kNo: return SDL_SYSTEM_CURSOR_NO;
  }
  return SDL_SYSTEM_CURSOR_ARROW;
}

// Cursors live as long as the program: handles are shared like the system's.
class SdlCursorBackend : public CursorBackend {
 public:
  explicit SdlCursorBackend(SdlCursorMaker maker) : maker_(std::move(maker)) {
    if (!maker_.make) maker_.make = SDL_CreateColorCursor;
    if (!maker_.free) maker_.free = SDL_FreeCursor;
  }
  ~SdlCursorBackend() override {
    for (SDL_Cursor* c : owned_) SDL_FreeCursor(c);
    // Colour cursors go back through maker_.free, since a test's maker may hand out pointers that
    // SDL did not make.
    for (SDL_Cursor* c : made_) maker_.free(c);
  }

  CursorHandle System(SystemCursor kind) override {
    auto it = system_.find(kind);
    if (it != system_.end()) return it->second;
    SDL_Cursor* c = SDL_CreateSystemCursor(SdlKind(kind));
    if (!c) return 0;
    owned_.push_back(c);
    return system_[kind] = reinterpret_cast<CursorHandle>(c);
  }

  CursorHandle FromFile(const std::string& path) override {
    if (path.empty()) return 0;
    // The native path is the key, so "skins\a.png" and "skins/a.png" share one cursor. A failed
    // load is not kept and is tried again at the next call.
    std::string native = NativePath(path);
    auto done = files_.find(native);
    if (done != files_.end()) return done->second;
    CursorHandle h = Load(native, 0, 0);
    if (h) files_[native] = h;
    return h;
  }

  CursorHandle FromResource(int resourceId) override {
    auto it = CursorResources().find(resourceId);
    if (it == CursorResources().end()) return 0;
    auto done = resources_.find(resourceId);
    if (done != resources_.end()) return done->second;
    const CursorResource& r = it->second;
    CursorHandle h = 0;
    std::string path = ResourcePath(r.file);
    if (FileExists(path)) h = Load(path, r.hotX, r.hotY);
    // A missing or unusable picture ends in the system cursor, and that choice is kept too: a file
    // that turns up later is not read. When both fail nothing is kept, and the next call tries
    // again.
    if (!h) h = System(r.fallback);
    if (h) resources_[resourceId] = h;
    return h;
  }

  bool Apply(CursorHandle cursor) override {
    if (!cursor) return false;
    SDL_SetCursor(reinterpret_cast<SDL_Cursor*>(cursor));
    return true;
  }

  void ShowPointer(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

  void Confine(uint32_t window, const CursorRect* rect) override {
    SDL_Window* w = SdlWindowOf(window);
    if (!rect) {
      confined_.erase(window);
      if (w) SDL_SetWindowMouseRect(w, nullptr);
      return;
    }
    // Kept even when the id has no SDL window, because GetConfine answers from this map and not
    // from SDL.
    confined_[window] = *rect;
    if (!w) return;
    // SDL wants a width and a height, so right and bottom are exclusive: left 10 and right 110
    // give a width of 100.
    SDL_Rect r{rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top};
    SDL_SetWindowMouseRect(w, &r);
  }

  bool GetConfine(uint32_t window, CursorRect& out) override {
    auto it = confined_.find(window);
    if (it == confined_.end()) return false;
    out = it->second;
    return true;
  }

 private:
  CursorHandle Load(const std::string& nativePath, int hotX, int hotY) {
    if (nativePath.empty()) return 0;
    SDL_Surface* s = IMG_Load(nativePath.c_str());
    if (!s) return 0;
    // The maker is promised ARGB whatever the file's format. The conversion makes a new surface,
    // so the loaded one is freed even when it failed.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!argb) return 0;
    // The hot spot must lie inside the picture: the hand's 5, 0 needs a width of at least 6, else
    // the result is 0 and FromResource falls back. The picture is freed right after, so a maker
    // must not keep it.
    SDL_Cursor* c = hotX < argb->w && hotY < argb->h ? maker_.make(argb, hotX, hotY) : nullptr;
    SDL_FreeSurface(argb);
    if (!c) return 0;
    made_.push_back(c);
    return reinterpret_cast<CursorHandle>(c);
  }

  SdlCursorMaker maker_;
  std::vector<SDL_Cursor*> owned_;  // the system cursors
  std::vector<SDL_Cursor*> made_;   // the colour cursors
  std::map<SystemCursor, CursorHandle> system_;
  std::map<int, CursorHandle> resources_;
  std::map<std::string, CursorHandle> files_;  // by native path
  std::map<uint32_t, CursorRect> confined_;
};

// Guards the choice of backend only; calls on the backend itself run without it.
std::mutex g_lock;
CursorBackend* g_installed = nullptr;
std::unique_ptr<CursorBackend> g_sdl;
std::unique_ptr<CursorBackend> g_recording;

}  // namespace

std::unique_ptr<CursorBackend> MakeSdlCursorBackend(SdlCursorMaker maker) {
  return std::make_unique<SdlCursorBackend>(std::move(maker));
}

CursorBackend& Cursors() {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_installed) return *g_installed;
  // Once made, the SDL backend stays the default without asking again whether video runs.
  if (g_sdl) return *g_sdl;
  // Asked before the window system is up, or without a display: the
  // recording backend, until SDL's video runs.
  if (!IsHeadless() && SDL_WasInit(SDL_INIT_VIDEO)) {
    g_sdl = MakeSdlCursorBackend();
    return *g_sdl;
  }
  if (!g_recording) g_recording = std::make_unique<FakeCursorBackend>();
  return *g_recording;
}

// Swaps only the pointer: the default backends stay alive, so nullptr brings back an SDL backend
// made earlier with its handles and caches.
void SetCursorBackend(CursorBackend* backend) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_installed = backend;
}

}  // namespace plat
