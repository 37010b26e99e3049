#include "frame/embedded_sounds.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/engine_log.h"
#include "engine/core/module_interfaces.h"
#include "engine/core/resource_key.h"
#include "engine/media/resource_module.h"

namespace {

// The channel of the last looping embedded sound: a new embedded sound
// replaces it, as one system sound replaces another.
intptr_t g_loopChannel = 0;

}  // namespace

const EmbeddedSound* FindEmbeddedSound(int id) {
  for (size_t i = 0; i < kEmbeddedSoundCount; ++i)
    if (kEmbeddedSounds[i].id == id && kEmbeddedSounds[i].data) return &kEmbeddedSounds[i];
  return nullptr;
}

const char* EmbeddedSoundName(int id, char (&buffer)[16]) {
  std::snprintf(buffer, sizeof buffer, "SOUND%d", id);
  return buffer;
}

bool PlaySoundResource(int id, uint32_t flags) {
  const EmbeddedSound* sound = FindEmbeddedSound(id);
  if (!sound) {
    WriteDailyLog("PlaySoundResource: no embedded sound %d", id);
    return false;
  }
  ResourceModule* resources = ResourceModule::Instance();
  auto* music = static_cast<MusicModuleBase*>(resources->FindModule(MODULE_MUSIC));
  if (!music) return false;
  char name[16];
  EmbeddedSoundName(id, name);
  const std::string file = std::string(name) + ".wav";
  if (!resources->Exists(MakeResourceKey(std::string(name) + ".sound"))) {
    // The module takes over a new[] copy of the bytes, with the zero byte
    // that every entry's block ends in.
    auto* copy = new uint8_t[sound->size + 1];
    std::memcpy(copy, sound->data, sound->size);
    copy[sound->size] = 0;
    resources->AddMemory(file, copy, static_cast<uint32_t>(sound->size));
  }
  if (g_loopChannel) {
    music->Stop(g_loopChannel);
    g_loopChannel = 0;
  }
  const bool loop = (flags & kSoundLoop) != 0;
  const intptr_t channel = music->PlayByName(file, loop ? 0 : 1, nullptr);
  if (loop) g_loopChannel = channel;
  return channel != 0;
}
