/*
 * Decodes, caches and draws the engine's images. PaintModule maps resource keys to decoded frames
 * and gives each a serial, which RefreshImage copies into image handles along with the frame.
 * GdiPaintModule composes in three buffers of equal size: Present restores changed rectangles from
 * the background, draws the nodes into the frame, copies those rectangles to the presented image
 * and uploads them. Resize must set a size before anything is drawn. MediaCanvasPainter lends the
 * text renderer and the blitter to canvas objects.
 */
#include "engine/media/paint_module.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "engine/core/game_core.h"
#include "engine/core/module_interfaces.h"
#include "engine/media/image_decode.h"
#include "engine/media/pps.h"
#include "engine/media/resource_module.h"
#include "engine/media/resource_watch.h"
#include "engine/media/text_renderer.h"
#include "platform/image_codec.h"

namespace {

constexpr uint32_t kRefreshRetryMs = 1000;
constexpr size_t kMaxRefreshEntries = 4096;

// Cuts toward zero and saturates, because casting a double outside the int32_t range is undefined.
// The comparisons are negated so that NaN, which fails every comparison, ends as INT32_MIN.
int32_t Trunc32(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(v);
}

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Bytes a pixel of the frame takes.
uint64_t PixelUnit(const ImageFrame& f) {
  if (!(f.flags & IMAGE_PALETTED)) return 4;
  return (f.flags & IMAGE_ALPHA) ? 2 : 1;
}

// width x height x frames x bytes a pixel, in 64 bits.
uint64_t NeededPixelBytes(const ImageFrame& f) {
  // Widening the first factor makes the whole product 64-bit. A paletted frame with alpha of 100 x
  // 50 pixels and 4 frames needs 100 x 50 x 4 x 2 = 40000 bytes.
  return uint64_t{f.width} * f.height * f.frameCount * PixelUnit(f);
}

// The result comes from new[] and belongs to the caller. An empty block gives null, and T must be
// a type that can be copied byte by byte.
template <typename T>
T* CopyBlock(const T* from, uint64_t count) {
  if (!from || count == 0) return nullptr;
  T* to = new T[count];
  std::memcpy(to, from, count * sizeof(T));
  return to;
}

}  // namespace

// ---------------------------------------------------------------------------
// The canvas painter.

void MediaCanvasPainter::Lock() { renderer_->Lock(); }
void MediaCanvasPainter::Unlock() { renderer_->Unlock(); }
void MediaCanvasPainter::GetStyle(TextStyle* out) const { renderer_->GetStyle(out); }
void MediaCanvasPainter::ApplyStyle(const TextStyle& style) { renderer_->ApplyStyle(style); }

void MediaCanvasPainter::DrawText(uint32_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y,
                                  std::string_view text) {
  renderer_->DrawText(pixels, width, height, x, y, text);
}

int32_t MediaCanvasPainter::Measure(int32_t width, std::string_view text) { return renderer_->Measure(width, text); }

bool MediaCanvasPainter::IsTag(const char* body, size_t length) { return renderer_->IsTag(body, length); }

CanvasFitResult MediaCanvasPainter::FitText(int32_t width, int32_t height, uint32_t* pixels,
                                            const TextStyle& style, std::string& text, int32_t marginX,
                                            int32_t marginY, int32_t size) {
  TextFitRecord fit;
  fit.width = width;
  fit.height = height;
  fit.pixels = pixels;
  // Computed in 64 bits and capped: 800 x 600 gives 1920000, while 30000 x 30000 would need
  // 3600000000 and becomes INT32_MAX.
  fit.pixelBytes = static_cast<int32_t>(std::min<int64_t>(int64_t{width} * height * 4, INT32_MAX));
  fit.style = style;
  TextPoint at = renderer_->FitText(width, height, text, &fit, marginX, marginY, size);
  // The style goes back from the fit record, not from the argument, so that changes the renderer
  // made to it reach the caller.
  return {at.x, at.y, fit.style};
}

void MediaCanvasPainter::ClearKeyAlpha(uint32_t* pixels, size_t count, uint32_t key) {
  ClearKeyAlphaRow(pixels, static_cast<int64_t>(count), key);
}

