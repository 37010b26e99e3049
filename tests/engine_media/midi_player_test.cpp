/*
 * Builds Standard MIDI Files in memory, loads them into a MIDI player and checks first the stream
 * events it writes, then what a silent device plays. Track collects event bytes, Smf adds the
 * headers, and Load converts the start of the song into two buffers that Events reads back.
 * Playback moves on when a test calls Advance, so the expected times are exact sums; real time is
 * measured just to show that a stop did not wait. Tests declare the device before the player,
 * because the player's destructor still closes its stream on it.
 */
#include "engine/media/midi_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using plat::MidiStreamEvent;

// ---- Standard MIDI Files built byte by byte ----

void PutVarLen(Bytes& out, uint32_t v) {
  // Five bytes hold any 32-bit value in groups of 7 bits.
  uint8_t tmp[5];
  int n = 0;
  // The lowest group is stored first and without the continuation bit, then the bytes go out in
  // reverse. For 480 that stores 60 and 83, and writes 83 60.
  tmp[n++] = v & 0x7F;
  while (v >>= 7) tmp[n++] = 0x80 | (v & 0x7F);
  while (n) out.push_back(tmp[--n]);
}

// Writes the low bytes of v, highest first: 480 in two bytes is 01 E0. Higher bytes that do not
// fit are dropped, and bytes must not exceed 4, the width of v.
void PutBe(Bytes& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The body of one track chunk, without its header. Nothing is checked, so tests can leave out
// status bytes or write broken events. The methods return a reference to a Track that is often a
// temporary, so callers copy it before the full expression ends.
struct Track {
  Bytes bytes;
  // One event: its delta time, then its bytes as they stand in the file.
  Track& Ev(uint32_t delta, std::initializer_list<uint8_t> b) {
    PutVarLen(bytes, delta);
    bytes.insert(bytes.end(), b);
    return *this;
  }
  // The tempo takes three bytes, so us must stay below 2^24: 500000 is written as 07 A1 20.
  Track& Tempo(uint32_t delta, uint32_t us) {
    return Ev(delta, {0xFF, 0x51, 0x03, uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)});
  }
  // The delta before the end of track adds no playing time in the player: SmallSong ends with its
  // last real event, not 480 ticks later.
  Track& End(uint32_t delta = 0) { return Ev(delta, {0xFF, 0x2F, 0x00}); }
};

// Chunk lengths and the track count are taken from the tracks themselves, so they agree with the
// data. Files with wrong lengths or counts are made with Header and WithTrack instead.
Bytes Smf(uint16_t format, uint16_t division, const std::vector<Track>& tracks) {
  Bytes out = {'M', 'T', 'h', 'd'};
  PutBe(out, 6, 4);
  PutBe(out, format, 2);
  PutBe(out, static_cast<uint32_t>(tracks.size()), 2);
  PutBe(out, division, 2);
  for (const Track& t : tracks) {
    out.insert(out.end(), {'M', 'T', 'r', 'k'});
    PutBe(out, static_cast<uint32_t>(t.bytes.size()), 4);
    out.insert(out.end(), t.bytes.begin(), t.bytes.end());
  }
  return out;
}

// These flags are combined with the event word. Below them lies either the tempo in microseconds
// or a short message with its status in the lowest byte: 90 3C 64 becomes 0x643C90.
constexpr uint32_t kTempo = plat::kMidiEventTempo;
constexpr uint32_t kCallback = plat::kMidiEventCallback;

// Reads as far as bytesRecorded, not the buffer's full length, at 12 bytes an event. An empty
// buffer gives an empty vector and skips the copy, whose pointer could be null.
std::vector<MidiStreamEvent> Events(const StreamBuffer& b) {
  std::vector<MidiStreamEvent> out(b.header.bytesRecorded / sizeof(MidiStreamEvent));
  if (!out.empty()) std::memcpy(out.data(), b.header.data, out.size() * sizeof(MidiStreamEvent));
  return out;
}

