/*
 * Turns tile ids into kind codes and decides from them which claims a hand can make and with which
 * of its tiles. Suits, ranks and tile classes are reached through one replaceable table of
 * functions, so the claim tests follow a variant's rules without changing. A hand list becomes a
 * count array by code; peng and gang compare one counter, while chi works on an altered copy of
 * the counters. The option functions first run the matching test, then list the hand's tiles that
 * fit. A mutex-guarded random generator and the index arithmetic for drawing from the tail of the
 * wall stand apart from this.
 */
#include "mahjong/mj_tiles.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <random>

namespace {

// Adapts the plain suit function to the hook signature; the default suits and ranks do not depend
// on the rule word.
int32_t DefaultSuit(int32_t id, int32_t) { return MjTileSuit(id); }
int32_t DefaultRank(int32_t id, int32_t) { return MjTileRank(id); }

constexpr MjTileHooks kDefaultHooks = {
    MjIsFlowerCode, MjIsHonourCode, MjIsWildCode, MjSubstituteCode, DefaultSuit, DefaultRank,
};

// Guards every use of a code as an array index. It also rejects 0 (no code) and the -10 an invalid
// id gives, so counts[0] is never used by the counting functions.
bool InCounts(TileCode code) { return code > 0 && code < kCodeCount; }

// A code outside the array reads as a count of zero, so the run tests may probe neighbouring codes
// without checking bounds themselves.
int32_t At(const int32_t* counts, TileCode code) { return InCounts(code) ? counts[code] : 0; }

// A claimed wild tile while wild tiles may not be claimed.
bool RefusedWildClaim(TileId id, TileId wildA, TileId wildB, int32_t flags) {
  return (flags & MJ_RULE_WILD) && !(flags & MJ_RULE_CLAIM_WILD) && MjIsWildTile(id, wildA, wildB, flags);
}

}  // namespace

namespace {
MjTileHooks g_hooks = kDefaultHooks;
}  // namespace

const MjTileHooks& MjHooks() { return g_hooks; }
const MjTileHooks& MjDefaultHooks() { return kDefaultHooks; }

// A null entry falls back to the default, not to the function in use before the call. The returned
// table is a copy taken before the first assignment, so handing it back later restores the earlier
// state.
MjTileHooks MjReplaceHooks(const MjTileHooks& hooks) {
  MjTileHooks previous = g_hooks;
  g_hooks.isFlower = hooks.isFlower ? hooks.isFlower : kDefaultHooks.isFlower;
  g_hooks.isHonour = hooks.isHonour ? hooks.isHonour : kDefaultHooks.isHonour;
  g_hooks.isWild = hooks.isWild ? hooks.isWild : kDefaultHooks.isWild;
  g_hooks.substituteCode = hooks.substituteCode ? hooks.substituteCode : kDefaultHooks.substituteCode;
  g_hooks.suit = hooks.suit ? hooks.suit : kDefaultHooks.suit;
  g_hooks.rank = hooks.rank ? hooks.rank : kDefaultHooks.rank;
  return previous;
}

int32_t MjTileSuit(TileId id) {
  if (id < 0 || id >= kTileIdCount) return -1;
  // Within a suit the copies of one rank lie nine ids apart. Id 40 gives suit 40 / 36 = 1 and rank
  // 40 % 9 + 1 = 5, so code 15, shared with ids 49, 58 and 67.
  if (id < kFirstHonourId) return id / 36;
  if (id < kFirstFlowerId) return 3;
  return 4;
}

int32_t MjTileRank(TileId id) {
  if (id < 0 || id >= kTileIdCount) return 0;
  if (id < kFirstHonourId) return id % 9 + 1;
  // Honour copies lie seven apart: ids 108 and 115 both give rank 1, code 31.
  if (id < kFirstFlowerId) return (id - kFirstHonourId) % 7 + 1;
  // Flowers have no copies: ids 136 to 151 give ranks 1 to 16 and so codes 41 to 56, which still
  // fit the count arrays.
  return id - 135;
}

