// testhall: a stand-in for the hall program. It prepares a private hall
// folder and key, launches the game with a hall command line, answers its
// announcement with start data and its web-sign requests, and reports what
// the game tells it, ending when the game sends its exit notice or leaves.
//
//   testhall --client PATH [--user N] [--table T] [--chair C] [--room R]
//            [--game G] [--hall-id H] [--host NAME] [--port P] [--lookon]
//            [--match] [--root DIR] [--silver N] [--players UID:CHAIR[:NAME[:SILVER]],...]
//            [--spectators UID[:NAME],...] [--rooms ID:LOW:HIGH,...]
//            [--sign TEXT] [--sign-mode answer|other|none|late]
//            [--vanish-after MS] [--timeout S] [--room-options N]
//            [--room-value-b N] [--room-flags N] [--room-options3 N]
//            [--site TEXT] [--group TEXT] [--game-ini PATH]
//            [--table-server [--table-defaults K=V,...]]
//
// --silver is the own player's silver (0 unless given), the fourth field of
// a --players entry another player's.
// --game-ini names the game's ini file in its program folder: its [Test]
// IsMatch, the game's own switch for match rooms, is set to follow --match
// before the game starts (1 with it, 0 without, when the key is there).
// Names and texts are taken in UTF-8, as a terminal gives them, and go to
// the game in GBK. The room flags and both options words also travel in
// the command line (fields 12-14).
// --table-server starts a table server in this process with its start-up
// and enter defaults (--table-defaults changes them, as the server's
// "defaults" directive), writes a new packet key table for it into the hall
// folder (owner only) and hands the game its host, port and key file. Every
// request the server receives is printed with its body in hex.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>

#include "platform/process.h"
#include "platform/text.h"
#include "tools/hall/test_hall.h"
#include "tools/tableserver/ts_key_file.h"
#include "tools/tableserver/ts_server.h"

namespace {

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string piece;
  while (std::getline(in, piece, sep))
    if (!piece.empty()) out.push_back(piece);
  return out;
}

