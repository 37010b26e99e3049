#include "tests/support/table_hash.h"

#include <map>
#include <set>
#include <string>

#include "game/mj_game.h"
#include "game/result_board.h"
#include "mahjong/mj_player_board.h"
#include "mahjong/mj_table_input.h"
#include "mahjong/mj_table_state.h"

namespace tablehash {
namespace {

void Add(std::string& out, const char* name, int64_t v) {
  out += name;
  out += '=';
  out += std::to_string(v);
  out += ' ';
}

// A tile in a place: its face when it is to count; in a hand row, a meld's
// block and the place of its claimed tile.
void Tile(std::string& out, int place, const MjTile* t, bool face, bool row = false) {
  out += std::to_string(place);
  out += ':';
  out += face ? std::to_string(t->tileId) : std::string("?");
  if (row && !t->concealed) {
    out += "/m" + std::to_string(t->rowCount) + "." + std::to_string(t->turnedPlace);
  }
  out += ' ';
}

}  // namespace

std::string TableText(MjGame& table, const Options& o) {
  std::string out = "wall ";
  for (int i = 0; i < kMjWallPlaces; ++i)
    if (MjTile* t = table.WallPlace(i)) Tile(out, i, t, t->faceUp != 0);
  out += '\n';
  for (int view = 0; view < 4; ++view) {
    const bool own = view == kMjOwnView;
    out += "view " + std::to_string(view) + " row ";
    std::map<int32_t, std::string> melds;  // by block
    std::multiset<int32_t> ownFaces;
    for (int i = 0; i <= kMjLastRowPlace; ++i) {
      MjTile* t = table.HandPlace(view, i);
      if (!t || !t->inUse) continue;
      if (own && o.ownFacesAsSet && t->concealed) {
        ownFaces.insert(t->tileId);
        out += std::to_string(i) + ":? ";
        continue;
      }
      const bool hidden = t->concealed && !own && !o.otherFaces;
      if (!o.meldPlaces && !t->concealed) {
        melds[t->rowCount] += std::to_string(t->tileId) + "." + std::to_string(t->turnedPlace) + " ";
        continue;
      }
      Tile(out, i, t, !hidden, true);
    }
    if (!o.meldPlaces) {
      std::set<std::string> set;
      for (const auto& [block, tiles] : melds) set.insert(tiles);
      for (const std::string& m : set) out += "[" + m + "] ";
    }
    if (!ownFaces.empty()) {
      out += "faces ";
      for (int32_t id : ownFaces) out += std::to_string(id) + " ";
    }
    out += "\n  discards ";
    for (int i = 0; i < kMjDiscardPlaces; ++i)
      if (MjTile* t = table.DiscardPlace(view, i)) Tile(out, i, t, true);
    out += "\n  thrown ";
    if (MjTile* t = table.ThrownPlace(view)) Tile(out, 0, t, t->faceUp != 0);
    out += "\n  flowers ";
    for (int i = 0; i < kMjDiscardPlaces; ++i)
      if (MjTile* t = table.FlowerPlace(view, i)) Tile(out, i, t, true);
    out += "\n  board ";
    if (MjPlayerBoard* b = table.GetBoard(view)) {
      Add(out, "chair", b->chair);
      Add(out, "flowers", b->flowerCount);
    }
    out += '\n';
  }
  out += "result ";
  if (GameResult* r = table.GetResultBoard(); r && r->IsVisible()) {
    Add(out, "chair", r->GetShownChair());
    for (int chair = 0; chair < 4; ++chair)
      if (ResultListRow* row = r->GetScoreRow(chair)) Add(out, "silver", row->GetRowData().silver);
  }
  if (o.claims) {
    out += "\nclaims ";
    for (int32_t kind = MJ_OPTION_PENG; kind <= MJ_OPTION_GUO; ++kind)
      Add(out, "enabled", table.TableInput().IsClaimButtonEnabled(kind));
  }
  out += "\nclock ";
  if (o.clock) Add(out, "seconds", table.TableClock().GetClockValue());
  Add(out, "pointer", table.TableClock().GetTurnPointer());
  Add(out, "phase", table.GetPhase());
  out += '\n';
  return out;
}

uint64_t HashText(const std::string& text) {
  uint64_t h = 14695981039346656037ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

uint64_t TableHash(MjGame& table, const Options& o) { return HashText(TableText(table, o)); }

}  // namespace tablehash
