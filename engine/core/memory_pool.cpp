#include "engine/core/memory_pool.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <mutex>
#include <new>

namespace {
// A chunk's state word.
constexpr uint32_t kInUse = 0xFFFFFFFEu;
constexpr uint32_t kFree = 0xFFFFFFFDu;
// The smallest record: a free chunk keeps its list link in the payload.
constexpr uint32_t kSmallestRecord = 8;

// Every pool, for the process-wide figures.
std::mutex& PoolsLock() {
  static std::mutex lock;
  return lock;
}
MemoryPool* g_pools = nullptr;
}  // namespace

struct MemoryPool::Chunk {
  uint32_t size;   // payload bytes
  uint32_t state;  // kInUse or kFree
  Chunk* nextFree;  // the first payload bytes, while the chunk is free
};

struct MemoryPool::Block {
  uint32_t dataSize;
  uint32_t top;  // bytes carved from the front of data
  alignas(16) unsigned char data[];

  Chunk* At(uint32_t offset) { return reinterpret_cast<Chunk*>(data + offset); }
  uint32_t Room() const { return dataSize - top; }
};

MemoryPool::MemoryPool(uint32_t recordSize, uint32_t recordsPerBlock) {
  {
    std::lock_guard<std::mutex> hold(PoolsLock());
    nextPool_ = g_pools;
    if (g_pools) g_pools->prevPool_ = this;
    g_pools = this;
  }
  uint64_t size = static_cast<uint64_t>(recordsPerBlock) * (static_cast<uint64_t>(recordSize) + kChunkHeader);
  if (size < 2 * kChunkHeader) size = 2 * kChunkHeader;
  if (size > 0x40000000u) size = 0x40000000u;
  nextBlockSize_ = static_cast<uint32_t>(size) & ~7u;
  AddBlock(nextBlockSize_);
}

MemoryPool::~MemoryPool() {
  Release();
  std::lock_guard<std::mutex> hold(PoolsLock());
  if (prevPool_) prevPool_->nextPool_ = nextPool_;
  else g_pools = nextPool_;
  if (nextPool_) nextPool_->prevPool_ = prevPool_;
}

int64_t MemoryPool::AllocatedBytes() {
  std::lock_guard<std::mutex> hold(PoolsLock());
  int64_t sum = 0;
  for (const MemoryPool* p = g_pools; p; p = p->nextPool_) sum += p->GetCapacity();
  return sum;
}

int64_t MemoryPool::UsedBytes() {
  // What a pool hands out is what its capacity lacks of being free.
  std::lock_guard<std::mutex> hold(PoolsLock());
  int64_t sum = 0;
  for (const MemoryPool* p = g_pools; p; p = p->nextPool_)
    sum += static_cast<int64_t>(p->GetCapacity()) - p->GetFree();
  return sum;
}

MemoryPool::Block* MemoryPool::AddBlock(uint32_t dataSize) {
  void* raw = ::operator new(sizeof(Block) + dataSize, std::align_val_t{16});
  Block* b = static_cast<Block*>(raw);
  b->dataSize = dataSize;
  b->top = 0;
  blocks_.push_back(b);
  auto at = std::upper_bound(byAddress_.begin(), byAddress_.end(), b,
                             [](const Block* x, const Block* y) { return std::less<const Block*>()(x, y); });
  byAddress_.insert(at, b);
  Add(capacity_, dataSize);
  Add(free_, dataSize);
  return b;
}

MemoryPool::Chunk*& MemoryPool::ListOf(uint32_t size) {
  return size <= kLargestBinned ? bins_[size / 8 - 1] : large_;
}

void MemoryPool::PushFree(Chunk* c) {
  Chunk*& list = ListOf(c->size);
  c->state = kFree;
  c->nextFree = list;
  list = c;
}

void MemoryPool::ClearFreeLists() {
  std::fill(std::begin(bins_), std::end(bins_), nullptr);
  large_ = nullptr;
}

void* MemoryPool::Carve(Block* b, uint32_t n) {
  static_assert(offsetof(Chunk, nextFree) == kChunkHeader, "a record starts right after its chunk header");
  if (b->Room() < n + kChunkHeader) return nullptr;
  Chunk* c = b->At(b->top);
  b->top += n + kChunkHeader;
  c->size = n;
  return Hand(c);
}

