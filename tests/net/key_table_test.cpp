// The packet key file: accepted only whole and private.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "net/key_table.h"
#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

// Byte i holds (i * 31 + 7) mod 256, so a test can work out the value expected at an offset.
std::string WriteKeyFile(const std::string& name, size_t size, mode_t mode) {
  std::string path = testenv::MakeTempDir("keys") + "/" + name;
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + 7);
  EXPECT_TRUE(plat::WriteFileBytes(path, bytes.data(), bytes.size()));
  // Set after writing, so the file ends with the exact mode whatever the umask was.
  chmod(path.c_str(), mode);
  return path;
}

TEST(PacketKeyTable, LoadsAPrivateFileOfExactly512Bytes) {
  PacketKeyTable t;
  std::string error;
  ASSERT_TRUE(t.Load(WriteKeyFile("packet.key", 512, 0600), &error)) << error;
  ASSERT_NE(t.Row(kGameChannelKeyRow), nullptr);
  EXPECT_EQ(t.Row(kGameChannelKeyRow)[0], static_cast<uint8_t>(256 * 31 + 7));
  // Rows are 128 bytes: row 3 ends at offset 3 * 128 + 127 = 511, the file's last byte, 15848 mod
  // 256 = 232.
  EXPECT_EQ(t.Row(3)[127], static_cast<uint8_t>(511 * 31 + 7));
  EXPECT_EQ(t.Row(4), nullptr);
  EXPECT_EQ(t.Row(-1), nullptr);
}

TEST(PacketKeyTable, RefusesWithAClearReason) {
  struct Case {
    const char* name;
    std::string path;
    const char* reason;
  };
  std::string dir = testenv::MakeTempDir("keydir");
  // With no access for group or others, the folder is refused for its kind and not for its mode.
  chmod(dir.c_str(), 0700);
  const Case cases[] = {
      {"missing", dir + "/none.key", "cannot be opened"},
      {"no path", "", "no path is set"},
      {"a folder", dir, "not a regular file"},
      {"short", WriteKeyFile("short.key", 511, 0600), "holds 511 bytes, not 512"},
      {"long", WriteKeyFile("long.key", 513, 0600), "holds 513 bytes, not 512"},
      {"group readable", WriteKeyFile("g.key", 512, 0640), "readable by other users"},
      {"world readable", WriteKeyFile("o.key", 512, 0604), "readable by other users"},
  };
  for (const Case& c : cases) {
    // A new table for each case, so no row can be left from an earlier one.
    PacketKeyTable t;
    std::string error;
    EXPECT_FALSE(t.Load(c.path, &error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(t.Row(0), nullptr) << c.name;
  }
}

TEST(PacketKeyTable, AFailedReloadForgetsTheOldKeys) {
  PacketKeyTable t;
  // Owner read-only passes too, and a null error pointer is accepted on success and on failure.
  ASSERT_TRUE(t.Load(WriteKeyFile("a.key", 512, 0400), nullptr));
  EXPECT_FALSE(t.Load(WriteKeyFile("b.key", 512, 0644), nullptr));
  EXPECT_FALSE(t.Loaded());
  EXPECT_EQ(t.Row(2), nullptr);
}

}  // namespace
