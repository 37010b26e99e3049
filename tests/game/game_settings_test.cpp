// The game settings in the game ini: the eight keys written in one rewrite
// of the file, so that a write cut off half way (here by a file-size limit
// in a child process) leaves the old file, and the file's other keys and
// sections kept by a write.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "game/game_settings.h"
#include "tests/support/test_env.h"

namespace {

const char kOldIni[] =
    "[ADVERT]\r\nWWW3=http://adverts.example/\r\n"
    "[GAMESET]\r\nQuickCatch=0\r\nAdvertACSencond=30\r\n"
    "[AI]\r\nweight_shape=2\r\n";

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

TEST(GameSettingsFile, AWriteCutOffHalfWayLeavesTheOldFile) {
  const std::string dir = testenv::MakeTempDir("settings-cut");
  const std::string path = dir + "/vonu.ini";
  std::ofstream(path, std::ios::binary) << kOldIni;
  const GameSettings changed{1, 1, 1, 0, 1, 50, 60, 2};

  // The new file is longer than the old one: the limit stops its writing
  // part of the way through.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlim_t limit = sizeof(kOldIni) + 16;
    const rlimit cut{limit, limit};
    setrlimit(RLIMIT_FSIZE, &cut);
    _exit(WriteGameSettings(path, changed) ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3) << "the write reports its failure";
  EXPECT_EQ(testenv::ReadFile(path), kOldIni);
  EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"vonu.ini"}) << "no part-written file is left";
  EXPECT_EQ(ReadGameSettings(path), GameSettings{});

  // Without the limit the write goes through whole and keeps the rest.
  ASSERT_TRUE(WriteGameSettings(path, changed));
  EXPECT_EQ(ReadGameSettings(path), changed);
  const std::string text = testenv::ReadFile(path);
  for (const char* kept : {"WWW3=http://adverts.example/", "AdvertACSencond=30", "[AI]", "weight_shape=2"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept;
  EXPECT_EQ(ReadAiWeights(path).weight_shape, 2);
}

}  // namespace
