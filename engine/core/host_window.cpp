/*
 * Joins one platform window to the engine core. Window messages and timer ticks arrive in two
 * static callbacks, which find the object through the window's user data. WindowProc runs the
 * virtual handlers and offers the remaining messages to the input module. Create comes before
 * Start, because Start uses the window for the core and the timer, and the client size stored by
 * the first WM_SIZE. Modules are looked up in the core when needed, so calls to a missing one are
 * skipped.
 */
#include "engine/core/host_window.h"

#include <atomic>
#include <exception>

#include "engine/core/engine_log.h"
#include "platform/timers.h"

namespace {
// Frame-timer ids of every host window of the process.
std::atomic<uint32_t> g_nextFrameTimer{kFirstFrameTimerId};

EngineModule* Make(const std::function<EngineModule*()>& maker) { return maker ? maker() : nullptr; }
}  // namespace

CCorvaneWnd::CCorvaneWnd(HostModuleFactory factory, plat::Clock* clock)
    : core_(clock), factory_(std::move(factory)) {}

CCorvaneWnd::~CCorvaneWnd() {
  if (plat::IsWindow(window_)) DestroyWindow();
  sdl_.Destroy();
}

// A message that fails gives 0. For WM_CREATE this does not stop the window, as Create gives up
// only on -1.
intptr_t CCorvaneWnd::Procedure(uint32_t window, uint32_t message, intptr_t wparam, intptr_t lparam) {
  auto* self = static_cast<CCorvaneWnd*>(plat::GetWindowUserData(window));
  if (!self) return 0;
  // No exception leaves a window message: it is logged and the message dropped.
  try {
    return self->WindowProc(message, wparam, lparam);
  } catch (const std::exception& e) {
    WriteDailyLog("CCorvaneWnd: message 0x%X failed: %s", message, e.what());
  } catch (...) {
    WriteDailyLog("CCorvaneWnd: message 0x%X failed", message);
  }
  return 0;
}

void CCorvaneWnd::FrameTimer(uint32_t window, uint32_t id) {
  auto* self = static_cast<CCorvaneWnd*>(plat::GetWindowUserData(window));
  if (self && id == self->frameTimer_) self->OnFrame();
}

bool CCorvaneWnd::Create(const std::string& title, uint32_t style, uint32_t exStyle, int x, int y, int width,
                         int height, uint32_t parent) {
  if (window_) return false;
  // The registry window comes first because the SDL window is created with its id. If SDL fails,
  // it is taken down again so that Create can be called once more.
  window_ = plat::CreateWindow(kClassName, &CCorvaneWnd::Procedure, this);
  if (!sdl_.Create(window_, title, x, y, width, height, style)) {
    plat::DestroyWindow(window_);
    window_ = 0;
    return false;
  }
  if (plat::SendMessage(window_, plat::WM_CREATE, 0, 0) == -1) {
    DestroyWindow();
    return false;
  }
  int w = 0, h = 0;
  sdl_.ClientSize(&w, &h);
  // Sent by hand so that OnSize has the client size before Create returns.
  plat::SendMessage(window_, plat::WM_SIZE, plat::SIZE_RESTORED, plat::MakeLParam(w, h));
  return true;
}

bool CCorvaneWnd::DestroyWindow() {
  if (!window_) return false;
  // window_ keeps its id until the platform call has succeeded, because OnDestroy needs it to kill
  // the frame timer. On failure the id and the SDL window both stay.
  bool ok = plat::DestroyWindow(window_);
  if (ok) {
    sdl_.Destroy();
    window_ = 0;
  }
  return ok;
}

void CCorvaneWnd::LoadIfMade(EngineModule* module, int enable, int protect) {
  if (module) core_.LoadModule(module, enable, protect);  // a refused module is simply absent
}

