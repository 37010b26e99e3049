/*
 * Plays buffers of timed MIDI events on a device thread. Clients queue buffers on a CoreStream;
 * the DeviceCore thread credits the streams with elapsed time, sends the events that have come due
 * to a MidiSink, and reports finished buffers and marked positions back to the client. The sink is
 * either a FluidSynth synthesiser or a silent recorder, whose clock can also be moved by hand.
 * Stream state is shared between callers and the device thread under its own mutex, and client
 * callbacks run with that mutex released. DefaultMidiOut picks the device: an override, else
 * FluidSynth, else the silent one.
 */
#include "platform/midi_out.h"

#include <SDL.h>
#include <fluidsynth.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "platform/files.h"
#include "platform/log.h"

namespace plat {
namespace {

// Where the played messages go.
class MidiSink {
 public:
  virtual ~MidiSink() = default;
  // stampUs: the device clock at which the event was due (silent device only).
  virtual void Send(uint32_t message, uint64_t stampUs) = 0;
  virtual void NotesOff(uint64_t stampUs) = 0;
};

// Shared by the CoreStream and the device thread, with m guarding the fields that change. It
// starts paused, so queued buffers wait for Restart.
struct StreamState {
  std::mutex m;
  MidiStreamClient* client = nullptr;
  bool closed = false;
  bool paused = true;
  std::deque<MidiBuffer*> queue;
  uint32_t pos = 0;  // read position in the head buffer
  // One tick lasts num / den microseconds; budget counts played time in
  // microseconds times den, less the time the played events used.
  uint64_t num = kMidiDefaultTempo;
  uint64_t den = 96;
  bool smpte = false;
  uint64_t budget = 0;
};

// Holds the stream by shared pointer, so its state outlives a CoreStream destroyed before the
// report is delivered.
struct Report {
  std::shared_ptr<StreamState> stream;
  MidiBuffer* buffer;
  uint32_t pos;
  bool done;  // else a position report
};

// The device thread, the open streams and the scheduling shared by both
// devices. A real-time core advances its streams by the system clock; the
// silent core only when told to.
class DeviceCore {
 public:
  // The thread is started in the body, once the other members are built. With no task and no
  // stream yet it just sleeps, so threadId_ is set before a task can ask for it.
  DeviceCore(MidiSink* sink, bool realTime) : sink_(sink), realTime_(realTime) {
    thread_ = std::thread([this] { Run(); });
    threadId_ = thread_.get_id();
  }
  // Run leaves only when the task list is empty, so tasks posted earlier are still carried out. It
  // must not be called on the device thread, which cannot join itself.
  ~DeviceCore() {
    {
      std::lock_guard<std::mutex> lk(m_);
      quit_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }

  bool OnDeviceThread() const { return std::this_thread::get_id() == threadId_; }

  void Post(std::function<void()> task) {
    {
      std::lock_guard<std::mutex> lk(m_);
      tasks_.push_back(std::move(task));
    }
    cv_.notify_all();
  }

  // Tasks run in order, so when this one is reached those posted before it have finished. On the
  // device thread it returns at once, since waiting there would wait for itself.
  void Flush() {
    if (OnDeviceThread()) return;
    std::promise<void> done;
    auto f = done.get_future();
    Post([&done] { done.set_value(); });
    f.wait();
  }

  void Add(const std::shared_ptr<StreamState>& s) {
    {
      std::lock_guard<std::mutex> lk(m_);
      streams_.push_back(s);
    }
    // Wakes a real-time core from the endless sleep it keeps while it has no streams.
    cv_.notify_all();
  }
  void Remove(const StreamState* s) {
    std::lock_guard<std::mutex> lk(m_);
    for (auto it = streams_.begin(); it != streams_.end(); ++it) {
      if (it->get() == s) {
        streams_.erase(it);
        break;
      }
    }
  }
  int StreamCount() {
    std::lock_guard<std::mutex> lk(m_);
    return static_cast<int>(streams_.size());
  }

  MidiSink* Sink() const { return sink_; }
  uint64_t NowUs() const { return nowUs_.load(); }

  // Device thread: moves every stream on by us microseconds, then delivers
  // the reports this caused.
  void AdvanceAll(uint64_t us) {
    uint64_t now = nowUs_.fetch_add(us) + us;
    // Working on a copy means m_ is not held while streams advance, and a stream removed meanwhile
    // stays alive until the pass ends.
    std::vector<std::shared_ptr<StreamState>> snapshot;
    {
      std::lock_guard<std::mutex> lk(m_);
      snapshot = streams_;
    }
    // Reports are only gathered while a stream is locked and delivered afterwards, so a client may
    // queue the next buffer from its callback.
    std::vector<Report> reports;
    for (auto& s : snapshot) AdvanceStream(s, us, now, reports);
    Deliver(reports);
  }

  // Device thread: hands reports to their clients, skipping closed streams.
  static void Deliver(const std::vector<Report>& reports) {
    for (const Report& r : reports) {
      MidiStreamClient* client;
      {
        std::lock_guard<std::mutex> lk(r.stream->m);
        // A stream closed since the report was made gets no callback. If it closes just after this
        // check, the Flush in Close waits for the callback to return.
        if (r.stream->closed) continue;
        client = r.stream->client;
        if (!r.done) r.buffer->offset = r.pos;
      }
      if (r.done)
        client->OnStreamDone(r.buffer);
      else
        client->OnStreamPosition(r.buffer, r.buffer->data + r.pos);
    }
  }

 private:
  void AdvanceStream(const std::shared_ptr<StreamState>& sp, uint64_t us, uint64_t now,
                     std::vector<Report>& reports) {
    StreamState& s = *sp;
    std::lock_guard<std::mutex> lk(s.m);
    if (s.closed || s.paused) return;
    if (s.queue.empty()) {
      // Time that passes with nothing queued is not saved up, or the next buffer would rush
      // through its first events.
      s.budget = 0;
      return;
    }
    // Scaling by den avoids rounding. With num 500000 and den 96, 1000 us add 96000 and an event
    // one tick away needs 500000: it plays in the sixth such step, leaving 76000, and is stamped
    // 791 us before now.
    s.budget += us * s.den;
    while (!s.queue.empty()) {
      MidiBuffer* b = s.queue.front();
      // No room for another event header means the buffer is used up; an empty one finishes at
      // once. The flags change before the report goes out, so the client can queue the buffer
      // again from the callback.
      if (s.pos + sizeof(MidiStreamEvent) > b->bytesRecorded) {
        s.queue.pop_front();
        s.pos = 0;
        b->flags = (b->flags & ~kMidiBufferQueued) | kMidiBufferDone;
        reports.push_back({sp, b, 0, true});
        continue;
      }
      MidiStreamEvent ev;
      // Copied out because the data need not be aligned for the struct.
      std::memcpy(&ev, b->data + s.pos, sizeof ev);
      uint64_t need = static_cast<uint64_t>(ev.deltaTicks) * s.num;
      // The event stays where it is and the time collected so far is kept for the next pass.
      if (s.budget < need) break;
      s.budget -= need;
      uint64_t stamp = now - s.budget / s.den;
      uint32_t here = s.pos;
      uint64_t step = sizeof ev;
      // A long event carries its data behind the header, padded to four bytes: a length of 5 skips
      // 8. The data is passed over, not played.
      if (ev.event & kMidiEventLong) step += ((ev.event & 0xFFFFFFu) + 3u) & ~3ull;
      // The mask drops the top two bits of the high byte, leaving the type.
      uint32_t type = (ev.event >> 24) & 0x3F;
      if (type == (kMidiEventShort >> 24) && !(ev.event & kMidiEventLong)) {
        sink_->Send(ev.event & 0xFFFFFFu, stamp);
      } else if (type == (kMidiEventTempo >> 24) && !s.smpte) {
        // The new tempo counts from the next event's delta on. A value of zero is ignored, as
        // ticks would then take no time. With an SMPTE division the tick length is fixed, so tempo
        // events have no effect.
        if (ev.event & 0xFFFFFFu) s.num = ev.event & 0xFFFFFFu;
      }
      if (ev.event & kMidiEventCallback) reports.push_back({sp, b, here, false});
      uint64_t next = s.pos + step;
      // Clamped to the end, so a long event whose length runs past the buffer finishes it instead
      // of moving the position outside. The sum is 64-bit and cannot wrap.
      s.pos = next > b->bytesRecorded ? b->bytesRecorded : static_cast<uint32_t>(next);
    }
    if (s.queue.empty()) s.budget = 0;
  }

  void Run() {
    auto last = std::chrono::steady_clock::now();
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock<std::mutex> lk(m_);
        auto ready = [this] { return quit_ || !tasks_.empty(); };
        if (realTime_ && !streams_.empty()) {
          // With streams open the thread looks at the clock about every millisecond, or sooner
          // when a task arrives.
          cv_.wait_for(lk, std::chrono::milliseconds(1), ready);
        } else {
          // Without streams the clock has nothing to move: sleep until told.
          cv_.wait(lk, [&] { return ready() || (realTime_ && !streams_.empty()); });
          // Restarts the measurement, so the time slept is not played to the first stream added.
          last = std::chrono::steady_clock::now();
        }
        if (quit_ && tasks_.empty()) return;
        if (!tasks_.empty()) {
          task = std::move(tasks_.front());
          tasks_.pop_front();
        }
      }
      // Run without m_ held, so a task may post further tasks or open and close streams.
      if (task) task();
      if (realTime_) {
        auto now = std::chrono::steady_clock::now();
        auto us = std::chrono::duration_cast<std::chrono::microseconds>(now - last).count();
        // Less than a millisecond is not used yet; last stays put, so the time adds up for the
        // next round.
        if (us >= 1000) {
          last = now;
          AdvanceAll(static_cast<uint64_t>(us));
        }
      }
    }
  }