void MediaCanvasPainter::DrawImage(uint32_t* pixels, int32_t width, int32_t height, uint32_t colourKey,
                                   const ImageFrame& frame, const CanvasImageDraw& draw) {
  // The descriptor's world position, flags and clip keep their defaults, since a canvas draw has
  // none of them.
  BlitSurface surface{pixels, width, height, colourKey};
  DrawDescriptor d;
  d.angle = draw.angle;
  d.centreX = draw.centreX;
  d.centreY = draw.centreY;
  d.width = draw.width;
  d.height = draw.height;
  d.radius = draw.radius;
  BlitImage(surface, d, frame, draw.sourceX, draw.sourceY, draw.sourceWidth, draw.sourceHeight, draw.opacity,
            draw.matteColour);
}

// ---------------------------------------------------------------------------
// Frame records.

bool CopyImageFrame(const ImageFrame* source, ImageFrame* out, bool withPixels) {
  if (!source || !out) return false;
  // out is emptied before source is read, so the two must not be the same record, and out must
  // already be a valid record.
  FreeImageFrame(out);
  // Every block size is checked against the record before it is copied.
  const bool delays = (source->flags & IMAGE_DELAYS) && source->delays;
  const bool palette = (source->flags & IMAGE_PALETTED) && source->palette;
  // A block smaller than its dimensions call for is refused, or drawing the copy would read past
  // its end.
  if (withPixels && source->pixels && source->pixelBytes < NeededPixelBytes(*source)) return false;
  *out = *source;
  // The record was copied with its pointers, so each block pointer must now be replaced; otherwise
  // both records would own the same memory.
  out->delays = delays ? CopyBlock(source->delays, source->frameCount) : nullptr;
  out->palette = palette ? CopyBlock(source->palette, uint64_t{source->paletteCount} * 3) : nullptr;
  // The flag must not promise delays that the copy does not have.
  if (!delays) out->flags &= ~static_cast<uint32_t>(IMAGE_DELAYS);
  if (withPixels) {
    out->pixels = CopyBlock(source->pixels, source->pixelBytes);
    if (!out->pixels) out->pixelBytes = 0;
  } else {
    out->pixels = nullptr;
    out->pixelBytes = 0;
  }
  out->framesPerRow = 1;
  out->addedMs = 0;
  return true;
}

// ---------------------------------------------------------------------------
// PaintModule.

PaintModule::PaintModule() = default;

// Only the blocks are freed here; the records themselves live in records_, and cache_ merely
// points to them.
PaintModule::~PaintModule() {
  for (auto& [key, frame] : cache_) FreeImageFrame(frame);
  cache_.clear();
}

int PaintModule::Initialize() {
  depth_ = 32;  // the present targets take 32-bit pixels and convert themselves
  // A resource module that is already set is kept.
  if (!resources_) resources_ = dynamic_cast<ResourceModule*>(FindModule(MODULE_RESOURCE));
  return resources_ ? 1 : 0;
}

void PaintModule::Shutdown() {
  for (auto& [key, frame] : cache_) {
    FreeImageFrame(frame);
    // Comes after FreeImageFrame, since ReturnRecord overwrites the block pointers and the memory
    // could no longer be freed.
    ReturnRecord(frame);
  }
  cache_.clear();
  lastRefresh_.clear();
}

void PaintModule::Update() {
  DispatchMessages();
  const uint32_t now = GetLastUpdate();
  ++updates_;
  // The rate of one interval, so 20 ms gives 50. Two updates in the same millisecond would divide
  // by zero and count as 999.99. The unsigned difference stays right when the clock wraps.
  const double d = now == lastUpdate_ ? 999.99 : 1000.0 / static_cast<double>(static_cast<uint32_t>(now - lastUpdate_));
  // The first 99 updates are simply summed. After that each update takes 1% off the sum and adds
  // the new rate, so a steady 50 settles at 5000, which GetFrameRate turns back into 50.
  if (updates_ < 100)
    rateSum_ += d;
  else
    rateSum_ = rateSum_ - rateSum_ * 0.01 + d;
  lastUpdate_ = now;
}

