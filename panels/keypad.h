#pragma once
// The protection-password keypad's logic: the shuffled key-to-digit map, the
// typed digits and the response to the server's challenge. The digits never
// leave this object; only the response does, and both are wiped as soon as
// they have served (Confirm, close, or the response read by the take-out).
#include <array>
#include <cstdint>
#include <string>

// The constants of the response; they must equal the server's. They are
// settings ([SAFEBOX] KeyGroupDigits and KeyDivisor of the game ini).
struct KeypadSettings {
  int groupDigits = 4;       // G: digits per group, 1-9
  int32_t divisor = 10000;   // D: a power of ten, 10 .. 10^9
  // Reads the two keys; a missing or out-of-range value keeps the default
  // (logged).
  static KeypadSettings Load(const std::string& gameIniPath);
  bool Valid() const;
};

// Shuffles the map in place with Fisher-Yates over a cryptographic
// generator (no clock seed, no modulo bias). False when the generator
// failed; the map is then left as it was.
bool ShuffleDigits(std::array<int32_t, 10>& map);
// A uniform value in [0, bound) from the cryptographic generator (bound >= 1).
bool SecureUniform(uint32_t bound, uint32_t& out);

// The response of typed digits ("0"-"9", 8-16 of them) to a challenge:
// groups of G digits from the left (the last one shorter), their sum plus
// challenge / D plus challenge % D, in signed 32-bit arithmetic with wrap.
int32_t ComputeKeypadResponse(const char* digits, size_t count, int32_t challenge, const KeypadSettings& settings);

class KeypadEntry {
 public:
  static constexpr int kMinDigits = 8;
  static constexpr int kMaxDigits = 16;
  enum class ConfirmResult { kAccepted, kBadLength };

  KeypadEntry();
  ~KeypadEntry();
  KeypadEntry(const KeypadEntry&) = delete;
  KeypadEntry& operator=(const KeypadEntry&) = delete;

  void SetSettings(const KeypadSettings& s) { settings_ = s; }
  const KeypadSettings& Settings() const { return settings_; }
  void SetChallenge(int32_t c) { challenge_ = c; }
  int32_t Challenge() const { return challenge_; }
  void SetMode(int32_t m) { mode_ = m; }
  int32_t Mode() const { return mode_; }

  // The digit shown on key k (0-9).
  int32_t DigitOnKey(int k) const { return map_[static_cast<size_t>(k)]; }
  const std::array<int32_t, 10>& Map() const { return map_; }
  bool Shuffle() { return ShuffleDigits(map_); }

  // Key k (0-9) appends its mapped digit while fewer than 16 are typed;
  // anything else is ignored.
  void PressKey(intptr_t k);
  void Backspace();
  int Count() const { return count_; }
  // One '*' per typed digit.
  std::string Masked() const { return std::string(static_cast<size_t>(count_), '*'); }
  // Wipes the typed digits.
  void ClearDigits();

  // Length check, then the response; the digits are wiped once accepted.
  ConfirmResult Confirm();
  // The response for the take-out: read once, then wiped.
  int32_t TakeResponse();
  int32_t PeekResponse() const { return response_; }
  void ClearResponse();

  // Test view of the typed digits (the real code never reads them back).
  std::string DigitsForTest() const { return std::string(digits_.data(), static_cast<size_t>(count_)); }

 private:
  KeypadSettings settings_;
  std::array<int32_t, 10> map_{};
  std::array<char, 20> digits_{};
  int count_ = 0;
  int32_t challenge_ = 0;
  int32_t mode_ = 0;
  int32_t response_ = 0;
};
