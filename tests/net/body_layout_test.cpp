#include "net/body_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Sample {
  int32_t word = 0;
  uint32_t bits = 0;
  int64_t wide = 0;
  std::string name;
  std::string tail;
};

using S = Sample;
constexpr auto kSample = layout::Make<S>(24, layout::I32(0, &S::word), layout::U32(4, &S::bits),
                                         layout::I64(8, &S::wide), layout::Text(16, 6, &S::name),
                                         layout::Tail(22, 8, &S::tail));
// The same fields where a longer record carries them.
constexpr auto kSampleElsewhere = layout::Relocate(kSample, 64, {40, 0, 4, 12, 18});

uint32_t U32At(const std::vector<uint8_t>& b, size_t offset) {
  uint32_t v;
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}

Sample Filled() {
  Sample s;
  s.word = -2;
  s.bits = 0x80000001u;
  s.wide = -3;
  s.name = "ab\xD5\xC5\xC8\xFD";  // two ASCII bytes, two GBK characters
  s.tail = "rest";
  return s;
}

TEST(BodyLayout, EveryKindIsWrittenAtItsOffsetAndReadBack) {
  const std::vector<uint8_t> b = kSample.Write(Filled());
  ASSERT_EQ(b.size(), 27u);  // the fixed part, and the tail with its zero
  EXPECT_EQ(U32At(b, 0), 0xFFFFFFFEu);
  EXPECT_EQ(U32At(b, 4), 0x80000001u);
  EXPECT_EQ(U32At(b, 8), 0xFFFFFFFDu);
  EXPECT_EQ(U32At(b, 12), 0xFFFFFFFFu);
  // Six bytes hold five and the zero: the second GBK character does not fit whole.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 16)), "ab\xD5\xC5");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 22)), "rest");

  Sample back;
  ASSERT_TRUE(kSample.Read(b, back));
  EXPECT_EQ(back.word, -2);
  EXPECT_EQ(back.bits, 0x80000001u);
  EXPECT_EQ(back.wide, -3);
  EXPECT_EQ(back.name, "ab\xD5\xC5");
  EXPECT_EQ(back.tail, "rest");
}

TEST(BodyLayout, AShortBodyIsRefusedAndLeavesTheRecord) {
  const std::vector<uint8_t> b = kSample.Write(Filled());
  Sample kept;
  kept.word = 7;
  EXPECT_FALSE(kSample.Read(b.data(), 23, kept));
  EXPECT_FALSE(kSample.Read(nullptr, 0, kept));
  EXPECT_EQ(kept.word, 7);
  // The fixed part alone: the tail is what of it lies within.
  Sample fixed;
  ASSERT_TRUE(kSample.Read(b.data(), 24, fixed));
  EXPECT_EQ(fixed.tail, "re");
}

TEST(BodyLayout, ARelocatedLayoutKeepsItsFieldsAtTheNewOffsets) {
  static_assert(kSampleElsewhere.size == 64);
  std::vector<uint8_t> record(64, 0xEE);
  kSampleElsewhere.WriteInto(record, Filled());
  EXPECT_EQ(U32At(record, 40), 0xFFFFFFFEu);
  EXPECT_EQ(U32At(record, 0), 0x80000001u);
  EXPECT_EQ(U32At(record, 4), 0xFFFFFFFDu);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.data() + 12)), "ab\xD5\xC5");
  EXPECT_EQ(record[44], 0xEE);  // bytes no field names stay
  Sample back;
  ASSERT_TRUE(kSampleElsewhere.Read(record, back));
  EXPECT_EQ(back.word, -2);
  EXPECT_EQ(back.wide, -3);
  EXPECT_EQ(back.name, "ab\xD5\xC5");
  // The original is unchanged.
  EXPECT_EQ(kSample.fields[0].offset, 0u);
  EXPECT_EQ(kSample.size, 24u);
}

}  // namespace