uint32_t CCorvaneWnd::Start(HostSceneRoot* sceneRoot, EngineModule* resourceModule) {
  EngineModule* resource = resourceModule ? resourceModule : Make(factory_.resource);
  EngineModule* object = Make(factory_.object);
  EngineModule* paint = Make(factory_.paint);
  EngineModule* music = Make(factory_.music);
  EngineModule* input = Make(factory_.input);
  core_.Start(static_cast<intptr_t>(window_));
  LoadIfMade(resource, 1, 1);
  LoadIfMade(object, 1, 0);
  LoadIfMade(paint, 1, 1);
  LoadIfMade(music, 1, 0);
  LoadIfMade(input, 1, 1);
  HostPaintSink* painter = Paint();
  HostObjectSink* objects = Objects();
  // The scene root is kept only when both modules are present. The sizes are set before it is
  // added, so its first OnLayout meets the real view: a 1025 x 768 client area has its centre at
  // (512, 384).
  if (painter && objects) {
    painter->Resize(clientWidth_, clientHeight_);
    objects->SetViewCentre(clientWidth_ / 2, clientHeight_ / 2);
    objects->SetViewSize(clientWidth_, clientHeight_);
    sceneRoot_ = sceneRoot;
    if (sceneRoot_) {
      objects->AddSceneRoot(sceneRoot_);
      sceneRoot_->OnLayout();
    }
    objects->RepaintAll();
  }
  // fetch_add gives each call its own id, even when two windows start at once. The timer is set
  // even if modules are missing, but not without a window.
  uint32_t id = g_nextFrameTimer.fetch_add(1);
  frameTimer_ = window_ ? plat::SetTimer(window_, id, kFramePeriodMs, &CCorvaneWnd::FrameTimer) : 0;
  return frameTimer_;
}

// Unlike Start, this updates whichever of the two modules is there. The new centre and size are
// set before the scene root lays itself out, and the repaint follows both.
void CCorvaneWnd::Relayout() {
  if (HostPaintSink* painter = Paint()) painter->Resize(clientWidth_, clientHeight_);
  if (HostObjectSink* objects = Objects()) {
    objects->SetViewCentre(clientWidth_ / 2, clientHeight_ / 2);
    objects->SetViewSize(clientWidth_, clientHeight_);
    if (sceneRoot_) sceneRoot_->OnLayout();
    objects->RepaintAll();
  }
}

void CCorvaneWnd::OnFrame() { core_.RunFrame(); }

// Null when the module is absent or does not implement the sink. Paint and Objects work the same
// way.
HostInputSink* CCorvaneWnd::Input() const {
  return dynamic_cast<HostInputSink*>(core_.FindModule(MODULE_INPUT));
}

HostPaintSink* CCorvaneWnd::Paint() const {
  return dynamic_cast<HostPaintSink*>(core_.FindModule(MODULE_PAINT));
}

HostObjectSink* CCorvaneWnd::Objects() const {
  return dynamic_cast<HostObjectSink*>(core_.FindModule(MODULE_OBJECT));
}

void CCorvaneWnd::OnPaint() { core_.SendMessage(MODULE_PAINT, MM_PAINT_WINDOW, 0, 0); }

void CCorvaneWnd::OnSize(intptr_t kind, int width, int height) {
  // The minimised state is settled before the early returns below. A window restored to its old
  // 800 x 600 must still clear it, though the equal size then skips Relayout.
  if (HostObjectSink* objects = Objects()) {
    if (kind == plat::SIZE_MINIMIZED) {
      objects->SetMinimised(true);
    } else if (width != 0 && height != 0) {
      objects->SetMinimised(false);
    }
  }
  if (width == 0 || height == 0) return;  // minimised
  if (width == clientWidth_ && height == clientHeight_) return;
  clientWidth_ = width;
  clientHeight_ = height;
  Relayout();
}

void CCorvaneWnd::OnDestroy() {
  core_.UnloadAll();
  // The object module owns the scene root, so the pointer must not be used after the unload.
  sceneRoot_ = nullptr;
  if (frameTimer_) plat::KillTimer(window_, frameTimer_);
  frameTimer_ = 0;
}

void CCorvaneWnd::OnClose() { DestroyWindow(); }

void CCorvaneWnd::OnCopyData(uint32_t fromWindow, const plat::CopyDataRecord* data) {
  if (sceneRoot_ && data) sceneRoot_->OnCopyData(*data);
}

void CCorvaneWnd::OnKillFocus() {
  if (HostInputSink* input = Input()) input->Cancel();
}

