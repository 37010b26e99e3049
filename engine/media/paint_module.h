#pragma once
// Engine module 1003: everything between the retained objects and the
// screen. It keeps the cache of decoded images (keyed by the ResourceKey of
// the image name followed by ".imge"), decodes image bytes taken from the
// resource module, rebinds stale image references, composes each frame the
// object module hands over (message 1033) over its dirty rectangles in three
// 32-bit buffers, and shows the result through a platform present target.
//
// Buffers: the background (what lies behind every object), the frame
// buffer (background plus the objects of the frame being composed) and the
// presented buffer (what the screen shows). Pixels are words 0xAARRGGBB,
// rows top-down.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/canvas_painter.h"
#include "engine/core/engine_module.h"
#include "engine/core/host_window.h"
#include "engine/core/image_types.h"
#include "engine/core/paint_interface.h"
#include "engine/core/render_frame.h"
#include "engine/core/resource_key.h"
#include "engine/media/blitter.h"
#include "platform/present.h"

class ResourceModule;
class TextRenderer;

// The module's messages: PM_PRESENT_FRAME (1033, a RenderFrame to compose),
// MM_PAINT_WINDOW (1034, show the screen again) and PM_FREE_IMAGE (1035, a
// canvas's heap ImageFrame to free).

// Core integer variable set to 1 once a paint module is loaded.
constexpr int kPaintLoadedVar = 18;

// A canvas painter over the engine's text renderer and the blitter.
class MediaCanvasPainter : public CanvasPainter {
 public:
  explicit MediaCanvasPainter(TextRenderer* renderer) : renderer_(renderer) {}
  void Lock() override;
  void Unlock() override;
  void GetStyle(TextStyle* out) const override;
  void ApplyStyle(const TextStyle& style) override;
  void DrawText(uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y,
                std::string_view text) override;
  int32_t Measure(int32_t width, std::string_view text) override;
  bool IsTag(const char* body, size_t length) override;
  CanvasFitResult FitText(int32_t width, int32_t height, uint32_t* pixels, const TextStyle& style,
                          std::string& text, int32_t marginX, int32_t marginY, int32_t size) override;
  void DrawImage(uint32_t* pixels, int32_t width, int32_t height, uint32_t colourKey, const ImageFrame& frame,
                 const CanvasImageDraw& draw) override;
  void ClearKeyAlpha(uint32_t* pixels, size_t count, uint32_t key) override;
  TextRenderer* Renderer() const { return renderer_; }

 private:
  TextRenderer* renderer_;
};

// A deep copy of source into out (out's own blocks are freed first); with
// pixels when withPixels. framesPerRow becomes 1 and addedMs 0. False (out
// empty) when a block size of the source does not add up.
bool CopyImageFrame(const ImageFrame* source, ImageFrame* out, bool withPixels);

class PaintModule : public PaintModuleBase, public HostPaintSink {
 public:
  PaintModule();
  ~PaintModule() override;

  int Initialize() override;
  void Shutdown() override;
  void Update() override;
  int GetId() const override { return MODULE_PAINT; }
  const char* GetName() const override { return "PaintModule"; }
  int OnMessage(int message, intptr_t param, intptr_t extra) override;
  int GetQueueLimit() const override { return 999999; }
  // A canvas frame posted to the module and dropped undelivered is freed.
  void DiscardMessage(const ModuleMessage& m) override;

  // Updates per second, averaged (0 before the first update).
  double GetFrameRate() const override;
  void Resize(int width, int height) override = 0;
  virtual void Present(const RenderFrame* frame) = 0;
  virtual void DrawObject(const DrawNode& node, ImageHandle* handle) = 0;

  // The reference to name + ".imge" at frame (modulo its frame count); all
  // zero when the image cannot be had.
  void GetImageInfo(ImageInfo& out, std::string_view name, int frame) override;
  // The cached frame of the key text, loaded when missing; null on failure.
  virtual ImageFrame* FindImage(std::string_view keyText);
  virtual bool LoadImage(const ResourceKey& key) = 0;
  bool LoadImageByName(std::string_view keyText) { return LoadImage(MakeResourceKey(keyText)); }
  // Caches a deep copy of the referenced frame as name + ".imge".
  void RegisterImage(const ImageInfo* info, std::string_view name) override;
  virtual void GetSurface(BlitSurface& out) = 0;
  int GetWidth() const override { return width_; }
  int GetHeight() const override { return height_; }
  virtual bool DecodeImage(const uint8_t* bytes, uint32_t length, uint32_t extensionHash, ImageFrame* frame);
  virtual uint32_t DecodePps(const uint8_t* bytes, uint32_t length, ImageFrame* frame);
  virtual void MakeImage(ImageFrame& out, const ImageFrame* source) = 0;
  uint32_t GetImageSerial() const { return serial_; }
  // Caches a copy of the record under key with the next serial (the caller's
  // record gets it too); a key already cached keeps its image.
  virtual void AddImage(const ResourceKey& key, ImageFrame* frame);
  void UnloadImage(std::string_view name) override;
  // Rebinds a stale reference (frame and serial) to the cached image of its
  // key, loading it when needed; 1 when it was loaded anew.
  virtual int RefreshImage(ImageHandle* handle);
  virtual void FreeImage(ImageFrame* frame) = 0;

