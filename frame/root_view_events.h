#pragma once
// The root view's events: the frame events its buttons, boards and timers
// send it (exit reasons, leave-request answers, the match's steps, the
// title buttons, dragging, the player card's hover and clicks), and the
// relays of table and seat changes, silver, wealth and seat names to its two
// children.
//
// The root view keeps the relays a scene above replaces and forwards them
// here; an event that calls one of the view's operations calls it through
// the view, so that the replacement runs.
#include <cstddef>
#include <cstdint>

class GameFrameView;
struct EventRecord;
struct PLAYER_RECORD;
struct RootViewState;
namespace table_layout {
struct SeatNames;
struct SilverChange;
struct WealthUpdate;
}

class RootViewEvents {
 public:
  RootViewEvents(GameFrameView& view, RootViewState& frame) : view_(view), frame_(frame) {}

  // The view's own events; handled is false for the events it leaves to the
  // scene.
  int HandleFrameEvent(const EventRecord& r, bool& handled);

  // ---- relays to the children ----
  void RelayEvent11();
  void RelayEvent12();
  void RelayEvent13();
  void OnTableData();
  void OnPlayerSeated(const PLAYER_RECORD& record);
  void OnPlayerLeft(const PLAYER_RECORD& record);
  void OnLookerEntered(const PLAYER_RECORD& record);
  void OnPlayerUpdated(const PLAYER_RECORD& record);
  void RelayEvent20();
  void RelayEvent21(const table_layout::SilverChange& silver);
  void SendSubSystemEvent104(const table_layout::WealthUpdate& update);
  void RelayEvent62(const table_layout::SeatNames& names);
  void SendMainGameEvent3();

 private:
  GameFrameView& view_;
  RootViewState& frame_;
};
