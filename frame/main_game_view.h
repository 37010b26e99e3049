#pragma once
// The base of the root view's child "MainGame", the scene the table is drawn
// and played in: the replay hook, the idle-start time-out of rooms that have
// one, the allowance and silver-reward requests, and the hooks that a group
// of relayed server notifications reach. The mahjong layer's table view
// derives from it and fills the hooks in.
#include <cstddef>
#include <cstdint>

#include "engine/core/rect_scene.h"
#include "frame/root_view_host.h"
#include "net/body_layouts.h"
#include "net/table_bodies.h"

// The view's own event; the notifications that the sink relays to it are
// the sink's (net/server_notify_sink.h: param1 the record it decoded).
enum MainGameEvent : int32_t {
  MG_IDLE_START_TIMEOUT = 80000103,  // the idle-start delay ended: the player is removed from the table
};

// Room options bits 6 and 7 together: the room removes a player who does not
// start in time.
constexpr uint32_t kIdleStartRoomBits = 0x40 | 0x80;

class MainGameView : public RectScene {
 public:
  explicit MainGameView(RootViewHost* host = nullptr) : host_(host) {}
  void SetHost(RootViewHost* host) { host_ = host; }
  RootViewHost* GetHost() const { return host_; }

  // Every event returns 1; the engine's own handling is not called.
  int OnEvent(const EventRecord& record) override;

  virtual void ReservedHookA() {}
  // Creates the replay player when replays are recorded or viewed; 0 when
  // none is made.
  virtual int CreateReplay();
  virtual void ReservedHookB() {}
  virtual void ClearTable() {}
  virtual void ResetAll() {}
  virtual void GetIdleStartSeconds();
  virtual int StartIdleTimer();
  virtual void StopIdleTimer();
  virtual void SendRequest201302();
  virtual void QueryAllowanceConfig(int32_t kind);
  virtual void ClaimAllowance(int32_t kind, int32_t value);
  virtual void ClaimAllowance2(int32_t kind, int32_t value);
  virtual void ClaimSilverReward(int32_t value);
  // Hooks of the relayed notifications, with the records the sink decoded
  // (borrowed for the call). 211920's runs only when its text is not empty.
  virtual void OnNotify211920(const notify_layout::Notice& notice) {}
  virtual void OnCharacterChanged(const table_layout::PlayerChange& change) {}
  virtual void OnNotify214100(const notify_layout::LotteryNotice& notice) {}
  virtual void OnNotify214101(const notify_layout::LotteryNotice& notice) {}
  virtual void OnNotify214102(const notify_layout::LotteryNotice& notice) {}
  virtual void OnNotify214103(const notify_layout::LotteryBroadcastNotice& notice) {}
  virtual void OnServerErrorText(const notify_layout::ServerTextNotice& notice) {}
  virtual void OnNotify214110(const notify_layout::TaskAwardNotice& notice) {}

  int64_t GetIdleActionId() const { return idleAction_; }
  int GetIdleSeconds() const { return idleSeconds_; }
  GameObject* GetReplayPlayer() const { return replay_; }

 protected:
  // The replay player, made and added with its playback interval (5000 ms);
  // null without the application's replay host. The game replaces it.
  virtual GameObject* MakeReplayPlayer(bool matchMode);

  RootViewHost* host_ = nullptr;
  GameObject* replay_ = nullptr;
  int64_t idleAction_ = 0;
  int idleSeconds_ = -1;
};

class GameFrameView;
// The program's root view, for the table layers (null before it exists).
GameFrameView* GetFrameView();
