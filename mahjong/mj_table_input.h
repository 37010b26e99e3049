#pragma once
// What the table does with the events that reach it: the routing of the
// root view's events and of the table's own ranges (deal, tile, button and
// effect events); the own tiles' hover, clicks, chi and gang choices and
// right-button drag; the buttons and the claim buttons; the skill panel's
// slide, the volume panel, the arrow over a new meld, the sort banner with
// its particles, and the watched player's answer to a look-on request.
//
// The front keeps OnEvent and the operations of this room the game's view
// replaces (OnTileEvent, OnChiClicked, ToggleVolumePanel, AskLookOn); they
// are defined in mj_table_input.cpp.
#include <cstdint>

#include "mahjong/mj_table_state.h"

class MjGameBase;
class MjTile;
struct EventRecord;
struct InputData;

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

  // ---- the own tiles ----
  // The tile events of the own concealed hand (the front's OnTileEvent):
  // 0 for a tile that is not one of the pool's, not in the own row or not
  // concealed, and for a hover or leave that changes nothing.
  int OnOwnTileEvent(const EventRecord& record);
  // A click on the own turn: a flower is played, any other tile discarded.
  void OnTileClicked(MjTile* tile);
  // While choosing the two tiles of a chi, or the tile of one of several
  // concealed gangs.
  void OnChiTileClicked(MjTile* tile);
  void OnGangTileClicked(MjTile* tile);
  // The right-button drag that reorders the own hand.
  void OnTileDragStart(MjTile* tile);
  void OnTileDrag(MjTile* tile, const InputData& input);
  void OnTileDrop(MjTile* tile);
  // The place a tile dropped at (x, y) goes to: the place of the tile under
  // it, -1 left of the hand (the row's end), the first place right of it,
  // else its own place. y counts from the hand rectangle's top.
  int32_t HitTestHand(int32_t ownPlace, double x, double y);
  // Moves the own tile at `from` to `to` (-1: after the last concealed
  // tile), the tiles between closing up, and places the row.
  void MoveTileInHand(int32_t from, int32_t to);
  // The own hand's rectangle (view 3 only; out untouched for the others).
  void GetHandRect(int32_t view, MjRect& out);

  // ---- the claim buttons (a spectator's stay hidden and disabled) ----
  void ShowClaimButtons(int32_t on);
  void EnableClaimButtons(int32_t on);
  void EnableClaimButton(int32_t kind, int32_t on);
  int32_t IsClaimButtonEnabled(int32_t kind) const;
  // A claim or replacement draw settled: the buttons disabled, and a
  // pending choice cleared with every own tile unlocked.
  void CancelPendingClaim();
  void OnGuoClicked();
  // The one-gang case of the Gang button: with exactly one selected own
  // tile whose code the row holds, the meld kind of the first such tile (0
  // concealed, MJ_OPTION_PENG an exposed peng) and the tile; else -1.
  int32_t SelectedGangKind(TileId& tile);
  void OnPengClicked();
  void OnGangClicked();
  void OnHuClicked();
  // The Chi button's two faces: announce and choose, or cancel.
  void ChiClicked();

  // ---- tool buttons and panels ----
  // The sort banner sweeps over the hand, which is sorted when it arrives.
  void PlaySortEffect();
  void ToggleVolume();
  // A point outside the volume button hides the volume panel.
  void OnVolumePanelFocusLost(int32_t x, int32_t y);
  // The spectator's request to see the watched hand, with the button's
  // 15-second pause.
  void AskToSeeCards();
  // The skill panel: a player's slides in; a spectator gets the see-cards
  // button instead (never under room option bit 3).
  void ShowSkillPanel();
  void SlideSkillPanel(int32_t flag);
  void ShowSkillButtons(int32_t flag);
  // The arrow over the newest meld of a view (the meld holding the tile's
  // code); nothing without its picture or its meld.
  void ShowArrowAt(int32_t view, TileId id);
  void HideArrow();
  MjTile* FindMeldTileByCode(int32_t view, TileId id);

  // The watched player's answer to a spectator's look-on request (the
  // request board's buttons): request 229560, and the answer shown at once.
  void AllowLookOn(int32_t spectator, int32_t allowed);

 private:
  // The tile of an event when it is one of the pool's.
  MjTile* PoolTile(intptr_t param) const;
  bool IsOwnConcealed(const MjTile* tile) const;
  // The one-gang case: the gang made with the selected tile.
  void ChooseGangBySelection();
  void SwitchAutoPlayOff();
  void SetButtonFace(Button* button, const char* image);
  // The sort banner's particles, one step (the engine action's tick).
  int StepSortParticles(uint32_t elapsed);
  void DestroySortParticles();
  void OnSortSwept();

  MjGameBase& view_;
  MjTableState& table_;
};
