#pragma once
// Base64 of RFC 4648 (standard alphabet, "=" padding), as the HTTP proxy's
// Basic credentials need it. The output never holds line breaks, so any
// length of credentials fits on one header line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class Base64Codec {
 public:
  Base64Codec();
  virtual ~Base64Codec();

  // Fills the decode table: 255 outside the alphabet, 254 for TAB, LF, CR and
  // space (skipped), the 6-bit value for each letter. Decode builds it when
  // needed.
  virtual void BuildDecodeTable();

  // Decodes text (or bytes) into *out*. Blanks are skipped; "=" ends the
  // input (after 2 bytes of its quartet in fourth place, after 1 in third,
  // with none earlier). Returns 1 when an "=" ended the input and 0 when the
  // input ran out at a quartet boundary; the decoded bytes are kept in both
  // cases. A character outside the alphabet, or an input that ends inside a
  // quartet, empties *out* and returns 0 (Failed() tells it from an
  // unpadded success).
  virtual int Decode(const std::string& text, std::vector<uint8_t>& out);
  virtual int Decode(const uint8_t* data, size_t length, std::vector<uint8_t>& out);

  // Encodes bytes into text; returns 1.
  virtual int Encode(const uint8_t* data, size_t length, std::string& out);
  // The same characters as bytes, without a terminating zero.
  virtual void Encode(const uint8_t* data, size_t length, std::vector<uint8_t>& out);

  // True when the last Decode met bad input.
  bool Failed() const { return failed_; }

  // Convenience for texts.
  static std::string EncodeText(const std::string& bytes);

 private:
  uint8_t table_[256];
  bool failed_ = false;
};
