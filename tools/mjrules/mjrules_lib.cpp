/*
 * Turns one line of text into one line of results, for the claim tests or for the auto-play
 * discard. Both entry points split the line at blanks, check its fields with the strict parsers at
 * the top, and call the game's own functions only once the whole line has passed. The first bad
 * field ends the work: the call returns false with a reason in error and leaves output untouched.
 * Nothing here is kept from one line to the next.
 */
#include "tools/mjrules/mjrules_lib.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "game/auto_play_choice.h"
#include "mahjong/mj_tiles.h"

namespace mjrules {
namespace {

// A tile id: -1 (none), 0-151 or 200 (a face not known).
bool ParseTile(const std::string& text, int32_t& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  // strtol stops at the first character it cannot use, so end must have reached the terminator:
  // "12a" stops at 'a' and "x" at its own start, and both fail. errno catches numbers too large
  // for long.
  if (errno || *end != '\0') return false;
  if (v != -1 && v != kHiddenTile && (v < 0 || v >= kTileIdCount)) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// Reads a hexadecimal word that must carry its prefix. The length test turns away a bare "0x",
// which strtoul would see as an empty text and take for 0.
bool ParseFlags(const std::string& text, int32_t& out) {
  if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return false;
  errno = 0;
  char* end = nullptr;
  unsigned long v = std::strtoul(text.c_str() + 2, &end, 16);
  if (errno || *end != '\0' || v > 0xFFFFFFFFul) return false;
  // Going through uint32_t keeps all 32 bits: 0xFFFFFFFF becomes -1, so a set top bit survives.
  out = static_cast<int32_t>(static_cast<uint32_t>(v));
  return true;
}

bool ParseHand(const std::string& text, std::vector<int32_t>& hand, std::string& error) {
  hand.clear();
  if (text == "-") return true;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    int32_t id;
    if (!ParseTile(item, id)) {
      error = "bad tile id '" + item + "' in HAND";
      return false;
    }
    // Tested before the push, so hand never outgrows the fixed list that EvaluateLine copies it
    // into.
    if (hand.size() == kTileListSize) {
      error = "HAND holds more than 32 entries";
      return false;
    }
    hand.push_back(id);
  }
  // getline gives no item after a last comma, so "4,5," would pass as two tiles without this test.
  // SplitCommas looks at the last character for the same reason.
  if (!text.empty() && text.back() == ',') {
    error = "HAND ends in a comma";
    return false;
  }
  if (hand.empty()) {
    error = "HAND is empty (write - for none)";
    return false;
  }
  return true;
}

// A decimal integer within [low, high].
bool ParseInt(const std::string& text, long low, long high, long& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (errno || *end != '\0' || v < low || v > high) return false;
  out = v;
  return true;
}

// Items separated by single commas, none empty.
bool SplitCommas(const std::string& text, std::vector<std::string>& items) {
  items.clear();
  if (text.empty() || text.front() == ',' || text.back() == ',') return false;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    if (item.empty()) return false;
    items.push_back(item);
  }
  return true;
}

// A code of this game's tiles: the three suits 1-9, 11-19, 21-29, the
// honours 31-37 and the flowers 41-48.
bool IsGameTileCode(long code) {
  const long rank = code % 10;
  // 10 and 20 fail here on rank 0, while 30 goes on to the ranges below and fits neither.
  if (code >= 1 && code <= 29) return rank != 0;
  return (code >= 31 && code <= 37) || (code >= 41 && code <= 48);
}

bool ParseCodes(const std::string& text, const char* what, bool emptyAllowed, std::vector<int32_t>& codes,
                std::string& error) {
  std::vector<std::string> items;
  if (!SplitCommas(text, items)) {
    error = std::string(what) + " '" + text + "' is not a list of codes separated by commas";
    return false;
  }
  codes.clear();
  for (const std::string& item : items) {
    long code = 0;
    const bool parsed = ParseInt(item, 0, 99, code);
    // code stays 0 when ParseInt fails, so parsed has to count as well: with emptyAllowed, the
    // item "x" would otherwise pass for an empty place.
    if (!parsed || !((code == 0 && emptyAllowed) || IsGameTileCode(code))) {
      error = "bad tile code '" + item + "' in " + what;
      return false;
    }
    codes.push_back(static_cast<int32_t>(code));
  }
  return true;
}

}  // namespace

