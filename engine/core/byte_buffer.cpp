/*
 * Keeps the appended bytes in one zero-filled heap block that stays larger than the bytes written,
 * so a pointer to the very end is still inside it. A growth moves everything to a new block, so
 * pointers taken before an Append or Grow may be stale afterwards.
 */
#include "engine/core/byte_buffer.h"

#include <algorithm>
#include <cstring>

ByteBuffer::ByteBuffer() : data_(new uint8_t[32]()) {}

bool ByteBuffer::Append(const void* bytes, int32_t length) {
  if (length <= 0) return length == 0;
  if (!bytes || length > kMaxSize - size_) return false;
  // The >= keeps a spare byte: 32 bytes put into an empty buffer of 32 double it, while 31 fit.
  while (size_ + length >= capacity_)
    if (!Grow()) return false;
  // The cursor never passes size, so the bytes fit below size + length.
  std::memcpy(data_.get() + position_, bytes, static_cast<size_t>(length));
  position_ += length;
  size_ += length;
  return true;
}

bool ByteBuffer::Grow() {
  if (capacity_ >= kMaxSize) return false;
  int32_t bigger = capacity_ * 2;
  std::unique_ptr<uint8_t[]> fresh(new uint8_t[static_cast<size_t>(bigger)]());
  std::memcpy(fresh.get(), data_.get(), static_cast<size_t>(size_));
  data_.swap(fresh);
  capacity_ = bigger;
  Seek(size_);
  return true;
}

void ByteBuffer::Reset() {
  size_ = 0;
  position_ = 0;
  std::memset(data_.get(), 0, static_cast<size_t>(capacity_));
}

void ByteBuffer::Seek(int32_t offset) { position_ = std::clamp(offset, 0, size_); }

void ByteBuffer::Skip(int32_t n) {
  int64_t to = static_cast<int64_t>(position_) + n;
  position_ = static_cast<int32_t>(std::clamp<int64_t>(to, 0, size_));
}

uint8_t* ByteBuffer::At(int32_t offset) {
  if (offset < 0 || offset > size_) return nullptr;
  return data_.get() + offset;
}
