#pragma once
// The window the engine lives in: it embeds one GameCore, loads the engine
// modules, adds the scene root, runs the frame pass from a 5 ms timer and
// hands window messages to the modules (input to module 1005, painting and
// sizes to module 1003, sizes to module 1002, WM_COPYDATA to the scene root).
// The game's main window derives from it and overrides the handlers.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/game_core.h"
#include "platform/sdl_window.h"
#include "platform/window_registry.h"

// What the host window needs of the scene root (the root RectScene).
class HostSceneRoot {
 public:
  virtual ~HostSceneRoot() = default;
  // The view was laid out anew (start, size change).
  virtual void OnLayout() = 0;
  // A WM_COPYDATA reached the host window; the data is only borrowed.
  virtual void OnCopyData(const plat::CopyDataRecord& data) {}
};

// What the host window calls on the input module (1005). Coordinates are
// client coordinates; key flags are the messages' MK_ flags.
class HostInputSink {
 public:
  virtual ~HostInputSink() = default;
  virtual void UpdateCursor() = 0;
  virtual void OnMouseMove(int x, int y, uint32_t keyFlags) = 0;
  virtual void OnLButtonDown(int x, int y, uint32_t keyFlags) = 0;
  virtual void OnLButtonUp(int x, int y, uint32_t keyFlags) = 0;
  virtual void OnLButtonDblClk(int x, int y, uint32_t keyFlags) = 0;
  virtual void OnRButtonDown(int x, int y, uint32_t keyFlags) = 0;
  virtual void OnRButtonUp(int x, int y, uint32_t keyFlags) = 0;
  virtual void OnMButtonDown(int x, int y, uint32_t keyFlags) = 0;
  virtual void OnMButtonUp(int x, int y, uint32_t keyFlags) = 0;
  virtual intptr_t OnMouseWheel(int x, int y, int delta, uint32_t keyFlags) = 0;
  virtual void OnKeyDown(uint32_t virtualKey, uint32_t repeatCount, uint32_t keyFlags) = 0;
  virtual void OnKeyUp(uint32_t virtualKey, uint32_t repeatCount, uint32_t keyFlags) = 0;
  virtual void OnChar(uint32_t charCode, uint32_t repeatCount, uint32_t keyFlags) = 0;
  // Input focus lost: drop presses and drags in progress.
  virtual void Cancel() = 0;
};

// What the host window calls on the paint module (1003).
class HostPaintSink {
 public:
  virtual ~HostPaintSink() = default;
  virtual void Resize(int width, int height) = 0;
};

// What the host window calls on the object module (1002).
class HostObjectSink {
 public:
  virtual ~HostObjectSink() = default;
  virtual void SetViewCentre(int x, int y) = 0;
  virtual void SetViewSize(int width, int height) = 0;
  // Adds the scene root to the scene (no creator); the module owns it then.
  virtual void AddSceneRoot(HostSceneRoot* root) = 0;
  virtual void RepaintAll() = 0;
  // The window was minimised (true) or shown again (false).
  virtual void SetMinimised(bool on) {}
};

// Makes the modules of a host window; a missing maker or a null result means
// that module does not exist (its messages are skipped).
struct HostModuleFactory {
  std::function<EngineModule*()> resource;  // used when Start is given none
  std::function<EngineModule*()> object;
  std::function<EngineModule*()> paint;
  std::function<EngineModule*()> music;
  std::function<EngineModule*()> input;
};

// Module message that asks the paint module to paint the window.
constexpr int MM_PAINT_WINDOW = 1034;

// The first frame-timer id; each Start takes the next one.
constexpr uint32_t kFirstFrameTimerId = 19840323;
constexpr uint32_t kFramePeriodMs = 5;

class CCorvaneWnd {
 public:
  // The clock is the engine core's (the program clock when none is given).
  explicit CCorvaneWnd(HostModuleFactory factory = {}, plat::Clock* clock = nullptr);
  // Destroys the window when it still exists; by then only this class's
  // handlers run, so a derived window that handles WM_DESTROY itself calls
  // DestroyWindow before it goes.
  virtual ~CCorvaneWnd();
  CCorvaneWnd(const CCorvaneWnd&) = delete;
  CCorvaneWnd& operator=(const CCorvaneWnd&) = delete;

  static constexpr const char* kClassName = "CCorvaneWnd";

  // Opens the window (title GBK) at (x, y) with the client size; x or y < 0
  // centres it. style carries plat::SdlWindowFlags. The window gets WM_CREATE
  // and then WM_SIZE with its client size.
  virtual bool Create(const std::string& title, uint32_t style, uint32_t exStyle, int x, int y, int width,
                      int height, uint32_t parent = 0);
  // Brings the engine up: core start, modules loaded, scene root added,
  // frame timer running. Returns the frame timer id (0 when none was set).
  virtual uint32_t Start(HostSceneRoot* sceneRoot, EngineModule* resourceModule);
  virtual void Relayout();
  virtual void OnFrame();
  virtual int GetClientWidth() const { return clientWidth_; }
  virtual int GetClientHeight() const { return clientHeight_; }

  HostSceneRoot* GetSceneRoot() const { return sceneRoot_; }
  GameCore* GetCore() { return &core_; }
  uint32_t GetSafeHwnd() const { return window_; }
  uint32_t GetFrameTimerId() const { return frameTimer_; }
  plat::SdlWindow& GetSdlWindow() { return sdl_; }
  bool DestroyWindow();

  // The window procedure: runs the handlers below.
  virtual intptr_t WindowProc(uint32_t message, intptr_t wparam, intptr_t lparam);
  // What is done with a message no handler takes (WM_CLOSE destroys the window).
  intptr_t DefWindowProc(uint32_t message, intptr_t wparam, intptr_t lparam);

 protected:
  virtual int OnCreate() { return 0; }
  virtual void OnPaint();
  virtual void OnSize(intptr_t kind, int width, int height);
  virtual void OnDestroy();
  virtual void OnClose();
  virtual void OnTimer(uint32_t id) {}
  virtual void OnCopyData(uint32_t fromWindow, const plat::CopyDataRecord* data);
  virtual void OnKillFocus();

 private:
  static intptr_t Procedure(uint32_t window, uint32_t message, intptr_t wparam, intptr_t lparam);
  static void FrameTimer(uint32_t window, uint32_t id);
  HostInputSink* Input() const;
  HostPaintSink* Paint() const;
  HostObjectSink* Objects() const;
  intptr_t HandleInput(uint32_t message, intptr_t wparam, intptr_t lparam, bool* handled);
  void LoadIfMade(EngineModule* module, int enable, int protect);

  HostSceneRoot* sceneRoot_ = nullptr;
  uint32_t frameTimer_ = 0;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  GameCore core_;
  HostModuleFactory factory_;
  uint32_t window_ = 0;
  plat::SdlWindow sdl_;
};
