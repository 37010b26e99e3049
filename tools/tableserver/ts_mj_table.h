#pragma once
// The played table: one player over the wire and three robot seats, from
// the start button to the result and the next round. It holds every hand,
// meld, discard and flower, the wall and the turn; it judges each play
// request of the player against that state (a request not legal now is
// refused with the code the client knows and counted), answers it, and
// tells the player what every seat does: the round start, draws, discards
// with each seat's claim flags, announcements and melds, flowers, gangs
// with their replacement tiles, time-outs and the result. Time is given
// by the caller (milliseconds of a steady clock), so that tests drive it.
// Not safe for threads: the caller serialises (ts_play.h does).
#include <array>
#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "game/auto_play_choice.h"
#include "tools/tableserver/ts_game_bodies.h"
#include "tools/tableserver/ts_mj_rules.h"
#include "tools/tableserver/ts_mj_wall.h"
#include "tools/tableserver/ts_robots.h"
#include "tools/tableserver/ts_server.h"

namespace tsv {

// Mahjong request ids the table judges.
enum MjPlayRequest : int32_t {
  kReqThrow = 222080,
  kReqCatch = 229000,
  kReqGuo = 229005,
  kReqPengAnnounce = 229010,
  kReqGangAnnounce = 229015,
  kReqChiAnnounce = 229020,
  kReqPeng = 229025,
  kReqChi = 229030,
  kReqGangExposed = 229045,
  kReqGangConcealed = 229047,
  kReqGangAdded = 229049,
  kReqFlower = 229060,
  kReqHu = 229080,
  kReqRelay = 229510,
};
// Reply codes of the play requests.
enum MjPlayCode : int32_t {
  kCodeDone = 10,
  kCodeRefused = 10100,
  kCodeHeld = 210050,      // the claim waits for a claim of higher rank
  kCodeNoTile = 229101,    // a draw or a flower without a tile
  kCodeThrowRefused = 229450,
};

struct TableConfig {
  uint64_t seed = 1;
  bool quick = false;
  int32_t baseSilver = 100;
  int32_t startSilver = 10000;  // each seat's silver before the first round
  // The clock's seconds the round start asks for (+72, +80, +156, +160);
  // 0: the defaults of the speed chosen.
  int32_t throwWait = 0, entrustWait = 0, claimWait = 0;
  // A test's own wall: the 144 tiles in place order and the four dice
  // (each round then uses it); empty: shuffled from the seed.
  std::vector<TileId> wall;
  std::array<int32_t, 4> dice{};
  int32_t firstBanker = 0;  // the banker of the first round
  // The first round starts by itself once the player has entered, as if
  // the player had pressed start (the later ones start on its ready).
  bool startFirst = false;
  // The player, next to draw after a discard nobody claimed, is told so
  // at once (229165) and draws then, not when its own clock runs out.
  bool drawAtOnce = false;
  // Chairs (a bit each) whose robots pass every claim they could make,
  // so that a test sees a claim held for them released.
  uint32_t passingRobots = 0;
  // The game's clock runs this many times the real one (its test aid for
  // unattended runs): the table's waits for what the game shows on its own
  // clock (the deal, the table laid out before the first start) and the
  // robots' delays last 1/clockRate as long. The time-outs for a player
  // who did not act stay real: the game's clock acts first anyway.
  int32_t clockRate = 1;
  AiWeights weights;
};

// What the table tells the player after a request or a tick.
struct TableOutput {
  std::vector<Notice> notices;
  // A round's dealt hands, as the all-hands record lays them (the
  // observer's snapshot); empty when no round started.
  Bytes dealtHands;
  int32_t dealtRound = 0;
};

class MjTable {
 public:
  explicit MjTable(TableConfig config);

  // The player's seat (from the enter request); the robots take the others.
  void SeatPlayer(int32_t chair, int32_t userId);
  int32_t PlayerChair() const { return player_; }
  int32_t PlayerUserId() const { return userId_; }
  // The notices that show the robots ready (after the enter and a result).
  std::vector<Notice> RobotsReady() const;
  // The player has entered the table: with startFirst, the first round
  // starts a moment later (by Tick), unless the player's ready comes first.
  void PlayerEntered(int64_t nowMs);

