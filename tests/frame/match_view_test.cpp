// The match screens of the root view, driven as the notifications and the
// match enter replies drive them, on the fake clock.
#include <cstring>

#include <gtest/gtest.h>

#include "tests/support/kept_words.h"
#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/event_sender.h"
#include "engine/widgets/image_font.h"
#include "frame/match_records.h"
#include "tests/frame/match_test_support.h"

using matchtest::MatchRig;

namespace {

// Expected strings in this file are UTF-8 literals, while the view measures and stores GBK bytes.
// Every expected label or chat text has to pass through here first, or the widths and byte
// comparisons won't match.
std::string Gbk(const char* utf8) { return plat::Utf8ToGbk(utf8); }

// Counts instead of searching, so a test can tell an event sent once from one sent twice, as the
// second match result needs.
int32_t Ids(const std::vector<rootview::Heard>& heard, int32_t id) {
  int32_t n = 0;
  for (const rootview::Heard& h : heard) n += h.id == id;
  return n;
}

// A label shows the text when its canvas has the width the text takes.
::testing::AssertionResult ShowsText(ImageFont* label, const char* utf8) {
  // A missing label and a hidden one fail with their own messages, because some screens never
  // create the label and others only hide it.
  if (!label) return ::testing::AssertionFailure() << "no label";
  if (!label->IsVisible()) return ::testing::AssertionFailure() << "label hidden";
  // The label's text is not read back. Its canvas width is compared with the width the same font
  // gives the expected text, so two texts of equal width count as the same.
  const int want = label->MeasureWidth(Gbk(utf8).c_str());
  // A width of zero is refused as well. Otherwise an empty label would match a text that measures
  // to nothing.
  if (static_cast<int>(label->GetWidth()) != want || want <= 0)
    return ::testing::AssertionFailure() << "label " << label->GetWidth() << " wide, \"" << utf8 << "\" takes "
                                         << want;
  return ::testing::AssertionSuccess();
}

// A match room open for sign-up: its countdown, a silver fee, the start
// data taken.
void StartSignUp(MatchRig& rig, int32_t countdown, int32_t fee) {
  // The host's values must be in place before the start data is handled, because that call already
  // runs the first tick. A countdown of 3600 passed here reads 3599 on return.
  rig.host.countdown = countdown;
  rig.host.feeKind = 1;
  rig.host.fee = fee;
  rig.Start();
  rig.view->OnMatchStartData();
}

// The screen shows the image's pixel at an offset into the object (frame:
// the sprite's current one).
::testing::AssertionResult ScreenShowsImage(MatchRig& rig, GameObject* obj, const char* image, int dx, int dy,
                                            int frame = 0) {
  if (!obj) return ::testing::AssertionFailure() << "no object";
  // For a sprite the frame must be the one now on screen, so callers pass its current frame. Still
  // images use the default 0.
  const ImageInfo info = rig.Image(image, frame);
  // Object positions are centres. Half the size is taken off to reach the top-left corner, from
  // which dx and dy are counted in both the image and the screen.
  const int x = static_cast<int>(obj->GetX() - obj->GetWidth() / 2) + dx;
  const int y = static_cast<int>(obj->GetY() - obj->GetHeight() / 2) + dy;
  // The top byte is masked off so that only the colour is compared. The offset should fall on an
  // opaque pixel of the image, since elsewhere the background shows through.
  const uint32_t want = rootview::Rig::ImagePixel(info, dx, dy) & 0xFFFFFF;
  const uint32_t got = rig.ScreenPixel(x, y);
  if (!testenv::NearColour(want, got, 4))
    return ::testing::AssertionFailure() << image << " at (" << x << "," << y << "): screen " << std::hex << got
                                         << ", image " << want;
  return ::testing::AssertionSuccess();
}

// The arguments are what the cases vary. The fixed values (77, badge 4, points 1200 and 1500) are
// the ones the result board test later looks for in the host, so changing them here means changing
// them there.
MatchResultRecord Result(int32_t userId, int32_t place, int32_t gained, int32_t coupons, int32_t silver,
                         int32_t awardId, const char* awardUtf8) {
  MatchResultRecord r;
  r.userId = userId;
  r.value16 = 77;
  r.place = place;
  r.gainedPoints = gained;
  r.coupons = coupons;
  r.silver = silver;
  r.awardId = awardId;
  r.awardText = Gbk(awardUtf8);
  r.rankBadge = 4;
  r.rankPoints = 1200;
  r.nextRankPoints = 1500;
  return r;
}

// The text is taken as GBK bytes, not UTF-8, because it can be either an image name or a chat
// line. Callers convert it when it holds Chinese.
MatchTablesRecord Tables(int32_t flag, int32_t tables, int32_t places, const std::string& gbkText) {
  return {.showImage = flag, .tables = tables, .places = places, .text = gbkText};
}

// The id is written into the raw record first, then the record is decoded, changed and encoded
// again. This way the id survives the round trip and the fields not set here stay zero.
MATCH_PLAYER_RECORD MatchPlayer(int32_t userId, int32_t badge, int32_t points) {
  MATCH_PLAYER_RECORD r{};
  PutWord(r, 0, userId);
  table_layout::MatchPlayer p = table_layout::ReadMatchPlayer(r);
  p.rankBadge = badge;
  p.rankPoints = points;
  table_layout::WriteMatchPlayer(r, p);
  return r;
}

}  // namespace

