#pragma once
// A whole engine for the frame's board tests, headless: the object,
// resource, paint (into a memory surface, text through the CJK face) and
// music modules (a fake audio device) on a fake clock near 2^32, the
// generated default skin opened and watched for missing names, and a root
// scene that records every event it receives.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/event_record.h"
#include "engine/core/game_core.h"
#include "engine/core/object_module.h"
#include "engine/core/scene_object.h"
#include "engine/media/music_module.h"
#include "engine/media/paint_module.h"
#include "engine/media/resource_module.h"
#include "engine/media/text_renderer.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/present.h"
#include "tests/support/skin_check.h"

namespace boardtest {

struct Heard {
  int32_t message;
  intptr_t param1;
  intptr_t param2;
  uint64_t atMs;  // the fake clock when it arrived
};

// The root scene: records what reaches it.
class RecordingScene : public SceneObject {
 public:
  explicit RecordingScene(plat::FakeClock* clock) : clock_(clock) {}
  int OnEvent(const EventRecord& r) override {
    heard.push_back({r.messageId, r.param1, r.param2, clock_->NowMs()});
    if (onEvent) onEvent(r);
    return SceneObject::OnEvent(r);
  }
  std::vector<Heard> heard;
  void (*onEvent)(const EventRecord&) = nullptr;

 private:
  plat::FakeClock* clock_;
};

class BoardScreen : public ::testing::Test {
 protected:
  static constexpr uint64_t kStartMs = 0xFFFFF000ull;

  void SetUp() override { Open(1024, 768); }
  // Every test ends with the check that the skin held every name asked for.
  void TearDown() override {
    if (watch_) {
      EXPECT_TRUE(watch_->Complete());
    }
  }
  void Open(int width, int height) {
    renderer_.Setup();
    core_.SetDefaults();  // the engine's picture names, as the program's start sets them
    core_.LoadModule(om_, 1, 0);
    core_.LoadModule(resources_, 1, 1);
    ASSERT_EQ(core_.LoadModule(paint_, 1, 1), ENGINE_OK);
    core_.LoadModule(music_, 1, 1);
    paint_->Resize(width, height);
    om_->SetViewCentre(width / 2, height / 2);
    om_->SetViewSize(width, height);
    watch_ = std::make_unique<testenv::SkinWatch>(true, resources_);
    ASSERT_GT(watch_->PacksOpened(), 0) << "no generated skin in " << testenv::GeneratedSkinDir();
    scene_ = new RecordingScene(&clock_);
    om_->AddObject(scene_, nullptr);
    Step();
    scene_->heard.clear();
  }
  // One frame pass after ms milliseconds.
  void Step(uint32_t ms = 11) {
    clock_.Advance(ms);
    core_.RunFrame();
  }
  // Frame passes of 10 ms until ms have gone by.
  void Run(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 10) Step(10);
  }
  uint64_t ElapsedMs() const { return const_cast<plat::FakeClock&>(clock_).NowMs() - kStartMs; }
  bool Alive(int32_t id) const { return om_->FindById(id) != nullptr; }
  std::vector<int32_t> Messages() const {
    std::vector<int32_t> out;
    for (const Heard& h : scene_->heard) out.push_back(h.message);
    return out;
  }
  // The screen as last presented, 0x00RRGGBB.
  uint32_t Pixel(int x, int y) const { return screen_->Pixel(x, y) & 0xFFFFFF; }
  // Saves the screen as screens/<name>.png under the build folder.
  void SaveShot(const std::string& name) {
    const std::string dir = testenv::ScreensDir();
    ASSERT_TRUE(plat::MakeDirectories(dir));
    std::string error;
    EXPECT_TRUE(paint_->SaveScreenshot(dir + "/" + name + ".png", &error)) << error;
  }

  plat::FakeClock clock_{kStartMs};
  GameCore core_{&clock_};
  TextRenderer renderer_{&plat::GlyphSource::Shared()};
  ObjectModule* om_ = new ObjectModule();
  // The process's own registry, as the program's free functions reach it.
  ResourceModule* resources_ = ResourceModule::Instance();
  plat::MemoryPresentTarget* screen_ = new plat::MemoryPresentTarget();
  GdiPaintModule* paint_ = new GdiPaintModule(&renderer_, std::unique_ptr<plat::PresentTarget>(screen_));
  plat::FakeAudioDevice* audio_ = new plat::FakeAudioDevice();
  MusicModule* music_ = new MusicModule(std::unique_ptr<plat::AudioDevice>(audio_));
  std::unique_ptr<testenv::SkinWatch> watch_;
  RecordingScene* scene_ = nullptr;
};

}  // namespace boardtest