  MidiSink* sink_;
  bool realTime_;
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::shared_ptr<StreamState>> streams_;
  bool quit_ = false;
  std::atomic<uint64_t> nowUs_{0};
  std::thread thread_;
  std::thread::id threadId_;
};

// Keeps a plain pointer to the core, so a stream must be closed or destroyed before its device.
class CoreStream : public MidiStream {
 public:
  CoreStream(DeviceCore* core, std::shared_ptr<StreamState> s) : core_(core), s_(std::move(s)) {}
  // After an explicit Close this second call only gets the invalid handle result and does nothing.
  ~CoreStream() override { Close(); }

  int SetTimeDivision(uint32_t division) override {
    if (division == 0 || division > 0xFFFF) return kMidiErrInvalidParam;
    std::lock_guard<std::mutex> lk(s_->m);
    if (s_->closed) return kMidiErrInvalidHandle;
    // The SMPTE form: the high byte is the negative frame rate, the low byte the ticks per frame.
    // 0xE728 gives 25 frames of 40 ticks, so num / den is 1000000 / 1000, or 1000 us a tick.
    if (division & 0x8000) {
      int fps = -static_cast<int8_t>(division >> 8);
      uint32_t tpf = division & 0xFF;
      if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || tpf == 0) return kMidiErrInvalidParam;
      // 29 stands for 29.97 frames a second (30000 / 1001).
      s_->smpte = true;
      s_->num = fps == 29 ? 1001000000ull : 1000000ull;
      s_->den = fps == 29 ? 30000ull * tpf : static_cast<uint64_t>(fps) * tpf;
    } else {
      s_->smpte = false;
      s_->den = division;
    }
    // The budget is measured in units of den, so an old value would mean a different time now.
    s_->budget = 0;
    return kMidiOk;
  }