// The tick takes one second off before it formats, so each text is for one second less than the
// input. 90061 becomes 90060, which is 86400 + 3600 + 60: one day, one hour, one minute, zero
// seconds. Leading units that are zero are left out. An input of 0 is not lowered and has its own
// text with all units at zero.
TEST(MatchCountdown, TextsOfTheFirstTick) {
  struct Case {
    int32_t seconds;
    const char* text;
    bool withdrawShown;
  } cases[] = {
      {90061, "比赛倒计时:1天1小时1分0秒", true},
      {3600, "比赛倒计时:59分59秒", true},
      {62, "比赛倒计时:1分1秒", true},
      {61, "比赛倒计时:1分0秒", false},
      {59, "比赛倒计时:58秒", false},
      {0, "比赛倒计时:0时0分0秒", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    MatchRig rig;
    rig.host.countdown = c.seconds;
    rig.Start();
    // The button is shown by hand so that a hidden button afterwards can only be the tick's doing.
    // With 61 seconds the tick leaves 60 and hides it; with 62 it leaves 61 and the button stays.
    rig.view->GetWithdrawButton()->Show();
    rig.view->StartMatchCountdown();
    EXPECT_TRUE(ShowsText(rig.view->GetCountdownLabel(), c.text));
    EXPECT_EQ(rig.host.countdown, c.seconds > 0 ? c.seconds - 1 : 0);
    ASSERT_TRUE(rig.view->GetWithdrawButton());
    EXPECT_EQ(rig.view->GetWithdrawButton()->IsVisible() != 0, c.withdrawShown);
  }
  // Called directly, the formatter takes nothing off: 86400 is exactly one day. Once the days are
  // printed, the smaller units are printed too, even at zero.
  EXPECT_EQ(FormatMatchCountdown(86400), Gbk("比赛倒计时:1天0小时0分0秒"));
}

// Follows one countdown over the 60 second border and then through the start of the match, where
// the tick must end itself and leave the host's number as it is.
TEST(MatchCountdown, TicksEverySecondAndStopsWhenTheMatchStarts) {
  MatchRig rig;
  rig.host.countdown = 63;
  rig.Start();
  rig.view->OnMatchStartData();
  // The start data ticks at once, without waiting a second: 63 is already 62.
  EXPECT_EQ(rig.host.countdown, 62);
  // The extra 100 ms puts the clock just past a tick, so each following wait of 1000 ms holds
  // exactly one more.
  rig.Wait(1100);
  EXPECT_EQ(rig.host.countdown, 61);
  EXPECT_TRUE(rig.view->GetWithdrawButton()->IsVisible());
  rig.Wait(1000);
  EXPECT_EQ(rig.host.countdown, 60);
  EXPECT_TRUE(ShowsText(rig.view->GetCountdownLabel(), "比赛倒计时:1分0秒"));
  EXPECT_FALSE(rig.view->GetWithdrawButton()->IsVisible()) << "hidden from 60 seconds before the start";
  // The state changes between two ticks. The next tick notices it, hides the label and takes
  // nothing off, and the longer wait below shows that no further tick changes the number.
  rig.host.state = kMatchStateRunning;
  rig.Wait(1000);
  EXPECT_EQ(rig.host.countdown, 60);
  EXPECT_FALSE(rig.view->GetCountdownLabel()->IsVisible());
  rig.Wait(3000);
  EXPECT_EQ(rig.host.countdown, 60);
}

TEST(MatchCountdown, NoCountdownOnceStartedOrOutsideMatchRooms) {
  MatchRig started;
  // The state is set before Start, because the countdown and fee labels are not created at all for
  // a match already running. The start data must then cope with the missing labels.
  started.host.state = kMatchStateRunning;
  started.host.countdown = 100;
  started.Start();
  EXPECT_EQ(started.view->GetCountdownLabel(), nullptr);
  EXPECT_EQ(started.view->GetFeeLabel(), nullptr);
  started.view->OnMatchStartData();
  EXPECT_EQ(started.host.countdown, 100);
  EXPECT_FALSE(started.view->GetWithdrawButton()->IsVisible());

  // Outside match mode the wait animation does not exist, so each of these calls must return
  // without touching it. The 20 second wait outlasts the 15 seconds after which the washout screen
  // closes a match room.
  MatchRig ordinary;
  ordinary.host.matchMode = false;
  ordinary.Start();
  EXPECT_EQ(ordinary.view->GetWaitAnimation(), nullptr);
  ordinary.view->ShowSignUpFee();
  ordinary.view->ShowWashout();
  ordinary.view->ShowEliminationRound();
  ordinary.view->ShowTablesPlaying(Tables(0, 2, 0, ""));
  ordinary.Wait(20000);
  EXPECT_FALSE(ordinary.host.Called("Close"));
}

TEST(MatchStartData, EventsToBothViewsAndTheWelcomeLine) {
  MatchRig rig;
  rig.host.stateValue = 31;
  rig.host.pointsNeeded = 500;
  // 180 points against the 500 needed give the 320 in the welcome line, and badge 2 gives picture
  // 3 of the rank images, one above the player's own.
  rig.host.matchPlayers[rig.host.userId] = MatchPlayer(rig.host.userId, 2, 180);
  rig.Start();
  rig.view->OnMatchStartData();
  const auto& table = rig.view->table->heard;
  const auto& side = rig.view->side->heard;
  // Events are checked from the end of the list, since Start may already have sent others. The
  // order matters: 80000030 comes before 80000028, and only the side view gets 80000083 after
  // them.
  ASSERT_GE(table.size(), 2u);
  EXPECT_EQ(table[table.size() - 2].id, 80000030);
  EXPECT_EQ(table.back().id, 80000028);
  EXPECT_EQ(table.back().p1, 31);
  ASSERT_GE(side.size(), 3u);
  EXPECT_EQ(side[side.size() - 3].id, 80000030);
  EXPECT_EQ(side[side.size() - 2].id, 80000028);
  EXPECT_EQ(side.back().id, 80000083);
  ASSERT_EQ(rig.host.chat.size(), 1u);
  EXPECT_EQ(rig.host.chat[0],
            " <z=qz系统通知><c=527845> 欢迎加入比赛,您还需要获得:\r\n<c=16711680>320段位分<c=527845>升入<z=bit_Duan,3><m=cvf加油>\r\n");
  // The withdraw button in the table's bottom-left corner.
  Button* w = rig.view->GetWithdrawButton();
  const IntRect t = rig.view->TableViewRect();
  // The button's X is its centre, so touching the left edge means the edge plus half the width.
  // The bottom is compared directly.
  EXPECT_EQ(static_cast<int>(w->GetX()), t.left + static_cast<int>(w->GetWidth()) / 2);
  EXPECT_EQ(static_cast<int>(w->GetBottom()), t.bottom);

  // With no match player record set for the user and no points needed, the start data is still
  // handled but no welcome line is written.
  MatchRig stranger;
  stranger.Start();
  stranger.view->OnMatchStartData();
  EXPECT_TRUE(stranger.host.chat.empty());
}

TEST(MatchSignUp, TheSignUpScreenWithItsFee) {
  MatchRig rig;
  StartSignUp(rig, 3600, 500);
  rig.view->ShowSignUpFee();
  SpriteObject* wait = rig.view->GetWaitAnimation();
  EXPECT_TRUE(rig.Shows(wait, "animation_NoSignUp"));
  EXPECT_TRUE(wait->IsVisible());
  Button* b = rig.view->GetSignUpButton();
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->IsVisible());
  EXPECT_EQ(b->GetX(), wait->GetX());
  // Y is the centre of the button, so this leaves a gap of half a button height between the
  // animation and the button's top edge.
  EXPECT_EQ(b->GetY(), wait->GetBottom() + b->GetHeight());
  ImageFont* fee = rig.view->GetFeeLabel();
  EXPECT_TRUE(ShowsText(fee, "报名费500两\r\n"));
  // The fee label starts 10 pixels right of the button. Half its own width is added because X is
  // its centre, so the position has to be worked out after the text is set.
  EXPECT_EQ(fee->GetX(), b->GetRight() + fee->GetWidth() / 2 + 10);
  // The pixels read below come from drawn frames, so a few frames must run before the screen is
  // compared.
  rig.Step(3);
  EXPECT_TRUE(rig.SaveScreen("match_signup.png"));
  EXPECT_TRUE(ScreenShowsImage(rig, b->GetSprite(), "btn_signup", 3, 3));
  EXPECT_TRUE(ScreenShowsImage(rig, wait, "animation_NoSignUp", 6, 6, wait->GetCurrentFrame()));
  EXPECT_TRUE(rig.watch->Complete());

  // Tongbao, an unknown kind (empty), no fee (untouched).
  struct Case {
    int32_t kind, amount;
    const char* text;  // null: the label stays hidden
  } cases[] = {{2, 30, "报名费30通宝\r\n"}, {3, 30, nullptr}, {1, 0, nullptr}};
  for (const Case& c : cases) {
    MatchRig other;
    other.host.feeKind = c.kind;
    other.host.fee = c.amount;
    other.Start();
    other.view->ShowSignUpFee();
    ImageFont* label = other.view->GetFeeLabel();
    if (c.text) {
      EXPECT_TRUE(ShowsText(label, c.text));
    } else if (c.amount != 0) {
      // An unknown fee kind with an amount still sets the label, but to an empty text, so its
      // width is that of an empty string. An amount of 0 leaves the label alone, and it stays
      // hidden.
      EXPECT_EQ(label->MeasureWidth(""), static_cast<int>(label->GetWidth()));
    } else {
      EXPECT_FALSE(label->IsVisible());
    }
  }
}

