#pragma once
// The state of the game's table as a player sees it, written out as one
// line of text per part and hashed: every tile's place and row (the wall,
// each view's row with its melds, discards, thrown tile and flowers), the
// faces the recording seat sees, the name boards, the result board, the
// clock and the turn pointer. Two tables that show the same thing give
// the same text; the text names what differs when they do not.
//
// The replay viewer shows every hand face up where the player saw the
// other seats' concealed tiles from behind: with otherFaces false the
// concealed tiles of the other views count by their places only, so that
// the live table and its replay compare equal.
#include <cstdint>
#include <string>

class MjGame;

namespace tablehash {

struct Options {
  bool otherFaces = false;  // the other views' concealed faces count
  bool clock = true;        // the clock's seconds count
  // The melds by their places in the row; false: as a set of melds (a
  // restored table lays them kind by kind, not in the order they were made).
  bool meldPlaces = true;
  // The claim buttons the own seat may press (the replay viewer offers none).
  bool claims = false;
  // The own concealed tiles by their places and, apart, their faces as a
  // set: a restored hand sorts the tile just drawn into the row (the table
  // record does not say which it is), where the live one keeps it in the
  // draw slot.
  bool ownFacesAsSet = false;
};

std::string TableText(MjGame& table, const Options& options = {});
uint64_t TableHash(MjGame& table, const Options& options = {});
// Where two table texts differ: for each line that differs, what it is
// about ("view 2 row", "view 0 discards", "claims") and the words each text
// has there that the other lacks, as "view 2 row: cut 3:? 4:?, restored
// [28.0 10.0 19.0 1.0]" with the names given; empty when they are equal.
std::string Differences(const std::string& first, const std::string& second, const std::string& firstName,
                        const std::string& secondName);
// FNV-1a of the text.
uint64_t HashText(const std::string& text);

}  // namespace tablehash
