// The codec's stages against independently made bytes, round trips through
// the whole send and receive path, and the rejection of broken input.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "engine/core/drop_log.h"
#include "engine/core/engine_log.h"
#include "net/message_codec.h"
#include "net/transport_log.h"
#include "net/wire_format.h"
#include "tests/net/net_test_util.h"
#include "tests/support/test_env.h"

using namespace nettest;

namespace {

// The golden vectors were made with Python (zlib, struct and the
// "cryptography" package's AES-128-ECB), not with this code:
//   key = bytes(range(16))
//   aes(b) = ECB-encrypt of b + b'\0' * (16 - len(b) % 16)
//   stage(flags, inp, out) = struct.pack('<5I', flags, len(inp), 0, 0, len(out)) + out
//   msg = struct.pack('<ii16si', 0, 201001, b'\0' * 16, 0)
//   enc = stage(0x100, stage(0, msg, msg), aes(stage(0, msg, msg)))
constexpr char kEmptyBodyEncoded[] =
    "00010000300000000000000000000000400000008bd7c82bf357e8c6dabdb0b8bbb8b303f0f90c6f4c7a775d"
    "af8b6ee826aa637dc6a13b37878f5b826f4f8162a1c8d879c6a13b37878f5b826f4f8162a1c8d879";
//   body = b'hello table, hello table, hello table!'
//   msg2 = struct.pack('<ii16si', 0, 222080, b'\0' * 16, len(body)) + body
//   c = zlib.compressobj(); z = c.compress(msg2) + c.flush(zlib.Z_SYNC_FLUSH)
//   stage(0x400, msg2, z)
constexpr char kCompressedStage[] =
    "0004000042000000000000000000000024000000789c626060606848666640076a409c919a9393af5092989493"
    "aaa3808ba308000000ffff";
// FIPS-197 appendix C.1: AES-128 of 00112233...ff under 000102...0f.
constexpr char kFipsPlain[] = "00112233445566778899aabbccddeeff";
constexpr char kFipsCipher[] = "69c4e0d86a7b0430d8cdb78070b4c55a";

const std::vector<uint8_t> kKey = TestKeyRow();

MessageRecord Record(int32_t id, size_t bodySize, uint32_t seed = 1) {
  MessageRecord r;
  r.header.id = id;
  std::mt19937 rng(seed);
  r.body.resize(bodySize);
  // Half text-like, half random, so compression has something to do.
  for (size_t i = 0; i < bodySize; ++i)
    r.body[i] = static_cast<uint8_t>(i % 2 ? 'a' + i % 7 : rng());
  return r;
}

// Laid out and run through the codec's two stages, not split.
std::vector<uint8_t> Encoded(MessageCodec& codec, const MessageRecord& r) {
  PacketBuffer b;
  LayOutMessage(r, b);
  EXPECT_TRUE(codec.Run(b, kEncode));
  return Bytes(b);
}

// An assembled message as the receiver builds it, from an encoded message
// cut into parts.
std::vector<uint8_t> Assembled(const std::vector<uint8_t>& encoded, size_t maxPart = 4000) {
  std::vector<uint8_t> out(24, 0);
  out[4] = 1;
  for (size_t at = 0; at < encoded.size(); at += maxPart) {
    size_t n = std::min(maxPart, encoded.size() - at);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
    out.insert(out.end(), encoded.begin() + at, encoded.begin() + at + n);
  }
  return out;
}

bool Decodes(MessageCodec& codec, const std::vector<uint8_t>& assembled, MessageRecord* out = nullptr) {
  ReceivePrefix p;
  MessageRecord r;
  bool ok = codec.DecodeMessage(assembled.data(), assembled.size(), 4000, &p, &r);
  if (out) *out = r;
  return ok;
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(MessageCodec, EmptyBodyOnTheGameChannelMatchesGolden) {
  MessageCodec codec(kKey.data(), 128, kStageAes, 0);
  std::vector<uint8_t> enc = Encoded(codec, Record(201001, 0));
  EXPECT_EQ(enc, Hex(kEmptyBodyEncoded));
  EXPECT_EQ(enc.size(), 84u);
  MessageRecord back;
  ASSERT_TRUE(Decodes(codec, Assembled(Hex(kEmptyBodyEncoded)), &back));
  EXPECT_EQ(back.Id(), 201001);
  EXPECT_TRUE(back.body.empty());
}

TEST(MessageCodec, CompressionStageMatchesZlibWithSyncFlush) {
  MessageCodec codec(nullptr, 0, 0, kStageZlib);
  MessageRecord r;
  r.header.id = 222080;
  std::string body = "hello table, hello table, hello table!";
  r.body.assign(body.begin(), body.end());
  PacketBuffer b;
  LayOutMessage(r, b);
  ASSERT_TRUE(codec.CompressStage(b, kEncode));
  EXPECT_EQ(Bytes(b), Hex(kCompressedStage));
  // The same bytes with a stored cipher header decode to the record.
  std::vector<uint8_t> enc = Hex(kCompressedStage);
  std::vector<uint8_t> head = Hex("0000000000000000000000000000000000000000");
  Put32(head, 4, static_cast<uint32_t>(enc.size()));
  Put32(head, 16, static_cast<uint32_t>(enc.size()));
  head.insert(head.end(), enc.begin(), enc.end());
  MessageRecord back;
  ASSERT_TRUE(Decodes(codec, Assembled(head), &back));
  EXPECT_EQ(back.body, r.body);
  // Direction bits in a received header do not turn decoding into encoding.
  Put32(head, 20, kStageZlib | kStageEncode);
  ASSERT_TRUE(Decodes(codec, Assembled(head), &back));
  EXPECT_EQ(back.body, r.body);
}

TEST(AesEcbCipher, KnownAnswerAndPaddingBlocks) {
  AesEcbCipher aes;
  std::vector<uint8_t> plain = Hex(kFipsPlain);
  uint8_t out[48];
  size_t m = 0;
  ASSERT_TRUE(aes.Transform(kKey.data(), 128, plain.data(), 16, out, &m, kStageAes | kStageEncode));
  EXPECT_EQ(m, 32u);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 16), Hex(kFipsCipher));
  uint8_t zeroBlock[16];
  ASSERT_TRUE(aes.Transform(kKey.data(), 128, plain.data(), 0, zeroBlock, &m, kStageAes | kStageEncode));
  EXPECT_EQ(m, 16u);
  EXPECT_EQ(std::vector<uint8_t>(out + 16, out + 32), std::vector<uint8_t>(zeroBlock, zeroBlock + 16));
  // 17 bytes: the second block is the 17th byte zero-padded.
  std::vector<uint8_t> seventeen(17, 0x5A);
  ASSERT_TRUE(aes.Transform(kKey.data(), 128, seventeen.data(), 17, out, &m, kStageAes | kStageEncode));
  EXPECT_EQ(m, 32u);
  uint8_t padded[16] = {0x5A}, padOut[32];
  ASSERT_TRUE(aes.Transform(kKey.data(), 128, padded, 16, padOut, &m, kStageAes | kStageEncode));
  EXPECT_EQ(std::vector<uint8_t>(out + 16, out + 32), std::vector<uint8_t>(padOut, padOut + 16));
  // Length only, wrong stage flag, wrong key size.
  EXPECT_TRUE(aes.Transform(kKey.data(), 128, plain.data(), 33, nullptr, &m, kStageAes | kStageDecode));
  EXPECT_EQ(m, 48u);
  EXPECT_FALSE(aes.Transform(kKey.data(), 128, plain.data(), 16, out, &m, kStageZlib | kStageEncode));
  EXPECT_FALSE(aes.Transform(kKey.data(), 256, plain.data(), 16, out, &m, kStageAes | kStageEncode));
  EXPECT_FALSE(aes.Transform(nullptr, 128, plain.data(), 16, out, &m, kStageAes | kStageEncode));
}

