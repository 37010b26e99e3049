// tableserver --key-file PATH --port N [--defaults] [--mahjong] [--match] [--round ROUND] [--replays DIR]
//             [--play [--seed S] [--rounds N] [--quick] [--start-first] [--clock-rate N]
//                     [--start-silver N]] [SCRIPT]
// Serves the game channel on 127.0.0.1:N (0: a free port, which the first
// line it prints names) with the game key row of the packet key table, answering from the script file (see LoadScript), until
// it is interrupted. --defaults first sets the start-up and enter answers,
// --mahjong the answers of the mahjong requests, --match those of a match
// room (the first enter shows the sign-up, sign-up and withdrawal are
// accepted); the script may replace them. --round plays a scripted round of
// mahjong (README.md) from the client's ready request on. --replays DIR
// writes every round the player's seat sees as a replay file into DIR.
// --play seats the player at a played table with three robots (README.md),
// --seed chooses its shuffle, --rounds ends the server after that many
// rounds (status 1 when it refused a request), --quick shortens its waits,
// --start-first starts the first round once the player has entered, as if
// the player had pressed start, --clock-rate N keeps pace with a game whose
// clock runs N times the real one (1 to 16), --start-silver N gives each
// seat N silver before the first round (10,000 unless given).
// Every request and every problem is printed; a played table ends with its
// line of rounds, turns and refusals.
#include <chrono>
#include <cinttypes>
#include <memory>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "tools/tableserver/ts_key_file.h"
#include "tools/tableserver/ts_match_script.h"
#include "tools/tableserver/ts_mj_bodies.h"
#include "tools/tableserver/ts_play.h"
#include "tools/tableserver/ts_replay_recorder.h"
#include "tools/tableserver/ts_round_script.h"
#include "tools/tableserver/ts_server.h"

