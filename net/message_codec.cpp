#include "net/message_codec.h"

#include <cstring>

#include "engine/core/drop_log.h"
#include "net/transport_log.h"

namespace {

// The drop log's code of a stage refused for its size.
constexpr int kOversizedStageCode = -2103;

// Whether a stage's bytes (stored, compressed, enciphered or produced) lie
// within the message limit; a stage past it is refused with a log line.
bool WithinLimit(const char* stage, size_t bytes) {
  if (bytes <= kMaxMessageBytes) return true;
  WriteDropLog(kOversizedStageCode, "MessageCodec: a %s stage of %zu bytes passes the %zu-byte message limit; dropped",
               stage, bytes, kMaxMessageBytes);
  return false;
}

constexpr size_t kDeflatePiece = 32768;  // input per deflate call
constexpr size_t kDeflateWindow = 4096;  // output window of deflate
constexpr size_t kInflateWindow = 32768;
// The output room zlib's fast decoding loop asks for (its longest match,
// 258 bytes, and then some).
constexpr size_t kInflateFastRoom = 512;
// Messages shorter than this decode faster symbol by symbol than through
// the set-up of zlib's fast loop, so they get no extra room.
constexpr size_t kInflateFastFrom = 64;

// Calls step (deflate or inflate) with fresh output windows appended to out
// for as long as it fills them; check sees every result code and ends the
// run with a failure by returning false.
// The first window may be given a size of its own.
template <class Check>
bool PumpWindows(z_stream& z, int (*step)(z_streamp, int), size_t window, PacketBuffer& out,
                 Check check, size_t firstWindow = 0) {
  int rc;
  size_t size = firstWindow ? firstWindow : window;
  do {
    z.next_out = out.Extend(size);
    z.avail_out = static_cast<uInt>(size);
    rc = step(&z, Z_SYNC_FLUSH);
    out.DropBack(z.avail_out);
    if (!check(rc)) return false;
    size = window;
  } while (z.avail_out == 0 && rc == Z_OK);
  return true;
}

void WriteStageHeader(uint8_t* out, uint32_t flags, uint32_t input, uint32_t stored) {
  std::memset(out, 0, sizeof(StageHeader));
  PutLe32(out + 0, flags);
  PutLe32(out + 4, input);
  PutLe32(out + 16, stored);
}

// Reads the stage header at p and steps (p, n) past it; false when fewer
// bytes are left.
bool ReadStageHeader(const uint8_t*& p, size_t& n, StageHeader& h) {
  if (n < sizeof(StageHeader)) return false;
  h.flags = GetLe32(p);
  h.inputLength = GetLe32(p + 4);
  h.reserved8 = GetLe32(p + 8);
  h.reserved12 = GetLe32(p + 12);
  h.storedLength = GetLe32(p + 16);
  p += sizeof(StageHeader);
  n -= sizeof(StageHeader);
  return true;
}

// A decoded stage's bytes back into the buffer it came from: in place after
// the header for a stored stage, else the stage's output.
void TakeStageOutput(PacketBuffer& buffer, PacketBuffer& output, const uint8_t* p) {
  if (p == output.Data()) {
    buffer.Swap(output);
  } else {
    buffer.Consume(sizeof(StageHeader));
  }
}

// The message's parts as one span where they lie, when there is only one
// part (the rule JoinParts reads them by, which also logs what is wrong).
bool OnePart(const uint8_t* parts, size_t length, size_t maxPart, const uint8_t*& p, size_t& n) {
  if (length <= 4) return false;
  const int32_t first = static_cast<int32_t>(GetLe32(parts));
  if (first < 0 || static_cast<size_t>(first) > maxPart || static_cast<size_t>(first) > length - 4) return false;
  if (length - 4 - static_cast<size_t>(first) > 4) return false;  // another part follows
  p = parts + 4;
  n = static_cast<size_t>(first);
  return true;
}

// A stage's kind without direction bits: the direction is the caller's.
uint32_t StageKind(uint32_t flags) { return flags & ~(kStageEncode | kStageDecode); }

// Puts the stored-stage header {0, n, 0, 0, n} in front of the data.
void PrependStored(PacketBuffer& buffer) {
  uint8_t h[sizeof(StageHeader)];
  uint32_t n = static_cast<uint32_t>(buffer.Size());
  WriteStageHeader(h, kStageStored, n, n);
  buffer.Prepend(h, sizeof(h));
}

}  // namespace

