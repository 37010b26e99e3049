#pragma once
// A dialog bar of a main window: a strip made from a dialog template,
// docked along the window's top edge with a border at its bottom, whose
// controls show tool tips and status texts as the pointer passes. A bar
// whose template holds no controls takes no room: the root view still
// covers the whole window.
#include <cstdint>

// Style bits of a dialog bar.
enum DialogBarStyle : uint32_t {
  kBarAlignTop = 1u << 0,      // docked along the window's top edge
  kBarBorderBottom = 1u << 1,  // a border along its bottom edge
  kBarToolTips = 1u << 2,      // its controls show tool tips
  kBarFlyBy = 1u << 3,         // and status texts while the pointer passes
};

struct DialogBar {
  int templateId = 0;  // the dialog template it is made from
  int controlId = 0;   // its own id among the window's bars
  uint32_t style = 0;  // DialogBarStyle bits
};