  // The queue keeps the pointer, not a copy: the buffer and its data must stay alive until it is
  // reported done or the stream is closed. A buffer still queued is refused, and queueing clears
  // its done flag.
  int Out(MidiBuffer* b) override {
    if (!b || !b->data || b->bytesRecorded > b->bufferLength) return kMidiErrInvalidParam;
    std::lock_guard<std::mutex> lk(s_->m);
    if (s_->closed) return kMidiErrInvalidHandle;
    if (b->flags & kMidiBufferQueued) return kMidiErrStillPlaying;
    b->flags = kMidiBufferQueued;
    s_->queue.push_back(b);
    return kMidiOk;
  }

  int Pause() override {
    {
      std::lock_guard<std::mutex> lk(s_->m);
      if (s_->closed) return kMidiErrInvalidHandle;
      // A second pause changes nothing and sends no further notes off.
      if (s_->paused) return kMidiOk;
      s_->paused = true;
    }
    // Held notes would otherwise sound on through the pause.
    core_->Sink()->NotesOff(core_->NowUs());
    return kMidiOk;
  }

  int Restart() override {
    std::lock_guard<std::mutex> lk(s_->m);
    if (s_->closed) return kMidiErrInvalidHandle;
    // Playing goes on from the kept position and budget, so Pause loses no events.
    s_->paused = false;
    return kMidiOk;
  }

