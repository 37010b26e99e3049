/*
 * Drives MIDI streams through a silent device whose clock moves only when a test calls Advance, so
 * event times can be checked to the millisecond. A Block packs events into a buffer, the stream
 * plays it after Restart, and a Recorder collects the reports, which arrive on another thread.
 * TakePlayed empties the device's list of played messages, so each call shows what came since the
 * one before. The last test instead renders through FluidSynth in real time and looks for sound in
 * the resulting file.
 */
#include "platform/midi_out.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

using plat::MidiBuffer;
using plat::MidiStreamEvent;

constexpr uint32_t kNoteOn = 0x643C90;   // channel 0, key 60, velocity 100
// The status byte is the lowest one, and its low four bits are the channel, so OR-ing 0x01 into
// either constant moves the note to channel 1.
constexpr uint32_t kNoteOff = 0x003C80;

// A buffer block built from events.
struct Block {
  std::vector<uint8_t> bytes;
  MidiBuffer header;
  // extra adds zeroed bytes after the events, which a test can fill by hand. The header points
  // into bytes, so the vector must not be resized and the block must stay alive while its buffer
  // is queued.
  explicit Block(const std::vector<MidiStreamEvent>& events, size_t extra = 0) {
    bytes.resize(events.size() * sizeof(MidiStreamEvent) + extra);
    if (!events.empty()) std::memcpy(bytes.data(), events.data(), events.size() * sizeof(MidiStreamEvent));
    header.data = bytes.data();
    header.bufferLength = static_cast<uint32_t>(bytes.size());
    header.bytesRecorded = header.bufferLength;
  }
};

// Records the reports of a stream; optionally closes the stream from its
// first buffer report.
class Recorder : public plat::MidiStreamClient {
 public:
  void OnStreamDone(MidiBuffer* b) override {
    std::lock_guard<std::mutex> lk(m);
    done.push_back(b);
    threads.push_back(std::this_thread::get_id());
    if (closeOnDone && stream) {
      // Closes the stream from inside its own report, on the reporting thread. A Close that waited
      // for running reports to end would hang here.
      closeResult = stream->Close();
    }
  }
  void OnStreamPosition(MidiBuffer* b, const uint8_t* event) override {
    std::lock_guard<std::mutex> lk(m);
    // Keeps the event's byte offset within its buffer, which a test can compare with the layout it
    // built. The header's offset must name the same event during the report.
    positions.push_back(event - b->data);
    EXPECT_EQ(event, b->data + b->offset);
  }
  std::mutex m;
  std::vector<MidiBuffer*> done;
  std::vector<std::thread::id> threads;
  std::vector<long> positions;
  bool closeOnDone = false;
  int closeResult = -1;
  plat::MidiStream* stream = nullptr;
};

std::vector<uint32_t> Messages(const std::vector<plat::SilentMidiOut::Played>& played) {
  std::vector<uint32_t> out;
  for (auto& p : played) out.push_back(p.message);
  return out;
}

// Only the played notes and controllers, without the notes-off of stops.
std::vector<plat::SilentMidiOut::Played> Notes(const std::vector<plat::SilentMidiOut::Played>& played) {
  std::vector<plat::SilentMidiOut::Played> out;
  // Drops controller 123, all notes off, on whichever channel the message has. The mask ignores
  // the value byte: 0x007BB3 is dropped, while 0x643C90 gives 0x3C90 and stays.
  for (auto& p : played)
    if ((p.message & 0xFFFF) != ((123u << 8) | (0xB0 | (p.message & 0x0F)))) out.push_back(p);
  return out;
}

class SilentStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(device.OpenStream(&client, &stream), plat::kMidiOk);
    client.stream = stream.get();
    ASSERT_EQ(stream->SetTimeDivision(480), plat::kMidiOk);
  }
  void TearDown() override {
    // A test may have closed the stream already, in which case this call just returns an error
    // that is ignored. A test that reset the pointer is covered by the check.
    if (stream) stream->Close();
  }
  plat::SilentMidiOut device;
  Recorder client;
  std::unique_ptr<plat::MidiStream> stream;
};

