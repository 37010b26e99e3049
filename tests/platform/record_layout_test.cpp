/*
 * Pins down the bytes that a record layout writes and reads, where a constexpr layout ties offsets
 * in a buffer to members of a struct. Most tests fill a struct, write it, and compare the bytes or
 * read them back into a second struct. kSample serves the field kinds and relocation, kSeat the
 * ranges and arrays, and kEntry the runs of entries at a fixed stride. Inputs that must be refused
 * are built with the layout's own Write, which puts out-of-range values down as they are and
 * leaves the checking to Read.
 */
#include "platform/record_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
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
// The fixed part is 24 bytes but the tail starts at 22, so two bytes of the tail lie inside it and
// a longer text makes the record longer.
constexpr auto kSample = layout::Make<S>(24, layout::I32(0, &S::word), layout::U32(4, &S::bits),
                                         layout::I64(8, &S::wide), layout::Text(16, 6, &S::name),
                                         layout::Tail(22, 8, &S::tail));
// The same fields where a longer record carries them.
constexpr auto kSampleElsewhere = layout::Relocate(kSample, 64, {40, 0, 4, 12, 18});

uint32_t U32At(const std::vector<uint8_t>& b, size_t offset) {
  uint32_t v;
  // Copied instead of cast, since a field's offset need not be aligned for a uint32_t.
  std::memcpy(&v, b.data() + offset, 4);
  return v;
}

Sample Filled() {
  Sample s;
  // Negative numbers and a set top bit show up a lost sign or a value cut to fewer bits.
  s.word = -2;
  s.bits = 0x80000001u;
  s.wide = -3;
  s.name = "ab\xD5\xC5\xC8\xFD";  // two ASCII bytes, two GBK characters
  s.tail = "rest";
  return s;
}