// The callbacks and the tests take the same mutex around the two lists. The alive flag is read
// without it, so a test sets it before the player is loaded.
class NotifyRecorder : public MidiNotifyTarget {
 public:
  void Post(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    std::lock_guard<std::mutex> lk(m);
    posts.push_back({message, wParam, lParam});
  }
  void OnSongEnded(MidiPlayer* player) override {
    std::lock_guard<std::mutex> lk(m);
    ended.push_back(player);
  }
  bool IsAlive() override { return alive; }
  struct Posted {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
  };
  std::mutex m;
  std::vector<Posted> posts;
  std::vector<MidiPlayer*> ended;
  bool alive = true;
};

// The player with its conversion in view and its error reports recorded.
class TestPlayer : public MidiPlayer {
 public:
  using MidiPlayer::Buffers;
  using MidiPlayer::BufferTicks;
  using MidiPlayer::MidiPlayer;
  using MidiPlayer::Tempo;
  std::vector<std::string> convertErrors;
  std::vector<int> errors;

 protected:
  // The text is copied into a string, so it need not outlive the call.
  void OnConvertError(int track, const char* text) override { convertErrors.push_back(text); }
  void OnError(int code) override { errors.push_back(code); }
};

// The song most tests play: 480 ticks a quarter, 500000 us a quarter, so
// 480 ticks last 500 ms.
Bytes SmallSong() {
  // The third note event leaves out its status byte and has velocity 0, which ends the note. The
  // event after it sets controller 7, the volume, of channel 3 to 64.
  return Smf(0, 480,
             {Track()
                  .Tempo(0, 500000)
                  .Ev(0, {0xC0, 0x05})
                  .Ev(0, {0x90, 0x3C, 0x64})
                  .Ev(480, {0x3C, 0x00})  // running status
                  .Ev(0, {0xB3, 0x07, 0x40})
                  .End(480)});
}

// Tempo 500000 (bufferTicks 57 at 480 ticks a quarter), then four notes
// 100 ticks apart.
Track FourSteps() {
  // No end of track is written here, so that callers can add more events before they close it.
  return Track()
      .Tempo(0, 500000)
      .Ev(0, {0x90, 0x3C, 0x64})
      .Ev(100, {0x90, 0x3D, 0x64})
      .Ev(100, {0x90, 0x3E, 0x64})
      .Ev(100, {0x90, 0x3F, 0x64});
}

// ---- parsing and conversion ----

TEST(MidiPlayerConvertTest, SmallSongFillsTheFirstBufferExactly) {
  plat::SilentMidiOut device;
  TestPlayer player(&device);
  ASSERT_TRUE(player.Load(SmallSong()));
  EXPECT_EQ(player.Format(), 0u);
  EXPECT_EQ(player.TrackCount(), 1u);
  EXPECT_EQ(player.Division(), 480u);
  EXPECT_EQ(player.Tempo(), 500000u);
  // The exact quotient is 57.6; the fraction is dropped.
  EXPECT_EQ(player.BufferTicks(), 57u);  // 480 * 60000 / 500000
  EXPECT_EQ(player.TempoPercent(), 100);
  const auto& b = player.Buffers();
  EXPECT_EQ(b[0].header.bufferLength, 1024u);
  // Load has already converted the song, so the buffers can be read before any playing. The
  // omitted status byte is filled in again (0x003C90), the volume event carries the callback flag,
  // and the end of track produces no event.
  EXPECT_EQ(Events(b[0]), (std::vector<MidiStreamEvent>{{0, 0, 500000 | kTempo},
                                                          {0, 0, 0x05C0},
                                                          {0, 0, 0x643C90},
                                                          {480, 0, 0x003C90},
                                                          {0, 0, 0x4007B3 | kCallback}}));
  // Everything fitted into the first buffer; the second is queued empty.
  EXPECT_EQ(b[1].header.bytesRecorded, 0u);
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_FALSE(player.Load(SmallSong()));  // one file per player
}