TEST_F(SilentStreamTest, PlaysEventsAtTheirTicksAndHandsBuffersBackInOrder) {
  // 480 ticks a quarter at 500000 us a quarter: one tick lasts 1041.67 us.
  Block a({{0, 0, kNoteOn}, {480, 0, kNoteOff}});
  // Ticks count from the event before, across buffers too: 240 ticks after the last event of a are
  // 250 ms, so both events fall at 600 + 250 = 850.
  Block b({{240, 0, kNoteOn | 0x01}, {0, 0, kNoteOff | 0x01}});
  ASSERT_EQ(stream->Out(&a.header), plat::kMidiOk);
  ASSERT_EQ(stream->Out(&b.header), plat::kMidiOk);
  EXPECT_EQ(stream->Out(&a.header), plat::kMidiErrStillPlaying);

  device.Advance(100);  // a new stream is paused
  EXPECT_TRUE(device.TakePlayed().empty());
  ASSERT_EQ(stream->Restart(), plat::kMidiOk);
  // Playing began at 100 ms and 480 ticks last 500 ms, so the note-off is due at 600. This stops
  // at 599, one millisecond short.
  device.Advance(499);
  auto played = device.TakePlayed();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].message, kNoteOn);
  EXPECT_EQ(played[0].timeMs, 100u);
  EXPECT_TRUE(client.done.empty());

  device.Advance(1);
  played = device.TakePlayed();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].timeMs, 600u);
  ASSERT_EQ(client.done.size(), 1u);
  EXPECT_EQ(client.done[0], &a.header);
  EXPECT_TRUE(a.header.flags & plat::kMidiBufferDone);
  // Reports come from a thread other than the one that calls Advance, so a client has to lock what
  // it shares.
  EXPECT_NE(client.threads[0], std::this_thread::get_id());

  device.Advance(250);
  played = device.TakePlayed();
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].timeMs, 850u);
  EXPECT_EQ(played[1].timeMs, 850u);
  ASSERT_EQ(client.done.size(), 2u);
  EXPECT_EQ(client.done[1], &b.header);
}

TEST_F(SilentStreamTest, TempoEventsAndSmpteDivisionSetTheTickLength) {
  // At 250000 us a quarter, 480 ticks last 250 ms instead of 500, so the note is due exactly on
  // the second Advance.
  Block a({{0, 0, plat::kMidiEventTempo | 250000}, {480, 0, kNoteOn}});
  stream->Out(&a.header);
  stream->Restart();
  device.Advance(249);
  EXPECT_TRUE(Notes(device.TakePlayed()).empty());
  device.Advance(1);
  EXPECT_EQ(Notes(device.TakePlayed()).size(), 1u);

  // 25 frames of 40 ticks: a tick is a millisecond, whatever the tempo.
  ASSERT_EQ(stream->SetTimeDivision(0x8000u | (static_cast<uint32_t>(static_cast<uint8_t>(-25)) << 8) | 40),
            plat::kMidiOk);
  // The division is 0xE728: the high byte 0xE7 is -25 and the low byte is 40, giving 1000 ticks a
  // second. If the tempo event still counted, 30 ticks would not last 30 ms.
  Block b({{0, 0, plat::kMidiEventTempo | 100000}, {30, 0, kNoteOff}});
  stream->Out(&b.header);
  device.Advance(29);
  EXPECT_TRUE(Notes(device.TakePlayed()).empty());
  device.Advance(1);
  EXPECT_EQ(Notes(device.TakePlayed()).size(), 1u);

  EXPECT_EQ(stream->SetTimeDivision(0), plat::kMidiErrInvalidParam);
  // 0xE9 is -23 as a signed byte, and that frame rate is refused.
  EXPECT_EQ(stream->SetTimeDivision(0x8000u | (0xE9u << 8) | 40), plat::kMidiErrInvalidParam);  // 23 fps
}

