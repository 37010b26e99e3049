#pragma once
// The message codec between a MessageRecord and the parts that travel in
// frames: the record is laid out as bytes, run through a compression stage
// and a cipher stage (each writes a 20-byte StageHeader in front of its
// output) and cut into parts; received parts are joined, the stages undone
// by the flags found in their headers, and the record read back.
//
// A codec object keeps its zlib streams and AES key schedule between
// messages; it is not shared between threads (a socket keeps one for sending
// and one for receiving).
#include <openssl/evp.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "net/message_record.h"
#include "net/packet_buffer.h"

constexpr uint32_t kStageStored = 0;
constexpr uint32_t kStageZlib = 0x400;
constexpr uint32_t kStageAes = 0x100;
constexpr uint32_t kStageEncode = 0x1;
constexpr uint32_t kStageDecode = 0x2;
constexpr int kEncode = 1;
constexpr int kDecode = 2;

// Bytes of the laid-out message before the body: header and body length.
constexpr size_t kMessageHeadSize = sizeof(AppHeader) + 4;
// The largest laid-out message (header, length, body) the codec encodes or
// decodes. Decompression stops with a failure beyond it, so a small
// compressed message cannot expand without bound.
constexpr size_t kMaxMessageBytes = 4u << 20;

#pragma pack(push, 1)
struct StageHeader {
  uint32_t flags = 0;         // kStageStored, kStageZlib or kStageAes
  uint32_t inputLength = 0;   // bytes given to the stage
  uint32_t reserved8 = 0;
  uint32_t reserved12 = 0;
  uint32_t storedLength = 0;  // bytes that follow the header
};
static_assert(sizeof(StageHeader) == 20, "stage header is 20 bytes");
#pragma pack(pop)

// zlib, with sync flushes and no stream end (the output ends on a sync
// marker). The streams are made once and reset for each message.
class ZlibCompressor {
 public:
  ZlibCompressor() = default;
  ~ZlibCompressor();
  ZlibCompressor(const ZlibCompressor&) = delete;
  ZlibCompressor& operator=(const ZlibCompressor&) = delete;
  // flags must hold kStageZlib and one direction bit. Appends the output to
  // out; false (out unchanged) on failure: an empty result, a corrupt or
  // truncated stream, or more than kMaxMessageBytes of decompressed output.
  // expectedLength (decoding): the output size the stage header announces;
  // the input is inflated in one call into a window of that size (0: in
  // windows of 32 KiB). A wrong value changes the cost, never the outcome.
  bool Transform(const uint8_t* input, size_t length, PacketBuffer& out, uint32_t flags,
                 size_t expectedLength = 0);
  // The decoding direction alone, for a caller that has checked the stage's
  // kind and that its input is within kMaxMessageBytes. Appends to out; on
  // failure out may hold part of the output. Output past kMaxMessageBytes is
  // logged and refused. An empty output counts as a success here.
  bool Decompress(const uint8_t* input, size_t length, PacketBuffer& out, size_t expectedLength);

 private:
  bool Compress(const uint8_t* input, size_t length, PacketBuffer& out);
  z_stream deflate_{};
  z_stream inflate_{};
  bool deflateReady_ = false;
  bool inflateReady_ = false;
};

// AES-128 in ECB mode, one 16-byte block at a time, zero-padded: the output
// of n bytes is always n - n % 16 + 16 bytes (a whole extra block when n is
// a multiple of 16). The key schedule is made once per key.
class AesEcbCipher {
 public:
  AesEcbCipher();
  ~AesEcbCipher();
  AesEcbCipher(const AesEcbCipher&) = delete;
  AesEcbCipher& operator=(const AesEcbCipher&) = delete;

  static size_t OutputLength(size_t length) { return length - length % 16 + 16; }
  // flags must hold kStageAes and a direction bit; keyBits must be 128 (the
  // key's first 16 bytes are used). *outLength always receives the output
  // length; with output null only the length is reported. A partial last
  // block is zero-padded in both directions.
  bool Transform(const uint8_t* key, int keyBits, const uint8_t* input, size_t length,
                 uint8_t* output, size_t* outLength, uint32_t flags);
  // Decrypts just enough blocks to give the first `wanted` (<= length) bytes.
  bool Decrypt(const uint8_t* key, int keyBits, const uint8_t* input, size_t length,
               uint8_t* output, size_t wanted);
  // Decrypts the first `blocks` blocks of the input into output, which has
  // room for them; a block the input ends inside is zero-padded.
  bool DecryptBlocks(const uint8_t* key, int keyBits, const uint8_t* input, size_t length, uint8_t* output,
                     size_t blocks) {
    return Key(key, keyBits, false) && Run(decrypt_, input, length, output, blocks);
  }

