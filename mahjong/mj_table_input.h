#pragma once
// What the table does with the events that reach it: the routing of the
// root view's events and of the table's own ranges (deal, tile, button and
// effect events), the buttons, the claim buttons shown and enabled, the
// skill panel's slide, the arrow over a new meld, and the watched player's
// answer to a look-on request.
//
// The front keeps OnEvent and the operations of this room the game's view
// replaces (OnTileEvent); they are defined in mj_table_input.cpp.
#include <cstdint>

#include "mahjong/mj_table_state.h"

class MjGameBase;
struct EventRecord;

class MjTableInput {
 public:
  MjTableInput(MjGameBase& view, MjTableState& table) : view_(view), table_(table) {}

  // Handlers of the routed ranges (ids they have no operation for are
  // accepted and ignored).
  void OnDealEvent(const EventRecord& record);
  void OnButtonEvent(const EventRecord& record);
  void OnEffectEvent(const EventRecord& record);
  // A button went down anywhere: auto-play stops when the press was over
  // no object and inside the main view.
  void OnMouseDown(const EventRecord& record);

  // The claim buttons (a spectator's stay hidden and disabled).
  void ShowClaimButtons(int32_t on);
  void EnableClaimButtons(int32_t on);
  void EnableClaimButton(int32_t kind, int32_t on);
  int32_t IsClaimButtonEnabled(int32_t kind) const;

  // The skill panel: a player's slides in; a spectator gets the see-cards
  // button instead (never under room option bit 3).
  void ShowSkillPanel();
  void SlideSkillPanel(int32_t flag);
  void ShowSkillButtons(int32_t flag);
  void HideArrow();

  // The watched player's answer to a spectator's look-on request (the
  // request board's buttons): request 229560, and the answer shown at once.
  void AllowLookOn(int32_t spectator, int32_t allowed);

 private:
  MjGameBase& view_;
  MjTableState& table_;
};
