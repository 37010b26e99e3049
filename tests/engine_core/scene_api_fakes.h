/*
 * Runs scene operations against a real GameCore and ObjectModule, with fakes in place of paint,
 * resources, music and input. A call on the scene goes through the core to a fake, which appends
 * its line and returns a fixed answer. Because the journal is shared, its order is the order of
 * calls across modules. SceneFixture moves time through Step and Run, which advance a fake clock
 * and then run a frame. The journal is emptied once, at the end of set-up, so a test that checks
 * several calls must clear it between them.
 */
#pragma once
// Fake modules behind the scene operations: each records the calls it gets
// as text lines into one shared journal, so that a test can state the
// forwards of a whole family as a table. Also a canvas painter that
// measures text by a simple rule and records what it draws.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/canvas_painter.h"
#include "engine/core/engine_events.h"
#include "engine/core/module_interfaces.h"
#include "engine/core/paint_interface.h"
#include "engine/core/scene_object.h"
#include "tests/engine_core/object_test_support.h"

namespace scenetest {

using Journal = std::vector<std::string>;

// Only rs is written, so keys that differ in js or x31 alone look the same in the journal.
inline std::string Key(const ResourceKey& k) { return std::to_string(k.rs); }

// Supplies the module basics that the fakes share; Id is the number GetId reports. The journal is
// borrowed and must outlive the module.
template <typename Base, int Id>
class FakeModule : public Base {
 public:
  explicit FakeModule(Journal* journal) : journal_(journal) {}
  int Initialize() override { return 1; }
  void Shutdown() override {}
  // Base depends on a template parameter, so the inherited DispatchMessages is found only through
  // this->.
  void Update() override { this->DispatchMessages(); }
  int GetId() const override { return Id; }
  const char* GetName() const override { return "Fake"; }
  int OnMessage(int, intptr_t, intptr_t) override { return 0; }

 protected:
  // Const, so that const overrides such as GetInputData can record as well; the journal is reached
  // through a pointer.
  void Note(const std::string& line) const { journal_->push_back(line); }
  Journal* journal_;
};

// A paint module that knows a few images by name and takes frames.
class FakePaint : public FakeModule<PaintModuleBase, MODULE_PAINT> {
 public:
  using FakeModule::FakeModule;
  // The result is reset before the lookup, so an unknown name leaves an empty ImageInfo and none
  // of the caller's old values.
  void GetImageInfo(ImageInfo& out, std::string_view name, int frame) override {
    Note("paint.GetImageInfo " + std::string(name) + " " + std::to_string(frame));
    out = ImageInfo{};
    auto it = images.find(std::string(name));
    if (it == images.end()) return;
    ImageFrame& f = it->second->frame;
    // A frame count of 0 counts as one, which keeps the modulo below from dividing by zero.
    const int n = f.frameCount ? f.frameCount : 1;
    out.serial = f.serial;
    out.frame = &f;
    out.width = f.width;
    out.height = f.height;
    // Wraps in both directions. With 3 frames, 4 gives 1, and -1 gives (-1 + 3) % 3 = 2.
    out.frameIndex = ((frame % n) + n) % n;
    // The key is made from the name with ".imge" added, so closing the file of "tiles" must remove
    // the key of "tiles.imge".
    out.key = MakeResourceKey(std::string(name) + ".imge");
  }
  void RegisterImage(const ImageInfo*, std::string_view name) override {
    Note("paint.RegisterImage " + std::string(name));
  }
  void UnloadImage(std::string_view name) override { Note("paint.UnloadImage " + std::string(name)); }
  // The image is identified in the journal by its width, or -1 for a null info. The angle is cut
  // to a whole number, so 90.0 is written as 90.
  void DrawToBackground(const ImageInfo* info, int x, int y, int width, int height, double angle) override {
    Note("paint.DrawToBackground " + std::to_string(info ? info->width : -1) + " " + std::to_string(x) + " " +
         std::to_string(y) + " " + std::to_string(width) + " " + std::to_string(height) + " " +
         std::to_string(static_cast<int>(angle)));
  }
  void TileBackground(const ImageInfo* info, int width, int height) override {
    Note("paint.TileBackground " + std::to_string(info ? info->width : -1) + " " + std::to_string(width) + " " +
         std::to_string(height));
  }
  void Clear(uint32_t colour) override { Note("paint.Clear " + std::to_string(colour)); }
  // Matches the 800 x 600 view that SceneFixture sets.
  int GetWidth() const override { return 800; }
  int GetHeight() const override { return 600; }
  double GetFrameRate() const override { return 25.0; }

