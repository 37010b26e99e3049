/*
 * Converts the tracks of a loaded MIDI file into stream events and keeps two buffers of them going
 * round an output stream. Load checks the chunks and calls Prepare, which opens the stream and
 * queues both buffers; Play then starts it. A returned buffer reaches OnBufferDone, where
 * FillBuffer merges the tracks by tick, ReadTrackEvent decodes and AddEvent writes, before it is
 * queued again. Once the data runs out, EndSong waits until both buffers are back, then stops and
 * prepares the stream again. The two threads share state_, playing_ and buffersBack_ under mutex_.
 */
#include "engine/media/midi_player.h"

#include <chrono>
#include <cstring>
#include <new>

#include "engine/core/engine_log.h"

namespace {

uint32_t Be16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
uint32_t Be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

void WriteEvent(uint8_t* at, uint32_t delta, uint32_t word) {
  plat::MidiStreamEvent ev{delta, 0, word};
  std::memcpy(at, &ev, sizeof ev);
}

constexpr uint32_t kEventSize = sizeof(plat::MidiStreamEvent);

}  // namespace

MidiPlayer::MidiPlayer(plat::MidiOutDevice* device)
    : device_(device ? device : &plat::DefaultMidiOut()) {
  channelVolume_.fill(100);
}

MidiPlayer::~MidiPlayer() {
  Lock lk(mutex_);
  StopLocked(lk, false);
  // A stop that failed leaves the stream open; it must not report to us later.
  CloseStream(lk);
}

bool MidiPlayer::Fail(int code) {
  OnError(code);
  return false;
}

// ---- loading ----

bool MidiPlayer::Load(std::vector<uint8_t> bytes, MidiNotifyTarget* notify) {
  Lock lk(mutex_);
  if (loaded_) {
    WriteRunLog("MidiPlayer: a file is already loaded");
    return false;
  }
  const uint8_t* p = bytes.data();
  const size_t n = bytes.size();
  if (n < 14 || std::memcmp(p, "MThd", 4) != 0 || Be32(p + 4) != 6) {
    WriteRunLog("MidiPlayer: not a MIDI file (%zu bytes)", n);
    return false;
  }
  const uint32_t format = Be16(p + 8), count = Be16(p + 10), division = Be16(p + 12);
  std::vector<MidiTrack> tracks(count);
  size_t offset = 14;
  for (uint32_t i = 0; i < count; ++i) {
    // offset never passes n, so n - offset cannot wrap. The length check below subtracts for the
    // same reason: adding a huge length to offset could overflow.
    if (n - offset < 8 || std::memcmp(p + offset, "MTrk", 4) != 0) {
      WriteRunLog("MidiPlayer: track %u of %u has no track chunk", i, count);
      return false;
    }
    const uint32_t length = Be32(p + offset + 4);
    if (length > n - offset - 8) {
      WriteRunLog("MidiPlayer: track %u is %u bytes long, past the end of the file", i, length);
      return false;
    }
    MidiTrack& t = tracks[i];
    t.length = length;
    t.start = t.current = p + offset + 8;
    if (length == 0) {
      t.flags |= kTrackEnded;
    } else if (!ReadVarLen(t, t.nextTick)) {
      WriteRunLog("MidiPlayer: track %u starts with a bad delta time", i);
      return false;
    }
    offset += 8 + static_cast<size_t>(length);
  }
  // The track pointers stay valid: moving a vector keeps its block.
  file_ = std::move(bytes);
  // The members change only from here on, so a file refused above leaves the player as it was.
  loaded_ = true;
  format_ = format;
  trackCount_ = count;
  division_ = division;
  tracks_ = std::move(tracks);
  notify_ = notify;
  channelVolume_.fill(100);
  return Prepare(lk);
}

// ---- reading the tracks ----

bool MidiPlayer::ReadVarLen(MidiTrack& t, uint32_t& value) {
  if (t.flags & kTrackEnded) return false;
  const uint8_t* end = t.start + t.length;
  value = 0;
  // A quantity has at most four bytes (28 bits).
  for (int i = 0; i < 4; ++i) {
    if (t.current >= end) return false;
    const uint8_t b = *t.current++;
    // Seven bits per byte, high part first: 0x81 0x48 gives 1 << 7 | 0x48 = 200.
    value = value << 7 | (b & 0x7Fu);
    if (!(b & 0x80)) return true;
  }
  return false;
}

