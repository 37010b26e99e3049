// The protection-password keypad: the response under configured constants,
// typing limits, the wiping of digits and response, and the shuffle's
// distribution over many layouts.
#include "panels/keypad.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/ini.h"
#include "tests/support/test_env.h"

namespace {

struct ResponseCase {
  const char* digits;
  int32_t challenge;
  int groupDigits;
  int32_t divisor;
  int32_t expected;
};

TEST(KeypadResponse, TableOfConstants) {
  const ResponseCase cases[] = {
      // 1234 + 5678 + 12345 + 6789
      {"12345678", 123456789, 4, 10000, 1234 + 5678 + 12345 + 6789},
      // a length that is not a multiple of G ends in a shorter group
      {"123456789", 123456789, 4, 10000, 1234 + 5678 + 9 + 12345 + 6789},
      {"1234567890123456", 0, 4, 10000, 1234 + 5678 + 9012 + 3456},
      // negative challenges truncate toward zero
      {"00000000", -123456789, 4, 10000, -12345 - 6789},
      // other constants: groups of 3, divisor 1000
      {"87654321", 1000999, 3, 1000, 876 + 543 + 21 + 1000 + 999},
      {"99999999", 2147483647, 9, 10, 99999999 + 214748364 + 7},
      // the sum wraps as signed 32-bit arithmetic
      {"999999999999999", 2147483647, 9, 1000000000, static_cast<int32_t>(999999999u + 999999u + 2u + 147483647u)},
  };
  for (const ResponseCase& c : cases) {
    KeypadSettings s;
    s.groupDigits = c.groupDigits;
    s.divisor = c.divisor;
    ASSERT_TRUE(s.Valid()) << c.digits;
    EXPECT_EQ(ComputeKeypadResponse(c.digits, std::strlen(c.digits), c.challenge, s), c.expected)
        << c.digits << " " << c.challenge;
  }
}

TEST(KeypadResponse, ConstantsAreSettings) {
  const std::string dir = testenv::MakeTempDir("keypad");
  const std::string ini = dir + "/game.ini";
  KeypadSettings def = KeypadSettings::Load(ini);
  EXPECT_EQ(def.groupDigits, 4);
  EXPECT_EQ(def.divisor, 10000);
  plat::WritePrivateProfileString("SAFEBOX", "KeyGroupDigits", "3", ini);
  plat::WritePrivateProfileString("SAFEBOX", "KeyDivisor", "1000", ini);
  KeypadSettings read = KeypadSettings::Load(ini);
  EXPECT_EQ(read.groupDigits, 3);
  EXPECT_EQ(read.divisor, 1000);
  // Out of range: not a power of ten, or groups that overflow a word.
  for (auto [g, d] : {std::pair{"3", "1500"}, std::pair{"10", "1000"}, std::pair{"0", "1000"}, std::pair{"3", "0"}}) {
    plat::WritePrivateProfileString("SAFEBOX", "KeyGroupDigits", g, ini);
    plat::WritePrivateProfileString("SAFEBOX", "KeyDivisor", d, ini);
    KeypadSettings bad = KeypadSettings::Load(ini);
    EXPECT_EQ(bad.groupDigits, 4) << g << " " << d;
    EXPECT_EQ(bad.divisor, 10000) << g << " " << d;
  }
}

TEST(KeypadEntry, TypingLimitsAndWiping) {
  KeypadEntry k;
  for (int i = 0; i < 7; ++i) k.PressKey(i);
  EXPECT_EQ(k.Masked(), "*******");
  // Seven digits: the length is refused and the entry stays.
  EXPECT_EQ(k.Confirm(), KeypadEntry::ConfirmResult::kBadLength);
  EXPECT_EQ(k.DigitsForTest(), "0123456");
  // Keys outside 0-9 are ignored; a 17th digit is ignored.
  k.PressKey(-1);
  k.PressKey(10);
  EXPECT_EQ(k.Count(), 7);
  for (int i = 0; i < 12; ++i) k.PressKey(9);
  EXPECT_EQ(k.Count(), 16);
  k.Backspace();
  EXPECT_EQ(k.Count(), 15);
  k.ClearDigits();
  k.Backspace();  // on an empty entry: nothing
  EXPECT_EQ(k.Count(), 0);

  k.SetChallenge(123456789);
  for (char c : std::string("12345678")) k.PressKey(c - '0');  // identity map
  EXPECT_EQ(k.Confirm(), KeypadEntry::ConfirmResult::kAccepted);
  // Digits are wiped at once; the response is read once.
  EXPECT_EQ(k.Count(), 0);
  EXPECT_EQ(k.DigitsForTest(), "");
  EXPECT_EQ(k.TakeResponse(), 1234 + 5678 + 12345 + 6789);
  EXPECT_EQ(k.PeekResponse(), 0);
}

TEST(KeypadEntry, KeysTypeTheirMappedDigit) {
  KeypadEntry k;
  ASSERT_TRUE(k.Shuffle());
  std::string expected;
  for (int key = 0; key < 10; ++key) {
    k.PressKey(key);
    expected += static_cast<char>('0' + k.DigitOnKey(key));
  }
  EXPECT_EQ(k.DigitsForTest(), expected);
}

// Each showing shuffles the previous order again, so draws from the identity
// and draws chained on each other must both be uniform.
TEST(KeypadShuffle, EveryDigitInEveryPlaceUniformly) {
  constexpr int kRuns = 20000;
  for (bool chained : {false, true}) {
    std::array<std::array<int, 10>, 10> seen{};
    long fixedPoints = 0;
    std::array<int32_t, 10> map{};
    for (int i = 0; i < 10; ++i) map[static_cast<size_t>(i)] = i;
    for (int run = 0; run < kRuns; ++run) {
      std::array<int32_t, 10> before = map;
      if (!chained)
        for (int i = 0; i < 10; ++i) before[static_cast<size_t>(i)] = map[static_cast<size_t>(i)] = i;
      ASSERT_TRUE(ShuffleDigits(map));
      std::array<int, 10> count{};
      for (int place = 0; place < 10; ++place) {
        ++seen[static_cast<size_t>(place)][static_cast<size_t>(map[static_cast<size_t>(place)])];
        ++count[static_cast<size_t>(map[static_cast<size_t>(place)])];
        if (map[static_cast<size_t>(place)] == before[static_cast<size_t>(place)]) ++fixedPoints;
      }
      for (int d = 0; d < 10; ++d) ASSERT_EQ(count[static_cast<size_t>(d)], 1) << "not a permutation";
    }
    // Expected 2000 per cell, standard deviation about 42: a wide band that a
    // biased swap (place 0 keeps its digit about 1/e of the time more) fails.
    for (int place = 0; place < 10; ++place)
      for (int d = 0; d < 10; ++d)
        EXPECT_NEAR(seen[static_cast<size_t>(place)][static_cast<size_t>(d)], kRuns / 10, 300)
            << "place " << place << " digit " << d << (chained ? " chained" : "");
    // A uniform permutation has one fixed point on average.
    EXPECT_NEAR(static_cast<double>(fixedPoints) / kRuns, 1.0, 0.05);
  }
}

TEST(KeypadShuffle, UniformDrawStaysInRange) {
  for (uint32_t bound : {1u, 2u, 3u, 7u, 10u, 0x80000001u}) {
    for (int i = 0; i < 200; ++i) {
      uint32_t v = 12345;
      ASSERT_TRUE(SecureUniform(bound, v));
      EXPECT_LT(v, bound);
    }
  }
}

}  // namespace
