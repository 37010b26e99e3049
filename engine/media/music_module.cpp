/*
 * Plays the sounds and the MIDI music of the resource packs and reports when each play ends. A
 * name becomes a key, CreateStream turns the key into either a device sound kept in sounds_ or a
 * fresh MIDI player, and starting it adds a record to plays_. Channel 0 stands for the MIDI player
 * throughout; other channels are the device's sound handles. Update polls the records, restarts
 * those with plays left and posts the completion event of the rest. Initialize has to find the
 * resource module first, or no new sound can be loaded.
 */
#include "engine/media/music_module.h"

#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "engine/core/game_core.h"
#include "engine/media/midi_player.h"
#include "engine/media/resource_module.h"
#include "engine/media/resource_name.h"
#include "engine/media/resource_watch.h"

namespace {
}

MusicModule::MusicModule(std::unique_ptr<plat::AudioDevice> device, plat::MidiOutDevice* midiDevice)
    : device_(std::move(device)), midiDevice_(midiDevice) {}

// Defined here because the header only forward-declares MidiPlayer, and midi_ needs the complete
// type to delete it.
MusicModule::~MusicModule() {
  midi_.reset();
  sounds_.clear();
}

// The same file name as the resource registry takes for the sound's key, so
// a folder separator inside a two-byte character does not cut it.
ResourceKey MusicModule::SoundKey(const std::string& path) {
  return MakeResourceKey(ResourceFileName(path) + ".sound");
}

int MusicModule::Initialize() {
  resources_ = static_cast<ResourceModule*>(FindModule(MODULE_RESOURCE));
  if (!resources_) return 0;
  if (!device_) {
    std::string why;
    device_ = plat::OpenSdlAudio(&why);
    // Without a device the module still loads: sounds do nothing, MIDI
    // music still plays through its own output.
    if (!device_) WriteDailyLog("MusicModule: no audio device (%s); sounds are silent", why.c_str());
  }
  // volume_ mirrors the device, so GetVolume still has an answer when there is none.
  if (device_) volume_ = device_->MasterVolume();
  SetInterval(100);
  return 1;
}

// Running plays are dropped without posting their completions, unlike StopAll. The handles go back
// to the device before the map that holds them is cleared.
void MusicModule::Shutdown() {
  if (device_) {
    for (auto& [key, sound] : sounds_) device_->FreeSound(sound.handle);
  }
  sounds_.clear();
  plays_.clear();
  midi_.reset();
}

// A request is noted before the mute test, so a watcher sees muted sounds too. PlayByKey itself
// does not look at muted_.
intptr_t MusicModule::PlayByName(const std::string& path, int plays, const EventRecord* completion) {
  const ResourceKey key = SoundKey(path);
  if (ResourceRequestsWatched())
    NoteResourceRequest(ResourceFileName(path) + ".sound",
                        sounds_.count(key) != 0 || (resources_ && resources_->Exists(key)));
  if (muted_) return 0;
  return PlayByKey(key, plays, completion);
}

intptr_t MusicModule::PlayByKey(const ResourceKey& key, int plays, const EventRecord* completion) {
  auto it = sounds_.find(key);
  if (it != sounds_.end()) return PlayChannel(it->second.handle, plays, completion);
  intptr_t channel = 0;
  // Success with channel still 0 means that a MIDI player was made. MIDI files are not entered in
  // sounds_, so each play of one loads it again.
  if (!CreateStream(key, channel)) return 0;
  if (channel != 0) return PlayChannel(channel, plays, completion);
  PlayMidi(plays, completion);
  return 0;
}

bool MusicModule::CreateStream(const ResourceKey& key, intptr_t& channel) {
  if (!resources_ || !resources_->Exists(key)) return false;
  ResourceEntry* entry = resources_->LoadEntry(key);
  if (!entry || !entry->data) return false;
  // The copy has to come before ReleaseData, which gives up the entry's own bytes.
  std::vector<uint8_t> bytes(entry->data, entry->data + entry->length);
  // The bytes are ours now; the entry reads them again if anyone asks.
  ResourceModule::ReleaseData(entry);
  if (entry->extensionHash == HashRS(".mid") || entry->extensionHash == HashRS(".midi")) {
    midi_.reset();
    midi_ = std::make_unique<MidiPlayer>(midiDevice_);
    if (!midi_->Load(std::move(bytes))) WriteDailyLog("MusicModule: a MIDI file could not be loaded");
    channel = 0;
    return true;
  }
  Sound sound;
  // Without a device the handle is 0 and takes the same way out as a refused sound.
  sound.handle = device_ ? device_->LoadSound(bytes.data(), bytes.size()) : 0;
  if (sound.handle == 0) {
    // A refused sound is not kept: as channel 0 it would stand for the MIDI
    // player and control the music.
    WriteDailyLog("MusicModule: a sound of %u bytes could not be decoded", static_cast<unsigned>(bytes.size()));
    return false;
  }
  // Moving a vector hands over its buffer, so the address given to LoadSound stays the same while
  // the sound is in the map.
  sound.bytes = std::move(bytes);
  channel = sound.handle;
  sounds_[key] = std::move(sound);
  return true;
}

