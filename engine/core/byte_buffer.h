#pragma once
// A growable byte array with a cursor: Append writes at the cursor, readers
// walk it with Seek, Skip and At. The capacity starts at 32 bytes and
// doubles; new storage is zeroed. Sizes are 32-bit, as the records they hold.
#include <cstdint>
#include <memory>

class ByteBuffer {
 public:
  ByteBuffer();
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // Copies the bytes to the cursor (growing as needed; a growth moves the
  // cursor to the end first); cursor and size advance by length. false, and
  // nothing written, when the buffer would pass kMaxSize.
  bool Append(const void* bytes, int32_t length);
  // Doubles the capacity (the bytes are kept, the cursor moves to the end).
  bool Grow();
  // Size 0, cursor at the start, every byte zeroed; the storage stays.
  void Reset();
  // Cursor = start + min(size, offset).
  void Seek(int32_t offset);
  // Moves the cursor by n, staying within the bytes written.
  void Skip(int32_t n);
  // The byte at offset, or nullptr when offset > size.
  uint8_t* At(int32_t offset);

  int32_t GetSize() const { return size_; }
  int32_t GetCapacity() const { return capacity_; }
  int32_t GetPosition() const { return position_; }
  // Bytes between the cursor and the end of what was written.
  int32_t Remaining() const { return size_ - position_; }
  uint8_t* GetWritePointer() { return data_.get() + position_; }
  uint8_t* GetData() { return data_.get(); }
  const uint8_t* GetData() const { return data_.get(); }

  static constexpr int32_t kMaxSize = 0x40000000;  // 1 GiB

 private:
  int32_t size_ = 0;
  int32_t capacity_ = 32;
  std::unique_ptr<uint8_t[]> data_;
  int32_t position_ = 0;  // the cursor, as an offset
};
