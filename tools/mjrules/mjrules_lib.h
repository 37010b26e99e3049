#pragma once
// One line of mjrules. The claim tests: "HAND CLAIM WILDA WILDB FLAGS" in,
// the claim results "PENG GANG CHI ANGANG OPTIONS" out.
//
//   HAND    tile ids separated by commas (-1 as padding), or "-" for none;
//           at most 32 entries
//   CLAIM, WILDA, WILDB   a tile id or -1
//   FLAGS   the rule word in hexadecimal with "0x"
//
//   PENG, GANG, CHI   the claim tests' results (0/1, 0/2, 0/4)
//   ANGANG  the code of a concealed gang in the hand (0 for none)
//   OPTIONS the chi pairs' ids in list order, separated by commas ("-" for none)
#include <string>

namespace mjrules {

// The output line for an input line; false with a reason for a malformed one.
bool EvaluateLine(const std::string& line, std::string& output, std::string& error);

// The auto-play discard (--discard): "N C0,C1,...,C17 SEEN W1,W2,W3,W4,W5"
// in, "POSITION T" out.
//
//   N       the count of concealed tiles (places 0 to N-1 of the own row), 0-18
//   C0-C17  the tile codes of the own row's 18 places (0 for an empty place;
//           exposed melds at the high end)
//   SEEN    the codes of every other face-up tile that counts as seen (the
//           discards of all four seats and the exposed melds of all four
//           rows), separated by commas, or "-" for none; the own concealed
//           tiles are added by the command
//   W1-W5   weight_shape, weight_Shun, weight_Jiang, weight_PnPn, weight_use
//
//   POSITION  the place discarded, -1 when there is none
//   T         the total every candidate's score shares (64 bits)
bool EvaluateDiscardLine(const std::string& line, std::string& output, std::string& error);

}  // namespace mjrules