TEST(MatchSignUp, OneClickOneRequestAndTheAnswers) {
  MatchRig rig;
  rig.Start();
  rig.view->ShowSignUpFee();
  Button* b = rig.view->GetSignUpButton();
  // The event is sent to the view as the button would send it, which tests the handling without
  // depending on the mouse position.
  rig.view->SendEvent(MakeEvent(rig.view->GetId(), FE_SIGN_UP));
  EXPECT_EQ(rig.host.Count("201231"), 1);
  EXPECT_FALSE(b->GetSprite()->IsInputEnabled());
  // The two waits enclose a lock of five seconds: still locked after 4800 ms, open again by 5200
  // ms. The lock is what keeps a second click from sending a second request.
  rig.Wait(4800);
  EXPECT_FALSE(b->GetSprite()->IsInputEnabled());
  rig.Wait(400);
  EXPECT_TRUE(b->GetSprite()->IsInputEnabled());

  rig.view->SendEvent(MakeEvent(rig.view->GetId(), FE_WITHDRAW));
  EXPECT_EQ(rig.host.Count("201232"), 1);
  EXPECT_FALSE(rig.view->GetWithdrawButton()->GetSprite()->IsInputEnabled());

  struct Case {
    void (GameFrameView::*run)();
    const char* board;
  } cases[] = {{&GameFrameView::OnSignUpSucceeded, "恭喜您，报名成功！"}, {&GameFrameView::OnWithdrawn, "您已退赛！"}};
  for (const Case& c : cases) {
    // The recorded calls are cleared for each case, so that the room entry found below belongs to
    // this answer and not to the one before.
    rig.host.calls.clear();
    // The sign-up screen is put back each time, because the previous answer hid the button and the
    // animation that this one must hide again.
    rig.view->ShowSignUpFee();
    (rig.view->*c.run)();
    EXPECT_FALSE(b->IsVisible());
    EXPECT_FALSE(rig.view->GetWaitAnimation()->IsVisible());
    ASSERT_TRUE(rig.view->GetSystemBoard());
    EXPECT_TRUE(rig.view->GetSystemBoard()->IsVisible()) << c.board;
    EXPECT_TRUE(rig.host.Called("EnterRoom"));
  }
}

