#pragma once
// The frame that the object module hands to the paint module (module 1003)
// with message PM_PRESENT_FRAME at the end of each update that has dirty
// rectangles: the view centre, the dirty rectangles and the objects to draw
// over them in drawing order (the first furthest back).
//
// The frame is sent at once (GameCore::SendMessage) and stays the object
// module's: the paint module reads it during the call and keeps nothing of
// it. The image handles belong to the drawn objects and live as long as the
// call.
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"

class ImageHandle;

struct DrawNode {
  ObjectGeometry geometry;  // x and y relative to the view's left and top
  ImageHandle* image = nullptr;
  int32_t objectId = 0;
};

struct RenderFrame {
  int32_t viewCentreX = 0;
  int32_t viewCentreY = 0;
  std::vector<IntRect> rects;  // relative to the view's left and top
  std::vector<DrawNode> nodes;
  uint32_t serial = 0;  // counts the frames built
};
