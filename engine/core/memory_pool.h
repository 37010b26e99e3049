#pragma once
// The record allocator of the engine modules: a chain of blocks, each carved
// from its front into chunks with an 8-byte header {payload size, state}.
// Chunks given back wait on free lists by size and are handed out again
// first, the last one given back first; a request no free chunk of its size
// serves is carved from the first block with room, then split from a larger
// free chunk, and only then does the pool grow. Allocating and freeing take
// constant time however many records the pool holds (freeing finds its
// block by a binary search over the few blocks, which double in size).
// Blocks are given back to the heap only by Release (or the destructor).
// Two process-wide figures, summed over all pools, tell the system detail
// overlay how much the pools took from the heap and how much is handed out.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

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
  // Makes every block empty again; records handed out are invalid.
  void Reset();
  // Frees every block; the pool is empty afterwards (Alloc grows it again).
  void Release();

  uint32_t GetCapacity() const { return capacity_.load(std::memory_order_relaxed); }
  uint32_t GetFree() const { return free_.load(std::memory_order_relaxed); }
  uint32_t GetNextBlockSize() const { return nextBlockSize_; }
  uint32_t GetBlockCount() const { return static_cast<uint32_t>(blocks_.size()); }

  // Data bytes of every block of every pool.
  static int64_t AllocatedBytes();
  // Bytes handed out by Alloc and not given back, in every pool.
  static int64_t UsedBytes();

  static constexpr uint32_t kChunkHeader = 8;

 private:
  struct Block;
  struct Chunk;
  // Free chunks of 8, 16, ... kLargestBinned payload bytes wait on a list of
  // their own size; larger ones share one list that is searched first fit.
  static constexpr uint32_t kLargestBinned = 512;
  static constexpr uint32_t kBins = kLargestBinned / 8;

  Block* AddBlock(uint32_t dataSize);
  void* Carve(Block* b, uint32_t n);
  // Marks c handed out and returns its record.
  void* Hand(Chunk* c);
  void* TakeFree(Chunk*& list, uint32_t n);
  void* SplitLarger(uint32_t n);
  void PushFree(Chunk* c);
  Chunk*& ListOf(uint32_t size);
  void ClearFreeLists();
  // The figures are read by any thread and written only by the pool's user
  // (a pool is never used by two threads at once): plain stores suffice.
  static void Add(std::atomic<uint32_t>& figure, int64_t delta) {
    figure.store(static_cast<uint32_t>(figure.load(std::memory_order_relaxed) + delta),
                 std::memory_order_relaxed);
  }

  std::atomic<uint32_t> capacity_{0};
  std::atomic<uint32_t> free_{0};
  uint32_t nextBlockSize_ = 0;
  std::vector<Block*> blocks_;     // in the order they were added
  std::vector<Block*> byAddress_;  // the same, by address, for Free's search
  // Blocks before this one have too little room left to carve a record.
  size_t firstRoomy_ = 0;
  Chunk* bins_[kBins] = {};
  Chunk* large_ = nullptr;

  // Every pool, for the process-wide figures.
  MemoryPool* prevPool_ = nullptr;
  MemoryPool* nextPool_ = nullptr;
};
