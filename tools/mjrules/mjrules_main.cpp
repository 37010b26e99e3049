// mjrules: reads "HAND CLAIM WILDA WILDB FLAGS" lines from standard input
// (or the files named) and prints "PENG GANG CHI ANGANG OPTIONS" for each.
// A malformed line prints "error: line N: reason" in its place and the
// command goes on; the exit status is 1 when any line was malformed.
// Empty lines and lines starting with '#' are skipped.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/mjrules/mjrules_lib.h"

namespace {

bool Run(std::istream& in, const std::string& name, bool named) {
  bool allGood = true;
  std::string line;
  for (long number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::string out, error;
    if (mjrules::EvaluateLine(line, out, error)) {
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
  bool allGood = true;
  if (argc < 2) {
    allGood = Run(std::cin, "", false);
  } else {
    for (int i = 1; i < argc; ++i) {
      std::ifstream file(argv[i]);
      if (!file) {
        std::cerr << "mjrules: cannot open " << argv[i] << '\n';
        allGood = false;
        continue;
      }
      allGood = Run(file, argv[i], true) && allGood;
    }
  }
  std::cout.flush();
  return allGood ? 0 : 1;
}
