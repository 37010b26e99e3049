// A small stand-in for the game program in the hall tests: it reads the
// hall command line, connects to the hall, announces a main window and reads
// the start data. When the command line names a table server (host field 1,
// port field 11) and VONU_PACKET_KEY_FILE names the packet key table, it
// then connects to that server (through the hall's [PROXY] settings), checks
// the version and enters the table. It asks the hall for its web sign and
// ends with the exit notice; a hall watchdog (every second) ends it without
// a notice once the hall is gone.
//
// HALL_TEST_CLIENT_ACTIONS (comma-separated) changes the ending:
// "disconnect" sends the notice of a disconnection (kind 5); "watchdog"
// stays until the hall vanishes (at most 20 s); "no-sign" skips the web sign.
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "frame/hall_client.h"
#include "frame/platform_helpers.h"
#include "frame/table_records.h"
#include "net/comm_thread.h"
#include "net/game_server_connection.h"
#include "net/key_table.h"
#include "platform/message_queue.h"
#include "platform/window_registry.h"
#include "tests/support/recording_app.h"

namespace {

// The application services the connection needs, over the records the hall
// filled in.
class ClientApp : public testsupport::RecordingApp {
 public:
  ClientApp(const HallCommandLine& line, TableRecords& records)
      : line_(line), records_(records), machineId_(::GetMachineId()) {}

  int32_t GetUserId() const override { return line_.userId; }
  int32_t GetRoomId() const override { return line_.roomId; }
  int32_t GetTableNo() const override { return records_.OwnTable(); }
  int32_t GetChairNo() const override { return records_.OwnChair(); }
  int32_t GetGameId() const override { return line_.gameId; }
  bool IsLookOn() const override { return line_.lookOn != 0; }
  std::string GetGameName() const override { return line_.gameName; }
  std::string GetMachineId() const override { return machineId_; }
  const PLAYER_RECORD* FindUserRecord(int32_t userId) const override { return records_.FindUserRecord(userId); }
  std::string GetUserName(int32_t userId) const override { return records_.GetUserName(userId); }
  int GetUserChair(int32_t userId) const override { return records_.GetUserChair(userId); }
  void UpdateSeats(const table_layout::SeatsUpdate& update) override { records_.UpdateSeats(update); }
  int32_t GetRoomValueA() const override { return records_.Room().ValueA(); }
  int32_t GetRoomValueB() const override { return records_.Room().ValueB(); }
  uint32_t GetRoomOptions() const override { return records_.Room().Options(); }
  void SetRoomFlags(int32_t flags) override { roomFlags_ = flags; }
  // The stand-in always has its game settings.
  int HasGameSettings() const override { return 1; }
  ReplyBuffer GetGameConfig() override { return {gameConfig_.data(), gameConfig_.size()}; }
  ReplyBuffer QueryGameInfo() override { return {gameInfo_.data(), gameInfo_.size()}; }
  void SetEnterResult(int result) override { enterResult_ = result; }

  int EnterResult() const { return enterResult_; }

