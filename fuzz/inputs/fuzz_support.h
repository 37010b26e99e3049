#pragma once
// What the input fuzz targets share. Each target is one source file that
// includes this header once.
//
// The targets log as the program does: their program folder is a temporary
// one, so that the logs of a run land there and not beside the binary.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "frame/hall_records.h"
#include "platform/files.h"

namespace fuzzsupport {

inline void UseTemporaryHome() {
  if (const char* home = std::getenv("VONU_HOME"); home && *home) return;
  static std::string dir = "/tmp/vonu-fuzz-" + std::to_string(getpid());
  if (!plat::MakeDirectories(dir)) return;
  setenv("VONU_HOME", dir.c_str(), 1);
}

// Reads every byte handed over, so that a length that overstates what is
// there is seen by the address checker.
inline volatile uint8_t g_touched = 0;
inline void Touch(const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) g_touched = g_touched + b[i];
}
inline void Touch(const std::string& s) { Touch(s.data(), s.size()); }

// The hall-link key of the targets.
inline std::array<uint8_t, kHallKeyBlockSize> TestKeyBlock() {
  std::array<uint8_t, kHallKeyBlockSize> block;
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 37 + 11);
  return block;
}

// Splits the fuzz bytes into records, at most maxSteps of them: a pick byte,
// a two-byte length (cut to what is left) and that many bytes. Each record
// is handed over as its own copy, exactly as long as it is, so that a read
// past its end is seen.
template <typename Handle>
void ForEachRecord(const uint8_t* data, size_t size, int maxSteps, Handle handle) {
  size_t at = 0;
  for (int steps = 0; steps < maxSteps && at < size; ++steps) {
    uint8_t pick = data[at++];
    size_t n = size - at;
    if (n >= 2) {
      n = std::min<size_t>(n - 2, data[at] | data[at + 1] << 8);
      at += 2;
    }
    std::vector<uint8_t> record(data + at, data + at + n);
    at += n;
    handle(pick, record);
  }
}

}  // namespace fuzzsupport

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::UseTemporaryHome();
  return 0;
}