// Divides by the number of updates while the plain sum grows, then by 100, to match the two ways
// in which Update keeps rateSum_.
double PaintModule::GetFrameRate() const {
  if (updates_ == 0) return 0.0;
  return updates_ < 100 ? rateSum_ / updates_ : rateSum_ * 0.01;
}

int PaintModule::OnMessage(int message, intptr_t param, intptr_t) {
  if (message == PM_PRESENT_FRAME) {
    Present(reinterpret_cast<const RenderFrame*>(param));
  } else if (message == PM_FREE_IMAGE) {
    // The message hands over the record along with its blocks, so both are released here; the
    // record must have come from new. A frame sent to be presented, by contrast, is only read.
    auto* frame = reinterpret_cast<ImageFrame*>(param);
    if (!frame) return 0;
    FreeImage(frame);
    delete frame;
    return ENGINE_OK;  // the sender's record is gone: it must not free it again
  }
  return 0;
}

// A PM_FREE_IMAGE message owns its frame, so one that is dropped has to release it just as
// OnMessage would, or the image would leak.
void PaintModule::DiscardMessage(const ModuleMessage& m) {
  if (m.message != PM_FREE_IMAGE || !m.param) return;
  auto* frame = reinterpret_cast<ImageFrame*>(m.param);
  FreeImage(frame);
  delete frame;
}

// Prefers a returned record and adds a new one only when there is none.
ImageFrame* PaintModule::TakeRecord() {
  if (!freeRecords_.empty()) {
    ImageFrame* r = freeRecords_.back();
    freeRecords_.pop_back();
    return r;
  }
  // cache_ and freeRecords_ keep pointers to these records, so records_ must be a container that
  // does not move its elements as it grows.
  records_.emplace_back();
  return &records_.back();
}

void PaintModule::ReturnRecord(ImageFrame* record) {
  *record = ImageFrame{};
  // The record keeps its address for reuse, so an old pointer to it finds serial 0 instead of the
  // one it was handed.
  record->serial = 0;
  freeRecords_.push_back(record);
}

// A plain lookup that loads nothing; null means not cached.
ImageFrame* PaintModule::CachedFrame(const ResourceKey& key) const {
  auto it = cache_.find(key);
  return it == cache_.end() ? nullptr : it->second;
}

// On success the cache takes over the blocks of frame, and the caller must not free them. There is
// no return value, so callers test the cache beforehand to know who owns the blocks. The frame
// gets a new serial in either case.
void PaintModule::AddImage(const ResourceKey& key, ImageFrame* frame) {
  if (!frame) return;
  frame->serial = ++serial_;
  frame->addedMs = GetLastUpdate();
  if (cache_.count(key)) return;  // the cached image stays; the caller keeps its blocks
  ImageFrame* record = TakeRecord();
  *record = *frame;
  cache_.emplace(key, record);
}

void PaintModule::GetImageInfo(ImageInfo& out, std::string_view name, int frame) {
  // An unknown image leaves out in this cleared state with matteColour 0; a found one gets
  // kNoColour.
  out = ImageInfo{};
  out.matteColour = 0;
  const std::string keyText = std::string(name) + ".imge";
  ImageFrame* f = FindImage(keyText);
  if (!f) return;
  const int count = std::max<int>(f->frameCount, 1);
  out.serial = f->serial;
  out.frame = f;
  out.width = f->width;
  out.height = f->height;
  // Wraps any frame number into the image, negative ones included, because % keeps the sign. With
  // 4 frames, 5 gives 1 and -1 gives (-1 + 4) % 4 = 3.
  out.frameIndex = ((frame % count) + count) % count;
  out.matteColour = kNoColour;
  out.key = MakeResourceKey(keyText);
}

ImageFrame* PaintModule::FindImage(std::string_view keyText) {
  const ResourceKey key = MakeResourceKey(keyText);
  ImageFrame* f = CachedFrame(key);
  // LoadImage reports only success and leaves the image in the cache, hence the second lookup.
  if (!f && LoadImage(key)) f = CachedFrame(key);
  NoteResourceRequest(keyText, f != nullptr);
  return f;
}

