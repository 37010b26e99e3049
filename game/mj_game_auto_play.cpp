// The table view's side of auto-play's discard: what the own row holds and
// what lies face up on the table, handed to the choice.
#include <vector>

#include "game/game_settings.h"
#include "game/mj_game.h"
#include "mahjong/mj_app_base.h"

namespace {

constexpr int32_t kOwnView = 3;

}  // namespace

void MjGame::CreateExtraParts() {
  MjGameBase::CreateExtraParts();
  if (game_) aiWeights_ = ReadAiWeights(game_->GetGameIniPath());
}

DiscardChoice MjGame::ChooseAutoDiscard() {
  // A tile whose face this client does not know (id 200, such as another
  // player's concealed gang) has no code and counts for nothing.
  auto codeOf = [this](const MjTile* t) {
    return t && t->tileId >= 0 && t->tileId < GetTileCount() ? GetTileCode(t->tileId) : 0;
  };
  std::array<int32_t, kAiRowPlaces> row{};
  for (int i = 0; i < kAiRowPlaces; ++i) {
    const MjTile* t = HandPlace(kOwnView, i);
    if (t && t->inUse) row[static_cast<size_t>(i)] = codeOf(t);
  }
  std::vector<int32_t> seen;
  for (int view = 0; view < 4; ++view) {
    for (int i = 0; i < kMjDiscardPlaces; ++i) {
      const MjTile* t = DiscardPlace(view, i);
      if (t && t->inUse && t->faceUp) seen.push_back(codeOf(t));
    }
    for (int i = 0; i < kAiRowPlaces; ++i) {
      const MjTile* t = HandPlace(view, i);
      if (t && t->inUse == 1 && t->concealed == 0) seen.push_back(codeOf(t));
    }
  }
  const int concealed = GetLastHandIndex(kOwnView) + 1;
  return ChooseDiscard(concealed, row, seen, aiWeights_);
}
