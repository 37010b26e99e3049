/*
 * Turns a record into its encoded form and back. Encode lays the record out, puts it through the
 * compression stage and then the cipher stage; Decode undoes them in the opposite order, going by
 * the flags in each stage header. Each stage puts a 20-byte header before its data, so the cipher
 * also covers the compression header. The two cipher contexts are set up once with the key and
 * reused for every message.
 */
#include "tools/tableserver/ts_codec.h"

#include <zlib.h>

#include <algorithm>

namespace tsv {
namespace {

Bytes StageHead(uint32_t flags, size_t input, size_t stored) {
  Bytes h;
  PutWord(h, flags);
  PutWord(h, static_cast<uint32_t>(input));
  PutWord(h, 0);
  PutWord(h, 0);
  PutWord(h, static_cast<uint32_t>(stored));
  return h;
}

bool Deflate(std::string_view in, Bytes* out) {
  z_stream z{};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
  bool ok = true;
  size_t at = 0;
  do {
    // Pieces of 32 KiB, each ended by a sync flush.
    size_t piece = std::min<size_t>(32768, in.size() - at);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data() + at));
    z.avail_in = static_cast<uInt>(piece);
    // The extra 16 bytes leave room for the flush marker on top of the bound, so that one deflate
    // call can take the whole piece; input left over counts as a failure below.
    size_t room = deflateBound(&z, piece) + 16;
    size_t had = out->size();
    out->resize(had + room);
    z.next_out = reinterpret_cast<Bytef*>(&(*out)[had]);
    z.avail_out = static_cast<uInt>(room);
    int rc = deflate(&z, Z_SYNC_FLUSH);
    out->resize(out->size() - z.avail_out);
    if (rc != Z_OK || z.avail_in != 0) ok = false;
    at += piece;
  } while (ok && at < in.size());
  deflateEnd(&z);
  return ok && !out->empty();
}

bool Inflate(std::string_view in, Bytes* out, std::string* why) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  int rc = Z_OK;
  while (z.avail_in > 0 && rc == Z_OK) {
    char chunk[16384];
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof(chunk);
    rc = inflate(&z, Z_NO_FLUSH);
    out->append(chunk, sizeof(chunk) - z.avail_out);
    // Checked after each chunk, so a small input that expands enormously is stopped at most 16 KiB
    // past the limit.
    if (out->size() > kMaxDecoded) {
      inflateEnd(&z);
      *why = "decompressed message too large";
      return false;
    }
    if (rc == Z_BUF_ERROR && z.avail_in == 0) rc = Z_OK;
  }
  // A sync-flushed stream stops at a block boundary (bit 128 of data_type);
  // a finished one ends with Z_STREAM_END and nothing after it.
  bool ok = (rc == Z_STREAM_END && z.avail_in == 0) || (rc == Z_OK && (z.data_type & 128));
  inflateEnd(&z);
  if (!ok) *why = "corrupt compressed data";
  return ok && !out->empty();
}

}  // namespace

Bytes LayOut(const Record& record) {
  Bytes b;
  for (int32_t w : record.head) PutWord(b, static_cast<uint32_t>(w));
  PutWord(b, static_cast<uint32_t>(record.body.size()));
  return b + record.body;
}

// A key shorter than 16 bytes leaves both contexts null. Stored stages still work then, while
// Crypt returns false.
Codec::Codec(std::string_view key16) {
  if (key16.size() < 16) return;
  const auto* k = reinterpret_cast<const unsigned char*>(key16.data());
  enc_ = EVP_CIPHER_CTX_new();
  dec_ = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(enc_, EVP_aes_128_ecb(), nullptr, k, nullptr);
  EVP_DecryptInit_ex(dec_, EVP_aes_128_ecb(), nullptr, k, nullptr);
  // Crypt pads by itself and never calls a final step. With OpenSSL's own padding on, decryption
  // would hold back the last block and the length check in Crypt would fail.
  EVP_CIPHER_CTX_set_padding(enc_, 0);
  EVP_CIPHER_CTX_set_padding(dec_, 0);
}

