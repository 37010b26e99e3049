// Image lookup with its run-log lines, and saving an image through the
// installed pps writer.
#include <string>
#include <vector>

#include "engine/core/engine_log.h"
#include "tests/engine_core/scene_api_fakes.h"
#include "tests/support/test_env.h"

namespace {

using scenetest::SceneFixture;

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t CountOf(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
  return n;
}

class SceneImageTest : public SceneFixture {
 protected:
  // Reads the whole run log afresh on each call. The log may already hold lines, so a test takes
  // it before and after an action and looks only at the part that was added.
  std::string Log() { return testenv::ReadFile(RunLogPath()); }
};

TEST_F(SceneImageTest, FindImageLogsMissingImagesAndFramesOutside) {
  struct Case {
    const char* name;
    int frame;
    bool found;
    // A frame number outside the image, on either side, ends at the last frame: 5 and -1 both give
    // 2 for the three frames of "tiles".
    int frameIndex;
    std::string line;  // the run-log line, empty for none
  };
  const Case cases[] = {
      {"tiles", 1, true, 1, ""},
      {"tiles", 5, true, 2, "res \"tiles\" invalid frame(5)!"},
      {"tiles", -1, true, 2, "res \"tiles\" invalid frame(-1)!"},
      {"nothing", 0, false, 0, "res \"nothing\" does not exists!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.frame));
    const std::string before = Log();
    ImageInfo out;
    // A leftover width shows that a failed lookup resets the caller's struct: for "nothing" the 99
    // must become 0.
    out.width = 99;
    ImageInfo& got = scene->FindImage(out, c.name, c.frame);
    EXPECT_EQ(&got, &out);
    EXPECT_EQ(out.frame != nullptr, c.found);
    EXPECT_EQ(out.frameIndex, c.frameIndex);
    EXPECT_EQ(out.width, c.found ? 4 : 0);
    const std::string after = Log();
    // This has to stop the test, because substr throws when its start lies past the end of the
    // string.
    ASSERT_GE(after.size(), before.size());
    const std::string added = after.substr(before.size());
    if (c.line.empty()) {
      EXPECT_EQ(added, "");
    } else {
      EXPECT_EQ(CountOf(added, c.line), 1u) << added;
      // Counting line ends as well catches an extra line with different text, which the count
      // above would miss.
      EXPECT_EQ(CountOf(added, "\n"), 1u) << added;
    }
  }
}

struct Written {
  std::vector<uint8_t> colourBlock;
  int coding = 0;
  uint16_t frames = 0;
  std::vector<uint8_t> bytes;
  std::string path;
  int calls = 0;
};
// The two hooks below are free functions with no context argument, so they leave what they
// received in this global, and SetUp clears it before each test.
Written g_written;

std::vector<uint8_t> RecordingEncode(const ImageFrame& frame, const uint8_t* colourBlock, int coding) {
  g_written.colourBlock.assign(colourBlock, colourBlock + 32);
  g_written.coding = coding;
  g_written.frames = frame.frameCount;
  return {1, 2, 3};
}

int RecordingSave(const uint8_t* data, size_t size, std::string_view path) {
  // Counted before the path is judged, so a write that fails still shows as one save.
  ++g_written.calls;
  g_written.bytes.assign(data, data + size);
  g_written.path = std::string(path);
  return path == "readonly\\x.pps" ? 0 : 1;
}

std::vector<uint8_t> EmptyEncode(const ImageFrame&, const uint8_t*, int) { return {}; }

class SavePpsTest : public SceneImageTest {
 protected:
  void SetUp() override {
    SceneImageTest::SetUp();
    g_written = Written{};
    SetPpsWriter(&RecordingEncode, &RecordingSave);
  }
  void TearDown() override {
    SetPpsWriter(nullptr, nullptr);
    SceneImageTest::TearDown();
  }
};

TEST_F(SavePpsTest, EncodesTheWholeImageWithCodingSixAndWritesIt) {
  EXPECT_EQ(scene->SaveImageAsPps("tiles", "temp\\tiles.pps"), 1);
  EXPECT_EQ(g_written.coding, 6);
  EXPECT_EQ(g_written.colourBlock, std::vector<uint8_t>(32, 0));
  EXPECT_EQ(g_written.frames, 3);
  EXPECT_EQ(g_written.bytes, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(g_written.path, "temp\\tiles.pps");
}

TEST_F(SavePpsTest, RefusalsWriteNothing) {
  struct Case {
    const char* what;
    std::string name, path;
    int result;
    // Tells a refusal from a failed write, as both return 0: a missing image or a path of 260
    // characters never reaches the save hook, while "readonly\\x.pps" reaches it once.
    int saves;
  };
  const Case cases[] = {
      {"missing image", "nothing", "a.pps", 0, 0},
      {"longest path", "tiles", std::string(259, 'p'), 1, 1},
      {"path too long", "tiles", std::string(260, 'p'), 0, 0},
      {"write fails", "tiles", "readonly\\x.pps", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_written.calls = 0;
    EXPECT_EQ(scene->SaveImageAsPps(c.name.c_str(), c.path.c_str()), c.result);
    EXPECT_EQ(g_written.calls, c.saves);
  }
  EXPECT_EQ(scene->SaveImageAsPps("tiles", nullptr), 0);
  // An encoder that returns no bytes ends the save with 0 before the save hook is called.
  SetPpsWriter(&EmptyEncode, &RecordingSave);
  g_written.calls = 0;
  EXPECT_EQ(scene->SaveImageAsPps("tiles", "a.pps"), 0);
  EXPECT_EQ(g_written.calls, 0);
  SetPpsWriter(nullptr, nullptr);
  EXPECT_EQ(scene->SaveImageAsPps("tiles", "a.pps"), 0);
}

}  // namespace
