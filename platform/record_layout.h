#pragma once
// One description per record: every wire body, hall record, table record,
// replay block and file header is a layout table stating, once, the offset,
// width and kind of each field, the member of a plain struct it goes to and,
// where the record gives one, the range its value must lie in. The same
// table reads a record through the bounded reader and writes one, so that
// code reads fields by name and never by offset arithmetic. Integers are
// little-endian; texts are GBK, zero-terminated within their fields and
// never cut inside a character.
//
// How a record is described:
// - The fixed part: `Make<R>(size, fields...)`. `size` is the number of
//   bytes every body of the record holds (the bytes a handler reads before
//   any variable part); it is the record's minimum length, the one a
//   dispatcher checks a body against. A field lying past the fixed part
//   fails the compilation of a constexpr layout.
// - Fields: `I32`, `U32`, `I64`, `I16`, `U16`, `U8` (integers), `Text`
//   (a zero-terminated text in a field of fixed width), `Bytes` (a run of
//   bytes kept as they are, such as a nested record kept whole) and `I32s`
//   (a fixed array of words, such as a row of tiles).
// - Ranges: `.In(min, max)` on an integer field (each word of an `I32s`)
//   makes a read refuse a record whose value lies outside, with the reason.
//   Give a range only where the record's definition does (a chair 0-3, a
//   count of at most 100); a read never clamps.
// - The variable part: a `Tail` text runs from its offset to the end of the
//   body; entries repeated at a stride are an `Entries` description (the
//   entry's own layout, where the first starts, the stride, the most a body
//   carries), read with the count the fixed part gives. The last entry
//   needs only its entry's fixed part.
// - Records kept byte for byte (to replay or send again) keep their bytes
//   and read them through their layout whenever a field is needed.
//
//   struct Seat { int32_t user = 0, chair = 0; std::string name; };
//   constexpr auto kSeat = layout::Make<Seat>(40, layout::I32(0, &Seat::user),
//                                             layout::I32(4, &Seat::chair).In(0, 3),
//                                             layout::Text(8, 32, &Seat::name));
//   Seat s;
//   if (layout::Result r = kSeat.Read(body, length, s); !r) Log(r.Reason());
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/text.h"

namespace layout {

enum class Kind : uint8_t {
  kI32,
  kU32,
  kI64,
  kI16,
  kU16,
  kU8,
  kText,   // a text in a field of `width` bytes
  kTail,   // a text from the offset to the end of the body, at most `width` bytes
  kBytes,  // `width` bytes kept as they are
  kI32s,   // `count` words
};

// What a read found: explicit true when the record was read whole and every
// ranged field held a value in its range; otherwise the reason, for the log.
class [[nodiscard]] Result {
 public:
  constexpr Result() = default;
  static constexpr Result Short(size_t have, size_t need) { return Result(Problem::kShort, 0, int64_t(have), 0, int64_t(need)); }
  static constexpr Result OutOfRange(uint32_t offset, int64_t value, int64_t min, int64_t max) {
    return Result(Problem::kOutOfRange, offset, value, min, max);
  }
  static constexpr Result BadCount(int64_t count, int64_t max) { return Result(Problem::kCount, 0, count, 0, max); }

  constexpr explicit operator bool() const { return problem_ == Problem::kNone; }
  // One line saying why the record was refused ("" when it was not).
  std::string Reason() const;

 private:
  enum class Problem : uint8_t { kNone, kShort, kOutOfRange, kCount };
  constexpr Result(Problem p, uint32_t offset, int64_t value, int64_t min, int64_t max)
      : problem_(p), offset_(offset), value_(value), min_(min), max_(max) {}
  Problem problem_ = Problem::kNone;
  uint32_t offset_ = 0;
  int64_t value_ = 0, min_ = 0, max_ = 0;
};

template <class R>
struct Field {
  uint32_t offset = 0;
  uint32_t width = 0;  // bytes, for every kind (an I32s field: 4 x count)
  Kind kind = Kind::kI32;
  bool ranged = false;
  int64_t min = 0, max = 0;
  int32_t R::*i32 = nullptr;
  uint32_t R::*u32 = nullptr;
  int64_t R::*i64 = nullptr;
  int16_t R::*i16 = nullptr;
  uint16_t R::*u16 = nullptr;
  uint8_t R::*u8 = nullptr;
  std::string R::*text = nullptr;
  std::vector<uint8_t> R::*bytes = nullptr;
  std::vector<int32_t> R::*words = nullptr;