  // A request of the player. True when the table answers it (out filled:
  // code, body, pushes); false for requests it leaves to other answers.
  bool OnRequest(const Request& r, int64_t nowMs, Answer* out, TableOutput* more);
  // A wait of the game's clock, in real milliseconds.
  int64_t GameMs(int64_t ms) const;
  // Runs what is due by now (robots' acts, the player's time-outs).
  void Tick(int64_t nowMs, TableOutput* out);
  // The table stood still for ms (its player was away): what was due
  // becomes due that much later.
  void StoodStill(int64_t ms);
  // The table record a player who comes back during the round is answered
  // with: the round as it stands, seen from the player's chair.
  GameTableRecord RestoreRecord(int64_t nowMs) const;

  int32_t Rounds() const { return rounds_; }
  int32_t Turns() const { return turns_; }
  int32_t Refused() const { return refused_; }
  // The reasons of the refusals since the last call.
  std::vector<std::string> TakeRefusals();
  bool InRound() const { return phase_ != Phase::kIdle; }
  // What the table waits for from the player now.
  enum class Expecting { kNothing, kDraw, kTurn, kClaim };
  Expecting PlayerExpected() const;

  // Read by the tests.
  const std::vector<TileId>& Hand(int32_t chair) const { return seats_[Index(chair)].hand; }
  int MeldCount(int32_t chair) const { return static_cast<int>(seats_[Index(chair)].melds.size()); }
  const std::vector<TileId>& Discards(int32_t chair) const { return seats_[Index(chair)].discards; }
  const std::vector<TileId>& Flowers(int32_t chair) const { return seats_[Index(chair)].flowers; }
  int32_t Silver(int32_t chair) const { return seats_[Index(chair)].silver; }
  const Wall& TableWall() const { return wall_; }
  int32_t Banker() const { return banker_; }
  int32_t Current() const { return current_; }

 private:
  enum class Phase {
    kIdle,         // no round: waiting for the start
    kTurn,         // current_ holds its tiles and acts (discard, flower, gang, hu)
    kDraw,         // current_ is to draw
    kClaims,       // a discard waits for claims
    kRobGang,      // an added gang waits for the seats that could rob it
  };
  enum class MeldKind { kPeng, kChi, kGang, kConcealedGang, kAddedGang };
  struct Meld {
    MeldKind kind = MeldKind::kPeng;
    int32_t giver = -1;
    TileId claimed = kNoTile;
    std::vector<TileId> own;  // the tiles from the hand
  };
  enum class Decision { kUndecided, kPass, kChi, kPeng, kGang, kHu };
  struct Seat {
    std::vector<TileId> hand;  // concealed
    TileId drawn = kNoTile;    // the last tile drawn, while in the hand
    std::vector<Meld> melds;
    std::vector<TileId> discards;  // those that stayed in the discard row
    std::vector<TileId> flowers;
    int32_t silver = 0;
    int32_t points = 0;
    // In a claim window: the seat's flags, its decision and its tiles.
    int32_t flags = 0;
    Decision decision = Decision::kPass;
    std::vector<TileId> claimTiles;
    int64_t decideAt = 0;  // a robot's decision is known from then
    Decision robotChoice = Decision::kPass;
    bool held = false;  // the player's claim was answered 210050
  };

  static size_t Index(int32_t chair) { return static_cast<size_t>(chair & 3); }
  bool IsRobot(int32_t chair) const { return chair != player_; }
  static int32_t NextSeat(int32_t chair) { return (chair + 3) % 4; }
  // Steps from the discarder to a seat in play order (1: the next seat).
  static int32_t Distance(int32_t from, int32_t to) { return ((from - to) % 4 + 4) % 4; }
  bool Refuse(const std::string& name, const std::string& why, int32_t code, Answer* out);
  // The code a request not legal now is refused with.
  static int32_t RefusalCode(int32_t requestId);
  int64_t Grace() const;
  // The delay before a robot acts, at the game's clock rate.
  int64_t RobotDelay();
  // A pass or claim on the window whose close ended the round, or the
  // draw that such a close forestalled: sent before the player heard the
  // result, so not refused.
  bool CrossedTheResult(int32_t requestId, const std::vector<int32_t>& words) const;

