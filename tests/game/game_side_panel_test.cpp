// The game's side panel: the deposit option bar's places for one, two and
// three buttons, its place under the user list (or 2 pixels under the match
// list) and the chat height it leaves, the bar's events, and the
// auto-refill panel: OK with no amount, 0, an amount with the box off and
// on, Cancel, the label, and the events it keeps to itself.
#include "game/game_side_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/widgets/button.h"
#include "game/auto_refill_panel.h"
#include "game/deposit_option_bar.h"
#include "game/mj_game.h"
#include "panels/input_bar.h"
#include "panels/match_list.h"
#include "panels/panel_widgets.h"
#include "panels/user_list.h"
#include "tests/panels/side_panel_fake.h"

namespace {

using paneltest::Engine;
using paneltest::FakeSidePanelHost;
using paneltest::G;
using paneltest::Player;

// The application's side of the panel: the stored setting, what was
// stored, the shortfall it answers and the recharge presses.
class FakeGameSide : public GameSideHost {
 public:
  // Hands out the live member by reference, so a test that assigns side.settings changes what the
  // next read of the setting gives.
  const AutoRefillSettings& AutoRefill() const override { return settings; }
  // The amount comes first here, but a braced AutoRefillSettings starts with the switch: {1, 800}
  // is on with 800. Keeping a copy of each call in stored lets a test tell one store from two, or
  // from none.
  void SetAutoRefill(int32_t amount, int32_t on) override {
    settings.nFixDeposit = amount;
    settings.bAutoFix = on;
    stored.push_back(settings);
  }
  // Writes the shortfall in both outcomes and answers true only when it is above zero, so a test
  // that expects the safe box to open must set one first. The counter is mutable because the
  // interface makes this call const.
  bool GetAutoRefillShortfall(int32_t& out) const override {
    ++shortfallAsked;
    out = shortfall;
    return shortfall > 0;
  }
  int ToggleRechargeDialog() override { return ++recharges; }

  AutoRefillSettings settings;
  std::vector<AutoRefillSettings> stored;
  int32_t shortfall = 0;
  mutable int shortfallAsked = 0;
  int recharges = 0;
};

// Records the events sent to it (the table view's place).
class RecordingTable : public GameObject {
 public:
  int OnEvent(const EventRecord& record) override {
    events.push_back(record.messageId);
    return 1;
  }
  std::vector<int32_t> events;
};

// The size of the three option button pictures; the expected gaps, centres and bar heights below
// are all worked out from it.
constexpr int kButtonWidth = 60, kButtonHeight = 24;

class GameSide : public ::testing::Test {
 protected:
  // Pictures, host and clock are all in place before a test calls Make, since the panel builds and
  // measures its buttons from then on.
  void SetUp() override {
    paneltest::AddSidePictures(e);
    e.AddSolid("SystemChatBox3", 40, 8, 0x707070);
    e.AddSolid("InputBarBoxBK", 180, 24, 0xE0E0E0);
    e.AddSolid(G("压底色块"), 240, 32, 0xC0D0B0);
    for (const char* name : {"充值", "低保", "自动补银"}) e.AddSolid(G(name), kButtonWidth, kButtonHeight, 0xD0A030);
    e.AddSolid(G("系统信息框模板"), 96, 96, 0x4070B0);
    e.AddSolid(G("系统信息框_关闭"), 22, 20, 0xC05030);
    e.AddSolid(G("系统通知框_按钮"), 72, 26, 0x508060);
    AddFrames(G("复选框"), 16, 16, {0xF0F0F0, 0x202020, 0x202020, 0x909090});
    SetSidePanelHost(&host);
    plat::SetClock(&e.clock);
    host.seats[0] = Player(1, G("自己"), 0, 4);
  }
  // Both pointers lead to members of this fixture, so they are taken back before the fixture goes.
  void TearDown() override {
    SetSidePanelHost(nullptr);
    plat::SetClock(nullptr);
  }
  // Builds one picture of several frames, each filled with a single colour and laid one after the
  // other. A colour's low byte is stored first and 255 last: 0xF0A030 becomes 30, A0, F0, FF. Four
  // frames of 16 by 16 take 4 * 256 * 4 = 4096 bytes.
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
    e.paint->RegisterImage(&info, name);
  }
  // The default place is a column 250 wide and 600 high that ends at x 800. The host learns of the
  // panel before it is added and laid out, so calls made during those steps can already find it.
  // The panel is built on side itself, so that object must stay the same one while the panel
  // lives.
  GameSidePanel* Make(IntRect rect = {550, 0, 800, 600}) {
    panel = new GameSidePanel(side, false);
    host.panel = panel;
    e.Add(panel);
    panel->SetRect(rect);
    return panel;
  }
  // Delivers what the engine has queued (posted events).
  void Run() { e.Step(); }

