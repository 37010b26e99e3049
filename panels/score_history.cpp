/*
 * Turns seats and recorded rounds into grid lines and placed texts for a table, without drawing
 * anything, and works out the table's scroll steps. The caller supplies the data through
 * callbacks; a missing one gives an empty name or 0, but without occupied no body rows appear.
 */
#include "panels/score_history.h"

#include <algorithm>

#include "platform/text.h"

ScoreTableLayout BuildScoreTable(const ScoreSource& s, const ScoreMetrics& m, int barWidth, bool silverRoom) {
  ScoreTableLayout t;
  const int n = std::max(s.rounds, 0);
  const int shown = std::min(n, ScoreTableLayout::kMaxRounds);
  // One column is for totals. No rounds still gives 2 columns, and 32 rounds give 31.
  t.columns = n < 1 ? 2 : std::min(n + 1, ScoreTableLayout::kMaxRounds + 1);
  t.rows = std::max(s.chairCount, 4);
  t.width = std::max(t.columns * m.columnWidth + ScoreTableLayout::kNameWidth, std::max(barWidth, 0));
  t.height = m.headerHeight + t.rows * m.rowHeight;
  for (int k = 0; k < t.columns; ++k) t.gridX.push_back(ScoreTableLayout::kNameWidth + k * m.columnWidth);
  for (int k = 0; k <= t.rows; ++k) t.gridY.push_back(m.headerHeight + k * m.rowHeight);

  const int totalsX = ScoreTableLayout::kNameWidth + m.columnWidth / 2;
  const int headY = m.rowHeight / 2 - 1;
  t.header.push_back({9, 5, "用户名", false});
  t.header.push_back({totalsX, headY, silverRoom ? "总银子" : "总积分", true});
  for (int i = 0; i < shown; ++i) {
    t.header.push_back({totalsX + (i + 1) * m.columnWidth, headY, plat::FormatText("第%d局", n - i), true});
    // With 32 rounds the first column is round 32 at place 1 and the thirtieth is round 3 at place
    // 2.
    t.roundsShown.push_back((n - i - 1) % ScoreTableLayout::kMaxRounds);
  }
  int row = 0;
  for (int chair = 0; chair < t.rows && chair < s.chairCount; ++chair) {
    if (!s.occupied || !s.occupied(chair)) continue;
    const int y = m.headerHeight + row * m.rowHeight;
    t.body.push_back({9, y + 7, s.name ? s.name(chair) : std::string(), false});
    t.body.push_back({totalsX, y + m.rowHeight / 2, std::to_string(s.total ? s.total(chair) : 0), true});
    for (int i = 0; i < shown; ++i)
      t.body.push_back({totalsX + (i + 1) * m.columnWidth, y + m.rowHeight / 2,
                        std::to_string(s.value ? s.value(n - i, chair) : 0), true});
    // Advances for occupied seats alone, so empty seats leave no gap.
    ++row;
  }
  return t;
}

int ScrollBackOffset(int offset, int columnWidth) {
  const int next = offset - columnWidth;
  return next < 100 ? 0 : next;
}

int ScrollForwardOffset(int offset, int columnWidth, int canvasWidth, int barWidth) {
  int next = offset + columnWidth;
  // With 70 pixel columns, 0 goes to 70 and is raised to 100; the limit below may still lower it.
  if (next >= 1 && next <= 99) next = 100;
  const int most = std::max(canvasWidth - barWidth, 0);
  if (next > most) next = most;
  return next;
}