TEST(MidiPlayerConvertTest, FormatOneTracksMergeInTimeOrderAndTrackOrderOnTies) {
  plat::SilentMidiOut device;
  TestPlayer player(&device);
  Bytes song = Smf(1, 96,
                   {Track().Tempo(0, 600000).End(),
                    Track().Ev(0, {0x90, 0x40, 0x50}).Ev(96, {0x80, 0x40, 0x00}).End(),
                    Track().Ev(0, {0x91, 0x43, 0x50}).Ev(48, {0x81, 0x43, 0x00}).Ev(48, {0x91, 0x44, 0x50}).End()});
  ASSERT_TRUE(player.Load(song));
  EXPECT_EQ(player.Format(), 1u);
  EXPECT_EQ(player.TrackCount(), 3u);
  // By the same formula the span is 9 ticks here (96 * 60000 / 600000 = 9.6), so the events can be
  // split over both buffers. Joining them keeps the test to the order alone.
  auto all = Events(player.Buffers()[0]);
  auto more = Events(player.Buffers()[1]);
  all.insert(all.end(), more.begin(), more.end());
  // The events lie at ticks 0, 0, 0, 48, 96 and 96, which gives these deltas. At tick 96 the note
  // off of the second track comes before the note on of the third.
  EXPECT_EQ(all, (std::vector<MidiStreamEvent>{{0, 0, 600000 | kTempo},
                                               {0, 0, 0x504090},
                                               {0, 0, 0x504391},
                                               {48, 0, 0x004381},
                                               {48, 0, 0x004080},
                                               {0, 0, 0x504491}}));
}

TEST(MidiPlayerConvertTest, SkippedEventsKeepTheirDeltaTimes) {
  plat::SilentMidiOut device;
  TestPlayer player(&device);
  Bytes song = Smf(0, 480,
                   {Track()
                        .Ev(0, {0x90, 0x3C, 0x64})
                        .Ev(100, {0xFF, 0x01, 0x02, 'h', 'i'})      // text
                        .Ev(50, {0xF0, 0x03, 0x7E, 0x7F, 0xF7})     // system exclusive
                        .Ev(25, {0xFF, 0x51, 0x02, 0x07, 0xA1})     // tempo too short: skipped
                        .Ev(25, {0x80, 0x3C, 0x00})
                        .End()});
  ASSERT_TRUE(player.Load(song));
  // The deltas of the three skipped events are carried over to the next one written: 100 + 50 + 25
  // + 25 = 200. Without that, the note would end too early.
  EXPECT_EQ(Events(player.Buffers()[0]),
            (std::vector<MidiStreamEvent>{{0, 0, 0x643C90}, {200, 0, 0x003C80}}));
  // The short tempo event was not applied, and no other one sets a tempo.
  EXPECT_EQ(player.Tempo(), 0u);
}

TEST(MidiPlayerConvertTest, BufferClosesAfterItsTickSpan) {
  plat::SilentMidiOut device;
  TestPlayer player(&device);
  // bufferTicks 57: the first event past the span is still written and marks
  // the buffer; the next one opens the second buffer.
  Bytes song = Smf(0, 480,
                   {FourSteps().End()});
  ASSERT_TRUE(player.Load(song));
  EXPECT_EQ(Events(player.Buffers()[0]), (std::vector<MidiStreamEvent>{{0, 0, 500000 | kTempo},
                                                                         {0, 0, 0x643C90},
                                                                         {100, 0, 0x643D90},
                                                                         {100, 0, 0x643E90}}));
  // The first buffer took ticks 0, 100 and 200. The delta of tick 300 still counts from tick 200,
  // across the change of buffer.
  EXPECT_EQ(Events(player.Buffers()[1]), (std::vector<MidiStreamEvent>{{100, 0, 0x643F90}}));
}

TEST(MidiPlayerConvertTest, TempoEventThatDoesNotFitOpensTheNextBuffer) {
  plat::SilentMidiOut device;
  TestPlayer player(&device);
  Track t;
  for (int i = 0; i < 85; ++i) t.Ev(0, {0x90, uint8_t(i), 0x40});  // 85 x 12 = 1020 bytes
  t.Tempo(0, 600000).Ev(10, {0x80, 0x00, 0x00}).End();
  ASSERT_TRUE(player.Load(Smf(0, 480, {t})));
  // 4 of the 1024 bytes are left, too few for a 12-byte event, so the tempo moves whole to the
  // second buffer.
  EXPECT_EQ(player.Buffers()[0].header.bytesRecorded, 1020u);
  EXPECT_EQ(Events(player.Buffers()[1]),
            (std::vector<MidiStreamEvent>{{0, 0, 600000 | kTempo}, {10, 0, 0x000080}}));
}