TEST(AesEcbCipher, KeyChangesBetweenMessagesAreHonoured) {
  std::vector<uint8_t> other(16, 0x77);
  std::vector<uint8_t> plain = Hex(kFipsPlain);
  AesEcbCipher kept, fresh;
  uint8_t a[32], b[32], c[32];
  size_t m;
  kept.Transform(kKey.data(), 128, plain.data(), 16, a, &m, kStageAes | kStageEncode);
  kept.Transform(other.data(), 128, plain.data(), 16, b, &m, kStageAes | kStageEncode);
  fresh.Transform(other.data(), 128, plain.data(), 16, c, &m, kStageAes | kStageEncode);
  EXPECT_EQ(std::vector<uint8_t>(b, b + 32), std::vector<uint8_t>(c, c + 32));
  kept.Transform(kKey.data(), 128, plain.data(), 16, b, &m, kStageAes | kStageEncode);
  EXPECT_EQ(std::vector<uint8_t>(a, a + 32), std::vector<uint8_t>(b, b + 32));
}

// Encode, split, frame, receive, assemble and decode: the record comes back.
TEST(MessageCodec, RoundTripsThroughFramesAtEverySize) {
  struct Flags {
    uint32_t cipher, compress;
  };
  for (Flags f : {Flags{kStageAes, 0}, Flags{kStageAes, kStageZlib}, Flags{0, kStageZlib}, Flags{0, 0}}) {
    for (size_t size : {0, 1, 3919, 3920, 16000}) {
      SCOPED_TRACE(testing::Message() << "cipher " << f.cipher << " compress " << f.compress
                                      << " size " << size);
      MessageCodec sender(kKey.data(), 128, f.cipher, f.compress);
      // The receiver's own settings do not matter: the stage headers rule.
      MessageCodec receiver(kKey.data(), 128, kStageAes, 0);
      MessageRecord r = Record(222080, size, static_cast<uint32_t>(size));
      r.header.words[2] = 77;
      PacketBuffer parts;
      ASSERT_TRUE(sender.EncodeMessage(r, parts, 4000));
      std::atomic<int32_t> seq{0};
      std::vector<std::vector<uint8_t>> frames;
      ASSERT_TRUE(BuildMessageFrames(parts, 3, true, true, 4000, seq, frames));
      if (f.cipher && !f.compress) {
        EXPECT_EQ(frames.size(), size <= 3919 ? 1u : (size == 3920 ? 2u : 5u));
      }
      struct Sink : FrameReceiverSink {
        MessageCodec* codec;
        MessageRecord got;
        ReceivePrefix prefix;
        int count = 0;
        void OnMessage(const PacketBuffer& a) override {
          count += codec->DecodeMessage(a.Data(), a.Size(), 4000, &prefix, &got);
        }
        void OnReply(int32_t, const PacketBuffer&) override {}
      } sink;
      sink.codec = &receiver;
      FrameReceiver rx(sink, 4000);
      rx.SetIdentity(5, 8);
      for (const auto& frame : frames) ASSERT_TRUE(rx.Feed(frame.data(), frame.size()));
      ASSERT_EQ(sink.count, 1);
      EXPECT_EQ(sink.got.Id(), 222080);
      EXPECT_EQ(sink.got.header.words[2], 77);
      EXPECT_EQ(sink.got.body, r.body);
      EXPECT_EQ(sink.prefix.messageId, 3);
      EXPECT_EQ(sink.prefix.replyWanted, 1);
      EXPECT_EQ(sink.prefix.socket, 5);
      EXPECT_EQ(sink.prefix.instanceId, 8);
    }
  }
}