int Usage() {
  std::fprintf(stderr,
               "usage: testhall --client PATH [--user N] [--table T] [--chair C] [--room R] [--game G]\n"
               "                [--hall-id H] [--host NAME] [--port P] [--lookon] [--match] [--root DIR]\n"
               "                [--silver N] [--players UID:CHAIR[:NAME[:SILVER]],...] [--spectators UID[:NAME],...]\n"
               "                [--rooms ID:LOW:HIGH,...] [--sign TEXT] [--sign-mode answer|other|none|late]\n"
               "                [--vanish-after MS] [--timeout S] [--room-options N] [--room-value-b N]\n"
               "                [--room-flags N] [--room-options3 N] [--site TEXT] [--group TEXT] [--game-ini PATH]\n"
               "                [--table-server [--table-defaults K=V,...]]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  testhall::HallScript script;
  std::string client, root, gameIni;
  long vanishAfterMs = -1, timeoutS = 0;
  bool tableServer = false;
  tsv::StartupDefaults defaults;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "testhall: %s needs a value\n", a.c_str());
        std::exit(Usage());
      }
      return argv[++i];
    };
    auto number = [&]() { return static_cast<int32_t>(std::strtol(next().c_str(), nullptr, 10)); };
    if (a == "--client") client = next();
    else if (a == "--user") script.userId = number();
    else if (a == "--table") script.tableNumber = number();
    else if (a == "--chair") script.chair = number();
    else if (a == "--room") script.roomId = number();
    else if (a == "--game") script.gameId = number();
    else if (a == "--hall-id") script.hallId = static_cast<uint32_t>(number());
    else if (a == "--host") script.serverHost = next();
    else if (a == "--port") script.serverPort = number();
    else if (a == "--lookon") script.lookOn = 1;
    else if (a == "--match") script.matchMode = true;
    else if (a == "--root") root = next();
    else if (a == "--silver") script.ownSilver = number();
    else if (a == "--sign") script.sign = next();
    else if (a == "--vanish-after") vanishAfterMs = number();
    else if (a == "--timeout") timeoutS = number();
    else if (a == "--room-options") script.roomOptions = static_cast<uint32_t>(std::strtoul(next().c_str(), nullptr, 0));
    else if (a == "--room-value-b") script.roomValueB = number();
    else if (a == "--room-flags") script.roomFlags = static_cast<uint32_t>(std::strtoul(next().c_str(), nullptr, 0));
    else if (a == "--room-options3") script.roomOptions3 = static_cast<uint32_t>(std::strtoul(next().c_str(), nullptr, 0));
    else if (a == "--site") script.siteName = plat::Utf8ToGbk(next());
    else if (a == "--group") script.groupName = plat::Utf8ToGbk(next());
    else if (a == "--game-ini") gameIni = next();
    else if (a == "--table-server") tableServer = true;
    else if (a == "--table-defaults") {
      std::string why;
      for (const std::string& w : Split(next(), ','))
        if (!tsv::ParseStartupDefault(w, &defaults, &why)) {
          std::fprintf(stderr, "testhall: %s\n", why.c_str());
          return Usage();
        }
    }
    else if (a == "--sign-mode") {
      std::string m = next();
      if (m == "answer") script.signMode = testhall::SignMode::kAnswer;
      else if (m == "other") script.signMode = testhall::SignMode::kOtherUser;
      else if (m == "none") script.signMode = testhall::SignMode::kNoReply;
      else if (m == "late") {
        script.signMode = testhall::SignMode::kLate;
        script.signDelayMs = 8000;
      } else return Usage();
    } else if (a == "--players") {
      for (const std::string& p : Split(next(), ',')) {
        auto f = Split(p, ':');
        if (f.size() < 2) return Usage();
        int32_t uid = std::atoi(f[0].c_str());
        script.players.push_back(testhall::MakePlayer(uid, std::atoi(f[1].c_str()),
                                                      f.size() > 2 ? plat::Utf8ToGbk(f[2]) : "player" + f[0],
                                                      script.tableNumber, 0, f.size() > 3 ? std::atoi(f[3].c_str()) : 0));
      }
    } else if (a == "--spectators") {
      for (const std::string& p : Split(next(), ',')) {
        auto f = Split(p, ':');
        if (f.empty()) return Usage();
        int32_t uid = std::atoi(f[0].c_str());
        script.spectators.push_back(
            testhall::MakePlayer(uid, 0, f.size() > 1 ? plat::Utf8ToGbk(f[1]) : "guest" + f[0], script.tableNumber, 1));
      }
    } else if (a == "--rooms") {
      for (const std::string& p : Split(next(), ',')) {
        auto f = Split(p, ':');
        if (f.size() < 3) return Usage();
        ROOM_LIST_ENTRY e{};
        e.roomId = std::atoi(f[0].c_str());
        e.silverLow = std::atoi(f[1].c_str());
        e.silverHigh = std::atoi(f[2].c_str());
        script.rooms.push_back(e);
      }
    } else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else {
      std::fprintf(stderr, "testhall: unknown option %s\n", a.c_str());
      return Usage();
    }
  }
  if (client.empty()) return Usage();

  if (!gameIni.empty() && !testhall::SetGameMatchSwitch(gameIni, script.matchMode)) {
    std::fprintf(stderr, "testhall: cannot write %s\n", gameIni.c_str());
    return 1;
  }
  testhall::TestHall hall(script);
  std::string error;
  if (!hall.MakeRoot(root, plat::ExecutablePath(), &error) || !hall.Start(&error)) {
    std::fprintf(stderr, "testhall: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<tsv::TableServer> server;
  if (tableServer) {
    std::string keyPath = hall.Root() + "/packet.key";
    tsv::Bytes table;
    if (!testhall::WritePacketKeyFile(keyPath, &error) || !tsv::ReadKeyFile(keyPath, &table, &error)) {
      std::fprintf(stderr, "testhall: %s\n", error.c_str());
      return 1;
    }
    tsv::ServerOptions options;
    options.key16 = tsv::RowKey(table, tsv::kGameKeyRow);
    server = std::make_unique<tsv::TableServer>(options);
    tsv::InstallStartupDefaults(*server, defaults);
    if (!server->Start(0, &error)) {
      std::fprintf(stderr, "testhall: table server: %s\n", error.c_str());
      return 1;
    }
    hall.Script().serverHost = "127.0.0.1";
    hall.Script().serverPort = server->Port();
    script.serverHost = "127.0.0.1";
    script.serverPort = server->Port();
    setenv(testhall::kPacketKeyFileVariable, keyPath.c_str(), 1);
    std::printf("testhall: table server on 127.0.0.1:%u\n", server->Port());
  }
  size_t requestsShown = 0, problemsShown = 0;
  auto showRequests = [&] {
    if (!server) return;
    auto requests = server->Requests();
    for (; requestsShown < requests.size(); ++requestsShown)
      std::printf("testhall: table request %d, %zu bytes: %s\n", requests[requestsShown].id,
                  requests[requestsShown].body.size(), tsv::ToHex(requests[requestsShown].body).c_str());
    auto problems = server->Problems();
    for (; problemsShown < problems.size(); ++problemsShown)
      std::printf("testhall: table problem: %s\n", problems[problemsShown].c_str());
  };
  std::printf("testhall: hall %u in %s\n", script.hallId, hall.Root().c_str());
  std::printf("testhall: command line %s\n", testhall::BuildCommandLine(script).c_str());
  if (!hall.LaunchClient(client)) {
    std::fprintf(stderr, "testhall: cannot start %s\n", client.c_str());
    return 1;
  }
  std::fflush(stdout);

  auto started = std::chrono::steady_clock::now();
  auto elapsedMs = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  };
  size_t postsShown = 0, startShown = 0;
  bool wasConnected = false, vanished = false;
  while (true) {
    hall.WaitUntil([] { return false; }, 100);
    showRequests();
    auto posts = hall.Posts();
    for (; postsShown < posts.size(); ++postsShown)
      std::printf("testhall: post 0x%X to %u (%lld, %lld)\n", posts[postsShown].message, posts[postsShown].target,
                  static_cast<long long>(posts[postsShown].wParam), static_cast<long long>(posts[postsShown].lParam));
    for (size_t n = hall.StartDataSent(); startShown < n; ++startShown) std::printf("testhall: start data sent\n");
    auto exits = hall.ExitNotices();
    if (!exits.empty()) {
      const auto& e = exits.front();
      std::string bad = testhall::CheckExitNotice(script, e);
      std::printf("testhall: exit notice kind %u: user %d table %d chair %d game %d room %d versions %d/%d%s%s\n",
                  e.kind, e.fields.userId, e.fields.tableNumber, e.fields.chair, e.fields.gameId, e.fields.roomId,
                  e.fields.version1, e.fields.version2, bad.empty() ? "" : "; wrong: ", bad.c_str());
      return bad.empty() ? 0 : 3;
    }
    bool connected = hall.Connected();
    if (connected) wasConnected = true;
    if (wasConnected && !connected && !vanished) {
      std::printf("testhall: the game left without an exit notice\n");
      return 1;
    }
    if (!vanished && vanishAfterMs >= 0 && elapsedMs() >= vanishAfterMs) {
      std::printf("testhall: vanishing\n");
      std::fflush(stdout);
      hall.Vanish();
      vanished = true;
      return 0;
    }
    if (timeoutS > 0 && elapsedMs() >= timeoutS * 1000) {
      std::printf("testhall: timed out\n");
      return 1;
    }
    std::fflush(stdout);
  }
}
