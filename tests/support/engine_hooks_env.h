#pragma once
// The engine's process-wide hooks, installed once for every test of a
// binary, as the program installs them before it starts the engine. A test
// binary of the engine's media or a layer above it includes this from one
// of its sources.
#include <gtest/gtest.h>

#include "engine/media/media_hooks.h"

namespace testenv {

class EngineHooks : public ::testing::Environment {
 public:
  void SetUp() override { InstallPpsCodec(); }
};

inline const ::testing::Environment* const kEngineHooks = ::testing::AddGlobalTestEnvironment(new EngineHooks);

}  // namespace testenv