  // Borrowed images by plain name, without the ".imge" suffix.
  std::map<std::string, objtest::TestImage*> images;
};

class FakeResources : public FakeModule<ResourceModuleBase, MODULE_RESOURCE> {
 public:
  using FakeModule::FakeModule;
  int OnMessage(int message, intptr_t param, intptr_t extra) override {
    // For message 1041 the number in extra is recorded. For every other message param is read as
    // zero-terminated text, so it must not be null.
    std::string text = message == 1041 ? std::to_string(extra) : reinterpret_cast<const char*>(param);
    Note("res.Message " + std::to_string(message) + " " + text);
    // Counts of entries, as the real module answers; 0 is a failure.
    return message == 1039 ? 3 : message == 1040 ? 5 : 0;
  }
  ResourceKey AddFile(std::string_view path, std::string_view alias) override {
    Note("res.AddFile " + std::string(path) + " " + std::string(alias));
    // "missing.png" stands for a file that cannot be opened and gives the empty key; other paths
    // give rs 77.
    return path == "missing.png" ? ResourceKey{} : ResourceKey{77, 1, 2};
  }
  // Leaves no line in the journal, so a lookup that stops here looks like no call at all.
  bool Exists(const ResourceKey& key) const override { return data.count(key.rs) != 0; }
  const uint8_t* GetData(const ResourceKey& key) override {
    Note("res.GetData " + Key(key));
    auto it = data.find(key.rs);
    // Points into the stored string, so it is zero-terminated and holds only while that entry is
    // left unchanged.
    return it == data.end() ? nullptr : reinterpret_cast<const uint8_t*>(it->second.c_str());
  }
  void Remove(const ResourceKey& key) override { Note("res.Remove " + Key(key)); }

  // Contents by the rs word alone; tests fill it directly.
  std::map<uint32_t, std::string> data;
};

class FakeMusic : public FakeModule<MusicModuleBase, MODULE_MUSIC> {
 public:
  using FakeModule::FakeModule;
  // The completion record is read during the call and not kept, so the caller may pass a local
  // one. The result 5 is the channel.
  intptr_t PlayByName(const std::string& name, int plays, const EventRecord* completion) override {
    Note("music.PlayByName " + name + " " + std::to_string(plays) + " " +
         (completion ? std::to_string(completion->messageId) : "none"));
    return 5;
  }
  void Stop(intptr_t channel) override { Note("music.Stop " + std::to_string(channel)); }
  // The flag is written as 0 or 1, so any nonzero value the scene was given appears as 1.
  void Resume(intptr_t channel, bool restart) override {
    Note("music.Resume " + std::to_string(channel) + " " + std::to_string(restart));
  }
  void Pause(intptr_t channel) override { Note("music.Pause " + std::to_string(channel)); }
  void UnloadByName(const std::string& path) override { Note("music.UnloadByName " + path); }
  void StopAll() override { Note("music.StopAll"); }
  void SetMuted(int flag) override { Note("music.SetMuted " + std::to_string(flag)); }
};

// SetCursor, SetListener and SetFocus answer 1, 9 and 8, so a scene operation that reaches the
// wrong one shows in its result.
class FakeInput : public FakeModule<InputModuleBase, MODULE_INPUT> {
 public:
  using FakeModule::FakeModule;
  int SetCursor(plat::CursorHandle) override {
    Note("input.SetCursor");
    return 1;
  }
  void ShowSystemCursor(int show) override { Note("input.ShowSystemCursor " + std::to_string(show)); }
  void AddListenerHandler(int32_t trigger, const EventRecord& record) override {
    Note("input.AddListenerHandler " + std::to_string(trigger) + " " + std::to_string(record.messageId));
  }
  void RemoveListenerHandlers(int32_t trigger) override {
    Note("input.RemoveListenerHandlers " + std::to_string(trigger));
  }
  int32_t SetListener(int32_t objectId) override {
    Note("input.SetListener " + std::to_string(objectId));
    return 9;
  }
  void SetCapture(int32_t objectId) override { Note("input.SetCapture " + std::to_string(objectId)); }
  void RefreshHover() override { Note("input.RefreshHover"); }
  int32_t SetFocus(int32_t objectId) override {
    Note("input.SetFocus " + std::to_string(objectId));
    return 8;
  }
  void GetInputData(InputData& out) const override {
    Note("input.GetInputData");
    // Everything is cleared before x is set, so fields the caller had filled come back as their
    // defaults.
    out = InputData{};
    out.x = 12;
  }
};

// Text is 8 pixels a byte in lines of 20 pixels, wrapped at the width.
class FakePainter : public CanvasPainter {
 public:
  void Lock() override {}
  void Unlock() override {}
  void GetStyle(TextStyle* out) const override { *out = style; }
  void ApplyStyle(const TextStyle& s) override { style = s; }
  // Touches no pixels: text shows up only in the drawn list, and pixel checks see just the fills
  // and borders.
  void DrawText(uint32_t*, int32_t, int32_t, int32_t x, int32_t y, std::string_view text) override {
    drawn.push_back({x, y, std::string(text)});
  }
  int32_t Measure(int32_t width, std::string_view text) override {
    const int64_t px = static_cast<int64_t>(text.size()) * 8;
    const int64_t w = width > 0 ? width : 1;
    // Rounds up to whole lines. 4 bytes are 32 pixels, and (32 + 29) / 30 = 2 lines give 40. An
    // empty text still measures one line, and a width of 0 or less counts as 1.
    return static_cast<int32_t>(20 * std::max<int64_t>(1, (px + w - 1) / w));
  }
  // Tags are treated as ordinary text, so they are measured and recorded with it.
  bool IsTag(const char*, size_t) override { return false; }
  // Returns the given style unchanged and leaves the text as it is.
  CanvasFitResult FitText(int32_t, int32_t, uint32_t*, const TextStyle& s, std::string&, int32_t, int32_t,
                          int32_t) override {
    CanvasFitResult r;
    r.style = s;
    return r;
  }
  // Only the low 24 bits are compared, and a match loses its alpha but keeps its colour: with key
  // 0x00FF00, 0xFF00FF00 becomes 0x0000FF00.
  void ClearKeyAlpha(uint32_t* pixels, size_t count, uint32_t key) override {
    for (size_t k = 0; k < count; ++k)
      if ((pixels[k] & 0x00FFFFFFu) == key) pixels[k] &= 0x00FFFFFFu;
  }
  void DrawImage(uint32_t*, int32_t, int32_t, uint32_t, const ImageFrame&, const CanvasImageDraw&) override {}

