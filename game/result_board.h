#pragma once
// The result board "GameResult" at the end of each round: a header with one
// player's character picture, name and a win or draw icon; that player's
// fan list (one row per fan scored, then the total); the score list of the
// four chairs (gang fans, wild-tile fans, points, silver, "胡", "自摸" or
// "点炮"); the base deposit of the next round; a close button; and a
// countdown of 15 seconds, after which the table returns to its start state
// (the close button does the same). A click on a score row shows that
// chair's header and fans.
//
// The table view makes it hidden with its parts and shows it with the round
// result: ShowResult(result), where the result is read from the body of
// notification 211080 (ReadRoundResult). The countdown is an engine action
// of the board, on the engine's clock; hiding the board stops it.
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/control.h"
#include "engine/widgets/scroll_list.h"
#include "game/game_records.h"

class Button;
class CanvasObject;
class ImageNumber;
struct PLAYER_RECORD;

// What the board reads of the table: the seats and the own chair.
class ResultBoardHost {
 public:
  virtual ~ResultBoardHost() = default;
  // The record of the player on a chair 0-3; null when nobody sits there.
  virtual const PLAYER_RECORD* GetResultSeat(int chair) = 0;
  // The name a score row shows for a chair 0-3 (GBK).
  virtual std::string GetResultSeatName(int chair) = 0;
  // The own chair (a spectator's is the chair watched).
  virtual int32_t GetResultOwnChair() = 0;
  // The name of a character's picture at its size in the header (48 x 48);
  // empty when there is none.
  virtual std::string GetResultCharacterImage(int32_t characterId) = 0;
};

// The board's own events.
enum GameResultEvent : int32_t {
  RESULT_EV_SHOW_CHAIR = 80000106,  // a score row was clicked: param1 its chair
  RESULT_EV_TICK = 80000107,        // the countdown's second
  RESULT_EV_CLOSE = 80000108,       // the close button
};

// What one row of the board's lists shows.
struct ResultRowData {
  bool fanRow = true;
  // A fan row: the name and the value's text ("%d番", "x%d番" for a negative
  // value, none for the fan at position 3).
  std::string fanName;
  std::string fanValue;
  // A score row: the chair and its columns.
  int32_t chair = -1;
  std::string seatName;
  int32_t gangFans = 0;
  int32_t wildFans = 0;
  int32_t points = 0;
  int32_t silver = 0;
  std::string status;
};

// One row of the fan list or the score list; frames of its background: 0
// and 1 the stripes, 2 hovered, 4 selected.
class ResultListRow : public ListRow {
 public:
  void SetRowData(ResultRowData data) { data_ = std::move(data); }
  const ResultRowData& GetRowData() const { return data_; }
  void OnHover() override;
  // The background frame of the index (or of the selection), then the texts.
  void SetIndex(int n) override;

 private:
  ResultRowData data_;
};

// Both lists of the board.
class ResultList : public ScrollList {
 public:
  // A press selects its row; a score row's also shows its chair.
  int OnEvent(const EventRecord& record) override;
  // The bar's track "list_item01" and thumb "ScrollBar_VertBtn".
  void CreateScrollBars() override;
  // Every layout starts its line at the first node's height, not at the
  // height the previous layout left.
  IntPoint LayoutNodes(int cursorX, int cursorY, TextNode* first, int count) override;
};

class GameResult : public Control {
 public:
  static constexpr const char* kName = "GameResult";
  static constexpr int32_t kCountdownStart = 15;
  static constexpr double kDepth = 60000;

  explicit GameResult(ResultBoardHost* host) : host_(host) {}
  ~GameResult() override;

  // Builds the board around its background at the screen's centre, hidden.
  int OnCreate() override;
  int OnEvent(const EventRecord& record) override;
  // Shown, the countdown started again at 15.
  void Show() override;
  // Hidden, the countdown stopped.
  void Hide() override;

  // The round's result: the score rows of the four chairs, the header and
  // fans of the winning chair (the own chair for a drawn round, or when the
  // record names no chair 0-3).
  virtual void SetResult(const RoundResult& result);
  // SetResult and Show: the board at the end of a round.
  void ShowResult(const RoundResult& result);
  // The header and fans of a chair 0-3.
  virtual void ShowChair(int chair);

  int32_t GetShownChair() const { return shownChair_; }
  int32_t GetCount() const { return count_; }
  bool IsCounting() const { return countdown_ != 0; }
  const RoundResult& GetResult() const { return result_; }
  CanvasObject* GetBackground() const { return background_; }
  CanvasObject* GetHeader() const { return header_; }
  CanvasObject* GetFanPanel() const { return fanPanel_; }
  CanvasObject* GetScoreTitle() const { return scoreTitle_; }
  CanvasObject* GetDepositCanvas() const { return deposit_; }
  CanvasObject* GetCountdownText() const { return countdownText_; }
  ResultList* GetFanList() const { return fanList_; }
  ResultList* GetScoreList() const { return scoreList_; }
  ResultListRow* GetScoreRow(int chair) const { return GameEndRecord::IsChair(chair) ? scoreRows_[chair] : nullptr; }
  Button* GetCloseButton() const { return close_; }

 private:
  void FillScoreRows();
  void FillHeader(int chair);
  void FillFanList(int chair);
  void DrawFanFooter(int32_t totalFans);
  void OnTick();
  void StopCountdown();
  // The table returns to its start state (80001145 to "MainGame").
  void CloseToTable();
  // A part over the background at its centre (x, y), linked to the board.
  void AdoptPart(GameObject* part, double x, double y);
  ResultList* MakeList(int width, int height, uint32_t flags, int maxLines, uint32_t colour);

  ResultBoardHost* host_;
  RoundResult result_;
  int32_t shownChair_ = -1;
  int32_t count_ = kCountdownStart;
  int64_t countdown_ = 0;
  CanvasObject* background_ = nullptr;
  CanvasObject* header_ = nullptr;
  CanvasObject* fanPanel_ = nullptr;
  CanvasObject* scoreTitle_ = nullptr;
  CanvasObject* deposit_ = nullptr;
  CanvasObject* countdownText_ = nullptr;
  ImageNumber* depositDigits_ = nullptr;
  ResultList* fanList_ = nullptr;
  ResultList* scoreList_ = nullptr;
  std::array<ResultListRow*, 4> scoreRows_{};
  Button* close_ = nullptr;
};
