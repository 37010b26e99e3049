// CRC-32, the packet buffer, the transport log and the system helpers.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <random>

#include "engine/core/engine_log.h"
#include "net/crc32.h"
#include "net/packet_buffer.h"
#include "net/sys_helpers.h"
#include "net/transport_log.h"
#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

TEST(Crc32, CheckValueAndAgreementWithZlib) {
  EXPECT_EQ(Crc32Of("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(Crc32Of("", 0), 0u);
  // A null pointer gives 0 even with a length, so nothing is read through it.
  EXPECT_EQ(Crc32Of(nullptr, 5), 0u);
  EXPECT_EQ(Crc32().Entry(1), 0x77073096u);
  // The fixed seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(3);
  std::vector<uint8_t> data(5000);
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  for (size_t n : {1, 7, 8, 9, 63, 4056, 5000}) {
    EXPECT_EQ(Crc32Of(data.data(), n), crc32(0, data.data(), static_cast<uInt>(n))) << n;
    // In two pieces, cut anywhere.
    size_t cut = n / 3;
    // The CRC of the first piece is the start value for the second. For n = 1 the cut is 0, which
    // covers an empty first piece as well.
    EXPECT_EQ(Crc32().Update(Crc32().Update(0, data.data(), cut), data.data() + cut, n - cut),
              crc32(0, data.data(), static_cast<uInt>(n)));
  }
}

TEST(PacketBuffer, GrowsInStepsAndReadsFromTheFront) {
  PacketBuffer b;
  EXPECT_EQ(b.Size(), 0u);
  b.Clear();
  EXPECT_EQ(b.Capacity(), 1024u);
  PacketBuffer c;
  std::string big(1025, 'a');
  EXPECT_EQ(c.Append(big.data(), big.size()), 1025u);
  EXPECT_EQ(c.Capacity(), 2048u);

  b.Append("world", 5);
  b.Prepend("hello ", 6);
  char out[32] = {};
  EXPECT_EQ(b.Read(out, 100), 11u);  // more than held: what is held
  EXPECT_EQ(std::string(out), "hello world");
  EXPECT_EQ(b.Size(), 0u);
  b.Append("abc", 3);
  // A request above what is held but within the capacity takes what there is, as 100 did above.
  // One above the capacity takes nothing and leaves the bytes in place.
  EXPECT_EQ(b.Read(out, 5000), 0u);  // more than the capacity reads nothing
  EXPECT_EQ(b.Size(), 3u);
  EXPECT_EQ(b.Consume(1), 1u);
  EXPECT_EQ(*b.At(0), 'b');
  b.Prepend("Z", 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.Data()), b.Size()), "Zbc");
  // Taking from the front and adding at the end keeps the bytes in order and
  // the storage bounded.
  std::string expect = "Zbc";
  // Each round adds three bytes and takes two, so 5003 remain at the end although 15000 were
  // appended. The capacity stays bounded only if the room freed at the front is used again.
  for (int i = 0; i < 5000; ++i) {
    char piece[3] = {static_cast<char>('a' + i % 26), static_cast<char>('A' + i % 26), '0'};
    b.Append(piece, 3);
    expect.append(piece, 3);
    b.Consume(2);
    expect.erase(0, 2);
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.Data()), b.Size()), expect);
  EXPECT_LE(b.Capacity(), 8192u);
  PacketBuffer copy = b;
  EXPECT_EQ(copy.Size(), b.Size());
  EXPECT_EQ(std::memcmp(copy.Data(), b.Data(), b.Size()), 0);
}

TEST(TransportLog, LineFormatAndFile) {
  plat::LocalTime t{2024, 3, 2, 9, 5, 7, 0};
  EXPECT_EQ(FormatTransportLogLine(t, "x", 0xA001D), "2024/03/02  09:05:07  x\r\n");
  EXPECT_EQ(FormatTransportLogLine(t, "x", kLogToFile), "2024/03/02  09:05:07  x");
  std::string longText(5000, 'y');
  // The date, the time and their spaces take 22 characters, and the text is cut to 3999.
  EXPECT_EQ(FormatTransportLogLine(t, longText, 0).size(), 22u + 3999u);
  // A GBK text is not cut inside a character; the file gets UTF-8.
  std::string gbk(3998, 'a');
  gbk += "\xD7\xCA";
  // The last character takes bytes 3999 and 4000, so the cut at 3999 would split it. It is dropped
  // whole, leaving 3998.
  EXPECT_EQ(FormatTransportLogLine(t, gbk, 0).size(), 22u + 3998u);
  EXPECT_EQ(FormatTransportLogLine(t, "\xD7\xCA\xD4\xB4", 0), "2024/03/02  09:05:07  \xE8\xB5\x84\xE6\xBA\x90");

  LogInit("Game", 0xA001D);
  EXPECT_EQ(TransportLogPath(), DailyLogPath());
  LogPrintf("transport %d %s", 42, std::string(5000, 'w').c_str());
  std::string log = testenv::ReadFile(DailyLogPath());
  size_t at = log.find("  transport 42 w");
  ASSERT_NE(at, std::string::npos);
  // The two spaces before the text are skipped, so the length below counts the text alone, cut at
  // the same 3999.
  std::string line = log.substr(at + 2, log.find("\r\n", at) - at - 2);
  EXPECT_EQ(line.size(), 3999u);
  LogInit("Other", 0);
  EXPECT_NE(TransportLogPath().find("/Other2"), std::string::npos);
  // The log settings outlive this test, so the name "Game" is put back for the tests that follow.
  LogInit("Game", 0);
}