// Decodes the event at t.current, stamps it with the tick already in nextTick, then reads the
// following delta, so that nextTick always runs one event ahead for the merge. False means the
// track cannot be read further.
bool MidiPlayer::ReadTrackEvent(int index, MidiTrackEvent& ev) {
  MidiTrack& t = tracks_[index];
  ev.tick = 0;
  ev.status = ev.data1 = ev.data2 = 0;
  ev.data.clear();
  auto error = [&](const char* text) {
    OnConvertError(index, text);
    WriteRunLog("MidiPlayer: track %d: %s", index, text);
    return false;
  };
  if (t.flags & kTrackEnded) return false;
  const uint8_t* end = t.start + t.length;
  if (t.current >= end) return false;
  // A data byte past the end of the track reads as 0; the delta read that follows then fails the
  // event.
  auto next = [&]() -> uint8_t { return t.current < end ? *t.current++ : 0; };
  // Program change (0xC0) and channel pressure (0xD0) carry one data byte; reading a second would
  // swallow the next delta.
  auto takesOneByte = [](uint8_t status) { return status >= 0xC0 && status <= 0xDF; };
  auto copyData = [&](uint32_t length, const char* truncated) {
    if (length > static_cast<size_t>(end - t.current)) return error(truncated);
    try {
      ev.data.assign(t.current, t.current + length);
    } catch (const std::bad_alloc&) {
      return error("Out of memory during malloc call");
    }
    t.current += length;
    return true;
  };

  const uint8_t b = *t.current++;
  if (b < 0x80) {
    // Under running status the byte just read is already the first data byte, hence data1 = b
    // below.
    if (!t.runningStatus) return error("Reference to missing running status.");
    ev.status = t.runningStatus;
    ev.data1 = b;
    if (!takesOneByte(ev.status)) ev.data2 = next();
  } else if (b < 0xF0) {
    t.runningStatus = b;
    ev.status = b;
    ev.data1 = next();
    if (!takesOneByte(b)) ev.data2 = next();
  } else if (b == 0xF0 || b == 0xF7) {
    ev.status = b;
    uint32_t length;
    if (!ReadVarLen(t, length)) return error("SysEx event truncated (length)");
    if (!copyData(length, "SysEx event truncated")) return false;
  } else if (b == 0xFF) {
    ev.status = b;
    uint32_t length;
    // The comma takes the type byte before the length; swapping them would read the type as a
    // length.
    if (t.current >= end || (ev.data1 = *t.current++, !ReadVarLen(t, length)))
      return error("Meta event truncated (length)");
    if (length && !copyData(length, "Meta event truncated")) return false;
    // The end event has no delta behind it; the flag makes the code below skip that read.
    if (ev.data1 == 0x2F) t.flags |= kTrackEnded;
  } else {
    return false;
  }
  ev.tick = t.nextTick;
  if (!(t.flags & kTrackEnded)) {
    uint32_t delta;
    // A track that runs out of bytes without its end event fails here, and FillBuffer treats it as
    // corrupt.
    if (!ReadVarLen(t, delta)) return false;
    t.nextTick += delta;
  }
  return true;
}

bool MidiPlayer::RewindTrack(MidiTrack& t) {
  t.current = t.start;
  t.runningStatus = 0;
  t.nextTick = 0;
  t.flags &= ~kTrackEnded;
  if (t.length == 0) {
    t.flags |= kTrackEnded;
    return true;
  }
  return ReadVarLen(t, t.nextTick);
}

void MidiPlayer::RewindTracks() {
  for (MidiTrack& t : tracks_) {
    // A track whose first delta cannot be read is marked as ended, so the merge passes over it.
    if (!RewindTrack(t)) t.flags |= kTrackEnded;
  }
  convertFlags_ = 0;
  held_ = MidiTrackEvent{};
  lastTrack_ = -1;
  // The song starts again from tick 0, and a new stream at the default tempo
  // until the song's own tempo event.
  currentTick_ = 0;
  tempo_ = 0;
  bufferTicks_ = 0;
}