namespace {
// Bodies up to this size are printed in hex.
constexpr size_t kShownBodyBytes = 1024;
// The test hall's room and table, and its room flag of silver stakes.
constexpr int32_t kHallRoom = 101;
constexpr int32_t kHallTable = 3;
constexpr int32_t kSilverRoomFlag = 0x4;
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

int Usage(const char* why) {
  std::fprintf(stderr,
               "tableserver: %s\nusage: tableserver --key-file PATH --port N [--defaults] [--mahjong] [--match] [--round ROUND]\n"
               "                   [--replays DIR] [--play [--seed S] [--rounds N] [--quick] [--start-first]\n"
               "                   [--clock-rate N] [--start-silver N]] [SCRIPT]\n",
               why);
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  std::string keyFile, scriptFile, roundFile, replayFolder;
  long port = -1;
  bool defaults = false, mahjong = false, match = false, play = false, quick = false, seeded = false,
       startFirst = false;
  uint64_t seed = 0;
  long rounds = 0;
  long clockRate = 0;
  long startSilver = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--key-file" || a == "--port" || a == "--round" || a == "--replays" || a == "--seed" ||
         a == "--rounds" || a == "--clock-rate" || a == "--start-silver") && i + 1 >= argc)
      return Usage("missing value");
    if (a == "--play") {
      play = true;
    } else if (a == "--quick") {
      quick = true;
    } else if (a == "--start-first") {
      startFirst = true;
    } else if (a == "--seed") {
      char* end = nullptr;
      errno = 0;
      seed = std::strtoull(argv[++i], &end, 10);
      if (errno || !end || *end || argv[i][0] == '-' || !argv[i][0]) return Usage("the seed must be a decimal number");
      seeded = true;
    } else if (a == "--rounds") {
      char* end = nullptr;
      rounds = std::strtol(argv[++i], &end, 10);
      if (!end || *end || rounds < 1 || rounds > 100000000) return Usage("--rounds must be 1 or more");
    } else if (a == "--clock-rate") {
      char* end = nullptr;
      clockRate = std::strtol(argv[++i], &end, 10);
      if (!end || *end || clockRate < 1 || clockRate > plat::kMostClockRate)
        return Usage("--clock-rate must be 1 to 16");
    } else if (a == "--start-silver") {
      char* end = nullptr;
      errno = 0;
      startSilver = std::strtol(argv[++i], &end, 10);
      if (errno || !end || *end || startSilver < 1 || startSilver > 100000000)
        return Usage("--start-silver must be 1 to 100000000");
    } else if (a == "--defaults") {
      defaults = true;
    } else if (a == "--mahjong") {
      mahjong = true;
    } else if (a == "--match") {
      match = true;
    } else if (a == "--round") {
      roundFile = argv[++i];
    } else if (a == "--replays") {
      replayFolder = argv[++i];
    } else if (a == "--key-file") {
      keyFile = argv[++i];
    } else if (a == "--port") {
      char* end = nullptr;
      port = std::strtol(argv[++i], &end, 10);
      if (!end || *end || port < 0 || port > 65535) return Usage("the port must be 0 to 65535");
    } else if (!a.empty() && a[0] != '-' && scriptFile.empty()) {
      scriptFile = a;
    } else {
      return Usage(("unknown argument " + a).c_str());
    }
  }
  if (keyFile.empty()) return Usage("--key-file is required");
  if (port < 0) return Usage("--port is required");
  if (!play && (seeded || rounds || quick || startFirst || clockRate || startSilver))
    return Usage("--seed, --rounds, --quick, --start-first, --clock-rate and --start-silver need --play");
  if (play && !roundFile.empty()) return Usage("--play and --round exclude each other");
  tsv::Bytes table;
  std::string why;
  if (!tsv::ReadKeyFile(keyFile, &table, &why)) {
    std::fprintf(stderr, "tableserver: %s\n", why.c_str());
    return 1;
  }
  tsv::ServerOptions options;
  options.key16 = tsv::RowKey(table, tsv::kGameKeyRow);
  tsv::TableServer server(options);
  if (defaults || play) tsv::InstallStartupDefaults(server, tsv::StartupDefaults());
  if (mahjong) tsv::InstallMahjongDefaults(server);
  if (match) tsv::InstallMatchScript(server, tsv::MatchScript());
  auto read = [](const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
  };
  std::string text;
  if (!scriptFile.empty()) {
    if (!read(scriptFile, &text)) {
      std::fprintf(stderr, "tableserver: cannot read %s\n", scriptFile.c_str());
      return 1;
    }
    if (!tsv::LoadScript(text, server, &why)) {
      std::fprintf(stderr, "tableserver: %s: %s\n", scriptFile.c_str(), why.c_str());
      return 1;
    }
  }
  tsv::RoundScript round;
  if (!roundFile.empty()) {
    if (!read(roundFile, &text)) {
      std::fprintf(stderr, "tableserver: cannot read %s\n", roundFile.c_str());
      return 1;
    }
    if (!round.Load(text, &why)) {
      std::fprintf(stderr, "tableserver: %s: %s\n", roundFile.c_str(), why.c_str());
      return 1;
    }
    round.Install(server);
  }
  // The files name the test hall's room and table.
  tsv::ReplayRecorder recorder(replayFolder, tsv::ReplayRecorder::Table{kHallRoom, kHallTable, kSilverRoomFlag, 0, true});
  if (!replayFolder.empty()) server.SetObserver(&recorder);
  std::unique_ptr<tsv::PlayedTable> played;
  if (play) {
    tsv::TableConfig config;
    if (!seeded) seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    config.seed = seed;
    config.quick = quick;
    config.drawAtOnce = quick;
    config.startFirst = startFirst;
    if (clockRate) config.clockRate = static_cast<int32_t>(clockRate);
    if (startSilver) config.startSilver = static_cast<int32_t>(startSilver);
    played = std::make_unique<tsv::PlayedTable>(config);
    played->Install(server);
  }
  if (!server.Start(static_cast<uint16_t>(port), &why)) {
    std::fprintf(stderr, "tableserver: %s\n", why.c_str());
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("tableserver: listening on 127.0.0.1:%u\n", server.Port());
  if (play) std::printf("tableserver: seed %" PRIu64 "\n", seed);
  std::fflush(stdout);
  // Only what came since the last look is copied and printed.
  size_t shownRequests = 0, shownProblems = 0, shownRoundProblems = 0;
  while (!g_stop) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const tsv::Request& r : server.RequestsSince(shownRequests)) {
      std::printf("request %d on connection %d: id %d, %zu body bytes%s: %s\n", r.messageId, r.connection, r.id,
                  r.body.size(), r.replyWanted ? ", reply wanted" : "",
                  r.body.size() <= kShownBodyBytes ? tsv::ToHex(r.body).c_str() : "(not shown)");
    }
    for (const std::string& p : server.ProblemsSince(shownProblems)) std::printf("problem: %s\n", p.c_str());
    for (const std::string& p : round.ProblemsSince(shownRoundProblems)) std::printf("round: %s\n", p.c_str());
    if (played) {
      for (const std::string& p : played->TakeRefusals()) std::printf("refused: %s\n", p.c_str());
      if (rounds > 0 && played->Rounds() >= rounds) break;
    }
    std::fflush(stdout);
  }
  if (played) played->Stop();
  server.Stop();
  for (const std::string& p : recorder.Problems()) std::printf("replays: %s\n", p.c_str());
  if (!played) return 0;
  for (const std::string& p : played->TakeRefusals()) std::printf("refused: %s\n", p.c_str());
  std::printf("%s\n", played->Summary().c_str());
  std::fflush(stdout);
  return played->Refused() == 0 ? 0 : 1;
}
