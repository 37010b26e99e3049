#include "engine/core/memory_pool.h"

#include <cstdlib>
#include <cstring>
#include <new>

std::atomic<int64_t> MemoryPool::allocatedBytes_{0};
std::atomic<int64_t> MemoryPool::usedBytes_{0};

namespace {
// Chunk links are offsets into the block's data.
constexpr uint32_t kEndOfList = 0xFFFFFFFFu;
constexpr uint32_t kInUse = 0xFFFFFFFEu;

struct ChunkHeader {
  uint32_t size;  // payload bytes
  uint32_t next;  // offset of the next free chunk, kEndOfList, or kInUse
};
static_assert(sizeof(ChunkHeader) == MemoryPool::kChunkHeader);
}  // namespace

struct MemoryPool::Block {
  uint32_t dataSize;
  uint32_t firstFree;  // offset or kEndOfList
  Block* next;
  alignas(16) unsigned char data[];

  ChunkHeader* At(uint32_t offset) { return reinterpret_cast<ChunkHeader*>(data + offset); }
};

MemoryPool::MemoryPool(uint32_t recordSize, uint32_t recordsPerBlock) {
  uint64_t size = static_cast<uint64_t>(recordsPerBlock) * (static_cast<uint64_t>(recordSize) + kChunkHeader);
  if (size < 2 * kChunkHeader) size = 2 * kChunkHeader;
  if (size > 0x40000000u) size = 0x40000000u;
  nextBlockSize_ = static_cast<uint32_t>(size) & ~7u;
  AddBlock(nextBlockSize_);
}

MemoryPool::~MemoryPool() { Release(); }

void MemoryPool::FormatBlock(Block* b) {
  ChunkHeader* c = b->At(0);
  c->size = b->dataSize - kChunkHeader;
  c->next = kEndOfList;
  b->firstFree = 0;
}

MemoryPool::Block* MemoryPool::AddBlock(uint32_t dataSize) {
  void* raw = ::operator new(sizeof(Block) + dataSize, std::align_val_t{16});
  Block* b = static_cast<Block*>(raw);
  b->dataSize = dataSize;
  b->next = nullptr;
  FormatBlock(b);
  if (!first_) {
    first_ = b;
  } else {
    Block* last = first_;
    while (last->next) last = last->next;
    last->next = b;
  }
  capacity_ += dataSize;
  free_ += dataSize;
  ++blockCount_;
  allocatedBytes_ += dataSize;
  return b;
}

void* MemoryPool::AllocIn(Block* b, uint32_t n) {
  uint32_t* link = &b->firstFree;
  while (*link != kEndOfList) {
    uint32_t offset = *link;
    ChunkHeader* c = b->At(offset);
    if (c->size >= n) {
      if (c->size >= n + kChunkHeader) {
        // Split: the rest stays on the list in this chunk's place.
        uint32_t restOffset = offset + kChunkHeader + n;
        ChunkHeader* rest = b->At(restOffset);
        rest->size = c->size - n - kChunkHeader;
        rest->next = c->next;
        *link = restOffset;
      } else {
        *link = c->next;  // exactly n, or too little left over to split
      }
      c->size = n;
      c->next = kInUse;
      free_ -= n;
      usedBytes_ += n;
      return b->data + offset + kChunkHeader;
    }
    link = &c->next;
  }
  return nullptr;
}

void* MemoryPool::Alloc(uint32_t n) {
  if (n == 0) n = 8;
  if (n > 0x7FFFFFF0u) return nullptr;
  n = (n + 7u) & ~7u;
  for (Block* b = first_; b; b = b->next)
    if (void* p = AllocIn(b, n)) return p;
  uint32_t size = nextBlockSize_ > n + kChunkHeader ? nextBlockSize_ : n + kChunkHeader;
  Block* grown = AddBlock(size);
  if (nextBlockSize_ <= 0x40000000u) nextBlockSize_ *= 2;
  return AllocIn(grown, n);
}

void MemoryPool::Free(void* p) {
  if (!p) return;
  unsigned char* at = static_cast<unsigned char*>(p);
  for (Block* b = first_; b; b = b->next) {
    if (at < b->data + kChunkHeader || at >= b->data + b->dataSize) continue;
    uint32_t offset = static_cast<uint32_t>(at - b->data) - kChunkHeader;
    if (offset % 8 != 0) return;
    ChunkHeader* c = b->At(offset);
    if (c->next != kInUse || offset + kChunkHeader + static_cast<uint64_t>(c->size) > b->dataSize) return;
    c->next = b->firstFree;
    b->firstFree = offset;
    free_ += c->size;
    usedBytes_ -= c->size;
    return;
  }
}

void MemoryPool::Reset() {
  usedBytes_ -= static_cast<int64_t>(capacity_) - static_cast<int64_t>(free_);
  for (Block* b = first_; b; b = b->next) FormatBlock(b);
  free_ = capacity_;
}

void MemoryPool::Release() {
  // Records still handed out stop counting as used with their blocks.
  usedBytes_ -= static_cast<int64_t>(capacity_) - static_cast<int64_t>(free_);
  Block* b = first_;
  while (b) {
    Block* next = b->next;
    allocatedBytes_ -= b->dataSize;
    ::operator delete(b, std::align_val_t{16});
    b = next;
  }
  first_ = nullptr;
  capacity_ = free_ = 0;
  blockCount_ = 0;
}
