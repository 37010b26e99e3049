// Feeds arbitrary bytes to the MIDI player: the file reader, the merge of the
// tracks and the conversion of the whole song into stream buffers, then a
// short play and a stop on the silent device.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/media/midi_player.h"

namespace {

class FuzzPlayer : public MidiPlayer {
 public:
  using MidiPlayer::FillBuffer;
  using MidiPlayer::MidiPlayer;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The player's error lines go to a log in a scratch program folder.
  static std::string home = (std::filesystem::temp_directory_path() / "vonu-fuzz-midi").string();
  std::filesystem::create_directories(home);
  setenv("VONU_HOME", home.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One device for the whole run; it lives until the process ends.
  static plat::SilentMidiOut* device = new plat::SilentMidiOut();
  FuzzPlayer player(device);
  if (!player.Load(data, size)) return 0;

  // The rest of the song, converted buffer by buffer into a scratch buffer.
  StreamBuffer scratch;
  scratch.block.reset(new uint8_t[MidiPlayer::kBufferSize]);
  scratch.header.data = scratch.block.get();
  scratch.header.bufferLength = MidiPlayer::kBufferSize;
  for (int i = 0; i < 100000; ++i) {
    scratch.startOffset = 0;
    scratch.maxLength = MidiPlayer::kBufferSize;
    scratch.timesUp = false;
    if (player.FillBuffer(false, scratch) != MidiPlayer::kConvertOk) break;
  }

  // The prepared buffers, played for a moment and stopped.
  player.Play(false);
  device->Advance(3);
  player.Stop(true);
  device->TakePlayed();  // the device keeps what it played until asked
  return 0;
}
