#pragma once
// Input queries of the desktop that the input module polls.
#include <cstdint>

namespace plat {

// Whether the pointer (in desktop coordinates) lies inside the whole window
// rectangle of the window id, frame included; false for a window without a
// desktop window.
bool PointerInWindow(uint32_t window);

// Whether either Ctrl key is down now, from the keyboard's modifier state
// (key messages carry no modifier bits of their own).
bool ControlKeyHeld();

}  // namespace plat
