// A small stand-in for the game program in the hall tests: it reads the
// hall command line, connects to the hall, announces a main window, reads
// the start data and ends with the exit notice. HALL_TEST_CLIENT_ACTIONS
// (comma-separated) changes the ending: "disconnect" sends the notice of a
// disconnection (kind 5), "watchdog" waits for the hall to vanish and ends
// without a notice, as the main window's watchdog does.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "frame/hall_client.h"
#include "frame/table_records.h"
#include "platform/message_queue.h"
#include "platform/window_registry.h"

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
  hall.AnnounceGameWindow(window, false);

  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(has("watchdog") ? 20 : 5);
  auto nextWatch = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < until) {
    plat::Message m;
    if (plat::GetMessage(m, 50) == plat::kGetMessage) plat::DispatchMessage(m);
    if (has("watchdog")) {
      if (std::chrono::steady_clock::now() >= nextWatch) {
        nextWatch += std::chrono::seconds(1);
        if (!hall.IsHallAlive()) {
          std::printf("hall_test_client: the hall is gone\n");
          return 0;
        }
      }
    } else if (started || failed) {
      break;
    }
  }
  std::printf("hall_test_client: start data %s\n", started ? "loaded" : failed ? "refused" : "missing");
  ExitNoticeState exit;
  exit.disconnectNotice = has("disconnect");
  exit.version1 = 1;
  exit.version2 = 1;
  exit.roomId = records.Room().RoomId();
  bool sent = hall.SendExitNotice(window, exit);
  plat::DestroyWindow(window);
  return started && sent ? 0 : 1;
}