void PaintModule::RegisterImage(const ImageInfo* info, std::string_view name) {
  if (!info || !info->frame) return;
  ImageFrame copy;
  // The cache gets a deep copy, so the caller's frame stays its own.
  MakeImage(copy, info->frame);
  if (info->frame->pixels && !copy.pixels) {
    WriteRunLog("PaintModule: image not registered, its size does not add up");
    return;
  }
  const ResourceKey key = MakeResourceKey(std::string(name) + ".imge");
  // Must be asked before AddImage, after which the key is present either way.
  const bool taken = cache_.count(key) != 0;
  AddImage(key, &copy);
  if (taken) FreeImageFrame(&copy);  // not cached: the copy is ours to free
}

void PaintModule::UnloadImage(std::string_view name) {
  auto it = cache_.find(MakeResourceKey(std::string(name) + ".imge"));
  if (it == cache_.end()) return;
  // The blocks go first, then the record, and the map entry last, since it holds the pointer both
  // calls use.
  FreeImage(it->second);
  ReturnRecord(it->second);
  cache_.erase(it);
}

// Gives a stale handle its image back, from the cache or by loading it. Returns 1 only after a
// load; a handle rebound to a cached image also gets 0, so callers must ask the handle itself
// whether it is valid.
int PaintModule::RefreshImage(ImageHandle* handle) {
  if (!handle) return 0;
  const uint32_t serial = handle->GetSerial();
  if (serial == 0 || serial == 1) return 0;
  const uint32_t now = GetLastUpdate();
  auto last = lastRefresh_.find(handle);
  // At most one attempt per second for each handle, or a missing image would be looked for on
  // every draw. The unsigned difference holds when the clock wraps: from 0xFFFFFFFB to 5 it is 10.
  if (last != lastRefresh_.end() && static_cast<uint32_t>(now - last->second) < kRefreshRetryMs) return 0;
  // Handles of destroyed objects stay in the table; it is emptied now and
  // then, which only lets a stale handle be retried early once.
  if (lastRefresh_.size() > kMaxRefreshEntries) lastRefresh_.clear();
  // Stamped before the attempt, so that a failed one has to wait as well.
  lastRefresh_[handle] = now;
  ResourceKey key;
  handle->GetKey(key);
  // Frame and serial are rebound together, or the reference would stay
  // stale and the image would never be drawn again.
  auto rebind = [&](ImageFrame* f) {
    ImageInfo info;
    // The whole reference is read first, so its source rectangle and frame index survive the
    // rebinding.
    handle->GetRef(info);
    info.frame = f;
    info.serial = f->serial;
    handle->SetRef(info);
  };
  if (ImageFrame* f = CachedFrame(key)) {
    rebind(f);
    return 0;
  }
  if (!LoadImage(key)) return 0;
  ImageFrame* f = CachedFrame(key);
  if (!f) return 0;
  rebind(f);
  // A successful load lifts the wait, so the image can be fetched again at once if it is unloaded.
  lastRefresh_.erase(handle);
  return 1;
}

bool PaintModule::DecodeImage(const uint8_t* bytes, uint32_t length, uint32_t extensionHash, ImageFrame* frame) {
  // The leading :: picks the free function; without it the method would call itself.
  return ::DecodeImage(bytes, length, extensionHash, frame);
}

uint32_t PaintModule::DecodePps(const uint8_t* bytes, uint32_t length, ImageFrame* frame) {
  return ::DecodePps(bytes, length, frame);
}

// ---------------------------------------------------------------------------
// GdiPaintModule.

GdiPaintModule::GdiPaintModule(TextRenderer* renderer, std::unique_ptr<plat::PresentTarget> target)
    : target_(std::move(target)), renderer_(renderer) {}

GdiPaintModule::~GdiPaintModule() {
  // The default painter is a plain pointer, so it is withdrawn if it is ours, or it would dangle.
  // Another module's painter is left in place.
  if (painter_ && DefaultCanvasPainter() == painter_.get()) SetDefaultCanvasPainter(nullptr);
}

