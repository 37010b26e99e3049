// The replay file chooser on the headless screen with the generated skin:
// what a folder lists and in which order, entering a subfolder and going
// back no further than the starting folder, picking by the row under the
// pointer, opening a file for its owner, scrolling, an empty or missing
// folder, and a screenshot.
#include "frame/replay_file_chooser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine_events.h"
#include "platform/text.h"
#include "tests/frame/board_test_support.h"
#include "tests/support/headless_screen.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
constexpr int32_t kChosen = 71000009;
// The path the owner was handed, copied while it was lent.
std::string g_chosen;

class ChooserTest : public boardtest::BoardScreen {
 protected:
  void SetUp() override {
    BoardScreen::SetUp();
    root_ = fs::path(testenv::MakeTempDir("chooser")) / "replays";
    fs::create_directories(root_);
  }
  // A file whose last change lies minutesAgo minutes back.
  void Touch(const fs::path& relative, int minutesAgo) {
    const fs::path p = root_ / relative;
    fs::create_directories(p.parent_path());
    ASSERT_TRUE(plat::WriteFileBytes(p.string(), "QzRep", 5));
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
  }
  ReplayFileChooser* Open() {
    auto* chooser = OpenBoard<ReplayFileChooser>(*scene_);
    EXPECT_NE(chooser, nullptr);
    chooser->Open(root_.string(), scene_->GetId(), kChosen);
    PlaceBoard(*chooser, 95000);
    Step();
    return chooser;
  }
  static std::vector<std::string> Names(const ReplayFileChooser& c) {
    std::vector<std::string> out;
    for (const auto& e : c.GetEntries()) out.push_back(e.name + (e.folder ? "/" : ""));
    return out;
  }
  // An input record at the centre of a row of the list (0 the first row).
  static InputData AtRow(const ReplayFileChooser& c, int row) {
    const CanvasObject* list = c.GetTextCanvas();
    InputData in;
    in.x = static_cast<int32_t>(list->GetLeft()) + 20;
    in.y = static_cast<int32_t>(list->GetTop()) + (row + 1) * 20 + 10;
    return in;
  }
  void Send(ReplayFileChooser* c, int32_t id, const InputData* in = nullptr) {
    c->OnEvent(MakeEvent(c->GetId(), id, 0, reinterpret_cast<intptr_t>(in)));
  }
  fs::path root_;
};

TEST_F(ChooserTest, FoldersByNameThenReplaysNewestFirst) {
  Touch("old.qzrep", 90);
  Touch("new.QZREP", 1);
  Touch("middle.qzrep", 30);
  Touch("notes.txt", 0);
  Touch(".hidden.qzrep", 0);
  Touch("东风/a.qzrep", 5);
  Touch("b-folder/x.qzrep", 5);
  ReplayFileChooser* c = Open();
  EXPECT_EQ(c->GetTitle(), plat::Utf8ToGbk("选择录像"));
  EXPECT_EQ(Names(*c), (std::vector<std::string>{"b-folder/", "东风/", "new.QZREP", "middle.qzrep", "old.qzrep"}));
  EXPECT_EQ(c->GetSelected(), -1);
  ASSERT_NE(c->GetCancelButton(), nullptr);
  SaveShot("replay_chooser");
}

TEST_F(ChooserTest, SubfoldersAreEnteredAndLeftNoHigherThanTheStart) {
  Touch("东风/a.qzrep", 5);
  ReplayFileChooser* c = Open();
  ASSERT_EQ(Names(*c), (std::vector<std::string>{"东风/"}));
  const InputData first = AtRow(*c, 0);
  Send(c, ReplayFileChooser::EV_CHOOSER_OPEN, &first);
  EXPECT_EQ(c->GetFolder(), (root_ / "东风").string());
  EXPECT_EQ(Names(*c), (std::vector<std::string>{"../", "a.qzrep"}));
  c->OpenEntry(0);
  EXPECT_EQ(c->GetFolder(), root_.string());
  EXPECT_EQ(Names(*c), (std::vector<std::string>{"东风/"})) << "no way up from the starting folder";
  EXPECT_FALSE(c->HasAnswered());
}

TEST_F(ChooserTest, AClickSelectsTheRowUnderThePointerAndOkOpensIt) {
  Touch("a.qzrep", 3);
  Touch("b.qzrep", 2);
  ReplayFileChooser* c = Open();
  c->OnOk();
  EXPECT_FALSE(c->HasAnswered()) << "OK without a selection keeps the board";
  const InputData second = AtRow(*c, 1);
  Send(c, ReplayFileChooser::EV_CHOOSER_PICK, &second);
  ASSERT_EQ(c->GetSelected(), 1);
  Step();
  SaveShot("replay_chooser_selected");
  // The selected row is filled in the selection's colour.
  EXPECT_TRUE(testenv::NearColour(Pixel(second.x + 150, second.y), 0xB0D8F0, 3)) << std::hex << Pixel(second.x + 150, second.y);
  scene_->onEvent = [](const EventRecord& r) {
    if (r.messageId == kChosen && r.param1) g_chosen = reinterpret_cast<const char*>(r.param1);
  };
  c->OnOk();
  EXPECT_TRUE(c->HasAnswered());
  // The owner heard the program path of the older file (the second row).
  EXPECT_EQ(g_chosen, plat::Utf8ToGbk((root_ / "a.qzrep").string()));
}

TEST_F(ChooserTest, TheWheelScrollsWithinTheList) {
  for (int i = 0; i < 15; ++i) Touch("r" + std::to_string(100 + i) + ".qzrep", i);
  ReplayFileChooser* c = Open();
  ASSERT_EQ(c->GetEntries().size(), 15u);
  Send(c, ReplayFileChooser::EV_CHOOSER_SCROLL_DOWN);
  EXPECT_EQ(c->GetFirstRow(), 3);
  Send(c, ReplayFileChooser::EV_CHOOSER_SCROLL_DOWN);
  EXPECT_EQ(c->GetFirstRow(), 5) << "no further than the last page";
  const InputData top = AtRow(*c, 0);
  EXPECT_EQ(c->EntryAt(top.x, top.y), 5);
  Send(c, ReplayFileChooser::EV_CHOOSER_SCROLL_UP);
  Send(c, ReplayFileChooser::EV_CHOOSER_SCROLL_UP);
  EXPECT_EQ(c->GetFirstRow(), 0);
  c->Select(14);
  EXPECT_EQ(c->GetFirstRow(), 5) << "a selected row is scrolled into sight";
}

TEST_F(ChooserTest, AnEmptyOrMissingFolderListsNothing) {
  ReplayFileChooser* c = Open();
  EXPECT_TRUE(c->GetEntries().empty());
  EXPECT_FALSE(c->ShowFolder((root_ / "gone").string()));
  EXPECT_TRUE(c->GetEntries().size() == 1 && c->GetEntries()[0].up) << "only the way back";
  const InputData first = AtRow(*c, 0);
  Send(c, ReplayFileChooser::EV_CHOOSER_OPEN, &first);
  EXPECT_EQ(c->GetFolder(), root_.string());
}

}  // namespace
