// The table's settings board on the headless screen with the generated
// skin: made hidden by the table view and shown by its settings event, the
// parts at their places, the rules between game sounds, music and silence
// as a table of presses, OK applying, telling the table and writing the
// game ini at once, Cancel and close putting the boxes back and writing
// nothing; a screenshot of the open board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/sprite_object.h"
#include "engine/media/music_module.h"
#include "engine/widgets/button.h"
#include "game/mj_game.h"
#include "game/settings_board.h"
#include "platform/audio.h"
#include "tests/engine_widgets/widget_test_support.h"
#include "tests/mahjong/mj_table_fixture.h"
#include "tests/support/test_env.h"

namespace {

using Row = GameSettingsBoard::Row;

// The application's settings and their file.
class SettingsApp : public mjtest::FakeMjApp, public GameSettingsStore {
 public:
  GameSettings& Settings() override { return settings; }
  bool SaveGameSettings() override {
    ++saves;
    return WriteGameSettings(path, settings);
  }
  GameSettings settings;
  std::string path;
  int saves = 0;
};

// The table view counts what the applied settings make it do.
class SettingsTable : public MjGame {
 public:
  using MjGame::MjGame;
  void PlayBackgroundMusic() override { ++musicCalls; }
  int musicCalls = 0;
};

class SettingsBoardTest : public mjtest::EngineFixture {
 protected:
  void Open(const GameSettings& start = {}) {
    game.settings = start;
    game.path = testenv::MakeTempDir("settings-board") + "/vonu.ini";
    StartEngine(1024, 768);
    scene->AddObject(&view);
    view.SetRect(IntRect{1, 25, 772, 764});
    view.OnLayout();
    board = view.GetSettingsBoard();
    ASSERT_NE(board, nullptr);
    view.musicCalls = 0;
  }
  void Press(Row row) { widgettest::Fire(board->GetLabel(row), EV_LBUTTON_DOWN, InputData{}); }
  // A click at the button's centre.
  void Click(Button* b) {
    InputData at;
    at.x = static_cast<int32_t>(b->GetX());
    at.y = static_cast<int32_t>(b->GetY());
    widgettest::Fire(b->GetSprite(), EV_CLICK, at);
  }
  std::vector<bool> Boxes() const {
    std::vector<bool> out;
    for (int r = 0; r < GameSettingsBoard::kRows; ++r) out.push_back(board->IsChecked(static_cast<Row>(r)));
    return out;
  }