int32_t MjTileSuitHooked(TileId id, int32_t flags) { return MjHooks().suit(id, flags); }
int32_t MjTileRankHooked(TileId id, int32_t flags) { return MjHooks().rank(id, flags); }

TileCode MjTileCode(TileId id, int32_t flags) {
  return MjHooks().suit(id, flags) * 10 + MjHooks().rank(id, flags);
}

int32_t MjSameCode(TileId a, TileId b, int32_t flags) { return MjTileCode(a, flags) == MjTileCode(b, flags); }

TileCode MjMakeCode(int32_t suit, int32_t rank) { return suit < 0 || rank <= 0 ? 0 : suit * 10 + rank; }

// A negative id leaves its output as the caller set it, and the return value tells how many were
// written but not which. With the default hooks id 200 is written as code 0 and counted.
int32_t MjCodePair(TileId a, TileId b, int32_t flags, TileCode& codeA, TileCode& codeB) {
  int32_t written = 0;
  if (a >= 0) {
    codeA = MjMakeCode(MjHooks().suit(a, flags), MjHooks().rank(a, flags));
    ++written;
  }
  if (b >= 0) {
    codeB = MjMakeCode(MjHooks().suit(b, flags), MjHooks().rank(b, flags));
    ++written;
  }
  return written;
}

// Answers the code itself as the true value, so callers should test against zero, not against 1.
int32_t MjIsWindCode(TileCode code) { return code >= 31 && code <= 34 ? code : 0; }
int32_t MjIsDragonCode(TileCode code) { return code >= 35 && code <= 37 ? code : 0; }
// The test is "at least 4" because flower ranks above 9 carry into the tens: rank 16 makes code
// 56, whose tens digit is 5.
int32_t MjIsFlowerCode(TileCode code, TileId, TileId, int32_t) { return code / 10 >= 4; }
int32_t MjIsHonourCode(TileCode code, TileId, TileId, int32_t) {
  return MjIsWindCode(code) != 0 || MjIsDragonCode(code) != 0;
}

int32_t MjIsWildCode(TileCode code, TileId wildA, TileId wildB, int32_t flags) {
  // Wild tile A switches the whole test: when it is -1, wild tile B is not looked at either.
  if (code <= 0 || !(flags & MJ_RULE_WILD) || wildA == -1) return 0;
  auto matches = [&](TileId wild) {
    return wild >= 0 && code / 10 == MjHooks().suit(wild, flags) && code % 10 == MjHooks().rank(wild, flags);
  };
  return matches(wildA) || matches(wildB) ? 1 : 0;
}

int32_t MjSubstituteCode(TileCode, TileCode, int32_t) { return kDefaultSubstituteCode; }

int32_t MjIsWildTile(TileId id, TileId wildA, TileId wildB, int32_t flags) {
  if (id < 0) return 0;
  return MjHooks().isWild(MjTileCode(id, flags), wildA, wildB, flags);
}

int32_t MjIsFlowerTile(TileId id, TileId wildA, TileId wildB, int32_t flags) {
  return MjHooks().isFlower(MjTileCode(id, flags), wildA, wildB, flags);
}

// A missing wild tile reaches the hook as code 0 with the default suit and rank, because
// MjMakeCode turns suit -1 into 0. The default hook ignores both codes and answers
// kDefaultSubstituteCode.
TileCode MjSubstituteFor(TileId wildA, TileId wildB, int32_t flags) {
  TileCode a = MjMakeCode(MjHooks().suit(wildA, flags), MjHooks().rank(wildA, flags));
  TileCode b = MjMakeCode(MjHooks().suit(wildB, flags), MjHooks().rank(wildB, flags));
  return MjHooks().substituteCode(a, b, flags);
}

