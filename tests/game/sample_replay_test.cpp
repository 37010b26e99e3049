// The replay writer's sample is a replay of this game: the game's own
// application takes it in its viewer (same game code and version), where a
// replay of another game is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "frame/game_replay.h"
#include "frame/replay_file.h"
#include "game/game_app.h"
#include "tools/replaywriter/replay_script.h"

namespace {

std::string Sample() {
  std::ifstream in(std::string(VONU_SOURCE_DIR) + "/tools/replaywriter/sample_round.txt");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(SampleReplay, TheGamesViewerTakesTheWritersSample) {
  for (const bool otherGame : {false, true}) {
    SCOPED_TRACE(otherGame ? "another game's code" : "the sample");
    std::string script = Sample();
    if (otherGame) script.replace(script.find("game vonu"), 9, "game PVMJ");
    std::vector<std::string> errors;
    auto file = replaywriter::BuildReplay(script, errors);
    ASSERT_TRUE(file.has_value()) << (errors.empty() ? "" : errors[0]);
    CGameApp app;
    GameReplay player(app.GetReplayHost());  // not on a scene: the file is only parsed
    EXPECT_EQ(player.ParseFile(file->data(), file->size()), otherGame ? 0 : 1);
    auto loaded = replay::LoadReplay(replay::Layout::kGame, file->data(), file->size(), nullptr);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->header.gameCode == CGameApp::kGameCode, !otherGame);
    EXPECT_EQ(loaded->header.versionMajor, CGameApp::kVersionMajor);
    EXPECT_EQ(loaded->header.versionMinor, CGameApp::kVersionMinor);
  }
}

}  // namespace
