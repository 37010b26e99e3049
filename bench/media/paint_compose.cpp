// Composing a table-sized frame into a 1024 x 768 back buffer: 400 objects
// (tiles, some half transparent, a few turned), of which a tenth changed and
// dirtied their rectangles; the frame holds the objects that overlap them,
// as the object module builds it. Also the whole screen redrawn. Items are
// frames.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/image_types.h"
#include "engine/core/render_frame.h"
#include "engine/media/paint_module.h"
#include "platform/present.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768, kObjects = 400;

struct Table {
  std::vector<uint32_t> tile;
  ImageFrame frame;
  std::vector<ImageHandle> handles;
  std::vector<ObjectGeometry> objects;
  GdiPaintModule paint{nullptr, std::make_unique<plat::MemoryPresentTarget>()};

  Table() : tile(40 * 56, 0xFFC0A080), handles(kObjects) {
    for (int y = 0; y < 56; ++y) tile[y * 40] = tile[y * 40 + 39] = 0xFF000000;
    frame.serial = 1;
    frame.width = 40;
    frame.height = 56;
    frame.pixels = reinterpret_cast<uint8_t*>(tile.data());
    frame.pixelBytes = static_cast<uint32_t>(tile.size() * 4);
    frame.flags = IMAGE_ALPHA;
    ImageInfo info;
    info.serial = 1;
    info.frame = &frame;
    info.width = 40;
    info.height = 56;
    for (ImageHandle& h : handles) h.SetRef(info);
    // Rows of tiles as on a table: 20 x 20, overlapping a little.
    for (int i = 0; i < kObjects; ++i) {
      ObjectGeometry g;
      g.x = 60 + (i % 20) * 46;
      g.y = 60 + (i / 20) * 34;
      g.width = 40;
      g.height = 56;
      g.alpha = i % 7 == 0 ? 0.6 : 1.0;
      g.angle = i % 50 == 0 ? 90.0 : 0.0;
      g.visible = 1;
      objects.push_back(g);
    }
    paint.Resize(kWidth, kHeight);
    paint.Clear(0x204020);
  }

  static IntRect Bounds(const ObjectGeometry& g) {
    const int32_t l = static_cast<int32_t>(g.x - g.width / 2), t = static_cast<int32_t>(g.y - g.height / 2);
    return {l, t, l + static_cast<int32_t>(g.width), t + static_cast<int32_t>(g.height)};
  }

  RenderFrame Frame(bool full) const {
    RenderFrame f;
    f.viewCentreX = kWidth / 2;
    f.viewCentreY = kHeight / 2;
    if (full) {
      f.rects.push_back({0, 0, kWidth, kHeight});
    } else {
      // A tenth of the objects, spread over the table.
      for (int k = 0; k < kObjects / 10; ++k) f.rects.push_back(Bounds(objects[(k * 37) % kObjects]));
    }
    for (int i = 0; i < kObjects; ++i) {
      const IntRect b = Bounds(objects[i]);
      bool over = full;
      for (const IntRect& r : f.rects) over = over || RectsIntersect(b, r);
      if (!over) continue;
      DrawNode n;
      n.geometry = objects[i];
      n.image = const_cast<ImageHandle*>(&handles[i]);
      n.objectId = i + 1;
      f.nodes.push_back(n);
    }
    return f;
  }
};

void BM_ComposeTable(benchmark::State& state, bool full) {
  Table table;
  const RenderFrame frame = table.Frame(full);
  for (auto _ : state) {
    table.paint.Present(&frame);
    benchmark::DoNotOptimize(table.paint.PresentedBuffer().data());
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["nodes"] = static_cast<double>(frame.nodes.size());
  state.counters["rects"] = static_cast<double>(frame.rects.size());
}

BENCHMARK_CAPTURE(BM_ComposeTable, tenth_dirty, false);
BENCHMARK_CAPTURE(BM_ComposeTable, full_screen, true);

}  // namespace
