// The real program at the table, photographed at the two screen sizes of
// the default skin, with a long chat and the player card the hall asked for
// open over the table; the picture is probed at computed places: no tile
// backs stray at the window's left edge, the scroll bars are the skin's
// pictures, a Latin word sits evenly in its half cells, the silver room
// offers the safe-box button, and the player card shows the player's
// character picture from the hall's folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/widgets/rich_text_view.h"
#include "engine/widgets/scroll_bar.h"
#include "frame/game_frame_view.h"
#include "game/game_app.h"
#include "game/mj_game.h"
#include "panels/chat_box.h"
#include "panels/input_bar.h"
#include "panels/panel_scroll_bar.h"
#include "panels/sub_system.h"
#include "panels/user_list.h"
#include "platform/files.h"
#include "platform/image_codec.h"
#include "tests/support/app_rig.h"
#include "tests/support/headless_screen.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

struct ScreenSize {
  int width, height;
};

// The table's felt: its dark green texture, and nothing brighter (a tile
// back's face and stripes are lighter).
bool Felt(uint32_t c) {
  const int r = apprig::Red(c), g = apprig::Green(c), b = apprig::Blue(c);
  return r >= 0x10 && r <= 0x28 && g >= 0x48 && g <= 0x68 && b >= 0x20 && b <= 0x38;
}
// Text ink on the chat pane's light background.
bool Ink(uint32_t c) { return apprig::Red(c) + apprig::Green(c) + apprig::Blue(c) < 3 * 150; }

// The pixel of an image frame at (x, y), 0xRRGGBB.
uint32_t ImageRgb(const ImageInfo& info, int x, int y) {
  return testenv::HeadlessScreen::ImagePixel(info, x, y) & 0xFFFFFF;
}

IntRect RectOf(const GameObject& o) {
  return IntRect{static_cast<int>(o.GetLeft()), static_cast<int>(o.GetTop()), static_cast<int>(o.GetRight()),
                 static_cast<int>(o.GetBottom())};
}

class RigScreens : public ::testing::TestWithParam<ScreenSize> {
 protected:
  // A silver room where the own player may use the safe box: the own
  // player "player" (character 1) at chair 0, "南风" (character 2) at chair
  // 1; the group's name is a Latin word, so the welcome line shows one.
  void SetUp() override {
    RigOptions o;
    o.width = GetParam().width;
    o.height = GetParam().height;
    o.room = apprig::RoomKind::kSilver;
    o.hall.groupName = "player";
    o.hall.players.push_back(apprig::Player(o.hall.userId, 0, "player", 5000, o.hall.tableNumber, 1));
    o.hall.players.push_back(apprig::Player(1002, 1, "南风", 3000, o.hall.tableNumber, 2));
    rig = std::make_unique<AppRig>(o);
    ASSERT_NO_FATAL_FAILURE(rig->Start());
    // Enough notices for the chat pane's scroll bar (shown from the top,
    // where the welcome line is), and the own player's card, asked for by
    // the hall, at the pointer over the table.
    for (int i = 0; i < 30; ++i) rig->App().AppendChatLine(apprig::Gbk("第" + std::to_string(i) + "行\r\n"));
    ASSERT_NE(rig->ChatBox(), nullptr);
    ASSERT_NE(rig->ChatBox()->GetPane(), nullptr);
    rig->Frames(5);
    rig->ChatBox()->GetPane()->ScrollToTop();
    rig->MoveTo(rig->Width() / 4, rig->Height() / 4);
    ASSERT_TRUE(rig->SendHall(7, rig->Script().players[0]));
    rig->Frames(20);
    ASSERT_TRUE(rig->Screenshot("rig_table_" + std::to_string(o.width) + "x" + std::to_string(o.height) + ".png"));
  }

  void ExpectNoStrayColumn() {
    IntRect t;
    rig->Table()->GetRect(t);
    // Between the window's border and the table's corner pieces (13 pixels
    // in) the felt shows, from just below the title bar down past the
    // corner, above the left seat's name board.
    const IntRect strip{t.left + 1, t.top + 2, t.left + 12, t.top + 230};
    EXPECT_EQ(rig->CountPixels(strip, [](uint32_t c) { return !Felt(c); }), 0)
        << "something other than felt lies at the window's left edge";
  }

  void ExpectSkinScrollBars() {
    EXPECT_TRUE(rig->Skin().Complete());
    // The step buttons of the user list's and the chat pane's vertical bars
    // show the skin's step-button pictures.
    ImageInfo up, down;
    rig->Side()->FindImage(up, "ScrollBar_VertUpBtn", 0);
    rig->Side()->FindImage(down, "ScrollBar_VertDownBtn", 0);
    ASSERT_NE(up.frame, nullptr);
    ASSERT_NE(down.frame, nullptr);
    auto* users = rig->FindAs<UserListBar>("UserListBar");
    ASSERT_NE(users, nullptr);
    ASSERT_NE(rig->ChatBox()->GetPane(), nullptr);
    const std::pair<const char*, ScrollBarBase*> bars[] = {{"user list", users->GetVerticalBar()},
                                                           {"chat", rig->ChatBox()->GetPane()->GetVScrollBar()}};
    for (const auto& [what, bar] : bars) {
      SCOPED_TRACE(what);
      ASSERT_NE(bar, nullptr);
      ASSERT_TRUE(bar->IsVisible());
      for (auto [button, image] : {std::pair{bar->FirstButton(), &up}, std::pair{bar->SecondButton(), &down}}) {
        ASSERT_NE(button, nullptr);
        const apprig::Point c = AppRig::Centre(button);
        EXPECT_TRUE(apprig::Near(rig->Pixel(c.x, c.y), ImageRgb(*image, image->width / 2, image->height / 2), 4))
            << std::hex << rig->Pixel(c.x, c.y);
      }
    }
  }

