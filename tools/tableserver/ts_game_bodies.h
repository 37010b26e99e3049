#pragma once
// The game's own notifications as the table server sends them: the round
// start (211040, 940 bytes) and the round result (211080: the 2232-byte
// end record and four 240-byte player results), laid out with the server's
// own picture of the fields, and the script line that pushes a whole round
// after the enter reply. The 400003 and 240000 requests are recorded like
// any other; 240000 gets a record stream when scripted.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/tableserver/ts_bytes.h"

namespace tsv {

constexpr int32_t kNoteRoundStart = 211040;
constexpr int32_t kNoteRoundResult = 211080;
constexpr int32_t kReqGameNickname = 400003;
constexpr int32_t kReqServerRecords = 240000;

struct GameRoundStart {
  int32_t round = 1;
  int32_t baseSilver = 100;
  int32_t baseScore = 10;
  int32_t banker = 0;
  int32_t handChair = 0;
  int32_t ownTiles = 13;
  int32_t firstTile = 11;  // the own hand: firstTile, firstTile + 1, ...
  std::vector<int32_t> hand;  // not empty: the own hand as it is
  int32_t current = -1;       // the chair to act; -1: the banker
  bool waitingThrow = false;  // the current chair is to discard
  int32_t dice[4] = {0, 0, 0, 0};
  int32_t wallTail = 0, wallHead = 0, tailDraws = 0;
  int32_t jokerIndex = 0;
  int32_t flipped = -1, wildA = -1;
  int32_t throwWait = 0, claimWait = 0;
  int32_t quickPass = 0;  // non-zero: an unclaimable discard is passed at once
  std::vector<int32_t> flowers[4];  // the flowers each chair holds from the deal
  int32_t actionFlags = 0;   // the claim flags of the chair to act (0x8: a self-drawn hu)
  int32_t entrustWait = 0;   // seconds before auto-play takes over
  int32_t silverMode = 0;    // non-zero: the stakes are silver
  int32_t chiAllowed = 0;    // non-zero: chi is offered
  int32_t claimWait2 = 0;    // the second claim countdown
  int32_t tileCounts[4] = {-1, -1, -1, -1};  // tiles in each chair's hand; -1: 13 (the own: its hand)
};
Bytes RoundStartBody(const GameRoundStart& s);

struct GameRoundResult {
  int32_t round = 1;
  int32_t winner = -1;  // -1: a drawn round
  int32_t silver[4] = {0, 0, 0, 0};
  std::string fanNames;  // "a|b|c"
  int32_t discarder = -1;    // the chair that gave the winning tile, -1 self-drawn
  int32_t winningTile = -1;
  bool selfDrawn = false;
  std::vector<int32_t> hands[4];  // each chair's hand, at most 32 tiles
  // The rest of the record, as a played round fills it (zero otherwise):
  // the platform's columns (points and silver before the round, the
  // round's points change, each chair's level), the second silver amount,
  // the next round's deposit, and each chair's result record (a value per
  // fan name, the fans in all, of gangs and of wild tiles).
  int32_t players = 0;
  int32_t pointsBefore[4] = {0, 0, 0, 0};
  int32_t silverBefore[4] = {0, 0, 0, 0};
  int32_t points[4] = {0, 0, 0, 0};
  int32_t silver2[4] = {0, 0, 0, 0};
  int32_t levelIds[4] = {0, 0, 0, 0};
  std::string levelTitles[4];
  int32_t nextDeposit = 0;
  std::vector<int32_t> fanValues[4];  // at most 48 each
  int32_t totalFans[4] = {0, 0, 0, 0};
  int32_t gangFans[4] = {0, 0, 0, 0};
  int32_t wildFans[4] = {0, 0, 0, 0};
};
Bytes RoundResultBody(const GameRoundResult& r);
// The table record (5132 bytes) that a player who comes back during a round
// is answered with (enter reply 210210): the start data (the round start's
// first 196 bytes, its status word replaced), the five meld lists of every
// chair (pengs, chis, gangs on a discard, concealed gangs, added gangs; at
// most six each: the claimed tile last; an added gang's peng stays in the
// pengs), the discard and flower rows (at
// most 36), each chair's concealed tile count, the own hand, each chair's
// claim flags on the discard that waits, and the clock's seconds left.
constexpr int32_t kEnterReturned = 210210;
struct GameTableRecord {
  GameRoundStart start;
  uint32_t status = 0x1;  // 0x1 playing, 0x100 the current chair discards, 0x400 a discard waits for claims
  struct Meld {
    int32_t tiles[4] = {-1, -1, -1, -1};
    int32_t giver = -1;
  };
  std::vector<Meld> melds[5][4];  // [list][chair]
  std::vector<int32_t> discards[4];
  std::vector<int32_t> flowers[4];
  int32_t tileCounts[4] = {0, 0, 0, 0};
  std::vector<int32_t> ownHand;
  int32_t claimFlags[4] = {0, 0, 0, 0};
  int32_t clockSeconds = 0;
};
Bytes TableRecordBody(const GameTableRecord& r);

// The all-hands record 229700: each chair's 32 tile ids, -1 past its hand.
constexpr int32_t kNoteAllHands = 229700;
Bytes AllHandsBody(const std::vector<int32_t> (&hands)[4]);

// "reply <enterId> <code> push=211040:... push=211080:...\n"
std::string GameRoundScript(int32_t enterRequest, int32_t enterCode, const GameRoundStart& s,
                            const GameRoundResult& r);

}  // namespace tsv
