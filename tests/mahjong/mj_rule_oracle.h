#pragma once
// A brute-force model of the claim rules, written from the rules rather than
// from the count arrays: each tile is decoded from a table of the whole set,
// and a chi is looked for by trying every pair of hand tiles against the
// claimed one. The cross-check and the benchmark compare the functions with it.
#include <array>
#include <cstdint>
#include <vector>

namespace mjoracle {

struct Face {
  int suit = -1;  // 0-2 numbered, 3 honours, 4 flowers, -1 none
  int rank = 0;
  bool valid() const { return suit >= 0; }
  bool operator==(const Face& o) const { return suit == o.suit && rank == o.rank; }
};

// The whole set, built by enumerating suits, copies and ranks.
inline const std::array<Face, 152>& FaceTable() {
  static const std::array<Face, 152> table = [] {
    std::array<Face, 152> t{};
    for (int s = 0; s < 3; ++s)
      for (int copy = 0; copy < 4; ++copy)
        for (int r = 1; r <= 9; ++r) t[s * 36 + copy * 9 + (r - 1)] = {s, r};
    for (int copy = 0; copy < 4; ++copy)
      for (int r = 1; r <= 7; ++r) t[108 + copy * 7 + (r - 1)] = {3, r};
    for (int r = 1; r <= 16; ++r) t[135 + r] = {4, r};
    return t;
  }();
  return table;
}

inline Face FaceOf(int id) { return id >= 0 && id < 152 ? FaceTable()[id] : Face{}; }

struct Rules {
  int wildA = -1, wildB = -1;
  int flags = 0;
  bool wildOn() const { return flags & 0x1; }
  bool substitute() const { return flags & 0x4; }
  bool claimWild() const { return flags & 0x8; }
  bool honourRuns() const { return flags & 0x20; }
  bool noChi() const { return flags & 0x100; }
  bool inconsistent() const {
    return (substitute() && !wildOn()) || (claimWild() && !wildOn()) || (honourRuns() && substitute());
  }
  bool isWild(Face f) const {
    if (!wildOn() || wildA == -1 || !f.valid()) return false;
    return (FaceOf(wildA).valid() && FaceOf(wildA) == f) || (FaceOf(wildB).valid() && FaceOf(wildB) == f);
  }
  // A discarded wild tile may not be claimed.
  bool refusesClaim(int claim) const { return wildOn() && !claimWild() && isWild(FaceOf(claim)); }
  // The faces of the two named wild tiles, whatever the other one is: the
  // chi test takes them out of the hand when wild tiles may not be claimed.
  bool namedWildFace(Face f) const {
    return (FaceOf(wildA).valid() && FaceOf(wildA) == f) || (FaceOf(wildB).valid() && FaceOf(wildB) == f);
  }
  // The face a hand tile plays as in a chi; invalid when it does not play.
  Face chiFace(Face f) const {
    if (!f.valid()) return {};
    if (wildOn() && !claimWild() && namedWildFace(f)) return {};  // wild faces out of the chi
    Face a = FaceOf(wildA);
    if (substitute() && a.valid() && f == Face{3, 7} && !(a == Face{3, 7})) return a;
    return f;
  }
  // A claimed tile of a named wild face that is not wild itself (wild B
  // named without a wild A) is taken out with the wild faces: it cannot
  // complete a run of its suit (an honour run is made of the other faces).
  bool claimTakenOut(int claim) const { return wildOn() && !claimWild() && namedWildFace(FaceOf(claim)); }
  // The face the claimed tile plays as.
  Face claimFace(int claim) const {
    Face f = FaceOf(claim);
    Face a = FaceOf(wildA);
    if (substitute() && a.valid() && f == Face{3, 7}) return a;
    return f;
  }
};

inline bool IsRun(Face c, Face x, Face y, const Rules& rules) {
  if (!c.valid() || !x.valid() || !y.valid()) return false;
  if (c.suit != x.suit || c.suit != y.suit) return false;
  if (c.rank == x.rank || c.rank == y.rank || x.rank == y.rank) return false;
  if (c.suit <= 2) {
    int lo = std::min({c.rank, x.rank, y.rank}), hi = std::max({c.rank, x.rank, y.rank});
    return hi - lo == 2;
  }
  if (c.suit == 3 && rules.honourRuns()) {
    bool windC = c.rank <= 4, windX = x.rank <= 4, windY = y.rank <= 4;
    return windC == windX && windC == windY;  // three winds, or the three dragons
  }
  return false;  // flowers never
}

inline int Peng(const std::vector<int>& hand, int claim, const Rules& rules) {
  if (rules.refusesClaim(claim) || !FaceOf(claim).valid()) return 0;
  int same = 0;
  for (int id : hand) same += FaceOf(id).valid() && FaceOf(id) == FaceOf(claim);
  return same >= 2 ? 1 : 0;
}

inline int Gang(const std::vector<int>& hand, int claim, const Rules& rules) {
  if (rules.refusesClaim(claim) || !FaceOf(claim).valid()) return 0;
  int same = 0;
  for (int id : hand) same += FaceOf(id).valid() && FaceOf(id) == FaceOf(claim);
  return same >= 3 ? 2 : 0;
}

inline bool PairChis(int a, int b, int claim, const Rules& rules) {
  if (rules.noChi() || rules.inconsistent() || rules.refusesClaim(claim) || !FaceOf(claim).valid()) return false;
  Face c = rules.claimFace(claim);
  if (c.suit <= 2 && rules.claimTakenOut(claim)) return false;
  return IsRun(c, rules.chiFace(FaceOf(a)), rules.chiFace(FaceOf(b)), rules);
}

// The pairs in list order, at most n / 2 of them, as MjChiOptions lists them.
inline std::vector<int> ChiOptions(const std::vector<int>& hand, int claim, const Rules& rules) {
  std::vector<int> out;
  size_t n = hand.size();
  for (size_t j = 0; j < n; ++j) {
    if (hand[j] < 0) continue;
    for (size_t k = j + 1; k < n; ++k) {
      if (hand[k] < 0) continue;
      if (out.size() + 2 > n) return out;
      if (PairChis(hand[j], hand[k], claim, rules)) {
        out.push_back(hand[j]);
        out.push_back(hand[k]);
      }
    }
  }
  return out;
}

inline int Chi(const std::vector<int>& hand, int claim, const Rules& rules) {
  for (size_t j = 0; j < hand.size(); ++j)
    for (size_t k = j + 1; k < hand.size(); ++k)
      if (hand[j] >= 0 && hand[k] >= 0 && PairChis(hand[j], hand[k], claim, rules)) return 4;
  return 0;
}

// The lowest code held exactly four times (0 for none).
inline int AnGangCode(const std::vector<int>& hand, const Rules& rules) {
  int best = 0;
  for (int id : hand) {
    Face f = FaceOf(id);
    if (!f.valid()) continue;
    int held = 0;
    for (int other : hand) held += FaceOf(other).valid() && FaceOf(other) == f;
    if (held != 4) continue;
    if (rules.wildOn() && !rules.claimWild() && rules.isWild(f)) continue;
    int code = f.suit * 10 + f.rank;
    if (best == 0 || code < best) best = code;
  }
  return best;
}

}  // namespace mjoracle