// ---- conversion ----

int MidiPlayer::FillBuffer(bool first, StreamBuffer& buffer) {
  buffer.bytesWritten = 0;
  if (first) {
    convertFlags_ = 0;
    held_ = MidiTrackEvent{};
    lastTrack_ = -1;
  }
  if (convertFlags_ & kConvertDone) {
    if (!loop_) return kErrDone;
    RewindTracks();
  }
  // The first failure returned kErrCorruptTrack along with whatever was already converted; later
  // calls stop here with nothing written.
  if (convertFlags_ & kConvertCorrupt) return kErrStuck;
  if (convertFlags_ & kConvertHeld) {
    convertFlags_ &= ~kConvertHeld;
    if (!(held_.status == 0xFF && held_.data1 == 0x2F) && AddEvent(held_, buffer) == kErrBufferFull) {
      convertFlags_ |= kConvertHeld;
      return kConvertOk;
    }
  }
  for (;;) {
    int best = -1;
    uint32_t bestTick = 0;
    for (size_t i = 0; i < tracks_.size(); ++i) {
      const MidiTrack& t = tracks_[i];
      if (t.flags & kTrackEnded) continue;
      // The strict comparison lets the lower track win a tie: with tracks 0 and 1 both at tick 96,
      // track 0 goes first, so a tempo change there precedes the notes of track 1.
      if (best < 0 || t.nextTick < bestTick) {
        best = static_cast<int>(i);
        bestTick = t.nextTick;
      }
    }
    if (best < 0) {
      convertFlags_ |= kConvertDone;
      return kConvertOk;
    }
    lastTrack_ = best;
    minTick_ = bestTick;
    if (!ReadTrackEvent(best, held_)) {
      convertFlags_ |= kConvertCorrupt;
      return kErrCorruptTrack;
    }
    // One track's end is not the song's end: the event is dropped and the other tracks go on.
    if (held_.status == 0xFF && held_.data1 == 0x2F) {
      held_.data.clear();
      continue;
    }
    const int r = AddEvent(held_, buffer);
    if (r == kErrBufferFull) {
      convertFlags_ |= kConvertHeld;
      return kConvertOk;
    }
  }
}

