#pragma once
// Short synthesised sounds for the default skin: complete 16-bit mono PCM
// WAVE files.
#include <cstdint>
#include <string>
#include <vector>

namespace skin {

struct SoundSpec {
  // beep (a decaying tone), chirp (a sweep from hz to hz2), chime (two notes,
  // hz then hz2), click (a very short burst), noise (a soft hiss)
  std::string shape = "beep";
  int ms = 150;
  double hz = 880;
  double hz2 = 0;  // 0: hz * 1.5
  double volume = 0.5;
};

constexpr int kSoundRate = 22050;

// The whole file: "RIFF" header, "fmt " chunk and "data" chunk.
std::vector<uint8_t> SynthWave(const SoundSpec& spec);

}  // namespace skin