int GdiPaintModule::Initialize() {
  const int ok = PaintModule::Initialize();
  if (ok) WriteRunLog("GDI PaintModule Load!");
  if (GetCore()) GetCore()->SetIntVar(kPaintLoadedVar, 1);
  // A target passed to the constructor is kept. Without a core the window handle is 0.
  if (!target_) target_ = plat::MakePresentTarget(GetCore() ? static_cast<uint32_t>(GetCore()->GetHostWindow()) : 0);
  // A renderer passed in stays the caller's; otherwise one is made and owned here. This must
  // precede the painter, which keeps the pointer.
  if (!renderer_) {
    ownRenderer_ = std::make_unique<TextRenderer>();
    ownRenderer_->Setup();
    renderer_ = ownRenderer_.get();
  }
  if (!painter_) painter_ = std::make_unique<MediaCanvasPainter>(renderer_);
  if (!DefaultCanvasPainter()) SetDefaultCanvasPainter(painter_.get());
  return ok;
}

void GdiPaintModule::Shutdown() {
  background_.clear();
  frame_.clear();
  presented_.clear();
  // With both sizes at 0, Present draws nothing until the next Resize.
  width_ = height_ = 0;
  PaintModule::Shutdown();
}

int GdiPaintModule::OnMessage(int message, intptr_t param, intptr_t extra) {
  if (message == MM_PAINT_WINDOW) {
    Paint();
    return 0;
  }
  return PaintModule::OnMessage(message, param, extra);
}

// Negative sizes count as 0. The same size keeps the pixels, a new one zeroes all three buffers,
// and a refused one leaves the old buffers and size in place. The size members are set together
// with the buffers because the pixel offsets are computed from them.
void GdiPaintModule::Resize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  if (!plat::ImageSizeAllowed(static_cast<uint64_t>(width), static_cast<uint64_t>(height), 1)) {
    WriteRunLog("PaintModule: drawing size refused");
    return;
  }
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  background_.assign(n, 0);
  frame_.assign(n, 0);
  presented_.assign(n, 0);
  width_ = width;
  height_ = height;
}

// Both buffers must be width_ pixels wide and the rectangles already clamped, with right not below
// left, since the difference is cast to an unsigned size. In a width of 640, row 2 and left 10
// start at 2 x 640 + 10 = 1290.
void GdiPaintModule::CopyRects(const std::vector<uint32_t>& from, std::vector<uint32_t>& to,
                               const std::vector<plat::PresentRect>& rects) {
  for (const plat::PresentRect& r : rects)
    for (int y = r.top; y < r.bottom; ++y) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(r.left);
      std::memcpy(&to[at], &from[at], static_cast<size_t>(r.right - r.left) * 4);
    }
}

void GdiPaintModule::Present(const RenderFrame* frame) {
  if (!frame) return;
  // Taken before the size test because MakeDescriptor derives world positions from them.
  viewCentreX_ = frame->viewCentreX;
  viewCentreY_ = frame->viewCentreY;
  if (width_ == 0 || height_ == 0) return;  // nothing to draw into before the first Resize
  lastRects_.clear();
  lastRects_.reserve(frame->rects.size());
  for (const IntRect& r : frame->rects) {
    plat::PresentRect c = plat::ClampPresentRect({r.left, r.top, r.right, r.bottom}, width_, height_);
    lastRects_.push_back(c);
  }
  // Wipes the last frame's drawing from the changed rectangles; without it moving objects would
  // leave trails.
  CopyRects(background_, frame_, lastRects_);
  // Nodes are drawn in list order, later ones on top.
  for (const DrawNode& node : frame->nodes) DrawObject(node, node.image);
  // What a node draws outside the rectangles stays in frame_ and does not reach the presented
  // image.
  CopyRects(frame_, presented_, lastRects_);
  UploadBits(lastRects_);
}

void GdiPaintModule::DrawObject(const DrawNode& node, ImageHandle* handle) {
  if (!handle) return;
  // The second IsValid is needed because RefreshImage returns 0 even when it has rebound the
  // handle to a cached image.
  if (!handle->IsValid() && RefreshImage(handle) != 1 && !handle->IsValid()) return;
  DrawImage(node, handle);
}