// ---- malformed files ----

struct BadFile {
  const char* name;
  Bytes bytes;
  const char* convertError;  // the text reported, or null
};

// A format 0 header alone. The track count is written as given, whatever chunks follow, which is
// how a file with too few chunks is made.
Bytes Header(uint16_t tracks, uint16_t division = 480) {
  Bytes out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0};
  PutBe(out, tracks, 2);
  PutBe(out, division, 2);
  return out;
}

// Appends a chunk to a copy of head, so calls can be nested for several tracks. lengthAdjust
// changes the length field and not the body: with 1, the chunk claims one byte more than it has.
Bytes WithTrack(Bytes head, const Bytes& body, int lengthAdjust = 0) {
  head.insert(head.end(), {'M', 'T', 'r', 'k'});
  PutBe(head, static_cast<uint32_t>(body.size() + lengthAdjust), 4);
  head.insert(head.end(), body.begin(), body.end());
  return head;
}

const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

std::vector<BadFile> BadFiles() {
  Bytes longHeader = {'M', 'T', 'h', 'd', 0, 0, 0, 7, 0, 0, 0, 1, 1, 0xE0, 0};
  Bytes wrongChunk = WithTrack(Header(1), kEnd);
  // The header takes 14 bytes, so index 17 is the k of the chunk name, which becomes MTrX.
  wrongChunk[14 + 3] = 'X';
  // Broken headers, chunks and delta times are refused without a text, while running status, meta
  // and system exclusive faults report one. A length fault claims more than is there: the meta
  // event with length 0x10 announces 16 bytes and has one.
  return {
      {"empty", {}, nullptr},
      {"short header", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}, nullptr},
      {"no MThd", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 0, 1, 0xE0}, nullptr},
      {"header length 7", longHeader, nullptr},
      {"chunk not MTrk", wrongChunk, nullptr},
      {"fewer chunks than tracks", WithTrack(Header(2), kEnd), nullptr},
      {"track header cut", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0, 'M', 'T', 'r'}, nullptr},
      {"track length past the end", WithTrack(Header(1), kEnd, 1), nullptr},
      {"track length huge", WithTrack(Header(1), kEnd, 0x7FFFFFF0), nullptr},
      {"first delta over four bytes", WithTrack(Header(1), {0x81, 0x81, 0x81, 0x81, 0x01, 0xFF, 0x2F, 0x00}),
       nullptr},
      {"first delta cut", WithTrack(Header(1), {0x81}), nullptr},
      {"running status at track start", WithTrack(Header(1), {0x00, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00}),
       "Reference to missing running status."},
      {"meta length past the end", WithTrack(Header(1), {0x00, 0xFF, 0x01, 0x10, 'a'}), "Meta event truncated"},
      {"meta length cut", WithTrack(Header(1), {0x00, 0xFF, 0x01, 0x80}), "Meta event truncated (length)"},
      {"meta type missing", WithTrack(Header(1), {0x00, 0xFF}), "Meta event truncated (length)"},
      {"sysex length past the end", WithTrack(Header(1), {0x00, 0xF0, 0x20, 0x01, 0x02}), "SysEx event truncated"},
      {"sysex length over four bytes", WithTrack(Header(1), {0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
       "SysEx event truncated (length)"},
      {"undefined status byte", WithTrack(Header(1), {0x00, 0xF4, 0x00, 0xFF, 0x2F, 0x00}), nullptr},
      {"data ends without end of track", WithTrack(Header(1), {0x00, 0x90, 0x3C, 0x40}), nullptr},
      {"next delta over four bytes", WithTrack(Header(1), {0x00, 0x90, 0x3C, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
       nullptr},
      {"division 0", WithTrack(Header(1, 0), kEnd), nullptr},
  };
}

TEST(MidiPlayerMalformedTest, RefusesEachBadFileCleanly) {
  plat::SilentMidiOut device;
  for (const BadFile& bad : BadFiles()) {
    SCOPED_TRACE(bad.name);
    // A new player for each file, since a player takes just one file and its recorded errors must
    // start empty.
    TestPlayer player(&device);
    // An exactly sized block, so that a read past its end is caught by the
    // address sanitizer.
    std::vector<uint8_t> bytes(bad.bytes);
    bytes.shrink_to_fit();
    EXPECT_FALSE(player.Load(std::move(bytes)));
    if (bad.convertError) {
      // Exactly one report is expected: the conversion must stop at the first fault.
      EXPECT_EQ(player.convertErrors, std::vector<std::string>{bad.convertError});
    } else {
      EXPECT_TRUE(player.convertErrors.empty());
    }
    EXPECT_FALSE(player.Play(false));
    EXPECT_FALSE(player.IsPlaying());
  }
}

TEST(MidiPlayerMalformedTest, EmptyTracksAndEmptyMetaAreFine) {
  plat::SilentMidiOut device;
  TestPlayer player(&device);
  // The inner call makes the first track, with length 0 and not even an end of track. A track that
  // has data must end properly, as the malformed cases show.
  Bytes file = WithTrack(WithTrack(Header(2), {}), {0x00, 0xFF, 0x01, 0x00, 0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00});
  ASSERT_TRUE(player.Load(file));
  EXPECT_EQ(Events(player.Buffers()[0]), (std::vector<MidiStreamEvent>{{0, 0, 0x403C90}}));
}

// ---- playing on the silent device ----

std::vector<plat::SilentMidiOut::Played> Notes(plat::SilentMidiOut& device) {
  // Taking the played messages empties the device's list, so tests also call this to discard what
  // came before. Controller 123, all notes off, is left out. Just the second byte is compared, so
  // a song checked this way must not use note 123.
  std::vector<plat::SilentMidiOut::Played> out;
  for (auto& p : device.TakePlayed())
    if ((p.message & 0xFF00) != (123u << 8)) out.push_back(p);
  return out;
}

std::vector<uint64_t> Times(const std::vector<plat::SilentMidiOut::Played>& played) {
  std::vector<uint64_t> out;
  for (auto& p : played) out.push_back(p.timeMs);
  return out;
}

class MidiPlayTest : public ::testing::Test {
 protected:
  // A stop that waits for the buffers: quicker than the stop's own time-out
  // (nothing was waited out), and the player is stopped, ready to play
  // again, with its stream open.
  void ExpectStoppedAndRewound(TestPlayer& player) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(player.Stop(true));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(MidiPlayer::kStopWaitMs));
    EXPECT_FALSE(player.IsPlaying());
    // kStatePlaying is also the state of a prepared player at rest, so IsPlaying is what tells
    // whether it runs.
    EXPECT_EQ(player.State(), MidiPlayer::kStatePlaying);
    EXPECT_EQ(device.OpenStreamCount(), 1);
  }

  plat::SilentMidiOut device;
  NotifyRecorder notify;
};

