/*
 * Plays sounds through SDL_mixer and measures WAV data; a second device imitates playback on a
 * clock that the caller moves by hand. On the SDL side a loaded sound becomes a handle tied to a
 * chunk and a channel, and later calls look the handle up under the device mutex. The end of a
 * play comes back from the mixer's hook, which turns the channel number into a handle and runs
 * that sound's callback. The fake device keeps a state and a position per sound, and its ends are
 * reported from the call that advances the time.
 */
#include "platform/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/log.h"

namespace plat {

namespace {

// NaN becomes 0 because std::clamp would pass it through and the later rounding to an integer
// would have no defined result. 1.7 gives 1 and -0.2 gives 0.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// Each sound owns one mixer channel; the channel's number is kept while the
// sound is loaded. The channel-finished hook of the mixer runs on the audio
// thread with the mixer's lock held, so it touches only the atomics of
// `playing_` and the leaf lock of the callbacks; the UI side never holds that
// leaf lock while it calls into the mixer.
class SdlAudioDevice : public AudioDevice {
 public:
  // Also the fixed size of `playing_`, so the audio thread can index that array while the mixer's
  // own channel count grows.
  static constexpr int kMaxChannels = 512;

  SdlAudioDevice() {
    for (auto& p : playing_) p.store(0);
    current_.store(this);
    Mix_ChannelFinished(&SdlAudioDevice::ChannelDone);
  }
  // The hook is removed first, so the halt below reports no ends into a device that is going away.
  // Chunks are freed only after all channels have stopped reading them, and the mixer closes last.
  ~SdlAudioDevice() override {
    Mix_ChannelFinished(nullptr);
    current_.store(nullptr);
    Mix_HaltChannel(-1);
    for (auto& [handle, s] : sounds_) Mix_FreeChunk(s.chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  static bool IsOpen() { return current_.load() != nullptr; }

  const char* Name() const override { return "sdl_mixer"; }

  SoundHandle LoadSound(const void* data, size_t length) override {
    // SDL takes the length as an int, hence the upper limit. Handle 0 means failure; real handles
    // start at 1.
    if (!data || length == 0 || length > 0x7FFFFFFF) return 0;
    std::lock_guard<std::mutex> lk(mutex_);
    int channel = TakeChannel();
    if (channel < 0) {
      Diagnostic("audio: no channel left for another sound (%d in use)", kMaxChannels);
      return 0;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(length));
    // The 1 makes the mixer close `rw` itself, on failure too.
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
      Diagnostic("audio: cannot decode a sound of %zu bytes: %s", length, Mix_GetError());
      // The channel was taken before decoding, so a failed load has to hand it back.
      freeChannels_.push_back(channel);
      return 0;
    }
    SoundHandle h = next_++;
    sounds_[h] = Sound{chunk, channel, 1.0f};
    // A reused channel still has the volume of its previous sound.
    Mix_Volume(channel, Scaled(1.0f));
    return h;
  }

  void FreeSound(SoundHandle sound) override {
    std::lock_guard<std::mutex> lk(mutex_);
    auto it = sounds_.find(sound);
    if (it == sounds_.end()) return;
    int ch = it->second.channel;
    // Clearing the entry before the halt keeps the hook from reporting an end for a freed sound.
    // The chunk goes after the halt, and the channel is offered for reuse only then.
    playing_[ch].store(0);
    Mix_HaltChannel(ch);
    Mix_FreeChunk(it->second.chunk);
    freeChannels_.push_back(ch);
    sounds_.erase(it);
    std::lock_guard<std::mutex> cl(callbackMutex_);
    callbacks_.erase(sound);
  }

  bool Play(SoundHandle sound, int repeats, bool restart) override {
    std::lock_guard<std::mutex> lk(mutex_);
    Sound* s = Find(sound);
    if (!s) return false;
    const int ch = s->channel;
    // The mixer counts a paused channel as playing, so without `restart` a paused sound resumes
    // where it was and a running one is left alone.
    if (Mix_Playing(ch) && !restart) {
      if (Mix_Paused(ch)) Mix_Resume(ch);
      return true;
    }
    // The play that a restart cuts off does not report an end.
    playing_[ch].store(0);
    Mix_HaltChannel(ch);
    Mix_Volume(ch, Scaled(s->volume));
    // Set after the halt, which would otherwise report this new play as ended, and before the
    // start, so that even a very short sound finds its handle when it finishes.
    playing_[ch].store(sound);
    // `repeats` counts the extra rounds: 0 plays once, 2 plays three times, and any negative value
    // loops until stopped.
    if (Mix_PlayChannel(ch, s->chunk, repeats < 0 ? -1 : repeats) < 0) {
      playing_[ch].store(0);
      Diagnostic("audio: cannot play sound %u: %s", sound, Mix_GetError());
      return false;
    }
    return true;
  }

  bool Pause(SoundHandle sound) override {
    std::lock_guard<std::mutex> lk(mutex_);
    Sound* s = Find(sound);
    if (!s) return false;
    if (Mix_Playing(s->channel)) Mix_Pause(s->channel);
    return true;
  }

  bool Stop(SoundHandle sound) override {
    std::lock_guard<std::mutex> lk(mutex_);
    Sound* s = Find(sound);
    if (!s) return false;
    // A stop by the caller is not reported as an end; the hook finds 0 and returns.
    playing_[s->channel].store(0);
    Mix_HaltChannel(s->channel);
    return true;
  }

  ChannelState State(SoundHandle sound) override {
    std::lock_guard<std::mutex> lk(mutex_);
    Sound* s = Find(sound);
    // Paused channels pass this test as well, so the pause is asked for separately below.
    if (!s || !Mix_Playing(s->channel)) return ChannelState::kStopped;
    return Mix_Paused(s->channel) ? ChannelState::kPaused : ChannelState::kPlaying;
  }

  bool SetVolume(SoundHandle sound, float volume) override {
    std::lock_guard<std::mutex> lk(mutex_);
    Sound* s = Find(sound);
    if (!s) return false;
    s->volume = Clamp01(volume);
    Mix_Volume(s->channel, Scaled(s->volume));
    return true;
  }

  void SetMasterVolume(float volume) override {
    std::lock_guard<std::mutex> lk(mutex_);
    master_ = Clamp01(volume);
    // Each sound keeps its own unscaled volume, so lowering the master to 0 and raising it again
    // restores the former balance.
    for (auto& [handle, s] : sounds_) Mix_Volume(s.channel, Scaled(s.volume));
  }

  float MasterVolume() const override {
    std::lock_guard<std::mutex> lk(mutex_);
    return master_;
  }

  void SetEndCallback(SoundHandle sound, SoundEndCallback callback) override {
    std::lock_guard<std::mutex> cl(callbackMutex_);
    if (callback)
      callbacks_[sound] = std::move(callback);
    else
      callbacks_.erase(sound);
  }

 private:
  struct Sound {
    Mix_Chunk* chunk;
    int channel;
    float volume;
  };

  Sound* Find(SoundHandle h) {
    auto it = sounds_.find(h);
    return it == sounds_.end() ? nullptr : &it->second;
  }

  // With a mixer maximum of 128, a sound at 0.5 under a master of 0.5 gives 32.
  int Scaled(float volume) const {
    return static_cast<int>(std::lround(volume * master_ * MIX_MAX_VOLUME));
  }

  // Prefers a returned channel, then the next unused number; -1 when all are taken. The caller
  // holds `mutex_`.
  int TakeChannel() {
    if (!freeChannels_.empty()) {
      int ch = freeChannels_.back();
      freeChannels_.pop_back();
      return ch;
    }
    if (nextChannel_ >= kMaxChannels) return -1;
    int ch = nextChannel_++;
    // Passing -1 only asks for the current count. Growth doubles it: channel 32 raises 32 to 64,
    // channel 256 raises 256 to 512, the limit.
    if (ch >= Mix_AllocateChannels(-1)) Mix_AllocateChannels(std::min(kMaxChannels, std::max(32, 2 * ch)));
    return ch;
  }

  static void ChannelDone(int channel) {
    SdlAudioDevice* self = current_.load();
    if (!self || channel < 0 || channel >= kMaxChannels) return;
    // Reading and clearing in one step means a play reports its end at most once.
    SoundHandle h = self->playing_[channel].exchange(0);
    if (!h) return;
    SoundEndCallback cb;
    {
      std::lock_guard<std::mutex> cl(self->callbackMutex_);
      auto it = self->callbacks_.find(h);
      if (it != self->callbacks_.end()) cb = it->second;
    }
    // Runs on a copy, outside the callback lock, so the callback may replace itself. At a natural
    // end the mixer's lock is still held, so a callback must not call the device's mixer
    // functions: it could wait for `mutex_` while that mutex's holder waits for the mixer.
    if (cb) cb(h);
  }

  // Guards the sounds, the channel lists and the master volume. Where both mutexes are needed,
  // this one is taken before `callbackMutex_`.
  mutable std::mutex mutex_;
  std::map<SoundHandle, Sound> sounds_;
  std::vector<int> freeChannels_;
  int nextChannel_ = 0;
  SoundHandle next_ = 1;
  float master_ = 1.0f;
  // By channel, the handle whose end is still to be reported, or 0 for none.
  std::array<std::atomic<SoundHandle>, kMaxChannels> playing_;
  std::mutex callbackMutex_;
  std::map<SoundHandle, SoundEndCallback> callbacks_;

  static std::atomic<SdlAudioDevice*> current_;
};

std::atomic<SdlAudioDevice*> SdlAudioDevice::current_{nullptr};

}  // namespace

// Returns null on failure and writes the reason to `why` if given. Only one device can exist at a
// time, because the mixer's hook carries no user pointer and finds the device through `current_`.
std::unique_ptr<AudioDevice> OpenSdlAudio(std::string* why) {
  auto fail = [why](std::string text) {
    if (why) *why = std::move(text);
    return nullptr;
  };
  if (SdlAudioDevice::IsOpen()) return fail("the mixer is already open");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(std::string("SDL audio: ") + SDL_GetError());
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    // The text is copied before the shutdown calls, which could change the mixer's last error.
    std::string text = std::string("mixer: ") + Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return fail(text);
  }
  Mix_AllocateChannels(32);
  return std::make_unique<SdlAudioDevice>();
}

// ---- WAV length ----

uint32_t WavDurationMs(const void* data, size_t length) {
  // Returns 0 for anything that is not RIFF/WAVE or lacks a data chunk or a byte rate. The 12
  // bytes are the RIFF name, its size and the WAVE name.
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (!p || length < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return 0;
  uint32_t byteRate = 0;
  uint64_t dataBytes = 0;
  bool haveData = false;
  // The chunks: a four-byte name and a size, then the chunk's bytes (padded
  // to an even count).
  ByteReader chunks(p, length);
  chunks.Seek(12);
  while (chunks.Remaining() >= 8) {
    const std::string_view name = chunks.View(4);
    const uint32_t size = chunks.U32();
    const size_t body = chunks.Position();
    const size_t avail = chunks.Remaining();
    if (name == "fmt " && size >= 16 && avail >= 16) {
      ByteReader format(p + body, avail);
      // The byte rate stands 8 bytes into the format chunk, after the format tag, the channel
      // count and the sample rate.
      format.Seek(8);
      byteRate = format.U32();
    }
    if (name == "data") {
      // A cut-off file counts only the bytes present: a stated size of 1000 with 600 left gives
      // 600.
      dataBytes = std::min<uint64_t>(size, avail);
      haveData = true;
    }
    if (size > avail) break;
    // An odd size has one pad byte, so a chunk of 5 bytes moves on by 6. The 64-bit sum cannot
    // wrap.
    const uint64_t next = uint64_t{body} + size + (size & 1);
    if (next > length) break;
    chunks.Seek(static_cast<size_t>(next));
  }
  if (!haveData || byteRate == 0) return 0;
  // 88200 bytes at 44100 bytes per second give 2000 ms. The product is 64-bit, and the result is
  // capped to fit the return type.
  return static_cast<uint32_t>(std::min<uint64_t>(dataBytes * 1000 / byteRate, 0xFFFFFFFFu));
}

// ---- fake device ----

FakeAudioDevice::Sound* FakeAudioDevice::Find(SoundHandle h) {
  auto it = sounds_.find(h);
  return it == sounds_.end() ? nullptr : &it->second;
}
const FakeAudioDevice::Sound* FakeAudioDevice::Find(SoundHandle h) const {
  auto it = sounds_.find(h);
  return it == sounds_.end() ? nullptr : &it->second;
}

SoundHandle FakeAudioDevice::LoadSound(const void* data, size_t length) {
  if (!data || length == 0) return 0;
  std::lock_guard<std::mutex> lk(mutex_);
  Sound s;
  // Data without a measurable WAV length is still accepted and keeps the default duration.
  if (uint32_t ms = WavDurationMs(data, length)) s.durationMs = ms;
  SoundHandle h = next_++;
  sounds_[h] = std::move(s);
  return h;
}

void FakeAudioDevice::FreeSound(SoundHandle sound) {
  std::lock_guard<std::mutex> lk(mutex_);
  sounds_.erase(sound);
}

bool FakeAudioDevice::Play(SoundHandle sound, int repeats, bool restart) {
  std::lock_guard<std::mutex> lk(mutex_);
  Sound* s = Find(sound);
  if (!s) return false;
  // Like the SDL device, a play without `restart` resumes a paused sound at its position and keeps
  // its remaining repeats.
  if (s->state != ChannelState::kStopped && !restart) {
    s->state = ChannelState::kPlaying;
    return true;
  }
  s->state = ChannelState::kPlaying;
  s->positionMs = 0;
  s->repeatsLeft = repeats < 0 ? -1 : repeats;
  return true;
}

bool FakeAudioDevice::Pause(SoundHandle sound) {
  std::lock_guard<std::mutex> lk(mutex_);
  Sound* s = Find(sound);
  if (!s) return false;
  if (s->state == ChannelState::kPlaying) s->state = ChannelState::kPaused;
  return true;
}

bool FakeAudioDevice::Stop(SoundHandle sound) {
  std::lock_guard<std::mutex> lk(mutex_);
  Sound* s = Find(sound);
  if (!s) return false;
  s->state = ChannelState::kStopped;
  s->positionMs = 0;
  return true;
}

ChannelState FakeAudioDevice::State(SoundHandle sound) {
  std::lock_guard<std::mutex> lk(mutex_);
  const Sound* s = Find(sound);
  return s ? s->state : ChannelState::kStopped;
}

bool FakeAudioDevice::SetVolume(SoundHandle sound, float volume) {
  std::lock_guard<std::mutex> lk(mutex_);
  Sound* s = Find(sound);
  if (!s) return false;
  s->volume = Clamp01(volume);
  return true;
}

void FakeAudioDevice::SetMasterVolume(float volume) {
  std::lock_guard<std::mutex> lk(mutex_);
  master_ = Clamp01(volume);
}

float FakeAudioDevice::MasterVolume() const {
  std::lock_guard<std::mutex> lk(mutex_);
  return master_;
}

void FakeAudioDevice::SetEndCallback(SoundHandle sound, SoundEndCallback callback) {
  std::lock_guard<std::mutex> lk(mutex_);
  if (Sound* s = Find(sound)) s->onEnd = std::move(callback);
}

// Moves every playing sound on by `ms`, carrying the excess into its repeats. With a length of
// 100, position 50 and 2 repeats, 200 ms make 250, use both repeats and leave position 50; another
// 60 ms end it.
void FakeAudioDevice::Advance(uint32_t ms) {
  std::vector<std::pair<SoundHandle, SoundEndCallback>> ended;
  {
    std::lock_guard<std::mutex> lk(mutex_);
    for (auto& [h, s] : sounds_) {
      if (s.state != ChannelState::kPlaying) continue;
      // At least 1, so the loop below makes progress and the remainder never divides by 0.
      const uint32_t length = std::max<uint32_t>(s.durationMs, 1);
      uint64_t pos = static_cast<uint64_t>(s.positionMs) + ms;
      while (pos >= length) {
        if (s.repeatsLeft == 0) {
          s.state = ChannelState::kStopped;
          pos = 0;
          ended.emplace_back(h, s.onEnd);
          break;
        }
        if (s.repeatsLeft > 0) --s.repeatsLeft;
        pos -= length;
        // An endless sound drops all its whole rounds at once instead of looping through them.
        if (s.repeatsLeft < 0) pos %= length;
      }
      s.positionMs = static_cast<uint32_t>(pos);
    }
  }
  // Callbacks run after the lock is released, so they may call the device again, for example to
  // start the next sound.
  for (auto& [h, cb] : ended)
    if (cb) cb(h);
}

uint32_t FakeAudioDevice::DurationMs(SoundHandle sound) const {
  std::lock_guard<std::mutex> lk(mutex_);
  const Sound* s = Find(sound);
  return s ? s->durationMs : 0;
}

float FakeAudioDevice::Volume(SoundHandle sound) const {
  std::lock_guard<std::mutex> lk(mutex_);
  const Sound* s = Find(sound);
  // The effective volume: 0.5 under a master of 0.5 gives 0.25.
  return s ? s->volume * master_ : 0.0f;
}

size_t FakeAudioDevice::SoundCount() const {
  std::lock_guard<std::mutex> lk(mutex_);
  return sounds_.size();
}

}  // namespace plat
