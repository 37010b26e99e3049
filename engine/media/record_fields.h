#pragma once
// One walk over a file record's fields, in file order, serves both ways: with
// a FieldReader it fills the record from bytes (through the bounded reader:
// past the end it reads zeros), with a FieldWriter it writes the record.
// A walk is a generic callable walk(io, record) that calls io(field) for each
// integer field and io.Bytes(field, size) for each run of bytes. Integers are
// little-endian.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/byte_reader.h"

namespace record_fields {

struct FieldReader {
  plat::ByteReader& in;
  void operator()(uint8_t& v) { v = in.U8(); }
  void operator()(uint16_t& v) { v = in.U16(); }
  void operator()(uint32_t& v) { v = in.U32(); }
  void Bytes(void* p, size_t n) { in.Bytes(p, n); }
};

struct FieldWriter {
  plat::ByteWriter& out;
  void operator()(uint8_t v) { out.U8(v); }
  void operator()(uint16_t v) { out.U16(v); }
  void operator()(uint32_t v) { out.U32(v); }
  void Bytes(const void* p, size_t n) { out.Bytes(p, n); }
};

// The record the walk reads from the reader's next bytes.
template <class R, class Walk>
R Read(plat::ByteReader& in, Walk walk) {
  R record{};
  FieldReader io{in};
  walk(io, record);
  return record;
}

// The walk's fields of a record appended to the writer.
template <class R, class Walk>
void Write(plat::ByteWriter& out, const R& record, Walk walk) {
  FieldWriter io{out};
  walk(io, record);
}

}  // namespace record_fields
