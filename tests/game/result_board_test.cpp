// The result board on the headless screen with the generated skin, from a
// 211080 body whose every field is distinct: the typed record read from it,
// the score rows (names, gang and wild-tile fans, points, silver and its
// second amount, "胡" / "自摸" / "点炮"), the fan list (a fan at position 3
// shows no value, missing names stay empty), the header of the winner or,
// for a drawn round, of the own chair, a winning chair outside 0-3, a click
// on a row switching the shown chair, the countdown on the engine's clock
// (15 to 0, then the table told; stopped when hidden or destroyed) and the
// close button; screenshots of a win, a self-drawn win and a drawn round.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/widgets/button.h"
#include "game/game_scene.h"
#include "game/mj_game.h"
#include "game/result_board.h"
#include "game/game_records.h"
#include "tests/engine_widgets/widget_test_support.h"
#include "tests/mahjong/mj_table_fixture.h"

namespace {

void Put(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

// The round result's words as the server writes them: the game-end record,
// then a player result record of 240 bytes per chair.
namespace game_end {
constexpr size_t kSize = 2232;
constexpr size_t kFlags = 0, kRoundNumber = 12, kPoints = 160, kSilver = 192, kSilver2 = 224, kNextDeposit = 416;
constexpr size_t kWinMarks = 500, kHuCounts = 516, kDiscarder = 532, kWinner = 536, kWinningTile = 540;
constexpr size_t kHasWinner = 556, kFanNames = 1680;
}  // namespace game_end
namespace player_result {
constexpr size_t kSize = 240;
constexpr size_t kFanValues = 12, kTotalFans = 204, kGangFans = 208, kWildFans = 216;
}  // namespace player_result

size_t PlayerAt(int chair, size_t offset) { return game_end::kSize + player_result::kSize * chair + offset; }

// The fan names (GBK): "平胡|自摸|杠开|清一色|飞精|精吊" and nothing after
// position 5, so that position 7 has no name.
const char kFanNames[] =
    "\xC6\xBD\xBA\xFA|\xD7\xD4\xC3\xFE|\xB8\xDC\xBF\xAA|\xC7\xE5\xD2\xBB\xC9\xAB|\xB7\xC9\xBE\xAB|\xBE\xAB\xB5\xF5";

enum class Kind { kWin, kSelfDrawn, kDrawn };

// A round result with every field distinct. A win: chair 0 wins on chair
// 2's discard; self-drawn: chair 3 wins by itself; drawn: nobody wins.
std::vector<uint8_t> ResultBody(Kind kind) {
  std::vector<uint8_t> b(RoundResult::kBodySize, 0);
  const int winner = kind == Kind::kSelfDrawn ? 3 : 0;
  Put(b, game_end::kFlags, kind == Kind::kDrawn ? 0x2 : kind == Kind::kSelfDrawn ? 0x2000000 : 0);
  Put(b, game_end::kRoundNumber, 7);
  Put(b, game_end::kNextDeposit, 1200);
  const int32_t points[4] = {31, -11, -16, -4}, silver[4] = {301, -101, -151, -49}, silver2[4] = {5, 0, -20, 0};
  for (int c = 0; c < 4; ++c) {
    Put(b, game_end::kPoints + 4 * c, points[c]);
    Put(b, game_end::kSilver + 4 * c, silver[c]);
    Put(b, game_end::kSilver2 + 4 * c, silver2[c]);
    Put(b, PlayerAt(c, player_result::kGangFans), 10 + c);
    Put(b, PlayerAt(c, player_result::kWildFans), 20 + c);
  }
  Put(b, game_end::kDiscarder, kind == Kind::kWin ? 2 : -1);
  Put(b, game_end::kWinner, kind == Kind::kDrawn ? 0 : winner);
  Put(b, game_end::kWinningTile, 40);
  Put(b, game_end::kHasWinner, kind == Kind::kDrawn ? 0 : 1);
  if (kind != Kind::kDrawn) {
    Put(b, game_end::kWinMarks + 4 * winner, 1);
    Put(b, game_end::kHuCounts + 4 * winner, 2);
  }
  std::memcpy(b.data() + game_end::kFanNames, kFanNames, sizeof kFanNames);
  // The winner's fans: 2 at 0, -3 at 1, 4 at 3 (no value shown), 1 at 7
  // (no name); 8 in all. Chair 2 scored 6 at 4; chair 1 none.
  const std::pair<int, int32_t> fans[] = {{0, 2}, {1, -3}, {3, 4}, {7, 1}};
  for (auto [i, v] : fans) Put(b, PlayerAt(winner, player_result::kFanValues + 4 * i), v);
  Put(b, PlayerAt(winner, player_result::kTotalFans), 8);
  Put(b, PlayerAt(2, player_result::kFanValues + 4 * 4), 6);
  Put(b, PlayerAt(2, player_result::kTotalFans), 6);
  return b;
}

RoundResult Read(const std::vector<uint8_t>& body) {
  RoundResult r;
  EXPECT_TRUE(ReadRoundResult(body.data(), body.size(), r));
  return r;
}

TEST(RoundResultRecord, EveryFieldIsReadByName) {
  const RoundResult r = Read(ResultBody(Kind::kWin));
  const GameEndRecord& e = r.end;
  EXPECT_EQ(e.roundNumber, 7);
  EXPECT_EQ(e.nextDeposit, 1200);
  EXPECT_EQ(e.discarder, 2);
  EXPECT_EQ(e.winner, 0);
  EXPECT_EQ(e.winningTile, 40);
  EXPECT_TRUE(e.HasWinner());
  EXPECT_EQ(e.points[0], 31);
  EXPECT_EQ(e.silver[3], -49);
  EXPECT_EQ(e.silver2[2], -20);
  EXPECT_EQ(e.SilverTotal(2), -171);
  EXPECT_EQ(e.winMarks[0], 1);
  EXPECT_EQ(e.HuCount(0), 2);
  EXPECT_EQ(e.winMarks[1], 0);
  EXPECT_EQ(r.Player(3).gangFans, 13);
  EXPECT_EQ(r.Player(1).wildFans, 21);
  EXPECT_EQ(r.Player(0).totalFans, 8);
  EXPECT_EQ(r.Player(0).FanValue(1), -3);
  EXPECT_EQ(r.Player(0).FanValue(47), 0);
  EXPECT_EQ(r.Player(2).FanValue(4), 6);
  const std::vector<std::string> names = e.FanNames();
  ASSERT_EQ(names.size(), 48u);
  EXPECT_EQ(names[3], "\xC7\xE5\xD2\xBB\xC9\xAB");
  EXPECT_EQ(names[6], "");
  // The frame's part, read from the same first bytes: the points and the
  // silver change are its third and fourth rows.
  EXPECT_EQ(r.platform.third[0], 31);
  EXPECT_EQ(r.platform.fourth[3], -49);
  EXPECT_EQ(r.platform.fourth[4], 0);
  // Written back through the same layouts, the record gives the body again.
  const std::vector<uint8_t> body = ResultBody(Kind::kWin);
  std::vector<uint8_t> written = table_layout::Write(r.platform);
  mj_layout::kGameEndRecord.WriteInto(written, e);
  game_layout::kPlayerResults.Write(written, {r.players.begin(), r.players.end()});
  EXPECT_EQ(written, body);
  // A body shorter than the records, or whose frame's part counts more
  // players than its rows hold, is refused; the record stays.
  RoundResult kept;
  kept.end.roundNumber = 99;
  EXPECT_FALSE(ReadRoundResult(body.data(), body.size() - 1, kept));
  EXPECT_EQ(kept.end.roundNumber, 99);
  EXPECT_FALSE(ReadRoundResult(nullptr, 0, kept));
  std::vector<uint8_t> nine = body;
  Put(nine, 8, 9);
  EXPECT_FALSE(ReadRoundResult(nine.data(), nine.size(), kept));
  EXPECT_EQ(kept.end.roundNumber, 99);
}

TEST(RoundResultRecord, TheSilverTotalStopsAtTheIntRange) {
  GameEndRecord e;
  e.silver[0] = INT32_MAX;
  e.silver2[0] = 10;
  EXPECT_EQ(e.SilverTotal(0), INT32_MAX);
  e.silver[1] = INT32_MIN;
  e.silver2[1] = -10;
  EXPECT_EQ(e.SilverTotal(1), INT32_MIN);
  EXPECT_EQ(e.SilverTotal(4), 0);
}

// The table view hears what the board sends it.
class ResultTable : public MjGame {
 public:
  using MjGame::MjGame;
  int OnEvent(const EventRecord& record) override {
    if (record.messageId == MJ_EV_RESULT_CLOSED) ++closed;
    return MjGame::OnEvent(record);
  }
  int closed = 0;
};

class ResultBoardTest : public mjtest::EngineFixture {
 protected:
  // The game's root view at 1024 x 768 with the table; the own chair is 1.
  void Open() {
    StartEngine(1024, 768);
    const char* names[4] = {"east", "own", "west", "north"};
    for (int c = 0; c < 4; ++c) {
      PLAYER_RECORD* seat = game.Records().MutableSeat(c);
      seat->userId = game.seatUsers[c];
      seat->characterId = c == 0 ? 1 : 0;
      std::strncpy(seat->nickname, names[c], sizeof seat->nickname - 1);
    }
    // Character 1's picture, as the hall's folder holds it.
    scene->AddResourceFile((testenv::GeneratedHallRoot() + "/Share/Image/Character/1/48x48.png").c_str(),
                           "Character1Type2");
    root = new GameScene();
    root->SetTableMaker([this] { return &view; });
    scene->AddObject(root);
    root->SetRect(IntRect{0, 0, 1024, 768});
    view.OnLayout();
    board = view.GetResultBoard();
    ASSERT_NE(board, nullptr);
  }
  void Show(Kind kind) { board->ShowResult(Read(ResultBody(kind))); }
  ResultListRow* FanRow(int i) const {
    return dynamic_cast<ResultListRow*>(board->GetFanList()->FindObject(
        static_cast<int32_t>(board->GetFanList()->NodeByIndex(i)->code)));
  }
  void PressRow(ListRow* row) { widgettest::Fire(row->GetBackground(), EV_LBUTTON_DOWN, InputData{}); }
  // The shown pixel of an image frame's middle, at its place on a canvas.
  void ExpectImageAt(const CanvasObject* canvas, int x, int y, const char* image) {
    ImageInfo info;
    view.FindImage(info, image, 0);
    ASSERT_NE(info.frame, nullptr) << image;
    EXPECT_TRUE(Near(ScreenPixel(canvas->GetLeft() + x + info.width / 2, canvas->GetTop() + y + info.height / 2),
                     ImagePixel(info, info.width / 2, info.height / 2)))
        << image;
  }

  mjtest::FakeMjApp game;
  mjtest::RecordInfo gameInfo{&game};
  ResultTable& view = *new ResultTable(&game, &gameInfo);
  GameScene* root = nullptr;
  GameResult* board = nullptr;
};

TEST_F(ResultBoardTest, MadeHiddenWithItsPartsInPlace) {
  Open();
  EXPECT_FALSE(board->IsVisible());
  EXPECT_EQ(view.FindObjectByName("GameResult"), board);
  EXPECT_DOUBLE_EQ(board->GetDepth(), GameResult::kDepth);
  const CanvasObject* bg = board->GetBackground();
  const double L = bg->GetLeft(), T = bg->GetTop(), B = bg->GetBottom(), R = bg->GetRight(), X = bg->GetX();
  EXPECT_DOUBLE_EQ(board->GetHeader()->GetX(), L + 164);
  EXPECT_DOUBLE_EQ(board->GetHeader()->GetY(), T + 136);
  EXPECT_DOUBLE_EQ(board->GetFanPanel()->GetX(), L + 458);
  EXPECT_DOUBLE_EQ(board->GetFanList()->GetX(), L + 458);
  EXPECT_DOUBLE_EQ(board->GetFanList()->GetHeight(), 56);
  EXPECT_DOUBLE_EQ(board->GetScoreTitle()->GetX(), X - 7);
  EXPECT_DOUBLE_EQ(board->GetScoreTitle()->GetY(), T + 208);
  EXPECT_DOUBLE_EQ(board->GetScoreList()->GetY(), T + 277);
  EXPECT_DOUBLE_EQ(board->GetDepositCanvas()->GetX(), L + 100);
  EXPECT_DOUBLE_EQ(board->GetDepositCanvas()->GetY(), T + 370);
  EXPECT_DOUBLE_EQ(board->GetCloseButton()->GetX(), X);
  EXPECT_DOUBLE_EQ(board->GetCloseButton()->GetY(), B - 36);
  EXPECT_DOUBLE_EQ(board->GetCountdownText()->GetX(), R - 230);
  EXPECT_DOUBLE_EQ(board->GetCountdownText()->GetY(), B - 35);
  EXPECT_GT(board->GetHeader()->GetDepth(), bg->GetDepth());
  EXPECT_EQ(board->GetScoreList()->GetRowCount(), 4);
  EXPECT_TRUE(watch->Complete());
}

TEST_F(ResultBoardTest, AWinShowsTheWinnersFansAndEveryChairsScore) {
  Open();
  Show(Kind::kWin);
  EXPECT_TRUE(board->IsVisible());
  EXPECT_EQ(board->GetShownChair(), 0);
  struct Expected {
    const char* name;
    int32_t gang, wild, points, silver;
    const char* status;
  };
  const Expected rows[4] = {{"east", 10, 20, 31, 306, "\xBA\xFA"},
                            {"own", 11, 21, -11, -101, ""},
                            {"west", 12, 22, -16, -171, "\xB5\xE3\xC5\xDA"},
                            {"north", 13, 23, -4, -49, ""}};
  for (int c = 0; c < 4; ++c) {
    const ResultRowData& d = board->GetScoreRow(c)->GetRowData();
    EXPECT_EQ(d.seatName, rows[c].name) << c;
    EXPECT_EQ(d.gangFans, rows[c].gang) << c;
    EXPECT_EQ(d.wildFans, rows[c].wild) << c;
    EXPECT_EQ(d.points, rows[c].points) << c;
    EXPECT_EQ(d.silver, rows[c].silver) << c;
    EXPECT_EQ(d.status, rows[c].status) << c;
  }
  // The winner's row is lit as if hovered; the others keep their stripes.
  EXPECT_EQ(board->GetScoreRow(0)->GetFrame(), 2);
  EXPECT_EQ(board->GetScoreRow(1)->GetFrame(), 1);
  EXPECT_EQ(board->GetScoreRow(2)->GetFrame(), 0);
  // One fan row per scored fan: position 3 without its value, position 7
  // without a name.
  ASSERT_EQ(board->GetFanList()->GetRowCount(), 4);
  const std::pair<std::string, std::string> fans[4] = {{"\xC6\xBD\xBA\xFA", "2\xB7\xAC"},
                                                       {"\xD7\xD4\xC3\xFE", "x3\xB7\xAC"},
                                                       {"\xC7\xE5\xD2\xBB\xC9\xAB", ""},
                                                       {"", "1\xB7\xAC"}};
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(FanRow(i), nullptr);
    EXPECT_EQ(FanRow(i)->GetRowData().fanName, fans[i].first) << i;
    EXPECT_EQ(FanRow(i)->GetRowData().fanValue, fans[i].second) << i;
  }
  Step();
  ASSERT_TRUE(screen->SaveScreen("result_board_win_1024x768.png"));
  // The header: the winner's picture, the split line and the win icon.
  ExpectImageAt(board->GetHeader(), 10, 10, "Character1Type2");
  ImageInfo hu;
  view.FindImage(hu, "icon_hu", 0);
  ExpectImageAt(board->GetHeader(), 256 - 12 - hu.width, (108 - hu.height) / 2, "icon_hu");
  ExpectImageAt(board->GetDepositCanvas(), 10, 5, "nextbout_deposit");
  EXPECT_TRUE(watch->Complete());
}

TEST_F(ResultBoardTest, ASelfDrawnWinMarksTheWinnerAlone) {
  Open();
  Show(Kind::kSelfDrawn);
  EXPECT_EQ(board->GetShownChair(), 3);
  for (int c = 0; c < 4; ++c)
    EXPECT_EQ(board->GetScoreRow(c)->GetRowData().status, c == 3 ? "\xD7\xD4\xC3\xFE" : "") << c;
  EXPECT_EQ(board->GetScoreRow(3)->GetFrame(), 2);
  EXPECT_EQ(board->GetFanList()->GetRowCount(), 4);
  Step();
  ASSERT_TRUE(screen->SaveScreen("result_board_self_drawn_1024x768.png"));
  ExpectImageAt(board->GetHeader(), 256 - 12 - 64, (108 - 64) / 2, "icon_hu");
}

TEST_F(ResultBoardTest, ADrawnRoundShowsTheOwnChairWithTheDrawIcon) {
  Open();
  Show(Kind::kDrawn);
  EXPECT_EQ(board->GetShownChair(), 1);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(board->GetScoreRow(c)->GetRowData().status, "") << c;
  EXPECT_EQ(board->GetScoreRow(1)->GetFrame(), 2) << "the own row is lit";
  EXPECT_EQ(board->GetScoreRow(0)->GetFrame(), 0);
  EXPECT_EQ(board->GetFanList()->GetRowCount(), 0) << "the own chair scored no fans";
  Step();
  ASSERT_TRUE(screen->SaveScreen("result_board_drawn_1024x768.png"));
  ExpectImageAt(board->GetHeader(), 256 - 12 - 64, (108 - 64) / 2, "icon_standoff");
}

TEST_F(ResultBoardTest, AWinningChairOutsideTheTableShowsTheOwnChair) {
  Open();
  std::vector<uint8_t> body = ResultBody(Kind::kWin);
  Put(body, game_end::kWinner, 536);
  board->ShowResult(Read(body));
  EXPECT_EQ(board->GetShownChair(), 1);
  for (int c = 0; c < 4; ++c) EXPECT_NE(board->GetScoreRow(c)->GetFrame(), 2) << c;
  Put(body, game_end::kWinner, -1);
  board->ShowResult(Read(body));
  EXPECT_EQ(board->GetShownChair(), 1);
}

TEST_F(ResultBoardTest, AClickOnAScoreRowShowsThatChair) {
  Open();
  Show(Kind::kWin);
  PressRow(board->GetScoreRow(2));
  EXPECT_EQ(board->GetShownChair(), 2);
  EXPECT_EQ(board->GetScoreRow(2)->GetFrame(), 4) << "the clicked row is selected";
  ASSERT_EQ(board->GetFanList()->GetRowCount(), 1);
  EXPECT_EQ(FanRow(0)->GetRowData().fanName, "\xB7\xC9\xBE\xAB");
  EXPECT_EQ(FanRow(0)->GetRowData().fanValue, "6\xB7\xAC");
  // The shown chair's row again changes nothing; a chair without fans shows none.
  PressRow(board->GetScoreRow(2));
  EXPECT_EQ(board->GetShownChair(), 2);
  EXPECT_EQ(board->GetFanList()->GetRowCount(), 1);
  PressRow(board->GetScoreRow(1));
  EXPECT_EQ(board->GetShownChair(), 1);
  EXPECT_EQ(board->GetFanList()->GetRowCount(), 0);
  // A fan row is selected but shows no chair.
  PressRow(board->GetScoreRow(0));
  ASSERT_EQ(board->GetFanList()->GetRowCount(), 4);
  PressRow(FanRow(1));
  EXPECT_EQ(board->GetShownChair(), 0);
  EXPECT_EQ(FanRow(1)->GetFrame(), 4);
}

TEST_F(ResultBoardTest, TheCountdownRunsFifteenToZeroThenTellsTheTable) {
  Open();
  Show(Kind::kWin);
  EXPECT_EQ(board->GetCount(), 15);
  // (The countdown's action starts at the next frame pass: the waits below
  // pass each second's tick by 200 ms.)
  screen->Wait(1200);
  EXPECT_EQ(board->GetCount(), 14) << "the first second showed 15";
  screen->Wait(14000);
  EXPECT_EQ(board->GetCount(), 0);
  EXPECT_EQ(view.closed, 0);
  screen->Wait(1000);
  EXPECT_EQ(board->GetCount(), -1) << "the sixteenth second showed 0";
  EXPECT_EQ(view.closed, 1) << "after sixteen seconds";
  EXPECT_FALSE(board->IsCounting());
  screen->Wait(5000);
  EXPECT_EQ(view.closed, 1) << "once";
}

TEST_F(ResultBoardTest, HidingStopsTheCountdownAndShowingStartsItAgain) {
  Open();
  Show(Kind::kWin);
  screen->Wait(5200);
  EXPECT_EQ(board->GetCount(), 10);
  board->Hide();
  EXPECT_FALSE(board->IsCounting());
  screen->Wait(20000);
  EXPECT_EQ(view.closed, 0);
  EXPECT_EQ(board->GetCount(), 10);
  board->Show();
  EXPECT_EQ(board->GetCount(), 15);
  screen->Wait(2200);
  EXPECT_EQ(board->GetCount(), 13);
  // Shown again while counting: one countdown, from 15.
  board->Show();
  screen->Wait(1200);
  EXPECT_EQ(board->GetCount(), 14);
}

TEST_F(ResultBoardTest, ADestroyedBoardStopsItsCountdown) {
  Open();
  Show(Kind::kWin);
  screen->Wait(3200);
  view.DestroyObject(board, 0);
  screen->Wait(20000);
  EXPECT_EQ(view.closed, 0);
}

TEST_F(ResultBoardTest, TheCloseButtonTellsTheTable) {
  Open();
  Show(Kind::kDrawn);
  Button* close = board->GetCloseButton();
  InputData at;
  at.x = static_cast<int32_t>(close->GetX());
  at.y = static_cast<int32_t>(close->GetY());
  widgettest::Fire(close->GetSprite(), EV_CLICK, at);
  EXPECT_EQ(view.closed, 1);
}

}  // namespace
