#pragma once
// Plays one Standard MIDI File (format 0 or 1) held in memory through a MIDI
// output stream. The tracks are merged into time order and converted, a
// buffer at a time, into two 1024-byte buffers of 12-byte stream events; each
// buffer is refilled on the device's thread when the stream hands it back.
//
// Threads: Load, Play, Pause, ResumePaused and Stop run on the UI thread; the
// buffer and position reports run on the device's thread, refill buffers
// there and, at the end of the song, stop and re-prepare the stream there.
// One lock serialises the two sides; Stop lets go of it only while it waits
// for the buffers to come back and while the stream closes, and the reports
// that run in those windows find a state in which they change nothing.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/midi_out.h"

class MidiPlayer;

// Where a player posts its notices. Both calls come on the device's thread
// and must only post (never call back into the player).
class MidiNotifyTarget {
 public:
  virtual ~MidiNotifyTarget() = default;
  // Whether the target can still take messages (a window that still exists).
  virtual bool IsAlive() { return true; }
  // Message 1047 (kMidiVolumeMessage): wParam the player, lParam
  // volume << 16 | channel, the volume a percentage.
  virtual void Post(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
  // The song has played to its end and the player has stopped.
  virtual void OnSongEnded(MidiPlayer* player) {}
};

constexpr uint32_t kMidiVolumeMessage = 1047;

// A track of the file while it is converted.
struct MidiTrack {
  uint32_t flags = 0;  // kTrackEnded
  uint32_t length = 0;
  const uint8_t* start = nullptr;
  const uint8_t* current = nullptr;
  uint32_t nextTick = 0;  // absolute tick of its next event
  uint8_t runningStatus = 0;
};

// One event read from a track.
struct MidiTrackEvent {
  uint32_t tick = 0;
  uint8_t status = 0;
  uint8_t data1 = 0;  // the type of a meta event
  uint8_t data2 = 0;
  std::vector<uint8_t> data;  // system exclusive bytes or meta data
};

// One of the two stream buffers and its conversion fields.
struct StreamBuffer {
  plat::MidiBuffer header;
  std::unique_ptr<uint8_t[]> block;
  uint32_t startOffset = 0;
  uint32_t maxLength = 0;
  uint32_t bytesWritten = 0;
  uint32_t startTick = 0;
  bool timesUp = false;
};

class MidiPlayer : private plat::MidiStreamClient {
 public:
  static constexpr uint32_t kBufferSize = 1024;
  static constexpr uint32_t kTrackEnded = 0x1;
  // Conversion flags.
  static constexpr uint32_t kConvertDone = 0x1;
  static constexpr uint32_t kConvertCorrupt = 0x2;
  static constexpr uint32_t kConvertHeld = 0x4;
  // Conversion results.
  static constexpr int kConvertOk = 0;
  static constexpr int kErrCorruptTrack = -101;
  static constexpr int kErrStuck = -102;
  static constexpr int kErrDone = -103;
  static constexpr int kErrBufferFull = -104;
  static constexpr int kErrMetaSkipped = -105;
  // States.
  static constexpr int kStatePlaying = 0;
  static constexpr int kStateStopping = 100;
  static constexpr int kStateStopped = 200;
  static constexpr int kStateEnding = 300;
  static constexpr uint32_t kStopWaitMs = 2000;

  // device null: the program's MIDI output.
  explicit MidiPlayer(plat::MidiOutDevice* device = nullptr);
  virtual ~MidiPlayer();
  MidiPlayer(const MidiPlayer&) = delete;
  MidiPlayer& operator=(const MidiPlayer&) = delete;

  // Parses the file, opens the stream and queues the first two buffers
  // (paused). The player keeps the bytes. false when a file is already
  // loaded, the data is not a valid file, or the stream cannot be prepared.
  bool Load(std::vector<uint8_t> bytes, MidiNotifyTarget* notify = nullptr);
  bool Load(const uint8_t* bytes, size_t length, MidiNotifyTarget* notify = nullptr) {
    return Load(std::vector<uint8_t>(bytes, bytes + length), notify);
  }

  bool Play(bool loop);
  bool Stop(bool reset);
  void Pause();
  void ResumePaused();

  bool IsPlaying() const;
  bool IsPaused() const;
  int State() const;
  int ChannelVolume(int channel) const;
  // The loudness of the player's output device, 0..1.
  void SetVolume(float volume) { device_->SetVolume(volume); }
  float Volume() const { return device_->Volume(); }
  int TempoPercent() const { return tempoPercent_; }
  uint32_t Format() const { return format_; }
  uint32_t TrackCount() const { return trackCount_; }
  uint32_t Division() const { return division_; }

 protected:
  virtual void OnError(int code) {}
  virtual void OnConvertError(int track, const char* text) {}
  virtual void OnOpen() {}
  virtual void OnClose() {}
  // Device thread: a buffer came back.
  virtual void OnBufferDone(plat::MidiBuffer* header);
  // Device thread: an event with the callback flag (a volume change) played.
  virtual void OnPositionCallback(plat::MidiBuffer* header, const uint8_t* event);

  // The conversion, for tests and the fuzzer (call with the player idle).
  int FillBuffer(bool first, StreamBuffer& buffer);
  uint32_t BufferTicks() const { return bufferTicks_; }
  uint32_t Tempo() const { return tempo_; }
  const std::array<StreamBuffer, 2>& Buffers() const { return buffers_; }

 private:
  // plat::MidiStreamClient
  void OnStreamOpen() override { OnOpen(); }
  void OnStreamClose() override { OnClose(); }
  void OnStreamDone(plat::MidiBuffer* buffer) override;
  void OnStreamPosition(plat::MidiBuffer* buffer, const uint8_t* event) override;

  using Lock = std::unique_lock<std::mutex>;
  bool ReadVarLen(MidiTrack& track, uint32_t& value);
  bool ReadTrackEvent(int trackIndex, MidiTrackEvent& event);
  int AddEvent(MidiTrackEvent& event, StreamBuffer& buffer);
  bool RewindTrack(MidiTrack& track);
  void RewindTracks();
  bool Prepare(Lock& lk);
  bool PrepareStream();
  bool StopLocked(Lock& lk, bool reset);
  void CloseStream(Lock& lk);
  void FreeBuffers();
  void EndSong();
  void PauseLocked();
  void ResumeLocked();
  bool Fail(int code);

  plat::MidiOutDevice* device_;
  std::vector<uint8_t> file_;
  bool loaded_ = false;
  uint32_t format_ = 0;
  uint32_t trackCount_ = 0;
  uint32_t division_ = 0;
  bool playing_ = false;
  std::unique_ptr<plat::MidiStream> stream_;
  bool loop_ = false;
  uint32_t currentTick_ = 0;
  uint32_t bufferTicks_ = 0;
  uint32_t tempo_ = 0;
  const uint32_t tempoPercent_ = 100;
  bool insertTempo_ = false;
  int currentBuffer_ = 0;
  int buffersBack_ = 0;
  bool paused_ = false;
  int state_ = kStatePlaying;
  bool buffersReturned_ = false;  // the "Wait For Buffer Return" event
  MidiNotifyTarget* notify_ = nullptr;
  std::vector<MidiTrack> tracks_;
  std::array<int, 16> channelVolume_{};
  std::array<StreamBuffer, 2> buffers_;
  int lastTrack_ = -1;
  uint32_t minTick_ = 0;
  uint32_t convertFlags_ = 0;
  MidiTrackEvent held_;
  bool inCallback_ = false;  // a device report holds the lock
  Lock* callbackLock_ = nullptr;

  mutable std::mutex mutex_;
  std::condition_variable returned_;
};
