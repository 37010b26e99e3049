#pragma once
// The first-fit record allocator of the engine modules: a chain of blocks,
// each cut into chunks with an 8-byte header {payload size, next free chunk}.
// Blocks are given back to the heap only by Release (or the destructor).
// Two process-wide counters, shared by all pools, tell the system detail
// overlay how much the pools took from the heap and how much is handed out.
#include <atomic>
#include <cstddef>
#include <cstdint>

class MemoryPool {
 public:
  // The first block holds recordsPerBlock records of recordSize bytes with
  // their chunk headers.
  MemoryPool(uint32_t recordSize, uint32_t recordsPerBlock);
  ~MemoryPool();
  MemoryPool(const MemoryPool&) = delete;
  MemoryPool& operator=(const MemoryPool&) = delete;

  // A record of n bytes, 8-byte aligned (n is rounded up to a multiple of 8,
  // and 0 to 8). Grows the pool when no free chunk fits.
  void* Alloc(uint32_t n);
  // Gives a record back. A pointer that this pool did not hand out, or one
  // already given back, is ignored.
  void Free(void* p);
  // Makes every block one free chunk again; records handed out are invalid.
  void Reset();
  // Frees every block; the pool is empty afterwards (Alloc grows it again).
  void Release();

  uint32_t GetCapacity() const { return capacity_; }
  uint32_t GetFree() const { return free_; }
  uint32_t GetNextBlockSize() const { return nextBlockSize_; }
  uint32_t GetBlockCount() const { return blockCount_; }

  // Data bytes of every block of every pool.
  static int64_t AllocatedBytes() { return allocatedBytes_.load(); }
  // Bytes handed out by Alloc and not given back.
  static int64_t UsedBytes() { return usedBytes_.load(); }

  static constexpr uint32_t kChunkHeader = 8;

 private:
  struct Block;
  Block* AddBlock(uint32_t dataSize);
  void* AllocIn(Block* b, uint32_t n);
  static void FormatBlock(Block* b);

  uint32_t capacity_ = 0;
  uint32_t free_ = 0;
  uint32_t nextBlockSize_ = 0;
  uint32_t blockCount_ = 0;
  Block* first_ = nullptr;

  static std::atomic<int64_t> allocatedBytes_;
  static std::atomic<int64_t> usedBytes_;
};