  // The field with the range its values must lie in (both ends included).
  constexpr Field In(int64_t lo, int64_t hi) const {
    Field f = *this;
    f.ranged = true;
    f.min = lo;
    f.max = hi;
    return f;
  }
  constexpr bool Integer() const { return kind != Kind::kText && kind != Kind::kTail && kind != Kind::kBytes; }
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
constexpr Field<R> I16(uint32_t offset, int16_t R::*m) {
  return {.offset = offset, .width = 2, .kind = Kind::kI16, .i16 = m};
}
template <class R>
constexpr Field<R> U16(uint32_t offset, uint16_t R::*m) {
  return {.offset = offset, .width = 2, .kind = Kind::kU16, .u16 = m};
}
template <class R>
constexpr Field<R> U8(uint32_t offset, uint8_t R::*m) {
  return {.offset = offset, .width = 1, .kind = Kind::kU8, .u8 = m};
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
// `width` bytes as they are; a write pads a shorter vector with zeros.
template <class R>
constexpr Field<R> Bytes(uint32_t offset, uint32_t width, std::vector<uint8_t> R::*m) {
  return {.offset = offset, .width = width, .kind = Kind::kBytes, .bytes = m};
}
// `count` words in a row; a read gives exactly `count`, a write pads with zeros.
template <class R>
constexpr Field<R> I32s(uint32_t offset, uint32_t count, std::vector<int32_t> R::*m) {
  return {.offset = offset, .width = 4 * count, .kind = Kind::kI32s, .words = m};
}

// Little-endian stores into a buffer already sized by the caller (nothing
// is stored where the buffer is too short).
void StoreWord(std::vector<uint8_t>& out, size_t offset, uint64_t value, size_t width);
void StoreText(std::vector<uint8_t>& out, size_t offset, size_t width, const std::string& text);

// The switches below have an arm for every kind, each reading the member of
// its own kind; GCC 12 cannot see that the arms of kinds a record has no
// member of are never taken, and warns of them as reads past the record.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace detail {
// The word of a ranged field in the record, widened for the range test.
template <class R>
int64_t Value(const Field<R>& f, const R& r) {
  switch (f.kind) {
    case Kind::kI32: return r.*(f.i32);
    case Kind::kU32: return r.*(f.u32);
    case Kind::kI64: return r.*(f.i64);
    case Kind::kI16: return r.*(f.i16);
    case Kind::kU16: return r.*(f.u16);
    case Kind::kU8: return r.*(f.u8);
    default: return 0;
  }
}
}  // namespace detail

template <class R, size_t N>
struct Layout {
  size_t size;  // the fixed part: a body must hold at least this many bytes
  std::array<Field<R>, N> fields;