  void ExpectEvenLatinWord() {
    // The welcome line names the group: "您的位置：player 第4桌".
    const RichTextView* pane = rig->ChatBox()->GetPane();
    const IntRect word = apprig::TextRect(*pane, "player");
    ASSERT_FALSE(word.IsEmpty()) << rig->ChatText();
    const IntRect shown = pane->GetTextRect();
    ASSERT_TRUE(shown.Contains(word.left, word.top) && shown.Contains(word.right - 1, word.bottom - 1))
        << "the welcome line is scrolled away";
    // The ink's columns from the first to the last: no blank run inside the
    // word wider than the gaps a half-width face leaves between letters.
    std::vector<bool> inked;
    for (int x = word.left; x < word.right; ++x)
      inked.push_back(rig->CountPixels(IntRect{x, word.top, x + 1, word.bottom}, Ink) > 0);
    int first = -1, last = -1;
    for (int i = 0; i < static_cast<int>(inked.size()); ++i)
      if (inked[i]) {
        if (first < 0) first = i;
        last = i;
      }
    ASSERT_GE(first, 0) << "the word shows no ink";
    int widest = 0, run = 0;
    for (int i = first; i <= last; ++i) {
      run = inked[i] ? 0 : run + 1;
      widest = std::max(widest, run);
    }
    EXPECT_LE(widest, 2) << "a gap of " << widest << " pixels inside \"player\"";
  }

  void ExpectSafeBoxButton() {
    ASSERT_TRUE(rig->App().CanUseBank());
    GameObject* button = rig->Find(apprig::Gbk("系统栏划银按钮").c_str());
    ASSERT_NE(button, nullptr) << "no safe-box button in the input bar";
    EXPECT_TRUE(button->IsVisible());
    ImageInfo picture;
    rig->Side()->FindImage(picture, apprig::Gbk("qz保险箱按钮").c_str(), 0);
    ASSERT_NE(picture.frame, nullptr);
    const apprig::Point c = AppRig::Centre(button);
    EXPECT_TRUE(apprig::Near(rig->Pixel(c.x, c.y), ImageRgb(picture, picture.width / 2, picture.height / 2), 4))
        << std::hex << rig->Pixel(c.x, c.y);
    // It stands among the operate buttons, inside the input bar.
    EXPECT_TRUE(RectOf(*rig->InputBar()).Contains(c.x, c.y));
  }

  void ExpectCharacterOnTheCard() {
    CanvasObject* card = rig->Frame()->GetPlayerBoard();
    ASSERT_NE(card, nullptr) << "no player card";
    ASSERT_TRUE(card->IsVisible()) << "the card is not shown";
    // Character 1's picture of the hall's folder, 135 x 270, lies on it.
    auto png = plat::ReadFileBytes(testenv::GeneratedHallRoot() + "/Share/Image/Character/1/135x270.png");
    ASSERT_TRUE(png.has_value());
    plat::DecodedImage picture;
    std::string error;
    ASSERT_TRUE(plat::DecodeImageBytes(png->data(), png->size(), plat::ImageFormat::kPng, picture, error)) << error;
    ASSERT_EQ(picture.width, 135u);
    ASSERT_EQ(picture.height, 270u);
    auto rgb = [&](int x, int y) {
      const uint8_t* p = picture.bgra.data() + 4 * (static_cast<size_t>(y) * picture.width + x);
      return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    };
    const std::pair<int, int> samples[] = {{67, 135}, {67, 40}, {67, 230}, {30, 135}, {105, 135}};
    const IntRect r = RectOf(*card);
    bool found = false;
    for (int y = r.top; y + 270 <= r.bottom && !found; ++y)
      for (int x = r.left; x + 135 <= r.right && !found; ++x) {
        found = true;
        for (auto [sx, sy] : samples)
          if (!apprig::Near(rig->Pixel(x + sx, y + sy), rgb(sx, sy), 4)) {
            found = false;
            break;
          }
      }
    EXPECT_TRUE(found) << "the card shows no character picture";
  }

  std::unique_ptr<AppRig> rig;
};

TEST_P(RigScreens, TheTableShowsTheMendedPicture) {
  {
    SCOPED_TRACE("no stray column");
    ExpectNoStrayColumn();
  }
  {
    SCOPED_TRACE("the skin's scroll bars");
    ExpectSkinScrollBars();
  }
  {
    SCOPED_TRACE("readable Latin text");
    ExpectEvenLatinWord();
  }
  {
    SCOPED_TRACE("the safe-box button");
    ExpectSafeBoxButton();
  }
  {
    SCOPED_TRACE("a character picture on the player card");
    ExpectCharacterOnTheCard();
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RigScreens, ::testing::Values(ScreenSize{1366, 768}, ScreenSize{1024, 768}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
