// The mahjong side panel: the chat gap by screen height, the bars 8 pixels
// narrower with the user list 2 pixels down and the separator strip under
// the advert bar (none in a match room), the chat's three-piece
// background, and the mahjong input bar's placement and menus.
#include "mahjong/mj_side_panel.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/widgets/popup_menu.h"
#include "engine/widgets/rich_text_edit.h"
#include "engine/widgets/button.h"
#include "mahjong/mj_side_bars.h"
#include "panels/match_list.h"
#include "panels/panel_popup_menu.h"
#include "panels/user_list.h"
#include "tests/panels/side_panel_fake.h"

namespace {

using paneltest::Engine;
using paneltest::FakeSidePanelHost;
using paneltest::G;
using paneltest::Player;

constexpr uint32_t kTopColour = 0x303030, kRowColour = 0x505050, kBottomColour = 0x707070;
// A grey within the stretched draw's rounding of another.
bool Near(uint32_t a, uint32_t b) {
  const int d = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
  return d >= -2 && d <= 2;
}

// The platform panel's pictures, the mahjong ones, and the fake host, on a
// screen of the given height.
class MjSide : public ::testing::Test {
 protected:
  void SetUp() override { Start(600); }
  void TearDown() override {
    SetSidePanelHost(nullptr);
    plat::SetClock(nullptr);
  }
  void Start(int screenHeight) {
    e = std::make_unique<Engine>(800, screenHeight);
    paneltest::AddSidePictures(*e);
    e->AddSolid("SystemChatBox3", 40, 8, kBottomColour);
    e->AddSolid("InputBarBoxBK", 180, 28, 0xE0E0E0);
    // The system bar's three pieces, the last one (the separator) 10 high.
    e->paint->UnloadImage("bit_SystemBar");
    AddFrames("bit_SystemBar", 250, 10, {0x305030, 0x306030, 0x307030});
    SetSidePanelHost(&host);
    plat::SetClock(&e->clock);
    host.seats[0] = Player(1, G("自己"), 0, 4);
    host.seats[1] = Player(2, G("对家"), 1, 4);
  }
  // A picture of one solid w x h frame per colour.
  void AddFrames(const std::string& name, int w, int h, std::initializer_list<uint32_t> colours) {
    std::vector<uint8_t> pixels;
    for (uint32_t c : colours)
      for (int i = 0; i < w * h; ++i)
        pixels.insert(pixels.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c >> 16), 255});
    ImageFrame frame;
    frame.width = static_cast<uint16_t>(w);
    frame.height = static_cast<uint16_t>(h);
    frame.frameCount = static_cast<uint16_t>(colours.size());
    frame.pixels = pixels.data();
    frame.pixelBytes = static_cast<uint32_t>(pixels.size());
    ImageInfo info;
    info.frame = &frame;
    info.width = w;
    info.height = h;
    e->paint->RegisterImage(&info, name);
  }
  MjSidePanel* Make(IntRect rect = {550, 0, 800, 600}) {
    panel = new MjSidePanel();
    host.panel = panel;
    e->Add(panel);
    panel->SetRect(rect);
    return panel;
  }

  std::unique_ptr<Engine> e;
  FakeSidePanelHost host;
  MjSidePanel* panel = nullptr;
};

// Heights of the fixture's pictures: the advert bar 25 + 22 + 12 + 4 x 26 +
// 1, the user list 20 + 12 + 26 x 5, the input bar 70.
constexpr int kAdvert = 164, kUserList = 162, kInput = 70;

TEST_F(MjSide, TheChatGapIsThreePixelsMoreOnAScreenAtMost600High) {
  struct Case {
    int screenHeight, gap;
  };
  int heights[2] = {0, 0};
  int i = 0;
  for (const Case c : {Case{600, 6}, Case{601, 3}}) {
    SCOPED_TRACE(c.screenHeight);
    Start(c.screenHeight);
    Make({550, 0, 800, 560});
    heights[i++] = panel->GetChatBoxHeight();
    EXPECT_EQ(panel->GetChatBoxHeight(), 560 - c.gap - kAdvert - kUserList - kInput);
    SetSidePanelHost(nullptr);
  }
  EXPECT_EQ(heights[1] - heights[0], 3);
}