int32_t MjIsSubstituteCode(TileCode code, TileId wildA, TileId wildB, int32_t flags) {
  return code == MjSubstituteFor(wildA, wildB, flags) ? code : 0;
}

int32_t MjIsSubstituteTile(TileId id, TileId wildA, TileId wildB, int32_t flags) {
  return MjIsSubstituteCode(MjTileCode(id, flags), wildA, wildB, flags);
}

// Adds to counts without clearing it, so the caller must pass zeroed counters for a fresh count. A
// null list counts nothing, and hidden or invalid tiles are left out of the result.
int32_t MjCountByCode(const TileId* ids, int32_t n, int32_t* counts, int32_t flags) {
  int32_t counted = 0;
  for (int32_t i = 0; ids && i < n; ++i) {
    if (!MjIsValidTile(ids[i])) continue;
    TileCode code = MjTileCode(ids[i], flags);
    if (!InCounts(code)) continue;
    ++counts[code];
    ++counted;
  }
  return counted;
}

// Keeps the list order and stops at max; entries of out beyond the returned number are not
// touched.
int32_t MjCollectByCode(const TileId* ids, int32_t n, TileCode code, TileId* out, int32_t max, int32_t flags) {
  int32_t copied = 0;
  for (int32_t i = 0; ids && out && i < n && copied < max; ++i) {
    // Unknown faces (200) and other invalid ids never match a code.
    if (!MjIsValidTile(ids[i])) continue;
    if (MjTileCode(ids[i], flags) == code) out[copied++] = ids[i];
  }
  return copied;
}

int32_t MjCollectSameCode(const TileId* ids, int32_t n, TileId id, TileId* out, int32_t max, int32_t flags) {
  if (!MjIsValidTile(id)) return 0;
  return MjCollectByCode(ids, n, MjTileCode(id, flags), out, max, flags);
}

void FillMinusOne(int32_t* list, int32_t n) {
  for (int32_t i = 0; list && i < n; ++i) list[i] = -1;
}

int32_t SumInts(const int32_t* values, int32_t n) {
  // Wraps as the two's complement does rather than overflowing.
  uint32_t sum = 0;
  for (int32_t i = 0; values && i < n; ++i) sum += static_cast<uint32_t>(values[i]);
  return static_cast<int32_t>(sum);
}

namespace {

// The lock covers both the engine and the seeded flag, so two threads cannot both see an unseeded
// engine and seed it twice.
struct RandomSource {
  std::mutex lock;
  std::mt19937 engine;
  bool seeded = false;
};

RandomSource& Random() {
  static RandomSource source;
  return source;
}

}  // namespace

void SeedRandomInRange(uint32_t seed) {
  RandomSource& r = Random();
  std::lock_guard<std::mutex> hold(r.lock);
  r.engine.seed(seed);
  // Marks the engine as seeded so that the first RandomInRange call does not replace this seed
  // with the time.
  r.seeded = true;
}