  Engine e;
  FakeSidePanelHost host;
  FakeGameSide side;
  GameSidePanel* panel = nullptr;
};

// ---------------------------------------------------------------- the bar

TEST_F(GameSide, TheBarSpreadsItsVisibleButtonsWithEqualGaps) {
  Make();
  DepositOptionBar* bar = panel->FindDepositOptionBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetButtonWidth(), kButtonWidth);
  // Centres are compared relative to the bar's left edge, which keeps the panel's own place out of
  // the expected numbers.
  const double left = bar->GetLeft();
  ASSERT_DOUBLE_EQ(bar->GetWidth(), 242);
  struct Case {
    bool recharge, relief, refill;
    std::vector<double> x;  // the visible buttons' centres, left to right
  };
  // The first centre is the gap plus half a button, and each next one is a button and a gap
  // further on. With two buttons, 122 / 3 is cut to 40, giving 40 + 30 = 70 and 70 + 60 + 40 =
  // 170; with three, 62 / 4 is cut to 15, giving 45, 120 and 195.
  const Case cases[] = {
      {true, false, false, {30 + 91}},                       // gap (242 - 60) / 2
      {true, false, true, {30 + 40, 90 + 80}},               // gap (242 - 120) / 3, cut to 40
      {true, true, true, {30 + 15, 90 + 30, 150 + 45}},      // gap (242 - 180) / 4, cut to 15
  };
  for (const Case& c : cases) {
    // The order must match the values of DepositOptionBar::Place, because the loop uses the place
    // as the index.
    const bool shown[] = {c.recharge, c.relief, c.refill};
    for (int p = 0; p < DepositOptionBar::kPlaces; ++p) {
      Button* b = bar->GetButton(static_cast<DepositOptionBar::Place>(p));
      ASSERT_NE(b, nullptr);
      if (shown[p]) b->Show(); else b->Hide();
    }
    // The buttons were shown and hidden one by one, so the places are worked out again once the
    // whole set is known.
    bar->Layout();
    ASSERT_EQ(bar->CountVisibleButtons(), static_cast<int>(c.x.size()));
    std::vector<double> x;
    for (int p = 0; p < DepositOptionBar::kPlaces; ++p)
      if (Button* b = bar->GetButton(static_cast<DepositOptionBar::Place>(p)); b->IsVisible()) {
        x.push_back(b->GetX() - left);
        EXPECT_DOUBLE_EQ(b->GetY(), bar->GetY());
      }
    EXPECT_EQ(x, c.x);
  }
}

TEST_F(GameSide, TheBarMadeByThePanelHidesTheReliefButton) {
  Make();
  DepositOptionBar* bar = panel->FindDepositOptionBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->GetButton(DepositOptionBar::kRelief)->IsVisible());
  EXPECT_TRUE(bar->GetButton(DepositOptionBar::kRecharge)->IsVisible());
  EXPECT_TRUE(bar->GetButton(DepositOptionBar::kAutoRefill)->IsVisible());
  EXPECT_EQ(bar->CountVisibleButtons(), 2);
}