TEST_F(MjSide, AMatchRoomLeavesNoGapAndMakesNeitherCanvas) {
  host.matchMode = true;
  Make({550, 0, 800, 600});
  EXPECT_EQ(panel->GetChatBoxHeight(), 600 - 300 - kInput);
  EXPECT_EQ(panel->GetSeparatorCanvas(), nullptr);
  EXPECT_EQ(panel->GetSystemBarCanvas(), nullptr);
  EXPECT_EQ(panel->FindAdvertBar(), nullptr);
  EXPECT_EQ(panel->FindUserListBar(), nullptr);
  ASSERT_NE(panel->FindMatchListBar(), nullptr);
  EXPECT_DOUBLE_EQ(panel->FindMatchListBar()->GetWidth(), 250 - 8);
  EXPECT_DOUBLE_EQ(panel->FindMatchListBar()->GetTop(), 0);
}

TEST_F(MjSide, TheBarsAreNarrowerAndTheUserListSitsUnderTheSeparator) {
  Make({550, 0, 800, 600});
  AdvertBar* advert = panel->FindAdvertBar();
  UserListBar* users = panel->FindUserListBar();
  ASSERT_TRUE(advert && users);
  EXPECT_NE(dynamic_cast<MjAdvertBar*>(advert), nullptr);
  EXPECT_NE(dynamic_cast<MjUserListBar*>(users), nullptr);
  EXPECT_NE(dynamic_cast<MjChatBox*>(panel->FindChatBox()), nullptr);
  EXPECT_NE(dynamic_cast<MjInputBar*>(panel->FindInputBar()), nullptr);
  for (const GameObject* bar : {static_cast<const GameObject*>(advert), static_cast<const GameObject*>(users),
                                static_cast<const GameObject*>(panel->FindChatBox()),
                                static_cast<const GameObject*>(panel->FindInputBar())}) {
    EXPECT_DOUBLE_EQ(bar->GetWidth(), 250 - 8);
    EXPECT_DOUBLE_EQ(bar->GetX(), 675);
  }
  EXPECT_DOUBLE_EQ(users->GetTop(), advert->GetBottom() + 2);
  EXPECT_EQ(users->Columns().size(), 6u) << "the platform's silver-room columns";
  // The system bar behind both, 4 pixels taller than the platform's.
  CanvasObject* system = panel->GetSystemBarCanvas();
  ASSERT_NE(system, nullptr);
  EXPECT_DOUBLE_EQ(system->GetHeight(), kUserList + kAdvert + 6);
  EXPECT_DOUBLE_EQ(system->GetTop(), 0);
  // The separator: the system bar's frame 2 (10 high here), its lower edge
  // at about the user list's top.
  CanvasObject* separator = panel->GetSeparatorCanvas();
  ASSERT_NE(separator, nullptr);
  EXPECT_TRUE(separator->IsVisible());
  EXPECT_DOUBLE_EQ(separator->GetWidth(), 250);
  EXPECT_DOUBLE_EQ(separator->GetHeight(), 10);
  EXPECT_DOUBLE_EQ(separator->GetY(), kAdvert - (10 - 5) / 2);
  // The chat box over the input bar, which ends at the panel's bottom.
  ChatBox* chat = panel->FindChatBox();
  EXPECT_DOUBLE_EQ(chat->GetHeight(), panel->GetChatBoxHeight());
  EXPECT_DOUBLE_EQ(chat->GetBottom(), 600 - kInput);
  EXPECT_DOUBLE_EQ(panel->FindInputBar()->GetBottom(), 600);
}

