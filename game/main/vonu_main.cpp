// The program's entry point.
#include "engine/core/engine_log.h"

int main(int argc, char** argv) {
  StartRunLog();
  return 0;
}