 private:
  HallCommandLine line_;
  TableRecords& records_;
  std::string machineId_;
  int32_t roomFlags_ = 0;
  int enterResult_ = -1;
  std::array<uint8_t, 4096> gameConfig_{};
  std::array<uint8_t, 8192> gameInfo_{};
};

struct TableOutcome {
  bool attempted = false;
  bool entered = false;
  int32_t version1 = 0, version2 = 0;
};

// Connects to the table server, checks the version and enters; prints each
// step's result.
TableOutcome EnterTable(const HallCommandLine& line, ClientApp& app, CGameCommThread& comm) {
  TableOutcome out;
  const char* keyFile = std::getenv("VONU_PACKET_KEY_FILE");
  if (!keyFile || !*keyFile || line.serverPort <= 0 || line.serverHost.empty()) return out;
  out.attempted = true;
  PacketKeyTable keys;
  std::string error;
  if (!keys.Load(keyFile, &error)) {
    std::fprintf(stderr, "hall_test_client: %s\n", error.c_str());
    return out;
  }
  GameServerConnection conn(&app, &keys);
  conn.LoadProxySettings(GetHallIniPath());
  if (!conn.InitPacketCodec()) {
    std::fprintf(stderr, "hall_test_client: no packet key\n");
    return out;
  }
  conn.SetOwnerThread(comm.ThreadId());
  int kind = 0;
  if (!conn.Connect("", line.serverHost, line.serverPort, &kind)) {
    std::printf("hall_test_client: no table server (kind %d)\n", kind);
    return out;
  }
  std::string text;
  int major = 0, minor = 0;
  int accepted = conn.CheckVersion(text, &major, &minor);
  out.version1 = major;
  out.version2 = minor;
  std::printf("hall_test_client: version %s\n", accepted ? "accepted" : "refused");
  if (accepted) {
    out.entered = conn.EnterGameRoom(text) == 1;
    std::printf("hall_test_client: enter %s (result %d)\n", out.entered ? "done" : "refused", app.EnterResult());
  }
  std::fflush(stdout);
  conn.Disconnect();
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const char* actionsEnv = std::getenv("HALL_TEST_CLIENT_ACTIONS");
  std::string actions = actionsEnv ? actionsEnv : "";
  auto has = [&](const char* a) { return ("," + actions + ",").find("," + std::string(a) + ",") != std::string::npos; };

  HallCommandLine line;
  if (!ParseHallCommandLine(JoinCommandLine(argc, argv), 22359, line)) {
    std::fprintf(stderr, "hall_test_client: no hall command line\n");
    return 2;
  }
  HallClient hall;
  hall.SetCommandLine(line);
  std::string error;
  if (!hall.LoadKey(&error)) {
    std::fprintf(stderr, "hall_test_client: %s\n", error.c_str());
    return 2;
  }
  if (!hall.Connect()) {
    std::fprintf(stderr, "hall_test_client: no hall\n");
    return 2;
  }
  TableRecords records;
  records.SetOwnIdentity(line.userId, line.chair, line.tableNumber, line.lookOn);
  bool started = false, failed = false;
  plat::EnsureThreadQueue();
  uint32_t window = plat::CreateWindow("CGameFrameWnd", [&](uint32_t, uint32_t msg, intptr_t, intptr_t lp) -> intptr_t {
    if (msg != plat::WM_HALL_COPYDATA) return 0;
    std::unique_ptr<plat::HallMessage> m(reinterpret_cast<plat::HallMessage*>(lp));
    HallCopyResult r = hall.HandleCopyData(m->kind, m->payload.data(), m->payload.size(), records);
    started = started || r == HallCopyResult::kStartLoaded;
    failed = failed || r == HallCopyResult::kStartFailed;
    return 1;
  });
  // The communication thread: it receives the table server's deliveries and
  // the hall's web-sign answers.
  CGameCommThread comm;
  comm.SetDecipher(hall.MakeDecipher());
  if (!comm.Start("", &hall.SignRegistry())) {
    std::fprintf(stderr, "hall_test_client: no communication thread\n");
    plat::DestroyWindow(window);
    return 2;
  }
  hall.SetDialogWindow(comm.DialogWindow());
  hall.SetMainWindow(window);
  hall.AnnounceGameWindow(window, false);

  // Pumps the main window's messages until the deadline or until done()
  // holds; every second the hall watchdog looks for the hall. False when
  // the hall is gone.
  auto nextWatch = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  auto pump = [&](std::chrono::steady_clock::duration limit, const auto& done) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until && !done()) {
      plat::Message m;
      if (plat::GetMessage(m, 50) == plat::kGetMessage) plat::DispatchMessage(m);
      if (std::chrono::steady_clock::now() >= nextWatch) {
        nextWatch += std::chrono::seconds(1);
        if (!hall.IsHallAlive()) return false;
      }
    }
    return true;
  };
  auto hallGone = [&] {
    std::printf("hall_test_client: the hall is gone\n");
    std::fflush(stdout);
    comm.Stop();
    plat::DestroyWindow(window);
    return 0;
  };

  if (!pump(std::chrono::seconds(5), [&] { return started || failed; })) return hallGone();
  std::printf("hall_test_client: start data %s\n", started ? "loaded" : failed ? "refused" : "missing");
  std::fflush(stdout);

  ClientApp app(line, records);
  TableOutcome table;
  if (started) table = EnterTable(line, app, comm);
  bool tableOk = !table.attempted || table.entered;

  if (started && !has("no-sign")) {
    std::string sign = hall.GetWebSign(3000);
    std::printf("hall_test_client: web sign %s\n", sign.empty() ? "missing" : sign.c_str());
    std::fflush(stdout);
  }

  if (has("watchdog")) {
    if (!pump(std::chrono::seconds(20), [] { return false; })) return hallGone();
    std::printf("hall_test_client: the hall stayed\n");
  }

  ExitNoticeState exit;
  exit.disconnectNotice = has("disconnect");
  exit.version1 = table.version1;
  exit.version2 = table.version2;
  exit.roomId = records.Room().RoomId();
  bool sent = hall.SendExitNotice(window, exit);
  comm.Stop();
  plat::DestroyWindow(window);
  return started && sent && tableOk ? 0 : 1;
}