// Checks the fields from left to right, then hands them to ChooseDiscard. A blank inside a list
// splits it into two fields, so the count test refuses the line.
bool EvaluateDiscardLine(const std::string& line, std::string& output, std::string& error) {
  std::stringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  if (words.size() != 4) {
    error = "expected 4 fields (N CODES SEEN WEIGHTS), got " + std::to_string(words.size());
    return false;
  }
  long n = 0;
  if (!ParseInt(words[0], 0, kAiRowPlaces, n)) {
    error = "bad N '" + words[0] + "' (0-" + std::to_string(kAiRowPlaces) + ")";
    return false;
  }
  std::vector<int32_t> codes;
  if (!ParseCodes(words[1], "CODES", true, codes, error)) return false;
  // The exact count is what lets the copy below fill the fixed row without running past it.
  if (codes.size() != kAiRowPlaces) {
    error = "CODES holds " + std::to_string(codes.size()) + " places, not " + std::to_string(kAiRowPlaces);
    return false;
  }
  std::vector<int32_t> seen;
  if (words[2] != "-" && !ParseCodes(words[2], "SEEN", false, seen, error)) return false;
  std::vector<std::string> items;
  if (!SplitCommas(words[3], items) || items.size() != 5) {
    error = "WEIGHTS '" + words[3] + "' is not five numbers separated by commas";
    return false;
  }
  int32_t weights[5];
  for (size_t i = 0; i < items.size(); ++i) {
    long v = 0;
    if (!ParseInt(items[i], INT32_MIN, INT32_MAX, v)) {
      error = "bad weight '" + items[i] + "' in WEIGHTS";
      return false;
    }
    weights[i] = static_cast<int32_t>(v);
  }
  std::array<int32_t, kAiRowPlaces> row{};
  std::copy(codes.begin(), codes.end(), row.begin());
  const AiWeights w{weights[0], weights[1], weights[2], weights[3], weights[4]};
  const DiscardChoice choice = ChooseDiscard(static_cast<int>(n), row, seen, w);
  output = std::to_string(choice.position) + ' ' + std::to_string(choice.total);
  return true;
}

// Counts the hand by tile code once and gives those counts to the peng, gang and chi tests; the
// chi options are drawn from the list itself, as they are printed as tile ids.
bool EvaluateLine(const std::string& line, std::string& output, std::string& error) {
  std::stringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  if (words.size() != 5) {
    error = "expected 5 fields (HAND CLAIM WILDA WILDB FLAGS), got " + std::to_string(words.size());
    return false;
  }
  std::vector<int32_t> hand;
  if (!ParseHand(words[0], hand, error)) return false;
  int32_t claim, wildA, wildB, flags;
  if (!ParseTile(words[1], claim)) {
    error = "bad CLAIM '" + words[1] + "'";
    return false;
  }
  if (!ParseTile(words[2], wildA)) {
    error = "bad WILDA '" + words[2] + "'";
    return false;
  }
  if (!ParseTile(words[3], wildB)) {
    error = "bad WILDB '" + words[3] + "'";
    return false;
  }
  if (!ParseFlags(words[4], flags)) {
    error = "bad FLAGS '" + words[4] + "' (hexadecimal with 0x)";
    return false;
  }
  // The table view's list: 32 entries, -1 after the hand.
  TileId list[kTileListSize];
  // The copy below covers only the hand's own length, so the rest must already be -1: the hand
  // "0,4" leaves 30 such entries behind it.
  FillMinusOne(list, kTileListSize);
  for (size_t i = 0; i < hand.size(); ++i) list[i] = hand[i];
  int32_t counts[kCodeCount] = {};
  MjCountByCode(list, kTileListSize, counts, flags);
  int32_t peng = MjCanPeng(counts, claim, wildA, wildB, flags);
  int32_t gang = MjCanGang(counts, claim, wildA, wildB, flags);
  int32_t chi = MjCanChi(counts, claim, wildA, wildB, flags);
  TileCode anGang = 0;
  MjFindAnGang(counts, claim, wildA, wildB, flags, anGang);
  TileId options[kTileListSize];
  MjChiOptions(list, kTileListSize, claim, wildA, wildB, flags, options);
  std::string listed;
  // The options end at the first negative id, or with the array when every place is filled. An
  // empty result prints as "-", which keeps the output at five fields.
  for (TileId id : options) {
    if (id < 0) break;
    if (!listed.empty()) listed += ',';
    listed += std::to_string(id);
  }
  output = std::to_string(peng) + ' ' + std::to_string(gang) + ' ' + std::to_string(chi) + ' ' +
           std::to_string(anGang) + ' ' + (listed.empty() ? "-" : listed);
  return true;
}

}  // namespace mjrules