// The chat's background: the top piece, middle rows while they end above
// the bottom piece, and the bottom piece at the bottom; a box shorter than
// the three pieces has no middle row.
TEST_F(MjSide, TheChatBackgroundHasThreePieces) {
  struct Case {
    int height;
    bool middle;
  };
  for (const Case c : {Case{14, false}, Case{24, true}, Case{100, true}}) {
    SCOPED_TRACE(c.height);
    auto* box = new MjChatBox();
    e->Add(box);
    box->SetSize(200, c.height);
    box->Layout();
    ASSERT_NE(box->GetPane(), nullptr);
    CanvasObject* bg = box->GetPane()->GetBackgroundCanvas();
    ASSERT_NE(bg, nullptr);
    ASSERT_EQ(bg->PixelHeight(), c.height);
    EXPECT_TRUE(Near(bg->GetPixelRGB(100, 0), kTopColour));
    EXPECT_TRUE(Near(bg->GetPixelRGB(100, c.height - 1), kBottomColour));
    EXPECT_TRUE(Near(bg->GetPixelRGB(100, c.height - 7), kBottomColour));
    int rows = 0;
    for (int y = 0; y < c.height; ++y) rows += Near(bg->GetPixelRGB(100, y), kRowColour) ? 1 : 0;
    EXPECT_EQ(rows > 0, c.middle);
    if (!c.middle) {
      EXPECT_TRUE(Near(bg->GetPixelRGB(100, 7), kBottomColour)) << "the bottom piece over the top one";
    }
    e->scene->DestroyObject(box, 0);
  }
}

TEST_F(MjSide, TheInputBarPlacesItsPartsAndMenusTheMahjongWay) {
  Make({550, 0, 800, 600});
  SystemInputBar* bar = panel->FindInputBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->GetInputBackground() && bar->GetEditor() && bar->GetQuickChatButton() && bar->GetSendButton());
  const double left = bar->GetLeft(), top = bar->GetTop(), w = bar->GetWidth();
  // The send button 40 wide, the quick-chat button 20, the box picture 28 high.
  const int box = static_cast<int>(w) - 40 - 20;
  const GameObject* back = bar->GetInputBackground();
  EXPECT_DOUBLE_EQ(back->GetWidth(), box);
  EXPECT_DOUBLE_EQ(back->GetX(), left + box / 2 + 25);
  EXPECT_DOUBLE_EQ(back->GetY(), top + 3 * 28 / 4 + 31);
  EXPECT_DOUBLE_EQ(bar->GetEditor()->GetHeight(), 20);
  EXPECT_DOUBLE_EQ(bar->GetEditor()->GetY(), back->GetY());
  const GameObject* quickButton = bar->GetQuickChatButton();
  EXPECT_DOUBLE_EQ(quickButton->GetX(), back->GetRight() - quickButton->GetWidth() / 2 - 5);
  EXPECT_DOUBLE_EQ(quickButton->GetY(), back->GetY());
  EXPECT_DOUBLE_EQ(bar->GetSendButton()->GetX(), left + w - bar->GetSendButton()->GetWidth() / 2);
  EXPECT_DOUBLE_EQ(bar->GetSendButton()->GetY(), back->GetY());
  // The quick-chat menu: items 208 wide, its bottom 8 pixels above the button.
  PopupMenu* quick = bar->GetQuickChatMenu();
  ASSERT_NE(quick, nullptr);
  bar->ToggleQuickChatMenu();
  ASSERT_TRUE(quick->IsVisible());
  EXPECT_DOUBLE_EQ(quick->GetBottom(), bar->GetQuickChatButton()->GetTop() - 8);
  EXPECT_DOUBLE_EQ(quick->GetRight(), bar->GetQuickChatButton()->GetRight());
  EXPECT_EQ(bar->Style().quickMenuItemWidth, 208);
  // The quick-set menu in the mahjong greens.
  ASSERT_NE(bar->GetQuickSetMenu(), nullptr);
  EXPECT_EQ(bar->Style().quickSetBack, 0xE6EDD4u);
  EXPECT_EQ(bar->Style().quickSetFrame, 0x708359u);
  EXPECT_FALSE(bar->Style().recentreKeypad);
}

}  // namespace
