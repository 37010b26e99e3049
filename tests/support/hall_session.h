#pragma once
// A test hall and the table server behind it, sharing a new packet key, for
// tests that launch a game through the hall: the key file is written under
// the hall root (owner-only) and announced to the launched game through the
// key variable; the server answers with the start-up defaults and then the
// script's lines.
//
// Header only: for test binaries that link the test hall and the table
// server library.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "frame/platform_helpers.h"
#include "platform/ini.h"
#include "tests/support/test_env.h"
#include "tools/hall/test_hall.h"
#include "tools/tableserver/ts_key_file.h"
#include "tools/tableserver/ts_server.h"

namespace testenv {

class HallSession {
 public:
  testhall::HallScript script;
  std::unique_ptr<testhall::TestHall> hall;
  std::unique_ptr<tsv::TableServer> server;

  // The hall with its root in a fresh folder named after tag and, unless a
  // port is given (nothing of ours listens there), a table server; the
  // script's server port is the one the game is to use.
  void Begin(testhall::HallScript s, const tsv::StartupDefaults& defaults, const std::string& serverScript = "",
             int port = 0, const std::string& tag = "hall") {
    std::string error;
    hall = std::make_unique<testhall::TestHall>(s);
    ASSERT_TRUE(hall->MakeRoot(MakeTempDir(tag), "", &error)) << error;
    const std::string keyPath = hall->Root() + "/packet.key";
    ASSERT_TRUE(testhall::WritePacketKeyFile(keyPath, &error)) << error;
    struct stat st {};
    ASSERT_EQ(stat(keyPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the packet key file is the owner's only";
    tsv::Bytes table;
    ASSERT_TRUE(tsv::ReadKeyFile(keyPath, &table, &error)) << error;
    if (port == 0) {
      tsv::ServerOptions o;
      o.key16 = tsv::RowKey(table, tsv::kGameKeyRow);
      server = std::make_unique<tsv::TableServer>(o);
      tsv::InstallStartupDefaults(*server, defaults);
      if (!serverScript.empty()) {
        ASSERT_TRUE(tsv::LoadScript(serverScript, *server, &error)) << error;
      }
      ASSERT_TRUE(server->Start(0, &error)) << error;
      port = server->Port();
    }
    s.serverPort = port;
    hall->Script().serverPort = port;
    script = s;
    setenv(testhall::kPacketKeyFileVariable, keyPath.c_str(), 1);
    ASSERT_TRUE(hall->Start(&error)) << error;
  }

  // The hall's settings send the game's connection through a SOCKS5 proxy
  // on loopback.
  static void SetHallProxy(int port) {
    plat::IniFile ini;
    ini.Load(GetHallIniPath());
    ini.SetString("PROXY", "Need", "1");
    ini.SetString("PROXY", "Sock", "3");
    ini.SetString("PROXY", "Host", "127.0.0.1");
    ini.SetString("PROXY", "Port", std::to_string(port));
    ASSERT_TRUE(ini.Save(GetHallIniPath()));
  }

  // The hall vanishes and the server stops.
  void End() {
    if (hall) hall->Vanish();
    if (server) server->Stop();
    unsetenv(testhall::kPacketKeyFileVariable);
  }
};

}  // namespace testenv
