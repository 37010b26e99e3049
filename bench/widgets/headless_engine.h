#pragma once
// An engine without a window for driving widgets outside the program: the
// object, resource and paint modules (frames go to a memory surface, text
// through the real renderer), a registered scene and a fake clock; one
// step is one frame pass 11 ms later. Shared by the widget benchmarks (which
// open the generated skin in its resource module, bench/support/bench_skin.h)
// and the widget fuzz targets (which register pictures of their own).
#include <cstdlib>
#include <memory>

#include "engine/core/canvas_object.h"
#include "engine/core/game_core.h"
#include "engine/core/object_module.h"
#include "engine/core/scene_object.h"
#include "engine/media/paint_module.h"
#include "engine/media/resource_module.h"
#include "platform/clock.h"
#include "platform/present.h"

namespace headless {

struct Engine {
  plat::FakeClock clock{1000};
  GameCore core{&clock};
  ResourceModule* resources = new ResourceModule();
  ObjectModule* om = new ObjectModule();
  GdiPaintModule* paint = new GdiPaintModule(nullptr, std::make_unique<plat::MemoryPresentTarget>());
  SceneObject* scene = new SceneObject();

  Engine(int width, int height) {
    // Logs go to a program folder of their own, never beside the binary.
    if (!std::getenv("VONU_HOME")) setenv("VONU_HOME", "/tmp", 0);
    core.LoadModule(resources, 1, 0);
    core.LoadModule(om, 1, 0);
    core.LoadModule(paint, 1, 0);
    paint->Resize(width, height);
    om->SetViewCentre(width / 2, height / 2);
    om->SetViewSize(width, height);
    om->AddObject(scene, nullptr);
  }
  // A square picture of one colour, found by name like a pack picture.
  void AddPicture(const char* name, int size, uint32_t colour) {
    CanvasObject* c = scene->CreateCanvas(size, size, colour);
    if (!c) return;
    ImageInfo info;
    c->GetImageRef(info);
    paint->RegisterImage(&info, name);
    scene->DestroyObject(c, 0);
  }
  void Step() {
    clock.Advance(11);
    core.RunFrame();
  }
};

}  // namespace headless