TEST_F(GameSide, TheBarLiesUnderTheUserListAndTheChatGivesWay) {
  Make({550, 0, 800, 600});
  DepositOptionBar* bar = panel->FindDepositOptionBar();
  UserListBar* users = panel->FindUserListBar();
  ASSERT_TRUE(bar && users);
  EXPECT_EQ(panel->GetDepositOptionBarHeight(), kButtonHeight + 8);
  EXPECT_DOUBLE_EQ(bar->GetHeight(), kButtonHeight + 8);
  EXPECT_DOUBLE_EQ(bar->GetWidth(), 250 - 8);
  EXPECT_DOUBLE_EQ(bar->GetTop(), users->GetBottom());
  // The qualified call goes past the override to the base class's height, so the expected value
  // does not rest on the result under test.
  const int mahjong = panel->MjSidePanel::GetChatBoxHeight();
  EXPECT_EQ(panel->GetChatBoxHeight(), mahjong - (kButtonHeight + 8));
  EXPECT_DOUBLE_EQ(panel->FindChatBox()->GetHeight(), panel->GetChatBoxHeight());
  // The chat box still ends where the input bar starts, so the height given up to the option bar
  // comes off its top.
  EXPECT_DOUBLE_EQ(panel->FindChatBox()->GetBottom(), panel->FindInputBar()->GetTop());
}

TEST_F(GameSide, InAMatchRoomTheBarIsTwoPixelsUnderTheMatchList) {
  // Set before Make, so that the panel is built for a match room from the start.
  host.matchMode = true;
  Make({550, 0, 800, 600});
  DepositOptionBar* bar = panel->FindDepositOptionBar();
  SystemMatchListBar* match = panel->FindMatchListBar();
  ASSERT_TRUE(bar && match);
  EXPECT_EQ(panel->FindUserListBar(), nullptr);
  EXPECT_EQ(panel->GetSeparatorCanvas(), nullptr);
  EXPECT_DOUBLE_EQ(bar->GetTop(), match->GetBottom() + 2);
  // 600 - 300 - 70 - 32 leaves 198.
  EXPECT_EQ(panel->GetChatBoxHeight(), 600 - 300 - 70 - (kButtonHeight + 8));
}

TEST_F(GameSide, TheBarsButtonsReachTheirTargets) {
  auto* table = new RecordingTable();
  e.Add(table);
  table->SetName("MainGame");
  Make();
  DepositOptionBar* bar = panel->FindDepositOptionBar();
  ASSERT_NE(bar, nullptr);
  bar->GetButton(DepositOptionBar::kRecharge)->FireClick();
  // A click is only queued by FireClick; its effect can be checked after this step has delivered
  // it.
  Run();
  EXPECT_EQ(side.recharges, 1);
  // The panel hides this button, but a click fired from code still goes through to the table.
  bar->GetButton(DepositOptionBar::kRelief)->FireClick();
  Run();
  EXPECT_EQ(table->events, std::vector<int32_t>{kMjGameReliefClaim});
  // The auto-refill button twice: one panel, refreshed and centred again.
  side.settings = {1, 800};
  bar->GetButton(DepositOptionBar::kAutoRefill)->FireClick();
  Run();
  AutoRefillPanel* refill = panel->GetAutoRefillPanel();
  ASSERT_NE(refill, nullptr);
  EXPECT_TRUE(refill->IsVisible());
  // The middle of an area 800 by 600, not of the side panel, whose own middle is at x 675.
  EXPECT_DOUBLE_EQ(refill->GetX(), 400);
  EXPECT_DOUBLE_EQ(refill->GetY(), 300);
  EXPECT_DOUBLE_EQ(refill->GameObject::GetDepth(), GameSidePanel::kRefillPanelDepth);
  EXPECT_EQ(refill->GetAmountBox()->GetText(), "800");
  // Moves the panel away to (300, 340), as otherwise the second press could skip the centring and
  // still pass.
  refill->MoveBy(-100, 40);
  side.settings = {0, 300};
  bar->GetButton(DepositOptionBar::kAutoRefill)->FireClick();
  Run();
  // The same pointer shows that the second press reuses the panel instead of making another.
  EXPECT_EQ(panel->GetAutoRefillPanel(), refill);
  EXPECT_DOUBLE_EQ(refill->GetX(), 400);
  EXPECT_DOUBLE_EQ(refill->GetY(), 300);
  EXPECT_EQ(refill->GetAmountBox()->GetText(), "300");
  EXPECT_EQ(refill->GetCheckBox()->GetState(), 0);
}

