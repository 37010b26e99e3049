// The engine's process-wide hooks for every test of this binary.
#include "tests/support/engine_hooks_env.h"
