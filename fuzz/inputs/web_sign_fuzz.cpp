// The hall's web-sign answer on any bytes: read plainly, through the wait
// dialog with pending requests, and deciphered with a key as the
// communication thread does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "frame/hall_client.h"
#include "fuzz/inputs/fuzz_support.h"
#include "net/comm_thread.h"
#include "platform/text.h"

namespace {

HallLinkKey& TestKey() {
  static HallLinkKey key = [] {
    HallLinkKey k;
    k.Set(fuzzsupport::TestKeyBlock());
    return k;
  }();
  return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  WebSignReply reply;
  if (ParseWebSignReply(bytes.empty() ? nullptr : bytes.data(), bytes.size(), reply)) {
    if (reply.sign.size() > 255 || plat::GbkCutLength(reply.sign, reply.sign.size()) != reply.sign.size())
      std::abort();
    std::vector<uint8_t> again = BuildWebSignReply(reply);
    WebSignReply back;
    if (again.size() != kWebSignReplySize || !ParseWebSignReply(again.data(), again.size(), back) ||
        back.userId != reply.userId || back.sign != reply.sign || back.token != reply.token)
      std::abort();
  }

  WebSignRegistry registry;
  for (int i = 0; i < 3; ++i) registry.Add(1000 + i);
  CCommWaitDlg dialog;
  dialog.SetRegistry(&registry);
  dialog.OnWebSignReply(bytes.empty() ? nullptr : bytes.data(), bytes.size());
  if (registry.PendingCount() > 3) std::abort();

  // As it arrives from the hall: enciphered, then read by the thread.
  HallClient client;
  client.Key() = TestKey();
  CGameCommThread::Decipher decipher = client.MakeDecipher();
  std::vector<uint8_t> sealed = EncipherHallData(TestKey(), bytes.data(), bytes.size());
  std::vector<uint8_t> plain = decipher(sealed.data(), sealed.size());
  dialog.OnWebSignReply(plain.data(), plain.size());
  // And the raw bytes as if they were enciphered.
  plain = decipher(bytes.data(), bytes.size());
  dialog.OnWebSignReply(plain.data(), plain.size());
  return 0;
}
