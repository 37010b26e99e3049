#pragma once
// Input queries of the desktop that the input module polls.
#include <cstdint>

namespace plat {

// Whether the pointer (in desktop coordinates) lies inside the whole window
// rectangle of the window id, frame included; false for a window without a
// desktop window.
bool PointerInWindow(uint32_t window);

}  // namespace plat
