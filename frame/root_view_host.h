#pragma once
// What the root view "GameFrame" and the table-scene base need of the main
// window, the application and its connection. The application implements
// every operation (a forgotten one fails to compile); tests give a recording
// fake (tests/frame/root_view_test_support.h). Only the requests have a body
// here: each goes out on the host's connection, 0 when there is none.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/game_object.h"
#include "frame/match_host.h"
#include "net/body_layouts.h"
#include "net/player_identity.h"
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

// The match screens' data and requests come from MatchHost (frame/match_host.h),
// the player's place from the one identity (net/player_identity.h).
class RootViewHost : public MatchHost, public virtual PlayerIdentity {
 public:
  virtual ~RootViewHost() = default;

  // ---- Main window (screen coordinates) ----
  // The desktop's work area; false when unknown (then the screen is used).
  virtual bool GetWorkArea(IntRect& out) const = 0;
  // The main window's outer rectangle; false without a window.
  virtual bool GetWindowRect(IntRect& out) const = 0;
  // Moves and sizes the window (never topmost).
  virtual void SetWindowPos(int x, int y, int width, int height) = 0;
  // Moves the window at the given size and repaints it.
  virtual void MoveWindow(int x, int y, int width, int height) = 0;
  virtual void MinimizeWindow() = 0;
  // Posts WM_CLOSE to the main window.
  virtual void PostCloseWindow() = 0;
  // The cursor's screen position; false where none is known.
  virtual bool GetCursorScreenPos(IntPoint& out) const = 0;
  // The cursor in client coordinates.
  virtual bool GetCursorClientPos(IntPoint& out) const = 0;
  // Flashes the main window when it is not the foreground window.
  virtual void FlashMainWindow() = 0;
  virtual uint32_t GetMainWindowId() const = 0;

  // ---- Application ----
  virtual std::string GetGameName() const = 0;  // GBK
  virtual uint32_t GetTitleTextColor() const = 0;
  virtual bool IsMatchMode() const = 0;
  // Started without a hall (no hall window to ask).
  virtual bool IsStandalone() const = 0;
  virtual bool IsLookOn() const = 0;
  virtual bool IsEntered() const = 0;
  virtual bool IsSilverRoom() const = 0;
  // A replay file is being viewed: no server.
  virtual bool IsViewerMode() const = 0;
  virtual bool IsRecordingRoom() const = 0;
  // Room option bit 1 clear and fewer than two forced-exit requests made.
  virtual bool CanRequestForcedExit() const = 0;
  virtual uint32_t GetRoomOptions() const = 0;
  // The room's flag word (bit 14: the room may not be left during a game).
  virtual uint32_t GetRoomFlags() const = 0;
  virtual const PLAYER_RECORD* FindUserRecord(int32_t userId) const = 0;
  virtual const MATCH_PLAYER_RECORD* FindMatchPlayer(int32_t userId) const = 0;
  // Sends the enter request of the table (or of the match room).
  virtual void EnterRoom() = 0;
  virtual void AppendChatLine(const std::string& markup) = 0;
  virtual void PlaySound(const std::string& name) = 0;
  // Tells the hall that the game ends.
  virtual void SendExitNotice() = 0;
  virtual void StopCommThread() = 0;
  // The hall opens url (value as the hall link's open request takes it).
  virtual void AskHallOpenUrl(const std::string& url, int value) = 0;
  // Opens url in the desktop's browser through the link opener's checks.
  virtual void OpenUrl(const std::string& url) = 0;
  virtual bool PostToHall(uint32_t message, intptr_t wparam, intptr_t lparam) = 0;
  // The folder of a character's pictures, ending in a separator; empty when
  // there is no hall root.
  virtual std::string GetCharacterDir(int characterId) const = 0;
  // The shop's host address (a setting), without a trailing slash.
  virtual std::string GetShopHost() const = 0;
  // The pay page's address (a setting), empty when there is none.
  virtual std::string GetPayUrl() const = 0;
  // What the replay players need of the application (null: no replays).
  virtual ReplayHost* GetReplayHost() = 0;
  // The game configuration's idle-start seconds (-1 when none).
  virtual int GetIdleStartConfigSeconds() const = 0;
  // A message board of the root view (GameFrameView::ShowMessageBoard).
  virtual void ShowMessageBoard(const std::string& text, int seconds, uint32_t flags, const std::string& picture) = 0;
  // The wait text of a running request: on with a text, off with null.
  virtual void ShowWaitText(const std::string* text, int on) = 0;

  // ---- Exit-request counters of the game information ----
  virtual int GetExitRequestCount() const = 0;
  virtual uint32_t GetLastExitRequestTick() const = 0;
  // One more request sent at tick.
  virtual void NoteExitRequest(uint32_t tick) = 0;

  // ---- Requests (the connection's operations; 0 when not connected) ----
  virtual GameServerConnection* GetConnection() = 0;
  // 1 when a game is running for the own player (request 201130).
  virtual int QueryGameRunning();
  // Request 201125; 1 with a refusal text in text, else 0.
  virtual int LeaveTable(std::string& text);
  virtual int SendExitRequest(const std::string& reason);
  virtual int AnswerExitRequest(int32_t requesterId, int32_t agree);
  virtual int Request201221();
  virtual int Request201302(std::string& text);
  virtual int QueryReliefConfig(std::string& text, int32_t kind, ReliefConfig& out);
  virtual int ClaimRelief(std::string& text, int32_t kind, int32_t value, int32_t& amount);
  virtual int ClaimRelief2(std::string& text, int32_t kind, int32_t value, int32_t& amount);
  virtual int ClaimSilverReward(std::string& text, int32_t value);

  // ---- Answers the application shows ----
  virtual void OnAllowanceConfig(int result, const std::string& text, int32_t kind, const ReliefConfig& config) = 0;
  virtual void OnAllowanceClaim(int result, const std::string& text, int32_t kind, int32_t value,
                                int32_t amount) = 0;
};