Codec::~Codec() {
  EVP_CIPHER_CTX_free(enc_);
  EVP_CIPHER_CTX_free(dec_);
}

bool Codec::Crypt(bool encrypt, std::string_view in, Bytes* out) {
  EVP_CIPHER_CTX* ctx = encrypt ? enc_ : dec_;
  if (!ctx) return false;
  Bytes padded(in);
  // Adds 1 to 16 zero bytes: 28 becomes 32, and 32 becomes 48. Decryption goes through here too
  // and so yields a meaningless extra block, which Decode cuts off. ECB blocks do not depend on
  // each other, so the real ones are unaffected.
  padded.append(16 - in.size() % 16, '\0');
  out->assign(padded.size(), '\0');
  int n = 0;
  return EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out->data()), &n,
                          reinterpret_cast<const unsigned char*>(padded.data()),
                          static_cast<int>(padded.size())) == 1 &&
         static_cast<size_t>(n) == padded.size();
}

Bytes Codec::CompressStage(std::string_view plain, uint32_t compress) {
  Bytes z;
  // Any other flag, or a failed Deflate, falls through to the stored form, so this stage always
  // gives a usable result.
  if (compress == kStageZlib && Deflate(plain, &z)) return StageHead(kStageZlib, plain.size(), z.size()) + z;
  return StageHead(kStageStored, plain.size(), plain.size()) + Bytes(plain);
}

Bytes Codec::CipherStage(std::string_view plain, uint32_t cipher) {
  if (cipher == kStageStored) return StageHead(kStageStored, plain.size(), plain.size()) + Bytes(plain);
  Bytes c;
  if (cipher != kStageAes || !Crypt(true, plain, &c)) return {};
  // The header keeps the length before padding, the only record of where the plain data ends.
  return StageHead(kStageAes, plain.size(), c.size()) + c;
}

Bytes Codec::Encode(const Record& record, uint32_t cipher, uint32_t compress) {
  return CipherStage(CompressStage(LayOut(record), compress), cipher);
}

// For example, a record with an empty body is 28 bytes, 48 after a stored compression stage, 64
// once padded and 84 with the cipher header. Here the 64 bytes decrypt to 80, are cut to 48, lose
// the second header and leave the 28. The output record is written only on success.
bool Codec::Decode(std::string_view encoded, Record* out, std::string* why) {
  std::string dummy;
  if (!why) why = &dummy;
  Bytes data(encoded);
  // Cipher stage, then compression stage.
  for (int stage = 0; stage < 2; ++stage) {
    if (data.size() < 20) {
      *why = "stage header missing";
      return false;
    }
    uint32_t flags = WordAt(data, 0), input = WordAt(data, 4), stored = WordAt(data, 16);
    Bytes rest = data.substr(20);
    if (flags == kStageStored) {
      data = rest;
      continue;
    }
    if (rest.size() != stored) {
      *why = "stored length disagrees with the data";
      return false;
    }
    if (stage == 0) {
      Bytes plain;
      // A plain length above the stored one cannot come from padding, which only adds bytes.
      if (flags != kStageAes || input > stored || !Crypt(false, rest, &plain)) {
        *why = "cipher stage cannot be undone";
        return false;
      }
      data = plain.substr(0, input);
    } else {
      Bytes plain;
      if (flags != kStageZlib) {
        *why = "unknown compression stage";
        return false;
      }
      if (!Inflate(rest, &plain, why)) return false;
      data = plain;
    }
  }
  if (data.size() < 28) {
    *why = "message shorter than its header";
    return false;
  }
  int32_t length = static_cast<int32_t>(WordAt(data, 24));
  // The subtraction cannot wrap, since at least 28 bytes were made sure of above. Bytes after the
  // body are ignored.
  if (length < 0 || static_cast<size_t>(length) > data.size() - 28) {
    *why = "bad body length";
    return false;
  }
  Record r;
  for (int i = 0; i < 6; ++i) r.head[i] = static_cast<int32_t>(WordAt(data, 4 * i));
  r.body = data.substr(28, static_cast<size_t>(length));
  *out = std::move(r);
  return true;
}

}  // namespace tsv