  // Reads every field; refuses, leaving `out` as it was, a body shorter than
  // the fixed part or a ranged field outside its range.
  Result Read(const uint8_t* body, size_t length, R& out) const {
    if (!body) length = 0;
    if (length < size) return Result::Short(length, size);
    plat::ByteReader whole(body, length);
    R r = out;
    for (const Field<R>& f : fields) {
      plat::ByteReader at = whole;
      at.Seek(f.offset);
      switch (f.kind) {
        case Kind::kI32: r.*(f.i32) = at.I32(); break;
        case Kind::kU32: r.*(f.u32) = at.U32(); break;
        case Kind::kI64: r.*(f.i64) = at.I64(); break;
        case Kind::kI16: r.*(f.i16) = at.I16(); break;
        case Kind::kU16: r.*(f.u16) = at.U16(); break;
        case Kind::kU8: r.*(f.u8) = at.U8(); break;
        case Kind::kText: r.*(f.text) = at.FixedText(f.width); break;
        case Kind::kTail: {
          // A body that ends before the text has an empty one.
          size_t rest = f.offset < length ? length - f.offset : 0;
          r.*(f.text) = rest ? plat::GbkCut(at.FixedText(rest), f.width) : std::string();
          continue;
        }
        case Kind::kBytes: {
          std::string_view v = at.View(f.width);
          (r.*(f.bytes)).assign(v.begin(), v.end());
          break;
        }
        case Kind::kI32s: {
          std::vector<int32_t>& w = r.*(f.words);
          w.resize(f.width / 4);
          for (int32_t& v : w) {
            v = at.I32();
            if (f.ranged && (v < f.min || v > f.max)) return Result::OutOfRange(f.offset, v, f.min, f.max);
          }
          break;
        }
      }
      if (!at.Ok()) return Result::Short(length, f.offset + f.width);
      if (f.ranged && f.kind != Kind::kI32s) {
        const int64_t v = detail::Value(f, r);
        if (v < f.min || v > f.max) return Result::OutOfRange(f.offset, v, f.min, f.max);
      }
    }
    out = r;
    return {};
  }
  Result Read(const std::vector<uint8_t>& body, R& out) const { return Read(body.data(), body.size(), out); }
  Result Read(std::string_view body, R& out) const {
    return Read(reinterpret_cast<const uint8_t*>(body.data()), body.size(), out);
  }

