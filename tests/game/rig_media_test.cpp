// The real program through the rig, as a player sees its pictures and text:
// the skin is read beside the program whatever its writable folder is (the
// rig's is a fresh $VONU_HOME without one), every pack of the skin opens at
// the start with no failure reported, every picture asked for on the way to
// the table is in it, the voices of every set are found, the lists' scroll bars wear the skin's
// pictures, and a Latin nickname reads evenly in the user list.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/game_core.h"
#include "engine/widgets/scroll_bar.h"
#include "frame/game_frame_view.h"
#include "game/game_app.h"
#include "game/game_settings.h"
#include "game/mj_game.h"
#include "panels/panel_scroll_bar.h"
#include "panels/sub_system.h"
#include "panels/user_list.h"
#include "platform/files.h"
#include "tests/support/app_rig.h"

namespace {

using apprig::AppRig;
using apprig::RigOptions;

// The own player at chair 0 with a Latin nickname, "南风" at chair 1.
RigOptions LatinPlayer() {
  RigOptions o;
  o.hall.players.push_back(apprig::Player(o.hall.userId, 0, "player", 5000));
  o.hall.players.push_back(apprig::Player(1002, 1, "南风", 3000));
  return o;
}

// Where an object lies on the screen, in whole pixels.
IntRect RectOf(const GameObject* object) {
  return IntRect{static_cast<int>(object->GetLeft()), static_cast<int>(object->GetTop()),
                 static_cast<int>(object->GetRight()), static_cast<int>(object->GetBottom())};
}

TEST(RigMedia, TheSkinIsReadBesideTheProgramNotFromItsWritableFolder) {
  AppRig rig(LatinPlayer());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  rig.Frames(5);
  EXPECT_FALSE(plat::FileExists(rig.Home() + "/skins")) << "the program folder holds no skin";
  EXPECT_EQ(rig.Log().find("GameScene: 0 of"), std::string::npos) << rig.Log();
  EXPECT_NE(rig.Log().find(" game packs opened"), std::string::npos);
  // The table is the skin's felt, not the black of a table without it.
  IntRect table;
  rig.Table()->GetRect(table);
  const uint32_t felt = rig.Pixel((table.left + table.right) / 2, table.top + (table.bottom - table.top) / 4);
  EXPECT_GT(apprig::Green(felt), apprig::Red(felt) + 20) << std::hex << felt;
  // Every picture the program asked for on its way was there, the engine's
  // scroll bars' included.
  EXPECT_EQ(rig.RunLog().find("does not exist"), std::string::npos) << rig.RunLog();
  EXPECT_TRUE(rig.Skin().Complete());
  ASSERT_TRUE(rig.Screenshot("rig_media_1366x768.png"));
}

// A start on the generated skin: each pack it writes opens, the two it need
// not write are said to be optional and missing, and no failure report is
// left without a receiver.
TEST(RigMedia, EveryPackOfTheSkinOpensAtTheStartAndNoFailureIsReported) {
  AppRig rig(LatinPlayer());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  rig.Frames(5);
  const std::string run = rig.RunLog(), log = rig.Log();
  EXPECT_EQ(run.find("did not open"), std::string::npos) << run;
  for (const char* pack : {"CommonEx", "erweima"})
    EXPECT_NE(run.find("GameScene: optional pack " + plat::ResourceDir() + "skins/" + pack + ".cvr is missing"),
              std::string::npos)
        << pack << "\n" << run;
  EXPECT_NE(log.find("GameScene: 13 of 15 game packs opened"), std::string::npos) << log;
  EXPECT_EQ(log.find("加载失败"), std::string::npos) << log;
  EXPECT_EQ(log.find("has no receiver"), std::string::npos) << log;
}

// The tile and action voices of each set, standard and dialect, of both
// genders come from the packs the program opened.
TEST(RigMedia, EveryVoiceSetIsInTheSkin) {
  RigOptions o = LatinPlayer();
  o.hall.players[1].value68 = 1;  // 南风 plays with the female voices
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  MjGame& table = *rig.Table();
  GameSettings& s = rig.App().Settings();
  s.SoundEffect = 1;
  s.KeepSilence = 0;
  std::vector<std::string> played;
  // The own chair 0 and chair 1, by their views.
  for (int32_t fangyan : {0, 1})
    for (int32_t chair : {0, 1})
      for (const char* part : {"11", "58", "peng0", "hua1", "zimo"}) {
        s.nFangyan = fangyan;
        const std::string file = table.GetVoiceFile(table.ChairToView(chair), part);
        ASSERT_FALSE(file.empty()) << chair << " " << part;
        table.PlaySound(file.c_str(), 1, nullptr);
        played.push_back(file.substr(0, file.size() - 4) + ".sound");
      }
  rig.Frames(2);
  const std::vector<std::string> asked = rig.Skin().Asked();
  for (const char* name : {"male_11.sound", "female_zimo.sound", "male1_hua1.sound", "female1_peng0.sound"})
    EXPECT_NE(std::find(played.begin(), played.end(), name), played.end()) << name;
  for (const std::string& name : played)
    EXPECT_NE(std::find(asked.begin(), asked.end(), name), asked.end()) << name;
  EXPECT_TRUE(rig.Skin().Complete());
}

TEST(RigMedia, TheListsScrollBarsWearTheSkin) {
  AppRig rig(LatinPlayer());
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  rig.Frames(5);
  auto* users = rig.FindAs<UserListBar>(kUserListBarName);
  ASSERT_NE(users, nullptr);
  for (PanelScrollBar* bar : std::vector<PanelScrollBar*>{users->GetVerticalBar(), users->GetHorizontalBar()}) {
    ASSERT_NE(bar, nullptr);
    SCOPED_TRACE(bar->IsVertical() ? "vertical" : "horizontal");
    // The step buttons come with the skin's pictures.
    EXPECT_NE(bar->FirstButton(), nullptr);
    EXPECT_NE(bar->SecondButton(), nullptr);
    // The thumb is the skin's blue bevel, not the bare bar's grey.
    const IntRect thumb = RectOf(bar->Thumb());
    ASSERT_FALSE(thumb.IsEmpty());
    const uint32_t face = rig.Pixel((thumb.left + thumb.right) / 2, thumb.top + 3);
    EXPECT_GT(apprig::Blue(face), apprig::Red(face) + 20) << std::hex << face;
  }
  // The advert bar's table leaves room for its horizontal bar: the height of
  // the skin's horizontal track.
  ImageInfo track;
  rig.Frame()->FindImage(track, "ScrollBar_HorzBack", 0);
  ASSERT_NE(track.frame, nullptr);
  EXPECT_EQ(rig.Core()->GetIntVar(50011), track.height);
}

struct ScreenSize {
  int width, height;
};

class RigLatinText : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(RigLatinText, ANicknameReadsEvenlyInTheUserList) {
  RigOptions o = LatinPlayer();
  o.width = GetParam().width;
  o.height = GetParam().height;
  AppRig rig(o);
  ASSERT_NO_FATAL_FAILURE(rig.Start());
  rig.Frames(5);
  auto* users = rig.FindAs<UserListBar>(kUserListBarName);
  ASSERT_NE(users, nullptr);
  UserList* list = users->GetList();
  ASSERT_NE(list, nullptr);
  ASSERT_FALSE(list->Rows().empty());
  ASSERT_EQ(apprig::Utf8(list->GetRowName(0)), "player");
  ASSERT_TRUE(rig.Screenshot("rig_latin_name_" + std::to_string(o.width) + "x" + std::to_string(o.height) + ".png"));