intptr_t MusicModule::PlayChannel(intptr_t channel, int plays, const EventRecord* completion) {
  if (!device_) return 0;
  device_->Play(static_cast<plat::SoundHandle>(channel), 0, false);
  // The handle belongs to the sound, not to the play: two plays of one key give two records with
  // the same channel.
  plays_.push_back({channel, plays, completion ? *completion : EventRecord{}});
  return channel;
}

bool MusicModule::PlayMidi(int plays, const EventRecord* completion) {
  if (!midi_) return false;
  midi_->Play(false);
  plays_.push_back({0, plays, completion ? *completion : EventRecord{}});
  return true;
}

void MusicModule::OnPlayFinished(const EventRecord& completion) {
  // A messageId of 0 means that nobody waits for the end of this play.
  if (completion.messageId == 0) return;
  // The object module delivers the copy and frees it; without it nobody would.
  if (!FindModule(MODULE_OBJECT)) return;
  PostMessage(MODULE_OBJECT, OM_DELIVER_HEAP, reinterpret_cast<intptr_t>(new EventRecord(completion)), 0);
}

int MusicModule::IsPlaying(intptr_t channel) const {
  if (channel == 0) return midi_ && midi_->IsPlaying() ? 1 : 0;
  if (!device_) return 0;
  // Any state but kStopped counts as playing, so Update leaves such a record alone.
  return device_->State(static_cast<plat::SoundHandle>(channel)) != plat::ChannelState::kStopped;
}

void MusicModule::Update() {
  for (auto it = plays_.begin(); it != plays_.end();) {
    if (IsPlaying(it->channel)) {
      ++it;
      continue;
    }
    // With plays = 2 the first end leaves 1 and restarts, the second leaves 0 and finishes. With
    // plays = 0 the count goes to -1 and on downwards, past the test for 0, so the sound repeats.
    it->playsLeft -= 1;
    if (it->playsLeft == 0) {
      // The event is copied first because erase destroys the record that holds it.
      EventRecord completion = it->completion;
      it = plays_.erase(it);
      OnPlayFinished(completion);
      continue;
    }
    // More plays, or endless: start again from the beginning.
    Resume(it->channel, true);
    ++it;
  }
}

// Reaches the device's sounds only; the music's volume is set through SetChannelAttribute on
// channel 0.
void MusicModule::SetVolume(float volume) {
  volume_ = volume;
  if (device_) device_->SetMasterVolume(volume);
}

float MusicModule::GetVolume() const { return device_ ? device_->MasterVolume() : volume_; }

void MusicModule::UnloadByName(const std::string& path) {
  if (muted_) return;
  auto it = sounds_.find(SoundKey(path));
  if (it != sounds_.end()) {
    if (device_) device_->FreeSound(it->second.handle);
    sounds_.erase(it);
  } else {
    // MIDI files are not in sounds_, so a name not found there drops the current MIDI player.
    midi_.reset();
  }
}

void MusicModule::Pause(intptr_t channel) {
  if (channel == 0) {
    if (midi_) midi_->Pause();
  } else if (device_) {
    device_->Pause(static_cast<plat::SoundHandle>(channel));
  }
}

// restart matters for device sounds only; the MIDI player gets the same call either way.
void MusicModule::Resume(intptr_t channel, bool restart) {
  if (channel == 0) {
    if (midi_) midi_->Play(false);
  } else if (device_) {
    device_->Play(static_cast<plat::SoundHandle>(channel), 0, restart);
  }
}

// Silences the channel but leaves plays_ alone; StopAll removes the records itself.
void MusicModule::StopChannel(intptr_t channel) {
  if (channel == 0) {
    if (midi_) midi_->Stop(true);
  } else if (device_) {
    device_->Stop(static_cast<plat::SoundHandle>(channel));
  }
}

// Ends one play early: the first record of the channel is removed and its completion posted, just
// as if it had run out. The loop must break there, since erase invalidates the iterator.
void MusicModule::Stop(intptr_t channel) {
  if (channel == 0 && midi_) midi_->Stop(true);
  for (auto it = plays_.begin(); it != plays_.end(); ++it) {
    if (it->channel == channel) {
      EventRecord completion = it->completion;
      plays_.erase(it);
      OnPlayFinished(completion);
      break;
    }
  }
  if (channel != 0 && device_) device_->Stop(static_cast<plat::SoundHandle>(channel));
}

void MusicModule::StopAll() {
  while (!plays_.empty()) {
    // Copied because the completion is still needed after pop_front. Each pass removes one record,
    // which ends the loop.
    PlayRecord r = plays_.front();
    StopChannel(r.channel);
    plays_.pop_front();
    OnPlayFinished(r.completion);
  }
}

void MusicModule::SetChannelAttribute(intptr_t channel, int attribute, float value) {
  if (attribute != kVolumeAttribute) return;
  if (channel == 0) {
    // The music's volume goes to the MIDI player's output.
    if (midi_) midi_->SetVolume(value);
    return;
  }
  if (device_) device_->SetVolume(static_cast<plat::SoundHandle>(channel), value);
}
