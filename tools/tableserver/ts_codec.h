#pragma once
// The table server's message codec: record layout, the compression stage
// (zlib, sync flush, no stream end), the cipher stage (AES-128-ECB, zero
// padding, one extra block when the length is a multiple of 16), each with
// its 20-byte stage header.
#include <openssl/evp.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/tableserver/ts_bytes.h"

namespace tsv {

constexpr uint32_t kStageStored = 0;
constexpr uint32_t kStageZlib = 0x400;
constexpr uint32_t kStageAes = 0x100;
// Decoded messages larger than this are refused.
constexpr size_t kMaxDecoded = 4u << 20;

struct Record {
  int32_t head[6] = {0, 0, 0, 0, 0, 0};  // word 1 is the id
  Bytes body;
  int32_t Id() const { return head[1]; }
};

class Codec {
 public:
  // key16: the AES key (the first 16 bytes of a key row); empty = none.
  explicit Codec(std::string_view key16);
  ~Codec();
  Codec(const Codec&) = delete;
  Codec& operator=(const Codec&) = delete;

  // Laid-out record through compression (flags 0 or kStageZlib) and cipher
  // (0 or kStageAes). Empty on failure (cipher asked without a key).
  Bytes Encode(const Record& record, uint32_t cipher, uint32_t compress);
  // Undoes the stages named by the headers; false with a reason otherwise.
  bool Decode(std::string_view encoded, Record* out, std::string* why);

  // The stages alone (header included), for tests.
  Bytes CipherStage(std::string_view plain, uint32_t cipher);
  static Bytes CompressStage(std::string_view plain, uint32_t compress);

 private:
  bool Crypt(bool encrypt, std::string_view in, Bytes* out);
  EVP_CIPHER_CTX* enc_ = nullptr;
  EVP_CIPHER_CTX* dec_ = nullptr;
};

Bytes LayOut(const Record& record);

}  // namespace tsv
