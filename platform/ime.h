#pragma once
// Placement of the input method's candidate window.

namespace plat {

// Moves the composition window to (x, y), in client pixels of the focused
// window. Does nothing when no desktop window exists.
void SetImePosition(int x, int y);

}  // namespace plat
