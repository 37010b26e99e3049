#pragma once
// A growable byte queue that all framing and coding steps work on. Storage
// grows in whole 1024-byte steps and never shrinks; bytes are added at either
// end and taken from the front.
#include <cstddef>
#include <cstdint>
#include <memory>

// Little-endian 32-bit words in byte arrays, as every wire record keeps them.
inline void PutLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
inline uint32_t GetLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

class PacketBuffer {
 public:
  static constexpr size_t kStep = 1024;

  PacketBuffer() = default;
  PacketBuffer(const PacketBuffer& other);
  PacketBuffer& operator=(const PacketBuffer& other);
  PacketBuffer(PacketBuffer&& other) noexcept;
  PacketBuffer& operator=(PacketBuffer&& other) noexcept;

  size_t Size() const { return end_ - begin_; }
  size_t Capacity() const { return capacity_; }
  // Drops all data and makes sure at least one step of storage exists.
  void Clear() {
    begin_ = end_ = 0;
    if (capacity_ < kStep) MakeRoom(kStep);
  }
  // Grows the capacity to hold n bytes when it is smaller.
  void Reserve(size_t n);
  size_t Append(const void* bytes, size_t n);
  size_t Prepend(const void* bytes, size_t n);
  void AppendU32(uint32_t v);
  // Adds n bytes of unspecified content at the end and returns them, for a
  // stage that writes its output in place.
  uint8_t* Extend(size_t n) {
    if (capacity_ - begin_ < Size() + n || !data_) MakeRoom(Size() + n > 0 ? Size() + n : 1);
    uint8_t* p = data_.get() + end_;
    end_ += n;
    return p;
  }
  // Removes n bytes (at most Size()) from the end.
  void DropBack(size_t n) { end_ -= n < Size() ? n : Size(); }
  // Copies the first min(n, Size()) bytes out and removes them; n larger than
  // the capacity reads nothing and returns 0.
  size_t Read(void* dst, size_t n);
  size_t Consume(size_t n) { return Read(nullptr, n); }
  // Pointer to the byte at offset from the front.
  uint8_t* At(size_t offset) { return data_.get() + begin_ + offset; }
  const uint8_t* At(size_t offset) const { return data_.get() + begin_ + offset; }
  const uint8_t* Data() const { return data_ ? At(0) : nullptr; }
  // The little-endian word at offset (the caller checks Size()).
  uint32_t U32At(size_t offset) const { return GetLe32(At(offset)); }

  void Swap(PacketBuffer& other) noexcept;

 private:
  // Room for n bytes of data starting at the front of the storage.
  void MakeRoom(size_t n);

  std::unique_ptr<uint8_t[]> data_;
  size_t capacity_ = 0;
  // Data lies in [begin_, end_) of the storage. Taking bytes from the front
  // only moves begin_; the data moves back to the front when room is needed.
  size_t begin_ = 0;
  size_t end_ = 0;
};
