// mjrules: the claim tests, or with --discard the auto-play discard, from
// the command line, one case per input line.
//
//   mjrules [FILE...]            "HAND CLAIM WILDA WILDB FLAGS" lines in,
//                                "PENG GANG CHI ANGANG OPTIONS" out
//   mjrules --discard [FILE...]  "N CODES SEEN WEIGHTS" lines in,
//                                "POSITION T" out
//
// Lines come from standard input, or from the files named. A malformed line
// prints "error: line N: reason" in its place and the command goes on; the
// exit status is 1 when any line was malformed. Empty lines and lines
// starting with '#' are skipped. The fields are described in mjrules_lib.h.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/mjrules/mjrules_lib.h"

namespace {

using Evaluate = bool (*)(const std::string& line, std::string& output, std::string& error);

bool Run(std::istream& in, const std::string& name, bool named, Evaluate evaluate) {
  bool allGood = true;
  std::string line;
  for (long number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::string out, error;
    if (evaluate(line, out, error)) {
      std::cout << out << '\n';
    } else {
      std::cout << "error: " << (named ? name + ":" : std::string()) << "line " << number << ": " << error << '\n';
      allGood = false;
    }
  }
  return allGood;
}

}  // namespace

int main(int argc, char** argv) {
  Evaluate evaluate = mjrules::EvaluateLine;
  int firstFile = 1;
  if (argc >= 2 && std::strcmp(argv[1], "--discard") == 0) {
    evaluate = mjrules::EvaluateDiscardLine;
    firstFile = 2;
  }
  bool allGood = true;
  if (argc <= firstFile) {
    allGood = Run(std::cin, "", false, evaluate);
  } else {
    for (int i = firstFile; i < argc; ++i) {
      std::ifstream file(argv[i]);
      if (!file) {
        std::cerr << "mjrules: cannot open " << argv[i] << '\n';
        allGood = false;
        continue;
      }
      allGood = Run(file, argv[i], true, evaluate) && allGood;
    }
  }
  std::cout.flush();
  return allGood ? 0 : 1;
}
