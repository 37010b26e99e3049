#pragma once
// The one bounded reader of outside data: bodies from the server, records
// from the hall, files and skins. Little-endian words and fixed-size texts;
// every read is checked against what is held. A read past the end fails the
// reader: it returns zeros from then on and Ok() is false, so a record is
// read field by field and checked once at the end.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class ByteReader {
 public:
  ByteReader(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}
  explicit ByteReader(std::string_view bytes) : ByteReader(bytes.data(), bytes.size()) {}
  explicit ByteReader(const std::vector<uint8_t>& bytes) : ByteReader(bytes.data(), bytes.size()) {}

  bool Ok() const { return ok_; }
  size_t Position() const { return pos_; }
  size_t Size() const { return size_; }
  size_t Remaining() const { return ok_ ? size_ - pos_ : 0; }
  // True when n more bytes can be read.
  bool Has(size_t n) const { return ok_ && n <= size_ - pos_; }

  uint8_t U8() { return static_cast<uint8_t>(Word(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Word(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Word(4)); }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  uint64_t U64() { return Word(8); }
  int64_t I64() { return static_cast<int64_t>(U64()); }

  // Copies n bytes out; false (and the reader failed) when they are not there.
  bool Bytes(void* out, size_t n) {
    if (!Take(n)) {
      if (out && n) std::memset(out, 0, n);
      return false;
    }
    if (n) std::memcpy(out, data_ + pos_ - n, n);
    return true;
  }
  // A view of the next n bytes (empty on failure).
  std::string_view View(size_t n) {
    if (!Take(n)) return {};
    return std::string_view(reinterpret_cast<const char*>(data_ + pos_ - n), n);
  }
  // A text field of exactly n bytes: the text up to its first zero byte (or
  // all n bytes when there is none). Bytes are kept as they are (GBK).
  std::string FixedText(size_t n) {
    std::string_view v = View(n);
    size_t end = v.find('\0');
    return std::string(v.substr(0, end == std::string_view::npos ? v.size() : end));
  }
  bool Skip(size_t n) { return Take(n); }
  // Moves to an absolute offset within the data.
  bool Seek(size_t offset) {
    if (!ok_ || offset > size_) return Fail();
    pos_ = offset;
    return true;
  }
  // A reader over the next n bytes, which this reader skips.
  ByteReader Sub(size_t n) {
    if (!Take(n)) return ByteReader(nullptr, 0).Failed();
    return ByteReader(data_ + pos_ - n, n);
  }

 private:
  bool Take(size_t n) {
    if (!ok_ || n > size_ - pos_) return Fail();
    pos_ += n;
    return true;
  }
  bool Fail() {
    ok_ = false;
    return false;
  }
  ByteReader Failed() {
    ok_ = false;
    return *this;
  }
  uint64_t Word(size_t n) {
    if (!Take(n)) return 0;
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(data_[pos_ - n + i]) << (8 * i);
    return v;
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

// Builds little-endian records field by field.
class ByteWriter {
 public:
  void U8(uint8_t v) { out_.push_back(v); }
  void U16(uint16_t v) { Word(v, 2); }
  void U32(uint32_t v) { Word(v, 4); }
  void I32(int32_t v) { Word(static_cast<uint32_t>(v), 4); }
  void U64(uint64_t v) { Word(v, 8); }
  void I64(int64_t v) { Word(static_cast<uint64_t>(v), 8); }
  void Bytes(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    out_.insert(out_.end(), b, b + n);
  }
  // A text in a field of exactly n bytes, zero-padded; a longer text is cut
  // so that its zero terminator still fits, never inside a two-byte character.
  void FixedText(std::string_view text, size_t n);
  void Zeros(size_t n) { out_.insert(out_.end(), n, 0); }
  // Overwrites a 32-bit word written earlier (a length filled in afterwards).
  void PatchU32(size_t offset, uint32_t v) {
    for (size_t i = 0; i < 4 && offset + i < out_.size(); ++i) out_[offset + i] = static_cast<uint8_t>(v >> (8 * i));
  }
  size_t Size() const { return out_.size(); }
  const std::vector<uint8_t>& Data() const { return out_; }
  std::vector<uint8_t> Take() { return std::move(out_); }

 private:
  void Word(uint64_t v, size_t n) {
    for (size_t i = 0; i < n; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  std::vector<uint8_t> out_;
};

}  // namespace plat
