#pragma once
// The primary screen's size and work area, read after SDL's video has
// started (the UI thread is set up). $VONU_SCREEN_SIZE ("WIDTHxHEIGHT")
// stands in for the screen where there is none to read (headless runs and
// tests); it then also gives the work area.
namespace plat {

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// false when no size can be read.
bool GetScreenSize(int* width, int* height);
// The part of the primary screen not taken by panels and docks.
bool GetWorkArea(ScreenRect* out);

}  // namespace plat
