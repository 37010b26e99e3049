#pragma once
// Sound effects and voices: sound files decoded from memory, each played on a
// channel of its own, as the music module needs them. A sound's handle is
// also its channel: playing a sound that is already playing restarts nothing
// unless asked to.
//
// Threads: every call comes from one thread (the UI thread). End callbacks
// run on the audio thread (and, for the SDL device, may also run inside Play
// or Stop on the caller's thread when SDL decides so): they must not call back
// into the device; the music module posts them to the UI thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace plat {

using SoundHandle = uint32_t;  // 0 is no sound

enum class ChannelState { kStopped = 0, kPlaying = 1, kPaused = 3 };

// Called once when a play has ended by itself (after all its repeats). Not
// called for Stop, FreeSound or a restart.
using SoundEndCallback = std::function<void(SoundHandle)>;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual const char* Name() const = 0;

  // Decodes a whole sound file held in memory: WAV, and OGG or MP3 where the
  // mixer has those decoders. The bytes are not kept. 0 when the data cannot
  // be decoded or no channel is left.
  virtual SoundHandle LoadSound(const void* data, size_t length) = 0;
  // Stops the sound (no end callback) and frees it.
  virtual void FreeSound(SoundHandle sound) = 0;

  // Plays the sound repeats + 1 times (repeats −1: until stopped). A paused
  // sound resumes; a playing one goes on unless restart, which starts it again
  // from its beginning. false for an unknown handle or a mixer failure.
  virtual bool Play(SoundHandle sound, int repeats, bool restart) = 0;
  virtual bool Pause(SoundHandle sound) = 0;
  virtual bool Stop(SoundHandle sound) = 0;
  virtual ChannelState State(SoundHandle sound) = 0;

  // Volumes 0..1 (clamped); a channel is heard at its volume times the master.
  virtual bool SetVolume(SoundHandle sound, float volume) = 0;
  virtual void SetMasterVolume(float volume) = 0;
  virtual float MasterVolume() const = 0;

  // The sound's end callback (an empty function removes it).
  virtual void SetEndCallback(SoundHandle sound, SoundEndCallback callback) = 0;
};

// The SDL2_mixer device (44100 Hz stereo). Only one can be open in a process.
// Null, with the reason in *why, when SDL's audio or the mixer cannot open.
// SDL's "dummy" audio driver plays in real time and hears nothing. Without a
// device the music module does not load and the program runs silent.
std::unique_ptr<AudioDevice> OpenSdlAudio(std::string* why);

// A device without audio for tests. Sounds last as long as their WAV header
// says (any other data: 100 ms); time moves only through Advance, which runs
// the end callbacks on the caller's thread.
class FakeAudioDevice : public AudioDevice {
 public:
  static constexpr uint32_t kDefaultDurationMs = 100;

  const char* Name() const override { return "fake"; }
  SoundHandle LoadSound(const void* data, size_t length) override;
  void FreeSound(SoundHandle sound) override;
  bool Play(SoundHandle sound, int repeats, bool restart) override;
  bool Pause(SoundHandle sound) override;
  bool Stop(SoundHandle sound) override;
  ChannelState State(SoundHandle sound) override;
  bool SetVolume(SoundHandle sound, float volume) override;
  void SetMasterVolume(float volume) override;
  float MasterVolume() const override;
  void SetEndCallback(SoundHandle sound, SoundEndCallback callback) override;

  void Advance(uint32_t ms);
  uint32_t DurationMs(SoundHandle sound) const;
  float Volume(SoundHandle sound) const;
  size_t SoundCount() const;

 private:
  struct Sound {
    uint32_t durationMs = kDefaultDurationMs;
    ChannelState state = ChannelState::kStopped;
    uint32_t positionMs = 0;
    int repeatsLeft = 0;
    float volume = 1.0f;
    SoundEndCallback onEnd;
  };
  Sound* Find(SoundHandle sound);
  const Sound* Find(SoundHandle sound) const;

  mutable std::mutex mutex_;
  std::map<SoundHandle, Sound> sounds_;
  SoundHandle next_ = 1;
  float master_ = 1.0f;
};

// The length of a PCM WAV file in milliseconds, from its "fmt " and "data"
// chunks; 0 when the data is not such a file.
uint32_t WavDurationMs(const void* data, size_t length);

}  // namespace plat
