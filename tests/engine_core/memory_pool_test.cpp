#include "engine/core/memory_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "engine/core/byte_buffer.h"

namespace {

TEST(MemoryPoolTest, FirstBlockAndCounters) {
  int64_t allocated = MemoryPool::AllocatedBytes();
  int64_t used = MemoryPool::UsedBytes();
  {
    MemoryPool pool(16, 64);
    EXPECT_EQ(pool.GetCapacity(), 1536u);
    EXPECT_EQ(pool.GetFree(), 1536u);
    EXPECT_EQ(pool.GetBlockCount(), 1u);
    EXPECT_EQ(MemoryPool::AllocatedBytes(), allocated + 1536);
    void* a = pool.Alloc(16);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(pool.GetFree(), 1520u);
    EXPECT_EQ(MemoryPool::UsedBytes(), used + 16);
    pool.Free(a);
    EXPECT_EQ(pool.GetFree(), 1536u);
    EXPECT_EQ(MemoryPool::UsedBytes(), used);
    pool.Alloc(16);
    // Release gives the blocks back, and what was handed out stops counting.
    pool.Release();
    EXPECT_EQ(MemoryPool::AllocatedBytes(), allocated);
    EXPECT_EQ(MemoryPool::UsedBytes(), used);
  }
  EXPECT_EQ(MemoryPool::AllocatedBytes(), allocated);
}

TEST(MemoryPoolTest, FillsFirstFitAndGrowsByDoubling) {
  MemoryPool pool(16, 4);  // 4 × 24 = 96 data bytes: one free chunk of 88
  EXPECT_EQ(pool.GetCapacity(), 96u);
  std::set<void*> seen;
  for (int i = 0; i < 3; ++i) {
    void* p = pool.Alloc(16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    std::memset(p, 0xAB, 16);
    EXPECT_TRUE(seen.insert(p).second);
  }
  // 88 - 3 × 24 = 16 bytes are left in one chunk: a 16-byte record fits exactly.
  EXPECT_EQ(pool.GetBlockCount(), 1u);
  pool.Alloc(16);
  EXPECT_EQ(pool.GetBlockCount(), 1u);
  // The next one needs a block of the first block's size; later ones double.
  pool.Alloc(16);
  EXPECT_EQ(pool.GetBlockCount(), 2u);
  EXPECT_EQ(pool.GetCapacity(), 192u);
  EXPECT_EQ(pool.GetNextBlockSize(), 192u);
  // A record larger than the next block gets a block of its own size.
  void* big = pool.Alloc(1000);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(pool.GetBlockCount(), 3u);
  EXPECT_EQ(pool.GetCapacity(), 192u + 1008u);
}

TEST(MemoryPoolTest, FreedChunksAreReusedAndForeignPointersIgnored) {
  MemoryPool pool(32, 8);
  MemoryPool other(32, 8);
  void* a = pool.Alloc(32);
  void* b = pool.Alloc(32);
  void* stranger = other.Alloc(32);
  std::memset(a, 0, 32);
  uint32_t freeBefore = pool.GetFree();
  pool.Free(stranger);                      // not ours
  pool.Free(static_cast<char*>(a) + 8);     // not the start of a record
  int local = 0;
  pool.Free(&local);
  EXPECT_EQ(pool.GetFree(), freeBefore);
  pool.Free(a);
  pool.Free(a);  // given back twice: the second is ignored
  EXPECT_EQ(pool.GetFree(), freeBefore + 32);
  EXPECT_EQ(pool.Alloc(32), a);  // the freed chunk is first on the list
  (void)b;
}

TEST(MemoryPoolTest, OddSizesAreRoundedForAlignmentAndResetStartsOver) {
  MemoryPool pool(52, 64);
  EXPECT_EQ(pool.GetCapacity(), 64u * 60u);
  int64_t used = MemoryPool::UsedBytes();
  std::vector<void*> records;
  for (int i = 0; i < 10; ++i) {
    void* p = pool.Alloc(52);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
    records.push_back(p);
  }
  EXPECT_EQ(MemoryPool::UsedBytes(), used + 10 * 56);
  pool.Reset();
  EXPECT_EQ(pool.GetFree(), pool.GetCapacity());
  EXPECT_EQ(MemoryPool::UsedBytes(), used);
  EXPECT_EQ(pool.Alloc(52), records[0]);
  EXPECT_NE(pool.Alloc(0), nullptr);
}

// A pane that keeps a window of records, dropping the oldest for each new
// one: once warm the pool stops growing, and no two live records overlap.
TEST(MemoryPoolTest, AWindowOfRecordsIsServedFromFreedChunksWithoutGrowing) {
  MemoryPool pool(40, 16);
  std::vector<unsigned char*> window;
  uint32_t tag = 0;
  auto add = [&] {
    auto* p = static_cast<unsigned char*>(pool.Alloc(40));
    ASSERT_NE(p, nullptr);
    std::memset(p, static_cast<int>(++tag & 0xFF), 40);
    window.push_back(p);
  };
  for (int i = 0; i < 300; ++i) add();
  const uint32_t blocks = pool.GetBlockCount();
  const uint32_t freeWhenFull = pool.GetFree();
  for (int step = 0; step < 3000; ++step) {
    pool.Free(window.front());
    window.erase(window.begin());
    add();
  }
  EXPECT_EQ(pool.GetBlockCount(), blocks);
  EXPECT_EQ(pool.GetFree(), freeWhenFull);
  // Each live record still holds the byte it was filled with.
  for (size_t i = 0; i < window.size(); ++i) {
    const auto expected = static_cast<unsigned char>((tag - window.size() + 1 + i) & 0xFF);
    for (int b = 0; b < 40; ++b) ASSERT_EQ(window[i][b], expected) << "record " << i;
  }
}

// Mixed sizes: a request that no free chunk of its size serves takes the
// block's room, then a piece of a larger free chunk, before the pool grows.
TEST(MemoryPoolTest, LargerFreeChunksAreSplitBeforeThePoolGrows) {
  MemoryPool pool(16, 8);  // 8 × 24 = 192 data bytes
  void* big = pool.Alloc(120);
  void* small = pool.Alloc(16);
  ASSERT_NE(big, nullptr);
  ASSERT_NE(small, nullptr);
  pool.Free(big);
  // 192 - 128 - 24 = 40 bytes of room: one 16-byte record, then pieces of
  // the freed 120 bytes (24 bytes each with its header) for four more.
  std::set<void*> seen{small};
  for (int i = 0; i < 5; ++i) {
    auto* p = static_cast<unsigned char*>(pool.Alloc(16));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(seen.insert(p).second);
    if (i > 0) {
      EXPECT_GE(p, static_cast<unsigned char*>(big));
      EXPECT_LT(p, static_cast<unsigned char*>(big) + 120);
    }
  }
  EXPECT_EQ(pool.GetBlockCount(), 1u);
  // A record larger than anything free grows the pool; the room the first
  // block had left then serves a small one.
  void* grown = pool.Alloc(400);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(pool.GetBlockCount(), 2u);
  EXPECT_NE(pool.Alloc(8), nullptr);
  EXPECT_EQ(pool.GetBlockCount(), 2u);
}

TEST(ByteBufferTest, GrowsSeeksAndChecksOffsets) {
  ByteBuffer b;
  EXPECT_EQ(b.GetCapacity(), 32);
  EXPECT_EQ(b.GetSize(), 0);
  uint8_t bytes[40];
  for (int i = 0; i < 40; ++i) bytes[i] = static_cast<uint8_t>(i);
  ASSERT_TRUE(b.Append(bytes, 40));
  EXPECT_EQ(b.GetCapacity(), 64);
  EXPECT_EQ(b.GetSize(), 40);
  EXPECT_EQ(b.GetPosition(), 40);
  EXPECT_EQ(std::memcmp(b.GetData(), bytes, 40), 0);
  EXPECT_EQ(b.At(40), b.GetData() + 40);
  EXPECT_EQ(b.At(41), nullptr);
  EXPECT_EQ(b.At(-1), nullptr);

  struct {
    int32_t seek, skip, expected;
  } moves[] = {{10, 0, 10}, {100, 0, 40}, {-5, 0, 0}, {10, 5, 15}, {10, 1000, 40}, {10, -50, 0}};
  for (const auto& m : moves) {
    b.Seek(m.seek);
    b.Skip(m.skip);
    EXPECT_EQ(b.GetPosition(), m.expected) << m.seek << "+" << m.skip;
  }
  EXPECT_FALSE(b.Append(bytes, -1));
  EXPECT_FALSE(b.Append(nullptr, 4));
  EXPECT_EQ(b.GetSize(), 40);

  b.Reset();
  EXPECT_EQ(b.GetSize(), 0);
  EXPECT_EQ(b.GetCapacity(), 64);
  EXPECT_EQ(b.GetData()[5], 0);
}

}  // namespace