void* MemoryPool::Hand(Chunk* c) {
  c->state = kInUse;
  Add(free_, -static_cast<int64_t>(c->size));
  return &c->nextFree;
}

void* MemoryPool::TakeFree(Chunk*& list, uint32_t n) {
  for (Chunk** link = &list; *link; link = &(*link)->nextFree) {
    Chunk* c = *link;
    if (c->size < n) continue;
    *link = c->nextFree;
    if (c->size >= n + kChunkHeader + kSmallestRecord) {
      // The rest of the chunk waits on the list of its own size.
      auto* rest = reinterpret_cast<Chunk*>(reinterpret_cast<unsigned char*>(c) + kChunkHeader + n);
      rest->size = c->size - n - kChunkHeader;
      PushFree(rest);
    }
    // A few bytes too many stay with the chunk unused, as when it is carved.
    c->size = n;
    return Hand(c);
  }
  return nullptr;
}

void* MemoryPool::SplitLarger(uint32_t n) {
  if (n <= kLargestBinned)
    for (uint32_t bin = n / 8; bin < kBins; ++bin)
      if (bins_[bin]) return TakeFree(bins_[bin], n);
  return TakeFree(large_, n);
}

void* MemoryPool::Alloc(uint32_t n) {
  if (n == 0) n = kSmallestRecord;
  if (n > 0x7FFFFFF0u) return nullptr;
  n = (n + 7u) & ~7u;
  if (n <= kLargestBinned) {
    // The chunk of this size given back last.
    if (Chunk*& bin = bins_[n / 8 - 1]) {
      Chunk* c = bin;
      bin = c->nextFree;
      return Hand(c);
    }
  } else if (void* p = TakeFree(large_, n)) {
    return p;
  }
  // Carving goes through the blocks in order; a block left behind gives the
  // room it has left to the free lists.
  while (firstRoomy_ < blocks_.size()) {
    Block* b = blocks_[firstRoomy_];
    if (void* p = Carve(b, n)) return p;
    if (b->Room() >= kChunkHeader + kSmallestRecord) {
      Chunk* rest = b->At(b->top);
      rest->size = b->Room() - kChunkHeader;
      PushFree(rest);
      b->top = b->dataSize;
    }
    ++firstRoomy_;
  }
  if (void* p = SplitLarger(n)) return p;
  uint32_t size = nextBlockSize_ > n + kChunkHeader ? nextBlockSize_ : n + kChunkHeader;
  Block* grown = AddBlock(size);
  if (nextBlockSize_ <= 0x40000000u) nextBlockSize_ *= 2;
  return Carve(grown, n);
}

void MemoryPool::Free(void* p) {
  if (!p) return;
  const auto at = reinterpret_cast<uintptr_t>(p);
  // The last block that starts at or below p.
  auto it = std::upper_bound(byAddress_.begin(), byAddress_.end(), at, [](uintptr_t a, const Block* b) {
    return a < reinterpret_cast<uintptr_t>(b->data);
  });
  if (it == byAddress_.begin()) return;
  Block* b = *(it - 1);
  const auto data = reinterpret_cast<uintptr_t>(b->data);
  if (at < data + kChunkHeader || at >= data + b->top) return;
  const uint32_t offset = static_cast<uint32_t>(at - data) - kChunkHeader;
  if (offset % 8 != 0) return;
  Chunk* c = b->At(offset);
  if (c->state != kInUse || offset + kChunkHeader + static_cast<uint64_t>(c->size) > b->top) return;
  Add(free_, c->size);
  PushFree(c);
}

void MemoryPool::Reset() {
  for (Block* b : blocks_) b->top = 0;
  ClearFreeLists();
  firstRoomy_ = 0;
  free_.store(GetCapacity(), std::memory_order_relaxed);
}

void MemoryPool::Release() {
  // Records still handed out stop counting as used with their blocks.
  for (Block* b : blocks_) ::operator delete(b, std::align_val_t{16});
  blocks_.clear();
  byAddress_.clear();
  ClearFreeLists();
  firstRoomy_ = 0;
  capacity_.store(0, std::memory_order_relaxed);
  free_.store(0, std::memory_order_relaxed);
}
