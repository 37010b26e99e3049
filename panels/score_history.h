#pragma once
// The advert bar's score history: which columns and texts the table shows
// (newest round first, at most 30 rounds, the totals first) and the bar's
// automatic return from the score tab to the advert.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The table's metrics: engine variables 50007-50011 (tab row, header row,
// body row, round column, horizontal scroll bar).
struct ScoreMetrics {
  int tabHeight = 25;
  int headerHeight = 22;
  int rowHeight = 26;
  int columnWidth = 70;
  int scrollHeight = 16;
};

// What the table is drawn from (the application's seat table and score ring).
struct ScoreSource {
  int chairCount = 4;
  int rounds = 0;  // N, rounds recorded
  std::function<bool(int chair)> occupied;
  std::function<std::string(int chair)> name;   // GBK nickname
  std::function<int32_t(int chair)> total;
  // The value of round n (counted from 1) of a chair: ring place (n - 1) mod 30.
  std::function<int32_t(int round, int chair)> value;
};

struct ScoreCell {
  int x = 0;  // left for names, centre for numbers and round headers
  int y = 0;
  std::string text;  // GBK
  bool centred = false;
};

struct ScoreTableLayout {
  static constexpr int kNameWidth = 110;
  static constexpr int kMaxRounds = 30;
  int columns = 2;  // C: totals and round columns
  int width = 0;    // w
  int height = 0;   // X = header + R x row
  int rows = 4;     // R = max(chair count, 4)
  std::vector<int> gridX;  // vertical lines
  std::vector<int> gridY;  // horizontal lines
  std::vector<ScoreCell> header;
  std::vector<ScoreCell> body;
  // Ring places read, newest round first (for checks).
  std::vector<int> roundsShown;
};

// The layout for a bar of barWidth; silver rooms title the totals "总银子".
ScoreTableLayout BuildScoreTable(const ScoreSource& source, const ScoreMetrics& m, int barWidth, bool silverRoom);

// Scroll offsets of the table (one step is one round column; the first step
// from the start jumps to 100 pixels and a step back from below 100 returns
// to the start).
int ScrollBackOffset(int offset, int columnWidth);
int ScrollForwardOffset(int offset, int columnWidth, int canvasWidth, int barWidth);

// The automatic return: the bar opens on the score tab; each switch to it
// arms a return while returns are left; the return is put off while the
// mouse rests on the bar; a press on the table uses up the returns.
class AdvertAutoReturn {
 public:
  AdvertAutoReturn(int delaySeconds = 10, int returnsLeft = 3) : delay_(delaySeconds), left_(returnsLeft) {}
  void Configure(int delaySeconds, int returnsLeft) {
    delay_ = delaySeconds;
    left_ = returnsLeft;
  }
  // Switched to the score tab: true when a delay of DelayMs() is to start.
  bool OnScoreTab() {
    scoreShown_ = true;
    if (left_ > 0) {
      --left_;
      return true;
    }
    return false;
  }
  void OnAdvertTab() { scoreShown_ = false; }
  enum class Outcome { kIgnore, kDelayAgain, kShowAdvert };
  // The delay ended.
  Outcome OnDelayEnd(bool mouseOverBar) const {
    if (!scoreShown_) return Outcome::kIgnore;
    return mouseOverBar ? Outcome::kDelayAgain : Outcome::kShowAdvert;
  }
  void OnTablePressed() { left_ = 0; }
  int ReturnsLeft() const { return left_; }
  bool ScoreShown() const { return scoreShown_; }
  uint32_t DelayMs() const { return delay_ > 0 ? static_cast<uint32_t>(delay_) * 1000u : 0u; }

 private:
  int delay_;
  int left_;
  bool scoreShown_ = false;
};