TEST_F(MidiPlayTest, PlaysInTimeEndsAndNotifiesOnce) {
  TestPlayer player(&device);
  ASSERT_TRUE(player.Load(SmallSong(), &notify));
  device.Advance(50);
  EXPECT_TRUE(Notes(device).empty());  // loaded paused
  ASSERT_TRUE(player.Play(false));
  EXPECT_TRUE(player.IsPlaying());
  device.Advance(600);
  // Program change and note at 50 ms, the running-status note off and the
  // volume 500 ms later.
  auto played = Notes(device);
  // Five stream events make four messages, because the tempo event sets the timing and is not
  // played as a message.
  ASSERT_EQ(played.size(), 4u);
  EXPECT_EQ(Times(played), (std::vector<uint64_t>{50, 50, 550, 550}));
  EXPECT_EQ(played[3].message, 0x4007B3u);
  EXPECT_EQ(player.ChannelVolume(3), 50);  // 64 * 100 / 127
  {
    // The inner block releases the lock before the next Advance. The recorder's callbacks take the
    // same mutex and would block if the test still held it.
    std::lock_guard<std::mutex> lk(notify.m);
    ASSERT_EQ(notify.posts.size(), 1u);
    EXPECT_EQ(notify.posts[0].message, kMidiVolumeMessage);
    EXPECT_EQ(notify.posts[0].wParam, reinterpret_cast<uintptr_t>(&player));
    // The notice packs the volume in percent into the high half and the channel into the low half.
    EXPECT_EQ(notify.posts[0].lParam, (50 << 16) | 3);
    // The last event has played: both buffers are back and the song is over.
    EXPECT_EQ(notify.ended, std::vector<MidiPlayer*>{&player});
  }
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(player.State(), MidiPlayer::kStatePlaying);
  EXPECT_EQ(device.OpenStreamCount(), 1);  // prepared again for the next play

  // The next play starts from the beginning of the song.
  ASSERT_TRUE(player.Play(false));
  device.Advance(600);
  // Device time runs on from 650, so the second play has the times of the first one moved by 600
  // ms.
  EXPECT_EQ(Times(Notes(device)), (std::vector<uint64_t>{650, 650, 1150, 1150}));
  EXPECT_FALSE(player.IsPlaying());
  std::lock_guard<std::mutex> lk(notify.m);
  EXPECT_EQ(notify.ended.size(), 2u);
}