// Clears *handled only for a message outside the switch. Without an input module everything counts
// as handled with result 0, and focus and capture stay untouched.
intptr_t CCorvaneWnd::HandleInput(uint32_t message, intptr_t wparam, intptr_t lparam, bool* handled) {
  *handled = true;
  HostInputSink* input = Input();
  if (!input) return 0;
  // Signed, because a captured mouse can be left of or above the client area: a low word of 0xFFFB
  // is x = -5.
  const int x = plat::SignedLow(lparam);
  const int y = plat::SignedHigh(lparam);
  const uint32_t flags = static_cast<uint32_t>(wparam);
  switch (message) {
    case plat::WM_SETCURSOR:
      input->UpdateCursor();
      return 0;
    case plat::WM_MOUSEMOVE:
      input->OnMouseMove(x, y, flags);
      return 0;
    case plat::WM_LBUTTONDOWN:
      plat::SetFocus(window_);
      // Capture keeps mouse messages coming when the pointer leaves the window, so a drag still
      // gets its button-up.
      plat::SetCapture(window_);
      input->OnLButtonDown(x, y, flags);
      return 0;
    case plat::WM_LBUTTONUP:
      plat::ReleaseCapture();
      input->OnLButtonUp(x, y, flags);
      return 0;
    case plat::WM_LBUTTONDBLCLK:
      input->OnLButtonDblClk(x, y, flags);
      return 0;
    case plat::WM_RBUTTONDOWN:
      plat::SetCapture(window_);
      input->OnRButtonDown(x, y, flags);
      return 0;
    case plat::WM_RBUTTONUP:
      plat::ReleaseCapture();
      input->OnRButtonUp(x, y, flags);
      return 0;
    case plat::WM_MBUTTONDOWN:
      input->OnMButtonDown(x, y, flags);
      return 0;
    case plat::WM_MBUTTONUP:
      input->OnMButtonUp(x, y, flags);
      return 0;
    case plat::WM_MOUSEWHEEL:
      // The signed delta is in the high word of wparam, the key flags in the low word. This is the
      // only input call whose result is passed back.
      return input->OnMouseWheel(x, y, plat::SignedHigh(wparam), static_cast<uint32_t>(plat::LowWord(wparam)));
    case plat::WM_KEYDOWN:
      input->OnKeyDown(static_cast<uint32_t>(wparam), plat::LowWord(lparam), plat::HighWord(lparam));
      return 0;
    case plat::WM_KEYUP:
      input->OnKeyUp(static_cast<uint32_t>(wparam), plat::LowWord(lparam), plat::HighWord(lparam));
      return 0;
    case plat::WM_CHAR:
      input->OnChar(static_cast<uint32_t>(wparam), plat::LowWord(lparam), plat::HighWord(lparam));
      return 0;
    default:
      *handled = false;
      return 0;
  }
}

intptr_t CCorvaneWnd::WindowProc(uint32_t message, intptr_t wparam, intptr_t lparam) {
  switch (message) {
    case plat::WM_CREATE:
      return OnCreate();
    case plat::WM_PAINT:
      OnPaint();
      return DefWindowProc(message, wparam, lparam);
    case plat::WM_ERASEBKGND:
      return 1;  // the back buffer covers the whole client area
    case plat::WM_SIZE:
      DefWindowProc(message, wparam, lparam);
      OnSize(wparam, plat::LowWord(lparam), plat::HighWord(lparam));
      return 0;
    case plat::WM_DESTROY:
      OnDestroy();
      return 0;
    case plat::WM_CLOSE:
      OnClose();
      return 0;
    case plat::WM_TIMER:
      OnTimer(static_cast<uint32_t>(wparam));
      return DefWindowProc(message, wparam, lparam);
    case plat::WM_COPYDATA:
      OnCopyData(static_cast<uint32_t>(wparam), reinterpret_cast<const plat::CopyDataRecord*>(lparam));
      return DefWindowProc(message, wparam, lparam);
    case plat::WM_KILLFOCUS:
      OnKillFocus();
      return DefWindowProc(message, wparam, lparam);
    default:
      break;
  }
  bool handled = false;
  intptr_t result = HandleInput(message, wparam, lparam, &handled);
  return handled ? result : DefWindowProc(message, wparam, lparam);
}

intptr_t CCorvaneWnd::DefWindowProc(uint32_t message, intptr_t wparam, intptr_t lparam) {
  // WindowProc gives WM_CLOSE to OnClose instead, so this serves callers that pass the message
  // here themselves.
  if (message == plat::WM_CLOSE) DestroyWindow();
  return 0;
}