// The tick of the last event written only moves when an event is written, so
// a skipped event (meta, system exclusive) or one held for the next buffer
// keeps its time: the next event written carries the whole delta.
int MidiPlayer::AddEvent(MidiTrackEvent& ev, StreamBuffer& buffer) {
  uint8_t* at = buffer.header.data + buffer.startOffset + buffer.bytesWritten;
  uint32_t room = buffer.maxLength > buffer.bytesWritten ? buffer.maxLength - buffer.bytesWritten : 0;
  if (buffer.bytesWritten == 0) buffer.startTick = currentTick_;
  // Limits a buffer by time as well as by size. The first event found past the limit is still
  // written and sets timesUp; the next one is held. With startTick 0 and bufferTicks_ 57, after an
  // event at tick 96 one more event fits, and the one after it goes to the next buffer.
  if (currentTick_ - buffer.startTick > bufferTicks_) {
    if (buffer.timesUp) {
      buffer.timesUp = false;
      return kErrBufferFull;
    }
    buffer.timesUp = true;
  }
  // With the last written event at tick 96 and a skipped one at 100, a note at 120 gets delta 24.
  const uint32_t delta = ev.tick - currentTick_;
  auto tempoWord = [this](uint32_t tempo) {
    uint64_t scaled = static_cast<uint64_t>(tempo) * 100 / static_cast<uint32_t>(tempoPercent_);
    // The tempo has 24 bits of the word; a larger value would spill into the event code above
    // them.
    if (scaled > 0xFFFFFF) scaled = 0xFFFFFF;
    return static_cast<uint32_t>(scaled) | plat::kMidiEventTempo;
  };
  if (insertTempo_) {
    if (room < kEventSize) return kErrBufferFull;
    // Cleared before the event itself is tried, so if that one is held for lack of room, the tempo
    // is not written a second time.
    insertTempo_ = false;
    if (tempo_) {
      WriteEvent(at, 0, tempoWord(tempo_));
      buffer.bytesWritten += kEventSize;
      at += kEventSize;
      room -= kEventSize;
    }
  }
  if (ev.status < 0xF0) {
    if (room < kEventSize) return kErrBufferFull;
    uint32_t word = ev.status | static_cast<uint32_t>(ev.data1) << 8 | static_cast<uint32_t>(ev.data2) << 16;
    // Controller 7 is the channel volume. The flag makes the stream report the event when it
    // plays, which leads to OnPositionCallback.
    if ((ev.status & 0xF0) == 0xB0 && ev.data1 == 7) word |= plat::kMidiEventCallback;
    WriteEvent(at, delta, word);
    buffer.bytesWritten += kEventSize;
    currentTick_ = ev.tick;
    return kConvertOk;
  }
  if (ev.status == 0xF0 || ev.status == 0xF7) {
    ev.data.clear();
    return kConvertOk;
  }
  // Three bytes, high first, in microseconds per quarter note: 07 A1 20 is 500000. Missing data
  // gives 0, which is skipped below because bufferTicks_ divides by it.
  const uint32_t tempo = ev.data.size() >= 3 ? static_cast<uint32_t>(ev.data[0]) << 16 |
                                                   static_cast<uint32_t>(ev.data[1]) << 8 | ev.data[2]
                                             : 0;
  if (ev.data1 != 0x51 || tempo == 0) {
    ev.data.clear();
    return kErrMetaSkipped;
  }
  // A tempo event that does not fit keeps its data for the next buffer.
  if (room < kEventSize) return kErrBufferFull;
  tempo_ = tempo;
  WriteEvent(at, delta, tempoWord(tempo));
  // The number of ticks in 60 ms: division 480 at tempo 500000 gives 28800000 / 500000 = 57.
  bufferTicks_ = static_cast<uint32_t>(static_cast<uint64_t>(division_) * 60000 / tempo);
  ev.data.clear();
  buffer.bytesWritten += kEventSize;
  currentTick_ = ev.tick;
  return kConvertOk;
}

// ---- the stream ----

bool MidiPlayer::Prepare(Lock& lk) {
  if (PrepareStream()) return true;
  // A half-prepared stream must not play, nor make a stop wait for buffers
  // that were never queued.
  CloseStream(lk);
  FreeBuffers();
  return false;
}

bool MidiPlayer::PrepareStream() {
  if (!stream_) {
    const int r = device_->OpenStream(this, &stream_);
    if (r != plat::kMidiOk) {
      stream_.reset();
      return Fail(r);
    }
  }
  if (const int r = stream_->SetTimeDivision(division_); r != plat::kMidiOk) return Fail(r);
  // Until queued, a buffer counts as back: a stop does not wait for it.
  buffersBack_ = 2;
  currentBuffer_ = 0;
  for (int i = 0; i < 2; ++i) {
    StreamBuffer& b = buffers_[i];
    b.block.reset(new (std::nothrow) uint8_t[kBufferSize]);
    if (!b.block) return false;
    b.header = plat::MidiBuffer{};
    b.header.data = b.block.get();
    b.header.bufferLength = kBufferSize;
    b.startOffset = 0;
    b.maxLength = kBufferSize;
    b.startTick = 0;
    b.timesUp = false;
    const int r = FillBuffer(i == 0, b);
    if (r != kConvertOk && r != kErrDone) return false;
    b.header.bytesRecorded = b.bytesWritten;
    if (const int out = stream_->Out(&b.header); out != plat::kMidiOk) {
      OnError(out);
      break;
    }
    --buffersBack_;
    // A song that fits the first buffer leaves the second one empty but queued, so the end still
    // waits for two returns.
    if (r == kErrDone) break;
  }
  currentBuffer_ = 0;
  return true;
}

bool MidiPlayer::Play(bool loop) {
  Lock lk(mutex_);
  // On a paused player this only resumes, and the loop argument is ignored.
  if (paused_) {
    ResumeLocked();
    return true;
  }
  // A playing song is first stopped and prepared afresh; state_ is set afterwards because the stop
  // changes it.
  if (playing_) StopLocked(lk, true);
  state_ = kStatePlaying;
  if (!loop) insertTempo_ = true;
  if (!stream_) return Fail(plat::kMidiErrInvalidHandle);
  if (const int r = stream_->Restart(); r != plat::kMidiOk) return Fail(r);
  playing_ = true;
  loop_ = loop;
  return true;
}

