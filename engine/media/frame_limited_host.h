#pragma once
// The engine's host window as the program and its tools open it: the full set
// of engine modules, a loop that ends when the window is closed, and an
// optional limit of frame passes after which the window saves a screenshot
// (when a path is given) and closes itself, for runs without a person.
#include <string>

#include "engine/core/host_window.h"

// The object, paint, music and input modules of a running program.
HostModuleFactory StandardEngineModules();

// Reads "--frames N" (N > 0) or "--screenshot PATH" at argv[i], moving i past
// its value: 1 when taken, 0 when argv[i] is another option, -1 when the
// value is missing or not a count.
int TakeFrameLimitOption(int argc, char** argv, int& i, long& frameLimit, std::string& screenshot);

class FrameLimitedHost : public CCorvaneWnd {
 public:
  // frameLimit 0: no limit. name prefixes the error lines on stderr.
  FrameLimitedHost(std::string name, long frameLimit, std::string screenshot);
  long Frames() const { return frames_; }
  bool ScreenshotFailed() const { return screenshotFailed_; }

  void OnFrame() override;

 protected:
  // Called after each frame pass with the number of passes so far.
  virtual void OnFramePass(long frames) {}
  void OnDestroy() override;

 private:
  void SaveScreenshot();

  std::string name_;
  long frameLimit_;
  std::string screenshot_;
  long frames_ = 0;
  bool screenshotFailed_ = false;
};
