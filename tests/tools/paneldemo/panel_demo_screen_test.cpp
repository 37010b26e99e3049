// The panel demo's screen, headless: built from the generated skin, drawn
// into the paint module's surface, saved as screens/paneldemo.png for people
// to look at, and probed at places computed from the layout.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/game_core.h"
#include "engine/core/object_module.h"
#include "engine/media/paint_module.h"
#include "engine/media/resource_module.h"
#include "engine/widgets/button.h"
#include "engine/widgets/widget_factories.h"
#include "panels/chat_box.h"
#include "panels/emoticon_picker.h"
#include "panels/panel_popup_menu.h"
#include "panels/panel_scroll_bar.h"
#include "panels/panel_widgets.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/image_codec.h"
#include "platform/present.h"
#include "platform/text.h"
#include "tests/support/headless_screen.h"
#include "tests/support/skin_check.h"
#include "tools/paneldemo/panel_demo_scene.h"


namespace {

using L = PanelDemoLayout;

class PanelDemoScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallEngineHooks();  // the pps decoder among them
    // The scene opens the skin itself.
    screen = std::make_unique<testenv::HeadlessScreen>(kPanelDemoWidth, kPanelDemoHeight, false);
    scene = new PanelDemoScene(plat::Utf8ToGbk(testenv::GeneratedSkinDir()));
    screen->om->AddObject(scene, nullptr);
    scene->OnLayout();
    screen->Step(20);
  }
  // The screenshot's pixel as a COLORREF.
  uint32_t Pixel(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * shot.width + static_cast<size_t>(x)) * 4;
    return static_cast<uint32_t>(shot.bgra[i + 2]) | (static_cast<uint32_t>(shot.bgra[i + 1]) << 8) |
           (static_cast<uint32_t>(shot.bgra[i]) << 16);
  }
  static bool Near(uint32_t a, uint32_t b, int tol) { return testenv::NearColour(a, b, tol); }
  void Shoot() {
    const std::string dir = testenv::ScreensDir();
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/paneldemo.png";
    std::string error;
    ASSERT_TRUE(screen->paint->SaveScreenshot(path, &error)) << error;
    const std::optional<std::vector<uint8_t>> bytes = plat::ReadFileBytes(path);
    ASSERT_TRUE(bytes && !bytes->empty());
    ASSERT_TRUE(plat::DecodeImageBytes(bytes->data(), bytes->size(), plat::ImageFormat::kPng, shot, error)) << error;
    ASSERT_EQ(shot.width, static_cast<unsigned>(kPanelDemoWidth));
    ASSERT_EQ(shot.height, static_cast<unsigned>(kPanelDemoHeight));
  }

  std::unique_ptr<testenv::HeadlessScreen> screen;
  PanelDemoScene* scene = nullptr;
  plat::DecodedImage shot;
};

TEST_F(PanelDemoScreenTest, EveryPartIsBuiltFromTheSkinAndShows) {
  ASSERT_TRUE(scene->Built());
  EXPECT_EQ(scene->PacksOpened(), 4) << "the generated skin's packs under " << testenv::GeneratedSkinDir();
  EXPECT_TRUE(screen->watch->Complete());
  ChatBox* chat = scene->Chat();
  ASSERT_NE(chat, nullptr);
  ASSERT_NE(chat->GetPicker(), nullptr);
  EmoticonPicker* picker = chat->GetPicker();
  EXPECT_EQ(picker->Entries().size(), 100u);
  EXPECT_EQ(picker->GetPageCount(), 2);
  ASSERT_NE(scene->Menu(), nullptr);
  EXPECT_EQ(scene->Menu()->GetItemCount(), 5);
  ASSERT_NE(scene->Field(), nullptr);
  EXPECT_EQ(scene->Field()->GetText(), "1000");
  ASSERT_NE(scene->History(), nullptr);
  EXPECT_EQ(scene->History()->GetEntries().size(), 6u);
  EXPECT_TRUE(scene->History()->GetList()->IsVisible());

  Shoot();
  // The chat's background rows, beside the picker and below the text.
  const int rowX = L::kChatLeft + 4, rowY = L::kChatTop + L::kChatHeight - 4;
  EXPECT_FALSE(Near(Pixel(rowX, rowY), 0xE8EEF2, 2)) << "the chat background covers the backdrop";
  // The picker's grid lines: the column line between cells 0 and 1.
  const int gridX = static_cast<int>(picker->GetLeft()) + picker->Pitch();
  const int gridY = static_cast<int>(picker->GetTop()) + picker->Pitch() * 5 + 3;
  EXPECT_TRUE(Near(Pixel(gridX, gridY), 0xE1E1E1u, 2)) << std::hex << Pixel(gridX, gridY);
  // Its black frame.
  EXPECT_TRUE(Near(Pixel(static_cast<int>(picker->GetLeft()), gridY), 0u, 2));
  // The highlight's blue frame around the hovered cell (13: column 2 of row 1).
  const int cellLeft = static_cast<int>(picker->GetLeft()) + 2 * picker->Pitch();
  const int cellTop = static_cast<int>(picker->GetTop()) + picker->Pitch();
  EXPECT_TRUE(Near(Pixel(cellLeft + 5, cellTop), 0xFF0000u, 2));
  // The menu: the normal item's face and the hovered last item's face.
  MenuItem* first = scene->Menu()->GetItem(0);
  EXPECT_TRUE(Near(Pixel(static_cast<int>(first->GetRight()) - 3, static_cast<int>(first->GetTop()) + 3), 0xF0F0F0u, 2));
  MenuItem* last = scene->Menu()->GetItem(4);
  EXPECT_TRUE(Near(Pixel(static_cast<int>(last->GetRight()) - 3, static_cast<int>(last->GetTop()) + 3), 0xCBDADCu, 2));
  // The separator under the third item.
  MenuItem* third = scene->Menu()->GetItem(2);
  EXPECT_TRUE(Near(Pixel(static_cast<int>(third->GetX()), static_cast<int>(third->GetBottom()) - 2), 0xA0A0A0u, 2));
  // The amount field's inside is the line box's colour.
  InputBox* field = scene->Field();
  EXPECT_TRUE(Near(Pixel(static_cast<int>(field->GetRight()) - 4, static_cast<int>(field->GetY()) + 8),
                   InputBox::kLineBackground, 2));
  // The horizontal bar's range fits: the thumb fills the track.
  PanelScrollBar* h = scene->HorizontalBar();
  EXPECT_EQ(h->GetThumbLength(), static_cast<int>(h->Track()->GetWidth()));
  EXPECT_EQ(Pixel(static_cast<int>(h->Track()->GetX()), L::kHBarY), Pixel(static_cast<int>(h->Track()->GetX()) + 30, L::kHBarY));
}

}  // namespace