TEST(MatchFinalStates, EachBitmapAndTheCloseFifteenSecondsLater) {
  struct Case {
    void (GameFrameView::*run)();
    const char* bitmap;
    bool closes;
  } cases[] = {
      {&GameFrameView::ShowWashout, "bit_Washout", true},
      {&GameFrameView::ShowMatchEndBitmap, "bit_MatchEnd", true},
      {&GameFrameView::ShowMatchLate, "bit_MatchLate", true},
      {&GameFrameView::ShowMatchStarted, "bit_MatchStarted", true},
      {&GameFrameView::ShowWaitSignUpCheck, "bit_WaitSignUpCheck", true},
      {&GameFrameView::ShowSystemRejected, "bit_SystemRejected", true},
      {&GameFrameView::ShowSystemCancel, "bit_SystemCancel", true},
      {&GameFrameView::ShowSelfCancel, "bit_SelfCancel", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bitmap);
    MatchRig rig;
    // Starting from the open sign-up screen gives every state a countdown, a fee and a button to
    // replace.
    StartSignUp(rig, 600, 20);
    (rig.view->*c.run)();
    EXPECT_TRUE(rig.Shows(rig.view->GetWaitAnimation(), c.bitmap));
    EXPECT_TRUE(rig.view->GetWaitAnimation()->IsVisible());
    // 14900 ms is just short of the fifteen seconds and 15200 ms just past them, so a close that
    // comes early fails as well as one that never comes.
    rig.Wait(14900);
    EXPECT_FALSE(rig.host.Called("Close"));
    rig.Wait(300);
    EXPECT_EQ(rig.host.Called("Close"), c.closes);
    // Cancelling one's own sign-up is the only state here that keeps the window open. The button
    // comes back so the player can sign up again, and the fee label then sits 5 pixels from it,
    // not the 10 of the first screen.
    if (!c.closes) {
      Button* b = rig.view->GetSignUpButton();
      EXPECT_TRUE(b->IsVisible());
      EXPECT_EQ(rig.view->GetFeeLabel()->GetX(), b->GetRight() + rig.view->GetFeeLabel()->GetWidth() / 2 + 5);
      EXPECT_FALSE(rig.view->GetCountdownLabel()->IsVisible());
    }
    EXPECT_TRUE(rig.watch->Complete());
  }
}

