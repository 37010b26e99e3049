/*
 * Checks pack reading through one set of parameterised tests that runs against both the file
 * reader and the memory reader. Each test builds a small pack in memory, may damage its bytes,
 * opens it through the fixture and then walks the records or reads entries by index. The remaining
 * tests cover what does not depend on that choice: the encoded layout of header and record, how
 * file paths are treated, and a null image.
 */
#include "engine/media/pack_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "platform/files.h"
#include "tests/engine_media/pack_test_builder.h"
#include "tests/support/test_env.h"

namespace {

using packtest::Build;
using packtest::Put32;
using packtest::RecordAt;

// The lengths 4, 2, 1 and 6 all differ, so a length is enough to identify a record. The extensions
// alternate, which puts .png at 0 and 2 and .wav at 1 and 3.
std::vector<packtest::Item> FourItems() {
  return {{"a.imge", ".png", "AAAA"},
          {"b.sound", ".wav", "BB"},
          {"c.imge", ".png", "C"},
          {"d.sound", ".wav", "DDDDDD"}};
}

// Both readers over the same bytes: the file reader through a file written
// into a fresh folder, the memory reader straight over the bytes.
class PackReaders : public ::testing::TestWithParam<bool> {
 protected:
  std::unique_ptr<PackFileReader> Open(const std::vector<uint8_t>& bytes) {
    // Callers pass temporaries such as Build(items), which are gone before the reader is used, so
    // the memory reader needs bytes that the fixture holds.
    image_ = bytes;
    if (GetParam()) return std::make_unique<PackMemoryReader>(image_.data(), image_.size());
    std::string path = testenv::MakeTempDir("pack") + "/p.cvr";
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void.
    EXPECT_TRUE(plat::WriteFileBytes(path, bytes.data(), bytes.size()));
    return std::make_unique<PackFileReader>(path);
  }
  std::vector<uint8_t> image_;
};

TEST_P(PackReaders, WalkVisitsEveryRecordInIndexOrder) {
  auto items = FourItems();
  items.pop_back();
  auto r = Open(Build(items));
  ASSERT_TRUE(r->IsOpen());
  std::vector<uint32_t> seen;
  CvrPackEntry e{};
  // First stands on record 0 and Next moves on before it answers, so record 0 has to be read ahead
  // of the loop. A filter of 0 accepts every record.
  r->First();
  ASSERT_TRUE(r->Current(e));
  seen.push_back(e.length);
  while (r->Next(0)) {
    ASSERT_TRUE(r->Current(e));
    seen.push_back(e.length);
  }
  EXPECT_EQ(seen, (std::vector<uint32_t>{4, 2, 1}));
  // A failed Next leaves the position on the last record, not one past it.
  EXPECT_EQ(r->CurrentIndex(), 2u);
  EXPECT_FALSE(r->Next(0));
}

TEST_P(PackReaders, NextWithFilterStopsOnlyAtMatchingRecords) {
  auto r = Open(Build(FourItems()));
  // The filter is the hash of the extension with its dot, the same value Build stores in the
  // record.
  uint32_t wav = HashRS(".wav");
  r->First();
  ASSERT_TRUE(r->Next(wav));
  EXPECT_EQ(r->CurrentIndex(), 1u);
  ASSERT_TRUE(r->Next(wav));
  EXPECT_EQ(r->CurrentIndex(), 3u);
  EXPECT_FALSE(r->Next(wav));
  // Record 0 itself is never tested: a .wav filter from 0 skips to 1 even
  // though a .png filter would have matched record 0.
  r->First();
  ASSERT_TRUE(r->Next(HashRS(".png")));
  EXPECT_EQ(r->CurrentIndex(), 2u);
}

TEST_P(PackReaders, ReadEntryNeedsRoomForTheWholeEntry) {
  auto r = Open(Build(FourItems()));
  char buf[8];
  // The fill shows that a refused read writes nothing, not even the part that would have fitted.
  std::memset(buf, 'x', sizeof(buf));
  EXPECT_FALSE(r->ReadEntry(3, buf, 5));  // one byte short
  EXPECT_EQ(std::string(buf, 8), "xxxxxxxx");
  ASSERT_TRUE(r->ReadEntry(3, buf, 6));
  EXPECT_EQ(std::string(buf, 6), "DDDDDD");
  // Index 4 is one past the last record, so it fails however much room there is.
  EXPECT_FALSE(r->ReadEntry(4, buf, sizeof(buf)));
  auto block = r->ReadEntryAlloc(0);
  ASSERT_TRUE(block);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(block.get()), 4), "AAAA");
  EXPECT_FALSE(r->ReadEntryAlloc(4));
}

