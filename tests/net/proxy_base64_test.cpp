// Base64 of the proxy credentials: RFC 4648 test vectors, padding, and no
// line break however long the input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/base64.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Since 7 is odd, the values run through all 256 bytes before repeating, so long inputs include
// zeros and bytes above 127. The first three are 3, 10 and 17, which encode to "AwoR".
std::string Pattern(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 7 + 3) % 256));
  return s;
}

TEST(Base64Codec, EncodesTheRfcVectorsAndPads) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      {"alice:s3cret", "YWxpY2U6czNjcmV0"}, {":", "Og=="},
      {Pattern(3), "AwoR"},
  };
  // One codec serves all the cases, so anything it kept from one input would spoil the next. Each
  // input goes through the string output, the vector output and the static helper, which must
  // agree.
  Base64Codec codec;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::string text;
    EXPECT_EQ(codec.Encode(reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size(), text), 1);
    EXPECT_EQ(text, c.out);
    std::vector<uint8_t> bytes;
    codec.Encode(reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size(), bytes);
    EXPECT_EQ(bytes, Bytes(c.out));
    EXPECT_EQ(Base64Codec::EncodeText(c.in), c.out);
  }
}

TEST(Base64Codec, LongInputsNeverBreakALine) {
  // 54 bytes give 72 characters and 100 give 136, past the usual wrap widths of 64 and 76.
  EXPECT_EQ(Base64Codec::EncodeText(Pattern(54)),
            "AwoRGB8mLTQ7QklQV15lbHN6gYiPlp2kq7K5wMfO1dzj6vH4/wYNFBsiKTA3PkVMU1phaG92");
  EXPECT_EQ(Base64Codec::EncodeText(Pattern(100)),
            "AwoRGB8mLTQ7QklQV15lbHN6gYiPlp2kq7K5wMfO1dzj6vH4/wYNFBsiKTA3PkVMU1phaG92fYSLkpmgp661vMPK0djf5u30"
            "+wIJEBceJSwzOkFIT1ZdZGtyeYCHjpWco6qxuA==");
  // Past the encoder's internal piece size as well.
  std::string big = Base64Codec::EncodeText(Pattern(10000));
  // Whole groups of three, rounded up: 10002 / 3 = 3334, times 4 is 13336 characters.
  EXPECT_EQ(big.size(), (10000 + 2) / 3 * 4);
  EXPECT_EQ(big.find_first_of("\r\n"), std::string::npos);
  Base64Codec codec;
  std::vector<uint8_t> back;
  codec.Decode(big, back);
  EXPECT_EQ(back, Bytes(Pattern(10000)));
}

TEST(Base64Codec, Decodes) {
  struct Case {
    const char* name;
    std::string in;
    int result;
    bool failed;
    std::string out;
  };
  // The result is 1 when a pad ended the input and 0 otherwise. Bad input also gives 0, so only
  // Failed() tells it from a complete unpadded text.
  const std::vector<Case> cases = {
      {"two pads", "Zg==", 1, false, "f"},
      {"one pad", "Zm8=", 1, false, "fo"},
      {"no pad", "Zm9vYmFy", 0, false, "foobar"},
      {"empty", "", 0, false, ""},
      {"blanks are skipped", " Zm9v\r\nYmFy\t", 0, false, "foobar"},
      {"pad ends the input", "Zg==Zm9v", 1, false, "f"},
      {"pad in second place", "Zm9vZ===", 1, false, "foo"},
      {"outside the alphabet", "Zm9v*mFy", 0, true, ""},
      {"ends inside a quartet", "Zm9vYm", 0, true, ""},
  };
  Base64Codec codec;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Old contents must be replaced, not appended to, even for empty or bad input. After a failure
    // nothing is left, not even the "foo" that "Zm9vYm" begins with.
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_EQ(codec.Decode(c.in, out), c.result);
    EXPECT_EQ(codec.Failed(), c.failed);
    EXPECT_EQ(out, Bytes(c.out));
  }
}

}  // namespace