  // Both return all queued buffers as done; Stop also pauses the stream, while Reset leaves it
  // running if it was.
  int Stop() override { return HandBack(true); }
  int Reset() override { return HandBack(false); }

  int Close() override {
    {
      std::lock_guard<std::mutex> lk(s_->m);
      if (s_->closed) return kMidiErrInvalidHandle;
      s_->closed = true;
      // Closing does not mark buffers done or report them: they lose the queued flag, and the
      // client has them back when Close returns.
      for (MidiBuffer* b : s_->queue) b->flags &= ~kMidiBufferQueued;
      s_->queue.clear();
    }
    core_->Remove(s_.get());
    core_->Sink()->NotesOff(core_->NowUs());
    // Called on the closing thread with no lock held.
    if (s_->client) s_->client->OnStreamClose();
    // A report running now on the device thread finishes before we return.
    core_->Flush();
    return kMidiOk;
  }

 private:
  int HandBack(bool stop) {
    std::vector<Report> reports;
    {
      std::lock_guard<std::mutex> lk(s_->m);
      if (s_->closed) return kMidiErrInvalidHandle;
      if (stop) s_->paused = true;
      for (MidiBuffer* b : s_->queue) {
        b->flags = (b->flags & ~kMidiBufferQueued) | kMidiBufferDone;
        reports.push_back({s_, b, 0, true});
      }
      s_->queue.clear();
      s_->pos = 0;
      s_->budget = 0;
    }
    core_->Sink()->NotesOff(core_->NowUs());
    // Posted rather than called here, so the done callbacks come on the device thread, in queue
    // order, as they do in normal play.
    if (!reports.empty()) core_->Post([reports] { DeviceCore::Deliver(reports); });
    return kMidiOk;
  }

  DeviceCore* core_;
  std::shared_ptr<StreamState> s_;
};

int OpenCoreStream(DeviceCore& core, MidiStreamClient* client, std::unique_ptr<MidiStream>* out) {
  if (!client || !out) return kMidiErrInvalidParam;
  auto s = std::make_shared<StreamState>();
  s->client = client;
  core.Add(s);
  *out = std::make_unique<CoreStream>(&core, s);
  client->OnStreamOpen();
  return kMidiOk;
}

void SilentNotesOff(std::vector<SilentMidiOut::Played>& played, uint64_t stampUs) {
  // Controller 123 is All Notes Off in the MIDI standard, recorded once for each of the 16
  // channels; for channel 2 the message is 0x7BB2.
  for (uint32_t ch = 0; ch < 16; ++ch) played.push_back({stampUs / 1000, 0xB0u | ch | (123u << 8)});
}

}  // namespace

// ---- silent device ----

struct SilentMidiOut::Impl : MidiSink {
  explicit Impl(bool realTime) : core(this, realTime) {}
  std::mutex m;
  std::vector<Played> played;
  bool keep = true;
  // Declared last so it is destroyed first: its thread is joined while the mutex and the record it
  // writes to still exist.
  DeviceCore core;

  void Send(uint32_t message, uint64_t stampUs) override {
    std::lock_guard<std::mutex> lk(m);
    if (keep) played.push_back({stampUs / 1000, message});
  }
  void NotesOff(uint64_t stampUs) override {
    std::lock_guard<std::mutex> lk(m);
    if (keep) SilentNotesOff(played, stampUs);
  }
};

