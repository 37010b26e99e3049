// The codec's decoder on arbitrary assembled messages (prefix, parts), and
// its stages on arbitrary stage data, under a fixed key.
#include <cstddef>
#include <cstdint>

#include "net/message_codec.h"
#include "net/transport_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (LogInit(nullptr, 0x8), true);  // no log file while fuzzing
  (void)quiet;
  static const uint8_t kKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  MessageCodec codec(kKey, 128, kStageAes, kStageZlib);
  ReceivePrefix prefix;
  MessageRecord record;
  codec.DecodeMessage(data, size, 4000, &prefix, &record);
  // The same bytes as one joined message, straight into the stages.
  PacketBuffer b;
  b.Append(data, size);
  codec.Run(b, kDecode);
  return 0;
}
