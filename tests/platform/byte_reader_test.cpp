#include "platform/byte_reader.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteReader, ReadsLittleEndianFields) {
  const uint8_t bytes[] = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF, 0xFF,
                           'a',  'b',  0,    'z'};
  plat::ByteReader r(bytes, sizeof(bytes));
  EXPECT_EQ(r.U8(), 1);
  EXPECT_EQ(r.U16(), 0x1234);
  EXPECT_EQ(r.U32(), 0x12345678u);
  EXPECT_EQ(r.I32(), -1);
  EXPECT_EQ(r.FixedText(4), "ab");
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.Remaining(), 0u);
}

TEST(ByteReader, AReadPastTheEndFailsForGood) {
  const uint8_t bytes[] = {1, 2, 3};
  plat::ByteReader r(bytes, sizeof(bytes));
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_FALSE(r.Ok());
  EXPECT_EQ(r.U8(), 0);  // nothing more is read once failed
  EXPECT_EQ(r.Remaining(), 0u);
  plat::ByteReader huge(bytes, sizeof(bytes));
  EXPECT_FALSE(huge.Skip(SIZE_MAX));  // no overflow in the bound check
  // Past the start the overflowing form of the bound (pos + n > size)
  // would wrap to a small number and let the skip through.
  plat::ByteReader moved(bytes, sizeof(bytes));
  EXPECT_EQ(moved.U8(), 1);
  EXPECT_FALSE(moved.Skip(SIZE_MAX));
  EXPECT_FALSE(moved.Ok());
  EXPECT_EQ(moved.Remaining(), 0u);
  plat::ByteReader almost(bytes, sizeof(bytes));
  almost.U16();
  EXPECT_FALSE(almost.Skip(SIZE_MAX - 1));
  plat::ByteReader sub(bytes, sizeof(bytes));
  EXPECT_FALSE(sub.Sub(4).Ok());
  EXPECT_FALSE(sub.Ok());
}

TEST(ByteReader, SubReaderIsBoundedToItsPart) {
  const uint8_t bytes[] = {2, 0, 0, 0, 9, 9, 7};
  plat::ByteReader r(bytes, sizeof(bytes));
  uint32_t n = r.U32();
  plat::ByteReader part = r.Sub(n);
  EXPECT_EQ(part.U16(), 0x0909);
  EXPECT_EQ(part.U8(), 0);
  EXPECT_FALSE(part.Ok());
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.U8(), 7);
}

TEST(ByteWriter, FixedTextPadsAndCutsAtCharacterBoundaries) {
  struct Case {
    std::string text;
    size_t field;
    std::string expected;
  };
  const Case cases[] = {
      {"ab", 4, std::string("ab\0\0", 4)},
      {"abcd", 4, std::string("abc\0", 4)},
      {"a\xD7\xCA", 3, std::string("a\0\0", 3)},  // the two-byte character does not fit
      {"a\xD7\xCA", 4, std::string("a\xD7\xCA\0", 4)},
  };
  for (const Case& c : cases) {
    plat::ByteWriter w;
    w.FixedText(c.text, c.field);
    EXPECT_EQ(std::string(w.Data().begin(), w.Data().end()), c.expected);
  }
}

}  // namespace