TEST_F(SilentStreamTest, PauseHoldsTheClockAndStopHandsEverythingBack) {
  Block a({{0, 0, kNoteOn}, {480, 0, kNoteOff}});
  stream->Out(&a.header);
  stream->Restart();
  device.Advance(200);
  stream->Pause();
  device.TakePlayed();
  device.Advance(1000);
  EXPECT_TRUE(device.TakePlayed().empty());
  stream->Restart();
  // 200 of the 500 ms passed before the pause and the paused 1000 do not count, so the note-off is
  // still 300 ms away.
  device.Advance(299);
  EXPECT_TRUE(client.done.empty());
  device.Advance(1);
  EXPECT_EQ(client.done.size(), 1u);

  // Stop hands back the queued buffers in their order, marked done.
  Block c({{100000, 0, kNoteOn}});
  Block d({{0, 0, kNoteOn}});
  stream->Out(&c.header);
  stream->Out(&d.header);
  device.Advance(5);
  ASSERT_EQ(stream->Stop(), plat::kMidiOk);
  // Stop's reports are delivered on the other thread, so they are flushed before the list is
  // compared. The list still starts with a, which finished earlier.
  device.Flush();
  EXPECT_EQ(client.done, (std::vector<MidiBuffer*>{&a.header, &c.header, &d.header}));
  EXPECT_TRUE(d.header.flags & plat::kMidiBufferDone);
  EXPECT_FALSE(d.header.flags & plat::kMidiBufferQueued);

  // The stream stays stopped until Restart.
  Block e({{0, 0, kNoteOn}});
  stream->Out(&e.header);
  // Throws away what was recorded up to here, including notes-off from Stop, so the empty list
  // below speaks only of e.
  device.TakePlayed();
  device.Advance(10);
  EXPECT_TRUE(device.TakePlayed().empty());
  stream->Restart();
  device.Advance(1);
  EXPECT_EQ(Notes(device.TakePlayed()).size(), 1u);
}

TEST_F(SilentStreamTest, ReportsCallbackEventsAndSkipsLongEvents) {
  // A long event (8 parameter bytes) between two short ones.
  std::vector<MidiStreamEvent> events = {{0, 0, 0x7F07B0u | plat::kMidiEventCallback},
                                         {0, 0, plat::kMidiEventLong | plat::kMidiEventNop | 8}};
  // The extra room holds the 8 parameter bytes and one more event. With 12 bytes an event, the
  // last one starts at 2 * 12 + 8 = 32, the second position expected below.
  Block a(events, 8 + sizeof(MidiStreamEvent));
  MidiStreamEvent last{0, 0, 0x4007B1u | plat::kMidiEventCallback};
  std::memcpy(a.bytes.data() + 2 * sizeof(MidiStreamEvent) + 8, &last, sizeof last);
  stream->Out(&a.header);
  stream->Restart();
  device.Advance(1);
  EXPECT_EQ(client.positions, (std::vector<long>{0, 32}));
  // The messages are recorded without the callback flag, and the long event adds none. Reading its
  // parameters as events would spoil both lists.
  EXPECT_EQ(Messages(Notes(device.TakePlayed())), (std::vector<uint32_t>{0x7F07B0u, 0x4007B1u}));
  EXPECT_EQ(client.done.size(), 1u);
}

TEST_F(SilentStreamTest, CloseFromItsOwnReportEndsTheReports) {
  client.closeOnDone = true;
  Block a({{0, 0, kNoteOn}});
  Block b({{0, 0, kNoteOff}});
  stream->Out(&a.header);
  stream->Out(&b.header);
  stream->Restart();
  device.Advance(5);
  EXPECT_EQ(client.closeResult, plat::kMidiOk);
  // Both buffers are due at once, but the report of a closes the stream, so b is never reported.
  EXPECT_EQ(client.done.size(), 1u);
  EXPECT_EQ(device.OpenStreamCount(), 0);
  EXPECT_EQ(stream->Out(&a.header), plat::kMidiErrInvalidHandle);
  // The object stays usable after Close, only answering with an error, until it is destroyed here.
  stream.reset();
}

TEST_F(SilentStreamTest, CloseDropsQueuedBuffersWithoutReports) {
  Block a({{0, 0, kNoteOn}, {100000, 0, kNoteOff}});
  stream->Out(&a.header);
  stream->Restart();
  device.Advance(5);
  EXPECT_EQ(stream->Close(), plat::kMidiOk);
  // The note-off is still far away, so the buffer was queued when the stream closed. Close clears
  // the mark without a report, so a caller must not wait for one to reclaim its buffers.
  EXPECT_FALSE(a.header.flags & plat::kMidiBufferQueued);
  device.Advance(5);
  EXPECT_TRUE(client.done.empty());
  EXPECT_EQ(stream->Close(), plat::kMidiErrInvalidHandle);
}

