// CRC-32 of full frames, and the message codec per message against its zlib
// and AES stages run alone on the same bytes.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "net/crc32.h"
#include "net/message_codec.h"

namespace {

// Repeats a four-byte pattern: a random byte, a value from 0 to 7, then two zeros. The generator
// starts from the same seed on each call, so equal lengths give equal bytes and rival benchmarks
// work on identical input.
std::vector<uint8_t> Data(size_t n) {
  std::mt19937 rng(5);
  std::vector<uint8_t> v(n);
  // Game bodies: words with small values and some text; about half compressible.
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i % 4 == 0 ? rng() : (i % 4 == 1 ? rng() % 8 : 0));
  return v;
}

const uint8_t kKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

void BM_CrcOurs(benchmark::State& state) {
  std::vector<uint8_t> frame = Data(4056);
  for (auto _ : state) benchmark::DoNotOptimize(Crc32Of(frame.data(), frame.size()));
  state.SetBytesProcessed(state.iterations() * frame.size());
}
BENCHMARK(BM_CrcOurs)->Name("crc/ours");

void BM_CrcZlib(benchmark::State& state) {
  std::vector<uint8_t> frame = Data(4056);
  // Zero is zlib's starting value for a new checksum, so passes do not build on one another.
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0, frame.data(), static_cast<uInt>(frame.size())));
  state.SetBytesProcessed(state.iterations() * frame.size());
}
BENCHMARK(BM_CrcZlib)->Name("crc/zlib");

// Sets the id and body and leaves the other header fields as MessageRecord initialises them.
MessageRecord Message(size_t bodySize) {
  MessageRecord r;
  r.header.id = 222080;
  r.body = Data(bodySize);
  return r;
}

// Encode: lay out, compress, encrypt, split into parts.
void BM_Encode(benchmark::State& state) {
  MessageCodec codec(kKey, 128, kStageAes, kStageZlib);
  MessageRecord r = Message(state.range(0));
  PacketBuffer parts;
  for (auto _ : state) {
    codec.EncodeMessage(r, parts, 4000);
    benchmark::DoNotOptimize(parts.Data());
  }
}
BENCHMARK(BM_Encode)->Name("codec/encode")->Arg(0)->Arg(108)->Arg(1000)->Arg(16000);

