/*
 * Words a refused read for the log and stores little-endian words and fixed-width texts into byte
 * buffers. Both stores test the field against the buffer first and leave it untouched when the
 * field does not fit whole.
 */
#include "platform/record_layout.h"

#include "platform/text.h"

namespace layout {

std::string Result::Reason() const {
  switch (problem_) {
    case Problem::kNone: return {};
    case Problem::kShort:
      // ReadEntries passes SIZE_MAX when no needed size can be stated; with a 64-bit size_t it
      // arrives here as -1, so no figure is printed.
      if (max_ == static_cast<int64_t>(SIZE_MAX) || max_ < 0)
        return plat::FormatText("%lld bytes cannot hold the entries asked for", static_cast<long long>(value_));
      return plat::FormatText("%lld bytes, fewer than the %lld the record needs", static_cast<long long>(value_),
                              static_cast<long long>(max_));
    case Problem::kOutOfRange:
      return plat::FormatText("the field at +%u holds %lld, outside %lld..%lld", offset_,
                              static_cast<long long>(value_), static_cast<long long>(min_),
                              static_cast<long long>(max_));
    case Problem::kCount:
      return plat::FormatText("a count of %lld entries, outside 0..%lld", static_cast<long long>(value_),
                              static_cast<long long>(max_));
  }
  return {};
}

void StoreWord(std::vector<uint8_t>& out, size_t offset, uint64_t value, size_t width) {
  // Subtracting only once offset is known to lie within the buffer keeps the test from wrapping
  // around.
  if (offset > out.size() || width > out.size() - offset) return;
  for (size_t i = 0; i < width; ++i) out[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void StoreText(std::vector<uint8_t>& out, size_t offset, size_t width, const std::string& text) {
  if (width == 0 || offset > out.size() || width > out.size() - offset) return;
  plat::SetFieldText(reinterpret_cast<char*>(out.data() + offset), width, text);
}

}  // namespace layout