TEST(RecordLayout, EveryKindIsWrittenAtItsOffsetAndReadBack) {
  const std::vector<uint8_t> b = kSample.Write(Filled());
  // The tail starts at 22 and takes four letters and a zero: 22 + 5 = 27.
  ASSERT_EQ(b.size(), 27u);  // the fixed part, and the tail with its zero
  EXPECT_EQ(U32At(b, 0), 0xFFFFFFFEu);
  EXPECT_EQ(U32At(b, 4), 0x80000001u);
  // As 64 bits, -3 is 0xFFFFFFFFFFFFFFFD, stored with its low half first.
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

TEST(RecordLayout, AShortBodyIsRefusedAndLeavesTheRecord) {
  const std::vector<uint8_t> b = kSample.Write(Filled());
  Sample kept;
  kept.word = 7;
  const layout::Result cut = kSample.Read(b.data(), 23, kept);
  EXPECT_FALSE(cut);
  EXPECT_EQ(cut.Reason(), "23 bytes, fewer than the 24 the record needs");
  EXPECT_FALSE(kSample.Read(nullptr, 0, kept));
  EXPECT_EQ(kept.word, 7);
  // The fixed part alone: the tail is what of it lies within.
  Sample fixed;
  ASSERT_TRUE(kSample.Read(b.data(), 24, fixed));
  // Of the tail, 24 - 22 = 2 bytes are present. No zero follows them, so the end of the buffer
  // ends the text.
  EXPECT_EQ(fixed.tail, "re");
}

TEST(RecordLayout, ARelocatedLayoutKeepsItsFieldsAtTheNewOffsets) {
  static_assert(kSampleElsewhere.size == 64);
  // The filler differs from zero, so a byte cleared by mistake can be told from one left alone.
  std::vector<uint8_t> record(64, 0xEE);
  kSampleElsewhere.WriteInto(record, Filled());
  // The new offsets follow the field order of kSample: word moves from 0 to 40, bits from 4 to 0,
  // wide from 8 to 4, name from 16 to 12 and tail from 22 to 18.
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

// A seat as a table record carries it: a chair 0-3, a count of tiles,
// then the tiles themselves, each a tile id 0-143.
struct Seat {
  int32_t user = 0, chair = 0;
  uint16_t flags = 0;
  int16_t delta = 0;
  uint8_t kind = 0;
  std::vector<int32_t> tiles;
  std::vector<uint8_t> kept;
};
// Both ends of a range given to In are allowed. The three tiles take 12 bytes, 16 to 27, and the
// kept bytes 28 to 31 fill the record; bytes 13 to 15 belong to no field.
constexpr auto kSeat = layout::Make<Seat>(
    32, layout::I32(0, &Seat::user), layout::I32(4, &Seat::chair).In(0, 3), layout::U16(8, &Seat::flags),
    layout::I16(10, &Seat::delta), layout::U8(12, &Seat::kind).In(1, 4), layout::I32s(16, 3, &Seat::tiles).In(0, 143),
    layout::Bytes(28, 4, &Seat::kept));

// Only the last of the three tiles varies, so a range check that stopped at the first element
// would be noticed.
std::vector<uint8_t> SeatBytes(int32_t chair, uint8_t kind, int32_t lastTile) {
  Seat s;
  s.user = 900;
  s.chair = chair;
  s.kind = kind;
  s.tiles = {0, 143, lastTile};
  return kSeat.Write(s);
}

TEST(RecordLayout, SmallWordsArraysAndKeptBytesHaveTheirGoldenBytes) {
  Seat s;
  s.user = 0x01020304;
  s.chair = 2;
  s.flags = 0xBEEF;
  s.delta = -2;
  s.kind = 3;
  s.tiles = {7, 143};  // a short row is padded with zeros
  s.kept = {0xAA, 0xBB};
  // Words are stored low byte first: 0x01020304 becomes 04 03 02 01, and -2 in 16 bits becomes FE
  // FF. Bytes without a value, such as the third tile, are zero.
  const std::vector<uint8_t> golden = {0x04, 0x03, 0x02, 0x01, 2, 0, 0, 0, 0xEF, 0xBE, 0xFE, 0xFF, 3, 0, 0, 0,
                                       7,    0,    0,    0,    143, 0, 0, 0, 0,    0,    0,    0,    0xAA, 0xBB, 0, 0};
  EXPECT_EQ(kSeat.Write(s), golden);
  Seat back;
  ASSERT_TRUE(kSeat.Read(golden, back));
  EXPECT_EQ(back.user, 0x01020304);
  EXPECT_EQ(back.flags, 0xBEEF);
  EXPECT_EQ(back.delta, -2);
  EXPECT_EQ(back.kind, 3);
  // The record does not store how many tiles were given, so two written tiles come back as three.
  EXPECT_EQ(back.tiles, (std::vector<int32_t>{7, 143, 0}));
  EXPECT_EQ(back.kept, (std::vector<uint8_t>{0xAA, 0xBB, 0, 0}));
}

TEST(RecordLayout, AFieldOutsideItsRangeRefusesTheRecordWithTheReason) {
  struct Case {
    int32_t chair;
    uint8_t kind;
    int32_t tile;
    // For an array the reason names the offset where the array starts, +16, although the bad tile
    // itself lies at 16 + 2 * 4 = 24.
    const char* reason;  // "" when the record is read
  } cases[] = {
      {0, 1, 0, ""},
      {3, 4, 143, ""},
      {-1, 1, 0, "the field at +4 holds -1, outside 0..3"},
      {4, 1, 0, "the field at +4 holds 4, outside 0..3"},
      {0, 0, 0, "the field at +12 holds 0, outside 1..4"},
      {0, 1, 144, "the field at +16 holds 144, outside 0..143"},
      {0, 1, -1, "the field at +16 holds -1, outside 0..143"},
  };
  for (const Case& c : cases) {
    Seat kept;
    // SeatBytes writes 900 as the user, ahead of the fields that fail, so a read that stored
    // fields as it went would overwrite this 5.
    kept.user = 5;
    const layout::Result r = kSeat.Read(SeatBytes(c.chair, c.kind, c.tile), kept);
    EXPECT_EQ(static_cast<bool>(r), c.reason[0] == 0) << c.chair << " " << int(c.kind) << " " << c.tile;
    EXPECT_EQ(r.Reason(), c.reason);
    if (!r) {
      EXPECT_EQ(kept.user, 5);  // a refused record leaves the one read into
    }
  }
}

// Entries of 16 fixed bytes at a stride of 64 (the rest of each stride is
// the entry's own, unread here).
struct Entry {
  int32_t userId = 0, chair = 0;
  std::string name;
};
constexpr auto kEntry = layout::Make<Entry>(16, layout::I32(0, &Entry::userId), layout::I32(4, &Entry::chair).In(0, 3),
                                            layout::Tail(8, 60, &Entry::name));
constexpr size_t kFirstEntry = 8, kStride = 64;

std::vector<uint8_t> EntriesBody(const std::vector<Entry>& entries, size_t length) {
  std::vector<uint8_t> body(length, 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    const size_t at = kFirstEntry + i * kStride;
    // An entry whose fixed part does not fit is left out. With a length of 87 the second entry
    // would start at 72 and need 88.
    if (at + kEntry.size > length) break;
    std::vector<uint8_t> e = kEntry.Write(entries[i]);
    std::copy(e.begin(), e.begin() + std::min(e.size(), length - at), body.begin() + at);
  }
  return body;
}

TEST(RecordLayout, ReadEntriesNeedsOnlyTheLastEntrysFixedPart) {
  const std::vector<Entry> two = {{11, 0, "one"}, {22, 3, "two"}};
  struct Case {
    size_t length;
    // Signed and 64 bits wide, to allow -1 and INT64_MAX. Such a count times the stride of 64 does
    // not fit in 64 bits, so a plain product could wrap to a small bound.
    int64_t count;
    bool read;
  } cases[] = {
      {kFirstEntry + kStride + 16, 2, true},    // the last entry holds its fixed part only
      {kFirstEntry + 2 * kStride, 2, true},     // both whole
      {kFirstEntry + kStride + 15, 2, false},   // the last entry cut inside its fixed part
      {kFirstEntry + 15, 1, false},
      {kFirstEntry + 16, 1, true},
      {kFirstEntry, 0, true},
      {0, 0, true},
      {kFirstEntry + 2 * kStride, -1, false},
      {kFirstEntry + 2 * kStride, INT64_MAX, false},  // no overflow in the bound
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> body = EntriesBody(two, c.length);
    std::vector<Entry> got;
    const layout::Result r = layout::ReadEntries(kEntry, body.data(), body.size(), kFirstEntry, kStride, c.count,
                                                 [&](int i, const Entry& e) {
                                                   EXPECT_EQ(i, static_cast<int>(got.size()));
                                                   got.push_back(e);
                                                 });
    EXPECT_EQ(static_cast<bool>(r), c.read) << c.length << " bytes, " << c.count << " entries";
    EXPECT_EQ(got.size(), c.read ? static_cast<size_t>(c.count) : 0u);  // all or nothing
    if (c.read && c.count == 2) {
      EXPECT_EQ(got[0].userId, 11);
      EXPECT_EQ(got[0].name, "one");
      EXPECT_EQ(got[1].userId, 22);
      EXPECT_EQ(got[1].chair, 3);
    }
  }
  // 8 + 64 + 16 = 88: the last entry counts with its fixed part, not with a whole stride.
  EXPECT_EQ(layout::EntriesEnd(kFirstEntry, kStride, kEntry.size, 2), kFirstEntry + kStride + 16);
}

TEST(RecordLayout, ReadEntriesRefusesTheWholeRunWhenOneEntryIsOutOfRange) {
  // The first entry is valid and only the second has a bad chair, so zero calls show that all
  // entries are checked before the first is handed out.
  std::vector<uint8_t> body = EntriesBody({{11, 0, "a"}, {22, 4, "b"}}, kFirstEntry + 2 * kStride);
  int called = 0;
  const layout::Result r = layout::ReadEntries(kEntry, body.data(), body.size(), kFirstEntry, kStride, 2,
                                               [&](int, const Entry&) { ++called; });
  EXPECT_FALSE(r);
  // The offset counts from the start of the entry; in the body this field lies at 8 + 64 + 4 = 76.
  EXPECT_EQ(r.Reason(), "the field at +4 holds 4, outside 0..3");
  EXPECT_EQ(called, 0);
}

TEST(RecordLayout, EntriesAreWrittenAndReadBackWithTheirCountBounded) {
  constexpr auto kEntries = layout::EntriesOf(kEntry, kFirstEntry, kStride, 3);
  static_assert(kEntries.End(3) == kFirstEntry + 2 * kStride + 16);
  const std::vector<Entry> three = {{1, 0, "x"}, {2, 1, "y"}, {3, 2, "z"}};
  // Holds the head alone; Write grows the body to 8 + 2 * 64 + 16 = 152 bytes.
  std::vector<uint8_t> body(kFirstEntry, 0xEE);
  kEntries.Write(body, three);
  ASSERT_EQ(body.size(), kEntries.End(3));
  EXPECT_EQ(body[0], 0xEE);  // the head before the entries stays
  std::vector<Entry> back;
  ASSERT_TRUE(kEntries.Read(body.data(), body.size(), 3, back));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[2].userId, 3);
  EXPECT_EQ(back[2].name, "z");
  // Four entries would also need more bytes than the body has, yet the reason names the count, so
  // that bound is checked first.
  const layout::Result tooMany = kEntries.Read(body.data(), body.size(), 4, back);
  EXPECT_FALSE(tooMany);
  EXPECT_EQ(tooMany.Reason(), "a count of 4 entries, outside 0..3");
  EXPECT_EQ(back.size(), 3u);  // kept as it was
}

}  // namespace
