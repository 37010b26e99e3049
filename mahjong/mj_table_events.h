#pragma once
// The events of the table view "MainGame" that the table defines: the ones
// it sends to itself from its objects, actions and tile sprites (routed by
// range to the deal, tile, button and effect handlers), and its own in the
// root view's range.
#include <cstdint>

#include "engine/core/event_params.h"

struct MjDrawReply;

// The routed ranges of the table's own events.
constexpr int32_t kMjDealEventsFirst = 80001106;
constexpr int32_t kMjDealEventsLast = 80001115;
constexpr int32_t kMjTileEventsFirst = 80001116;
constexpr int32_t kMjTileEventsLast = 80001128;
constexpr int32_t kMjButtonEventsFirst = 80001129;
constexpr int32_t kMjButtonEventsLast = 80001154;
constexpr int32_t kMjEffectEventsFirst = 80001155;
constexpr int32_t kMjEffectEventsLast = 80001166;

enum MjTableEvent : int32_t {
  MJ_EV_DICE_FIRST_DONE = 80001107,
  MJ_EV_DICE_DONE = 80001108,       // param1: 1 two dice, 2 four dice
  MJ_EV_DEAL_SEAT = 80001109,       // param1: view position
  MJ_EV_DEAL_DONE = 80001110,
  MJ_EV_GANG_REPLACEMENT = 80001113,    // GangReplacementDue
  MJ_EV_FLOWER_REPLACEMENT = 80001114,  // FlowerReplacementDue
  MJ_EV_TILE_ENTER_SPECTATOR = 80001117,  // from the tile sprites: param1 the MjTile*, param2 InputData*
  MJ_EV_TILE_LEAVE_SPECTATOR = 80001118,
  MJ_EV_TILE_ENTER = 80001119,
  MJ_EV_TILE_LEAVE = 80001120,
  MJ_EV_TILE_CLICK_IDLE = 80001121,
  MJ_EV_TILE_CLICK_GANG = 80001122,
  MJ_EV_TILE_CLICK_CHI = 80001123,
  MJ_EV_TILE_CLICK_TURN = 80001124,
  MJ_EV_TILE_DRAG_START = 80001125,
  MJ_EV_TILE_DRAG = 80001126,
  MJ_EV_TILE_DROP = 80001127,
  MJ_EV_TILE_CLICK_NONE = 80001128,
  MJ_EV_START = 80001129,
  MJ_EV_ASK_CARD_VIEW = 80001130,
  MJ_EV_CHI = 80001131,
  MJ_EV_PENG = 80001132,
  MJ_EV_GANG = 80001133,
  MJ_EV_HU = 80001134,
  MJ_EV_GUO = 80001135,
  MJ_EV_VOLUME = 80001136,
  MJ_EV_MUSIC_TOGGLE = 80001137,
  MJ_EV_EFFECTS_TOGGLE = 80001138,
  MJ_EV_SORT = 80001140,
  MJ_EV_AUTO_PLAY = 80001141,
  MJ_EV_HIDE_SKILL = 80001142,
  MJ_EV_SHOW_SKILL = 80001143,
  MJ_EV_RESULT_CLOSED = 80001145,
  MJ_EV_VOLUME_FOCUS_LOST = 80001151,
  MJ_EV_MUSIC_VOLUME = 80001152,
  MJ_EV_EFFECT_VOLUME = 80001153,
  MJ_EV_TURN_POINTER_STEP = 80001156,  // the steps are kept by the view
  MJ_EV_SKILL_IN_DONE = 80001158,
  MJ_EV_SKILL_OUT_DONE = 80001159,
  MJ_EV_DRAWN_TILE_ARRIVED = 80001160,
  MJ_EV_SORT_PARTICLES_DONE = 80001162,
  MJ_EV_SORT_SWEEP_DONE = 80001163,
  MJ_EV_WILD_BANNER_DONE = 80001165,
};

// The replacement tile of the own gang or flower is due, 200 ms after the
// server's reply: param1 points to the draw reply the table keeps for it
// (MjPlayerActions::KeepDrawReply); the receiver takes the reply and frees
// its slot, and a pointer to no kept reply is ignored.
template <int32_t Id>
using ReplacementDue = EventDef<Id, const MjDrawReply*>;
using GangReplacementDue = ReplacementDue<MJ_EV_GANG_REPLACEMENT>;
using FlowerReplacementDue = ReplacementDue<MJ_EV_FLOWER_REPLACEMENT>;

// The table's own events in the root view's range: the answers of the
// look-on request board the table opens, the game's settings applied, the
// clock's tick and a button pressed anywhere on the table (the click
// layer). The root view's events that the table answers are the frame's
// (FrameEvent, frame/game_frame_view.h).
enum MjFrameEvent : int32_t {
  MJ_FE_LOOK_ON_ANSWERED = 80000007,  // param1: spectator user id, param2: 1 allowed, 0 refused
  MJ_FE_SETTINGS_APPLIED = 80000085,
  MJ_FE_CLOCK_TICK = 80000107,
  MJ_FE_MOUSE_DOWN = 80000110,        // param2: InputData*
};