  // The first row's name column: which columns of pixels hold dark ink.
  const IntRect rows = RectOf(list->GetCanvas());
  const int top = rows.top, bottom = rows.top + list->RowHeight();
  const int left = rows.left, right = rows.left + users->Columns().at(0).width;
  std::vector<bool> inked;
  for (int x = left; x < right; ++x) {
    bool ink = false;
    for (int y = top; y < bottom && !ink; ++y) {
      const uint32_t c = rig.Pixel(x, y);
      ink = apprig::Red(c) + apprig::Green(c) + apprig::Blue(c) < 3 * 110;
    }
    inked.push_back(ink);
  }
  const auto first = std::find(inked.begin(), inked.end(), true);
  const auto last = std::find(inked.rbegin(), inked.rend(), true).base();
  ASSERT_LT(first, last) << "the nickname is drawn";
  // Six letters of half a cell each: no gap inside the word wider than a
  // letter's own sides ("pl ayer" had one of four or more columns).
  int run = 0, widest = 0;
  for (auto it = first; it != last; ++it) {
    run = *it ? 0 : run + 1;
    widest = std::max(widest, run);
  }
  EXPECT_LE(widest, 3);
  EXPECT_GE(last - first, 6 * 5) << "six letters";
}

INSTANTIATE_TEST_SUITE_P(Screens, RigLatinText, ::testing::Values(ScreenSize{1366, 768}, ScreenSize{1024, 768}));

}  // namespace
