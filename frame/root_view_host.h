#pragma once
// What the root view "GameFrame" and the table-scene base need of the main
// window, the application and its connection. The application implements it
// (forwarding the requests to its game-server connection); tests give a
// recording fake. Every operation has a neutral default so that a host only
// fills in what it has.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/game_object.h"
#include "frame/match_host.h"
#include "net/player_records.h"

class GameServerConnection;
class ReplayHost;

// What the root view and the main window need of the side panel's advert
// bar (object "AdvertBar"): its embedded web window is hidden while the view
// moves things and shown again afterwards, and the advert page opens once
// the table is entered. The advert bar implements it.
class AdvertWindowOps {
 public:
  virtual ~AdvertWindowOps() = default;
  virtual int IsAdvertShown() const = 0;
  virtual void HideAdvertWindow() = 0;
  virtual void ShowAdvertWindow() = 0;
  virtual void NavigateAdvertPage() = 0;
};

// The match screens' data and requests come from MatchHost (frame/match_host.h).
class RootViewHost : public MatchHost {
 public:
  virtual ~RootViewHost() = default;

  // ---- Main window (screen coordinates) ----
  // The desktop's work area; false when unknown (then the screen is used).
  virtual bool GetWorkArea(IntRect& out) const { return false; }
  // The main window's outer rectangle; false without a window.
  virtual bool GetWindowRect(IntRect& out) const { return false; }
  // Moves and sizes the window (never topmost).
  virtual void SetWindowPos(int x, int y, int width, int height) {}
  // Moves the window at the given size and repaints it.
  virtual void MoveWindow(int x, int y, int width, int height) {}
  virtual void MinimizeWindow() {}
  // Posts WM_CLOSE to the main window.
  virtual void PostCloseWindow() {}
  // The cursor's screen position; false where the desktop gives none (the
  // window is then dragged by the window system's own title-bar hit test).
  virtual bool GetCursorScreenPos(IntPoint& out) const { return false; }
  // The cursor in client coordinates.
  virtual bool GetCursorClientPos(IntPoint& out) const { return false; }
  // Flashes the main window when it is not the foreground window.
  virtual void FlashMainWindow() {}
  virtual uint32_t GetMainWindowId() const { return 0; }

  // ---- Application ----
  virtual std::string GetGameName() const { return {}; }  // GBK
  virtual uint32_t GetTitleTextColor() const { return 0xFFFFFF; }
  virtual bool IsMatchMode() const { return false; }
  // Started without a hall (no hall window to ask).
  virtual bool IsStandalone() const { return false; }
  virtual bool IsLookOn() const { return false; }
  virtual bool IsEntered() const { return false; }
  virtual bool IsSilverRoom() const { return false; }
  // A replay file is being viewed: no server.
  virtual bool IsViewerMode() const { return false; }
  virtual bool IsRecordingRoom() const { return false; }
  // Room option bit 1 clear and fewer than two forced-exit requests made.
  virtual bool CanRequestForcedExit() const { return false; }
  virtual uint32_t GetRoomOptions() const { return 0; }
  // The room's flag word (bit 14: the room may not be left during a game).
  virtual uint32_t GetRoomFlags() const { return 0; }
  virtual int32_t GetUserId() const { return 0; }
  virtual int32_t GetChairNo() const { return 0; }
  virtual const PLAYER_RECORD* FindUserRecord(int32_t userId) const { return nullptr; }
  virtual const MATCH_PLAYER_RECORD* FindMatchPlayer(int32_t userId) const { return nullptr; }
  // Sends the enter request of the table (or of the match room).
  virtual void EnterRoom() {}
  virtual void AppendChatLine(const std::string& markup) {}
  virtual void PlaySound(const std::string& name) {}
  // Tells the hall that the game ends.
  virtual void SendExitNotice() {}
  virtual void StopCommThread() {}
  // The hall opens url (value as the hall link's open request takes it).
  virtual void AskHallOpenUrl(const std::string& url, int value) {}
  // Opens url in the desktop's browser through the link opener's checks.
  virtual void OpenUrl(const std::string& url) {}
  virtual bool PostToHall(uint32_t message, intptr_t wparam, intptr_t lparam) { return false; }
  // The folder of a character's pictures, ending in a separator; empty when
  // there is no hall root.
  virtual std::string GetCharacterDir(int characterId) const { return {}; }
  // The shop's host address (a setting), without a trailing slash.
  virtual std::string GetShopHost() const { return {}; }
  // What the replay players need of the application (null: no replays).
  virtual ReplayHost* GetReplayHost() { return nullptr; }
  // The game configuration's idle-start seconds (-1 when none).
  virtual int GetIdleStartConfigSeconds() const { return -1; }
  // A message board of the root view (the program's root view by default).
  virtual void ShowMessageBoard(const std::string& text, int seconds, uint32_t flags, const std::string& picture);
  // The wait text of a running request: on with a text, off with null.
  virtual void ShowWaitText(const std::string* text, int on) {}

  // ---- Exit-request counters of the game information ----
  virtual int GetExitRequestCount() const { return 0; }
  virtual uint32_t GetLastExitRequestTick() const { return 0; }
  // One more request sent at tick.
  virtual void NoteExitRequest(uint32_t tick) {}

  // ---- Requests (the connection's operations; 0 when not connected) ----
  virtual GameServerConnection* GetConnection() { return nullptr; }
  // 1 when a game is running for the own player (request 201130).
  virtual int QueryGameRunning();
  // Request 201125; 1 with a refusal text in text, else 0.
  virtual int LeaveTable(std::string& text);
  virtual int SendExitRequest(const std::string& reason);
  virtual int AnswerExitRequest(int32_t requesterId, int32_t agree);
  virtual int Request201221();
  virtual int Request201302(std::string& text);
  virtual int QueryReliefConfig(std::string& text, int32_t kind, uint8_t out[124]);
  virtual int ClaimRelief(std::string& text, int32_t kind, int32_t value, int32_t& amount);
  virtual int ClaimRelief2(std::string& text, int32_t kind, int32_t value, int32_t& amount);
  virtual int ClaimSilverReward(std::string& text, int32_t value);

  // ---- Answers the application shows ----
  virtual void OnAllowanceConfig(int result, const std::string& text, int32_t kind, const uint8_t* config,
                                 size_t length) {}
  virtual void OnAllowanceClaim(int result, const std::string& text, int32_t kind, int32_t value,
                                int32_t amount) {}
};