// ---- zlib ----------------------------------------------------------------

ZlibCompressor::~ZlibCompressor() {
  if (deflateReady_) deflateEnd(&deflate_);
  if (inflateReady_) inflateEnd(&inflate_);
}

bool ZlibCompressor::Transform(const uint8_t* input, size_t length, PacketBuffer& out,
                               uint32_t flags, size_t expectedLength) {
  if (!(flags & kStageZlib)) return false;
  size_t before = out.Size();
  bool ok = false;
  if (flags & kStageEncode) ok = Compress(input, length, out);
  // An input longer than any stage can hold is refused before inflating.
  else if (flags & kStageDecode)
    ok = length <= kMaxMessageBytes * 2 && Decompress(input, length, out, expectedLength);
  if (ok && out.Size() == before) ok = false;  // an empty output is a failure
  if (!ok) out.DropBack(out.Size() - before);
  return ok;
}

bool ZlibCompressor::Compress(const uint8_t* input, size_t length, PacketBuffer& out) {
  if (!deflateReady_) {
    if (deflateInit(&deflate_, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
    deflateReady_ = true;
  } else if (deflateReset(&deflate_) != Z_OK) {
    return false;
  }
  z_stream& z = deflate_;
  size_t done = 0;
  do {
    size_t piece = length - done < kDeflatePiece ? length - done : kDeflatePiece;
    z.next_in = const_cast<Bytef*>(input + done);
    z.avail_in = static_cast<uInt>(piece);
    if (!PumpWindows(z, deflate, kDeflateWindow, out,
                     [](int rc) { return rc == Z_OK || rc == Z_BUF_ERROR; }))
      return false;
    done += piece;
  } while (done < length);
  return true;
}

bool ZlibCompressor::Decompress(const uint8_t* input, size_t length, PacketBuffer& out,
                                size_t expectedLength) {
  if (!inflateReady_) {
    if (inflateInit(&inflate_) != Z_OK) return false;
    inflateReady_ = true;
  } else if (inflateReset(&inflate_) != Z_OK) {
    return false;
  }
  z_stream& z = inflate_;
  const size_t start = out.Size();
  // All the input in one call, into one window of the size the stage header
  // announces (one byte more, so that a stream that fills it exactly is seen
  // to have ended); a header that understates it only costs more windows.
  // Deflate never expands more than about 1032 to 1: a header that
  // announces more than the input can give gets no larger window.
  // A small message still gets kInflateFastRoom: with less room to write
  // in, zlib decodes symbol by symbol on its slow path, which only the
  // shortest messages are better off with.
  size_t window = expectedLength ? expectedLength + 1 : kInflateWindow;
  if (window > kMaxMessageBytes + 1) window = kMaxMessageBytes + 1;
  if (window > length * 1032 + 64) window = length * 1032 + 64;
  if (window < kInflateFastRoom && window > kInflateFastFrom) window = kInflateFastRoom;
  bool ended = false;
  z.next_in = const_cast<Bytef*>(input);
  z.avail_in = static_cast<uInt>(length);
  bool pumped = PumpWindows(z, inflate, kInflateWindow, out, [&](int rc) {
    if (rc == Z_STREAM_END) ended = true;
    else if (rc != Z_OK && rc != Z_BUF_ERROR) return false;  // corrupt data, dictionary...
    return WithinLimit("decompressed", out.Size() - start);
  }, window);
  if (!pumped) return false;
  if (ended && z.avail_in != 0) return false;  // bytes after the end of the stream
  if (z.avail_in != 0) return false;           // input the stream did not take
  // Without a stream end the data must stop between two blocks, as a sync
  // flush leaves it; anything else is a cut or corrupt stream.
  return ended || (z.data_type & 128) != 0;
}

// ---- AES -----------------------------------------------------------------

AesEcbCipher::AesEcbCipher() : encrypt_(EVP_CIPHER_CTX_new()), decrypt_(EVP_CIPHER_CTX_new()) {}

AesEcbCipher::~AesEcbCipher() {
  EVP_CIPHER_CTX_free(encrypt_);
  EVP_CIPHER_CTX_free(decrypt_);
  OPENSSL_cleanse(encryptKey_, sizeof(encryptKey_));
  OPENSSL_cleanse(decryptKey_, sizeof(decryptKey_));
}

bool AesEcbCipher::Rekey(const uint8_t* key, bool encrypt) {
  EVP_CIPHER_CTX* ctx = encrypt ? encrypt_ : decrypt_;
  uint8_t* kept = encrypt ? encryptKey_ : decryptKey_;
  bool& keyed = encrypt ? encryptKeyed_ : decryptKeyed_;
  if (!ctx) return false;
  keyed = false;
  if (EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0) != 1)
    return false;
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  std::memcpy(kept, key, 16);
  keyed = true;
  return true;
}

bool AesEcbCipher::RunPadded(EVP_CIPHER_CTX* ctx, const uint8_t* input, size_t length, uint8_t* output,
                             size_t blocks) {
  int n = 0;
  if (blocks * 16 <= 256) {
    // Short messages: one cipher call over a zero-padded copy.
    uint8_t padded[256] = {};
    if (length) std::memcpy(padded, input, length < blocks * 16 ? length : blocks * 16);
    return blocks == 0 ||
           EVP_CipherUpdate(ctx, output, &n, padded, static_cast<int>(blocks * 16)) == 1;
  }
  size_t full = length / 16 < blocks ? length / 16 : blocks;
  if (full && EVP_CipherUpdate(ctx, output, &n, input, static_cast<int>(full * 16)) != 1)
    return false;
  for (size_t b = full; b < blocks; ++b) {
    uint8_t block[16] = {};
    size_t offset = b * 16;
    if (offset < length) std::memcpy(block, input + offset, length - offset < 16 ? length - offset : 16);
    if (EVP_CipherUpdate(ctx, output + offset, &n, block, 16) != 1) return false;
  }
  return true;
}

bool AesEcbCipher::Transform(const uint8_t* key, int keyBits, const uint8_t* input, size_t length,
                             uint8_t* output, size_t* outLength, uint32_t flags) {
  if (!(flags & kStageAes)) return false;
  size_t m = OutputLength(length);
  if (outLength) *outLength = m;
  bool encrypt = flags & kStageEncode;
  if (!encrypt && !(flags & kStageDecode)) return false;
  if (!output) return true;
  if (!Key(key, keyBits, encrypt)) return false;
  return Run(encrypt ? encrypt_ : decrypt_, input, length, output, m / 16);
}

bool AesEcbCipher::Decrypt(const uint8_t* key, int keyBits, const uint8_t* input, size_t length,
                           uint8_t* output, size_t wanted) {
  if (wanted > length || !Key(key, keyBits, false)) return false;
  size_t blocks = (wanted + 15) / 16;
  if (blocks * 16 == wanted) {
    return Run(decrypt_, input, length, output, blocks);
  }
  // The last block is decrypted aside so that only `wanted` bytes are written.
  if (!Run(decrypt_, input, length, output, blocks - 1)) return false;
  uint8_t tail[16];
  size_t offset = (blocks - 1) * 16;
  if (!Run(decrypt_, input + offset, length - offset, tail, 1)) return false;
  std::memcpy(output + offset, tail, wanted - offset);
  return true;
}

// ---- codec ---------------------------------------------------------------

MessageCodec::MessageCodec(const uint8_t* key, int keyBits, uint32_t cipherFlags,
                           uint32_t compressFlags)
    : key_(key), keyBits_(keyBits), cipherFlags_(cipherFlags), compressFlags_(compressFlags) {}

bool MessageCodec::SetParams(const uint8_t* key, int keyBits, uint32_t cipherFlags,
                             uint32_t compressFlags) {
  key_ = key;
  keyBits_ = keyBits;
  cipherFlags_ = cipherFlags;
  compressFlags_ = compressFlags;
  return true;
}

bool MessageCodec::Run(PacketBuffer& buffer, int direction) {
  if (direction == kEncode) return CompressStage(buffer, kEncode) && CipherStage(buffer, kEncode);
  if (direction == kDecode) return CipherStage(buffer, kDecode) && CompressStage(buffer, kDecode);
  return false;
}

bool MessageCodec::CompressStage(PacketBuffer& buffer, int direction) {
  if (direction == kEncode) {
    if (compressFlags_ == 0) {
      PrependStored(buffer);
      return true;
    }
    size_t n = buffer.Size();
    scratch_.Clear();
    scratch_.Extend(sizeof(StageHeader));
    if (zlib_.Transform(buffer.Data(), n, scratch_, StageKind(compressFlags_) | kStageEncode)) {
      WriteStageHeader(scratch_.At(0), compressFlags_, static_cast<uint32_t>(n),
                       static_cast<uint32_t>(scratch_.Size() - sizeof(StageHeader)));
      buffer.Swap(scratch_);
    } else {
      PrependStored(buffer);  // the message goes out uncompressed
    }
    return true;
  }
  if (direction != kDecode) return false;
  const uint8_t* p = buffer.Data();
  size_t n = buffer.Size();
  if (!Inflate(p, n, scratch_, false)) return false;
  TakeStageOutput(buffer, scratch_, p);
  return true;
}

inline bool MessageCodec::Inflate(const uint8_t*& p, size_t& n, PacketBuffer& out, bool sizeChecked) {
  StageHeader h;
  if (!ReadStageHeader(p, n, h)) return false;
  if (!sizeChecked && !WithinLimit(h.flags == kStageStored ? "stored" : "compressed", n)) return false;
  if (h.flags == kStageStored) return true;
  if (n != h.storedLength || !(h.flags & kStageZlib)) return false;
  out.Clear();
  if (!zlib_.Decompress(p, n, out, h.inputLength) || out.Size() == 0) return false;
  p = out.Data();
  n = out.Size();
  return true;
}

bool MessageCodec::CipherStage(PacketBuffer& buffer, int direction) {
  if (direction == kEncode) {
    if (cipherFlags_ == 0) {
      PrependStored(buffer);
      return true;
    }
    size_t n = buffer.Size();
    size_t m = AesEcbCipher::OutputLength(n);
    scratch_.Clear();
    uint8_t* out = scratch_.Extend(sizeof(StageHeader) + m);
    WriteStageHeader(out, cipherFlags_, static_cast<uint32_t>(n), static_cast<uint32_t>(m));
    size_t got = 0;
    if (!aes_.Transform(key_, keyBits_, buffer.Data(), n, out + sizeof(StageHeader), &got,
                        StageKind(cipherFlags_) | kStageEncode))
      return false;
    buffer.Swap(scratch_);
    return true;
  }
  if (direction != kDecode) return false;
  const uint8_t* p = buffer.Data();
  size_t n = buffer.Size();
  if (!Decipher(p, n, scratch_)) return false;
  TakeStageOutput(buffer, scratch_, p);
  return true;
}

inline bool MessageCodec::Decipher(const uint8_t*& p, size_t& n, PacketBuffer& out) {
  StageHeader h;
  if (!ReadStageHeader(p, n, h)) return false;
  if (!WithinLimit(h.flags == kStageStored ? "stored" : "enciphered", n)) return false;
  if (h.flags == kStageStored) return true;
  if (n != h.storedLength || h.inputLength > h.storedLength) return false;
  if (!(h.flags & kStageAes) || h.storedLength == 0) return false;
  // Whole blocks straight into the output, which then drops the padding.
  const size_t blocks = (h.inputLength + 15) / 16;
  out.Clear();
  uint8_t* plain = out.Extend(blocks * 16);
  if (!aes_.DecryptBlocks(key_, keyBits_, p, n, plain, blocks)) return false;
  out.DropBack(blocks * 16 - h.inputLength);
  p = out.Data();
  n = out.Size();
  return true;
}

void LayOutMessage(const MessageRecord& record, PacketBuffer& out) {
  uint8_t head[kMessageHeadSize];
  const AppHeader& h = record.header;
  const int32_t words[7] = {h.word0,    h.id,       h.words[0],          h.words[1],
                            h.words[2], h.words[3], record.BodyLength()};
  for (int i = 0; i < 7; ++i) PutLe32(head + 4 * i, static_cast<uint32_t>(words[i]));
  out.Append(head, sizeof(head));
  out.Append(record.body.data(), record.body.size());
}

int SplitParts(PacketBuffer& message, PacketBuffer& parts, size_t maxPart) {
  parts.Clear();
  if (maxPart == 0) return 0;
  int count = 0;
  while (message.Size() > 0) {
    size_t n = message.Size() < maxPart ? message.Size() : maxPart;
    parts.AppendU32(static_cast<uint32_t>(n));
    parts.Append(message.At(0), n);
    message.Consume(n);
    ++count;
  }
  message.Clear();
  return count;
}

int JoinParts(const uint8_t* parts, size_t length, PacketBuffer& message, size_t maxPart) {
  message.Clear();
  int count = 0;
  while (length > 4) {
    int32_t n = static_cast<int32_t>(GetLe32(parts));
    if (n > 0 && static_cast<size_t>(n) > maxPart) {
      LogPrintf("packet length error! len = %ld", static_cast<long>(n));
      return 0;
    }
    if (n < 0 || static_cast<size_t>(n) > length - 4) {
      LogPrintf("packet decompose error! len = %ld", static_cast<long>(n));
      return 0;
    }
    message.Append(parts + 4, static_cast<size_t>(n));
    parts += 4 + n;
    length -= 4 + static_cast<size_t>(n);
    ++count;
  }
  return count;
}

bool MessageCodec::EncodeMessage(const MessageRecord& record, PacketBuffer& parts, size_t maxPart) {
  if (record.body.size() > kMaxMessageBytes - kMessageHeadSize) return false;
  PacketBuffer& message = message_;
  message.Clear();
  LayOutMessage(record, message);
  if (!Run(message, kEncode)) return false;
  return SplitParts(message, parts, maxPart) > 0;
}

bool MessageCodec::DecodeMessage(const uint8_t* data, size_t length, size_t maxPart,
                                 ReceivePrefix* prefix, MessageRecord* record) {
  if (!data || length < sizeof(ReceivePrefix)) return false;
  // One part is read where it lies; more are joined first. Each stage's
  // output goes to the buffer its input is not in.
  const uint8_t* p = nullptr;
  size_t n = 0;
  if (!OnePart(data + sizeof(ReceivePrefix), length - sizeof(ReceivePrefix), maxPart, p, n)) {
    if (JoinParts(data + sizeof(ReceivePrefix), length - sizeof(ReceivePrefix), message_, maxPart) == 0)
      return false;
    p = message_.Data();
    n = message_.Size();
  }
  if (!Decipher(p, n, scratch_)) return false;
  // The cipher stage checked its bytes against the message limit, and what
  // it leaves is never longer.
  if (!Inflate(p, n, p == scratch_.Data() ? message_ : scratch_, true)) return false;
  if (n < kMessageHeadSize) return false;
  int32_t bodyLength = static_cast<int32_t>(GetLe32(p + 24));
  // A body longer than the bytes that came is as corrupt as a negative one.
  if (bodyLength < 0 || static_cast<size_t>(bodyLength) > n - kMessageHeadSize) return false;
  // The record is filled in place: no second record, no second body.
  if (record) {
    AppHeader& h = record->header;
    h.word0 = static_cast<int32_t>(GetLe32(p));
    h.id = static_cast<int32_t>(GetLe32(p + 4));
    for (int i = 0; i < 4; ++i) h.words[i] = static_cast<int32_t>(GetLe32(p + 8 + 4 * i));
    record->body.assign(p + kMessageHeadSize, p + kMessageHeadSize + bodyLength);
  }
  if (prefix) {
    prefix->socket = static_cast<int32_t>(GetLe32(data + 0));
    prefix->messageId = static_cast<int32_t>(GetLe32(data + 4));
    prefix->replyWanted = static_cast<int32_t>(GetLe32(data + 8));
    prefix->instanceId = static_cast<int32_t>(GetLe32(data + 12));
    prefix->reserved[0] = static_cast<int32_t>(GetLe32(data + 16));
    prefix->reserved[1] = static_cast<int32_t>(GetLe32(data + 20));
  }
  return true;
}
