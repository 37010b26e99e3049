/*
 * Builds small PCM tones in memory and uses them to check WAV length parsing, a fake audio device
 * and the SDL one. ToneWav writes the bytes, LoadSound turns them into a handle, and an end
 * callback set on that handle records in an EndLog when playback runs out. The fake device moves
 * only when the test calls Advance, so its checks are exact to the millisecond. The SDL tests run
 * in real time, so they wait on the log with generous limits and then sleep briefly to catch a
 * surplus report.
 */
#include "platform/audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using plat::ChannelState;

// Appends the low bytes of v, lowest first: 16000 (0x3E80) in 4 bytes becomes 80 3E 00 00. At most
// 4 bytes may be asked for, since a shift by 32 is undefined for a uint32_t.
void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A 16-bit mono PCM WAV file of a 440 Hz tone.
std::vector<uint8_t> ToneWav(uint32_t ms, uint32_t rate = 16000) {
  // The product is taken before the division and has to fit in 32 bits. For 250 ms at 16000 Hz it
  // is 4,000,000, which gives 4000 samples.
  const uint32_t samples = rate * ms / 1000;
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  // The RIFF size leaves out its own 8 leading bytes: 250 ms has 8000 data bytes, so the field
  // says 8036 in a file of 8044.
  PutLe(out, 36 + samples * 2, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);  // PCM
  PutLe(out, 1, 2);  // mono
  PutLe(out, rate, 4);
  PutLe(out, rate * 2, 4);
  PutLe(out, 2, 2);
  PutLe(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLe(out, samples * 2, 4);
  for (uint32_t i = 0; i < samples; ++i) {
    int16_t v = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / rate));
    // Going through uint16_t keeps the two's complement bits of negative samples, so -1 is written
    // as FF FF.
    PutLe(out, static_cast<uint16_t>(v), 2);
  }
  return out;
}

TEST(WavDurationTest, ReadsTheLengthOfPcmFilesOnly) {
  auto wav = ToneWav(250);
  EXPECT_EQ(plat::WavDurationMs(wav.data(), wav.size()), 250u);
  // Cut short: only the bytes present count.
  EXPECT_EQ(plat::WavDurationMs(wav.data(), 44 + 16000 / 10 * 2), 100u);
  // Thirty bytes end inside the body of the fmt chunk, which covers offsets 20 to 35.
  EXPECT_EQ(plat::WavDurationMs(wav.data(), 30), 0u);  // no data chunk
  std::vector<uint8_t> noRate = wav;
  // Offsets 28 to 31 hold the bytes per second. The sample rate at 24 stays valid, so this shows
  // that a zero here alone gives a length of 0.
  noRate[28] = noRate[29] = noRate[30] = noRate[31] = 0;
  EXPECT_EQ(plat::WavDurationMs(noRate.data(), noRate.size()), 0u);
  const char junk[] = "OggS....";
  EXPECT_EQ(plat::WavDurationMs(junk, sizeof junk), 0u);
  EXPECT_EQ(plat::WavDurationMs(nullptr, 100), 0u);
  // A chunk whose size runs past the end stops the walk.
  std::vector<uint8_t> bad = wav;
  // Offsets 16 to 19 are the size of the fmt chunk, which becomes 0x7FFFFFFF instead of 16. The
  // data chunk behind it is intact but must not be reached.
  bad[16] = 0xFF;
  bad[17] = 0xFF;
  bad[18] = 0xFF;
  bad[19] = 0x7F;
  EXPECT_EQ(plat::WavDurationMs(bad.data(), bad.size()), 0u);
}

// Records end reports under a mutex, so the callback may run on another thread than the test.
struct EndLog {
  std::mutex m;
  std::condition_variable cv;
  std::vector<plat::SoundHandle> ended;
  plat::SoundEndCallback Callback() {
    // The callback keeps a pointer to this log, so the log must outlive any call the device can
    // still make.
    return [this](plat::SoundHandle h) {
      std::lock_guard<std::mutex> lk(m);
      ended.push_back(h);
      cv.notify_all();
    };
  }
  bool WaitFor(size_t count, int ms) {
    std::unique_lock<std::mutex> lk(m);
    // The predicate is checked before sleeping, so an end reported before the wait began is not
    // missed.
    return cv.wait_for(lk, std::chrono::milliseconds(ms), [&] { return ended.size() >= count; });
  }
  size_t Count() {
    std::lock_guard<std::mutex> lk(m);
    return ended.size();
  }
};

