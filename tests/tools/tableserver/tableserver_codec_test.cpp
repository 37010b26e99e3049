// The table server's own framing and codec against the same independently
// made vectors as the client's (Python's zlib, struct and "cryptography"
// package; the recipe is in tests/net/message_codec_test.cpp).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include "tools/tableserver/ts_codec.h"
#include "tools/tableserver/ts_framing.h"
#include "tools/tableserver/ts_key_file.h"

using namespace tsv;

namespace {

// Checks the codec and framing first against fixed byte vectors, then against themselves in round
// trips, then with broken input and key files. A record goes through Codec::Encode, MessageFrames
// cuts the result into frames, ClientStream joins them again once it has seen the greeting, and
// Codec::Decode gives the record back. The tests share this key, and the encrypted hex constants
// below hold only for it, so changing it means making them anew.
const std::string kKey = FromHex("000102030405060708090a0b0c0d0e0f");
// A 20-byte stage header, then the data. The header gives 48 bytes of input (an inner 20-byte
// header and the 28-byte record head) and 64 stored: 48 is already a multiple of the AES block, so
// a whole block of padding is added.
constexpr char kEmptyBodyEncoded[] =
    "00010000300000000000000000000000400000008bd7c82bf357e8c6dabdb0b8bbb8b303f0f90c6f4c7a775d"
    "af8b6ee826aa637dc6a13b37878f5b826f4f8162a1c8d879c6a13b37878f5b826f4f8162a1c8d879";
// The message above as frame 1 of message 1, reply wanted, CRC 0x6d4cba5e
// from Python's zlib.crc32.
constexpr char kGoldenFrame[] =
    "8c0000000100000001000000010000005eba4c6d000000000000000001000000010000000100000000000000"
    "0100000000000000000000005400000000010000300000000000000000000000400000008bd7c82bf357e8c6"
    "dabdb0b8bbb8b303f0f90c6f4c7a775daf8b6ee826aa637dc6a13b37878f5b826f4f8162a1c8d879c6a13b37"
    "878f5b826f4f8162a1c8d879";
// Input 0x42 = 66 bytes, the 28-byte head and 38 of text, stored as 0x24 = 36. The data ends in
// 0000ffff, the mark of a zlib sync flush, so a compressor that finishes its stream instead would
// not match.
constexpr char kCompressedStage[] =
    "0004000042000000000000000000000024000000789c626060606848666640076a409c919a9393af5092989493"
    "aaa3808ba308000000ffff";

// The size seeds the generator, so a given size always gives the same body. Two bytes of three are
// 'k', which leaves zlib something to shrink.
Record Make(int32_t id, size_t size) {
  Record r;
  r.head[1] = id;
  std::mt19937 rng(static_cast<uint32_t>(size));
  for (size_t i = 0; i < size; ++i) r.body.push_back(static_cast<char>(i % 3 ? 'k' : rng()));
  return r;
}

TEST(TableServerCodec, GoldenVectors) {
  // The standard check value of CRC-32 for these nine digits.
  EXPECT_EQ(Crc("123456789"), 0xCBF43926u);
  Bytes greeting = GreetingBlock();
  // The length 0x15 = 21 counts the 20 characters and the closing zero byte.
  EXPECT_EQ(ToHex(greeting), "15000000" + ToHex("Hello! Game Channel.") + "00");

  Codec codec(kKey);
  Bytes enc = codec.Encode(Make(201001, 0), kStageAes, kStageStored);
  EXPECT_EQ(ToHex(enc), kEmptyBodyEncoded);
  // MessageFrames counts this up before each frame and leaves it at the last number used, so 0
  // makes the first frame number 1.
  int32_t sequence = 0;
  std::vector<Bytes> frames = MessageFrames(enc, kKindMessage, 1, true, true, sequence);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(ToHex(frames[0]), kGoldenFrame);

  Record r;
  r.head[1] = 222080;
  r.body = "hello table, hello table, hello table!";
  EXPECT_EQ(ToHex(Codec::CompressStage(LayOut(r), kStageZlib)), kCompressedStage);
}

TEST(TableServerCodec, ReadsTheClientsGoldenStream) {
  ClientStream s;
  std::vector<ClientMessage> got;
  Bytes stream = GreetingBlock() + FromHex(kGoldenFrame);
  // Byte by byte: the same as whole.
  for (char c : stream) ASSERT_TRUE(s.Feed(std::string_view(&c, 1), got)) << s.Error();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].messageId, 1);
  EXPECT_TRUE(got[0].replyWanted);
  Codec codec(kKey);
  Record r;
  std::string why;
  ASSERT_TRUE(codec.Decode(got[0].encoded, &r, &why)) << why;
  EXPECT_EQ(r.Id(), 201001);
  EXPECT_TRUE(r.body.empty());
}

