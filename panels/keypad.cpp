/*
 * Collects digits typed on a keypad and folds them with a challenge into one 32-bit response.
 * PressKey translates each key through the digit map, Confirm computes the response and wipes the
 * digits, and TakeResponse hands it over and clears it. Wiping uses OPENSSL_cleanse because an
 * ordinary fill could be optimised away.
 */
#include "panels/keypad.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "platform/ini.h"
#include "platform/log.h"

namespace {
// 1000 is reduced to 1 and passes; 1200 stops at 12 and fails. 1 itself is refused.
bool IsPowerOfTen(int64_t v) {
  if (v < 10) return false;
  while (v % 10 == 0) v /= 10;
  return v == 1;
}
}  // namespace

bool KeypadSettings::Valid() const {
  return groupDigits >= 1 && groupDigits <= 9 && divisor <= 1000000000 && IsPowerOfTen(divisor);
}

KeypadSettings KeypadSettings::Load(const std::string& gameIniPath) {
  KeypadSettings s;
  KeypadSettings read = s;
  read.groupDigits = plat::GetPrivateProfileInt("SAFEBOX", "KeyGroupDigits", s.groupDigits, gameIniPath);
  read.divisor = plat::GetPrivateProfileInt("SAFEBOX", "KeyDivisor", s.divisor, gameIniPath);
  // Both values are taken or neither: one bad value brings back both defaults.
  if (read.Valid()) return read;
  plat::Diagnostic("keypad: [SAFEBOX] KeyGroupDigits=%d KeyDivisor=%d out of range, defaults kept", read.groupDigits,
                   static_cast<int>(read.divisor));
  return s;
}

// For bound 10 the limit is 4294967289, so the accepted values form whole blocks of ten and each
// remainder is equally likely. Bound 0 fails.
bool SecureUniform(uint32_t bound, uint32_t& out) {
  if (bound <= 1) {
    out = 0;
    return bound == 1;
  }
  // Rejection sampling: values in the incomplete last block are drawn again.
  const uint32_t limit = UINT32_MAX - (UINT32_MAX % bound + 1) % bound;
  for (int tries = 0; tries < 64; ++tries) {
    uint32_t r = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&r), sizeof r) != 1) return false;
    if (r <= limit) {
      out = r % bound;
      return true;
    }
  }
  return false;
}

bool ShuffleDigits(std::array<int32_t, 10>& map) {
  // Works on a copy, so a failure halfway leaves the caller's map whole.
  std::array<int32_t, 10> work = map;
  for (size_t i = work.size() - 1; i > 0; --i) {
    uint32_t j = 0;
    if (!SecureUniform(static_cast<uint32_t>(i + 1), j)) {
      plat::Diagnostic("keypad: the random generator failed; the key order is unchanged");
      return false;
    }
    std::swap(work[i], work[j]);
  }
  map = work;
  return true;
}

// With groups of 4 and divisor 10000, "123456" and challenge 70005 give 1234 + 56 + 7 + 5 = 1302.
// Sums are unsigned and wrap modulo 2^32.
int32_t ComputeKeypadResponse(const char* digits, size_t count, int32_t challenge, const KeypadSettings& settings) {
  const KeypadSettings s = settings.Valid() ? settings : KeypadSettings{};
  const size_t g = static_cast<size_t>(s.groupDigits);
  uint32_t sum = 0;
  for (size_t at = 0; at < count; at += g) {
    uint32_t group = 0;
    for (size_t k = at; k < count && k < at + g; ++k) group = group * 10 + static_cast<uint32_t>(digits[k] - '0');
    sum += group;
  }
  const int32_t quotient = challenge / s.divisor;
  const int32_t remainder = challenge % s.divisor;
  sum += static_cast<uint32_t>(quotient);
  sum += static_cast<uint32_t>(remainder);
  return static_cast<int32_t>(sum);
}

KeypadEntry::KeypadEntry() {
  for (size_t i = 0; i < map_.size(); ++i) map_[i] = static_cast<int32_t>(i);
}

KeypadEntry::~KeypadEntry() {
  ClearDigits();
  ClearResponse();
}

void KeypadEntry::PressKey(intptr_t k) {
  if (k < 0 || k >= 10) return;
  if (count_ >= kMaxDigits) return;
  // Stores the digit the map assigns to the key, not the key number.
  digits_[static_cast<size_t>(count_++)] = static_cast<char>('0' + map_[static_cast<size_t>(k)]);
  digits_[static_cast<size_t>(count_)] = 0;
}

void KeypadEntry::Backspace() {
  if (count_ < 1 || count_ > kMaxDigits) return;
  digits_[static_cast<size_t>(--count_)] = 0;
}

void KeypadEntry::ClearDigits() {
  OPENSSL_cleanse(digits_.data(), digits_.size());
  count_ = 0;
}

KeypadEntry::ConfirmResult KeypadEntry::Confirm() {
  // A bad length keeps the digits, so entry can go on.
  if (count_ < kMinDigits || count_ > kMaxDigits) return ConfirmResult::kBadLength;
  response_ = ComputeKeypadResponse(digits_.data(), static_cast<size_t>(count_), challenge_, settings_);
  ClearDigits();
  return ConfirmResult::kAccepted;
}

// A second call returns 0, which looks the same as a response of 0.
int32_t KeypadEntry::TakeResponse() {
  const int32_t r = response_;
  ClearResponse();
  return r;
}

void KeypadEntry::ClearResponse() {
  OPENSSL_cleanse(&response_, sizeof response_);
  response_ = 0;
}
