/*
 * Keeps one run of bytes inside a larger block and moves it as little as possible. Taking bytes
 * from the front only advances a start offset. The gap this leaves serves a later prepend, and
 * MakeRoom closes it when the tail is too short for more data. A pointer into the data holds only
 * until a call that moves or replaces the storage.
 */
#include "net/packet_buffer.h"

#include <cstring>
#include <utility>

PacketBuffer::PacketBuffer(const PacketBuffer& other) { *this = other; }

PacketBuffer& PacketBuffer::operator=(const PacketBuffer& other) {
  if (this == &other) return *this;
  begin_ = end_ = 0;
  if (other.Size()) {
    MakeRoom(other.Size());
    std::memcpy(data_.get(), other.Data(), other.Size());
    end_ = other.Size();
  }
  return *this;
}

PacketBuffer::PacketBuffer(PacketBuffer&& other) noexcept { Swap(other); }

PacketBuffer& PacketBuffer::operator=(PacketBuffer&& other) noexcept {
  if (this != &other) {
    // Takes over the old block and frees it at the end of this scope; the source is left empty,
    // with no storage.
    PacketBuffer empty;
    Swap(empty);
    Swap(other);
  }
  return *this;
}

void PacketBuffer::Swap(PacketBuffer& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(capacity_, other.capacity_);
  std::swap(begin_, other.begin_);
  std::swap(end_, other.end_);
}

void PacketBuffer::MakeRoom(size_t n) {
  size_t size = Size();
  if (n <= capacity_) {
    // Enough storage: move the data to the front when the tail is short.
    if (capacity_ - begin_ < n && size) std::memmove(data_.get(), data_.get() + begin_, size);
    if (capacity_ - begin_ < n || size == 0) {
      begin_ = 0;
      end_ = size;
    }
    return;
  }
  // Grow at least twice as large, so that building a large message part by
  // part copies it a bounded number of times rather than once per part.
  size_t wanted = n > capacity_ * 2 ? n : capacity_ * 2;
  // Rounds up to whole steps: from a capacity of 1024, a need of 1500 takes the doubled 2048, and
  // a need of 3000 takes 3072.
  size_t capacity = (wanted + kStep - 1) / kStep * kStep;
  std::unique_ptr<uint8_t[]> data(new uint8_t[capacity]);
  if (size) std::memcpy(data.get(), data_.get() + begin_, size);
  data_ = std::move(data);
  capacity_ = capacity;
  begin_ = 0;
  end_ = size;
}

void PacketBuffer::Reserve(size_t n) {
  if (n > capacity_) MakeRoom(n);
}

size_t PacketBuffer::Append(const void* bytes, size_t n) {
  if (n == 0) return 0;
  size_t size = Size();
  if (capacity_ - begin_ < size + n) MakeRoom(size + n);
  std::memcpy(data_.get() + end_, bytes, n);
  end_ += n;
  return n;
}

size_t PacketBuffer::Prepend(const void* bytes, size_t n) {
  if (n == 0) return 0;
  size_t size = Size();
  // With 4 bytes already read off the front, a 4-byte header fits in the gap and no data moves.
  if (begin_ >= n) {
    begin_ -= n;
  } else {
    if (capacity_ < size + n) MakeRoom(size + n);
    if (size) std::memmove(data_.get() + n, data_.get() + begin_, size);
    begin_ = 0;
    end_ = size + n;
  }
  std::memcpy(data_.get() + begin_, bytes, n);
  return n;
}

void PacketBuffer::AppendU32(uint32_t v) {
  uint8_t b[4];
  PutLe32(b, v);
  Append(b, 4);
}

size_t PacketBuffer::Read(void* dst, size_t n) {
  if (n > capacity_) return 0;
  size_t count = n < Size() ? n : Size();
  if (dst && count) std::memcpy(dst, At(0), count);
  begin_ += count;
  // An emptied queue starts again at the front, so the next append has the whole capacity without
  // a move.
  if (begin_ == end_) begin_ = end_ = 0;
  return count;
}