TEST(MatchBegin, StartAnimationThenTheRequestAndTheWait) {
  MatchRig rig;
  rig.host.countdown = 30;
  rig.Start();
  rig.view->OnMatchStartData();
  rig.view->ShowSignUpFee();
  // The host's state is moved to running before the view is told, since the countdown and the
  // later screens read it from the host.
  rig.host.state = kMatchStateRunning;
  rig.view->OnMatchBegin();
  EXPECT_EQ(rig.host.fronts, 1);
  EXPECT_EQ(Ids(rig.view->side->heard, 80000025), 1);
  EXPECT_FALSE(rig.view->GetSignUpButton()->IsVisible());
  EXPECT_FALSE(rig.view->GetCountdownLabel()->IsVisible());
  EXPECT_FALSE(rig.view->GetWaitAnimation()->IsVisible());
  ASSERT_FALSE(rig.host.sounds.empty());
  EXPECT_EQ(rig.host.sounds.back(), "Snd_GameStart");
  SpriteObject* anim = rig.view->GetMatchAnimation();
  ASSERT_TRUE(anim);
  EXPECT_TRUE(rig.Shows(anim, "animation_MatchBegin"));
  const IntRect t = rig.view->TableViewRect();
  // The start animation is centred a third of the way down the table view, in whole pixels as the
  // division is integer.
  EXPECT_EQ(static_cast<int>(anim->GetY()), t.top + t.Height() / 3);
  rig.Step(2);
  EXPECT_TRUE(anim->IsVisible());
  // Played once, then faded out in 50 steps of 30 ms: then 201221 and the wait.
  rig.Step(static_cast<int>(anim->GetTotalDuration() / 30) + 60, 30);
  // The request waits for the end of the fade, not of the animation. The steps above cover the
  // animation's length plus 60, ten more than the fade's 50, so the count of 1 also shows it is
  // not repeated.
  EXPECT_EQ(rig.host.Count("201221"), 1);
  EXPECT_TRUE(rig.Shows(rig.view->GetWaitAnimation(), "animation_WaitArrangeTable"));
  EXPECT_TRUE(rig.view->GetWaitAnimation()->IsVisible());
  EXPECT_TRUE(rig.watch->Complete());
}

