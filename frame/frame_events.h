#pragma once
// The frame's engine events, each id defined once: the root view
// "GameFrame"'s own commands, the relays by which it hands table and seat
// changes to its children "MainGame" (the table view) and "SubSystem" (the
// side panel), the match screens' events to the children, and the
// application's events to the side panel and its bars. An event whose
// parameters carry data has one definition of what param1 and param2 hold
// (an EventDef): its sender makes the record from it and its receivers read
// the parameters back through it, so that a value in the wrong parameter or
// of the wrong type fails to compile. The layers above answer these events
// under these names; what a relayed event means is its receiver's.
//
// Relays are delivered at once (never queued): a pointer parameter is
// borrowed for the call. "Both" is the table view first, then the side
// panel, each when attached.
#include <cstddef>
#include <cstdint>

#include "engine/core/engine_events.h"
#include "engine/core/event_params.h"
#include "engine/core/game_object.h"
#include "net/player_records.h"
#include "net/table_bodies.h"

// ---- The root view's own commands (GameFrameView::OnEvent) ----
enum FrameEvent : int32_t {
  FE_MATCH_BEGIN_DONE = 80000006,        // the match-begin animation ended: request 201221
  FE_EXIT_DIALOG_CANCEL = 80000009,      // the forced-exit dialog was cancelled
  FE_ELIMINATION_DELAY_DONE = 80000024,  // the elimination round's delay ended: ask for the match info
  FE_SIGN_UP = 80000039,                 // the sign-up button: sign up for the match
  FE_WITHDRAW = 80000040,                // the withdraw button: leave the match's sign-up
  FE_BUY_CHARACTER = 80000041,           // "btn_buycharacter" on the player board: the shown character's shop
  FE_PLAYER_BOARD_HOOK = 80000042,       // the player board's hook for the shown user (no sender here)
  FE_MATCH_COUNTDOWN_TICK = 80000045,    // a second of the match countdown
  FE_BOARD_MOUSE_ENTER = 80000049,       // the pointer entered the player board: it fades in
  FE_BOARD_CLOSE = 80000051,             // the player board's close button or a right click: unpinned, hidden
  FE_SETTINGS = 80000086,                // the settings title button
  FE_HELP = 80000087,                    // the help title button
  FE_SHOP = 80000088,                    // the shop title button
  FE_CLOSE = 80000089,                   // the close title button: the main window closes
  FE_LEAVE_TABLE = 80000090,             // OK of the leave confirmation and of the message boards: leave
  FE_CLOSE_WINDOW = 80000091,            // the quit board, the result board, the match's end: the window closes
  FE_FIT_TOGGLE = 80000094,              // the fit button or a double click on the title: fit or restore
  FE_MINIMIZE = 80000095,                // the minimise title button
  FE_DRAG_STEP = 80000096,               // a drag on the title bar moves the window a step
  FE_END_DRAG = 80000098,                // the title bar's button up or focus lost: the drag ends
  FE_AWARD_PAGE = 80000099,              // "btn_Award": the match's award page
  FE_EXCHANGE_PAGE = 80000100,           // "btn_ExChange": the match's exchange page
};

// OK of the forced-exit dialog: param1 the typed reason, a heap text
// (NewEventBlock) that the view frees; request 201212 goes out.
using ExitReasonGiven = EventDef<80000008, const char*>;
// A leave-request board answered: param1 the requester's user id, param2 1
// to agree, 0 to refuse (request 201213).
using LeaveRequestAnswer = EventDef<80000010, int32_t, int32_t>;
// The event sender releases a queued match end or match result: param1 the
// decoded record, a heap object the view takes and deletes.
using MatchEndQueued = EventDef<80000027, table_layout::MatchEndRecord*>;
using MatchResultQueued = EventDef<80000029, table_layout::MatchResultRecord*>;
// The pointer rests on a player (table view or side panel): param1 the user
// id, param2 the point; the player's card shows.
using PlayerHover = EventDef<80000047, int32_t, const IntPoint*>;
// The pointer left a player: param1 the user id, param2 the input record
// whose hover word is the object now under the pointer; the card fades
// unless that object is the card.
using PlayerHoverEnd = EventDef<80000048, int32_t, const InputData*>;
// The pointer left the player board: param2 the input record (its point).
using BoardMouseLeave = EventDef<80000050, NoParam, const InputData*>;
// The title bar's left button down: param2 the point in the view; the
// window's drag starts.
using TitleDragStart = EventDef<80000097, NoParam, const IntPoint*>;

