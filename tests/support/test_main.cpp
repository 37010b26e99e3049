// Every test process runs in a fresh program folder with headless devices,
// and finds the program's read-only resources (the generated skin) where the
// build puts them beside the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/files.h"

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/vonu-test.XXXXXX";
  const char* dir = mkdtemp(tmpl);
  if (dir) setenv("VONU_HOME", dir, 1);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("VONU_HEADLESS", "1", 0);
  plat::SetResourceDirForTest(VONU_RESOURCE_DIR);
  ::testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  if (dir && !std::getenv("VONU_KEEP_TEST_HOME")) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  return rc;
}
