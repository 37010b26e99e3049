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
};
Bytes RoundResultBody(const GameRoundResult& r);

// "reply <enterId> <code> push=211040:... push=211080:...\n"
std::string GameRoundScript(int32_t enterRequest, int32_t enterCode, const GameRoundStart& s,
                            const GameRoundResult& r);

}  // namespace tsv