TEST(MessageCodec, SplitAndJoinParts) {
  PacketBuffer message, parts, joined;
  std::string text(8001, 'q');
  message.Append(text.data(), text.size());
  EXPECT_EQ(SplitParts(message, parts, 4000), 3);
  EXPECT_EQ(message.Size(), 0u);
  EXPECT_EQ(JoinParts(parts.Data(), parts.Size(), joined, 4000), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(joined.Data()), joined.Size()), text);
  message.Append(text.data(), 4000);
  EXPECT_EQ(SplitParts(message, parts, 4000), 1);
}

TEST(MessageCodec, JoinRefusesBadPartLengthsAndLogsThem) {
  LogInit("Game", 0xA001D);
  PacketBuffer joined;
  std::vector<uint8_t> list(4);
  Put32(list, 0, 4001);
  list.resize(4 + 4001, 'x');
  EXPECT_EQ(JoinParts(list.data(), list.size(), joined, 4000), 0);
  Put32(list, 0, 0xFFFFFFF0);
  EXPECT_EQ(JoinParts(list.data(), list.size(), joined, 4000), 0);
  Put32(list, 0, 4000);  // announces more than is there
  EXPECT_EQ(JoinParts(list.data(), 100, joined, 4000), 0);
  EXPECT_EQ(JoinParts(list.data(), 0, joined, 4000), 0);
  std::string log = testenv::ReadFile(DailyLogPath());
  EXPECT_NE(log.find("  packet length error! len = 4001\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("  packet decompose error! len = -16\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("  packet decompose error! len = 4000\r\n"), std::string::npos) << log;
}

// Broken input of every stage is refused, never returned as a message.
TEST(MessageCodec, RejectsCorruptInput) {
  MessageCodec codec(kKey.data(), 128, kStageAes, kStageZlib);
  MessageCodec zipOnly(kKey.data(), 128, 0, kStageZlib);
  std::vector<uint8_t> zipped = Encoded(zipOnly, Record(10, 3000));  // stored cipher, zlib inside
  ASSERT_TRUE(Decodes(codec, Assembled(zipped)));
  const size_t kZipData = 40;  // two stage headers, then the zlib stream

  struct Bad {
    const char* name;
    std::vector<uint8_t> encoded;
  };
  std::vector<Bad> bad;
  {
    std::vector<uint8_t> b = zipped;  // not a deflate stream at all
    std::fill(b.begin() + kZipData + 2, b.end(), 0xFF);
    bad.push_back({"garbage deflate data", b});
  }
  {
    std::vector<uint8_t> b(zipped.begin(), zipped.end() - 40);  // stream cut inside a block
    Put32(b, 4, static_cast<uint32_t>(b.size() - 20));
    Put32(b, 16, static_cast<uint32_t>(b.size() - 20));
    Put32(b, 36, static_cast<uint32_t>(b.size() - 40));
    bad.push_back({"truncated deflate stream", b});
  }
  {
    std::vector<uint8_t> b = zipped;
    Put32(b, 36, static_cast<uint32_t>(b.size() - 41));
    bad.push_back({"compressed stored length disagrees", b});
  }
  {
    std::vector<uint8_t> b = Encoded(codec, Record(10, 50));
    Put32(b, 16, static_cast<uint32_t>(b.size() - 4));
    bad.push_back({"cipher stored length disagrees", b});
  }
  {
    std::vector<uint8_t> b = Encoded(codec, Record(10, 50));
    Put32(b, 4, 1000);  // input length above the stored length
    bad.push_back({"cipher input length too large", b});
  }
  {
    std::vector<uint8_t> b = Encoded(codec, Record(10, 50));
    Put32(b, 0, kStageZlib);  // a stage kind the cipher stage cannot undo
    bad.push_back({"unknown cipher stage", b});
  }
  {
    std::vector<uint8_t> b = zipped;
    Put32(b, 20, kStageAes);
    bad.push_back({"unknown compression stage", b});
  }
  {
    // 5 MiB of zeros squeezed into a few kilobytes: past the decoded cap.
    std::vector<uint8_t> zeros(5u << 20, 0), z(compressBound(zeros.size()));
    uLongf zn = z.size();
    compress(z.data(), &zn, zeros.data(), zeros.size());
    std::vector<uint8_t> b(40, 0);
    Put32(b, 4, static_cast<uint32_t>(zn + 20));
    Put32(b, 16, static_cast<uint32_t>(zn + 20));
    Put32(b, 20, kStageZlib);
    Put32(b, 24, static_cast<uint32_t>(zeros.size()));
    Put32(b, 36, static_cast<uint32_t>(zn));
    b.insert(b.end(), z.begin(), z.begin() + zn);
    bad.push_back({"decompression past the cap", b});
  }
  auto stored = [](std::vector<uint8_t> msg) {
    std::vector<uint8_t> b(40, 0);
    Put32(b, 4, static_cast<uint32_t>(msg.size() + 20));
    Put32(b, 16, static_cast<uint32_t>(msg.size() + 20));
    Put32(b, 24, static_cast<uint32_t>(msg.size()));
    Put32(b, 36, static_cast<uint32_t>(msg.size()));
    b.insert(b.end(), msg.begin(), msg.end());
    return b;
  };
  {
    std::vector<uint8_t> msg(28, 0);
    Put32(msg, 24, 0xFFFFFFFF);
    bad.push_back({"negative body length", stored(msg)});
  }
  {
    std::vector<uint8_t> msg(30, 0);
    Put32(msg, 24, 3);
    bad.push_back({"body longer than what came", stored(msg)});
  }
  bad.push_back({"short message", stored(std::vector<uint8_t>(27, 0))});
  bad.push_back({"no stage header", std::vector<uint8_t>(12, 0)});

  for (const Bad& b : bad) EXPECT_FALSE(Decodes(codec, Assembled(b.encoded))) << b.name;
  std::vector<uint8_t> justPrefix(24, 0);
  EXPECT_FALSE(Decodes(codec, justPrefix));
  EXPECT_FALSE(codec.DecodeMessage(justPrefix.data(), 10, 4000, nullptr, nullptr));
}

// A stage whose bytes pass the message limit is refused whatever it holds,
// stored as well as compressed, and the log says so.
TEST(MessageCodec, EveryStageAboveTheMessageLimitIsRefusedWithALogLine) {
  MessageCodec codec(kKey.data(), 128, 0, 0);
  // Two stored stages (the cipher's, then the compression's) around a
  // message of the given size; the cipher stage holds 20 bytes more.
  auto stored = [](size_t messageBytes) {
    std::vector<uint8_t> b(40, 0);
    Put32(b, 4, static_cast<uint32_t>(messageBytes + 20));
    Put32(b, 16, static_cast<uint32_t>(messageBytes + 20));
    Put32(b, 24, static_cast<uint32_t>(messageBytes));
    Put32(b, 36, static_cast<uint32_t>(messageBytes));
    std::vector<uint8_t> msg(messageBytes, 0);
    Put32(msg, 24, static_cast<uint32_t>(messageBytes - 28));
    b.insert(b.end(), msg.begin(), msg.end());
    return b;
  };
  // Just within the limit: the cipher stage holds 4 MiB.
  MessageRecord r;
  ASSERT_TRUE(Decodes(codec, Assembled(stored(kMaxMessageBytes - 20)), &r));
  EXPECT_EQ(r.body.size(), kMaxMessageBytes - 48);
  // One byte more. (Each refusal below is the first of its code since the
  // drop log forgot the earlier ones, so none is folded.)
  FlushDropLog();
  EXPECT_FALSE(Decodes(codec, Assembled(stored(kMaxMessageBytes - 19))));
  // A few kilobytes that inflate past the limit: refused at the first
  // window that passes it.
  std::vector<uint8_t> zeros(5u << 20, 0), z(compressBound(zeros.size()));
  uLongf zn = z.size();
  compress(z.data(), &zn, zeros.data(), zeros.size());
  std::vector<uint8_t> inflating(40, 0);
  Put32(inflating, 4, static_cast<uint32_t>(zn + 20));
  Put32(inflating, 16, static_cast<uint32_t>(zn + 20));
  Put32(inflating, 20, kStageZlib);
  Put32(inflating, 24, static_cast<uint32_t>(zeros.size()));
  Put32(inflating, 36, static_cast<uint32_t>(zn));
  inflating.insert(inflating.end(), z.begin(), z.begin() + zn);
  MessageCodec zipOnly(kKey.data(), 128, 0, kStageZlib);
  FlushDropLog();
  EXPECT_FALSE(Decodes(zipOnly, Assembled(inflating)));
  const std::string log = testenv::ReadFile(DailyLogPath());
  for (const char* line : {"a stored stage of 4194305 bytes passes the 4194304-byte message limit; dropped",
                           "a decompressed stage of 4194305 bytes passes the 4194304-byte message limit; dropped"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
}

// The compression stage's input length only sizes the inflate window: a
// header that understates, overstates or omits it decodes the same message,
// and a stream with bytes after its end or cut inside a block is refused
// whatever the header announces.
TEST(MessageCodec, TheAnnouncedLengthSizesTheWindowButNeverTheOutcome) {
  MessageCodec zipOnly(kKey.data(), 128, 0, kStageZlib);
  for (size_t bodySize : {size_t{0}, size_t{3000}, size_t{70000}}) {
    SCOPED_TRACE(bodySize);
    const MessageRecord r = Record(10, bodySize);
    std::vector<uint8_t> zipped = Encoded(zipOnly, r);
    const uint32_t plain = static_cast<uint32_t>(bodySize + kMessageHeadSize);
    for (uint32_t announced : {plain, 0u, 1u, plain / 2, plain + 1, plain * 3, 0xFFFFFFFFu}) {
      std::vector<uint8_t> b = zipped;
      Put32(b, 24, announced);
      MessageRecord back;
      ASSERT_TRUE(Decodes(zipOnly, Assembled(b), &back)) << announced;
      EXPECT_EQ(back.body, r.body) << announced;
    }
    // Bytes after a stream end, and a stream cut inside a block.
    std::vector<uint8_t> z(compressBound(plain + 64)), laidOut(plain, 7);
    uLongf zn = z.size();
    compress(z.data(), &zn, laidOut.data(), laidOut.size());
    for (bool trailing : {true, false}) {
      std::vector<uint8_t> stream(z.begin(), z.begin() + zn);
      if (trailing)
        stream.push_back(0);
      else
        stream.resize(stream.size() / 2);
      for (uint32_t announced : {plain, 0u, 0xFFFFFFFFu}) {
        std::vector<uint8_t> b(40, 0);
        Put32(b, 4, static_cast<uint32_t>(stream.size() + 20));
        Put32(b, 16, static_cast<uint32_t>(stream.size() + 20));
        Put32(b, 20, kStageZlib);
        Put32(b, 24, announced);
        Put32(b, 36, static_cast<uint32_t>(stream.size()));
        b.insert(b.end(), stream.begin(), stream.end());
        EXPECT_FALSE(Decodes(zipOnly, Assembled(b))) << (trailing ? "trailing " : "cut ") << announced;
      }
    }
  }
}

TEST(MessageCodec, RunRejectsOtherDirections) {
  MessageCodec codec(kKey.data(), 128, kStageAes, 0);
  PacketBuffer b;
  b.Append("abc", 3);
  EXPECT_FALSE(codec.Run(b, 3));
  EXPECT_FALSE(codec.CompressStage(b, 0));
  EXPECT_FALSE(codec.CipherStage(b, 0));
}

}  // namespace
