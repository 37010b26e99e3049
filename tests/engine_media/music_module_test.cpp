/*
 * Runs the music module inside a real game core with a fake clock and a fake audio device, so that
 * sounds last exactly as long as a test lets them. The fixture fills the resource module with two
 * generated WAV files, and a test then starts plays by name or by key. Completions travel back as
 * messages to a sink loaded under the object module's id. Nothing ends or arrives until frames are
 * run, which is why most checks follow a call that steps the audio, the clock and the core
 * together.
 */
#include "engine/media/music_module.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/engine_events.h"
#include "engine/core/game_core.h"
#include "engine/media/resource_module.h"
#include "engine/media/resource_name.h"
#include "platform/midi_out.h"

#include <cstdlib>

namespace {

// A mono 16-bit WAV file of the given length in milliseconds at 1000 Hz.
std::vector<uint8_t> Wav(uint32_t ms) {
  // One sample lasts one millisecond at this rate, so 150 ms gives 150 samples, 300 data bytes and
  // a file of 344 bytes.
  uint32_t samples = ms, dataBytes = samples * 2;
  std::vector<uint8_t> w(44 + dataBytes, 0);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(w.data() + at, &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(w.data() + at, &v, 2); };
  std::memcpy(w.data(), "RIFF", 4);
  // The RIFF size leaves out its own 8 leading bytes: 44 - 8 = 36 header bytes plus the data, 336
  // for the 150 ms sound.
  put32(4, 36 + dataBytes);
  std::memcpy(w.data() + 8, "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, 1);
  put32(24, 1000);
  // The byte rate is 1000 samples of 2 bytes, and must agree with the block size of 2 and the 16
  // bits written below.
  put32(28, 2000);
  put16(32, 2);
  put16(34, 16);
  std::memcpy(w.data() + 36, "data", 4);
  put32(40, dataBytes);
  return w;
}

// Stands in for the object module: takes the completions the music module
// posts as heap records and frees them.
class CompletionSink : public EngineModule {
 public:
  int Initialize() override { return 1; }
  void Shutdown() override {}
  void Update() override { DispatchMessages(); }
  // Answering to the object module's id is what makes messages addressed to that module arrive
  // here.
  int GetId() const override { return MODULE_OBJECT; }
  const char* GetName() const override { return "ObjectModule"; }
  int OnMessage(int message, intptr_t param, intptr_t) override {
    if (message == OM_DELIVER_HEAP) {
      // The sink owns the record once it arrives, so the id is copied out before the delete.
      auto* r = reinterpret_cast<EventRecord*>(param);
      delivered.push_back(r->messageId);
      delete r;
    }
    return ENGINE_OK;
  }
  // Ids are kept in order of arrival, duplicates included, so a completion sent twice would show.
  std::vector<int32_t> delivered;
};

// The fake device, refusing what is not a WAV file as a real decoder would.
class WavOnlyAudio : public plat::FakeAudioDevice {
 public:
  plat::SoundHandle LoadSound(const void* data, size_t length) override {
    // The length is tested first, so a block under 4 bytes is never compared. Handle 0 means
    // refused.
    if (length < 4 || std::memcmp(data, "RIFF", 4) != 0) return 0;
    return FakeAudioDevice::LoadSound(data, length);
  }
};

class MusicModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* res = new ResourceModule;
    core.LoadModule(res, 1, 1);
    sink = new CompletionSink;
    core.LoadModule(sink, 1, 0);
    auto device = std::make_unique<WavOnlyAudio>();
    // The raw pointer is taken before the move, which leaves the unique_ptr empty. Run needs it to
    // advance the sounds.
    audio = device.get();
    music = new MusicModule(std::move(device));
    ASSERT_EQ(core.LoadModule(music, 1, 0), ENGINE_OK);
    for (const char* name : {"SndThrow.wav", "SndLong.wav"}) {
      std::vector<uint8_t> w = Wav(std::string(name) == "SndLong.wav" ? 1000 : 150);
      // The block is a separate new[] copy because w dies at the end of each pass. Nothing here
      // deletes it after AddMemory.
      uint8_t* block = new uint8_t[w.size()];
      std::memcpy(block, w.data(), w.size());
      res->AddMemory(name, block, static_cast<uint32_t>(w.size()));
    }
  }
  // Lets the sounds run for ms and the modules step in 10 ms passes.
  void Run(uint32_t ms) {
    // Sounds and clock move before the frame, so the modules see the new state in the same pass.
    // Run(200) makes 20 passes; a length that is not a multiple of 10 rounds up.
    for (uint32_t t = 0; t < ms; t += 10) {
      audio->Advance(10);
      clock.Advance(10);
      core.RunFrame();
    }
  }
  // Declared before the core, which holds its address, so it is destroyed after it.
  plat::FakeClock clock{0};
  GameCore core{&clock};
  CompletionSink* sink = nullptr;
  plat::FakeAudioDevice* audio = nullptr;
  MusicModule* music = nullptr;
};

