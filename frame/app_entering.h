#pragma once
// The application's entering and leaving of the table: the enter request of
// either room kind (a refusal's reason stays on the wait box for a moment,
// then the window closes), the quit report, closing the connection, and the
// hooks the connection runs after the enter replies (an own chair still
// unknown becomes 0, the entered flag, the root view's relays).
//
// The application keeps these operations under their names and forwards
// them here.
#include <string>

class GameFrameApp;
class GameServerConnection;

class AppEntering {
 public:
  explicit AppEntering(GameFrameApp& app) : app_(app) {}

  // 1 entered (or standalone), 0 refused.
  int EnterGameRoom();
  int EnterMatch();
  void QuitTable();
  void CloseConnection();
  // After the replies of entering as a player, as a spectator, and 210220.
  void OnTableHook65();
  void OnTableHook66();
  void OnTableHook67();

 private:
  bool Enter(int (GameServerConnection::*request)(std::string&));

  GameFrameApp& app_;
};