void MidiPlayer::Pause() {
  Lock lk(mutex_);
  PauseLocked();
}

void MidiPlayer::PauseLocked() {
  if (paused_ || !playing_ || !loaded_ || !stream_) return;
  if (const int r = stream_->Pause(); r != plat::kMidiOk) {
    OnError(r);
    return;
  }
  paused_ = true;
}

void MidiPlayer::ResumePaused() {
  Lock lk(mutex_);
  ResumeLocked();
}

void MidiPlayer::ResumeLocked() {
  if (!paused_ || !playing_ || !loaded_ || !stream_) return;
  if (const int r = stream_->Restart(); r != plat::kMidiOk) {
    OnError(r);
    return;
  }
  paused_ = false;
}

bool MidiPlayer::Stop(bool reset) {
  Lock lk(mutex_);
  return StopLocked(lk, reset);
}

// Stops the stream, waits for the queued buffers and closes it; with reset it also prepares a new
// one, ready for Play. The caller holds lk, which is released during the wait and the close unless
// a device report is the caller.
bool MidiPlayer::StopLocked(Lock& lk, bool reset) {
  if (playing_ || state_ != kStateStopped) {
    paused_ = false;
    playing_ = false;
    // A stop while the last buffers play out waits for them like any other
    // stop; the end of the song is then this stop.
    if (state_ != kStateStopped) state_ = kStateStopping;
    buffersReturned_ = false;
    if (!stream_) return Fail(plat::kMidiErrInvalidHandle);
    if (const int r = stream_->Stop(); r != plat::kMidiOk) return Fail(r);
    if (const int r = stream_->Reset(); r != plat::kMidiOk) return Fail(r);
    // Buffers that are not queued do not come back.
    if (state_ != kStateStopped && buffersBack_ >= 2) state_ = kStateStopped;
    if (state_ != kStateStopped) {
      bool back = false;
      // A device report cannot wait for the reports that follow it.
      if (!inCallback_)
        back = returned_.wait_for(lk, std::chrono::milliseconds(kStopWaitMs), [this] { return buffersReturned_; });
      if (!back) state_ = kStateStopped;
      buffersReturned_ = false;
    }
    if (state_ != kStateStopped) return true;
  }
  // This value also stands for a prepared, idle player. With playing_ false, a late report leaves
  // OnBufferDone before it refills anything.
  state_ = kStatePlaying;
  CloseStream(lk);
  // The device holds no buffer once the stream is closed.
  FreeBuffers();
  if (!reset) return true;
  // Rewind first, so that the buffers prepared now hold the start of the song
  // and no notes of the stop point are left sounding.
  if (!loop_) RewindTracks();
  return Prepare(lk);
}

void MidiPlayer::FreeBuffers() {
  for (StreamBuffer& b : buffers_) {
    b.block.reset();
    b.header = plat::MidiBuffer{};
  }
}

void MidiPlayer::CloseStream(Lock& lk) {
  // Taken out of stream_ before the lock is released, so that others see no stream while it
  // closes.
  std::unique_ptr<plat::MidiStream> stream = std::move(stream_);
  if (!stream) return;
  int r;
  // The flag is set and cleared under the lock, which a report keeps throughout, so whoever finds
  // it true here is that report itself. Waiting for the report to finish would then never end.
  if (inCallback_) {
    r = stream->Close();
  } else {
    // Closing waits for a report that may be running, and that report needs
    // the lock. It finds a closed or idle player and changes nothing.
    lk.unlock();
    r = stream->Close();
    lk.lock();
  }
  if (r != plat::kMidiOk) OnError(r);
}

// ---- device reports ----

void MidiPlayer::OnStreamDone(plat::MidiBuffer* buffer) {
  Lock lk(mutex_);
  inCallback_ = true;
  // EndSong needs the lock to call StopLocked, but OnBufferDone has no parameter for it. The mutex
  // is not recursive: an override or notify target that calls Play, Stop or IsPlaying from here
  // would deadlock.
  callbackLock_ = &lk;
  OnBufferDone(buffer);
  callbackLock_ = nullptr;
  inCallback_ = false;
}