// Decode an assembled message (prefix, parts) back to the record.
void BM_Decode(benchmark::State& state) {
  MessageCodec codec(kKey, 128, kStageAes, kStageZlib);
  PacketBuffer parts;
  codec.EncodeMessage(Message(state.range(0)), parts, 4000);
  // The encoder's output begins with the parts, so 24 zero bytes are put in front to hold the
  // place of the prefix.
  std::vector<uint8_t> assembled(24, 0);
  assembled.insert(assembled.end(), parts.Data(), parts.Data() + parts.Size());
  ReceivePrefix prefix;
  MessageRecord out;
  for (auto _ : state) {
    bool ok = codec.DecodeMessage(assembled.data(), assembled.size(), 4000, &prefix, &out);
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_Decode)->Name("codec/decode")->Arg(0)->Arg(108)->Arg(1000)->Arg(4096)->Arg(16000)->Arg(65536)->Arg(1 << 20);

// The same work with zlib and EVP called directly, and no codec around them:
// a reset deflate stream with a sync flush, then one EVP update over the
// zero-padded result.
struct Stages {
  // The empty initialisers matter: zlib reads the allocator fields during init, and null there
  // selects its own allocator.
  z_stream deflate{};
  z_stream inflate{};
  EVP_CIPHER_CTX* enc = EVP_CIPHER_CTX_new();
  EVP_CIPHER_CTX* dec = EVP_CIPHER_CTX_new();
  // These live as long as the object, so repeated messages of one size reuse their capacity. cbuf
  // also carries the ciphertext from Encode to Decode.
  std::vector<uint8_t> zbuf, cbuf, pbuf;
  Stages() {
    deflateInit(&deflate, Z_DEFAULT_COMPRESSION);
    inflateInit(&inflate);
    EVP_EncryptInit_ex(enc, EVP_aes_128_ecb(), nullptr, kKey, nullptr);
    EVP_DecryptInit_ex(dec, EVP_aes_128_ecb(), nullptr, kKey, nullptr);
    // Without this, decryption would hold back the last block until a final call, and there is
    // none here. In return, the lengths passed in must be multiples of 16.
    EVP_CIPHER_CTX_set_padding(enc, 0);
    EVP_CIPHER_CTX_set_padding(dec, 0);
  }
  ~Stages() {
    deflateEnd(&deflate);
    inflateEnd(&inflate);
    EVP_CIPHER_CTX_free(enc);
    EVP_CIPHER_CTX_free(dec);
  }
  // Leaves the ciphertext in cbuf and returns the compressed length before padding, which Decode
  // needs to know where the stream ends.
  size_t Encode(const std::vector<uint8_t>& in) {
    // Drops the history of the previous message; otherwise a repeated input would compress against
    // its own earlier copy. It also spares the allocations of a new init.
    deflateReset(&deflate);
    // deflateBound reckons with a single finishing call, while this one ends in a sync flush, so
    // 64 bytes are added for the flush marker.
    zbuf.resize(deflateBound(&deflate, in.size()) + 64);
    deflate.next_in = const_cast<Bytef*>(in.data());
    deflate.avail_in = static_cast<uInt>(in.size());
    deflate.next_out = zbuf.data();
    deflate.avail_out = static_cast<uInt>(zbuf.size());
    ::deflate(&deflate, Z_SYNC_FLUSH);
    size_t zn = zbuf.size() - deflate.avail_out;
    // Rounds up to the next multiple of 16, with a whole extra block when the length already fits:
    // 100 becomes 112, and 96 becomes 112 too.
    size_t m = zn - zn % 16 + 16;
    zbuf.resize(m);
    std::fill(zbuf.begin() + zn, zbuf.end(), 0);
    cbuf.resize(m);
    int n = 0;
    EVP_EncryptUpdate(enc, cbuf.data(), &n, zbuf.data(), static_cast<int>(m));
    return zn;
  }
  // Needs an earlier Encode, with zn its return value and plain the length of its input. It
  // overwrites zbuf and pbuf but leaves cbuf alone, so it can be repeated after one Encode.
  void Decode(size_t zn, size_t plain) {
    pbuf.resize(cbuf.size());
    int n = 0;
    EVP_DecryptUpdate(dec, pbuf.data(), &n, cbuf.data(), static_cast<int>(cbuf.size()));
    inflateReset(&inflate);
    zbuf.resize(plain + 64);
    inflate.next_in = pbuf.data();
    // Passing zn instead of the buffer size keeps the zero padding out of the inflate stream.
    inflate.avail_in = static_cast<uInt>(zn);
    inflate.next_out = zbuf.data();
    inflate.avail_out = static_cast<uInt>(zbuf.size());
    ::inflate(&inflate, Z_SYNC_FLUSH);
  }
};

// Gives the stages the message as the codec's own layout step writes it, not just the body. The
// bytes are copied out because the packet buffer ends with this function.
std::vector<uint8_t> LaidOut(size_t bodySize) {
  PacketBuffer b;
  LayOutMessage(Message(bodySize), b);
  return std::vector<uint8_t>(b.Data(), b.Data() + b.Size());
}

void BM_StagesEncode(benchmark::State& state) {
  Stages s;
  std::vector<uint8_t> in = LaidOut(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(s.Encode(in));
}
BENCHMARK(BM_StagesEncode)->Name("stages/encode")->Arg(0)->Arg(108)->Arg(1000)->Arg(16000);

void BM_StagesDecode(benchmark::State& state) {
  Stages s;
  std::vector<uint8_t> in = LaidOut(state.range(0));
  // Encoding once before the loop fills cbuf, so the timing covers decryption and inflation alone.
  size_t zn = s.Encode(in);
  for (auto _ : state) {
    s.Decode(zn, in.size());
    benchmark::DoNotOptimize(s.zbuf.data());
  }
}
BENCHMARK(BM_StagesDecode)->Name("stages/decode")->Arg(0)->Arg(108)->Arg(1000)->Arg(4096)->Arg(16000)->Arg(65536)->Arg(1 << 20);

// The AES stage alone against one EVP update on the same padded bytes.
void BM_AesOurs(benchmark::State& state) {
  AesEcbCipher aes;
  std::vector<uint8_t> in = Data(state.range(0));
  std::vector<uint8_t> out(AesEcbCipher::OutputLength(in.size()));
  size_t m;
  for (auto _ : state) {
    // The key goes in with each call here, while BM_AesEvp sets up its key once before the loop.
    aes.Transform(kKey, 128, in.data(), in.size(), out.data(), &m, kStageAes | kStageEncode);
    benchmark::DoNotOptimize(out.data());
  }
  // Counts the padded output instead of the input, as BM_AesEvp does, so the two rates can be
  // compared.
  state.SetBytesProcessed(state.iterations() * out.size());
}
BENCHMARK(BM_AesOurs)->Name("aes/ours")->Arg(48)->Arg(1028)->Arg(16028);

void BM_AesEvp(benchmark::State& state) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kKey, nullptr);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  std::vector<uint8_t> in = Data(state.range(0));
  // Zero-fills to the length the cipher class would produce. This matches the amount of work in
  // BM_AesOurs and gives EVP the whole blocks it needs with padding off.
  in.resize(AesEcbCipher::OutputLength(in.size()), 0);
  std::vector<uint8_t> out(in.size());
  for (auto _ : state) {
    int n = 0;
    // ECB carries nothing from block to block, so one context can encrypt the same input again and
    // again without being set up anew.
    EVP_EncryptUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * out.size());
  EVP_CIPHER_CTX_free(ctx);
}
BENCHMARK(BM_AesEvp)->Name("aes/evp")->Arg(48)->Arg(1028)->Arg(16028);

}  // namespace
