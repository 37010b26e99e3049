#pragma once
// The program's embedded sounds: resources of type "SOUND", ids 29010-29015,
// each a complete WAVE file, built into the program (the table is written by
// the skin generator at build time).
#include <cstddef>
#include <cstdint>

struct EmbeddedSound {
  int id;
  const unsigned char* data;
  size_t size;
};

// The generated table (kEmbeddedSoundCount entries).
extern const EmbeddedSound kEmbeddedSounds[];
extern const size_t kEmbeddedSoundCount;

constexpr int kFirstEmbeddedSound = 29010;
constexpr int kLastEmbeddedSound = 29015;

// Flags of PlaySoundResource, as the table layer passes them.
enum : uint32_t {
  kSoundAsync = 0x1,  // return at once (every play here is asynchronous)
  kSoundLoop = 0x8,   // repeat until another embedded sound or a stop
};

// The WAVE bytes of an embedded sound, or null for an unknown id.
const EmbeddedSound* FindEmbeddedSound(int id);

// Plays the embedded WAVE resource `id` through the engine's music module
// (silent without an audio device). The bytes are registered once with the
// resource module under the name "SOUND%d". False for an unknown id or when
// no music module is loaded.
bool PlaySoundResource(int id, uint32_t flags);
// The resource name an embedded sound is registered under.
const char* EmbeddedSoundName(int id, char (&buffer)[16]);
