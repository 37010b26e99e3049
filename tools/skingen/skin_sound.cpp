/*
 * Synthesises a sound sample by sample from a waveform and an envelope, then wraps the samples in
 * a WAVE file in memory. The shape picks both formulas, and an unrecognised shape sounds like a
 * beep. Length and volume are clamped first, and the noise starts from a fixed seed, so equal
 * specs give equal samples.
 */
#include "tools/skingen/skin_sound.h"

#include <algorithm>
#include <cmath>

namespace skin {

namespace {

// WAVE numbers are little-endian, so the low byte goes first on any host.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// The array type admits only four-letter literals plus their terminator, which is not written.
void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> SynthWave(const SoundSpec& spec) {
  // Rounded up, so that the file lasts at least the asked-for time.
  const int count = (std::clamp(spec.ms, 5, 10000) * kSoundRate + 999) / 1000;
  const double hz2 = spec.hz2 > 0 ? spec.hz2 : spec.hz * 1.5;
  const double volume = std::clamp(spec.volume, 0.0, 1.0);
  std::vector<int16_t> samples(static_cast<size_t>(count));
  uint32_t noise = 0x12345678u;
  double phase = 0;
  for (int i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / kSoundRate;
    const double progress = static_cast<double>(i) / count;
    // A 3 ms attack and a release to the end keep the edges click-free.
    const double attack = std::min(1.0, t / 0.003);
    // Chirp and noise keep this straight fade; the other shapes replace it below.
    double env = attack * (1.0 - progress);
    double v = 0;
    if (spec.shape == "chirp") {
      // Phase is accumulated from the current frequency, so the wave stays continuous while the
      // pitch moves.
      phase += 2 * M_PI * (spec.hz + (hz2 - spec.hz) * progress) / kSoundRate;
      v = std::sin(phase);
    } else if (spec.shape == "chime") {
      const double f = progress < 0.45 ? spec.hz : hz2;
      phase += 2 * M_PI * f / kSoundRate;
      v = 0.7 * std::sin(phase) + 0.3 * std::sin(2 * phase);
      // fmod restarts the decay every 0.45 of the length, the first time just as the pitch
      // switches, so the second note is struck afresh.
      env = attack * std::exp(-3.0 * std::fmod(progress, 0.45) / 0.45) * (1.0 - progress * 0.5);
    } else if (spec.shape == "click" || spec.shape == "noise") {
      noise = noise * 1664525u + 1013904223u;
      // The upper 24 bits of the generator are scaled to the range -1 to 1.
      const double r = static_cast<double>(noise >> 8) / static_cast<double>(1u << 24) * 2 - 1;
      phase += 2 * M_PI * spec.hz / kSoundRate;
      v = spec.shape == "click" ? 0.5 * r + 0.5 * std::sin(phase) : 0.4 * r;
      if (spec.shape == "click") env = attack * std::exp(-8.0 * progress);
    } else {
      phase += 2 * M_PI * spec.hz / kSoundRate;
      v = std::sin(phase);
      env = attack * std::exp(-4.0 * progress) * (1.0 - progress);
    }
    // Clamping precedes the scaling to 32000, so the value fits 16 bits; volume 0.5 peaks at 16000
    // at most.
    samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(std::clamp(v * env * volume, -1.0, 1.0) * 32000));
  }
  std::vector<uint8_t> out;
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  PutTag(out, "RIFF");
  // The RIFF size leaves out its own first 8 bytes. At 150 ms there are 3308 samples or 6616 data
  // bytes, so this is 6652 in a file of 6660.
  Put32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, kSoundRate);
  Put32(out, kSoundRate * 2);
  Put16(out, 2);
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
  return out;
}

}  // namespace skin
