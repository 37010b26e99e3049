// The one seat arithmetic: its answers at the edges (no own chair yet, an
// own chair or a player count the table cannot have, chairs and views that
// do not exist), and the table view answering exactly as the game
// information's seat ring for every chair and view.
#include "mahjong/mj_seats.h"

#include <gtest/gtest.h>

#include "tests/mahjong/mj_table_fixture.h"

namespace {

using SeatQuery = int (MjSeats::*)(int) const;
struct EdgeCase {
  const char* what;
  int count, own;
  SeatQuery query;
  int asked, answer;
};
const EdgeCase kEdges[] = {
    // Views are seen from the own seat: without one there are none.
    {"own chair unknown", 4, -1, &MjSeats::ChairToView, 0, -1},
    {"own chair unknown", 4, -1, &MjSeats::ChairToView, 1, -1},
    {"own chair unknown", 4, -1, &MjSeats::ChairToView, 2, -1},
    {"own chair unknown", 4, -1, &MjSeats::ViewToChair, 0, -1},
    {"own chair unknown", 4, -1, &MjSeats::ViewToChair, 1, -1},
    {"own chair unknown", 4, -1, &MjSeats::ViewToChair, 2, -1},
    {"own chair unknown", 4, -1, &MjSeats::ViewToChair, 3, -1},
    {"own chair beyond three seats", 3, 3, &MjSeats::ChairToView, 3, -1},
    {"own chair beyond three seats", 3, 3, &MjSeats::ViewToChair, 0, -1},
    {"no seats yet", 0, 1, &MjSeats::ChairToView, 1, -1},
    {"no seats yet", 0, 1, &MjSeats::ViewToChair, 3, -1},
    {"no seats yet", 0, 1, &MjSeats::NextChair, 1, -1},
    {"no seats yet", 0, 1, &MjSeats::PrevChair, 1, -1},
    {"five seats", 5, 1, &MjSeats::ChairToView, 1, -1},
    // Chairs and views that do not exist have no neighbours.
    {"chair outside the table", 4, 1, &MjSeats::NextChair, 4, -1},
    {"chair outside the table", 4, 1, &MjSeats::PrevChair, -1, -1},
    {"chair outside the table", 3, 1, &MjSeats::NextChair, 3, -1},
    {"chair outside the table", 4, 1, &MjSeats::OppositeChair, 4, -1},
    {"view outside the table", 4, 1, &MjSeats::NextView, -1, -1},
    {"view outside the table", 4, 1, &MjSeats::PrevView, 4, -1},
    {"view outside the table", 4, 1, &MjSeats::OppositeView, 7, -1},
    // The edges that stay: the last chair wraps, and the opposite chair of
    // 1 among three is 3, a chair nobody sits at, at view 1.
    {"last chair", 4, 1, &MjSeats::NextChair, 3, 0},
    {"first chair", 3, 1, &MjSeats::PrevChair, 0, 2},
    {"three seats", 3, 1, &MjSeats::OppositeChair, 1, 3},
    {"three seats", 3, 1, &MjSeats::ChairToView, 3, 1},
    {"last view", 4, 1, &MjSeats::NextView, 3, 0},
};

TEST(MjSeats, AnswersAtTheEdges) {
  for (const EdgeCase& c : kEdges) {
    const MjSeats seats{c.own, c.count};
    EXPECT_EQ((seats.*c.query)(c.asked), c.answer) << c.what << ": " << c.count << " seats, own chair " << c.own
                                                    << ", asked " << c.asked;
  }
}

TEST(MjSeats, ViewPairsLeaveTheOutputsWithoutAnAnswer) {
  const MjSeats four{1, 4}, three{1, 3}, none{1, 0};
  int a = 8, b = 9;
  four.GetSideViews(3, a, b);  // the own view has no sides
  EXPECT_EQ(a, 8);
  EXPECT_EQ(b, 9);
  four.GetNeighbourViews(-1, a, b);
  EXPECT_EQ(a, 8);
  EXPECT_EQ(b, 9);
  three.GetSideViews(0, a, b);  // (2, 1) keeps its order: its first view is 2
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  none.GetNeighbourViews(0, a, b);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, -1);
}

// The table view and the game information answer every seat question alike,
// for each own chair the application may give (-1 before it is known).
class TableSeats : public mjtest::TableFixture, public ::testing::WithParamInterface<int> {};

TEST_P(TableSeats, TheTableAnswersAsTheSeatRing) {
  app.chairCount = GetParam();
  Start(1024, 768);
  info.playerCount = GetParam();
  for (int own = -1; own <= 4; ++own) {
    app.chair = own;
    for (int x = -2; x <= 5; ++x) {
      SCOPED_TRACE(::testing::Message() << GetParam() << " seats, own chair " << own << ", asked " << x);
      EXPECT_EQ(table.ChairToView(x), info.ChairToView(x));
      EXPECT_EQ(table.ViewToChair(x), info.ViewToChair(x));
      EXPECT_EQ(table.NextView(x), info.NextView(x));
      EXPECT_EQ(table.PrevView(x), info.PrevView(x));
      EXPECT_EQ(table.OppositeView(x), info.OppositeView(x));
      EXPECT_EQ(table.NextChair(x), info.NextChair(x));
      EXPECT_EQ(table.PrevChair(x), info.PrevChair(x));
      EXPECT_EQ(table.OppositeChair(x), info.OppositeChair(x));
      int a1 = 7, b1 = 7, a2 = 7, b2 = 7;
      table.GetSideViews(x, a1, b1);
      info.GetSideViews(x, a2, b2);
      EXPECT_EQ(a1, a2);
      EXPECT_EQ(b1, b2);
      a1 = b1 = a2 = b2 = 7;
      table.GetNeighbourViews(x, a1, b1);
      info.GetNeighbourViews(x, a2, b2);
      EXPECT_EQ(a1, a2);
      EXPECT_EQ(b1, b2);
    }
  }
  // Without an own chair no board stands at a view.
  app.chair = -1;
  for (int chair = 0; chair < GetParam(); ++chair) EXPECT_EQ(table.ChairToView(chair), -1) << chair;
}

// A table made before the own chair is known (the replay viewer learns it
// from its file) still has a board at every seated view.
TEST_P(TableSeats, BoardsStandAtEverySeatedViewBeforeTheOwnChairIsKnown) {
  app.chairCount = GetParam();
  app.chair = -1;
  Start(1024, 768);
  for (int view = 0; view < 4; ++view) {
    const bool seated = GetParam() == 4 || view != 1;
    ASSERT_EQ(table.GetBoard(view) != nullptr, seated) << view;
    if (seated) {
      EXPECT_EQ(table.GetBoard(view)->view, view);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, TableSeats, ::testing::Values(3, 4));

}  // namespace