TEST_P(PackReaders, IgnoredBytesChangeNothing) {
  auto clean = Build(FourItems(), 0);
  auto noisy = Build(FourItems(), 0xA5);  // header lead, tail and record spares
  auto a = Open(clean);
  auto b = Open(noisy);
  ASSERT_TRUE(a->IsOpen() && b->IsOpen());
  ASSERT_EQ(a->EntryCount(), b->EntryCount());
  for (uint32_t i = 0; i < a->EntryCount(); ++i) {
    char x[8], y[8];
    ASSERT_TRUE(a->ReadEntry(i, x, sizeof(x)));
    ASSERT_TRUE(b->ReadEntry(i, y, sizeof(y)));
    // Only the entry's own length is compared, since a shorter read leaves the rest of the 8-byte
    // buffers unset.
    EXPECT_EQ(std::memcmp(x, y, a->Record(i).length), 0);
    EXPECT_EQ(a->Record(i).extensionHash, b->Record(i).extensionHash);
  }
}

// Packs that are not well-formed: refused, or cut to the records present;
// never read past what is held.
struct Malformed {
  const char* name;
  // Edits a freshly built, well-formed pack in place.
  std::function<void(std::vector<uint8_t>&)> damage;
  bool open;
  uint32_t entries;          // entries the reader uses
  std::vector<bool> readable;  // per used entry
};

TEST_P(PackReaders, MalformedPacksAreRefusedOrBounded) {
  // The undamaged pack has 176 header bytes, 4 x 32 record bytes and 13 data bytes, 317 in all.
  // The cut at RecordAt(1) + 16 = 224 leaves one whole record, whose data at 304 is gone: one
  // entry, not readable. In the wrapping case 0xFFFFFFF0 + 0x20 is 0x10 in 32 bits, which would
  // look as if it lay inside the pack, so the bounds check must not wrap.
  const Malformed cases[] = {
      {"entry count 0", [](auto& v) { Put32(v, 100, 0); }, false, 0, {}},
      {"index count 0", [](auto& v) { Put32(v, 104, 0); }, false, 0, {}},
      {"entry count above index count", [](auto& v) { Put32(v, 100, 9); }, true, 4,
       {true, true, true, true}},
      {"fewer entries than records", [](auto& v) { Put32(v, 100, 2); }, true, 2, {true, true}},
      {"shorter than the header", [](auto& v) { v.resize(100); }, false, 0, {}},
      {"index cut in the second record", [](auto& v) { v.resize(RecordAt(1) + 16); }, true, 1,
       {false}},
      {"huge index count", [](auto& v) { Put32(v, 100, 0xFFFFFFFF); Put32(v, 104, 0xFFFFFFFF); },
       true, 4, {true, true, true, true}},
      {"record past the end", [](auto& v) { Put32(v, RecordAt(1) + 12, 0x7FFFFFFF); }, true, 4,
       {true, false, true, true}},
      {"length 0xFFFFFFFF", [](auto& v) { Put32(v, RecordAt(2) + 16, 0xFFFFFFFF); }, true, 4,
       {true, true, false, true}},
      {"offset and length wrap 32 bits",
       [](auto& v) { Put32(v, RecordAt(0) + 12, 0xFFFFFFF0); Put32(v, RecordAt(0) + 16, 0x20); },
       true, 4, {false, true, true, true}},
      {"last entry cut short", [](auto& v) { v.pop_back(); }, true, 4, {true, true, true, false}},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.name);
    auto bytes = Build(FourItems());
    c.damage(bytes);
    auto r = Open(bytes);
    // These two are fatal because the loop below calls Record(i) for each expected entry, which
    // needs that many to exist.
    ASSERT_EQ(r->IsOpen(), c.open);
    ASSERT_EQ(r->EntryCount(), c.entries);
    for (uint32_t i = 0; i < c.entries; ++i) {
      char buf[16];
      // A length above 16 would be refused for lack of room, which says nothing about the pack's
      // bounds. Such records, like the one of 0xFFFFFFFF bytes, are judged by ReadEntryAlloc
      // alone.
      if (r->Record(i).length <= sizeof(buf)) {
        EXPECT_EQ(r->ReadEntry(i, buf, sizeof(buf)), static_cast<bool>(c.readable[i])) << i;
      }
      EXPECT_EQ(r->ReadEntryAlloc(i) != nullptr, static_cast<bool>(c.readable[i])) << i;
    }
    // The walk stays inside the records used.
    r->First();
    uint32_t walked = 0;
    CvrPackEntry e{};
    // Current fails at once on a refused pack, so the count stays 0. Otherwise each step needs
    // both a move and a readable record.
    for (bool more = r->Current(e); more; more = r->Next(0) && r->Current(e)) ++walked;
    EXPECT_EQ(walked, c.entries);
  }
}