void MidiPlayer::OnStreamPosition(plat::MidiBuffer* buffer, const uint8_t* event) {
  Lock lk(mutex_);
  inCallback_ = true;
  callbackLock_ = &lk;
  OnPositionCallback(buffer, event);
  callbackLock_ = nullptr;
  inCallback_ = false;
}

void MidiPlayer::EndSong() {
  if (buffersBack_ < 2) return;
  // Set first so that StopLocked does not wait for buffers that are already back.
  state_ = kStateStopped;
  StopLocked(*callbackLock_, true);
  if (notify_) notify_->OnSongEnded(this);
}

void MidiPlayer::OnBufferDone(plat::MidiBuffer* header) {
  if (state_ == kStateStopped) return;
  ++buffersBack_;
  if (state_ == kStateEnding) {
    EndSong();
    return;
  }
  if (state_ == kStateStopping) {
    if (buffersBack_ >= 2) {
      state_ = kStateStopped;
      buffersReturned_ = true;
      returned_.notify_all();
    }
    return;
  }
  if (!playing_ || !stream_) return;
  // Buffers are refilled in turn, not looked up by header, so this relies on the stream returning
  // them in the order they were queued.
  StreamBuffer& b = buffers_[currentBuffer_];
  b.startOffset = 0;
  b.maxLength = kBufferSize;
  b.bytesWritten = 0;
  b.timesUp = false;
  const int r = FillBuffer(false, b);
  // The end of the data, or a corrupt track: what is converted still plays,
  // then the song ends.
  const bool last = r != kConvertOk;
  if (last && r != kErrDone) WriteRunLog("MidiPlayer: conversion stopped (%d); the song ends here", r);
  // Nothing left to queue: if the other buffer is still out, EndSong returns at once, and that
  // buffer's report finds kStateEnding and ends the song.
  if (last && b.bytesWritten == 0) {
    state_ = kStateEnding;
    EndSong();
    return;
  }
  b.header.bytesRecorded = b.bytesWritten;
  if (const int out = stream_->Out(&b.header); out != plat::kMidiOk) {
    OnError(out);
    if (last) {
      state_ = kStateEnding;
      EndSong();
    }
    return;
  }
  currentBuffer_ = (currentBuffer_ + 1) % 2;
  // Counted as out only once the stream has accepted it; a refused buffer never comes back.
  --buffersBack_;
  if (last) state_ = kStateEnding;
}

void MidiPlayer::OnPositionCallback(plat::MidiBuffer* header, const uint8_t* event) {
  plat::MidiStreamEvent ev;
  std::memcpy(&ev, event, sizeof ev);
  const uint32_t status = ev.event & 0xFF, controller = (ev.event >> 8) & 0xFF;
  if ((status & 0xF0) != 0xB0 || controller != 7) return;
  const uint32_t channel = status & 0x0F;
  // Scales 0..127 to a percentage, rounding down: 127 gives 100 and 100 gives 78. On channel 3 the
  // latter is posted as 78 << 16 | 3.
  const uint32_t volume = ((ev.event >> 16) & 0x7F) * 100 / 127;
  channelVolume_[channel] = static_cast<int>(volume);
  if (notify_ && notify_->IsAlive())
    notify_->Post(kMidiVolumeMessage, reinterpret_cast<uintptr_t>(this),
                  static_cast<intptr_t>(volume << 16 | channel));
}

// ---- state ----

bool MidiPlayer::IsPlaying() const {
  std::lock_guard<std::mutex> lk(mutex_);
  return playing_;
}

bool MidiPlayer::IsPaused() const {
  std::lock_guard<std::mutex> lk(mutex_);
  return paused_;
}

int MidiPlayer::State() const {
  std::lock_guard<std::mutex> lk(mutex_);
  return state_;
}

int MidiPlayer::ChannelVolume(int channel) const {
  std::lock_guard<std::mutex> lk(mutex_);
  return channel >= 0 && channel < 16 ? channelVolume_[channel] : 0;
}