TEST(SysHelpers, PathsAndCopies) {
  EXPECT_EQ(SplitPathParts("C:\\dir\\sub\\file.ext", 3), "C:\\dir\\sub\\");
  // The second argument is a set of bits that add up: 4 is the name and 8 the extension, so 12
  // gives both.
  EXPECT_EQ(SplitPathParts("C:\\dir\\sub\\file.ext", 12), "file.ext");
  EXPECT_EQ(SplitPathParts("C:\\dir\\sub\\file.ext", 4), "file");
  EXPECT_EQ(SplitPathParts("C:\\dir\\sub\\file.ext", 0), "");
  EXPECT_EQ(SplitPathParts("noext", 8), "");
  char buf[8];
  std::memset(buf, 'q', sizeof(buf));
  CopyString(buf, "abc", 6);
  EXPECT_EQ(std::memcmp(buf, "abc\0\0\0qq", 8), 0);
  // A text as long as the limit gets no terminator. The two zeros after "abcd" are left from the
  // copy above.
  CopyString(buf, "abcdefgh", 4);
  EXPECT_EQ(std::memcmp(buf, "abcd\0\0qq", 8), 0);
  CopyString(buf, "xy", -1);
  // A limit of -1 copies up to and including the terminator.
  EXPECT_STREQ(buf, "xy");
  CopyString(nullptr, "xy", -1);

  std::string dir = testenv::MakeTempDir("paths");
  ASSERT_TRUE(plat::WriteFileBytes(dir + "/one.txt", "1", 1));
  EXPECT_TRUE(PathExists(dir + "/one.txt", false));
  EXPECT_TRUE(PathExists(dir + "/*.txt", false));
  EXPECT_FALSE(PathExists(dir + "/one.txt", true));
  EXPECT_FALSE(PathExists(dir, false));
  EXPECT_TRUE(PathExists(dir, true));
  EXPECT_FALSE(PathExists(dir + "/*.none", false));
  EXPECT_EQ(GetModuleDir(), plat::ProgramDir());
}

TEST(SysHelpers, RandomIds) {
  std::string hex;
  const uint8_t bytes[] = {0x00, 0xAB, 0x0F};
  BytesToHex(bytes, 3, hex);
  BytesToHex(bytes, 0, hex);
  EXPECT_EQ(hex, "00ab0f");
  std::string id;
  EXPECT_TRUE(MakeRandomHexId(id));
  EXPECT_EQ(id.size(), 30u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  std::string other;
  MakeRandomHexId(other);
  EXPECT_NE(id, other);
  std::string kept = "keep";
  // A string that already holds text is refused and left as it was, so an id is made only into an
  // empty one.
  EXPECT_FALSE(MakeRandomHexId(kept));
  EXPECT_EQ(kept, "keep");
}

TEST(SysHelpers, AddressesAndTheConnectedProbe) {
  sockaddr_in a{};
  ASSERT_TRUE(ResolveAddress("", 22359, &a));
  EXPECT_EQ(a.sin_addr.s_addr, 0u);
  EXPECT_EQ(ntohs(a.sin_port), 22359);
  ASSERT_TRUE(ResolveAddress("127.0.0.1", 80, &a));
  EXPECT_EQ(ntohl(a.sin_addr.s_addr), 0x7F000001u);
  // Cleared first, so that the EINVAL below must come from this call. Names under .invalid are
  // reserved and do not resolve.
  errno = 0;
  EXPECT_FALSE(ResolveAddress("no-such-host.invalid", 80, &a));
  EXPECT_EQ(errno, EINVAL);

  uint32_t flags = 0;
  EXPECT_TRUE(GetOsVersionFlags(&flags));
  EXPECT_EQ(flags, kOsLinux);
  EXPECT_EQ(GetConnectSeconds(-1), -1);
  EXPECT_EQ(GetConnectSeconds(0), -1);
  int unconnected = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_FALSE(IsSocketConnected(unconnected));
  close(unconnected);
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  EXPECT_EQ(GetConnectSeconds(pair[0]), -1);  // not TCP: no state to read
  close(pair[0]);
  close(pair[1]);
}

}  // namespace

// The 800 parts make 3200000 bytes. Doubling from 4096 to 4194304 takes ten steps, well within the
// limit of 16, while growing by a fixed 1024 would copy the data thousands of times.
TEST(PacketBuffer, GrowsGeometricallyForLargeMessages) {
  PacketBuffer b;
  std::string part(4000, 'p');
  size_t grows = 0, last = 0;
  for (int i = 0; i < 800; ++i) {  // about 3 MB, a part at a time
    b.Append(part.data(), part.size());
    if (b.Capacity() != last) {
      ++grows;
      last = b.Capacity();
    }
  }
  EXPECT_EQ(b.Size(), 800u * 4000u);
  EXPECT_LE(grows, 16u);  // doubling: a bounded number of copies
  EXPECT_LE(b.Capacity(), 2 * b.Size() + 1024);
}
