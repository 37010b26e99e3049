// Greeting and frame bytes against independently made vectors, and the
// receiver's handling of every kind of frame and fault.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "net/crc32.h"
#include "net/message_codec.h"
#include "net/wire_format.h"
#include "tests/net/net_test_util.h"

using namespace nettest;

namespace {

// Made with Python: struct.pack('<I', len(enc) + 56) + 13 header words
// (kind 1, sequence 1, CRC flag 0, CRC 0, 0, 0, message id 1, part 1, last 1,
// 0, reply wanted 1, 0, 0) + struct.pack('<I', len(enc)) + enc, then
// zlib.crc32() of that put at offset 16 and the flag 1 at offset 12. enc is
// the empty-body message 201001 of the codec test (AES from the Python
// "cryptography" package).
constexpr char kGoldenFrame[] =
    "8c0000000100000001000000010000005eba4c6d000000000000000001000000010000000100000000000000"
    "0100000000000000000000005400000000010000300000000000000000000000400000008bd7c82bf357e8c6"
    "dabdb0b8bbb8b303f0f90c6f4c7a775daf8b6ee826aa637dc6a13b37878f5b826f4f8162a1c8d879c6a13b37"
    "878f5b826f4f8162a1c8d879";
constexpr uint32_t kGoldenFrameCrc = 0x6d4cba5e;  // zlib.crc32 of the frame with flag and CRC 0

TEST(WireFormat, GreetingBytes) {
  std::vector<uint8_t> g = GreetingBytes();
  std::vector<uint8_t> want = {0x15, 0, 0, 0};
  for (char c : std::string("Hello! Game Channel.")) want.push_back(static_cast<uint8_t>(c));
  // The terminator is sent and counted: 20 characters and the zero make the 0x15 = 21 announced,
  // and with the length word 25 bytes in all.
  want.push_back(0);
  EXPECT_EQ(g, want);
  EXPECT_EQ(g.size(), 25u);
}

TEST(WireFormat, GoldenFrameFromTheWholeSendPath) {
  std::vector<uint8_t> key = TestKeyRow();
  MessageCodec codec(key.data(), 128, kStageAes, 0);
  MessageRecord r;
  r.header.id = 201001;
  PacketBuffer parts;
  ASSERT_TRUE(codec.EncodeMessage(r, parts, 4000));
  // The builder raises the counter before it uses it, so a start of 0 gives the sequence number 1
  // that the golden frame holds.
  std::atomic<int32_t> sequence{0};
  std::vector<std::vector<uint8_t>> frames;
  ASSERT_TRUE(BuildMessageFrames(parts, 1, true, true, 4000, sequence, frames));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], Hex(kGoldenFrame));
  std::vector<uint8_t> zeroed = frames[0];
  // The CRC is taken while its flag and its own field are still zero, so bytes 12 to 19 must be
  // cleared before it can be computed again.
  std::fill(zeroed.begin() + 12, zeroed.begin() + 20, 0);
  EXPECT_EQ(Crc32Of(zeroed.data(), zeroed.size()), kGoldenFrameCrc);
}

TEST(WireFormat, MessageFramesCountSequenceAndLastFlag) {
  PacketBuffer parts;
  for (uint32_t n : {4000u, 4000u, 7u}) {
    // The builder takes its parts as a plain run of length words, each followed by that many
    // bytes. This is the form that the codec's encoder hands over in the test above.
    parts.AppendU32(n);
    parts.Append(std::string(n, 'p').data(), n);
  }
  std::atomic<int32_t> sequence{41};
  std::vector<std::vector<uint8_t>> frames;
  ASSERT_TRUE(BuildMessageFrames(parts, 9, false, false, 4000, sequence, frames));
  ASSERT_EQ(frames.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // The header starts after the frame's length word, hence the 4.
    FrameHeader h = ReadFrameHeader(frames[i].data() + 4);
    // The counter goes on from 41 through the frames as 42, 43 and 44, while the part numbers
    // start at 1 for the message.
    EXPECT_EQ(h.sequence, 42 + i);
    EXPECT_EQ(h.partIndex, i + 1);
    EXPECT_EQ(h.lastPart, i == 2 ? 1 : 0);
    EXPECT_EQ(h.messageId, 9);
    EXPECT_EQ(h.crcFlag, 0);
  }
  // A part larger than the socket's largest, or a list cut short, sends nothing.
  EXPECT_FALSE(BuildMessageFrames(parts, 9, false, false, 3999, sequence, frames));
  // The list announces ten bytes and holds three.
  PacketBuffer cut;
  cut.AppendU32(10);
  cut.Append("abc", 3);
  EXPECT_FALSE(BuildMessageFrames(cut, 9, false, false, 4000, sequence, frames));
  // The three frames of the first build are gone: a failed build leaves nothing behind that a
  // caller could send by mistake.
  EXPECT_TRUE(frames.empty());
}

