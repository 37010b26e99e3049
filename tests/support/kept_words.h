#pragma once
// Golden words put into a kept record at their offsets, and read back, for
// tests that build or check a record's bytes by hand.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "net/player_records.h"


template <size_t N>
void PutWord(RawRecord<N>& record, size_t at, int32_t value) {
  if (at + 4 <= N) std::memcpy(record.bytes + at, &value, 4);
}

template <size_t N>
int32_t WordOf(const RawRecord<N>& record, size_t at) {
  int32_t value = 0;
  if (at + 4 <= N) std::memcpy(&value, record.bytes + at, 4);
  return value;
}
