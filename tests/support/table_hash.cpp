/*
 * Writes a table as lines of words, and compares or hashes such texts. TableText walks the places
 * in a fixed order and leaves empty ones out, so equal tables give equal texts; its options blur
 * what two tables may rightly differ in. Differences takes two texts apart again by line and word,
 * and so relies on the form TableText writes: words parted by spaces, and a view's further lines
 * indented under its "view" line. TableHash is just the hash of that text.
 */
#include "tests/support/table_hash.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/mj_game.h"
#include "game/result_board.h"
#include "mahjong/mj_player_board.h"
#include "mahjong/mj_table_input.h"
#include "mahjong/mj_table_state.h"

namespace tablehash {
namespace {

// Value 2500 named "silver" becomes "silver=2500 "; the space at the end parts the words for
// Differences.
void Add(std::string& out, const char* name, int64_t v) {
  out += name;
  out += '=';
  out += std::to_string(v);
  out += ' ';
}

// A tile in a place: its face when it is to count; in a hand row, a meld's
// block and the place of its claimed tile.
void Tile(std::string& out, int place, const MjTile* t, bool face, bool row = false) {
  // Tile 28 at place 5 gives "5:28 ", or "5:? " when its face does not count. In a row, a tile of
  // meld block 1 with turnedPlace 2 gives "5:28/m1.2 ".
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
  // A face-down wall tile still counts by its place, so drawing it changes the text although its
  // face is never told.
  for (int i = 0; i < kMjWallPlaces; ++i)
    if (MjTile* t = table.WallPlace(i)) Tile(out, i, t, t->faceUp != 0);
  out += '\n';
  for (int view = 0; view < 4; ++view) {
    const bool own = view == kMjOwnView;
    out += "view " + std::to_string(view) + " row ";
    std::map<int32_t, std::string> melds;  // by block
    // A multiset, so that two equal faces count twice.
    std::multiset<int32_t> ownFaces;
    for (int i = 0; i <= kMjLastRowPlace; ++i) {
      MjTile* t = table.HandPlace(view, i);
      if (!t || !t->inUse) continue;
      // With tiles 7 and 3 at places 0 and 13 the row reads "0:? 13:? faces 3 7 ": a tile moved to
      // another place changes the first part only, another face the second only.
      if (own && o.ownFacesAsSet && t->concealed) {
        ownFaces.insert(t->tileId);
        out += std::to_string(i) + ":? ";
        continue;
      }
      const bool hidden = t->concealed && !own && !o.otherFaces;
      if (!o.meldPlaces && !t->concealed) {
        // The block number only groups the tiles here and is not written. Within a meld the tiles
        // keep their order in the row.
        melds[t->rowCount] += std::to_string(t->tileId) + "." + std::to_string(t->turnedPlace) + " ";
        continue;
      }
      Tile(out, i, t, !hidden, true);
    }
    if (!o.meldPlaces) {
      // Sorted by their text, so the order in which the melds were laid no longer matters.
      std::set<std::string> set;
      for (const auto& [block, tiles] : melds) set.insert(tiles);
      for (const std::string& m : set) out += "[" + m + "] ";
    }
    if (!ownFaces.empty()) {
      out += "faces ";
      for (int32_t id : ownFaces) out += std::to_string(id) + " ";
    }
    // The two leading spaces tell LineLabel that this line belongs to the view above.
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
  // A result board that exists but is hidden reads the same as none.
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

namespace {

// The parts of a text between the separators (empty parts kept).
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> out;
  // Two separators give three parts, so a text that ends in a line feed yields an empty last line.
  for (size_t at = 0;;) {
    const size_t end = text.find(separator, at);
    out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return out;
    at = end + 1;
  }
}

// The words of a line, sorted (a multiset).
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  for (std::string& w : Split(line, ' '))
    if (!w.empty()) out.push_back(std::move(w));
  // set_difference in Differences needs sorted ranges.
  std::sort(out.begin(), out.end());
  return out;
}

std::string Joined(const std::vector<std::string>& words) {
  if (words.empty()) return " nothing";
  std::string out;
  for (const std::string& w : words) out += " " + w;
  return out;
}

// What line i of a table text is about: its words up to the first tile or
// value ("view 2 row", "wall", "claims"); a view's further lines
// ("  discards") name their view too.
std::string LineLabel(const std::vector<std::string>& lines, size_t i) {
  std::string label;
  for (const std::string& w : Split(lines[i], ' ')) {
    // A tile has ':', a value '=' and a meld '[', so "view 2 row 3:? 4:?" stops at "3:?" and
    // leaves "view 2 row".
    if (w.find_first_of(":=[") != std::string::npos) break;
    if (!w.empty()) label += (label.empty() ? "" : " ") + w;
  }
  if (lines[i].empty() || lines[i][0] != ' ') return label;
  // Looks upwards for the nearest "view" line. Under "view 2 row ..." the space after the number
  // is at 6, so "discards" becomes "view 2 discards".
  for (size_t j = i; j-- > 0;)
    if (lines[j].rfind("view ", 0) == 0) return lines[j].substr(0, lines[j].find(' ', 5)) + " " + label;
  return label;
}

}  // namespace

std::string Differences(const std::string& first, const std::string& second, const std::string& firstName,
                        const std::string& secondName) {
  const std::vector<std::string> a = Split(first, '\n'), b = Split(second, '\n');
  std::string out;
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    // A line that one text lacks counts as empty, so all words of the other are shown.
    const std::string x = i < a.size() ? a[i] : "", y = i < b.size() ? b[i] : "";
    if (x == y) continue;
    // Lines are compared as they stand but told apart by their sorted words: if only the order
    // differs, both sides read "nothing".
    const std::vector<std::string> wx = Words(x), wy = Words(y);
    std::vector<std::string> onlyFirst, onlySecond;
    std::set_difference(wx.begin(), wx.end(), wy.begin(), wy.end(), std::back_inserter(onlyFirst));
    std::set_difference(wy.begin(), wy.end(), wx.begin(), wx.end(), std::back_inserter(onlySecond));
    if (!out.empty()) out += "; ";
    out += LineLabel(i < a.size() ? a : b, i) + ": " + firstName + Joined(onlyFirst) + ", " + secondName +
           Joined(onlySecond);
  }
  return out;
}

uint64_t HashText(const std::string& text) {
  uint64_t h = 14695981039346656037ull;
  // Unsigned, so that bytes from 0x80 up are not sign-extended before the xor. The product wraps
  // at 64 bits, as the hash expects.
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

uint64_t TableHash(MjGame& table, const Options& o) { return HashText(TableText(table, o)); }

}  // namespace tablehash