TEST(MatchRounds, EliminationRoundLabelAndTheDelayedInfoRequest) {
  MatchRig rig;
  rig.host.state = kMatchStateRunning;
  rig.host.round = 3;
  rig.Start();
  // The wait animation is shown first so that the round label can be seen to take it away.
  rig.view->SetWaitAnimation(1);
  rig.view->ShowEliminationRound();
  EXPECT_TRUE(ShowsText(rig.view->GetRoundLabel(), "定局淘汰第3轮"));
  EXPECT_FALSE(rig.view->GetWaitAnimation()->IsVisible());
  EXPECT_EQ(Ids(rig.view->table->heard, 80000002), 1);
  rig.Step(3);
  EXPECT_TRUE(rig.SaveScreen("match_elimination.png"));
  ImageFont* label = rig.view->GetRoundLabel();
  // Two points at the same height are compared, one 20 pixels inside the label's left edge and one
  // 30 pixels outside it.
  EXPECT_NE(rig.ScreenPixel(static_cast<int>(label->GetX() - label->GetWidth() / 2) + 20,
                            static_cast<int>(label->GetY())),
            rig.ScreenPixel(static_cast<int>(label->GetX() - label->GetWidth() / 2) - 30,
                            static_cast<int>(label->GetY())))
      << "the label's glyphs differ from the table around it";
  // The label goes after about two seconds while the info request waits for about fifteen.
  // Together the two waits make 15100 ms, so the request must fall inside the second one.
  rig.Wait(2100);
  EXPECT_FALSE(label->IsVisible());
  EXPECT_EQ(rig.host.Count("201161"), 0);
  rig.Wait(13000);
  EXPECT_EQ(rig.host.Count("201161"), 1);

  // Round 0 shows no label; outside the room no request goes out.
  rig.host.round = 0;
  rig.host.entered = false;
  // The delay runs out again, but with the host no longer in the room the count stays at the 1
  // from the first round.
  rig.view->ShowEliminationRound();
  EXPECT_FALSE(label->IsVisible());
  rig.Wait(15100);
  EXPECT_EQ(rig.host.Count("201161"), 1);
  EXPECT_TRUE(rig.watch->Complete());
}