// ---------------------------------------------------------------- the panel

class RefillPanel : public GameSide {
 protected:
  // Uses EXPECT because ASSERT cannot be used in a function that returns a value; callers
  // therefore check the pointer for null themselves before they use it.
  AutoRefillPanel* Open() {
    Make();
    panel->ShowAutoRefillPanel();
    Run();
    AutoRefillPanel* refill = panel->GetAutoRefillPanel();
    EXPECT_NE(refill, nullptr);
    return refill;
  }
  // Replaces the text and then sends the change event by hand, so the OK button's state can be
  // read right after the call.
  void Type(AutoRefillPanel* refill, const std::string& text) {
    refill->GetAmountBox()->Clear();
    if (!text.empty()) refill->GetAmountBox()->AppendText(text);
    refill->OnEvent(MakeEvent(refill->GetId(), REFILL_EV_AMOUNT_CHANGED));
  }
  // Calls the handler directly instead of queueing, so its effect on the panel is there on return,
  // without Run.
  void Send(AutoRefillPanel* refill, int32_t id) { refill->OnEvent(MakeEvent(refill->GetId(), id)); }
};

TEST_F(RefillPanel, OnlyOkWithAnAmountAboveZeroStoresTheSetting) {
  struct Case {
    const char* name;
    std::string text;
    bool checked;
    int32_t pressed;  // OK or Cancel
    bool okEnabled;
    std::vector<AutoRefillSettings> stored;
  };
  // A stored pair is the switch, then the amount: {0, 500} is 500 with the box off. In the cancel
  // row OK is enabled by the 700, which shows that it is the button pressed, not the amount, that
  // keeps the setting from being stored.
  const Case cases[] = {
      {"empty", "", true, REFILL_EV_OK, false, {}},
      {"zero", "0", true, REFILL_EV_OK, false, {}},
      {"off", "500", false, REFILL_EV_OK, true, {{0, 500}}},
      {"on", "1200", true, REFILL_EV_OK, true, {{1, 1200}}},
      {"cancel", "700", true, REFILL_EV_CLOSE, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigns into the existing object rather than replacing it, because each panel made here
    // refers to this one.
    side = FakeGameSide{};
    side.shortfall = 150;
    host.calls.clear();
    AutoRefillPanel* refill = Open();
    ASSERT_NE(refill, nullptr);
    ASSERT_TRUE(refill->IsVisible());
    if (c.checked) refill->GetCheckBox()->SetState(1);
    // The box's change reaches the panel through the queue, so GetEnabled follows only after this
    // step.
    Run();
    EXPECT_EQ(refill->GetEnabled(), c.checked ? 1 : 0);
    Type(refill, c.text);
    EXPECT_EQ(refill->GetOkButton()->IsInputEnabled() != 0, c.okEnabled);
    // The OK event is sent even where the button is disabled, so the empty and zero rows also test
    // that the handler itself refuses such amounts.
    Send(refill, c.pressed);
    EXPECT_FALSE(refill->IsVisible()) << "hidden in every case";
    EXPECT_EQ(side.stored, c.stored);
    // A stored setting runs the top-up at once: the safe box opens for the shortfall.
    const bool topUp = !c.stored.empty();
    // What counts is that a setting was stored, not that it is on: the row with the box off asks
    // for the shortfall once as well.
    EXPECT_EQ(side.shortfallAsked, topUp ? 1 : 0);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "OpenSafeBox"), topUp ? 1 : 0);
    // Removes the side panel so that the next row starts with a new one; Run lets the engine
    // finish before then.
    e.scene->DestroyObject(panel, 0);
    Run();
  }
}