 private:
  // Readies the schedule of key for one direction; the same key as last
  // time costs one comparison.
  bool Key(const uint8_t* key, int keyBits, bool encrypt) {
    if (!key || keyBits != 128) return false;
    if ((encrypt ? encryptKeyed_ : decryptKeyed_) && std::memcmp(encrypt ? encryptKey_ : decryptKey_, key, 16) == 0)
      return true;
    return Rekey(key, encrypt);
  }
  bool Rekey(const uint8_t* key, bool encrypt);
  // Runs `blocks` blocks: the full blocks of the input, then (when the input
  // ends inside the last block) that block zero-padded.
  bool Run(EVP_CIPHER_CTX* ctx, const uint8_t* input, size_t length, uint8_t* output, size_t blocks) {
    if (length < blocks * 16) return RunPadded(ctx, input, length, output, blocks);
    // Every block is there: one cipher call straight over the input.
    int n = 0;
    const int bytes = static_cast<int>(blocks * 16);
    if (blocks == 0) return true;
    return (ctx == decrypt_ ? EVP_DecryptUpdate(ctx, output, &n, input, bytes)
                            : EVP_EncryptUpdate(ctx, output, &n, input, bytes)) == 1;
  }
  // Run when the input ends before the last block: the missing bytes are zeros.
  bool RunPadded(EVP_CIPHER_CTX* ctx, const uint8_t* input, size_t length, uint8_t* output,
                 size_t blocks);
  EVP_CIPHER_CTX* encrypt_ = nullptr;
  EVP_CIPHER_CTX* decrypt_ = nullptr;
  uint8_t encryptKey_[16] = {};
  uint8_t decryptKey_[16] = {};
  bool encryptKeyed_ = false;
  bool decryptKeyed_ = false;
};

class MessageCodec {
 public:
  // key: at least 16 bytes when the cipher stage is used (not owned).
  MessageCodec(const uint8_t* key, int keyBits, uint32_t cipherFlags, uint32_t compressFlags);
  virtual ~MessageCodec() = default;

  // kEncode: compression then cipher; kDecode: cipher then compression. The
  // buffer's content is replaced by the result; false when a stage fails.
  virtual bool Run(PacketBuffer& buffer, int direction);
  virtual bool SetParams(const uint8_t* key, int keyBits, uint32_t cipherFlags,
                         uint32_t compressFlags);
  virtual bool CompressStage(PacketBuffer& buffer, int direction);
  virtual bool CipherStage(PacketBuffer& buffer, int direction);

  // A record to its parts list ([uint32 length][bytes] per part). False when
  // the laid-out message would be larger than kMaxMessageBytes.
  bool EncodeMessage(const MessageRecord& record, PacketBuffer& parts, size_t maxPart);
  // An assembled message (ReceivePrefix, then [P][part] per part) back to its
  // prefix and record. False for anything malformed; the outputs are then
  // left as they were.
  bool DecodeMessage(const uint8_t* data, size_t length, size_t maxPart, ReceivePrefix* prefix,
                     MessageRecord* record);

 private:
  const uint8_t* key_;
  int keyBits_;
  uint32_t cipherFlags_;
  uint32_t compressFlags_;
  ZlibCompressor zlib_;
  AesEcbCipher aes_;
  // The decoding stages on a span: each reads its header at p and leaves (p,
  // n) on its output, in place for a stored stage, else in out (which must
  // not hold the input).
  bool Decipher(const uint8_t*& p, size_t& n, PacketBuffer& out);
  // sizeChecked: the caller knows that n is within kMaxMessageBytes.
  bool Inflate(const uint8_t*& p, size_t& n, PacketBuffer& out, bool sizeChecked);

  // The message being coded and each stage's output; they trade places
  // after every stage and keep their storage between messages.
  PacketBuffer message_;
  PacketBuffer scratch_;
};

// The laid-out message: header (24 bytes), int32 body length, body.
void LayOutMessage(const MessageRecord& record, PacketBuffer& out);
// Cuts the message into parts of at most maxPart bytes; the message buffer
// is empty afterwards. Returns the number of parts.
int SplitParts(PacketBuffer& message, PacketBuffer& parts, size_t maxPart);
// Joins a parts list into one message; 0 (logged) when a part length is
// above maxPart, negative or longer than what remains. Returns the parts joined.
int JoinParts(const uint8_t* parts, size_t length, PacketBuffer& message, size_t maxPart);