SilentMidiOut::SilentMidiOut(bool realTime) : impl_(std::make_unique<Impl>(realTime)) {
  // A device on the system clock plays for nobody: keep no record.
  impl_->keep = !realTime;
}
SilentMidiOut::~SilentMidiOut() = default;

int SilentMidiOut::OpenStream(MidiStreamClient* client, std::unique_ptr<MidiStream>* stream) {
  return OpenCoreStream(impl_->core, client, stream);
}

void SilentMidiOut::Advance(uint32_t ms) {
  // One task per millisecond, so reports go out between the steps: a buffer queued from a callback
  // in one step already plays in the next.
  for (uint32_t i = 0; i < ms; ++i) impl_->core.Post([this] { impl_->core.AdvanceAll(1000); });
  impl_->core.Flush();
}

void SilentMidiOut::Flush() { impl_->core.Flush(); }

uint64_t SilentMidiOut::NowMs() const { return impl_->core.NowUs() / 1000; }

std::vector<SilentMidiOut::Played> SilentMidiOut::TakePlayed() {
  std::lock_guard<std::mutex> lk(impl_->m);
  std::vector<Played> out;
  out.swap(impl_->played);
  return out;
}

int SilentMidiOut::OpenStreamCount() const { return impl_->core.StreamCount(); }

// ---- FluidSynth device ----