TEST_F(MidiPlayTest, VolumeNoticesNeedALiveTarget) {
  TestPlayer player(&device);
  notify.alive = false;
  Bytes song = Smf(0, 480, {Track().Ev(0, {0xB3, 0x07, 0x7F}).Ev(0, {0xB1, 0x07, 0x00}).End(10)});
  ASSERT_TRUE(player.Load(song, &notify));
  player.Play(false);
  device.Advance(20);
  // The volumes are followed even though no notice is posted. Channel 0 got no event and shows the
  // initial 100.
  EXPECT_EQ(player.ChannelVolume(3), 100);
  EXPECT_EQ(player.ChannelVolume(1), 0);
  EXPECT_EQ(player.ChannelVolume(0), 100);
  std::lock_guard<std::mutex> lk(notify.m);
  EXPECT_TRUE(notify.posts.empty());
}

TEST_F(MidiPlayTest, TempoEventsScaleTheTiming) {
  TestPlayer player(&device);
  Bytes song = Smf(0, 480,
                   {Track()
                        .Tempo(0, 250000)
                        .Ev(0, {0x90, 0x3C, 0x64})
                        .Ev(480, {0x80, 0x3C, 0x00})  // 250 ms
                        .Tempo(0, 1000000)
                        .Ev(480, {0x90, 0x3C, 0x64})  // 1000 ms more
                        .End(480)});
  ASSERT_TRUE(player.Load(song));
  player.Play(false);
  device.Advance(1300);
  // The second tempo event stands at the tick of the note off, so it applies to the 480 ticks
  // after it: 250 + 1000 = 1250.
  EXPECT_EQ(Times(Notes(device)), (std::vector<uint64_t>{0, 250, 1250}));
}

// A song long enough to need refills: one note every 100 ms for 3 seconds.
Bytes LongSong() {
  Track t;
  t.Tempo(0, 500000);
  // 96 ticks last 100 ms at this tempo. A note off follows at the same tick, so every step plays
  // two messages, and the notes run from 40 to 69.
  for (int i = 0; i < 30; ++i) t.Ev(i ? 96 : 0, {0x90, uint8_t(40 + i), 0x40}).Ev(0, {0x80, uint8_t(40 + i), 0x00});
  t.End(96);
  return Smf(0, 480, {t});
}