// ---- receiver ----------------------------------------------------------

std::vector<uint8_t> Patched(std::vector<uint8_t> f, size_t offset, uint32_t value) {
  // The value goes in low byte first, and the frame's CRC is not made again. A patched field under
  // the CRC therefore shows up as a mismatch, unless an earlier check refuses it.
  for (int i = 0; i < 4; ++i) f[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  return f;
}

std::vector<uint8_t> Flipped(std::vector<uint8_t> f, size_t bit) {
  // Bits count from the low end of each byte. Bit 61 * 8 is the lowest of byte 61, the second
  // payload byte, since the payload starts at 60.
  f[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
  return f;
}

// One step either sets the awaited reply or feeds bytes. Any value from 0 up counts as an
// expectation, and the bytes are then ignored.
struct Step {
  std::vector<uint8_t> bytes;
  int32_t expect = -1;  // >= 0: SetExpectedReply(expect) instead of feeding
};
Step Expect(int32_t id) { return Step{{}, id}; }
Step F(FrameSpec s) { return Step{MakeFrame(s), -1}; }
// The fields not given here keep the FrameSpec defaults; cases that need another kind, sequence or
// CRC setting change the result afterwards.
FrameSpec Msg(int32_t id, int32_t part, int32_t last, std::string payload) {
  FrameSpec s;
  s.id = id;
  s.part = part;
  s.last = last;
  s.payload = std::move(payload);
  return s;
}
FrameSpec Reply(int32_t id, int32_t part, int32_t last, std::string payload) {
  FrameSpec s = Msg(id, part, last, std::move(payload));
  s.kind = kFrameReply;
  return s;
}

// The wanted text joins the events with bars: M or R with the id and the joined payload for a
// delivery, F with the fault's name. A null stands for the one delivery too long to spell out.
struct Case {
  const char* name;
  std::vector<Step> steps;
  const char* want;
};

// Runs the steps; each Feed must fail exactly when a read failure was met.
std::string RunSteps(const std::vector<Step>& steps, FrameReceiver& rx, Recorder& rec) {
  for (const Step& s : steps) {
    if (s.expect >= 0) {
      rx.SetExpectedReply(s.expect);
      continue;
    }
    // Only the events added by this Feed decide its expected result, so a fault from an earlier
    // step does not count again.
    size_t before = rec.events.size();
    // The loop below relies on the order of the enum: faults up to kReplyTooLarge make Feed fail,
    // and those after it, such as a late reply, are reported while Feed still succeeds. A new
    // fault must be placed on the right side of that value.
    bool ok = rx.Feed(s.bytes.data(), s.bytes.size());
    bool failed = false;
    for (size_t i = before; i < rec.events.size(); ++i)
      for (int f = 0; f <= static_cast<int>(ReceiveFault::kReplyTooLarge); ++f)
        failed |= rec.events[i] == std::string("F:") + ReceiveFaultName(static_cast<ReceiveFault>(f));
    EXPECT_EQ(ok, !failed) << rec.Joined();
  }
  return rec.Joined();
}

TEST(FrameReceiver, CaseTable) {
  FrameSpec noCrc = Msg(1, 1, 1, "plain");
  noCrc.crc = false;
  FrameSpec seqOdd = Msg(2, 1, 0, "a");
  seqOdd.sequence = 900;
  FrameSpec seqRepeat = Msg(2, 2, 1, "b");
  seqRepeat.sequence = 900;
  std::vector<uint8_t> good = MakeFrame(Msg(3, 1, 1, "ok"));
  std::vector<uint8_t> twoFrames = MakeFrame(Msg(4, 1, 1, "first"));
  twoFrames.insert(twoFrames.end(), good.begin(), good.end());

  // A frame's length word counts 52 header bytes, the part's length word and the payload, so 56
  // would mean an empty payload and is refused. The CRC is checked before the part length, which
  // is why the same patch gives two different faults with and without it. A part out of order
  // drops the message being joined, and the frame that revealed the gap is not used to start
  // another. A reply ahead of the awaited one also ends the wait, so the awaited reply then finds
  // none expected.
  const Case cases[] = {
      {"single part", {F(Msg(1, 1, 1, "hello"))}, "M1:hello"},
      {"three parts", {F(Msg(7, 1, 0, "ab")), F(Msg(7, 2, 0, "cd")), F(Msg(7, 3, 1, "ef"))}, "M7:abcdef"},
      {"largest part", {F(Msg(1, 1, 1, std::string(4000, 'z')))}, nullptr},
      {"part too large", {F(Msg(1, 1, 1, std::string(4001, 'z')))}, "F:bad frame length"},
      {"length 56", {Step{Patched(MakeFrame(Msg(1, 1, 1, "x")), 0, 56)}}, "F:bad frame length"},
      {"length 0", {Step{Patched(MakeFrame(Msg(1, 1, 1, "x")), 0, 0)}}, "F:bad frame length"},
      {"negative length", {Step{Patched(MakeFrame(Msg(1, 1, 1, "x")), 0, 0xFFFFFFFF)}}, "F:bad frame length"},
      {"huge length, no wait for it", {Step{{0xFC, 0xFF, 0xFF, 0x7F}}}, "F:bad frame length"},
      {"part length not L - 56", {Step{Patched(MakeFrame(Msg(1, 1, 1, "xyz")), 56, 2)}}, "F:CRC mismatch"},
      {"part length not L - 56, no CRC",
       {Step{Patched(MakeFrame([] { FrameSpec s = Msg(1, 1, 1, "xyz"); s.crc = false; return s; }()), 56, 2)}},
       "F:bad part length"},
      {"no CRC accepted", {F(noCrc)}, "M1:plain"},
      {"CRC mismatch", {Step{Flipped(MakeFrame(Msg(1, 1, 1, "abc")), 61 * 8)}, F(Msg(2, 1, 1, "next"))},
       "F:CRC mismatch | M2:next"},
      {"kind 0", {F([] { FrameSpec s = Msg(1, 1, 1, "k"); s.kind = 0; return s; }())}, "F:bad frame header"},
      {"kind 3", {F([] { FrameSpec s = Msg(1, 1, 1, "k"); s.kind = 3; return s; }())}, "F:bad frame header"},
      {"id 0", {F(Msg(0, 1, 1, "k"))}, "F:bad frame header"},
      {"negative id", {F(Msg(-5, 1, 1, "k"))}, "F:bad frame header"},
      {"part 0", {F(Msg(1, 0, 1, "k"))}, "F:bad frame header"},
      {"lost middle part, next message fine",
       {F(Msg(5, 1, 0, "a")), F(Msg(5, 3, 1, "c")), F(Msg(6, 1, 1, "new"))},
       "F:message part out of order | M6:new"},
      {"part 1 of another message drops both",
       {F(Msg(5, 1, 0, "a")), F(Msg(6, 1, 0, "b")), F(Msg(6, 2, 1, "c")), F(Msg(7, 1, 1, "d"))},
       "F:message part out of order | F:stray message part | M7:d"},
      {"repeated part", {F(Msg(5, 1, 0, "a")), F(Msg(5, 1, 0, "a")), F(Msg(5, 2, 1, "b"))},
       "F:message part out of order | F:stray message part"},
      {"stray later part", {F(Msg(5, 2, 1, "b"))}, "F:stray message part"},
      {"sequence numbers not checked", {F(seqOdd), F(seqRepeat)}, "M2:ab"},
      {"two frames in one read", {Step{twoFrames}}, "M4:first | M3:ok"},
      {"reply", {Expect(3), F(Reply(3, 1, 1, "ans"))}, "R3:ans"},
      {"multi-part reply", {Expect(3), F(Reply(3, 1, 0, "an")), F(Reply(3, 2, 1, "s"))}, "R3:ans"},
      {"reply not awaited", {F(Reply(3, 1, 1, "ans"))}, "F:reply while none is awaited"},
      {"reply after its answer", {Expect(3), F(Reply(3, 1, 1, "a")), F(Reply(3, 1, 1, "a"))},
       "R3:a | F:reply while none is awaited"},
      {"late reply ignored, awaited one taken",
       {Expect(4), F(Reply(3, 1, 1, "old")), F(Reply(4, 1, 1, "new"))}, "F:late reply | R4:new"},
      {"reply early (ahead of the awaited id)",
       {Expect(4), F(Reply(5, 1, 1, "x")), F(Reply(4, 1, 1, "y"))},
       "F:reply to a later message | F:reply while none is awaited"},
      {"reply gap", {Expect(4), F(Reply(4, 2, 1, "x"))}, "F:reply part missing"},
      {"repeated reply part",
       {Expect(4), F(Reply(4, 1, 0, "a")), F(Reply(4, 1, 0, "a")), F(Reply(4, 2, 1, "b"))},
       "F:repeated reply part | R4:ab"},
      {"new expectation drops reply parts taken",
       {Expect(4), F(Reply(4, 1, 0, "a")), Expect(5), F(Reply(5, 1, 1, "b"))}, "R5:b"},
      {"interleaved kinds",
       {Expect(8), F(Msg(2, 1, 0, "m1")), F(Reply(8, 1, 0, "r1")), F(Msg(2, 2, 1, "m2")),
        F(Reply(8, 2, 1, "r2"))},
       "M2:m1m2 | R8:r1r2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Recorder rec;
    // Each case gets a new receiver, because half-joined messages and the awaited id carry over
    // from one Feed to the next.
    FrameReceiver rx(rec, 4000);
    std::string got = RunSteps(c.steps, rx, rec);
    if (c.want) EXPECT_EQ(got, c.want);
    else EXPECT_EQ(got, "M1:" + std::string(4000, 'z'));
  }
}

// The length is judged as soon as its four bytes are in; otherwise the receiver would wait for a
// gigabyte. With a bad length the next frame's start is unknown, so the whole buffer goes,
// including the good frame behind it.
TEST(FrameReceiver, BadLengthClearsTheBufferAtOnce) {
  Recorder rec;
  FrameReceiver rx(rec, 4000);
  std::vector<uint8_t> bytes = {0x00, 0x00, 0x00, 0x40};  // 1 GiB announced
  std::vector<uint8_t> after = MakeFrame(Msg(1, 1, 1, "lost"));
  bytes.insert(bytes.end(), after.begin(), after.end());
  EXPECT_FALSE(rx.Feed(bytes.data(), bytes.size()));
  EXPECT_EQ(rx.Buffered(), 0u);
  // The stream goes on with the next bytes that arrive.
  EXPECT_TRUE(rx.Feed(after.data(), after.size()));
  EXPECT_EQ(rec.Joined(), "F:bad frame length | M1:lost");
}

// Here the length is good and only the header is bad, so the frame's end is known and just that
// frame is removed. The good one stays buffered until Feed is called again.
TEST(FrameReceiver, FailureLeavesLaterFramesForTheNextRead) {
  Recorder rec;
  FrameReceiver rx(rec, 4000);
  std::vector<uint8_t> bytes = MakeFrame(Msg(0, 1, 1, "bad"));
  std::vector<uint8_t> good = MakeFrame(Msg(2, 1, 1, "good"));
  bytes.insert(bytes.end(), good.begin(), good.end());
  EXPECT_FALSE(rx.Feed(bytes.data(), bytes.size()));
  EXPECT_EQ(rx.Buffered(), good.size());
  // A call without new bytes works through what is already buffered. After a failure the caller
  // has to make it, or the later frames wait until more data arrives.
  EXPECT_TRUE(rx.Feed(nullptr, 0));
  EXPECT_EQ(rec.Joined(), "F:bad frame header | M2:good");
}

TEST(FrameReceiver, EveryBitFlipIsCaught) {
  std::vector<uint8_t> frame = MakeFrame(Msg(3, 1, 1, "payload"));
  for (size_t bit = 0; bit < frame.size() * 8; ++bit) {
    // The CRC flag itself (bytes 12-15) is not covered: a flag flipped to 0
    // means "no CRC" by the protocol's own rules.
    if (bit / 8 >= 12 && bit / 8 < 16) continue;
    Recorder rec;
    FrameReceiver rx(rec, 4000);
    std::vector<uint8_t> bad = Flipped(frame, bit);
    bool ok = rx.Feed(bad.data(), bad.size());
    // Either a read failure, or (a length that grew) still waiting for bytes;
    // never a delivery.
    SCOPED_TRACE(bit);
    // A flip that enlarges the length within the limit leaves Feed waiting with all the bytes
    // still buffered. Any other flip must make it fail.
    EXPECT_TRUE(!ok || rx.Buffered() == bad.size()) << rec.Joined();
    for (const auto& e : rec.events) EXPECT_EQ(e.rfind("F:", 0), 0u) << e;
  }
}

TEST(FrameReceiver, PrefixCarriesIdentityAndReplyWanted) {
  struct Sink : FrameReceiverSink {
    std::vector<uint8_t> got;
    void OnMessage(const PacketBuffer& a) override { got = Bytes(a); }
    void OnReply(int32_t, const PacketBuffer&) override {}
  } sink;
  FrameReceiver rx(sink, 4000);
  // The two values do not end up side by side: 17 opens the prefix, and 99 follows the message id
  // and the reply flag as the fourth word.
  rx.SetIdentity(17, 99);
  FrameHeader h;
  h.kind = kFrameMessage;
  h.messageId = 5;
  h.partIndex = 1;
  h.lastPart = 1;
  h.replyWanted = 1;
  std::vector<uint8_t> f;
  AppendFrame(f, h, reinterpret_cast<const uint8_t*>("abc"), 3, true);
  ASSERT_TRUE(rx.Feed(f.data(), f.size()));
  // The prefix takes six words, 24 bytes in all. The seventh word, 3, already belongs to the first
  // part and gives its length.
  std::vector<uint8_t> want = Hex("11000000050000000100000063000000000000000000000003000000");
  want.insert(want.end(), {'a', 'b', 'c'});
  EXPECT_EQ(sink.got, want);
}

TEST(FrameReceiver, ExpectationClearedOnlyWhileItStillMatches) {
  Recorder rec;
  FrameReceiver rx(rec, 4000);
  rx.SetExpectedReply(6);
  // The sender of request 5 gives up late: request 6's expectation stays.
  EXPECT_FALSE(rx.ClearExpectedReply(5));
  EXPECT_EQ(rx.ExpectedReply(), 6);
  std::vector<uint8_t> late = MakeFrame(Reply(5, 1, 1, "old"));
  EXPECT_TRUE(rx.Feed(late.data(), late.size()));
  EXPECT_EQ(rx.ExpectedReply(), 6);
  std::vector<uint8_t> reply = MakeFrame(Reply(6, 1, 1, "new"));
  EXPECT_TRUE(rx.Feed(reply.data(), reply.size()));
  // Taking the awaited reply ends the expectation by itself, while the late reply before it left
  // the 6 in place.
  EXPECT_EQ(rx.ExpectedReply(), 0);
  EXPECT_EQ(rec.Joined(), "F:late reply | R6:new");
  rx.SetExpectedReply(7);
  EXPECT_TRUE(rx.ClearExpectedReply(7));
  EXPECT_EQ(rx.ExpectedReply(), 0);
}

// A valid stream with messages of one and several parts, a reply
// interleaved, CRC on and off, split at every byte boundary, must deliver
// exactly what it delivers whole.
TEST(FrameReceiver, SplitAtEveryByteGivesTheSameDeliveries) {
  std::vector<uint8_t> stream;
  auto add = [&](FrameSpec s) {
    std::vector<uint8_t> f = MakeFrame(s);
    stream.insert(stream.end(), f.begin(), f.end());
  };
  add(Msg(1, 1, 1, "one"));
  add(Msg(2, 1, 0, std::string(300, 'a')));
  // The reply's first part arrives in the middle of message 2, so the receiver must join messages
  // and replies separately.
  add(Reply(9, 1, 0, "r"));
  add(Msg(2, 2, 0, std::string(5, 'b')));
  FrameSpec plain = Msg(2, 3, 1, "c");
  plain.crc = false;
  add(plain);
  add(Reply(9, 2, 1, "eply"));
  add(Msg(3, 1, 1, std::string(4000, 'd')));
  add(Msg(4, 1, 1, "z"));

  // The cuts are rising offsets into the stream, not piece lengths. A new receiver is used each
  // time, so no state passes from one split to the next.
  auto deliver = [&](const std::vector<size_t>& cuts) {
    Recorder rec;
    FrameReceiver rx(rec, 4000);
    rx.SetExpectedReply(9);
    size_t at = 0;
    for (size_t cut : cuts) {
      EXPECT_TRUE(rx.Feed(stream.data() + at, cut - at));
      at = cut;
    }
    EXPECT_TRUE(rx.Feed(stream.data() + at, stream.size() - at));
    EXPECT_EQ(rx.Buffered(), 0u);
    return rec.Joined();
  };
  std::string whole = deliver({});
  EXPECT_EQ(whole, "M1:one | M2:" + std::string(300, 'a') + "bbbbbc | R9:reply | M3:" +
                       std::string(4000, 'd') + " | M4:z");
  // The first and last values of k each give one empty piece, so feeding no bytes is covered too.
  for (size_t k = 0; k <= stream.size(); ++k) ASSERT_EQ(deliver({k}), whole) << "split at " << k;
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {
    std::vector<size_t> cuts;
    // The pieces are 1 to 97 bytes long, so a frame may be spread over many reads and short frames
    // may share one.
    for (size_t at = 0; at < stream.size(); at += 1 + rng() % 97) cuts.push_back(at);
    ASSERT_EQ(deliver(cuts), whole);
  }
}

// A million random frames, mostly valid, some broken, fed in random pieces
// while expectations come and go: nothing may go wrong under the sanitizers,
// and what is delivered is well formed.
TEST(FrameReceiver, MillionRandomFrames) {
  struct Sink : FrameReceiverSink {
    size_t messages = 0, replies = 0, faults = 0;
    void Check(const PacketBuffer& a) {
      // A delivery is a prefix of 24 bytes followed by the parts, each a length word and its
      // bytes. Stepping from length to length must land exactly on the end.
      size_t at = 24;
      while (at < a.Size()) {
        ASSERT_LE(at + 4, a.Size());
        at += 4 + a.U32At(at);
      }
      ASSERT_EQ(at, a.Size());
    }
    void OnMessage(const PacketBuffer& a) override { ++messages; Check(a); }
    void OnReply(int32_t id, const PacketBuffer& a) override {
      ++replies;
      ASSERT_EQ(static_cast<int32_t>(a.U32At(4)), id);
      Check(a);
    }
    void OnFault(ReceiveFault, const std::string&) override { ++faults; }
  } sink;
  // The largest part is set to 200, the most that the loop below generates, so a fault does not
  // come from an oversized part.
  FrameReceiver rx(sink, 200);
  std::mt19937 rng(2024);
  std::vector<uint8_t> pending;
  uint8_t payload[200];
  for (auto& b : payload) b = static_cast<uint8_t>(rng());
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 1000000; ++i) {
    uint32_t r = rng();
    FrameHeader h;
    // Separate bits of one draw choose the fields. One frame in 16 gets a kind from 0 to 3, which
    // may be bad, and the others are messages or replies.
    h.kind = (r & 15) == 0 ? static_cast<int32_t>(rng() % 4) : 1 + ((r >> 4) & 1);
    // Just six ids are used, so that parts and replies often meet the message or the expectation
    // they belong to.
    h.messageId = 1 + static_cast<int32_t>((r >> 5) % 6);
    h.partIndex = (r & 0x300) == 0 ? 0 : 1 + static_cast<int32_t>((r >> 10) % 3);
    h.lastPart = (r >> 12) & 1;
    h.replyWanted = (r >> 13) & 1;
    size_t n = 1 + (r >> 14) % 200;
    AppendFrame(pending, h, payload, n, (r >> 22) & 1);
    // About one frame in 64 is damaged. The byte is at most n + 56 from the end of a frame of n +
    // 60, so the length word is spared and the frames after it can still be found.
    if (((r >> 23) & 63) == 0) pending[pending.size() - 1 - rng() % (n + 56)] ^= 0x10;  // corrupt
    if (((r >> 29) & 3) == 0) rx.SetExpectedReply(1 + static_cast<int32_t>(rng() % 6));
    // Frames are gathered to about 2 KB so that pieces can cross their borders; the last round
    // feeds whatever is left.
    if (pending.size() > 2048 || i == 999999) {
      size_t at = 0;
      while (at < pending.size()) {
        size_t piece = std::min(pending.size() - at, size_t{1} + rng() % 1500);
        // As the socket does on its next read notifications: a failure
        // leaves the later frames for the next call.
        if (!rx.Feed(pending.data() + at, piece))
          while (!rx.Feed(nullptr, 0)) {
          }
        at += piece;
      }
      // Every byte has been fed by now, and the receiver itself keeps any frame that is still
      // incomplete between calls.
      pending.clear();
    }
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The lower bounds make sure that the random frames really reached deliveries, replies and
  // faults, since a run with nothing but faults would pass the other checks.
  EXPECT_GT(sink.messages, 10000u);
  EXPECT_GT(sink.replies, 1000u);
  EXPECT_GT(sink.faults, 10000u);
  // The time is only recorded in the test report, so a slow machine does not fail the test.
  RecordProperty("seconds", std::to_string(seconds));
}

}  // namespace