  // The round.
  void StartRound(int64_t now, TableOutput* out);
  void EndRound(int32_t winner, int32_t discarder, TileId tile, bool robbedGang, TableOutput* out);
  Bytes AllHands() const;
  // A seat's turn: after a draw or a claim.
  void BeginTurn(int32_t chair, int64_t now);
  // playerDraws: the player's draw request is being answered.
  void BeginDraw(int32_t chair, int64_t now, TableOutput* out, bool playerDraws = false);
  // Draws for a seat (the head, or the tail for a replacement); false
  // when the wall is used up (the round then ended as drawn).
  bool DrawFor(int32_t chair, bool tail, WallDraw* d, int64_t now, TableOutput* out);
  int32_t SelfDrawFlags(int32_t chair) const;
  void Discard(int32_t chair, TileId tile, int64_t now, TableOutput* out);
  void RobotTurn(int32_t chair, int64_t now, TableOutput* out);

  // The claim windows.
  void OpenClaims(int32_t discarder, TileId tile, int64_t now, TableOutput* out);
  void OpenRobGang(int32_t chair, TileId tile, int64_t now, TableOutput* out);
  // Grants the claim that wins once nothing undecided can beat it;
  // closes the window when nobody claims.
  void Resolve(int64_t now, TableOutput* out, bool playerDraws = false);
  int32_t Rank(Decision d) const;
  void GrantClaim(int32_t chair, int64_t now, TableOutput* out);
  void CompleteAddedGang(int64_t now, TableOutput* out, Answer* reply);

  // The player's requests.
  bool PlayerTurn() const { return phase_ == Phase::kTurn && current_ == player_; }
  bool InHand(int32_t chair, TileId id) const;
  void TakeFromHand(int32_t chair, TileId id);
  void OnThrow(const std::vector<int32_t>& w, const Request& r, int64_t now, Answer* out, TableOutput* more);
  void OnClaim(int32_t id, const std::vector<int32_t>& w, int64_t now, Answer* out, TableOutput* more);
  void OnOwnGang(int32_t id, const std::vector<int32_t>& w, int64_t now, Answer* out, TableOutput* more);

  // Bodies.
  Notice DiscardNotice(int32_t chair, TileId tile) const;
  Notice DrawnNotice(int32_t chair, const WallDraw& d) const;
  Bytes DrawReply(const WallDraw& d, int32_t flags) const;
  Notice MeldNotice(int32_t code, int32_t chair, const Meld& m, const WallDraw* replacement) const;
  Notice ChairNotice(int32_t code, int32_t chair) const;

  TableConfig config_;
  GameRoundStart start_;  // the round start as sent
  std::mt19937_64 random_;
  Wall wall_;
  std::array<Seat, 4> seats_;
  int32_t player_ = 0, userId_ = 0;
  Phase phase_ = Phase::kIdle;
  int32_t banker_ = 0, current_ = 0;
  int32_t round_ = 0;
  // The open window: the discarder (or the ganger) and the tile.
  int32_t windowFrom_ = -1;
  TileId windowTile_ = kNoTile;
  int32_t granted_ = -1;  // a player's held claim that won, waiting for its repeat
  bool gangApproved_ = false;  // the player's announced added gang may complete
  // Another seat's claim took the discard the player was to draw after:
  // the player's draw, sent as its clock closed the window, may still come.
  bool drawForestalled_ = false;
  // The round ended with a win robbing the added gang of the window.
  bool robbed_ = false;
  // When the first round starts by itself (0: not waiting for it).
  int64_t firstStartAt_ = 0;
  // When the current act is due: a robot's act, or the player's time-out.
  int64_t dueAt_ = 0;
  int32_t throwWait_ = 0, claimWait_ = 0, entrustWait_ = 0;
  int32_t rounds_ = 0, turns_ = 0, refused_ = 0;
  // The most recent refusals' reasons, until taken.
  static constexpr size_t kKeptRefusals = 1024;
  std::deque<std::string> refusals_;
};

}  // namespace tsv
