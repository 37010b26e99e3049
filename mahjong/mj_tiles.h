#pragma once
// Tiles, codes and the claim tests.
//
// A TileId names one physical tile of the set (0-151), a TileCode its kind:
// suit * 10 + rank. Ids 0-107 are the three numbered suits (36 each: nine
// ranks, four copies), 108-135 the honours (seven kinds, four copies),
// 136-151 the sixteen flowers. -1 is "no tile" and ends tile lists; 200 is a
// tile whose face this client does not know.
//
// The claim tests are plain functions over integer arrays: no state, no
// allocation. Rule variations come in through one rule word (MjRuleFlags).
#include <cstdint>

using TileId = int32_t;
using TileCode = int32_t;

constexpr TileId kNoTile = -1;
constexpr TileId kHiddenTile = 200;
constexpr TileId kTileIdCount = 152;
constexpr TileId kFirstHonourId = 108;
constexpr TileId kFirstFlowerId = 136;
// Count arrays are indexed by TileCode.
constexpr int kCodeCount = 64;
// The tile lists the table view hands to the claim tests.
constexpr int kTileListSize = 32;

// Bits of the rule word that the claim tests read; the others are ignored.
enum MjRuleFlags : int32_t {
  // The two wild tiles named by the game information are wild.
  MJ_RULE_WILD = 0x1,
  // Tiles of the substitute code stand in for wild tile A's code in a chi
  // (only with MJ_RULE_WILD).
  MJ_RULE_SUBSTITUTE = 0x4,
  // A discarded wild tile may be claimed (only with MJ_RULE_WILD).
  MJ_RULE_CLAIM_WILD = 0x8,
  // Three different winds, or the three dragons, count as a chi.
  MJ_RULE_HONOUR_RUNS = 0x20,
  // No chi at all.
  MJ_RULE_NO_CHI = 0x100,
};

// The variant's word: wild tiles that may be claimed, honour runs.
constexpr int32_t kVariantRuleFlags = MJ_RULE_WILD | MJ_RULE_CLAIM_WILD | MJ_RULE_HONOUR_RUNS;

// What the claim tests answer; the table view combines them as a mask.
enum MjClaimMask : int32_t {
  MJ_CAN_PENG = 0x1,
  MJ_CAN_GANG = 0x2,
  MJ_CAN_CHI = 0x4,
};

constexpr TileCode kDefaultSubstituteCode = 37;

// The six rule functions every test reaches suits, ranks and tile classes
// through. The defaults serve unless a variant replaces the table once, at
// start-up, before any test runs (the table is not guarded for threads).
struct MjTileHooks {
  int32_t (*isFlower)(int32_t code, int32_t wildA, int32_t wildB, int32_t flags);
  int32_t (*isHonour)(int32_t code, int32_t wildA, int32_t wildB, int32_t flags);
  int32_t (*isWild)(int32_t code, int32_t wildA, int32_t wildB, int32_t flags);
  int32_t (*substituteCode)(int32_t codeA, int32_t codeB, int32_t flags);
  int32_t (*suit)(int32_t id, int32_t flags);
  int32_t (*rank)(int32_t id, int32_t flags);
};
const MjTileHooks& MjHooks();
const MjTileHooks& MjDefaultHooks();
// Installs a variant's table (entries left null keep the default); answers
// the table that was in use.
MjTileHooks MjReplaceHooks(const MjTileHooks& hooks);