TEST(MatchRounds, TablesStillPlaying) {
  struct Case {
    // With the flag at 0 the text is a chat line; with 1 it names an image for the wait animation.
    // The tables label depends on neither: it appears when the table count is above 0, and the
    // places add the second half of its text. Eight places with no tables show nothing.
    int32_t flag, tables, places;
    std::string text;
    const char* label;   // null: the label stays as it was
    const char* image;   // the wait animation's image afterwards, or null
    const char* chat;    // the chat line, or null
  } cases[] = {
      {0, 3, 0, "", "还有3桌游戏中", nullptr, nullptr},
      {0, 3, 8, "", " 还有3桌游戏中，前8名晋级", nullptr, nullptr},
      {0, 0, 8, "", nullptr, nullptr, nullptr},
      {1, 2, 0, "bit_MatchEnd", "还有2桌游戏中", "bit_MatchEnd", nullptr},
      {1, 0, 0, "../skins/x", nullptr, "animation_WaitArrangeTable", nullptr},
      {1, 0, 0, "a\\b", nullptr, "animation_WaitArrangeTable", nullptr},
      {0, 0, 0, Gbk("请<c=1>稍候"), nullptr, nullptr, " <z=qz系统通知><c=255> 请#<c=1#>稍候"},
  };
  // Names holding a path, such as "../skins/x" or "a\b", are not taken as images and the wait
  // animation stays as it was. In a chat text each angle bracket gets a '#' before it, which keeps
  // it apart from the tags the view itself puts in the line.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MatchRig rig;
    rig.host.state = kMatchStateRunning;
    rig.Start();
    // A known animation is set first, so the refused image names have something to leave
    // unchanged.
    rig.view->SetWaitAnimation(1);
    rig.view->ShowTablesPlaying(Tables(c.flag, c.tables, c.places, c.text));
    if (c.label) {
      EXPECT_TRUE(ShowsText(rig.view->GetTablesLabel(), c.label));
      SpriteObject* wait = rig.view->GetWaitAnimation();
      // The label's lower edge is 10 pixels above the animation. The animation is read after the
      // call, because a new image may have another height.
      EXPECT_EQ(rig.view->GetTablesLabel()->GetY(), wait->GetTop() - rig.view->GetTablesLabel()->GetHeight() / 2 - 10);
    } else {
      EXPECT_FALSE(rig.view->GetTablesLabel()->IsVisible());
    }
    if (c.image) {
      EXPECT_TRUE(rig.Shows(rig.view->GetWaitAnimation(), c.image));
    }
    if (c.chat) {
      ASSERT_EQ(rig.host.chat.size(), 1u);
      EXPECT_EQ(rig.host.chat[0], c.chat);
    } else {
      EXPECT_TRUE(rig.host.chat.empty());
    }
  }
  // A match that is over: nothing (the sink refuses a short body).
  MatchRig rig;
  rig.Start();
  // The state changes only after Start, so the label exists and its staying hidden is the result
  // of the call.
  rig.host.state = kMatchStateOver;
  rig.view->ShowTablesPlaying(Tables(0, 3, 0, ""));
  EXPECT_FALSE(rig.view->GetTablesLabel()->IsVisible());
}