// False selects the file reader and true the memory reader; the lambda turns that into a readable
// suffix for the test names.
INSTANTIATE_TEST_SUITE_P(FileAndMemory, PackReaders, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Memory" : "File"; });

// Copying with memcpy allows any offset, aligned or not. The caller must leave 4 bytes from there
// to the end.
uint32_t WordAt(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v = 0;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

TEST(PackRecords, TheHeaderAndARecordHaveTheirGoldenBytesAndReadBack) {
  // Filling with 0xEE first exposes any byte the encoder fails to write.
  std::vector<uint8_t> header(kCvrHeaderSize, 0xEE);
  EncodePackHeader({.entryCount = 3, .indexCount = 2}, header.data());
  EXPECT_EQ(WordAt(header, 100), 3u);
  EXPECT_EQ(WordAt(header, 104), 2u);
  EXPECT_EQ(header[0], 0) << "the bytes no field names are zeros";
  EXPECT_EQ(header[175], 0);
  EXPECT_EQ(DecodePackHeader(header.data()).indexCount, 2u);

  const CvrPackEntry e{.rs = 1, .js = 2, .x31 = 3, .offset = 4, .length = 5, .extensionHash = 6,
                       .namesAt = 7, .namesLength = 8};
  std::vector<uint8_t> record(kCvrRecordSize, 0xEE);
  EncodePackEntry(e, record.data());
  // The fields hold 1 to 8 in order, so word i must be i + 1 and two swapped fields would show.
  // Offset 4, for example, is word 3 at byte 12, where the pack builder also puts it.
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(WordAt(record, 4 * i), i + 1) << "word " << i;
  const CvrPackEntry back = DecodePackEntry(record.data());
  EXPECT_EQ(back.offset, 4u);
  EXPECT_EQ(back.namesLength, 8u);
}

TEST(PackFileReader, SlashAndBackslashPathsOpenTheSameFile) {
  std::string dir = testenv::MakeTempDir("packpath");
  auto bytes = Build(FourItems());
  ASSERT_TRUE(plat::WriteFileBytes(dir + "/p.cvr", bytes.data(), bytes.size()));
  std::string back = dir + "\\p.cvr";
  // Turns the folder's slashes as well, so the second path has no forward slash left.
  for (char& c : back) if (c == '/') c = '\\';
  PackFileReader a(dir + "/p.cvr"), b(back);
  ASSERT_TRUE(a.IsOpen());
  ASSERT_TRUE(b.IsOpen());
  // Both spellings end up as one stored path, written with backslashes.
  EXPECT_EQ(a.Path(), b.Path());
  EXPECT_EQ(a.Path().find('/'), std::string::npos);
}

TEST(PackFileReader, MissingFilesAndOverlongPathsAreClosed) {
  PackFileReader missing(testenv::MakeTempDir("packmissing") + "/none.cvr");
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(missing.EntryCount(), 0u);
  // 260 bytes: one past the longest path, even though the file exists.
  std::string dir = testenv::MakeTempDir("packlong");
  // Folder, one slash and this name add up to 260, so the folder itself must be shorter than 259
  // bytes.
  std::string name(260 - dir.size() - 1, 'n');
  std::string path = dir + "/" + name;
  auto bytes = Build(FourItems());
  ASSERT_TRUE(plat::WriteFileBytes(path, bytes.data(), bytes.size()));
  EXPECT_FALSE(PackFileReader(path).IsOpen());
  // One character less gives 259 bytes, which opens. That shows the refusal above came from the
  // length and not from the file's contents.
  std::string shorter = dir + "/" + std::string(name.size() - 1, 'n');
  ASSERT_TRUE(plat::WriteFileBytes(shorter, bytes.data(), bytes.size()));
  EXPECT_TRUE(PackFileReader(shorter).IsOpen());
}

TEST(PackMemoryReader, NullImageIsClosed) {
  // The length claims 1000 bytes, so the reader has to test the pointer itself before it looks at
  // the header.
  PackMemoryReader r(nullptr, 1000);
  EXPECT_FALSE(r.IsOpen());
  char buf[4];
  EXPECT_FALSE(r.ReadEntry(0, buf, sizeof(buf)));
  EXPECT_FALSE(r.ReadEntryAlloc(0));
  CvrPackEntry e{};
  EXPECT_FALSE(r.Current(e));
}

}  // namespace
