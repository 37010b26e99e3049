#pragma once
// One line of mjrules: "HAND CLAIM WILDA WILDB FLAGS" in, the claim results
// "PENG GANG CHI ANGANG OPTIONS" out.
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

}  // namespace mjrules