// ---- Relays to the children (GameFrameView's relay operations) ----
enum FrameRelay : int32_t {
  FE_ELIMINATION_ROUND = 80000002,   // to the table view: an elimination round was decided
  FE_REPLAY_RESTORED = 80000003,     // to the table view: a replay restored the table (SendMainGameEvent3)
  FE_RELAY_11 = 80000011,            // to both (RelayEvent11): entered as a player (reply 210200)
  FE_RELAY_12 = 80000012,            // to both (RelayEvent12): entered as a spectator (reply 210210)
  FE_RELAY_13 = 80000013,            // to both (RelayEvent13): entered otherwise (reply 210220)
  FE_TABLE_DATA = 80000018,          // to both: the table data arrived (211028)
  FE_REBUILD_USER_LIST = 80000019,   // to the side panel: the user list is rebuilt from the records
  FE_TABLE_CHANGE = 80000020,        // to both (RelayEvent20): the seats were rebuilt from a list (211700)
  FE_SIDE_MATCH_BEGINS = 80000025,   // to the side panel: the match begins, its clock starts
  FE_MATCH_START_DATA = 80000030,    // to both: the match start data arrived
  FE_TABLE_RESULT_SHOWN = 80000052,  // to the table view: the match result board is shown
  FE_TABLE_MATCH_RESULT = 80000053,  // to the table view: a match result is arriving
  FE_SIDE_MATCH_ENTERED = 80000083,  // to the side panel: the match room was entered (its chat cleared)
  FE_SETTINGS_TO_TABLE = 80000084,   // to the table view: the settings button was pressed
};

// To both: a player sat down (211011); param1 the seat's record.
using PlayerSeatedRelay = EventDef<80000014, const PLAYER_RECORD*>;
// To both: a spectator came (hall record 4); param1 the spectator's record.
using LookerEnteredRelay = EventDef<80000015, const PLAYER_RECORD*>;
// To both: a player left (211010); param1 the seat's record, cleared once
// every receiver has had it.
using PlayerLeftRelay = EventDef<80000016, const PLAYER_RECORD*>;
// To both: a player's record changed (211020); param1 the record.
using PlayerUpdatedRelay = EventDef<80000017, const PLAYER_RECORD*>;
// To both (RelayEvent21): a player's silver changed (211600); param1 the
// change (borrowed).
using SilverChangeRelay = EventDef<80000021, const table_layout::SilverChange*>;
// To both (RelayEvent62): the seats' names were set; param1 the names
// (borrowed).
using SeatNamesRelay = EventDef<80000062, const table_layout::SeatNames*>;
// To the side panel (SendSubSystemEvent104): a player's wealth changed
// (211930); param1 the update (borrowed).
using WealthChangeRelay = EventDef<80000104, const table_layout::WealthUpdate*>;

// ---- The application's events to the side panel and its bars ----
enum FrameSideEvent : int32_t {
  FE_RANKING_SORTED = 80000022,   // to both: the match ranking was sorted; its list is drawn again
  FE_ADVERT_REFRESH = 80000054,   // to "AdvertBar": the score history and the advert page refresh
  FE_USERLIST_REFRESH = 80000055, // to "UserListBar": its rows refresh from the records
  FE_USERLIST_RESET = 80000056,   // to "UserListBar": the list is built again
};

// To the side panel: one chat line; param1 the markup text (borrowed).
using SideChatLine = EventDef<80000057, const char*>;
// To the side panel: the downloaded game notice, its links enabled;
// param1 the text (borrowed).
using SideNoticeText = EventDef<80000072, const char*>;
// To "InputBar": the safe box offers this transfer and opens; param1 the
// silver amount (the room's minimum or maximum).
using InputBarSafeBox = EventDef<80000082, int32_t>;
