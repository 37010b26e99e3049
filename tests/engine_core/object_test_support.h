#pragma once
// An engine with the object module and a paint module that records the
// frames it is handed, on a fake clock; objects that record their events;
// and a sprite-like object over an image made in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/game_core.h"
#include "engine/core/image_types.h"
#include "engine/core/object_module.h"
#include "engine/core/scene_object.h"
#include "platform/clock.h"

namespace objtest {

struct SeenFrame {
  std::vector<IntRect> rects;
  std::vector<int32_t> ids;
};

class RecordingPaint : public EngineModule {
 public:
  int Initialize() override { return 1; }
  void Shutdown() override {}
  void Update() override { DispatchMessages(); }
  int GetId() const override { return MODULE_PAINT; }
  const char* GetName() const override { return "PaintModule"; }
  int OnMessage(int message, intptr_t param, intptr_t) override {
    if (message == PM_PRESENT_FRAME) {
      const auto* f = reinterpret_cast<const RenderFrame*>(param);
      SeenFrame s;
      s.rects = f->rects;
      for (const DrawNode& n : f->nodes) s.ids.push_back(n.objectId);
      frames.push_back(s);
    }
    return 0;
  }
  std::vector<SeenFrame> frames;
};

struct Engine {
  plat::FakeClock clock{0xFFFFF000ull};
  GameCore core{&clock};
  ObjectModule* om = new ObjectModule();
  RecordingPaint* paint = new RecordingPaint();

  Engine() {
    core.LoadModule(om, 1, 0);
    core.LoadModule(paint, 1, 1);
    om->SetViewCentre(400, 300);
    om->SetViewSize(800, 600);
    Step();  // the first repaint of the empty view
    paint->frames.clear();
  }
  // One frame pass after ms milliseconds (more than the 10 ms interval).
  void Step(uint32_t ms = 11) {
    clock.Advance(ms);
    core.RunFrame();
  }
  template <typename T>
  T* Add(T* obj, GameObject* creator = nullptr) {
    om->AddObject(obj, creator);
    return obj;
  }
  const SeenFrame* LastFrame() const { return paint->frames.empty() ? nullptr : &paint->frames.back(); }
};

struct Heard {
  std::string kind;  // "event" or "notify"
  int32_t target;
  int32_t message;
  intptr_t param1;
};

// Records what reaches it; optionally runs a hook on every event.
class Probe : public SceneObject {
 public:
  explicit Probe(std::vector<Heard>* log = nullptr) : log_(log) {}
  int OnEvent(const EventRecord& r) override {
    if (log_) log_->push_back({"event", GetId(), r.messageId, r.param1});
    if (onEvent) onEvent(this, r);
    return SceneObject::OnEvent(r) + 41;  // 42: shows the result travels back
  }
  int OnNotify(const EventRecord& r) override {
    if (log_) log_->push_back({"notify", GetId(), r.messageId, r.param1});
    return 1;
  }
  void (*onEvent)(Probe*, const EventRecord&) = nullptr;
  ObjectModule* Module() const { return GetObjectModule(); }

 private:
  std::vector<Heard>* log_;
};

// An ImageFrame of w x h true-colour pixels (all frames stacked), every
// pixel opaque unless listed in `clear`.
struct TestImage {
  std::vector<uint8_t> pixels;
  std::vector<uint32_t> delays;
  ImageFrame frame;

  TestImage(int w, int h, int frames = 1, std::vector<uint32_t> frameDelays = {}) {
    pixels.assign(static_cast<size_t>(w) * h * frames * 4, 0xff);
    frame.serial = 7;
    frame.width = static_cast<uint16_t>(w);
    frame.height = static_cast<uint16_t>(h);
    frame.pixels = pixels.data();
    frame.pixelBytes = static_cast<uint32_t>(pixels.size());
    frame.frameCount = static_cast<uint16_t>(frames);
    frame.flags = IMAGE_ALPHA;
    delays = std::move(frameDelays);
    if (!delays.empty()) {
      frame.delays = delays.data();
      frame.flags |= IMAGE_DELAYS;
    }
  }
  void SetAlpha(int x, int y, uint8_t a, int f = 0) {
    pixels[((static_cast<size_t>(f) * frame.height + y) * frame.width + x) * 4 + 3] = a;
  }
  ImageInfo Info() {
    ImageInfo i;
    i.serial = frame.serial;
    i.frame = &frame;
    i.width = frame.width;
    i.height = frame.height;
    return i;
  }
};

// A drawable object with an image handle, as sprites are.
class ImageObject : public SceneObject {
 public:
  explicit ImageObject(TestImage* image = nullptr) {
    if (image) handle.SetRef(image->Info());
  }
  ImageHandle* GetImage() override { return &handle; }
  ImageHandle handle;
};

// A visible object with an image at (x, y) of size w x h.
inline ImageObject* Place(Engine& e, double x, double y, double w, double h, TestImage* image = nullptr) {
  auto* o = new ImageObject(image);
  o->SetPosition(x, y);
  o->SetSize(w, h);
  o->Show();
  e.om->AddObject(o, nullptr);
  return o;
}

// An engine with a recording scene and two drawn objects, for actions.
class ActionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = e.Add(new Probe(&log));
    a = Place(e, 100, 100, 20, 20);
    b = Place(e, 200, 100, 20, 20);
  }
  bool Running(int64_t id) { return e.om->Actions()->Find(id) != nullptr; }
  // How many records of that kind ("event", "notify") and id reached the scene.
  int Count(const std::string& kind, int32_t message) {
    int n = 0;
    for (const Heard& h : log) n += h.kind == kind && h.message == message;
    return n;
  }

  Engine e;
  std::vector<Heard> log;
  Probe* scene = nullptr;
  ImageObject* a = nullptr;
  ImageObject* b = nullptr;
};

}  // namespace objtest
