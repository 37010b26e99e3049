// The engine's process-wide hooks, installed once for every test of this
// binary, as the program installs them before it starts the engine.
#include <gtest/gtest.h>

#include "engine/media/media_hooks.h"

namespace {

class EngineHooks : public ::testing::Environment {
 public:
  void SetUp() override { InstallPpsCodec(); }
};

const ::testing::Environment* const kEngineHooks = ::testing::AddGlobalTestEnvironment(new EngineHooks);

}  // namespace
