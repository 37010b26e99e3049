// The table view's side of auto-play's discard: what the own row holds and
// what lies face up on the table, handed to the choice.
#include <vector>

#include "game/game_settings.h"
#include "game/mj_game.h"
#include "mahjong/mj_app_base.h"

namespace {

constexpr int32_t kOwnView = 3;
// The turn pointer's place while the own player is to act.
constexpr int32_t kOwnTurnPointer = 6;

}  // namespace

void MjGame::CreateExtraParts() {
  MjGameBase::CreateExtraParts();
  if (table_.app) aiWeights_ = ReadAiWeights(table_.app->GetGameIniPath());
}

DiscardChoice MjGame::ChooseAutoDiscard() {
  // A tile whose face this client does not know (id 200, such as another
  // player's concealed gang) has no code and counts for nothing.
  auto codeOf = [this](const MjTile* t) {
    return t && t->tileId >= 0 && t->tileId < GetTileCount() ? rows_.GetTileCode(t->tileId) : 0;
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
  const int concealed = rows_.GetLastHandIndex(kOwnView) + 1;
  return ChooseDiscard(concealed, row, seen, aiWeights_);
}

MjGame::AutoPlayDecision MjGame::DecideAutoPlayStep() {
  AutoPlayDecision d;
  if (IsSpectator()) return d;
  const bool offer = input_.IsClaimButtonEnabled(MJ_OPTION_GUO) != 0;
  if (!offer && clock_.GetTurnPointer() != kOwnTurnPointer) return d;
  if (++table_.autoPlaySteps < table_.autoPlayInterval) return d;
  table_.autoPlaySteps = 0;
  if (input_.IsClaimButtonEnabled(MJ_OPTION_HU)) {
    d.action = AutoPlayDecision::kHu;
  } else if (offer) {
    d.action = AutoPlayDecision::kPass;
  } else if (rows_.HasDrawSlotTile(kOwnView)) {
    d.position = ChooseAutoDiscard().position;
    const MjTile* t = d.position >= 0 ? HandPlace(kOwnView, d.position) : nullptr;
    if (t) d.action = rows_.IsFlowerTile(t->tileId) ? AutoPlayDecision::kFlower : AutoPlayDecision::kDiscard;
  }
  return d;
}

void MjGame::AutoPlayStep() {
  const AutoPlayDecision d = DecideAutoPlayStep();
  switch (d.action) {
    case AutoPlayDecision::kHu:
      input_.OnHuClicked();
      break;
    case AutoPlayDecision::kPass:
      input_.OnGuoClicked();
      break;
    case AutoPlayDecision::kDiscard:
      OPE_ThrowOneCard(d.position);
      break;
    case AutoPlayDecision::kFlower:
      OPE_Flower(d.position);
      break;
    case AutoPlayDecision::kNone:
      break;
  }
}
