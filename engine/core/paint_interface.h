#pragma once
// What the scene API and other engine-core code reach of the paint module
// (module 1003), which lives above the core: image references by name,
// drawing into the background behind all objects, the drawing size and the
// frame rate. Find it with GameCore::FindModule(MODULE_PAINT) and a
// dynamic_cast.
#include <cstdint>
#include <string_view>

#include "engine/core/engine_module.h"
#include "engine/core/image_types.h"

class PaintModuleBase : public EngineModule {
 public:
  // The reference to the image name + ".imge" at frame (modulo its frame
  // count), loading it when needed; all zero (frame null) when it cannot be had.
  virtual void GetImageInfo(ImageInfo& out, std::string_view name, int frame) = 0;
  // Caches a deep copy of the referenced frame as name + ".imge".
  virtual void RegisterImage(const ImageInfo* info, std::string_view name) = 0;
  // Frees and forgets name + ".imge"; references to it become invalid.
  virtual void UnloadImage(std::string_view name) = 0;
  // Draws the image into the background with its top-left corner at (x, y);
  // a width or height below 1 means the drawing size.
  virtual void DrawToBackground(const ImageInfo* info, int x, int y, int width, int height, double angle) = 0;
  // Tiles the background with the image at its own size, row by row from
  // the top-left corner, until the tiles cover width x height: the same as
  // DrawToBackground of every tile.
  virtual void TileBackground(const ImageInfo* info, int width, int height) = 0;
  // Fills the background with a COLORREF.
  virtual void Clear(uint32_t colour) = 0;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  // Paint-module updates per second, averaged.
  virtual double GetFrameRate() const = 0;
};