  // Inspection.
  size_t CacheCount() const { return cache_.size(); }
  ImageFrame* CachedFrame(const ResourceKey& key) const;
  ResourceModule* Resources() const { return resources_; }
  void SetResources(ResourceModule* resources) { resources_ = resources; }
  int ScreenDepth() const { return depth_; }

 protected:
  int depth_ = 32;
  int width_ = 0;
  int height_ = 0;
  int32_t viewCentreX_ = 0;
  int32_t viewCentreY_ = 0;

 private:
  ImageFrame* TakeRecord();
  void ReturnRecord(ImageFrame* record);

  ResourceModule* resources_ = nullptr;
  uint32_t lastUpdate_ = 0;
  double rateSum_ = 0.0;
  uint32_t updates_ = 0;
  uint32_t serial_ = 1;
  std::map<ResourceKey, ImageFrame*> cache_;
  // Cache records never move and are never deleted while the module lives:
  // references that still point at a freed record see serial 0 there.
  std::deque<ImageFrame> records_;
  std::vector<ImageFrame*> freeRecords_;
  // When each stale handle was last retried.
  std::unordered_map<const ImageHandle*, uint32_t> lastRefresh_;
};

class GdiPaintModule : public PaintModule {
 public:
  // renderer: the text renderer canvases draw with; null makes one of the
  // module's own, set up at Initialize. target: where frames are shown; null
  // makes the host window's (a memory surface without a window).
  explicit GdiPaintModule(TextRenderer* renderer = nullptr, std::unique_ptr<plat::PresentTarget> target = nullptr);
  ~GdiPaintModule() override;

  int Initialize() override;
  void Shutdown() override;
  int OnMessage(int message, intptr_t param, intptr_t extra) override;

  void Resize(int width, int height) override;
  void Present(const RenderFrame* frame) override;
  void DrawObject(const DrawNode& node, ImageHandle* handle) override;
  bool LoadImage(const ResourceKey& key) override;
  void DrawToBackground(const ImageInfo* info, int x, int y, int width, int height, double angle) override;
  // An image that is copied as it is (true colour, neither alpha nor colour
  // key) is drawn for the first row of tiles only, whose rows the others
  // repeat.
  void TileBackground(const ImageInfo* info, int width, int height) override;
  void Clear(uint32_t colour) override;
  void GetSurface(BlitSurface& out) override;
  void MakeImage(ImageFrame& out, const ImageFrame* source) override;
  void FreeImage(ImageFrame* frame) override;

  // Blits the node's image into the frame buffer.
  virtual void DrawImage(const DrawNode& node, ImageHandle* handle);
  // Shows the whole presented buffer again.
  virtual void Paint();
  // Shows the given rectangles of the presented buffer.
  virtual void UploadBits(const std::vector<plat::PresentRect>& rects);
  DrawDescriptor MakeDescriptor(const DrawNode& node) const;

  // Writes what the screen shows as a PNG file (native path).
  bool SaveScreenshot(std::string_view path, std::string* error = nullptr) const;

  const std::vector<uint32_t>& Background() const { return background_; }
  const std::vector<uint32_t>& FrameBuffer() const { return frame_; }
  const std::vector<uint32_t>& PresentedBuffer() const { return presented_; }
  plat::PresentTarget* Target() const { return target_.get(); }
  CanvasPainter* Painter() const { return painter_.get(); }
  // The dirty rectangles of the last frame, clamped.
  const std::vector<plat::PresentRect>& LastRects() const { return lastRects_; }

 private:
  void CopyRects(const std::vector<uint32_t>& from, std::vector<uint32_t>& to,
                 const std::vector<plat::PresentRect>& rects);

  std::vector<uint32_t> background_;
  std::vector<uint32_t> frame_;
  std::vector<uint32_t> presented_;
  std::vector<plat::PresentRect> lastRects_;
  std::unique_ptr<plat::PresentTarget> target_;
  TextRenderer* renderer_;
  std::unique_ptr<TextRenderer> ownRenderer_;
  std::unique_ptr<MediaCanvasPainter> painter_;
};