TEST(MidiOutTest, RefusesBadBuffers) {
  plat::SilentMidiOut device;
  Recorder client;
  std::unique_ptr<plat::MidiStream> stream;
  ASSERT_EQ(device.OpenStream(&client, &stream), plat::kMidiOk);
  EXPECT_EQ(device.OpenStreamCount(), 1);
  EXPECT_EQ(stream->Out(nullptr), plat::kMidiErrInvalidParam);
  Block a({{0, 0, kNoteOn}});
  // Claims one byte more than the buffer holds, which Out must refuse before anything is read past
  // the end.
  a.header.bytesRecorded = a.header.bufferLength + 1;
  EXPECT_EQ(stream->Out(&a.header), plat::kMidiErrInvalidParam);
  // A record cut short at the end of a buffer is not played.
  a.header.bytesRecorded = 8;
  EXPECT_EQ(stream->Out(&a.header), plat::kMidiOk);
  stream->Restart();
  device.Advance(2);
  EXPECT_TRUE(device.TakePlayed().empty());
  // Eight bytes are less than one 12-byte event, so nothing is played, yet the buffer is accepted
  // and handed back like any other.
  EXPECT_EQ(client.done.size(), 1u);
  EXPECT_EQ(device.OpenStream(nullptr, &stream), plat::kMidiErrInvalidParam);
}

TEST(MidiOutTest, DefaultDeviceIsSilentUnderTheDummyAudioDriver) {
  ASSERT_STREQ(std::getenv("SDL_AUDIODRIVER"), "dummy");
  EXPECT_STREQ(plat::DefaultMidiOut().Name(), "silent");
  plat::SilentMidiOut mine;
  plat::SetDefaultMidiOut(&mine);
  EXPECT_EQ(&plat::DefaultMidiOut(), &mine);
  // mine is a local object, so the default must stop referring to it before the test ends.
  plat::SetDefaultMidiOut(nullptr);
  std::string why;
  EXPECT_EQ(plat::CreateFluidSynthMidiOut({}, &why), nullptr);
  EXPECT_NE(why.find("dummy"), std::string::npos);
  plat::FluidSynthOptions noFont;
  noFont.soundFont = "/nonexistent/font.sf2";
  EXPECT_EQ(plat::CreateFluidSynthMidiOut(noFont, &why), nullptr);
  EXPECT_NE(why.find("sound font"), std::string::npos);
}

// FluidSynth renders a stream into a raw sample file.
TEST(MidiOutTest, FluidSynthRendersNotesThroughItsFileDriver) {
  if (!plat::FileExists(plat::kDefaultSoundFont)) GTEST_SKIP() << "no sound font";
  std::string dir = testenv::MakeTempDir("midi");
  std::string file = dir + "/render.raw";
  plat::FluidSynthOptions options;
  options.audioDriver = "file";
  options.fileName = file;
  std::string why;
  auto device = plat::CreateFluidSynthMidiOut(options, &why);
  ASSERT_NE(device, nullptr) << why;
  EXPECT_STREQ(device->Name(), "fluidsynth");
  Recorder client;
  std::unique_ptr<plat::MidiStream> stream;
  ASSERT_EQ(device->OpenStream(&client, &stream), plat::kMidiOk);
  stream->SetTimeDivision(480);
  // Selects program 0, then plays key 60 at velocity 127. At 480 ticks a quarter and the default
  // 500000 us, 96 ticks are 96 / 480 * 500 = 100 ms.
  Block a({{0, 0, 0x00C0}, {0, 0, 0x7F3C90}, {96, 0, 0x003C80}});  // 100 ms of piano
  stream->Out(&a.header);
  stream->Restart();
  // Up to 20 s: the synthesiser shares the machine with other tests.
  for (int i = 0; i < 2000; ++i) {
    {
      std::lock_guard<std::mutex> lk(client.m);
      if (!client.done.empty()) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The buffer is done as soon as its last event is played, so this leaves time for more of the
  // sound to reach the file.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  {
    std::lock_guard<std::mutex> lk(client.m);
    ASSERT_EQ(client.done.size(), 1u);
  }
  stream->Close();
  // The device is destroyed before the file is read, so the synthesiser no longer writes to it.
  device.reset();
  std::string raw = testenv::ReadFile(file);
  ASSERT_GT(raw.size(), 1000u);
  size_t loud = 0;
  // Reads the file as 16-bit samples. The bound skips an odd last byte, and memcpy avoids relying
  // on the string's alignment.
  for (size_t i = 0; i + 1 < raw.size(); i += 2) {
    int16_t s;
    std::memcpy(&s, raw.data() + i, 2);
    if (s > 1000 || s < -1000) ++loud;
  }
  // Silence would also give a file of good size, so more than 100 samples must stand clearly above
  // the noise level.
  EXPECT_GT(loud, 100u);
}

}  // namespace
