/*
 * Rebinds the sprite's image, optionally adopts its size, then invalidates.
 */
#include "engine/core/sprite_object.h"

void SpriteObject::SetImage(const ImageInfo& info, int resize) {
  image_.SetRef(info);
  if (resize) SetSize(info.width, info.height);
  Invalidate();
}