TEST_F(MidiPlayTest, RefillsBuffersAsTheyComeBack) {
  TestPlayer player(&device);
  ASSERT_TRUE(player.Load(LongSong()));
  player.Play(false);
  // One long Advance covers the whole song, so buffers must come back, be refilled and be queued
  // again within this call.
  device.Advance(3200);
  auto played = Notes(device);
  ASSERT_EQ(played.size(), 60u);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(played[2 * i].timeMs, static_cast<uint64_t>(i * 100));
    EXPECT_EQ(played[2 * i].message, 0x400090u | ((40u + i) << 8));
  }
  EXPECT_FALSE(player.IsPlaying());
}

TEST_F(MidiPlayTest, PauseTwiceResumeOnceAndPlayWhilePausedResumes) {
  TestPlayer player(&device);
  ASSERT_TRUE(player.Load(LongSong()));
  player.Pause();  // not playing: nothing
  EXPECT_FALSE(player.IsPaused());
  player.Play(false);
  device.Advance(150);
  player.Pause();
  // Pauses do not add up: the single ResumePaused below is enough.
  player.Pause();
  EXPECT_TRUE(player.IsPaused());
  Notes(device);
  device.Advance(1000);
  EXPECT_TRUE(Notes(device).empty());
  player.ResumePaused();
  EXPECT_FALSE(player.IsPaused());
  device.Advance(100);
  // At the pause, 50 ms were left until the note due at 200. The device clock reached 1150
  // meanwhile, so that note plays at 1200.
  EXPECT_EQ(Times(Notes(device)), (std::vector<uint64_t>{1200, 1200}));
  player.Pause();
  device.Advance(500);
  EXPECT_TRUE(player.Play(false));  // only resumes
  EXPECT_FALSE(player.IsPaused());
  device.Advance(100);
  // The same sum again: paused at 1250 with 50 ms left, resumed at 1750, next note at 1800.
  EXPECT_EQ(Times(Notes(device)), (std::vector<uint64_t>{1800, 1800}));
}

TEST_F(MidiPlayTest, StopWaitsForTheBuffersAndRewinds) {
  TestPlayer player(&device);
  ASSERT_TRUE(player.Load(LongSong()));
  player.Play(false);
  device.Advance(450);
  Notes(device);
  ExpectStoppedAndRewound(player);
  device.Advance(200);
  // The notes still queued when the stop came must not sound later.
  EXPECT_TRUE(Notes(device).empty());
  // Played again, the song starts from its beginning.
  player.Play(false);
  device.Advance(250);
  EXPECT_EQ(Times(Notes(device)), (std::vector<uint64_t>{650, 650, 750, 750, 850, 850}));

  // Stop without reset closes the stream.
  EXPECT_TRUE(player.Stop(false));
  EXPECT_EQ(device.OpenStreamCount(), 0);
  // Without an open stream there is nothing to play on, unlike after Stop(true), which leaves the
  // player ready.
  EXPECT_FALSE(player.Play(false));
}

TEST_F(MidiPlayTest, StopWhileTheLastBuffersPlayOutDoesNotHang) {
  TestPlayer player(&device);
  // The first buffer ends at tick 200; the second holds ticks 300 and 2000,
  // so the data runs out while the second buffer still plays.
  Bytes song = Smf(0, 480,
                   {FourSteps().Ev(1700, {0x80, 0x3F, 0x00}).End()});
  ASSERT_TRUE(player.Load(song, &notify));
  player.Play(false);
  device.Advance(500);
  // Tick 200 falls at about 208 ms and tick 2000 at about 2083 ms. At 500 ms the first buffer is
  // back with no data left to fill it, while the second still plays.
  ASSERT_EQ(player.State(), MidiPlayer::kStateEnding);
  ExpectStoppedAndRewound(player);
  device.Advance(3000);
  std::lock_guard<std::mutex> lk(notify.m);
  // A stopped song is not reported as ended, even after the time at which it would have finished.
  EXPECT_TRUE(notify.ended.empty());
}