TEST_F(RefillPanel, TheLabelTogglesTheBoxAsTheBoxDoes) {
  AutoRefillPanel* refill = Open();
  ASSERT_NE(refill, nullptr);
  ASSERT_NE(refill->GetCheckLabel(), nullptr);
  // The event is the check event with the label's id as its last value, which names the label as
  // the source.
  const EventRecord label = MakeEvent(refill->GetId(), REFILL_EV_CHECK, 0, refill->GetCheckLabel()->GetId());
  // The box starts at 0, so three presses must give on, off, on; the setting shown and the box are
  // compared after each.
  for (int expected : {1, 0, 1}) {
    refill->OnEvent(label);
    Run();
    EXPECT_EQ(refill->GetCheckBox()->GetState(), expected);
    EXPECT_EQ(refill->GetEnabled(), expected);
  }
  // Toggles the box itself, from the 1 left by the loop, to show that both ways end in the same
  // state.
  refill->GetCheckBox()->Toggle();
  Run();
  EXPECT_EQ(refill->GetEnabled(), 0);
}

TEST_F(RefillPanel, ItsDragAndTheMouseKeepItOpenAndOtherCommandsCloseIt) {
  AutoRefillPanel* refill = Open();
  ASSERT_NE(refill, nullptr);
  // The drag event is sent here without any data, so the panel must stay open and cope with a null
  // pointer too.
  for (int32_t id : {EV_LBUTTON_DOWN, EV_LBUTTON_UP, EV_DRAG_MOVE, EV_MOUSE_MOVE, EV_MOUSE_ENTER, EV_MOUSE_LEAVE}) {
    Send(refill, id);
    EXPECT_TRUE(refill->IsVisible()) << id;
  }
  // The drag moves it.
  InputData drag{};
  drag.dx = 12;
  drag.dy = -5;
  const double x = refill->GetX(), y = refill->GetY();
  // The offset travels as a pointer to a local, which works because OnEvent handles the event
  // before it returns.
  refill->OnEvent(MakeEvent(refill->GetId(), EV_DRAG_MOVE, 0, reinterpret_cast<intptr_t>(&drag)));
  EXPECT_DOUBLE_EQ(refill->GetX(), x + 12);
  EXPECT_DOUBLE_EQ(refill->GetY(), y - 5);
  EXPECT_TRUE(refill->IsVisible());
  // An id outside the list above is enough to hide the panel.
  Send(refill, 80000009);
  EXPECT_FALSE(refill->IsVisible());
}

// Cancel leaves the stored setting as it was, and the box shows it again
// the next time.
TEST_F(RefillPanel, ACancelledChangeIsNotShownAgain) {
  AutoRefillPanel* refill = Open();
  ASSERT_NE(refill, nullptr);
  ASSERT_EQ(refill->GetCheckBox()->GetState(), 0);
  refill->GetCheckBox()->Toggle();
  Run();
  // Closing only hides the panel: the same pointer is used again after the next show. No store is
  // made, so side.settings is still off, and showing the panel reads both the box and GetEnabled
  // back to 0 from it.
  Send(refill, REFILL_EV_CLOSE);
  panel->ShowAutoRefillPanel();
  Run();
  EXPECT_EQ(refill->GetCheckBox()->GetState(), 0);
  EXPECT_EQ(refill->GetEnabled(), 0);
}

}  // namespace