TEST_F(MusicModuleTest, KeysComeFromTheFileTitle) {
  EXPECT_EQ(MusicModule::SoundKey("SndTouchButton"), MakeResourceKey("SndTouchButton.sound"));
  EXPECT_EQ(MusicModule::SoundKey("sounds\\SndTouchButton.wav"), MakeResourceKey("SndTouchButton.sound"));
  // A two-byte character whose second byte is a backslash stays in the name,
  // as in the key the registry gives the file.
  const std::string wide = "sounds\\\x81\x5C.wav";
  // The bytes after the folder are 81 5C. A plain search for the last backslash would stop at that
  // 5C and leave an empty title.
  EXPECT_EQ(MusicModule::SoundKey(wide), MakeResourceKey("\x81\x5C.sound"));
  EXPECT_EQ(MusicModule::SoundKey(wide), MakeResourceKey(ResourceKeyText(wide)));
}

TEST_F(MusicModuleTest, PlaysCountAndDeliverTheCompletionOnce) {
  // This record lives on the stack while the sink deletes what it receives, so the delivered
  // record has to be a heap copy.
  EventRecord done = MakeEvent(5, 80001234);
  intptr_t ch = music->PlayByName("SndThrow", 2, &done);
  ASSERT_NE(ch, 0);
  // Two plays of 150 ms take about 300 ms: 200 ms falls within the second, and the 500 ms reached
  // below is past both.
  Run(200);
  EXPECT_EQ(music->PlayCount(), 1u);  // the second play is running
  EXPECT_TRUE(sink->delivered.empty());
  Run(300);
  EXPECT_EQ(music->PlayCount(), 0u);
  EXPECT_EQ(sink->delivered, std::vector<int32_t>{80001234});
  EXPECT_EQ(music->StreamCount(), 1u);  // the stream is kept for the next play
}

TEST_F(MusicModuleTest, EndlessPlaysLastUntilStopped) {
  EventRecord done = MakeEvent(5, 1);
  intptr_t ch = music->PlayByName("SndThrow", 0, &done);
  // A count of 0 means endless; 1000 ms is more than six lengths of this sound.
  Run(1000);
  EXPECT_EQ(music->PlayCount(), 1u);
  music->Stop(ch);
  // Stopping also completes a play, but the message needs a frame to reach the sink.
  Run(20);
  EXPECT_EQ(sink->delivered, std::vector<int32_t>{1});
  music->PlayByName("SndLong", 0, &done);
  music->PlayByName("SndThrow", 0, &done);
  music->StopAll();
  Run(20);
  // One completion from Stop and two from StopAll make three.
  EXPECT_EQ(sink->delivered.size(), 3u);
  EXPECT_EQ(music->IsPlaying(ch), 0);
}