  SettingsApp game;
  mjtest::RecordInfo gameInfo{&game};
  SettingsTable& view = *new SettingsTable(&game, &gameInfo);
  GameSettingsBoard* board = nullptr;
};

TEST_F(SettingsBoardTest, MadeHiddenAndShownByTheSettingsButton) {
  Open(GameSettings{1, 0, 1, 0, 1, 40, 60, 0});
  EXPECT_FALSE(board->IsVisible());
  // The boxes start as the settings are (rows: quick draw, music, sounds,
  // silence, refusing look-on).
  EXPECT_EQ(Boxes(), (std::vector<bool>{true, false, true, false, true}));
  view.OnEvent(MakeEvent(view.GetId(), FE_SETTINGS_TO_TABLE));
  EXPECT_TRUE(board->IsVisible());
  EXPECT_DOUBLE_EQ(board->GetDepth(), GameSettingsBoard::kShownDepth);
  view.OnEvent(MakeEvent(view.GetId(), FE_SETTINGS_TO_TABLE));
  EXPECT_FALSE(board->IsVisible());
  EXPECT_EQ(game.saves, 0);
  EXPECT_TRUE(watch->Complete());
}

TEST_F(SettingsBoardTest, ThePartsSitAtTheirPlacesOnTheBackground) {
  Open();
  const SpriteObject* bg = board->GetBackground();
  ASSERT_NE(bg, nullptr);
  const double L = bg->GetLeft(), T = bg->GetTop(), R = bg->GetRight(), X = bg->GetX(), z = bg->GetDepth();
  for (int r = 0; r < GameSettingsBoard::kRows; ++r) {
    const Button* box = board->GetBox(static_cast<Row>(r));
    const CanvasObject* label = board->GetLabel(static_cast<Row>(r));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(label, nullptr);
    EXPECT_DOUBLE_EQ(box->GetX(), L + 35) << r;
    EXPECT_DOUBLE_EQ(box->GetY(), T + 55 + 28 * r) << r;
    EXPECT_DOUBLE_EQ(box->GetDepth(), z + 0.01) << r;
    // The first label 310 wide about X - 40, the others from L + 30 (their
    // place 100 wide about L + 80, grown to the right to hold the text).
    if (r == 0) {
      EXPECT_DOUBLE_EQ(label->GetX(), X - 40);
      EXPECT_DOUBLE_EQ(label->GetWidth(), 310);
    } else {
      EXPECT_DOUBLE_EQ(label->GetLeft(), L + 30) << r;
      EXPECT_GE(label->GetWidth(), 100) << r;
    }
    EXPECT_DOUBLE_EQ(label->GetY(), box->GetY()) << r;
    EXPECT_DOUBLE_EQ(label->GetHeight(), box->GetHeight()) << r;
  }
  const Button* ok = board->GetOkButton();
  const Button* cancel = board->GetCancelButton();
  const Button* close = board->GetCloseButton();
  ASSERT_TRUE(ok && cancel && close);
  EXPECT_DOUBLE_EQ(ok->GetX(), R - 1.5 * ok->GetWidth() - 35);
  EXPECT_DOUBLE_EQ(ok->GetY(), T + 205);
  EXPECT_DOUBLE_EQ(cancel->GetX(), R - 0.5 * cancel->GetWidth() - 25);
  EXPECT_DOUBLE_EQ(cancel->GetY(), T + 205);
  EXPECT_DOUBLE_EQ(close->GetX(), R - 0.5 * close->GetWidth() - 5);
  EXPECT_DOUBLE_EQ(close->GetY(), T + 8 + 0.5 * close->GetHeight());
  EXPECT_DOUBLE_EQ(ok->GetDepth(), z + 0.1);
  // The parts move with the board when it is dragged.
  board->MoveBy(-100, 40);
  EXPECT_DOUBLE_EQ(board->GetBox(GameSettingsBoard::kSilence)->GetX(), L - 100 + 35);
  EXPECT_DOUBLE_EQ(ok->GetY(), T + 40 + 205);
}

struct RuleCase {
  const char* name;
  GameSettings start;
  std::vector<Row> presses;
  std::vector<bool> boxes;  // quick draw, music, sounds, silence, refusing look-on
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class SettingsRuleTest : public SettingsBoardTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(SettingsRuleTest, PressesKeepSoundsAndSilenceInStep) {
  const RuleCase& c = GetParam();
  Open(c.start);
  for (Row r : c.presses) Press(r);
  EXPECT_EQ(Boxes(), c.boxes);
  EXPECT_EQ(game.saves, 0) << "nothing is written before OK";
}

// Settings are {QuickCatch, BKMusic, SoundEffect, KeepSilence, RejectKanPaiAsk, ...}.
INSTANTIATE_TEST_SUITE_P(
    Rules, SettingsRuleTest,
    ::testing::Values(
        RuleCase{"SoundsOffWithMusicOffIsSilence", {0, 0, 1, 0, 0}, {GameSettingsBoard::kSoundEffect},
                 {false, false, false, true, false}},
        RuleCase{"SoundsOffWithMusicOnIsNoSilence", {0, 1, 1, 0, 0}, {GameSettingsBoard::kSoundEffect},
                 {false, true, false, false, false}},
        RuleCase{"MusicOffWithSoundsOffIsSilence", {0, 1, 0, 0, 0}, {GameSettingsBoard::kMusic},
                 {false, false, false, true, false}},
        RuleCase{"MusicOnEndsTheSilence", {0, 0, 0, 1, 0}, {GameSettingsBoard::kMusic},
                 {false, true, false, false, false}},
        RuleCase{"SoundsOnEndsTheSilence", {0, 0, 0, 1, 0}, {GameSettingsBoard::kSoundEffect},
                 {false, false, true, false, false}},
        RuleCase{"SilenceUnchecksBothSounds", {0, 1, 1, 0, 0}, {GameSettingsBoard::kSilence},
                 {false, false, false, true, false}},
        RuleCase{"NoSilenceChecksBothSounds", {0, 0, 0, 1, 0}, {GameSettingsBoard::kSilence},
                 {false, true, true, false, false}},
        RuleCase{"QuickDrawAndLookOnToggleAlone", {0, 1, 0, 0, 0},
                 {GameSettingsBoard::kQuickCatch, GameSettingsBoard::kRejectLookOn, GameSettingsBoard::kQuickCatch},
                 {false, true, false, false, true}}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsBoardTest, AClickOnABoxTogglesItsRowByTheSameRules) {
  Open(GameSettings{0, 0, 1, 0, 0});
  view.OnPanelToggle();
  Click(board->GetBox(GameSettingsBoard::kSoundEffect));
  EXPECT_EQ(Boxes(), (std::vector<bool>{false, false, false, true, false}));
}

TEST_F(SettingsBoardTest, OkAppliesTellsTheTableAndWritesTheIniAtOnce) {
  Open(GameSettings{0, 0, 1, 0, 0, 40, 60, 2});
  view.OnPanelToggle();
  Press(GameSettingsBoard::kQuickCatch);
  Press(GameSettingsBoard::kSilence);
  Press(GameSettingsBoard::kRejectLookOn);
  Click(board->GetOkButton());
  // The five boxes into the settings; the volumes and the dialect stay.
  EXPECT_EQ(game.settings, (GameSettings{1, 0, 0, 1, 1, 40, 60, 2}));
  EXPECT_EQ(view.musicCalls, 1) << "the table applied the sound settings";
  EXPECT_EQ(game.saves, 1);
  EXPECT_EQ(ReadGameSettings(game.path), game.settings) << "written now, not only at the end";
  EXPECT_FALSE(board->IsVisible());
  // Opened again, the boxes are as applied.
  view.OnPanelToggle();
  EXPECT_EQ(Boxes(), (std::vector<bool>{true, false, false, true, true}));
}

TEST_F(SettingsBoardTest, CancelAndClosePutTheBoxesBackAndWriteNothing) {
  const GameSettings start{1, 1, 1, 0, 0, 40, 60, 0};
  Open(start);
  for (Button* (GameSettingsBoard::*button)() const : {&GameSettingsBoard::GetCancelButton,
                                                       &GameSettingsBoard::GetCloseButton}) {
    view.OnPanelToggle();
    ASSERT_TRUE(board->IsVisible());
    Press(GameSettingsBoard::kSilence);
    Press(GameSettingsBoard::kQuickCatch);
    Click((board->*button)());
    EXPECT_FALSE(board->IsVisible());
    EXPECT_EQ(Boxes(), (std::vector<bool>{true, true, true, false, false}));
  }
  EXPECT_EQ(game.settings, start);
  EXPECT_EQ(game.saves, 0);
  EXPECT_EQ(view.musicCalls, 0);
  EXPECT_EQ(testenv::ReadFile(game.path), "");
}

TEST_F(SettingsBoardTest, ScreenshotOfTheOpenBoard) {
  Open(GameSettings{0, 1, 1, 0, 1});
  view.OnPanelToggle();
  Step();
  ASSERT_TRUE(screen->SaveScreen("settings_board_1024x768.png"));
  // The background shows between the rows, right of the short labels.
  const SpriteObject* bg = board->GetBackground();
  ImageInfo back, box;
  view.FindImage(back, "bit_gamesetboard", 0);
  ASSERT_NE(back.frame, nullptr);
  const int bx = back.width / 2 + 150, by = 125;
  EXPECT_TRUE(Near(ScreenPixel(bg->GetLeft() + bx, bg->GetTop() + by), ImagePixel(back, bx, by)));
  // A checked box shows its checked frame, an unchecked one its normal frame.
  for (Row r : {GameSettingsBoard::kMusic, GameSettingsBoard::kQuickCatch}) {
    const Button* b = board->GetBox(r);
    view.FindImage(box, "\xB8\xB4\xD1\xA1\xBF\xF2", board->IsChecked(r) ? 2 : 0);  // "复选框"
    ASSERT_NE(box.frame, nullptr);
    EXPECT_TRUE(Near(ScreenPixel(b->GetLeft() + box.width / 2, b->GetTop() + box.height / 2),
                     ImagePixel(box, box.width / 2, box.height / 2)))
        << r;
  }
  // The long first label is drawn in dark text.
  const CanvasObject* label = board->GetLabel(GameSettingsBoard::kQuickCatch);
  int dark = 0;
  for (int x = static_cast<int>(label->GetLeft()); x < label->GetRight(); ++x)
    for (int y = static_cast<int>(label->GetTop()); y < label->GetBottom(); ++y)
      if ((ScreenPixel(x, y) & 0xFF) < 0x40) ++dark;
  EXPECT_GT(dark, 100);
  EXPECT_TRUE(watch->Complete());
}

}  // namespace

namespace {

using SoundHandle = plat::SoundHandle;

// The real table view over a music module that plays into a device of the
// test: the settings' volumes when the boards are made, and the background
// music as the settings are applied.
class SettingsMusicTest : public mjtest::EngineFixture {
 protected:
  void Open(const GameSettings& start) {
    game.settings = start;
    game.path = testenv::MakeTempDir("settings-music") + "/vonu.ini";
    StartEngine(1024, 768);
    auto device = std::make_unique<plat::FakeAudioDevice>();
    audio = device.get();
    music = new MusicModule(std::move(device));
    ASSERT_EQ(screen->core.LoadModule(music, 1, 0), 10000);
    scene->AddObject(&view);
    view.SetRect(IntRect{1, 25, 772, 764});
    view.OnLayout();
    board = view.GetSettingsBoard();
    ASSERT_NE(board, nullptr);
  }
  void Apply(std::initializer_list<Row> presses) {
    view.OnPanelToggle();
    for (Row r : presses) widgettest::Fire(board->GetLabel(r), EV_LBUTTON_DOWN, InputData{});
    board->OnEvent(MakeEvent(board->GetId(), SETTINGS_EV_OK));
  }
  SoundHandle Channel() const { return static_cast<SoundHandle>(view.State().musicChannel); }

