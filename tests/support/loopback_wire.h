#pragma once
// A table server on loopback keyed like the game channel of the tests' key
// table, a real connection to it, and the check that the real connection
// puts on the wire each request a scripted copy of it builds.
//
//   wiretest::LoopbackWire wire;
//   ASSERT_NO_FATAL_FAILURE(wire.MakeServer("mjwire"));
//   wire.server->Answer(...);                       // scripted answers first
//   MjConnection real(&app, &wire.keys);
//   ASSERT_NO_FATAL_FAILURE(wire.Connect(real));    // starts the server
//   wiretest::ExpectSameRequests(*wire.server, real, scripted, ops);
//   wire.Finish(real);
//
// Header only: include it from test binaries that link the transport and
// the table server library.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/key_table.h"
#include "platform/message_queue.h"
#include "tests/net/net_test_util.h"
#include "tests/support/test_env.h"
#include "tools/tableserver/ts_server.h"

namespace wiretest {

class LoopbackWire {
 public:
  PacketKeyTable keys;
  std::unique_ptr<tsv::TableServer> server;

  // Writes the tests' key table as a private file in a fresh folder named
  // after tag, loads it, and makes the server (not listening yet, so that
  // answers can be installed first).
  void MakeServer(const std::string& tag) {
    const std::string keyPath = testenv::MakeTempDir(tag) + "/keys.bin";
    nettest::WritePrivateFile(keyPath, nettest::TestKeyTable(true));
    std::string why;
    ASSERT_TRUE(keys.Load(keyPath, &why)) << why;
    tsv::ServerOptions o;
    o.key16.assign(reinterpret_cast<const char*>(keys.Row(kGameChannelKeyRow)), 16);
    server = std::make_unique<tsv::TableServer>(o);
  }

  // Starts the server and connects the real connection (made with &keys)
  // to it, owned by this thread.
  template <class Connection>
  void Connect(Connection& real) {
    std::string why;
    ASSERT_TRUE(server->Start(0, &why)) << why;
    ASSERT_TRUE(real.InitPacketCodec());
    plat::EnsureThreadQueue();
    real.SetOwnerThread(plat::CurrentThreadId());
    int kind = 0;
    ASSERT_TRUE(real.Connect("", "127.0.0.1", server->Port(), &kind));
  }

  // Closes both ends; the server must have met nothing wrong.
  template <class Connection>
  void Finish(Connection& real) {
    real.Disconnect();
    server->Stop();
    EXPECT_TRUE(server->Problems().empty());
  }
};

// One operation of a connection, with the request id it must send.
template <class Connection>
using Ops = std::vector<std::pair<int32_t, std::function<void(Connection&)>>>;

// What a scripted connection recorded of its sends since they were last
// forgotten: how many, and the wait flag and body of the last one.
struct Sent {
  int count = 0;
  int wait = -1;
  std::vector<uint8_t> body;
};

// The tests' scripted connections keep their sends in one of two shapes: a
// list of records (with wait and body), or a count beside the last body and
// wait flag.
template <class Scripted>
void ForgetSends(Scripted& s) {
  if constexpr (requires { s.sent.clear(); })
    s.sent.clear();
  else
    s.sent = 0;
}

template <class Scripted>
Sent LastSend(const Scripted& s) {
  if constexpr (requires { s.sent.back().body; }) {
    if (s.sent.empty()) return {};
    return {static_cast<int>(s.sent.size()), s.sent.back().wait, s.sent.back().body};
  } else {
    return {s.sent, s.lastWait, s.lastBody};
  }
}

// Called for each operation before its two bodies are compared: the request
// the server recorded, its body as received and the scripted body (either
// may be mended where the two sends rightly differ), for further checks.
using EachRequest =
    std::function<void(int32_t id, const tsv::Request& r, std::vector<uint8_t>& received, std::vector<uint8_t>& built)>;

// Runs each operation on the scripted connection, which must send exactly
// one request, then on the real one; the server must record one request
// with the operation's id, the scripted body and, as reply-wanted flag, the
// scripted wait flag.
template <class Connection, class Scripted>
void ExpectSameRequests(const tsv::TableServer& server, Connection& real, Scripted& scripted,
                        const Ops<Connection>& ops, const EachRequest& each = {}) {
  for (const auto& [id, op] : ops) {
    ForgetSends(scripted);
    op(scripted);
    Sent sent = LastSend(scripted);
    ASSERT_EQ(sent.count, 1) << id;
    const size_t before = server.Requests().size();
    op(real);
    // A request that does not wait may still be on its way.
    testenv::WaitUntil([&] { return server.Requests().size() != before; });
    const std::vector<tsv::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), before + 1) << id;
    const tsv::Request& r = requests.back();
    EXPECT_EQ(r.id, id);
    EXPECT_EQ(r.replyWanted, sent.wait == 1) << id;
    std::vector<uint8_t> received(r.body.begin(), r.body.end());
    if (each) each(id, r, received, sent.body);
    EXPECT_EQ(received, sent.body) << id;
  }
}

}  // namespace wiretest