TEST(FakeAudioTest, PlaysRepeatsPausesAndReportsTheEnd) {
  plat::FakeAudioDevice dev;
  auto wav = ToneWav(50);
  plat::SoundHandle h = dev.LoadSound(wav.data(), wav.size());
  ASSERT_NE(h, 0u);
  EXPECT_EQ(dev.DurationMs(h), 50u);
  EXPECT_EQ(dev.LoadSound(wav.data(), 0), 0u);
  EndLog log;
  dev.SetEndCallback(h, log.Callback());

  ASSERT_TRUE(dev.Play(h, 1, false));  // twice
  // Two passes of 50 ms make 100 ms, so this lands 10 ms into the second pass with 40 ms left. The
  // 500 ms spent paused use up none of it, and the end comes after exactly 39 + 1 more.
  dev.Advance(60);
  EXPECT_EQ(dev.State(h), ChannelState::kPlaying);
  dev.Pause(h);
  dev.Advance(500);
  EXPECT_EQ(dev.State(h), ChannelState::kPaused);
  dev.Play(h, 0, false);  // resumes, keeps the repeat count
  dev.Advance(39);
  EXPECT_EQ(log.Count(), 0u);
  dev.Advance(1);
  EXPECT_EQ(log.ended, std::vector<plat::SoundHandle>{h});
  EXPECT_EQ(dev.State(h), ChannelState::kStopped);

  dev.Play(h, -1, false);  // endless until stopped; Stop reports nothing
  dev.Advance(1000);
  EXPECT_EQ(dev.State(h), ChannelState::kPlaying);
  dev.Stop(h);
  dev.Advance(100);
  // The count is still 1 from the first playback, so neither the endless loop nor Stop added a
  // report.
  EXPECT_EQ(log.Count(), 1u);

  dev.SetVolume(h, 0.5f);
  dev.SetMasterVolume(0.5f);
  // Volume gives the sound's own level times the master level, 0.5 * 0.5. A master level above 1
  // is cut to 1.
  EXPECT_FLOAT_EQ(dev.Volume(h), 0.25f);
  dev.SetMasterVolume(7.0f);
  EXPECT_FLOAT_EQ(dev.MasterVolume(), 1.0f);
  dev.FreeSound(h);
  EXPECT_FALSE(dev.Play(h, 0, false));
  EXPECT_EQ(dev.SoundCount(), 0u);
}

class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    dev = plat::OpenSdlAudio(&why);
    // Skipping in SetUp also keeps the test body from running, so the tests can use dev without a
    // null check.
    if (!dev) GTEST_SKIP() << "no SDL audio: " << why;
  }
  std::unique_ptr<plat::AudioDevice> dev;
};

TEST_F(SdlAudioTest, PlaysAGeneratedWavFromMemoryAndReportsItsEnd) {
  // Long enough that the state read right after the start still finds it
  // playing when the machine is busy.
  auto wav = ToneWav(500);
  plat::SoundHandle h = dev->LoadSound(wav.data(), wav.size());
  ASSERT_NE(h, 0u);
  wav.assign(wav.size(), 0);  // the device keeps its own decoded copy
  EndLog log;
  dev->SetEndCallback(h, log.Callback());
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(dev->Play(h, 1, false));  // twice: about 1000 ms
  EXPECT_EQ(dev->State(h), ChannelState::kPlaying);
  ASSERT_TRUE(log.WaitFor(1, 20000));
  // The lower bound shows that both passes were played: one pass alone lasts about 500 ms, and 100
  // ms are left for timing slack.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_EQ(log.ended, std::vector<plat::SoundHandle>{h});
  EXPECT_EQ(dev->State(h), ChannelState::kStopped);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(log.Count(), 1u);
}

TEST_F(SdlAudioTest, StopPauseRestartAndFree) {
  auto longWav = ToneWav(2000);
  auto shortWav = ToneWav(30);
  plat::SoundHandle a = dev->LoadSound(longWav.data(), longWav.size());
  plat::SoundHandle b = dev->LoadSound(shortWav.data(), shortWav.size());
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  EndLog log;
  dev->SetEndCallback(a, log.Callback());
  dev->SetEndCallback(b, log.Callback());

  ASSERT_TRUE(dev->Play(a, 0, false));
  ASSERT_TRUE(dev->Pause(a));
  EXPECT_EQ(dev->State(a), ChannelState::kPaused);
  ASSERT_TRUE(dev->Play(a, 0, false));
  EXPECT_EQ(dev->State(a), ChannelState::kPlaying);
  ASSERT_TRUE(dev->Play(a, 0, true));  // a restart is not an end
  EXPECT_TRUE(dev->SetVolume(a, 0.3f));
  dev->SetMasterVolume(0.5f);
  EXPECT_FLOAT_EQ(dev->MasterVolume(), 0.5f);
  ASSERT_TRUE(dev->Stop(a));
  EXPECT_EQ(dev->State(a), ChannelState::kStopped);

  // The short sound on its own channel still reports its end.
  ASSERT_TRUE(dev->Play(b, 0, false));
  ASSERT_TRUE(log.WaitFor(1, 5000));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Only b is in the log, so the pause, the restart and the stop of a were all silent.
  EXPECT_EQ(log.ended, std::vector<plat::SoundHandle>{b});

  // Freeing a sound in the middle of an endless playback must end it without a report, which the
  // unchanged count below confirms.
  dev->Play(a, -1, false);
  dev->FreeSound(a);
  EXPECT_FALSE(dev->Play(a, 0, false));
  EXPECT_EQ(dev->State(a), ChannelState::kStopped);
  EXPECT_EQ(log.Count(), 1u);

  const char junk[] = "this is not a sound file at all";
  EXPECT_EQ(dev->LoadSound(junk, sizeof junk), 0u);
  EXPECT_EQ(dev->LoadSound(nullptr, 10), 0u);
  std::string why;
  // The fixture's device is still open here, which is why the second open has to fail.
  EXPECT_EQ(plat::OpenSdlAudio(&why), nullptr);  // one mixer a process
}

}  // namespace