TEST(TableServerCodec, RoundTripsAtEverySize) {
  Codec codec(kKey);
  for (uint32_t cipher : {kStageAes, kStageStored}) {
    for (uint32_t compress : {kStageStored, kStageZlib}) {
      for (size_t size : {0, 1, 3919, 3920, 16000, 70000}) {
        SCOPED_TRACE(testing::Message() << cipher << "/" << compress << "/" << size);
        Record r = Make(229160, size);
        // A negative value in a head word other than the id must keep its sign.
        r.head[3] = -4;
        Bytes enc = codec.Encode(r, cipher, compress);
        int32_t sequence = 10;
        std::vector<Bytes> frames = MessageFrames(enc, kKindMessage, 7, false, true, sequence);
        if (cipher == kStageAes && compress == kStageStored) {
          // A frame carries at most 4000 bytes. With 3919 the input is 20 + 28 + 3919 = 3967,
          // padded to 3968, and 3988 with the outer header: one frame. One byte more makes 3968,
          // which takes a full padding block to 3984, so 4004 and two frames.
          EXPECT_EQ(frames.size(), size <= 3919 ? 1u : size == 3920 ? 2u : (enc.size() + 3999) / 4000);
        }
        ClientStream s;
        std::vector<ClientMessage> got;
        ASSERT_TRUE(s.Feed(GreetingBlock(), got));
        for (const Bytes& f : frames) ASSERT_TRUE(s.Feed(f, got)) << s.Error();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(sequence, 10 + static_cast<int32_t>(frames.size()));
        Record back;
        std::string why;
        ASSERT_TRUE(codec.Decode(got[0].encoded, &back, &why)) << why;
        EXPECT_EQ(back.body, r.body);
        EXPECT_EQ(back.head[3], -4);
      }
    }
  }
}

TEST(TableServerCodec, RefusesBrokenInput) {
  Codec codec(kKey);
  Bytes zipped = codec.Encode(Make(1, 3000), kStageStored, kStageZlib);
  Bytes garbage = zipped;
  // Two 20-byte headers and the two-byte zlib header stay whole; only the deflate data after them
  // is spoilt.
  for (size_t i = 42; i < garbage.size(); ++i) garbage[i] = '\xFF';
  Bytes lengthOff = zipped;
  // Offset 36 is the stored length in the inner header: 20 + 16.
  SetWordAt(lengthOff, 36, WordAt(zipped, 36) + 1);
  Bytes aes = codec.Encode(Make(1, 50), kStageAes, kStageStored);
  Bytes inputTooLong = aes;
  // Offset 4 is the outer input length; 1000 is far above the 112 bytes stored.
  SetWordAt(inputTooLong, 4, 1000);
  const std::pair<const char*, Bytes> bad[] = {
      {"garbage deflate", garbage},
      {"stored length off", lengthOff},
      {"input above stored", inputTooLong},
      {"too short", Bytes(10, '\0')},
  };
  for (const auto& [name, bytes] : bad) {
    Record r;
    std::string why;
    EXPECT_FALSE(codec.Decode(bytes, &r, &why)) << name;
    EXPECT_FALSE(why.empty()) << name;
  }
  // Without a key, AES encoding gives nothing rather than plain bytes.
  Codec keyless("");
  EXPECT_TRUE(keyless.Encode(Make(1, 5), kStageAes, kStageStored).empty());
}

TEST(TableServerFraming, StreamFaults) {
  Codec codec(kKey);
  int32_t sequence = 0;
  Bytes frame = MessageFrames(codec.Encode(Make(1, 10), kStageAes, 0), kKindMessage, 1, false, true, sequence)[0];
  Bytes flipped = frame;
  // Offset 70 lies past the 60-byte frame header, so the lengths still agree and only the CRC can
  // tell.
  flipped[70] ^= 1;
  Bytes reply = Frame(FrameFields{kKindReply, 1, 1, 1, true, false}, "abc", true);
  // One byte over the 4000 a part may hold.
  Bytes longFrame = Frame(FrameFields{kKindMessage, 1, 1, 1, true, false}, Bytes(4001, 'x'), true);
  const std::pair<const char*, Bytes> bad[] = {
      {"no greeting", frame},
      {"CRC mismatch", GreetingBlock() + flipped},
      {"reply from the client", GreetingBlock() + reply},
      {"frame too long", GreetingBlock() + longFrame},
      {"gap in the parts", GreetingBlock() + Frame(FrameFields{kKindMessage, 3, 1, 2, true, false}, "z", false)},
  };
  for (const auto& [name, bytes] : bad) {
    ClientStream s;
    std::vector<ClientMessage> got;
    EXPECT_FALSE(s.Feed(bytes, got)) << name;
    EXPECT_FALSE(s.Error().empty()) << name;
    EXPECT_TRUE(got.empty()) << name;
  }
}

TEST(TableServerKeyFile, SameRulesAsTheClient) {
  const char* tmp = std::getenv("VONU_HOME");
  std::string dir = tmp ? tmp : "/tmp";
  auto write = [&](const std::string& name, size_t size, mode_t mode) {
    std::string path = dir + "/" + name;
    // The temporary stream closes at the end of this statement, so the file is complete before its
    // mode is set and it is read.
    std::ofstream(path, std::ios::binary) << Bytes(size, 'k');
    chmod(path.c_str(), mode);
    return path;
  };
  Bytes table;
  std::string why;
  ASSERT_TRUE(ReadKeyFile(write("ok.key", 512, 0600), &table, &why)) << why;
  EXPECT_EQ(RowKey(table, kGameKeyRow), Bytes(16, 'k'));
  // Each refusal changes one thing from the accepted file: its size, its mode (readable by
  // others), or its being there at all.
  EXPECT_FALSE(ReadKeyFile(write("short.key", 500, 0600), &table, &why));
  EXPECT_FALSE(ReadKeyFile(write("open.key", 512, 0644), &table, &why));
  EXPECT_FALSE(ReadKeyFile(dir + "/missing.key", &table, &why));
}

}  // namespace