  // A body of the fixed size, zero-filled, with every field written.
  std::vector<uint8_t> Write(const R& in) const {
    std::vector<uint8_t> out(size, 0);
    WriteInto(out, in);
    return out;
  }
  // Writes the fields into an existing body, grown to the fixed size when
  // shorter; bytes no field names keep their values.
  void WriteInto(std::vector<uint8_t>& out, const R& in) const { WriteAt(out, 0, in); }
  // The same, for a record that starts at `at` within a larger one.
  void WriteAt(std::vector<uint8_t>& out, size_t at, const R& in) const {
    if (out.size() < at + size) out.resize(at + size, 0);
    for (const Field<R>& f : fields) {
      const size_t o = at + f.offset;
      switch (f.kind) {
        case Kind::kI32: StoreWord(out, o, static_cast<uint32_t>(in.*(f.i32)), 4); break;
        case Kind::kU32: StoreWord(out, o, in.*(f.u32), 4); break;
        case Kind::kI64: StoreWord(out, o, static_cast<uint64_t>(in.*(f.i64)), 8); break;
        case Kind::kI16: StoreWord(out, o, static_cast<uint16_t>(in.*(f.i16)), 2); break;
        case Kind::kU16: StoreWord(out, o, in.*(f.u16), 2); break;
        case Kind::kU8: StoreWord(out, o, in.*(f.u8), 1); break;
        case Kind::kText: StoreText(out, o, f.width, in.*(f.text)); break;
        case Kind::kTail: {
          std::string t = plat::GbkCut(in.*(f.text), f.width);
          if (out.size() < o + t.size() + 1) out.resize(o + t.size() + 1, 0);
          StoreText(out, o, t.size() + 1, t);
          break;
        }
        case Kind::kBytes: {
          const std::vector<uint8_t>& b = in.*(f.bytes);
          for (size_t i = 0; i < f.width; ++i) out[o + i] = i < b.size() ? b[i] : 0;
          break;
        }
        case Kind::kI32s: {
          const std::vector<int32_t>& w = in.*(f.words);
          for (size_t i = 0; i < f.width / 4; ++i)
            StoreWord(out, o + 4 * i, static_cast<uint32_t>(i < w.size() ? w[i] : 0), 4);
          break;
        }
      }
    }
  }
};

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// A layout whose fields all lie within its fixed part and whose ranges are
// on integers and not empty; one that is not fails the compilation of a
// constexpr layout.
template <class R, size_t N>
constexpr Layout<R, N> Checked(const Layout<R, N>& l) {
  for (const Field<R>& f : l.fields) {
    if (f.kind != Kind::kTail && f.offset + f.width > l.size) throw "a field lies past the end of its layout";
    if (f.ranged && (!f.Integer() || f.min > f.max)) throw "a range on a text or an empty range";
  }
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

// The bytes a body needs to hold `count` entries of `entrySize` bytes at a
// stride from an offset: the last entry needs only its fixed part.
constexpr size_t EntriesEnd(size_t offset, size_t stride, size_t entrySize, size_t count) {
  return count == 0 ? offset : offset + (count - 1) * stride + entrySize;
}

// Entries of one layout repeated at a stride from an offset: reads `count`
// of them, calling fn(index, entry) with each entry read from its own
// stride of the body (the last from what is left, at least its fixed
// part). Refused when the body does not hold them all or an entry is out
// of range (nothing is called then).
template <class R, size_t N, class Fn>
Result ReadEntries(const Layout<R, N>& entry, const uint8_t* body, size_t length, size_t offset, size_t stride,
                   int64_t count, Fn&& fn) {
  if (count < 0) return Result::BadCount(count, 0);
  if (count == 0) return {};
  if (!body) length = 0;
  if (stride == 0 || stride < entry.size) return Result::Short(length, SIZE_MAX);  // entries that overlap
  const size_t room = length >= offset ? length - offset : 0;
  // The last entry's fixed part, then count - 1 whole strides before it.
  const uint64_t before = static_cast<uint64_t>(count - 1);
  if (room < entry.size || before > (room - entry.size) / stride) {
    const bool huge = before > (SIZE_MAX - offset - entry.size) / stride;
    return Result::Short(length, huge ? SIZE_MAX : EntriesEnd(offset, stride, entry.size, static_cast<size_t>(count)));
  }
  std::vector<R> read(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    const size_t at = offset + static_cast<size_t>(i) * stride;
    const size_t held = length - at < stride ? length - at : stride;
    if (Result r = entry.Read(body + at, held, read[static_cast<size_t>(i)]); !r) return r;
  }
  for (size_t i = 0; i < read.size(); ++i) fn(static_cast<int>(i), read[i]);
  return {};
}

// Where a record's entries lie: the entry's layout, the offset of the
// first, the stride, and the most a body may carry (a count beyond is
// refused).
template <class E, size_t N>
struct Entries {
  Layout<E, N> entry;
  size_t offset;
  size_t stride;
  int64_t max;

  // The bytes a body with `count` entries holds at least.
  constexpr size_t End(size_t count) const { return EntriesEnd(offset, stride, entry.size, count); }

  template <class Fn>
  Result Read(const uint8_t* body, size_t length, int64_t count, Fn&& fn) const {
    if (count < 0 || count > max) return Result::BadCount(count, max);
    return ReadEntries(entry, body, length, offset, stride, count, static_cast<Fn&&>(fn));
  }
  // Reads `count` entries into `out` (left as it was when refused).
  Result Read(const uint8_t* body, size_t length, int64_t count, std::vector<E>& out) const {
    std::vector<E> got;
    Result r = Read(body, length, count, [&](int, const E& e) { got.push_back(e); });
    if (r) out = std::move(got);
    return r;
  }
  // Writes the entries at their places, growing the body to hold the last.
  void Write(std::vector<uint8_t>& out, const std::vector<E>& entries) const {
    for (size_t i = 0; i < entries.size(); ++i) entry.WriteAt(out, offset + i * stride, entries[i]);
  }
};

template <class E, size_t N>
constexpr Entries<E, N> EntriesOf(const Layout<E, N>& entry, size_t offset, size_t stride, int64_t max) {
  if (stride < entry.size) throw "entries overlap: the stride is shorter than an entry";
  return {entry, offset, stride, max};
}

}  // namespace layout