// Conversions and classes.
inline bool MjIsValidTile(TileId id) { return id >= 0 && id < kTileIdCount; }
int32_t MjTileSuit(TileId id);
int32_t MjTileRank(TileId id);
int32_t MjTileSuitHooked(TileId id, int32_t flags);
int32_t MjTileRankHooked(TileId id, int32_t flags);
// suit * 10 + rank through the hooks: -10 for an invalid id.
TileCode MjTileCode(TileId id, int32_t flags);
int32_t MjSameCode(TileId a, TileId b, int32_t flags);
// suit * 10 + rank, or 0 when suit < 0 or rank <= 0.
TileCode MjMakeCode(int32_t suit, int32_t rank);
int32_t MjCodePair(TileId a, TileId b, int32_t flags, TileCode& codeA, TileCode& codeB);
int32_t MjIsWindCode(TileCode code);
int32_t MjIsDragonCode(TileCode code);
int32_t MjIsFlowerCode(TileCode code, TileId wildA = -1, TileId wildB = -1, int32_t flags = 0);
int32_t MjIsHonourCode(TileCode code, TileId wildA = -1, TileId wildB = -1, int32_t flags = 0);
int32_t MjIsWildCode(TileCode code, TileId wildA, TileId wildB, int32_t flags);
int32_t MjSubstituteCode(TileCode codeA, TileCode codeB, int32_t flags);
int32_t MjIsWildTile(TileId id, TileId wildA, TileId wildB, int32_t flags);
int32_t MjIsFlowerTile(TileId id, TileId wildA, TileId wildB, int32_t flags);
TileCode MjSubstituteFor(TileId wildA, TileId wildB, int32_t flags);
int32_t MjIsSubstituteCode(TileCode code, TileId wildA, TileId wildB, int32_t flags);
int32_t MjIsSubstituteTile(TileId id, TileId wildA, TileId wildB, int32_t flags);

// Lists and counts. counts always holds kCodeCount entries.
int32_t MjCountByCode(const TileId* ids, int32_t n, int32_t* counts, int32_t flags);
int32_t MjCollectSameCode(const TileId* ids, int32_t n, TileId id, TileId* out, int32_t max, int32_t flags);
int32_t MjCollectByCode(const TileId* ids, int32_t n, TileCode code, TileId* out, int32_t max, int32_t flags);
void FillMinusOne(int32_t* list, int32_t n);
int32_t SumInts(const int32_t* values, int32_t n);

// The random numbers of the standalone dice: a + (random mod (b - a + 1)),
// b when a equals b. One generator, seeded once (from the time, unless a
// seed was given first).
int32_t RandomInRange(int32_t a, int32_t b);
void SeedRandomInRange(uint32_t seed);

// Claim tests on a count array of the hand without the claimed tile.
int32_t MjCanPeng(const int32_t* counts, TileId id, TileId wildA, TileId wildB, int32_t flags);
int32_t MjCanGang(const int32_t* counts, TileId id, TileId wildA, TileId wildB, int32_t flags);
int32_t MjCanChi(const int32_t* counts, TileId id, TileId wildA, TileId wildB, int32_t flags);
int32_t MjFindAnGang(const int32_t* counts, TileId id, TileId wildA, TileId wildB, int32_t flags, TileCode& code);

// The steps of the chi test, exposed for the table view's own checks.
// work holds kCodeCount counters; returns the claimed tile's code.
TileCode MjPrepareChiCounts(int32_t* work, TileId id, TileId wildA, TileId wildB, int32_t flags, int32_t claim);
int32_t MjChiCheck(const int32_t* work, TileCode code, TileId wildA, TileId wildB, int32_t flags);
int32_t MjHasSequence(const int32_t* counts, TileCode code);
int32_t MjHonourRun(const int32_t* counts, TileCode code, int32_t flags);
// The flag words the chi test refuses outright.
bool MjIsInconsistentRuleWord(int32_t flags);

// Claim options on a tile list of n entries; out holds n entries.
int32_t MjPengOptions(const TileId* ids, int32_t n, TileId id, TileId wildA, TileId wildB, int32_t flags,
                      TileId* out);
int32_t MjGangOptions(const TileId* ids, int32_t n, TileId id, TileId wildA, TileId wildB, int32_t flags,
                      TileId* out);
int32_t MjChiOptions(const TileId* ids, int32_t n, TileId id, TileId wildA, TileId wildB, int32_t flags,
                     TileId* out);
int32_t MjAnGangOptions(const TileId* ids, int32_t n, TileId id, TileId wildA, TileId wildB, int32_t flags,
                        TileId* out);
int32_t MjHandAnGangOptions(const TileId* ids, int32_t n, TileId wildA, TileId wildB, int32_t flags, TileId* out);

// The wall index of the next tile taken from the tail end of the wall:
// tail - 2, tail - 1, tail - 4, tail - 3, ... by drawn (counted from 0),
// always within 0..wallSize - 1; the turned-up tile at skipIndex is passed
// over (skipped 1, drawn advances twice). -1 when the wall has no size.
int32_t MjTailWallIndex(int32_t tail, int32_t skipIndex, int32_t wallSize, int32_t& drawn, int32_t& skipped);