TEST_F(MidiPlayTest, CorruptTrackLaterInTheSongEndsItCleanly) {
  TestPlayer player(&device);
  Track t;
  t.Tempo(0, 500000);
  for (int i = 0; i < 10; ++i) t.Ev(96, {0x90, 0x3C, 0x40});
  t.Ev(96, {0xF4});  // undefined status, three buffers in
  // Load succeeds because it converts no further than the two buffers. The undefined status at
  // tick 1056 is met during a later refill.
  ASSERT_TRUE(player.Load(Smf(0, 480, {t}), &notify));
  player.Play(false);
  device.Advance(2000);
  EXPECT_EQ(Notes(device).size(), 10u);
  EXPECT_FALSE(player.IsPlaying());
  std::lock_guard<std::mutex> lk(notify.m);
  // The target hears of this end once, just as for a song that finishes normally.
  EXPECT_EQ(notify.ended.size(), 1u);
}

// A device whose streams fail to open or to take buffers.
class FailingMidiOut : public plat::MidiOutDevice {
 public:
  const char* Name() const override { return "failing"; }
  // An error of the inner device is passed on and leaves *out untouched. On success the caller
  // gets a wrapper that owns the real stream.
  int OpenStream(plat::MidiStreamClient* client, std::unique_ptr<plat::MidiStream>* out) override {
    if (failOpen) return plat::kMidiErrNoDevice;
    std::unique_ptr<plat::MidiStream> inner;
    if (int r = device.OpenStream(client, &inner)) return r;
    *out = std::make_unique<Stream>(std::move(inner));
    return plat::kMidiOk;
  }
  // Forwards to the real stream except for Out, which refuses the buffer without passing it on.
  // Such a buffer is never played and never comes back.
  struct Stream : plat::MidiStream {
    explicit Stream(std::unique_ptr<plat::MidiStream> s) : inner(std::move(s)) {}
    int SetTimeDivision(uint32_t d) override { return inner->SetTimeDivision(d); }
    int Out(plat::MidiBuffer*) override { return plat::kMidiErrError; }
    int Pause() override { return inner->Pause(); }
    int Restart() override { return inner->Restart(); }
    int Stop() override { return inner->Stop(); }
    int Reset() override { return inner->Reset(); }
    int Close() override { return inner->Close(); }
    std::unique_ptr<plat::MidiStream> inner;
  };
  // The real device counts its open streams, so a test can see that closing went through the
  // wrapper.
  plat::SilentMidiOut device;
  bool failOpen = false;
};

TEST(MidiPlayerDeviceFailureTest, ReportsErrorsAndNeverWaitsForBuffersThatWereNotQueued) {
  FailingMidiOut device;
  device.failOpen = true;
  {
    TestPlayer player(&device);
    EXPECT_FALSE(player.Load(SmallSong()));
    EXPECT_EQ(player.errors, std::vector<int>{plat::kMidiErrNoDevice});
  }
  device.failOpen = false;
  TestPlayer player(&device);
  ASSERT_TRUE(player.Load(SmallSong()));  // prepared, with nothing queued
  // One error is reported although there are two buffers to queue.
  EXPECT_EQ(player.errors, std::vector<int>{plat::kMidiErrError});
  EXPECT_TRUE(player.Play(false));
  auto start = std::chrono::steady_clock::now();
  // If the player counted the refused buffers as queued, this stop would wait for their return
  // until its time-out.
  EXPECT_TRUE(player.Stop(true));
  EXPECT_TRUE(player.Stop(false));
  // Quicker than the stop's own time-out: nothing was waited out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(MidiPlayer::kStopWaitMs));
  // Stop(false) has closed the stream that Stop(true) had left open.
  EXPECT_EQ(device.device.OpenStreamCount(), 0);
}

TEST_F(MidiPlayTest, DestroyingAPlayingPlayerClosesItsStream) {
  {
    // The inner scope destroys the player in the middle of the song, before the streams are
    // counted.
    TestPlayer player(&device);
    ASSERT_TRUE(player.Load(LongSong()));
    player.Play(false);
    device.Advance(120);
  }
  EXPECT_EQ(device.OpenStreamCount(), 0);
  {
    // The destructor must also cope with a player that never opened a stream.
    TestPlayer idle(&device);  // never loaded
  }
  EXPECT_EQ(device.OpenStreamCount(), 0);
}

}  // namespace
