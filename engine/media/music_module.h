#pragma once
// Module 1004: the sound effects, voices and music of the resource packs.
// Every sound is found by the key of its file title followed by ".sound";
// its bytes are decoded by the audio device once and kept while the module
// lives (or until unloaded by name). MIDI files play through the MIDI player
// instead. The module keeps the list of running plays, how often each is
// still to be played and the event to deliver when it has finished; it polls
// the plays every 100 ms.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event_record.h"
#include "engine/core/module_interfaces.h"
#include "engine/core/resource_key.h"
#include "platform/audio.h"

class MidiPlayer;
class ResourceModule;
namespace plat {
class MidiOutDevice;
}

class MusicModule : public MusicModuleBase {
 public:
  // device: the audio device to play on (owned); null opens the SDL mixer at
  // Initialize. midiDevice: the MIDI output for MIDI files (null: the
  // program's default).
  explicit MusicModule(std::unique_ptr<plat::AudioDevice> device = nullptr,
                       plat::MidiOutDevice* midiDevice = nullptr);
  ~MusicModule() override;

  int Initialize() override;
  void Shutdown() override;
  void Update() override;
  // The channel attribute of the volume (SetChannelAttribute), 0 to 1.
  static constexpr int kVolumeAttribute = 2;

  int GetId() const override { return MODULE_MUSIC; }
  const char* GetName() const override { return "MusicModule"; }
  int OnMessage(int message, intptr_t param, intptr_t extra) override { return 1; }
  int GetQueueLimit() const override { return 8096; }

  void SetMuted(int flag) override { muted_ = flag; }
  int IsMuted() const { return muted_; }
  // Plays the sound of a key `plays` times (0: until stopped); the
  // completion is copied. Returns the channel (0 for MIDI or failure).
  intptr_t PlayByKey(const ResourceKey& key, int plays, const EventRecord* completion);
  intptr_t PlayByName(const std::string& path, int plays, const EventRecord* completion) override;
  void SetVolume(float volume);
  float GetVolume() const;
  void UnloadByName(const std::string& path) override;
  void Pause(intptr_t channel) override;
  void Stop(intptr_t channel) override;
  void Resume(intptr_t channel, bool restart) override;
  void StopAll() override;
  int IsPlaying(intptr_t channel) const;
  void SetChannelAttribute(intptr_t channel, int attribute, float value);

  size_t PlayCount() const { return plays_.size(); }
  size_t StreamCount() const { return sounds_.size(); }
  bool HasMidiPlayer() const { return midi_ != nullptr; }

  // The key of a sound name or path: its file title followed by ".sound".
  static ResourceKey SoundKey(const std::string& path);

 private:
  struct PlayRecord {
    intptr_t channel;  // 0: the MIDI player
    int playsLeft;     // 0: endless
    EventRecord completion;
  };
  struct Sound {
    plat::SoundHandle handle = 0;
    std::vector<uint8_t> bytes;
  };
  bool CreateStream(const ResourceKey& key, intptr_t& channel);
  intptr_t PlayChannel(intptr_t channel, int plays, const EventRecord* completion);
  bool PlayMidi(int plays, const EventRecord* completion);
  void OnPlayFinished(const EventRecord& completion);
  void StopChannel(intptr_t channel);

  std::unique_ptr<plat::AudioDevice> device_;
  plat::MidiOutDevice* midiDevice_;
  int muted_ = 0;
  float volume_ = 1.0f;
  std::list<PlayRecord> plays_;
  ResourceModule* resources_ = nullptr;
  std::map<ResourceKey, Sound> sounds_;
  std::unique_ptr<MidiPlayer> midi_;
};