  struct Drawn {
    int x, y;
    std::string text;
  };
  std::vector<Drawn> drawn;
  TextStyle style{};
  // True only when one DrawText call had exactly this text; a part of a longer text does not
  // match.
  bool Drew(const std::string& text) const {
    for (const Drawn& d : drawn)
      if (d.text == text) return true;
    return false;
  }
};

// An engine (object module and recording paint of the object tests
// replaced by the fake paint) with every fake module loaded, a registered
// scene, the fake painter as the canvases' default, and one 3-frame image.
class SceneFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The default painter is shared beyond this fixture, so TearDown takes it back before the
    // painter member is destroyed.
    SetDefaultCanvasPainter(&painter);
    core.LoadModule(om, 1, 0);
    core.LoadModule(paint, 1, 0);
    core.LoadModule(resources, 1, 0);
    core.LoadModule(music, 1, 0);
    core.LoadModule(input, 1, 0);
    om->SetViewCentre(400, 300);
    om->SetViewSize(800, 600);
    paint->images["tiles"] = &tiles;
    scene = new objtest::Probe(&heard);
    om->AddObject(scene, nullptr);
    // One frame runs with the scene in place, and what set-up recorded is then dropped, so tests
    // start with an empty journal.
    Step();
    journal.clear();
  }
  void TearDown() override { SetDefaultCanvasPainter(nullptr); }
  void Step(uint32_t ms = 11) {
    // The clock moves first, so the frame already sees the new time.
    clock.Advance(ms);
    core.RunFrame();
  }
  // Runs frame passes until ms milliseconds have gone by.
  void Run(uint32_t ms) {
    // Goes in frames of 10 ms and rounds up: Run(2900) is 290 frames, and Run(1) still passes 10
    // ms.
    for (uint32_t t = 0; t < ms; t += 10) Step(10);
  }

  // Members are destroyed in reverse order. The journal, painter, image and clock stand before the
  // core so that they outlive it.
  Journal journal;
  FakePainter painter;
  objtest::TestImage tiles{4, 3, 3};  // known to the paint module as "tiles"
  // Starts 4096 below 2^32, so a run longer than about four seconds carries the time past the
  // 32-bit limit.
  plat::FakeClock clock{0xFFFFF000ull};
  GameCore core{&clock};
  // The modules are handed to the core in SetUp, and the fixture does not delete them.
  ObjectModule* om = new ObjectModule();
  FakePaint* paint = new FakePaint(&journal);
  FakeResources* resources = new FakeResources(&journal);
  FakeMusic* music = new FakeMusic(&journal);
  FakeInput* input = new FakeInput(&journal);
  // Filled by the scene Probe with the messages it receives; unlike the journal, it is not cleared
  // by SetUp.
  std::vector<objtest::Heard> heard;
  objtest::Probe* scene = nullptr;
};

}  // namespace scenetest
