/*
 * Wraps OpenSSL's block coder, which works on int lengths, so that input of any size can be fed to
 * it in chunks. Decoding first filters the input through a lookup table into a clean string, then
 * decodes the whole quartets, and last pads and decodes a leftover one. Encoding needs neither the
 * table nor the failure flag.
 */
#include "net/base64.h"

#include <openssl/evp.h>

#include <cstring>

namespace {

// Both marks lie above 63, so they can't collide with a letter's 6-bit value.
constexpr uint8_t kBad = 255;
constexpr uint8_t kBlank = 254;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// EVP_EncodeBlock takes an int length; whole groups of 3 bytes at a time keep
// the pieces joinable without padding in between.
constexpr size_t kEncodeChunk = 3 * 1024;

std::string EncodeToString(const uint8_t* data, size_t length) {
  std::string out;
  out.reserve((length + 2) / 3 * 4);
  // 3072 bytes become 4096 characters; the extra one is for the zero that EVP_EncodeBlock appends,
  // which its returned count leaves out.
  unsigned char block[kEncodeChunk / 3 * 4 + 1];
  for (size_t done = 0; done < length;) {
    // Only the last chunk can be other than a multiple of 3, so "=" appears only at the very end.
    size_t n = length - done < kEncodeChunk ? length - done : kEncodeChunk;
    int written = EVP_EncodeBlock(block, data + done, static_cast<int>(n));
    out.append(reinterpret_cast<const char*>(block), static_cast<size_t>(written));
    done += n;
  }
  return out;
}

// Decodes whole quartets of alphabet characters (length a multiple of 4).
void DecodeQuartets(const std::string& clean, std::vector<uint8_t>& out) {
  constexpr size_t kChunk = 4 * 1024;
  unsigned char block[kChunk / 4 * 3];
  for (size_t done = 0; done < clean.size();) {
    size_t n = clean.size() - done < kChunk ? clean.size() - done : kChunk;
    int written = EVP_DecodeBlock(block, reinterpret_cast<const unsigned char*>(clean.data() + done),
                                  static_cast<int>(n));
    // Decode stops at "=", so no padding arrives here and each quartet yields three real bytes.
    if (written > 0) out.insert(out.end(), block, block + written);
    done += n;
  }
}

}  // namespace

// Zero in the first entry means the table isn't built yet. Building sets it to 255, since the zero
// byte is outside the alphabet; the other entries hold nothing usable before that.
Base64Codec::Base64Codec() { table_[0] = 0; }

Base64Codec::~Base64Codec() = default;

void Base64Codec::BuildDecodeTable() {
  std::memset(table_, kBad, sizeof(table_));
  table_[static_cast<uint8_t>('\t')] = kBlank;
  table_[static_cast<uint8_t>('\n')] = kBlank;
  table_[static_cast<uint8_t>('\r')] = kBlank;
  table_[static_cast<uint8_t>(' ')] = kBlank;
  for (uint8_t i = 0; i < 64; ++i) table_[static_cast<uint8_t>(kAlphabet[i])] = i;
}

int Base64Codec::Decode(const std::string& text, std::vector<uint8_t>& out) {
  return Decode(reinterpret_cast<const uint8_t*>(text.data()), text.size(), out);
}

int Base64Codec::Decode(const uint8_t* data, size_t length, std::vector<uint8_t>& out) {
  out.clear();
  failed_ = false;
  if (table_[0] == 0) BuildDecodeTable();
  std::string clean;
  clean.reserve(length);
  bool padded = false;
  for (size_t i = 0; i < length; ++i) {
    uint8_t c = data[i];
    // Tested before the table, where "=" counts as a bad character. What follows it is not looked
    // at.
    if (c == '=') {
      padded = true;
      break;
    }
    if (table_[c] == kBlank) continue;
    if (table_[c] == kBad) {
      failed_ = true;
      return 0;
    }
    clean.push_back(static_cast<char>(c));
  }
  size_t partial = clean.size() % 4;
  // Checked before anything is decoded, so out is still empty on this failure.
  if (!padded && partial != 0) {
    failed_ = true;
    return 0;
  }
  std::string tail = clean.substr(clean.size() - partial);
  clean.resize(clean.size() - partial);
  DecodeQuartets(clean, out);
  // "QUI=" leaves 3 characters, which are padded again and give the 2 bytes "AB". A single
  // leftover character holds only 6 bits, less than a byte, and is dropped.
  if (partial >= 2) {
    // The padding EVP_DecodeBlock expects; it still writes 3 bytes, of which
    // the first partial - 1 are real.
    tail.append(4 - partial, '=');
    unsigned char block[3];
    if (EVP_DecodeBlock(block, reinterpret_cast<const unsigned char*>(tail.data()), 4) == 3)
      out.insert(out.end(), block, block + (partial - 1));
  }
  return padded ? 1 : 0;
}

int Base64Codec::Encode(const uint8_t* data, size_t length, std::string& out) {
  out = EncodeToString(data, length);
  return 1;
}

void Base64Codec::Encode(const uint8_t* data, size_t length, std::vector<uint8_t>& out) {
  std::string text = EncodeToString(data, length);
  out.assign(text.begin(), text.end());
}

std::string Base64Codec::EncodeText(const std::string& bytes) {
  return EncodeToString(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
