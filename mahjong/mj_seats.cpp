/*
 * Converts between chair numbers and screen positions by modular arithmetic on the own chair and
 * the player count. Nothing is cached, so a change of either counts from the next call. Chair
 * steps wrap at the player count, while opposite seats and view steps wrap at four, which is why
 * three players need special cases.
 */
#include "mahjong/mj_seats.h"

#include <utility>

#include "mahjong/mj_game_info.h"

namespace {

bool IsView(int view) { return view >= 0 && view < 4; }

}  // namespace

bool MjSeats::Known() const { return count >= 1 && count <= kMjMaxChairs && own >= 0 && own < count; }

int MjSeats::NextChair(int chair) const {
  if (count < 1 || count > kMjMaxChairs || chair < 0 || chair >= count) return -1;
  return (chair + 1) % count;
}

int MjSeats::PrevChair(int chair) const {
  if (count < 1 || count > kMjMaxChairs || chair < 0 || chair >= count) return -1;
  // Adding count first keeps the dividend from going negative: chair 0 of 4 gives (4 + 0 - 1) % 4
  // = 3.
  return (count + chair - 1) % count;
}

int MjSeats::OppositeChair(int chair) const {
  return chair >= 0 && chair < kMjMaxChairs ? (chair + 2) % kMjMaxChairs : -1;
}

int MjSeats::OppositeView(int view) const { return IsView(view) ? (view + 2) % 4 : -1; }

// The order of the tests decides where seats coincide: with two players and own chair 0, chair 1
// is both next and previous, and gets view 0.
int MjSeats::ChairToView(int chair) const {
  if (!Known() || chair < 0 || chair >= kMjMaxChairs) return -1;
  if (chair == own) return kViewOwn;
  if (chair == NextChair(own)) return kViewNext;
  if (chair == PrevChair(own)) return kViewPrevious;
  if (chair == OppositeChair(own)) return kViewOpposite;
  return -1;
}

// Not a strict inverse of ChairToView: with three players and own chair 0, views 1 and 2 both give
// chair 2, while chair 2 gives view 2.
int MjSeats::ViewToChair(int view) const {
  if (!Known()) return -1;
  switch (view) {
    case kViewOwn:
      return own;
    case kViewNext:
      return NextChair(own);
    case kViewOpposite:
      return OppositeChair(own);
    case kViewPrevious:
      return PrevChair(own);
    default:
      return -1;
  }
}

int MjSeats::NextView(int view) const {
  if (!IsView(view)) return -1;
  if (count == 3 && view == kViewNext) return kViewPrevious;
  return (view + 1) % 4;
}

int MjSeats::PrevView(int view) const {
  if (!IsView(view)) return -1;
  if (count == 3 && view == kViewPrevious) return kViewNext;
  // Adding 3 is one step back modulo 4, so view 0 gives 3 without a negative dividend.
  return (view + 3) % 4;
}

void MjSeats::GetNeighbourViews(int view, int& first, int& second) const {
  if (count == 4) {
    // The pair is in ascending order, not in order of play: view 0 gives 1 and 3, view 3 gives 0
    // and 2.
    if (view == 0 || view == 2) first = 1, second = 3;
    if (view == 1 || view == 3) first = 0, second = 2;
  } else if (count == 3) {
    if (view == 0) first = 2, second = 3;
    if (view == 1 || view == 3) first = 0, second = 2;
    if (view == 2) first = 0, second = 3;
  } else {
    first = second = -1;
  }
}

void MjSeats::GetSideViews(int view, int& first, int& second) const {
  if (view == 0) first = 2, second = 1;
  if (view == 1) first = 0, second = 2;
  if (view == 2) first = 0, second = 1;
  if (count == 3 && first == 1) std::swap(first, second);
}
