// The message transport on loopback against the table server: a request's
// round trip (against a bare TCP echo of the same bytes), the time to drain
// a 1 MB burst of 180-byte notifications, and the latency of notifications
// arriving at 100 a second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "net/comm_thread.h"
#include "net/message_socket.h"
#include "platform/message_queue.h"
#include "platform/socket.h"
#include "tools/tableserver/ts_server.h"

namespace {

using Clock = std::chrono::steady_clock;
const uint8_t kKey[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr size_t kRequestBody = 108;  // an enter request
constexpr size_t kReplyBody = 244;

struct Loopback {
  Loopback() : server(Options()), socket(kKey, 128, kStageAes, 0, true, 4000) {
    plat::EnsureThreadQueue();
    std::string why;
    ok = server.Start(0, &why) &&
         socket.Open("127.0.0.1", server.Port(), 5, 0, plat::CurrentThreadId(), kGreetingText, kGreetingLength) &&
         server.WaitConnections(1, 3000);
  }
  static tsv::ServerOptions Options() {
    tsv::ServerOptions o;
    o.key16 = std::string(reinterpret_cast<const char*>(kKey), 16);
    return o;
  }
  tsv::TableServer server;
  MessageSocket socket;
  bool ok = false;
};

// Frees every delivery waiting for the calling thread; returns how many.
size_t TakeDeliveries(uint32_t waitMs, std::vector<int64_t>* stamps = nullptr) {
  size_t n = 0;
  plat::Message m;
  while (plat::GetMessage(m, waitMs) == plat::kGetMessage) {
    if (m.message != WM_SOCKET_DELIVER) continue;
    std::unique_ptr<ReceivePrefix> p(reinterpret_cast<ReceivePrefix*>(m.wparam));
    std::unique_ptr<MessageRecord> r(reinterpret_cast<MessageRecord*>(m.lparam));
    if (stamps && r->body.size() >= 8) {
      int64_t sent = 0;
      std::memcpy(&sent, r->body.data(), 8);
      stamps->push_back(Clock::now().time_since_epoch().count() - sent);
    }
    ++n;
    waitMs = 0;
  }
  return n;
}

void BM_RoundTripOurs(benchmark::State& state) {
  Loopback l;
  if (!l.ok) return state.SkipWithError("no loopback connection");
  tsv::Answer a;
  a.body.assign(kReplyBody, 'r');
  l.server.Answer(200110, a);
  MessageRecord request, reply;
  request.header.id = 200110;
  request.body.assign(kRequestBody, 'q');
  RequestOptions o;
  o.wait = 1;
  for (auto _ : state) {
    bool timedOut = false;
    if (!l.socket.SendAndWait(o, request, reply, timedOut, 5000)) return state.SkipWithError("request failed");
  }
}
BENCHMARK(BM_RoundTripOurs)->Name("roundtrip/ours")->UseRealTime();

// The same bytes over a bare TCP connection: the request frame's size out,
// echoed back by a thread that reads and writes, no framing or coding.
void BM_RoundTripEcho(benchmark::State& state) {
  plat::Socket listener = plat::ListenTcp(plat::SocketAddress::Loopback4(0), 1, nullptr);
  uint16_t port = listener.LocalAddress().Port();
  std::atomic<bool> stop{false};
  plat::WakeupFd wake;
  std::thread echo([&] {
    plat::WaitSocket(listener.Handle(), plat::kWaitReadable, 3000, &wake);
    plat::Socket peer = plat::AcceptConnection(listener, nullptr, nullptr);
    if (!peer.Valid()) return;
    peer.SetNoDelay(true);
    char buffer[8192];
    while (!stop.load()) {
      plat::WaitSocket(peer.Handle(), plat::kWaitReadable, -1, &wake);
      int err = 0;
      ssize_t n = peer.Receive(buffer, sizeof(buffer), &err);
      if (n == 0) return;
      for (ssize_t at = 0; n > 0 && at < n;) {
        ssize_t w = peer.Send(buffer + at, static_cast<size_t>(n - at), &err);
        if (w > 0) at += w;
        else plat::WaitSocket(peer.Handle(), plat::kWaitWritable, 1000);
      }
    }
  });
  std::string why;
  plat::Socket client = plat::ConnectTcp("127.0.0.1", port, 3000, &why);
  client.SetNoDelay(true);
  // A request frame: 60 bytes of framing, two stage headers, the laid-out
  // record, AES padding.
  const size_t bytes = 60 + 20 + ((28 + kRequestBody + 20) / 16 + 1) * 16;
  std::vector<char> out(bytes, 'q'), in(bytes);
  for (auto _ : state) {
    int err = 0;
    client.Send(out.data(), out.size(), &err);
    size_t got = 0;
    while (got < bytes) {
      plat::WaitSocket(client.Handle(), plat::kWaitReadable, 1000);
      ssize_t n = client.Receive(in.data() + got, bytes - got, &err);
      if (n <= 0 && err != EAGAIN) break;
      if (n > 0) got += static_cast<size_t>(n);
    }
  }
  stop = true;
  wake.Wake();
  client.Close();
  echo.join();
}
BENCHMARK(BM_RoundTripEcho)->Name("roundtrip/echo")->UseRealTime();

// 1 MB of notifications with 180-byte bodies, written in one go; the time
// until the owner thread has taken the last one.
void BM_DrainBurst(benchmark::State& state) {
  Loopback l;
  if (!l.ok) return state.SkipWithError("no loopback connection");
  tsv::Codec codec(std::string(reinterpret_cast<const char*>(kKey), 16));
  tsv::Record r;
  r.head[1] = 222080;
  r.body.assign(180, 'n');
  tsv::Bytes encoded = codec.Encode(r, tsv::kStageAes, tsv::kStageStored);
  tsv::Bytes burst;
  int32_t sequence = 0;
  size_t count = 0;
  while (burst.size() < (1u << 20)) {
    for (const tsv::Bytes& f :
         tsv::MessageFrames(encoded, tsv::kKindMessage, static_cast<int32_t>(++count), false, true, sequence))
      burst += f;
  }
  for (auto _ : state) {
    std::thread writer([&] { l.server.SendBytes(burst); });
    size_t got = 0;
    while (got < count) {
      size_t n = TakeDeliveries(2000);
      if (n == 0) break;
      got += n;
    }
    writer.join();
    if (got != count) return state.SkipWithError("notifications lost");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * burst.size()));
  state.counters["notifications"] = static_cast<double>(count);
}
BENCHMARK(BM_DrainBurst)->Name("notify/drain_1mb_burst")->UseRealTime()->Unit(benchmark::kMillisecond);

// Notifications at 100 a second carrying their send time; p50 and p99 of
// the time until the owner thread takes them.
void BM_NotifyLatency(benchmark::State& state) {
  Loopback l;
  if (!l.ok) return state.SkipWithError("no loopback connection");
  std::vector<int64_t> latencies;
  for (auto _ : state) {
    const int total = 300;
    std::thread pusher([&] {
      auto next = Clock::now();
      for (int i = 0; i < total; ++i) {
        std::this_thread::sleep_until(next);
        next += std::chrono::milliseconds(10);
        int64_t now = Clock::now().time_since_epoch().count();
        tsv::Notice n;
        n.code = 222080;
        n.body.assign(reinterpret_cast<const char*>(&now), 8);
        n.body.resize(180, 'n');
        l.server.Push(n);
      }
    });
    while (latencies.size() < static_cast<size_t>(total))
      if (TakeDeliveries(2000, &latencies) == 0) break;
    pusher.join();
  }
  if (latencies.empty()) return state.SkipWithError("no notifications");
  std::sort(latencies.begin(), latencies.end());
  auto at = [&](double q) { return latencies[std::min(latencies.size() - 1, static_cast<size_t>(q * latencies.size()))]; };
  using period = Clock::period;
  double toUs = 1e6 * period::num / period::den;
  state.counters["p50_us"] = at(0.50) * toUs;
  state.counters["p99_us"] = at(0.99) * toUs;
}
BENCHMARK(BM_NotifyLatency)->Name("notify/latency_100hz")->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