  SettingsApp game;
  mjtest::RecordInfo gameInfo{&game};
  MjGame& view = *new MjGame(&game, &gameInfo);
  GameSettingsBoard* board = nullptr;
  plat::FakeAudioDevice* audio = nullptr;
  MusicModule* music = nullptr;
};

TEST_F(SettingsMusicTest, TheVolumesAndTheMusicFollowTheSettings) {
  // Music on in silence: the music still plays, at its volume, and the
  // module stays muted for everything else.
  Open(GameSettings{0, 1, 0, 1, 0, 40, 60, 0});
  EXPECT_FLOAT_EQ(view.GetMusicVolume(), 0.4f);
  EXPECT_FLOAT_EQ(view.GetEffectVolume(), 0.6f);
  ASSERT_NE(Channel(), 0u) << "the background music plays";
  EXPECT_EQ(audio->State(Channel()), plat::ChannelState::kPlaying);
  EXPECT_FLOAT_EQ(audio->Volume(Channel()), 0.4f);
  EXPECT_EQ(music->IsMuted(), 1);
  EXPECT_EQ(view.PlaySound("SndHitButton", 1, nullptr), 0) << "no effect plays in silence";
  // Applied again while it plays: not started a second time.
  const SoundHandle playing = Channel();
  view.OnEvent(MakeEvent(view.GetId(), MJ_FE_SETTINGS_APPLIED));
  EXPECT_EQ(Channel(), playing);
  EXPECT_EQ(music->PlayCount(), 1u);

  // Music switched off on the board: its sound is unloaded, even muted.
  Apply({GameSettingsBoard::kMusic});
  EXPECT_EQ(game.settings.BKMusic, 0);
  EXPECT_EQ(Channel(), 0u);
  EXPECT_EQ(audio->SoundCount(), 0u);
  EXPECT_EQ(music->IsMuted(), 1);

  // Silence ended (both sounds on): the music plays again and effects sound.
  Apply({GameSettingsBoard::kSilence});
  EXPECT_EQ(game.settings.KeepSilence, 0);
  EXPECT_EQ(music->IsMuted(), 0);
  ASSERT_NE(Channel(), 0u);
  EXPECT_EQ(audio->State(Channel()), plat::ChannelState::kPlaying);
  EXPECT_NE(view.PlaySound("SndHitButton", 1, nullptr), 0);

  // The sliders: the table's volumes and the settings.
  const int music = 70, effects = 120;
  view.OnEvent(MakeEvent(view.GetId(), MJ_EV_MUSIC_VOLUME, reinterpret_cast<intptr_t>(&music)));
  view.OnEvent(MakeEvent(view.GetId(), MJ_EV_EFFECT_VOLUME, reinterpret_cast<intptr_t>(&effects)));
  EXPECT_FLOAT_EQ(view.GetMusicVolume(), 0.7f);
  EXPECT_FLOAT_EQ(view.GetEffectVolume(), 1.0f);
  EXPECT_EQ(game.settings.BKVolume, 70);
  EXPECT_EQ(game.settings.SoundVolume, 100);
  EXPECT_TRUE(watch->Complete());
}

}  // namespace
