#pragma once
// MIDI stream output: buffers of timed events are queued on a stream, played
// in order at the stream's tempo, and handed back one by one on the device's
// own thread once every event in them has been played.
//
// A buffer holds 12-byte event records {delta ticks, stream id, event word}.
// The top byte of the event word is the event type plus flags:
//   0x00 short message (status | data1 << 8 | data2 << 16 in the low bytes),
//   0x01 tempo (microseconds per quarter note in the low 24 bits),
//   0x02 no operation,
//   flag 0x40 (kMidiEventCallback): report the event once it has played,
//   flag 0x80 (kMidiEventLong): the low 24 bits give the length of parameter
//   bytes that follow the record, padded to a multiple of 4.
//
// Two devices: FluidSynth with a General MIDI sound font (real time, heard
// through SDL2 or PulseAudio), and a silent device whose clock moves only when
// a test advances it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct MidiStreamEvent {
  uint32_t deltaTicks;
  uint32_t streamId;
  uint32_t event;
  bool operator==(const MidiStreamEvent&) const = default;
};
static_assert(sizeof(MidiStreamEvent) == 12);

constexpr uint32_t kMidiEventShort = 0x00000000u;
constexpr uint32_t kMidiEventTempo = 0x01000000u;
constexpr uint32_t kMidiEventNop = 0x02000000u;
constexpr uint32_t kMidiEventCallback = 0x40000000u;
constexpr uint32_t kMidiEventLong = 0x80000000u;
// Tempo of a stream until a tempo event says otherwise (120 beats a minute).
constexpr uint32_t kMidiDefaultTempo = 500000;

// Results of the stream operations (0 is success).
enum MidiResult : int {
  kMidiOk = 0,
  kMidiErrError = 1,
  kMidiErrInvalidHandle = 5,
  kMidiErrNoMemory = 7,
  kMidiErrInvalidParam = 11,
  kMidiErrStillPlaying = 65,
  kMidiErrNoDevice = 68,
};

// A buffer handed to a stream. The data stays the caller's; the stream reads
// it from `Out` until it hands the buffer back (or the stream is closed).
struct MidiBuffer {
  uint8_t* data = nullptr;
  uint32_t bufferLength = 0;   // bytes the block holds
  uint32_t bytesRecorded = 0;  // bytes of events in it
  uint32_t offset = 0;         // offset of the event of the last position report
  uint32_t flags = 0;          // kMidiBufferQueued, kMidiBufferDone
  void* user = nullptr;
};
constexpr uint32_t kMidiBufferDone = 0x1;
constexpr uint32_t kMidiBufferQueued = 0x2;

// What a stream reports to its owner. OnStreamDone and OnStreamPosition run
// on the device's thread, one at a time and in playing order; a stream's
// reports never come from inside a call the owner makes on that stream.
// OnStreamOpen and OnStreamClose run inside OpenStream and Close.
class MidiStreamClient {
 public:
  virtual ~MidiStreamClient() = default;
  virtual void OnStreamOpen() {}
  virtual void OnStreamClose() {}
  // Every event of the buffer has played, or the stream was stopped or reset.
  virtual void OnStreamDone(MidiBuffer* buffer) = 0;
  // An event with kMidiEventCallback has played; `event` points at its record
  // inside the buffer (buffer->data + buffer->offset).
  virtual void OnStreamPosition(MidiBuffer* buffer, const uint8_t* event) {}
};

class MidiStream {
 public:
  virtual ~MidiStream() = default;
  // Ticks per quarter note, or an SMPTE division (bit 15 set: frames per
  // second as a negative high byte, ticks per frame in the low byte).
  virtual int SetTimeDivision(uint32_t division) = 0;
  // Queues a buffer behind those already queued.
  virtual int Out(MidiBuffer* buffer) = 0;
  virtual int Pause() = 0;
  // Starts a stream that is new, paused or stopped.
  virtual int Restart() = 0;
  // Stops playing, silences every note and hands back every queued buffer;
  // the stream stays stopped until Restart.
  virtual int Stop() = 0;
  // Silences every note and hands back every queued buffer.
  virtual int Reset() = 0;
  // Ends the stream. Buffers still queued are dropped without a report: once
  // Close returns the stream touches no buffer and reports nothing more. It
  // may be called from the stream's own reports; from any other thread it
  // waits for a report that is running at that moment.
  virtual int Close() = 0;
};

class MidiOutDevice {
 public:
  virtual ~MidiOutDevice() = default;
  virtual const char* Name() const = 0;
  // Opens a stream (paused, tempo kMidiDefaultTempo, division 96). The client
  // must outlive the stream's Close.
  virtual int OpenStream(MidiStreamClient* client, std::unique_ptr<MidiStream>* stream) = 0;
  // The loudness of everything the device plays, 0..1 (1 at the start).
  virtual void SetVolume(float volume) { volume_ = volume < 0 ? 0 : (volume > 1 ? 1 : volume); }
  float Volume() const { return volume_; }

 protected:
  float volume_ = 1.0f;

 public:
};

// A device that plays nothing aloud. Its clock moves only through Advance
// (or, made with realTime, by the system clock, for a program without sound);
// the short messages it "plays" are recorded with their device time.
class SilentMidiOut : public MidiOutDevice {
 public:
  explicit SilentMidiOut(bool realTime = false);
  ~SilentMidiOut() override;
  const char* Name() const override { return "silent"; }
  int OpenStream(MidiStreamClient* client, std::unique_ptr<MidiStream>* stream) override;

  // Moves the clock on by ms, a millisecond at a time, and returns once every
  // report that this caused has been delivered on the device's thread.
  void Advance(uint32_t ms);
  // Returns once the device thread has delivered every report posted so far.
  void Flush();
  uint64_t NowMs() const;

  struct Played {
    uint64_t timeMs;
    uint32_t message;  // status | data1 << 8 | data2 << 16
  };
  // The short messages played (and the notes-off of stops) since the last call.
  std::vector<Played> TakePlayed();
  int OpenStreamCount() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

struct FluidSynthOptions {
  std::string soundFont = kDefaultSoundFont;
  // FluidSynth's audio driver; empty tries "sdl2", then "pulseaudio".
  std::string audioDriver;
  // For the "file" driver: the raw sample file to write.
  std::string fileName;
};

// A device that renders through FluidSynth. Null (with the reason in *why)
// when the sound font is missing, SDL's audio driver is "dummy" and no driver
// is named, or no audio driver opens.
std::unique_ptr<MidiOutDevice> CreateFluidSynthMidiOut(const FluidSynthOptions& options,
                                                        std::string* why);

// The program's device, made at the first call: FluidSynth when it can play,
// else a silent device. A test may install its own (not owned; nullptr goes
// back to the program's).
MidiOutDevice& DefaultMidiOut();
void SetDefaultMidiOut(MidiOutDevice* device);

}  // namespace plat