int32_t RandomInRange(int32_t a, int32_t b) {
  // Equal bounds return without drawing, so such a call does not advance a seeded sequence.
  if (a == b) return b;
  if (b < a) std::swap(a, b);
  RandomSource& r = Random();
  std::lock_guard<std::mutex> hold(r.lock);
  if (!r.seeded) {
    // Seeded once: seeding on every call repeats the numbers within a second.
    r.engine.seed(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    r.seeded = true;
  }
  // Worked out in 64 bits because the full int32 range has 2^32 values, which would wrap to 0 in
  // 32 bits and make the modulo divide by zero. Both ends are included: 1 to 6 gives a span of 6.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a) + 1;
  return static_cast<int32_t>(a + static_cast<int64_t>(r.engine() % span));
}

int32_t MjCanPeng(const int32_t* counts, TileId id, TileId wildA, TileId wildB, int32_t flags) {
  if (RefusedWildClaim(id, wildA, wildB, flags)) return 0;
  // An id from a server body may be anything: an invalid one claims nothing.
  if (!counts || !MjIsValidTile(id)) return 0;
  // The counters leave out the claimed tile, so two in the hand plus the claim make the three of a
  // peng.
  return At(counts, MjTileCode(id, flags)) >= 2 ? MJ_CAN_PENG : 0;
}

int32_t MjCanGang(const int32_t* counts, TileId id, TileId wildA, TileId wildB, int32_t flags) {
  if (RefusedWildClaim(id, wildA, wildB, flags)) return 0;
  if (!counts || !MjIsValidTile(id)) return 0;
  // Three in the hand plus the claimed tile. A hand that passes here also passes MjCanPeng, since
  // both apply the same refusals.
  return At(counts, MjTileCode(id, flags)) >= 3 ? MJ_CAN_GANG : 0;
}

// Substitution and claimable wild tiles each need wild tiles switched on, and honour runs exclude
// substitution. kVariantRuleFlags passes, as it has the wild bit and no substitute bit.
bool MjIsInconsistentRuleWord(int32_t flags) {
  bool wild = flags & MJ_RULE_WILD;
  if ((flags & MJ_RULE_SUBSTITUTE) && !wild) return true;
  if ((flags & MJ_RULE_CLAIM_WILD) && !wild) return true;
  return (flags & MJ_RULE_HONOUR_RUNS) && (flags & MJ_RULE_SUBSTITUTE);
}

// Changes work in place, so callers with counters to keep must pass a copy. The order matters: the
// claim is added first so that it undergoes the same zeroing and moving as the hand, and wild
// counters are cleared before substitutes move onto wild tile A's code, or the moved tiles would
// be erased. With wild A at 15 held once and 37 held twice, counter 15 goes 1, 0, 2 and counter 37
// ends at 0.
TileCode MjPrepareChiCounts(int32_t* work, TileId id, TileId wildA, TileId wildB, int32_t flags, int32_t claim) {
  TileCode claimed = MjTileCode(id, flags);
  if (MjIsValidTile(id) && InCounts(claimed)) ++work[claimed];
  // Wild tiles stay usable as ordinary tiles only when the rule allows claiming them and claim is
  // nonzero; otherwise their counters are emptied.
  if ((flags & MJ_RULE_WILD) && !((flags & MJ_RULE_CLAIM_WILD) && claim)) {
    for (TileId wild : {wildA, wildB}) {
      if (wild < 0) continue;
      TileCode c = MjTileCode(wild, flags);
      if (InCounts(c)) work[c] = 0;
    }
  }
  if (flags & MJ_RULE_SUBSTITUTE) {
    TileCode sub = MjSubstituteFor(wildA, wildB, flags);
    TileCode codeA = MjIsValidTile(wildA) ? MjTileCode(wildA, flags) : 0;
    // Equal codes must be left alone: the counter would be added to itself and then cleared,
    // losing the tiles.
    if (InCounts(sub) && InCounts(codeA) && sub != codeA) {
      work[codeA] += work[sub];
      work[sub] = 0;
    }
  }
  // This is the code before any substitution; MjChiCheck does that mapping itself.
  return claimed;
}

namespace {

// The run tests over any counter lookup: the count array, or the few
// counters of a pair.
template <class Count>
int32_t SequenceOver(const Count& count, TileCode code) {
  int32_t r = code % 10;
  if (r < 1 || r > 9) return 0;
  // The windows that hold the code and stay within ranks 1-9.
  for (int32_t low = r - 2; low <= r; ++low) {
    // Keeps a window inside one suit. For code 12 the starts 0, 1 and 2 are tried: 0 is dropped,
    // leaving 11-13 and 12-14. For code 19 only 17-19 remains, so 19, 20, 21 cannot pass as a run.
    if (low < 1 || low + 2 > 9) continue;
    TileCode first = code - (r - low);
    // The code's own counter is tested too, so the claimed tile must already have been added to
    // the counters.
    if (count(first) && count(first + 1) && count(first + 2)) return 1;
  }
  return 0;
}

template <class Count>
int32_t HonourRunOver(const Count& count, TileCode code, int32_t flags) {
  if (!(flags & MJ_RULE_HONOUR_RUNS)) return 0;
  // Every code that is not a wind is treated as a dragon here, so callers need to have established
  // that the code is an honour.
  TileCode first = 35, last = 37;
  if (code >= 31 && code <= 34) first = 31, last = 34;
  int32_t others = 0;
  // Counts the other kinds present, not their copies. Claiming 31 with 32 and 34 in hand finds two
  // and passes; two copies of 32 count as one kind and fail.
  for (TileCode c = first; c <= last; ++c)
    if (c != code && count(c)) ++others;
  return others >= 2 ? 1 : 0;
}

}  // namespace

int32_t MjHasSequence(const int32_t* counts, TileCode code) {
  return SequenceOver([counts](TileCode c) { return At(counts, c); }, code);
}

int32_t MjHonourRun(const int32_t* counts, TileCode code, int32_t flags) {
  return HonourRunOver([counts](TileCode c) { return At(counts, c); }, code, flags);
}

int32_t MjChiCheck(const int32_t* work, TileCode code, TileId wildA, TileId wildB, int32_t flags) {
  // A claimed substitute tile is judged as wild tile A's code, the counter its kind was moved
  // onto. This comes before the class tests: with wild A at 15, a claimed 37 must be tested as a
  // numbered tile, not as a dragon.
  if ((flags & MJ_RULE_SUBSTITUTE) && code == MjSubstituteFor(wildA, wildB, flags) && MjIsValidTile(wildA))
    code = MjTileCode(wildA, flags);
  // A flower never forms a chi (flowers are never discarded; the run test
  // alone would let 41-43 pass).
  if (MjHooks().isFlower(code, wildA, wildB, flags)) return 0;
  // Honours must stay out of the sequence test, since 31, 32, 33 are consecutive codes and would
  // pass without the honour-run rule.
  if (!MjHooks().isHonour(code, wildA, wildB, flags)) return MjHasSequence(work, code);
  if (flags & MJ_RULE_HONOUR_RUNS) return MjHonourRun(work, code, flags);
  return 0;
}

int32_t MjCanChi(const int32_t* counts, TileId id, TileId wildA, TileId wildB, int32_t flags) {
  if (flags & MJ_RULE_NO_CHI) return 0;
  if (RefusedWildClaim(id, wildA, wildB, flags)) return 0;
  if (MjIsInconsistentRuleWord(flags)) return 0;
  if (!counts || !MjIsValidTile(id)) return 0;
  int32_t work[kCodeCount];
  // Preparation adds, clears and moves counters, so it runs on a copy and the caller's counts stay
  // as they were.
  std::memcpy(work, counts, sizeof(work));
  TileCode code = MjPrepareChiCounts(work, id, wildA, wildB, flags, 1);
  return MjChiCheck(work, code, wildA, wildB, flags) ? MJ_CAN_CHI : 0;
}

// Looks for four of a kind already in the hand, with no claimed tile involved, which is why the id
// is unused. The lowest matching code wins; further ones are not reported, and code is 0 when
// there is none.
int32_t MjFindAnGang(const int32_t* counts, TileId, TileId wildA, TileId wildB, int32_t flags, TileCode& code) {
  code = 0;
  if (!counts) return 0;
  // Four wild tiles are passed over unless the rule word lets wild tiles be claimed.
  bool skipWild = (flags & MJ_RULE_WILD) && !(flags & MJ_RULE_CLAIM_WILD);
  for (TileCode c = 1; c < kCodeCount; ++c) {
    if (counts[c] != 4) continue;
    if (skipWild && MjHooks().isWild(c, wildA, wildB, flags)) continue;
    code = c;
    return MJ_CAN_GANG;
  }
  return 0;
}

namespace {

// The code counts of a hand for the option lists below, whose entries
// start as -1 (none).
struct HandCounts {
  // Must start at zero, because MjCountByCode only adds.
  int32_t counts[kCodeCount] = {};
  HandCounts(const TileId* ids, int32_t n, TileId* out, int32_t flags) {
    // Clears out before the test runs, so a refused claim leaves a list of -1. It also runs before
    // ids is read, so the two must not be the same array.
    FillMinusOne(out, n);
    MjCountByCode(ids, n, counts, flags);
  }
};

using ClaimTest = int32_t (*)(const int32_t* counts, TileId id, TileId wildA, TileId wildB, int32_t flags);

// A peng or a gang: when the test allows the claim, the own tiles of the
// claimed code, at most `most` of them.
int32_t SameCodeOptions(ClaimTest test, int32_t most, const TileId* ids, int32_t n, TileId id, TileId wildA,
                        TileId wildB, int32_t flags, TileId* out) {
  const HandCounts hand(ids, n, out, flags);
  int32_t result = test(hand.counts, id, wildA, wildB, flags);
  // The cap keeps the copy within both the meld's share from the hand and the n entries of out.
  if (result) MjCollectSameCode(ids, n, id, out, n < most ? n : most, flags);
  return result;
}

}  // namespace

int32_t MjPengOptions(const TileId* ids, int32_t n, TileId id, TileId wildA, TileId wildB, int32_t flags,
                      TileId* out) {
  return SameCodeOptions(MjCanPeng, 2, ids, n, id, wildA, wildB, flags, out);
}

int32_t MjGangOptions(const TileId* ids, int32_t n, TileId id, TileId wildA, TileId wildB, int32_t flags,
                      TileId* out) {
  return SameCodeOptions(MjCanGang, 3, ids, n, id, wildA, wildB, flags, out);
}

namespace {

// The chi test of one pair against one claimed tile, with everything that
// depends on the claim and the rule word worked out once: the prepared
// counters of a pair are at most three (the two tiles and the claim), kept
// sparse. It follows the steps of MjCanChi exactly.
class PairChiTest {
 public:
  // Members are filled in dependency order: Prepared needs the zeroed and moved codes, so those
  // are set before the claim bit, and the windows need the final check_ code.
  PairChiTest(TileId id, TileId wildA, TileId wildB, int32_t flags) : flags_(flags) {
    claimed_ = MjTileCode(id, flags);
    // MjCanChi always prepares with claim set to 1, so here the claim-wild bit alone decides
    // whether wild tiles are zeroed.
    if ((flags & MJ_RULE_WILD) && !(flags & MJ_RULE_CLAIM_WILD)) {
      if (wildA >= 0) zeroA_ = MjTileCode(wildA, flags);
      if (wildB >= 0) zeroB_ = MjTileCode(wildB, flags);
    }
    if (flags & MJ_RULE_SUBSTITUTE) {
      TileCode sub = MjSubstituteFor(wildA, wildB, flags);
      TileCode codeA = MjIsValidTile(wildA) ? MjTileCode(wildA, flags) : 0;
      if (InCounts(sub) && InCounts(codeA) && sub != codeA) sub_ = sub, onto_ = codeA;
    }
    check_ = claimed_;
    if ((flags & MJ_RULE_SUBSTITUTE) && check_ == MjSubstituteFor(wildA, wildB, flags) && MjIsValidTile(wildA))
      check_ = MjTileCode(wildA, flags);
    if (MjHooks().isFlower(check_, wildA, wildB, flags)) kind_ = kNone;
    else if (!MjHooks().isHonour(check_, wildA, wildB, flags)) kind_ = kSequence;
    else kind_ = (flags & MJ_RULE_HONOUR_RUNS) ? kHonour : kNone;
    // The claimed tile goes through the same mapping as the pair's tiles; if its counter would be
    // zeroed, it contributes no bit.
    claimBit_ = Bit(Prepared(claimed_));
    if (kind_ == kSequence) {
      // The windows SequenceOver tries: ranks within 1-9 that hold the code.
      int32_t r = check_ % 10;
      for (int32_t low = r - 2; r >= 1 && r <= 9 && low <= r; ++low) {
        if (low < 1 || low + 2 > 9) continue;
        TileCode first = check_ - (r - low);
        // Bit gives 0 for a code outside the array, so a window reaching past it would need fewer
        // than three tiles. The array version reads such a counter as 0 and fails, so the window
        // is left out here.
        if (first < 1 || first + 2 >= kCodeCount) continue;
        // At most three starts are tried (r - 2 to r), which is why windows_ has three entries.
        windows_[windowCount_++] = Bit(first) | Bit(first + 1) | Bit(first + 2);
      }
    } else if (kind_ == kHonour) {
      TileCode first = 35, last = 37;
      if (check_ >= 31 && check_ <= 34) first = 31, last = 34;
      for (TileCode c = first; c <= last; ++c)
        if (c != check_) others_ |= Bit(c);
    }
  }

  // The code a tile's counter ends on once the counters are prepared (0:
  // the counter is zeroed or the tile is not counted).
  TileCode Prepared(TileCode c) const {
    if (!InCounts(c)) return 0;
    // Zeroing is tested before moving, as in MjPrepareChiCounts: a tile that is both wild and of
    // the substitute code is dropped, not moved.
    if (c == zeroA_ || c == zeroB_) return 0;
    return sub_ && c == sub_ ? onto_ : c;
  }
  // a, b: the pair's prepared codes. The three counters as a bit set of
  // codes, against the windows the run tests would try.
  bool Passes(TileCode a, TileCode b) const {
    if (kind_ == kNone) return false;
    // Equal codes merge into one bit, which suits tests that ask only whether a kind is present.
    // For claim 12, a pair of 11 and 13 fills window 11-13 and passes; 14 and 15 leave both 11-13
    // and 12-14 incomplete.
    uint64_t held = Bit(a) | Bit(b) | claimBit_;
    if (kind_ == kHonour) return __builtin_popcountll(held & others_) >= 2;
    for (int i = 0; i < windowCount_; ++i)
      if ((held & windows_[i]) == windows_[i]) return true;
    return false;
  }

 private:
  enum Kind { kNone, kSequence, kHonour };
  int32_t flags_;
  TileCode claimed_ = 0, check_ = 0;
  // -1 stands for no zeroed code; Prepared compares only codes above 0, so it cannot match.
  TileCode zeroA_ = -1, zeroB_ = -1;
  TileCode sub_ = 0, onto_ = 0;
  Kind kind_ = kNone;
  uint64_t claimBit_ = 0;
  uint64_t windows_[3] = {};
  int windowCount_ = 0;
  uint64_t others_ = 0;

  // The range check also keeps the shift below 64, the width of the set.
  static uint64_t Bit(TileCode c) { return c > 0 && c < kCodeCount ? uint64_t{1} << c : 0; }
};

}  // namespace

// Writes each passing pair as two neighbouring entries of out, in list order, and returns
// MjCanChi's answer for the whole hand. Copies of a kind are separate tiles, so they produce
// separate pairs.
int32_t MjChiOptions(const TileId* ids, int32_t n, TileId id, TileId wildA, TileId wildB, int32_t flags,
                     TileId* out) {
  const HandCounts hand(ids, n, out, flags);
  int32_t result = MjCanChi(hand.counts, id, wildA, wildB, flags);
  // A pair holds no more than the whole hand: when the hand makes no chi
  // (or the word or the claim refuses every chi), no pair does.
  if (!ids || !out || !result) return result;
  PairChiTest test(id, wildA, wildB, flags);
  // A hidden or otherwise invalid tile gets code 0, sets no bit and so cannot complete a run.
  auto codeOf = [flags, &test](TileId t) { return test.Prepared(MjIsValidTile(t) ? MjTileCode(t, flags) : 0); };
  // The listed entries and their codes, in list order.
  int32_t at[kTileListSize];
  // Codes are worked out once per tile, so the pair loop below runs on bits alone without calling
  // the hooks for every pair.
  TileCode code[kTileListSize];
  int32_t m = 0;
  bool fits = true;
  for (int32_t i = 0; i < n; ++i) {
    if (ids[i] < 0) continue;
    if (m == kTileListSize) {
      fits = false;
      break;
    }
    at[m] = i;
    code[m++] = codeOf(ids[i]);
  }
  if (!fits) {
    // More tiles than the table view's lists hold: every entry in place.
    int32_t written = 0;
    for (int32_t j = 0; j < n; ++j) {
      if (ids[j] < 0) continue;
      for (int32_t k = j + 1; k < n; ++k) {
        if (ids[k] < 0) continue;
        if (written + 2 > n) return result;
        if (!test.Passes(codeOf(ids[j]), codeOf(ids[k]))) continue;
        out[written++] = ids[j];
        out[written++] = ids[k];
      }
    }
    return result;
  }
  int32_t written = 0;
  for (int32_t j = 0; j < m; ++j) {
    for (int32_t k = j + 1; k < m; ++k) {
      // Pairs that no longer fit in out are dropped. With codes 11, 13, 13 and claim 12, n is 3:
      // the first pair fills two entries and the second would need a fourth, so the loop ends
      // there.
      if (written + 2 > n) return result;
      if (!test.Passes(code[j], code[k])) continue;
      out[written++] = ids[at[j]];
      out[written++] = ids[at[k]];
    }
  }
  return result;
}

int32_t MjAnGangOptions(const TileId* ids, int32_t n, TileId id, TileId wildA, TileId wildB, int32_t flags,
                        TileId* out) {
  const HandCounts hand(ids, n, out, flags);
  TileCode code = 0;
  int32_t result = MjFindAnGang(hand.counts, id, wildA, wildB, flags, code);
  // Collects all four tiles of the kind found; id plays no part in the search.
  if (result) MjCollectByCode(ids, n, code, out, n < 4 ? n : 4, flags);
  return result;
}

int32_t MjHandAnGangOptions(const TileId* ids, int32_t n, TileId wildA, TileId wildB, int32_t flags, TileId* out) {
  // There is no claimed tile, so -1 stands in its place.
  return MjAnGangOptions(ids, n, -1, wildA, wildB, flags, out);
}

int32_t MjTailWallIndex(int32_t tail, int32_t skipIndex, int32_t wallSize, int32_t& drawn, int32_t& skipped) {
  skipped = 0;
  if (wallSize <= 0) return -1;
  // The % operator keeps the sign of a negative index, so the size is added back: in a wall of 10,
  // position -2 becomes 8.
  auto wrap = [wallSize](int64_t index) {
    int64_t m = index % wallSize;
    return static_cast<int32_t>(m < 0 ? m + wallSize : m);
  };
  int64_t d = drawn;
  // Two tiles of a stack, then the stack before it.
  int64_t pos = static_cast<int64_t>(tail) - 2 + (d & 1) - 2 * (d >> 1);
  int32_t index = wrap(pos);
  // With tail 10, a wall of 20 and skipIndex 8, the first draw lands on 8, answers 9 instead and
  // leaves drawn at 2, so the next draw gives 6.
  if (index == skipIndex) {
    skipped = 1;
    drawn = static_cast<int32_t>(static_cast<uint32_t>(drawn) + 1u);
    // The turned-up tile may be the last of the wall: the next is the first.
    index = wrap(static_cast<int64_t>(index) + 1);
  }
  // Adding as unsigned avoids signed overflow. The caller must keep drawn between calls, since it
  // is the only record of how far the tail has been used.
  drawn = static_cast<int32_t>(static_cast<uint32_t>(drawn) + 1u);
  return index;
}
