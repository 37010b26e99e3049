#pragma once
// One description per record or body: the offset, width and kind of each
// field and the member it goes to. The same table reads a body through the
// bounded reader and writes one, so a layout is stated once and handlers
// read fields by name. Integers are little-endian; texts are GBK, zero-
// terminated within their fields and never cut inside a character.
//
//   struct Call { int32_t caller = 0, called = 0; };
//   constexpr auto kCall = layout::Make<Call>(20, layout::I32(0, &Call::caller),
//                                             layout::I32(16, &Call::called));
//   Call c;
//   if (!kCall.Read(body, length, c)) ...   // shorter than 20 bytes
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/byte_reader.h"

namespace layout {

enum class Kind : uint8_t {
  kI32,
  kU32,
  kI64,
  kText,  // a text in a field of `width` bytes
  kTail,  // a text from the offset to the end of the body, at most `width` bytes
};

template <class R>
struct Field {
  uint32_t offset = 0;
  uint32_t width = 0;
  Kind kind = Kind::kI32;
  int32_t R::*i32 = nullptr;
  uint32_t R::*u32 = nullptr;
  int64_t R::*i64 = nullptr;
  std::string R::*text = nullptr;
};

template <class R>
constexpr Field<R> I32(uint32_t offset, int32_t R::*m) {
  return {.offset = offset, .width = 4, .kind = Kind::kI32, .i32 = m};
}
template <class R>
constexpr Field<R> U32(uint32_t offset, uint32_t R::*m) {
  return {.offset = offset, .width = 4, .kind = Kind::kU32, .u32 = m};
}
template <class R>
constexpr Field<R> I64(uint32_t offset, int64_t R::*m) {
  return {.offset = offset, .width = 8, .kind = Kind::kI64, .i64 = m};
}
template <class R>
constexpr Field<R> Text(uint32_t offset, uint32_t width, std::string R::*m) {
  return {.offset = offset, .width = width, .kind = Kind::kText, .text = m};
}
// The rest of the body as a text (the body need not reach past the offset).
template <class R>
constexpr Field<R> Tail(uint32_t offset, uint32_t maxBytes, std::string R::*m) {
  return {.offset = offset, .width = maxBytes, .kind = Kind::kTail, .text = m};
}

// Cuts a text to at most n bytes, never inside a two-byte character.
std::string CutText(std::string_view text, size_t n);
// Little-endian stores into a buffer already sized by the caller.
void StoreWord(std::vector<uint8_t>& out, size_t offset, uint64_t value, size_t width);
void StoreText(std::vector<uint8_t>& out, size_t offset, size_t width, const std::string& text);

template <class R, size_t N>
struct Layout {
  size_t size;  // the fixed part: a body must hold at least this many bytes
  std::array<Field<R>, N> fields;

  // Reads every field; false, leaving `out` as it was, when the body is
  // shorter than the fixed part.
  [[nodiscard]] bool Read(const uint8_t* body, size_t length, R& out) const {
    if (!body || length < size) return false;
    plat::ByteReader whole(body, length);
    R r = out;
    for (const Field<R>& f : fields) {
      plat::ByteReader at = whole;
      at.Seek(f.offset);
      switch (f.kind) {
        case Kind::kI32: r.*(f.i32) = at.I32(); break;
        case Kind::kU32: r.*(f.u32) = at.U32(); break;
        case Kind::kI64: r.*(f.i64) = at.I64(); break;
        case Kind::kText: r.*(f.text) = at.FixedText(f.width); break;
        case Kind::kTail: {
          // A body that ends before the text has an empty one.
          size_t rest = f.offset < length ? length - f.offset : 0;
          r.*(f.text) = rest ? CutText(at.FixedText(rest), f.width) : std::string();
          continue;
        }
      }
      if (!at.Ok()) return false;
    }
    out = r;
    return true;
  }
  [[nodiscard]] bool Read(const std::vector<uint8_t>& body, R& out) const { return Read(body.data(), body.size(), out); }

  // A body of the fixed size, zero-filled, with every field written.
  std::vector<uint8_t> Write(const R& in) const {
    std::vector<uint8_t> out(size, 0);
    WriteInto(out, in);
    return out;
  }
  // Writes the fields into an existing body (at least the fixed size).
  void WriteInto(std::vector<uint8_t>& out, const R& in) const {
    if (out.size() < size) out.resize(size, 0);
    for (const Field<R>& f : fields) {
      switch (f.kind) {
        case Kind::kI32: StoreWord(out, f.offset, static_cast<uint32_t>(in.*(f.i32)), 4); break;
        case Kind::kU32: StoreWord(out, f.offset, in.*(f.u32), 4); break;
        case Kind::kI64: StoreWord(out, f.offset, static_cast<uint64_t>(in.*(f.i64)), 8); break;
        case Kind::kText: StoreText(out, f.offset, f.width, in.*(f.text)); break;
        case Kind::kTail: {
          std::string t = CutText(in.*(f.text), f.width);
          if (out.size() < f.offset + t.size() + 1) out.resize(f.offset + t.size() + 1, 0);
          StoreText(out, f.offset, t.size() + 1, t);
          break;
        }
      }
    }
  }
};

// A layout whose fields all lie within its fixed part; one that does not
// fails the compilation of a constexpr layout.
template <class R, size_t N>
constexpr Layout<R, N> Checked(const Layout<R, N>& l) {
  for (const Field<R>& f : l.fields)
    if (f.kind != Kind::kTail && f.offset + f.width > l.size) throw "a field lies past the end of its layout";
  return l;
}

// A layout of record R with a fixed part of `size` bytes.
template <class R, class... F>
constexpr Layout<R, sizeof...(F)> Make(size_t size, F... fields) {
  return Checked(Layout<R, sizeof...(F)>{size, {fields...}});
}

// The fields of a layout, in the same order, at other offsets of a record
// of another size: where a second record carries one record's fields too.
template <class R, size_t N>
constexpr Layout<R, N> Relocate(const Layout<R, N>& from, size_t size, const uint32_t (&offsets)[N]) {
  Layout<R, N> l = from;
  l.size = size;
  for (size_t i = 0; i < N; ++i) l.fields[i].offset = offsets[i];
  return Checked(l);
}

// Entries of one layout repeated at a stride from an offset: reads `count`
// of them, calling fn(index, entry); false when the body does not hold them
// all (nothing is called then).
template <class R, size_t N, class Fn>
[[nodiscard]] bool ReadEntries(const Layout<R, N>& entry, const uint8_t* body, size_t length, size_t offset,
                               size_t stride, int64_t count, Fn&& fn) {
  if (count < 0 || !body) return count == 0;
  if (stride < entry.size) return false;
  if (offset > length || static_cast<uint64_t>(count) > (length - offset) / stride) return false;
  // A last entry needs only its fixed part.
  for (int64_t i = 0; i < count; ++i) {
    R r{};
    size_t at = offset + static_cast<size_t>(i) * stride;
    if (!entry.Read(body + at, length - at, r)) return false;
    fn(static_cast<int>(i), r);
  }
  return true;
}

}  // namespace layout