TEST_F(MusicModuleTest, MutedOnlyStopsPlayingByName) {
  music->SetMuted(1);
  EXPECT_EQ(music->PlayByName("SndThrow", 1, nullptr), 0);
  intptr_t ch = music->PlayByKey(MusicModule::SoundKey("SndThrow"), 1, nullptr);
  EXPECT_NE(ch, 0);
  music->UnloadByName("SndThrow");  // kept while muted
  EXPECT_EQ(music->StreamCount(), 1u);
  music->SetMuted(0);
  music->UnloadByName("SndThrow");
  EXPECT_EQ(music->StreamCount(), 0u);
  EXPECT_EQ(music->PlayByName("NoSuchSound", 1, nullptr), 0);
  // No frame has run since the play by key began, so it still counts although its stream has been
  // unloaded.
  EXPECT_EQ(music->PlayCount(), 1u);
  EXPECT_EQ(music->IsPlaying(0), 0);  // no MIDI player
}

TEST_F(MusicModuleTest, MidiFilesGoToTheMidiPlayer) {
  // Format 0, one track: a note on, a note off, the end of the track.
  const uint8_t midi[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                          'M', 'T', 'r', 'k', 0, 0, 0, 12, 0, 0x90, 60, 100, 96, 0x80, 60, 0, 0, 0xFF, 0x2F, 0};
  auto* res = static_cast<ResourceModule*>(core.FindModule(MODULE_RESOURCE));
  uint8_t* block = new uint8_t[sizeof(midi)];
  std::memcpy(block, midi, sizeof(midi));
  res->AddMemory("Theme.mid", block, sizeof(midi));
  // A refused play returns 0 too, so the result alone proves nothing; the check for a player below
  // does.
  EXPECT_EQ(music->PlayByName("Theme", 1, nullptr), 0);  // the MIDI channel is 0
  EXPECT_TRUE(music->HasMidiPlayer());
  EXPECT_EQ(music->StreamCount(), 0u);
  music->UnloadByName("Theme");  // no stream of that name: the player goes
  EXPECT_FALSE(music->HasMidiPlayer());
}

TEST_F(MusicModuleTest, RefusedSoundsAreNotTakenForTheMidiChannel) {
  auto* res = static_cast<ResourceModule*>(core.FindModule(MODULE_RESOURCE));
  uint8_t* junk = new uint8_t[8]{'n', 'o', 't', 'a', 's', 'o', 'u', 'n'};
  res->AddMemory("Broken.wav", junk, 8);
  EXPECT_EQ(music->PlayByName("Broken", 1, nullptr), 0);
  EXPECT_EQ(music->StreamCount(), 0u);
  EXPECT_EQ(music->PlayCount(), 0u);  // nothing plays as channel 0
}

// Builds its own core because the fixture's module is given no MIDI output. The output is declared
// before the core and so outlives the module that holds its address.
TEST_F(MusicModuleTest, TheMusicVolumeReachesTheMidiOutput) {
  plat::SilentMidiOut midiOut;
  plat::FakeClock c2{0};
  GameCore core2{&c2};
  core2.LoadModule(new ResourceModule, 1, 1);
  auto* m = new MusicModule(std::make_unique<plat::FakeAudioDevice>(), &midiOut);
  ASSERT_EQ(core2.LoadModule(m, 1, 0), ENGINE_OK);
  const uint8_t midi[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                          'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
  uint8_t* block = new uint8_t[sizeof(midi)];
  std::memcpy(block, midi, sizeof(midi));
  static_cast<ResourceModule*>(core2.FindModule(MODULE_RESOURCE))->AddMemory("Bgm.mid", block, sizeof(midi));
  m->PlayByName("Bgm", 0, nullptr);
  // The play above comes first so that channel 0 has a player. Attribute 2 is the one that sets
  // the volume read back here.
  m->SetChannelAttribute(0, 2, 0.25f);
  EXPECT_FLOAT_EQ(midiOut.Volume(), 0.25f);
}

// The bad driver name is set before the module is constructed, and replaced afterwards so that
// later tests in this process do not inherit it.
TEST(MusicModuleSilent, LoadsWithoutAnAudioDevice) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  plat::FakeClock clock{0};
  GameCore core{&clock};
  core.LoadModule(new ResourceModule, 1, 1);
  auto* m = new MusicModule();
  EXPECT_EQ(core.LoadModule(m, 1, 0), ENGINE_OK);  // loads, and runs silent
  EXPECT_EQ(m->PlayByName("Anything", 1, nullptr), 0);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