namespace {

void FluidLog(int level, const char* message, void*) {
  Diagnostic("FluidSynth: %s", message ? message : "");
}

// The log handlers are global to the library, so they are set once per process. Panics and errors
// go to Diagnostic; the lower levels are dropped.
void QuietFluidSynth() {
  static std::once_flag once;
  std::call_once(once, [] {
    fluid_set_log_function(FLUID_PANIC, FluidLog, nullptr);
    fluid_set_log_function(FLUID_ERR, FluidLog, nullptr);
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
  });
}

bool SdlAudioIsDummy() {
  // The environment is asked first because SDL names no current driver until its audio has been
  // initialised.
  const char* env = std::getenv("SDL_AUDIODRIVER");
  if (env && std::strcmp(env, "dummy") == 0) return true;
  const char* current = SDL_GetCurrentAudioDriver();
  return current && std::strcmp(current, "dummy") == 0;
}

class FluidSynthMidiOut : public MidiOutDevice, public MidiSink {
 public:
  FluidSynthMidiOut(fluid_settings_t* settings, fluid_synth_t* synth, fluid_audio_driver_t* driver,
                    bool sdlAudio)
      : settings_(settings), synth_(synth), driver_(driver), sdlAudio_(sdlAudio),
        core_(std::make_unique<DeviceCore>(this, true)) {}
  ~FluidSynthMidiOut() override {
    // The order matters: the core's thread plays into the synthesiser and the driver renders from
    // it, so both must be gone before it is deleted, and the settings go after their users.
    core_.reset();
    delete_fluid_audio_driver(driver_);
    delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
    if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  const char* Name() const override { return "fluidsynth"; }
  int OpenStream(MidiStreamClient* client, std::unique_ptr<MidiStream>* stream) override {
    return OpenCoreStream(*core_, client, stream);
  }
  void SetVolume(float volume) override {
    MidiOutDevice::SetVolume(volume);
    // Volume scales the base gain: 0.5 gives a gain of 0.1.
    fluid_synth_set_gain(synth_, kBaseGain * volume_);
  }

 private:
  void Send(uint32_t message, uint64_t) override {
    // The status byte is lowest, then the two data bytes: 0x643C90 is note on, channel 0, key 60,
    // velocity 100.
    int status = message & 0xFF, ch = status & 0x0F;
    int d1 = (message >> 8) & 0x7F, d2 = (message >> 16) & 0x7F;
    switch (status & 0xF0) {
      case 0x80: fluid_synth_noteoff(synth_, ch, d1); break;
      case 0x90:
        // By MIDI convention a note on with velocity 0 is a note off.
        if (d2)
          fluid_synth_noteon(synth_, ch, d1, d2);
        else
          fluid_synth_noteoff(synth_, ch, d1);
        break;
      case 0xA0: fluid_synth_key_pressure(synth_, ch, d1, d2); break;
      case 0xB0: fluid_synth_cc(synth_, ch, d1, d2); break;
      case 0xC0: fluid_synth_program_change(synth_, ch, d1); break;
      case 0xD0: fluid_synth_channel_pressure(synth_, ch, d1); break;
      // Two 7-bit halves make a 14-bit value, low half first: 0 and 64 give 8192, the centre.
      case 0xE0: fluid_synth_pitch_bend(synth_, ch, d1 | (d2 << 7)); break;
      default: break;  // system messages are not played
    }
  }
  void NotesOff(uint64_t) override {
    for (int ch = 0; ch < 16; ++ch) fluid_synth_all_notes_off(synth_, ch);
  }

  static constexpr float kBaseGain = 0.2f;  // the synthesiser's own default
  fluid_settings_t* settings_;
  fluid_synth_t* synth_;
  fluid_audio_driver_t* driver_;
  bool sdlAudio_;
  std::unique_ptr<DeviceCore> core_;
};

}  // namespace

// Tries the drivers in turn and returns the first that opens with the sound font loaded. On
// failure it returns null and, if why is given, a text listing what was tried.
std::unique_ptr<MidiOutDevice> CreateFluidSynthMidiOut(const FluidSynthOptions& options,
                                                        std::string* why) {
  auto fail = [why](const std::string& text) {
    if (why) *why = text;
    return nullptr;
  };
  if (!FileExists(options.soundFont)) return fail("no sound font " + options.soundFont);
  // Applies only when no driver was named; a caller that names one gets it tried even under the
  // dummy driver.
  if (options.audioDriver.empty() && SdlAudioIsDummy()) return fail("SDL audio driver is dummy");
  QuietFluidSynth();
  std::vector<std::string> drivers;
  if (options.audioDriver.empty())
    drivers = {"sdl2", "pulseaudio"};
  else
    drivers = {options.audioDriver};
  std::string tried;
  for (const std::string& name : drivers) {
    bool sdl = name == "sdl2";
    // SDL counts these calls, so a successful one is paired with SDL_QuitSubSystem, either in the
    // clean-up below or in the device's destructor.
    if (sdl && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      tried += " sdl2 (" + std::string(SDL_GetError()) + ")";
      continue;
    }
    fluid_settings_t* settings = new_fluid_settings();
    fluid_synth_t* synth = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    if (settings) {
      fluid_settings_setstr(settings, "audio.driver", name.c_str());
      if (!options.fileName.empty())
        fluid_settings_setstr(settings, "audio.file.name", options.fileName.c_str());
      synth = new_fluid_synth(settings);
    }
    // If the sound font does not load, driver stays null and the attempt ends in the clean-up
    // below.
    if (synth && fluid_synth_sfload(synth, options.soundFont.c_str(), 1) != FLUID_FAILED)
      driver = new_fluid_audio_driver(settings, synth);
    // From here the device object owns the settings, the synthesiser and the driver.
    if (driver) return std::make_unique<FluidSynthMidiOut>(settings, synth, driver, sdl);
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
    if (sdl) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    tried += " " + name;
  }
  return fail("no audio driver opened:" + tried);
}

namespace {
std::atomic<MidiOutDevice*> g_override{nullptr};
}

MidiOutDevice& DefaultMidiOut() {
  // Looked up on each call, so an override set later takes effect for the next caller, and
  // FluidSynth is not started while one is in place.
  if (MidiOutDevice* d = g_override.load()) return *d;
  static std::unique_ptr<MidiOutDevice> program = [] {
    std::string why;
    std::unique_ptr<MidiOutDevice> d = CreateFluidSynthMidiOut(FluidSynthOptions{}, &why);
    if (!d) {
      Diagnostic("MIDI output is silent: %s", why.c_str());
      // Runs on the system clock, so streams still advance and clients get their reports although
      // nothing is heard.
      d = std::make_unique<SilentMidiOut>(true);
    }
    return d;
  }();
  return *program;
}

// The device is not owned: it must outlive its use here. Null brings back the program's own
// device.
void SetDefaultMidiOut(MidiOutDevice* device) { g_override.store(device); }

}  // namespace plat
