#pragma once
// The seat arithmetic of a table. Chairs are the server's seat numbers, 0 to
// the player count - 1; view positions are where a seat is drawn on this
// client's screen, seen from the own chair: 3 the own seat at the bottom, 0
// the next chair, 1 the opposite chair, 2 the previous chair. Play passes
// from a chair to the previous chair number, so view position 0 acts just
// before the own seat.
//
// A view is a place seen from the own seat: while the own chair is not
// known (-1) or not at the table, or the player count is not one a table
// has (1 to 4), no chair has a view and no view has a chair (-1). Asked
// about a chair or a view that does not exist, every answer is -1.
//
// The game information's seat ring and the table view both answer through
// this one arithmetic.
struct MjSeats {
  enum : int { kViewNext = 0, kViewOpposite = 1, kViewPrevious = 2, kViewOwn = 3 };

  int own = -1;   // the own chair (for a spectator the watched one)
  int count = 0;  // players at the table

  // The own chair sits at a table of a known size.
  bool Known() const;
  int NextChair(int chair) const;
  int PrevChair(int chair) const;
  // (chair + 2) mod 4, for three players too: the opposite chair of 1 among
  // three is 3, a chair nobody sits at.
  int OppositeChair(int chair) const;
  int OppositeView(int view) const;
  // 3 for the own chair, then 0 for the next chair, 2 for the previous one
  // and 1 for the opposite one (with three players the previous chair is
  // tested first, so view 1 stays empty).
  int ChairToView(int chair) const;
  int ViewToChair(int view) const;
  // With three players view 0 is followed by 2, and 2 preceded by 0.
  int NextView(int view) const;
  int PrevView(int view) const;
  // The two other views beside a view; outputs left as they were for a view
  // without an answer, (-1, -1) for a player count other than 3 or 4.
  void GetNeighbourViews(int view, int& first, int& second) const;
  // The other seats whose claims a discard of the view may meet; outputs
  // left as they were for the own view. With three players a first output
  // of 1 (nobody sits there) is exchanged with the second.
  void GetSideViews(int view, int& first, int& second) const;
};
