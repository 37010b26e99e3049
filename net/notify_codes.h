#pragma once
// The notification codes the platform's sink handles (ServerNotifySink),
// each defined once. The layers above handle their own codes first and pass
// these on; a layer that treats one of them too uses the name given here.
#include <cstdint>

enum : int32_t {
  // Seats, players and the table.
  NOTIFY_PLAYER_CALL = 201200,               // a player calls another (chat line, "SndAhoo" for the called)
  NOTIFY_CHAT_MESSAGE = 201210,              // a chat line, relayed to the side view
  NOTIFY_EXIT_REQUEST_ASK = 201212,          // another player asks to leave the running game
  NOTIFY_EXIT_REQUEST_ANSWER = 201213,       // a player agreed to or refused an exit request
  NOTIFY_SESSION_END = 211000,               // the server ends the session: the connection closes
  NOTIFY_PLAYER_LEFT = 211010,               // a player left a seat
  NOTIFY_PLAYER_SEATED = 211011,             // a player took a seat (the wire player form)
  NOTIFY_PLAYER_UPDATE = 211020,             // a player's record changed: the root view redraws it
  NOTIFY_HALL_RELAY = 211025,                // a word passed on to the hall window
  NOTIFY_TABLE_DATA = 211028,                // the table's seats, then the game's start data
  NOTIFY_PLAYER_VALUES = 211030,             // points, silver and levels of several players
  NOTIFY_SILVER_SHORT = 211110,              // a player's silver ran out: the table's game ends
  NOTIFY_PLAYER_NOT_SEATED = 211120,         // a player is not seated: the game ends
  NOTIFY_POINTS_SHORT = 211130,              // a player's points ran out: the table's game ends
  NOTIFY_POINTS_OVER_LIMIT = 211132,         // a player's points passed the room's limit
  NOTIFY_PLAYER_ROUNDS_OVER_LIMIT = 211134,  // a player's rounds passed the room's limit
  NOTIFY_TABLE_ROUNDS_OVER_LIMIT = 211136,   // the table's rounds passed the room's limit
  NOTIFY_OUTSIDE_OPEN_HOURS = 211137,        // the room is closed now; its open hours follow
  NOTIFY_SERVER_MESSAGE = 211138,            // a text of the server on a board
  NOTIFY_CHAT_MESSAGE2 = 211200,             // a chat line of the second form, relayed to the side view
  NOTIFY_ADVERT_TEXT = 211400,               // the advert bar's text
  NOTIFY_CHARACTER_CHANGE = 211430,          // a player's character picture changed
  NOTIFY_MEMBER_FLAG = 211440,               // a player's member flag was set or cleared
  NOTIFY_PLAYER_AFTER_ROUND = 211510,        // a player's points, silver and level after a round
  NOTIFY_PLAYER_SILVER = 211600,             // a chair's new silver
  NOTIFY_PLAYER_POINTS = 211601,             // a chair's new points
  NOTIFY_SEAT_LIST = 211700,                 // the seats from a list: the root view's table change
  NOTIFY_IDLE_ROUNDS = 211800,               // a player sat out several rounds
  NOTIFY_211900 = 211900,                    // relayed to the side and table views (the amulet lines)
  NOTIFY_SEAT_NAMES = 211910,                // the seats' names
  NOTIFY_211920 = 211920,                    // relayed to the table view
  NOTIFY_PLAYER_WEALTH = 211930,             // a player's silver or points in the wealth form
  NOTIFY_PLAYER_WEALTH_HOOKED = 211931,      // the same in its second form, through the application's hook
  // Matches.
  NOTIFY_SERVER_MESSAGE_BOX = 210530,        // a text in a message box of the main window
  NOTIFY_ELIMINATION_ROUND = 211150,         // the match table of an elimination round
  NOTIFY_TABLE_SCORES = 211170,              // the match ranking
  NOTIFY_MATCH_OVER = 211190,                // the match is over (state 600)
  NOTIFY_MATCH_RESULT = 211191,              // a match result for the root view's queue
  NOTIFY_MATCH_BEGIN = 211199,               // the match begins (state 500)
  NOTIFY_MATCH_CANCELLED = 211201,           // the system cancelled the match
  NOTIFY_MATCH_211202 = 211202,              // not handled by the platform
  NOTIFY_SIGN_UP_DONE = 211203,              // the sign-up succeeded
  NOTIFY_WITHDRAW_DONE = 211204,             // the withdrawal succeeded
  NOTIFY_SIGN_UP_FAILED = 211205,            // the sign-up failed (with a text)
  NOTIFY_WITHDRAW_FAILED = 211206,           // the withdrawal failed (with a text)
  NOTIFY_ELIMINATION_FULL = 211210,          // the eliminated places are full
  NOTIFY_MATCH_TABLES_PLAYING = 211220,      // the tables still playing
  NOTIFY_GAME_TIMEOUT = 211230,              // the round timed out
  NOTIFY_MATCH_PLAYER = 211241,              // a match player for the root view
  NOTIFY_MATCH_STATE_VALUE = 211242,         // the match state's value, relayed to the views
  NOTIFY_SYSTEM_BOARD_TEXT = 211243,         // a text on the system board
  NOTIFY_MATCH_FINISHED = 211410,            // the own match is over: a board with the results' link
  // The allowance and activity answers, relayed to the table and side views.
  NOTIFY_LOTTERY_INFO = 214100,              // the lottery record
  NOTIFY_LOTTERY_UPDATE = 214101,            // the lottery's counts changed
  NOTIFY_LOTTERY_RESULT = 214102,            // a draw's result
  NOTIFY_LOTTERY_BROADCAST = 214103,         // a broadcast of a draw
  NOTIFY_TASK_AWARD_FAILED = 214110,         // a task award could not be given
};