TEST(MatchEnd, EndAnimationThenTheResultBoardInArrivalOrder) {
  MatchRig rig;
  rig.host.state = kMatchStateRunning;
  rig.host.records[rig.host.userId] = rootview::MakePlayer(rig.host.userId, "我", 1);
  rig.host.matchPlayers[rig.host.userId] = MatchPlayer(rig.host.userId, 1, 100);
  rig.Start();
  // The start sequence is left running on purpose. The match end must remove it, or its delayed
  // 201221 would still go out.
  rig.view->OnMatchBegin();
  rig.host.state = kMatchStateOver;
  // Both in the same frame.
  rig.view->QueueMatchEnd(MatchEndRecord{});
  // The end record is queued before the result, and nothing is shown until the next frame. The
  // queue is worked off in order, so the end animation comes up first and the board follows within
  // the next two steps.
  rig.view->QueueMatchResult(Result(rig.host.userId, 2, 35, 12, 800, 0, ""));
  EXPECT_EQ(rig.host.Count("201221"), 0) << "the start sequence was removed";
  rig.Step(1);
  EXPECT_EQ(rig.host.sounds.back(), "Snd_GameWin");
  EXPECT_TRUE(rig.Shows(rig.view->GetMatchAnimation(), "animation_MatchEnd"));
  rig.Step(2);
  CanvasObject* board = rig.view->GetResultBoard();
  ASSERT_TRUE(board);
  EXPECT_TRUE(board->IsVisible());
  EXPECT_EQ(rig.host.resultPlace, 2);
  EXPECT_EQ(rig.host.resultValue16, 77);
  // The result's rank values are written over the player's own match record: badge 1 becomes 4 and
  // 100 points become 1200. The host then sorts its players once.
  const table_layout::MatchPlayer f = table_layout::ReadMatchPlayer(rig.host.matchPlayers[rig.host.userId]);
  EXPECT_EQ(f.rankBadge, 4);
  EXPECT_EQ(f.rankPoints, 1200);
  EXPECT_EQ(f.nextRankPoints, 1500);
  EXPECT_EQ(rig.host.sorts, 1);
  EXPECT_EQ(Ids(rig.view->table->heard, 80000053), 1);
  EXPECT_EQ(Ids(rig.view->table->heard, 80000052), 1);
  Button* action = rig.view->GetResultActionButton();
  ASSERT_TRUE(action);
  // The award id picks the button. Id 0 gives the exchange button, any award gives the other one,
  // as the last test shows with id 1.
  EXPECT_TRUE(rig.Shows(action->GetSprite(), "btn_ExChange"));
  EXPECT_EQ(action->GetClickEvent().messageId, FE_EXCHANGE_PAGE);
  ASSERT_TRUE(rig.view->GetDimmingLayer());
  EXPECT_TRUE(rig.view->GetDimmingLayer()->IsVisible());
  // The dimming layer takes input as well as darkening the view, so clicks do not reach the table
  // beneath the board.
  EXPECT_TRUE(rig.view->GetDimmingLayer()->IsInputEnabled());
  const IntRect t = rig.view->TableViewRect();
  // The board is centred three fifths of the way down. Multiplying before dividing keeps the
  // integer rounding to a single pixel.
  EXPECT_EQ(static_cast<int>(board->GetY()), t.top + 3 * t.Height() / 5);
  // The end animation is hidden so that it cannot cover the board where the pixels are compared.
  rig.view->HideMatchAnimation();
  rig.Step(3);
  // The result text's scroll bar takes its pictures from names the side
  // panel sets; this rig has no side panel.
  rig.watch->Allow(".imge");
  EXPECT_TRUE(rig.SaveScreen("match_result.png"));
  EXPECT_TRUE(ScreenShowsImage(rig, action->GetSprite(), "btn_ExChange", 3, 3));
  EXPECT_TRUE(ScreenShowsImage(rig, board, "MatchResultDlg", 100, 200));

  // The exchange link goes to the hall.
  rig.view->SendEvent(MakeEvent(rig.view->GetId(), FE_EXCHANGE_PAGE));
  ASSERT_FALSE(rig.host.urls.empty());
  // The address starts with "hall:", which marks it as going through the hall. The exchange page
  // carries no award id, unlike the award page below.
  EXPECT_EQ(rig.host.urls.back(), "hall:http://award.example/m?id=5&act=dj");

  // A second result while the board is shown replaces only the kept copy.
  rig.view->QueueMatchResult(Result(rig.host.userId, 1, 0, 0, 0, 9, "奖"));
  // The second result is still announced with 80000053, so that count rises to 2, but the place
  // stays 2 and no second sort takes place.
  rig.Step(2);
  EXPECT_EQ(rig.view->GetLastMatchResult().awardId, 9);
  EXPECT_EQ(rig.host.resultPlace, 2);
  EXPECT_EQ(rig.host.sorts, 1);
  EXPECT_EQ(Ids(rig.view->table->heard, 80000053), 2);
  rig.view->SendEvent(MakeEvent(rig.view->GetId(), FE_AWARD_PAGE));
  // The award page reads its id from the last kept result. It is therefore 9, although the board
  // still shows the first result, which had none.
  EXPECT_EQ(rig.host.urls.back(), "hall:http://award.example/m?id=5&act=lj&awardid=9");

  // Closing the board ends the client.
  rig.view->SendEvent(MakeEvent(rig.view->GetId(), FE_CLOSE_WINDOW));
  EXPECT_TRUE(rig.host.Called("Close"));
  // Hiding the result is a separate call. It must take away the board and the dimming layer
  // together, or the layer would go on catching the input.
  rig.view->HideMatchResult();
  EXPECT_FALSE(board->IsVisible());
  EXPECT_FALSE(rig.view->GetDimmingLayer()->IsVisible());
  EXPECT_TRUE(rig.watch->Complete());
}

// Here no end record comes first, so the result must open the board on its own.
TEST(MatchEnd, AwardResultShowsTheAwardButton) {
  MatchRig rig;
  rig.host.state = kMatchStateOver;
  rig.Start();
  rig.view->QueueMatchResult(Result(rig.host.userId, 1, 0, 0, 0, 1, "冠军奖杯"));
  rig.Step(2);
  Button* action = rig.view->GetResultActionButton();
  ASSERT_TRUE(action);
  EXPECT_TRUE(rig.Shows(action->GetSprite(), "btn_Award"));
  EXPECT_EQ(action->GetClickEvent().messageId, FE_AWARD_PAGE);
}
