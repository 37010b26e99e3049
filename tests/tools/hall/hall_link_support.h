#pragma once
// The game's side of the hall link against the test hall in this process:
// the hall started from a script, a hall client connected through the
// script's command line, the communication thread that deciphers and signs
// for it, and the hall variables cleared afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "frame/hall_client.h"
#include "net/comm_thread.h"
#include "tests/support/test_env.h"
#include "tools/hall/test_hall.h"

namespace halltest {

// The hall with its root in a fresh folder named after tag.
inline void StartHall(const testhall::HallScript& script, const std::string& tag,
                      std::unique_ptr<testhall::TestHall>& hall) {
  hall = std::make_unique<testhall::TestHall>(script);
  std::string error;
  ASSERT_TRUE(hall->MakeRoot(testenv::MakeTempDir(tag), "", &error)) << error;
  ASSERT_TRUE(hall->Start(&error)) << error;
}

// A client from the script's command line (also returned in line) with the
// hall's key, connected.
inline void ConnectClient(const testhall::HallScript& script, std::unique_ptr<HallClient>& client,
                          HallCommandLine& line) {
  ASSERT_TRUE(ParseHallCommandLine(testhall::BuildCommandLine(script), 22359, line));
  client = std::make_unique<HallClient>();
  client->SetCommandLine(line);
  std::string error;
  ASSERT_TRUE(client->LoadKey(&error)) << error;
  ASSERT_TRUE(client->Connect());
}

// The communication thread with the client's decipher and sign registry;
// its wait dialog becomes the client's dialog window.
inline void StartCommThread(HallClient& client, std::unique_ptr<CGameCommThread>& comm) {
  comm = std::make_unique<CGameCommThread>();
  comm->SetDecipher(client.MakeDecipher());
  ASSERT_TRUE(comm->Start("", &client.SignRegistry()));
  client.SetDialogWindow(comm->DialogWindow());
}

// The variables the hall set for the game.
inline void ClearHallVariables() {
  for (const char* v : {"VONU_HALL_ROOT", "VONU_HALL_KEY_FILE", "VONU_HALL_RUNTIME_DIR"}) unsetenv(v);
}

}  // namespace halltest
