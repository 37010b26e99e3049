// The frame receiver fed arbitrary bytes in arbitrary pieces, with reply
// expectations coming and going.
#include <cstddef>
#include <cstdint>

#include "net/wire_format.h"

namespace {
struct Sink : FrameReceiverSink {
  size_t seen = 0;
  void OnMessage(const PacketBuffer& a) override { seen += a.Size(); }
  void OnReply(int32_t, const PacketBuffer& a) override { seen += a.Size(); }
  void OnFault(ReceiveFault, const std::string&) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  Sink sink;
  // The first byte picks the largest part, so small parts and the game
  // channel's 4000 both get exercised.
  FrameReceiver rx(sink, data[0] < 128 ? 4000 : 1 + data[0] % 64);
  size_t at = 1;
  while (at < size) {
    // A control byte: a piece length, or (high bit) a new expected reply id.
    uint8_t control = data[at++];
    if (control & 0x80) {
      rx.SetExpectedReply(control & 0x7F);
      continue;
    }
    size_t piece = control * 8 + 1;
    if (piece > size - at) piece = size - at;
    // Later read notifications take up what a failure left buffered.
    if (!rx.Feed(data + at, piece))
      while (!rx.Feed(nullptr, 0)) {
      }
    at += piece;
  }
  return 0;
}