DrawDescriptor GdiPaintModule::MakeDescriptor(const DrawNode& node) const {
  const ObjectGeometry& g = node.geometry;
  DrawDescriptor d;
  d.angle = g.angle;
  // Node positions are already relative to the view's top-left corner.
  d.centreX = Trunc32(g.x);
  d.centreY = Trunc32(g.y);
  // World position is the view position plus the view centre minus half the drawing size: x 50
  // with centre 1000 and width 800 gives 50 + 1000 - 400 = 650.
  d.worldX = Trunc32(g.x + viewCentreX_ - width_ / 2);
  d.worldY = Trunc32(g.y + viewCentreY_ - height_ / 2);
  d.width = Trunc32(g.width);
  d.height = Trunc32(g.height);
  d.radius = DrawRadius(d.width, d.height);
  d.flags = g.flags;
  d.clip = {g.clip.left, g.clip.top, g.clip.right, g.clip.bottom};
  return d;
}

void GdiPaintModule::DrawImage(const DrawNode& node, ImageHandle* handle) {
  if (frame_.empty()) return;
  const ImageInfo& ref = handle->Ref();
  const ImageFrame* f = handle->GetFrameSet();
  if (!f || !f->pixels) return;
  // A frame index outside the image draws nothing rather than another image's rows.
  if (ref.frameIndex < 0 || ref.frameIndex >= std::max<int>(f->frameCount, 1)) return;
  BlitSurface surface{frame_.data(), width_, height_, kNoColour};
  DrawDescriptor d = MakeDescriptor(node);
  // Frames lie one below the other, so frame 3 of an image 64 high starts 192 rows down. The sum
  // is made in 64 bits and clamped.
  BlitImage(surface, d, *f, ref.sourceX, Clamp32(int64_t{ref.sourceY} + int64_t{f->height} * ref.frameIndex),
            ref.width, ref.height, node.geometry.alpha, ref.matteColour);
}

// Repaints the window from the last presented image without drawing any node again.
void GdiPaintModule::Paint() {
  if (target_ && !presented_.empty()) target_->Present(presented_.data(), width_, height_, nullptr, 0);
}

void GdiPaintModule::UploadBits(const std::vector<plat::PresentRect>& rects) {
  // An empty list must stop here, since Paint passes a count of 0 when it repaints without a
  // rectangle list.
  if (!target_ || presented_.empty() || rects.empty()) return;
  target_->Present(presented_.data(), width_, height_, rects.data(), rects.size());
}

// Decodes a resource into the cache. False means that nothing was added: the resource is unknown,
// has no data, or failed to decode or to pass the size checks.
bool GdiPaintModule::LoadImage(const ResourceKey& key) {
  ResourceModule* resources = Resources();
  if (!resources || !resources->Exists(key)) return false;
  ResourceEntry* entry = resources->LoadEntry(key);
  if (!entry || !entry->data) return false;
  ImageFrame frame;
  bool ok = DecodeImage(entry->data, entry->length, entry->extensionHash, &frame);
  // Must follow the decoding, which reads these bytes, and is done whether or not it worked.
  ResourceModule::ReleaseData(entry);  // the cache keeps only decoded images
  // A decoded image of 0 x 0 skips the checks and is cached as it is; if it has no pixels,
  // DrawImage passes over it.
  if (ok && !(frame.width == 0 && frame.height == 0)) {
    // The decoder's sizes are checked again here, in 64 bits.
    if (frame.frameCount < 1 ||
        !plat::ImageSizeAllowed(frame.width, frame.height, frame.frameCount) ||
        uint64_t{frame.pixelBytes} < NeededPixelBytes(frame) || !frame.pixels) {
      WriteRunLog("PaintModule: decoded image refused, its size does not add up");
      ok = false;
    }
  }
  if (!ok) {
    FreeImageFrame(&frame);
    return false;
  }
  frame.framesPerRow = 1;
  frame.serial = 0;
  const bool taken = CachedFrame(key) != nullptr;
  AddImage(key, &frame);
  if (taken) FreeImageFrame(&frame);  // the cached image stays; this copy is not kept
  return true;
}

// Changes background_ only; the result shows once a later Present covers the area. If either size
// is below 1, both are replaced by those of the whole drawing.
void GdiPaintModule::DrawToBackground(const ImageInfo* info, int x, int y, int width, int height, double angle) {
  if (!info || !info->frame || background_.empty()) return;
  if (width < 1 || height < 1) {
    width = width_;
    height = height_;
  }
  BlitSurface surface{background_.data(), width_, height_, kNoColour};
  DrawDescriptor d;
  d.angle = angle;
  d.width = width;
  d.height = height;
  // The blitter wants a centre, so half the size is added, rounded up: x 10 with width 5 gives 10
  // + 3 = 13.
  d.centreX = Clamp32(int64_t{x} + (int64_t{width} + 1) / 2);
  d.centreY = Clamp32(int64_t{y} + (int64_t{height} + 1) / 2);
  BlitImage(surface, d, *info->frame, info->sourceX,
            Clamp32(int64_t{info->sourceY} + int64_t{info->frame->height} * info->frameIndex), info->width,
            info->height, 1.0, info->matteColour);
}

void GdiPaintModule::TileBackground(const ImageInfo* info, int width, int height) {
  if (!info || !info->frame || info->width < 1 || info->height < 1 || background_.empty()) return;
  const int tw = info->width, th = info->height;
  auto row = [&](int y) {
    for (int x = 0; x < width; x += tw) DrawToBackground(info, x, y, tw, th, 0.0);
  };
  // Images with any of these flags are not plain copies of their pixels, so each tile must go
  // through the blitter.
  constexpr uint32_t kNotCopied = IMAGE_ALPHA | IMAGE_TRANSPARENT | IMAGE_PALETTED | IMAGE_COLOUR_BLOCK;
  if (info->frame->flags & kNotCopied) {
    for (int y = 0; y < height; y += th) row(y);
    return;
  }
  // The blitter's plain copy writes the image's own pixels whatever lies
  // below, so every row of tiles is the first one again.
  row(0);
  // Rounded up to whole tiles, as the last tile may overhang: width 100 with tiles of 32 gives 131
  // / 32 = 4 tiles, or 128 pixels. The drawing size then limits it.
  const int64_t tiledWidth = (int64_t{width} + tw - 1) / tw * tw, tiledHeight = (int64_t{height} + th - 1) / th * th;
  const size_t columns = static_cast<size_t>(std::min<int64_t>(tiledWidth, width_));
  const int rows = static_cast<int>(std::min<int64_t>(tiledHeight, height_));
  uint32_t* pixels = background_.data();
  // Rows must be filled from top to bottom, because each copies the one a tile higher: with tiles
  // of 32, row 64 takes row 32, itself a copy of row 0.
  for (int y = th; y < rows; ++y)
    std::memcpy(pixels + static_cast<size_t>(y) * width_, pixels + static_cast<size_t>(y - th) * width_, columns * 4);
}

void GdiPaintModule::Clear(uint32_t colour) {
  // Swaps the lowest and third bytes and makes the pixel opaque: 0x112233 becomes 0xFF332211.
  const uint32_t word = 0xFF000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
  std::fill(background_.begin(), background_.end(), word);
}

// Hands out the background's own pixels; the pointer holds until Resize or Shutdown changes the
// buffer.
void GdiPaintModule::GetSurface(BlitSurface& out) { out = {background_.data(), width_, height_, kNoColour}; }

void GdiPaintModule::MakeImage(ImageFrame& out, const ImageFrame* source) {
  // A refused copy leaves out without pixels, which is how RegisterImage notices the failure.
  if (!CopyImageFrame(source, &out, true)) FreeImageFrame(&out);
}

// Releases the blocks but not the record, which OnMessage deletes and UnloadImage returns to the
// pool.
void GdiPaintModule::FreeImage(ImageFrame* frame) { FreeImageFrame(frame); }

bool GdiPaintModule::SaveScreenshot(std::string_view path, std::string* error) const {
  // The picture comes from presented_, so it shows what was last presented and not a frame still
  // being drawn.
  if (presented_.empty()) {
    if (error) *error = "nothing has been drawn";
    return false;
  }
  return plat::SavePng(path, presented_.data(), width_, height_, false, error);
}
