// The match screens of the root view: sign-up, countdown, withdrawal, the
// start and end animations, elimination rounds, the tables still playing,
// the final states and the result board.
#include "frame/match_view.h"

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/event_sender.h"
#include "engine/widgets/image_font.h"
#include "engine/widgets/markup_escape.h"
#include "engine/widgets/rich_text_view.h"
#include "frame/game_frame_view.h"
#include "frame/main_game_view.h"
#include "frame/match_records.h"
#include "net/server_notify_sink.h"
#include "platform/text.h"

namespace {

constexpr uint32_t kImageFontFlags = 18;
constexpr int kGlyphCell = 40;
constexpr int kGlyphLine = 42;
constexpr uint32_t kButtonBodyFlags = 4;
// Link flags of the fee label under the sign-up button.
constexpr uint32_t kFeeLabelLink = 0x180A3;
// The depths keep an order: dimming layer 50000, match animation 52000, result board 60000. The
// board's text and buttons take the board's depth plus 0.01 and 0.02.
constexpr double kMatchAnimationDepth = 52000.0;
constexpr double kResultBoardDepth = 60000.0;
constexpr double kDimmingDepth = 50000.0;
constexpr uint32_t kResultKey = 0xFF00FF;
constexpr uint32_t kWelcomeColour = 527845;
constexpr uint32_t kWelcomePointsColour = 16711680;
constexpr uint32_t kAwardColour = 65535;
constexpr uint32_t kRankPointsColour = 16776960;
constexpr uint32_t kButtonPauseMs = 5000;
constexpr uint32_t kRoundLabelMs = 2000;
constexpr uint32_t kMatchInfoDelayMs = 15000;
constexpr uint32_t kCountdownTickMs = 1000;
constexpr uint32_t kFadeIntervalMs = 30;
// Going from alpha 1.0 to 0.0 takes 50 steps of this size, about 1.5 seconds at 30 ms each.
constexpr double kFadeStep = -0.02;
// The longest image name a tables notice may give.
constexpr size_t kMaxNoticeImageName = 64;

// Glyph rows of the image-font labels: characters and the image they come from.
const char* const kCountdownGlyphs[] = {"比赛倒计时:天时分秒小", "word_waitmatchstart", "0123456789",
                                         "digit_waitmatchstart"};
// The first row also holds the characters of the two fee texts in ShowSignUpButtonAndFee; a new
// wording there needs its characters added here.
const char* const kFeeGlyphs[] = {"比赛倒计时:天时分秒小报名费银两通宝", "word_waitmatchstart", "0123456789",
                                  "digit_waitmatchstart"};
const char* const kRoundGlyphs[] = {"定局淘汰第轮", "word_washturn", "0123456789", "digit_waitmatchstart"};
const char* const kTablesGlyphs[] = {"还有桌游戏中前名晋级，", "word_resttable", "0123456789", "digit_waitmatchstart"};

// The cast is unchecked, so the caller must know the object's real type. Null stays null.
template <typename T>
T* As(GameObject* obj) {
  return static_cast<T*>(obj);
}

// Show and hide with the area repainted.
void Reveal(GameObject* obj) {
  if (!obj) return;
  obj->Show();
  obj->Invalidate();
}
void Conceal(GameObject* obj) {
  if (!obj) return;
  obj->Invalidate();
  obj->Hide();
  obj->Invalidate();
}

// An image name a server text may give: a plain resource name, no path.
bool IsPlainImageName(const std::string& name) {
  // The limit counts bytes, not characters, so a name of two-byte characters may have at most 32
  // of them.
  if (name.empty() || name.size() > kMaxNoticeImageName) return false;
  // Read as unsigned so that bytes from 0x80 up, as in Chinese names, are not taken for control
  // characters.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  }
  // Single dots pass but two in a row do not: "a.b" is accepted, "a..b" refused.
  return name.find("..") == std::string::npos;
}

}  // namespace

// ---- Parts ----

ImageFont* GameFrameView::GetCountdownLabel() const { return As<ImageFont>(frame_.countdownLabel); }
// These accessors give null until the part has been made, and some parts are never made in a match
// that has already started, so callers test the result.
ImageFont* GameFrameView::GetRoundLabel() const { return As<ImageFont>(frame_.roundLabel); }
ImageFont* GameFrameView::GetTablesLabel() const { return As<ImageFont>(frame_.tablesPlayingLabel); }
Button* GameFrameView::GetSignUpButton() const { return As<Button>(frame_.signUpButton); }
Button* GameFrameView::GetWithdrawButton() const { return As<Button>(frame_.withdrawButton); }
SpriteObject* GameFrameView::GetWaitAnimation() const { return As<SpriteObject>(frame_.waitAnimation); }
SpriteObject* GameFrameView::GetMatchAnimation() const { return As<SpriteObject>(frame_.matchAnimation); }
CanvasObject* GameFrameView::GetResultBoard() const { return As<CanvasObject>(frame_.resultBoard); }

ImageFont* RootViewMatchScreens::MakeImageFont(const char* const* glyphs, size_t count) {
  auto* font = new ImageFont();
  // A font the view refuses is still owned here and must be deleted; the caller then gets null.
  if (!view_.AddObject(font)) {
    delete font;
    return nullptr;
  }
  font->Create(kGlyphCell, kGlyphLine, kImageFontFlags);
  // Entries are read in pairs, characters and then image, so an unpaired last entry is skipped.
  for (size_t i = 0; i + 1 < count; i += 2) font->AddGlyphs(glyphs[i], glyphs[i + 1]);
  font->SetTopLayer();
  // Parts start hidden and are revealed by the screen that needs them.
  Conceal(font);
  return font;
}

Button* RootViewMatchScreens::MakeMatchButton(const char* image, int32_t event) {
  auto* b = new Button();
  if (!view_.AddObject(b)) {
    delete b;
    return nullptr;
  }
  ImageInfo frames;
  view_.FindImage(frames, image, 0);
  // The click is sent to the root view's id, so the view reacts to it and the button needs no
  // knowledge of the match.
  const EventRecord click = MakeEvent(view_.GetId(), event);
  b->Create(frames, &click, 0, kButtonBodyFlags);
  b->SetTopLayer();
  Conceal(b);
  return b;
}

void RootViewMatchScreens::CreateMatchParts() {
  // The wait animation marks the parts as made; once it exists, a further call changes nothing.
  if (frame_.waitAnimation) return;
  // Without a host this is false as well, so the countdown and fee labels are left out and later
  // code finds them null.
  const bool notStarted = frame_.host && !frame_.host->IsMatchStarted();
  if (SpriteObject* wait = view_.CreateSprite("animation_WaitArrangeTable")) {
    wait->SetTopLayer();
    Conceal(wait);
    frame_.waitAnimation = wait;
  }
  if (notStarted) frame_.countdownLabel = MakeImageFont(kCountdownGlyphs, std::size(kCountdownGlyphs));
  frame_.signUpButton = MakeMatchButton("btn_signup", FE_SIGN_UP);
  frame_.withdrawButton = MakeMatchButton("btn_giveup", FE_WITHDRAW);
  if (notStarted) {
    frame_.feeLabel = MakeImageFont(kFeeGlyphs, std::size(kFeeGlyphs));
    // As a child of the button the label is tied to it; this needs both objects, and either may
    // have failed to be made.
    if (frame_.feeLabel && frame_.signUpButton) frame_.signUpButton->AddChild(frame_.feeLabel, kFeeLabelLink);
  }
  frame_.roundLabel = MakeImageFont(kRoundGlyphs, std::size(kRoundGlyphs));
  frame_.tablesPlayingLabel = MakeImageFont(kTablesGlyphs, std::size(kTablesGlyphs));
  // Placement comes last because it works on the widgets created above.
  view_.PlaceMatchWidgets(view_.TableViewRect());
}

// ---- Start data and welcome ----

void RootViewMatchScreens::OnMatchStartData() {
  // The countdown starts before the other views are told, so they receive the start event with the
  // countdown already set up.
  StartMatchCountdown();
  // The state value goes on as the sink hands on 211242's.
  const EventRecord value = MatchStateValueRelay::Make(0, frame_.host ? frame_.host->GetMatchStateValue() : 0);
  // Both receivers get the start event first and the state value second.
  view_.DeliverTo(frame_.mainGame, FE_MATCH_START_DATA);
  view_.DeliverTo(frame_.mainGame, value);
  view_.DeliverTo(frame_.subSystem, FE_MATCH_START_DATA);
  view_.DeliverTo(frame_.subSystem, value);
  if (frame_.host && !frame_.host->IsMatchStarted()) {
    if (Button* w = view_.GetWithdrawButton()) {
      const IntRect t = view_.TableViewRect();
      w->SetEnabled(1);
      Reveal(w);
      // Positions are centres, so half the button's size brings it into the lower left corner: a
      // 100 x 40 button in a table at 0,0 and 600 high is centred at 50,580.
      w->SetPosition(t.left + w->GetWidth() / 2, t.top + t.Height() - w->GetHeight() / 2);
      w->Invalidate();
    }
  }
  view_.DeliverTo(frame_.subSystem, FE_SIDE_MATCH_ENTERED);
  // Called through the view, as are the getters, so the root view's own method is the entry point.
  view_.ShowMatchWelcome();
}

void RootViewMatchScreens::ShowMatchWelcome() {
  if (!frame_.host) return;
  const MATCH_PLAYER_RECORD* me = frame_.host->FindMatchPlayer(frame_.host->GetUserId());
  // The user may not be among the match players, and then no welcome is written.
  if (!me) return;
  const table_layout::MatchPlayer f = table_layout::ReadMatchPlayer(*me);
  // The points shown are those still lacking: 500 needed and 420 held gives 80. The badge number
  // is the next one up from the player's own.
  frame_.host->AppendChatLine(plat::FormatText(
      " <z=qz系统通知><c=%d> 欢迎加入比赛,您还需要获得:\r\n<c=%d>%d段位分<c=%d>升入<z=bit_Duan,%d><m=cvf加油>\r\n",
      kWelcomeColour, kWelcomePointsColour, frame_.host->GetMatchPointsNeeded() - f.rankPoints, kWelcomeColour,
      f.rankBadge + 1));
}

// ---- Countdown ----

void RootViewMatchScreens::StartMatchCountdown() {
  ImageFont* label = view_.GetCountdownLabel();
  // The label exists only if the match had not started when the parts were made, so a late entry
  // ends here.
  if (!label || !frame_.host) return;
  const int32_t seconds = frame_.host->GetMatchCountdown();
  if (seconds > 0) {
    if (frame_.host->IsMatchStarted() || frame_.host->IsMatchOver()) return;
    // The first tick runs at once so that the label appears without waiting a second.
    TickMatchCountdown();
    // A countdown already running is stopped first; two repeating events would count the seconds
    // down twice as fast.
    if (frame_.countdownAction) view_.StopAction(frame_.countdownAction);
    const EventRecord tick = MakeEvent(view_.GetId(), FE_MATCH_COUNTDOWN_TICK);
    // There are as many repeats as seconds although one tick has already run. With 10, the direct
    // tick leaves 9, nine repeats reach 0, and the tenth finds 0 and stops the countdown.
    frame_.countdownAction = view_.StartRepeatEvent(kCountdownTickMs, seconds, &tick);
  } else if (!frame_.host->IsMatchStarted()) {
    // With no seconds left but the match not yet started, the label stays at zero instead of
    // vanishing.
    label->SetText("比赛倒计时:0时0分0秒");
    Reveal(label);
    label->Invalidate();
  }
}

// Leading units that are zero are left out, but units below the first one shown are kept: 59 gives
// only seconds, 3605 gives 1 hour 0 minutes 5 seconds, and 86400 gives 1 day followed by three
// zeros.
std::string FormatMatchCountdown(int32_t s) {
  std::string text = "比赛倒计时:";
  // Each unit is taken from the remainder of the next larger one: 90061 seconds give 1 day, 1
  // hour, 1 minute and, below, 1 second.
  const int32_t days = s / 86400, hours = (s % 86400) / 3600, minutes = (s % 3600) / 60;
  if (days > 0) text += plat::FormatText("%d天", days);
  if (hours > 0 || days > 0) text += plat::FormatText("%d小时", hours);
  if (minutes > 0 || hours > 0 || days > 0) text += plat::FormatText("%d分", minutes);
  text += plat::FormatText("%d秒", s % 60);
  return text;
}

void RootViewMatchScreens::TickMatchCountdown() {
  ImageFont* label = view_.GetCountdownLabel();
  const int32_t s = frame_.host ? frame_.host->GetMatchCountdown() : 0;
  // Any of these ends the countdown for good: a missing label or host, a match that has begun, or
  // no seconds left. Stopping also hides the label.
  if (!label || !frame_.host || frame_.host->IsMatchStarted() || frame_.host->IsMatchOver() || s <= 0) {
    StopMatchCountdown();
    return;
  }
  // The host holds the only counter, and each tick reads it and writes it back. A value the host
  // sets anew is therefore picked up by the next tick.
  frame_.host->SetMatchCountdown(s - 1);
  label->SetText(FormatMatchCountdown(s - 1).c_str());
  Reveal(label);
  label->Invalidate();
  // In the last minute withdrawal is no longer offered: the tick from 61 to 60 is the first that
  // hides the button.
  if (s - 1 <= 60) {
    if (Button* w = view_.GetWithdrawButton()) Conceal(w);
  }
}

void RootViewMatchScreens::StopMatchCountdown() {
  if (frame_.countdownAction) view_.StopAction(frame_.countdownAction);
  // Cleared so that a later stop does not act on an id that is no longer in use.
  frame_.countdownAction = 0;
  if (frame_.countdownLabel) Conceal(frame_.countdownLabel);
}

// ---- Sign-up and withdrawal ----

void RootViewMatchScreens::DisableForAWhile(Button* button) {
  if (!button) return;
  button->SetEnabled(0);
  // The event is addressed to the button itself, so it becomes usable again after 5 seconds
  // without the view's help. This holds back repeated clicks while an answer may be under way.
  const EventRecord enable = MakeEvent(button->GetId(), EV_ENABLED);
  view_.StartDelay(kButtonPauseMs, &enable);
}

void RootViewMatchScreens::SignUp() {
  // The request's result is not examined; the button is disabled either way, and OnSignUpSucceeded
  // handles the success.
  if (frame_.host) frame_.host->MatchSignUp();
  DisableForAWhile(view_.GetSignUpButton());
}

void RootViewMatchScreens::Withdraw() {
  if (frame_.host) frame_.host->MatchWithdraw();
  DisableForAWhile(view_.GetWithdrawButton());
}

void RootViewMatchScreens::OnSignUpSucceeded() {
  // Has to come before the message, because it also conceals the system board.
  HideSignUpParts();
  view_.ShowSystemBoard("恭喜您，报名成功！", 0xFFFFFF, 16);
  if (frame_.host) frame_.host->EnterRoom();
}

void RootViewMatchScreens::OnWithdrawn() {
  HideSignUpParts();
  view_.ShowSystemBoard("您已退赛！", 0xFFFFFF, 16);
  if (frame_.host) frame_.host->EnterRoom();
}

// ---- Sign-up screen and final states ----

void RootViewMatchScreens::ShowSignUpButtonAndFee(int gap) {
  SpriteObject* wait = view_.GetWaitAnimation();
  Button* b = view_.GetSignUpButton();
  // The button is placed by the wait animation, so without that animation it cannot be shown.
  if (!wait || !b) return;
  b->SetEnabled(1);
  Reveal(b);
  // Centred one button height below the picture's lower edge, which leaves a space of half a
  // button between them.
  b->SetPosition(wait->GetX(), wait->GetBottom() + b->GetHeight());
  b->Invalidate();
  const int32_t fee = frame_.host ? frame_.host->GetSignUpFee() : 0;
  // A fee of 0 shows no label. A nonzero fee also proves that a host exists, which the switch
  // below relies on.
  if (!frame_.feeLabel || fee == 0) return;
  std::string text;
  switch (frame_.host->GetSignUpFeeKind()) {
    case 1: text = plat::FormatText("报名费%d两\r\n", fee); break;
    case 2: text = plat::FormatText("报名费%d通宝\r\n", fee); break;
    // An unknown fee kind leaves the text empty.
    default: break;
  }
  frame_.feeLabel->SetText(text.c_str());
  // The text is set first because the label's width enters here. With the button's right edge at
  // 300, a width of 120 and a gap of 10, the centre is 370 and the label begins at 310.
  frame_.feeLabel->SetPosition(b->GetRight() + frame_.feeLabel->GetWidth() / 2 + gap, b->GetY());
  Reveal(frame_.feeLabel);
  frame_.feeLabel->Invalidate();
}

void RootViewMatchScreens::ShowSignUpFee() {
  SpriteObject* wait = view_.GetWaitAnimation();
  if (!wait) return;
  // The previous picture's animation must end first, or it would go on driving the sprite after
  // the image is changed.
  view_.StopActionsOf(wait->GetId());
  ImageInfo img;
  wait->SetImage(view_.FindImage(img, "animation_NoSignUp", 0), 1);
  Reveal(wait);
  view_.StartFrameAnimation(wait, 0, -1, 0, 0);
  ShowSignUpButtonAndFee(10);
}

// Shared by the final states: the wait sprite is given the named picture, so a new state replaces
// the one shown before. With closes set, the window is asked to close after the view's delay.
void RootViewMatchScreens::ShowFinalState(const char* bitmap, bool closes) {
  SpriteObject* wait = view_.GetWaitAnimation();
  if (!wait) return;
  view_.StopActionsOf(wait->GetId());
  ImageInfo img;
  wait->SetImage(view_.FindImage(img, bitmap, 0), 1);
  Reveal(wait);
  wait->Invalidate();
  view_.StartFrameAnimation(wait, 0, -1, 0, 0);
  if (closes) {
    const EventRecord close = MakeEvent(view_.GetId(), FE_CLOSE_WINDOW);
    // The delay is kept in seconds: 5 becomes 5000 ms.
    view_.StartDelay(static_cast<uint32_t>(frame_.closeDelay) * 1000u, &close);
  }
}

void RootViewMatchScreens::ShowWashout() { ShowFinalState("bit_Washout", true); }
void RootViewMatchScreens::ShowMatchEndBitmap() { ShowFinalState("bit_MatchEnd", true); }
void RootViewMatchScreens::ShowMatchLate() { ShowFinalState("bit_MatchLate", true); }
void RootViewMatchScreens::ShowMatchStarted() { ShowFinalState("bit_MatchStarted", true); }
void RootViewMatchScreens::ShowWaitSignUpCheck() { ShowFinalState("bit_WaitSignUpCheck", true); }
void RootViewMatchScreens::ShowSystemRejected() { ShowFinalState("bit_SystemRejected", true); }

void RootViewMatchScreens::ShowSystemCancel() {
  // Tested here as well as in ShowFinalState, so that the countdown is left running when nothing
  // could be shown.
  if (!frame_.waitAnimation) return;
  StopMatchCountdown();
  ShowFinalState("bit_SystemCancel", true);
}

void RootViewMatchScreens::ShowSelfCancel() {
  if (!frame_.waitAnimation) return;
  StopMatchCountdown();
  // The window stays open, since a player who withdrew is offered the sign-up button again.
  ShowFinalState("bit_SelfCancel", false);
  // Follows the picture change, because the button's place depends on the wait sprite's lower
  // edge.
  ShowSignUpButtonAndFee(5);
}

// ---- Start of the match ----

void RootViewMatchScreens::OnMatchBegin() {
  SpriteObject* wait = view_.GetWaitAnimation();
  if (!wait) return;
  if (frame_.host) frame_.host->BringMainWindowToFront();
  view_.DeliverTo(frame_.subSystem, FE_SIDE_MATCH_BEGINS);
  HideSignUpParts();
  // Loads the waiting picture and starts its animation only after HideSignUpParts, which stops the
  // sprite's actions. The sprite is then hidden until the last step of the group shows it.
  SetWaitAnimation(1);
  Conceal(wait);
  if (frame_.tablesPlayingLabel) Conceal(frame_.tablesPlayingLabel);
  view_.PlaySound("Snd_GameStart");
  // The group's id is kept so that QueueMatchEnd can remove the whole sequence if the match ends
  // before it has finished.
  frame_.matchGroup = view_.BeginGroup();
  ShowMatchAnimation("animation_MatchBegin");
  // The group runs in three stages: the start animation plays, then it fades out, then the wait
  // animation appears. Each NextGroup closes one stage, so the order of these calls is the order
  // on screen.
  view_.NextGroup();
  if (SpriteObject* anim = view_.GetMatchAnimation()) {
    // The event belongs to the fade, so the view learns of the finished start when the animation
    // has faded, not when it begins.
    const EventRecord done = MakeEvent(view_.GetId(), FE_MATCH_BEGIN_DONE);
    view_.StartFadeTo(anim, kFadeStep, 0.0, kFadeIntervalMs, &done);
  }
  view_.NextGroup();
  view_.StartShowHide(wait, 1);
  view_.EndGroup();
}

void RootViewMatchScreens::SetWaitAnimation(int kind) {
  SpriteObject* wait = view_.GetWaitAnimation();
  if (!wait) return;
  // Runs even for a kind with no picture, so such a call freezes the present one.
  view_.StopActionsOf(wait->GetId());
  // Kinds 1, 3 and 4 have pictures; any other value gives null and leaves the image as it is.
  const char* name = kind == 1 ? "animation_WaitArrangeTable"
                     : kind == 3 ? "animation_WaitCaclRank"
                     : kind == 4 ? "animation_WaitFinal"
                                 : nullptr;
  if (!name) return;
  ImageInfo img;
  wait->SetImage(view_.FindImage(img, name, 0), 1);
  Reveal(wait);
  view_.StartFrameAnimation(wait, 0, -1, 0, 0);
}

void RootViewMatchScreens::ShowMatchAnimation(const char* imageName) {
  SpriteObject* anim = view_.GetMatchAnimation();
  // The sprite is made on first use and reused later with another image.
  if (!anim) {
    anim = view_.CreateSprite(imageName);
    if (!anim) return;
    anim->SetTopLayer();
    anim->SetDepth(kMatchAnimationDepth);
    frame_.matchAnimation = anim;
  } else {
    ImageInfo img;
    anim->SetImage(view_.FindImage(img, imageName, 0), 1);
    // An earlier fade may have left the sprite at alpha 0, which would make the new animation
    // invisible.
    anim->SetAlpha(1.0);
  }
  const IntRect t = view_.TableViewRect();
  // Centred across the table and a third of the way down: at height 900 the centre lies 300 below
  // the top.
  anim->SetPosition(t.left + t.Width() / 2, t.top + t.Height() / 3);
  Reveal(anim);
  anim->Invalidate();
  view_.StartFrameAnimation(anim, 0, 1, 0, 0);
}

void RootViewMatchScreens::HideMatchAnimation() {
  if (!frame_.matchAnimation) return;
  // The fade must be stopped before alpha is restored, or its next step would lower it again.
  view_.StopActionsOf(frame_.matchAnimation->GetId());
  frame_.matchAnimation->SetAlpha(1.0);
  Conceal(frame_.matchAnimation);
}

void RootViewMatchScreens::HideMatchWaitAnimations() {
  // Leaves the countdown and the system board alone; HideSignUpParts is the one that deals with
  // those too.
  if (!frame_.waitAnimation) return;
  view_.StopActionsOf(frame_.waitAnimation->GetId());
  Conceal(frame_.waitAnimation);
  if (frame_.tablesPlayingLabel) Conceal(frame_.tablesPlayingLabel);
  if (frame_.signUpButton) Conceal(frame_.signUpButton);
  if (frame_.withdrawButton) Conceal(frame_.withdrawButton);
}

void RootViewMatchScreens::HideSignUpParts() {
  // Without the sign-up button the match parts are taken as not made, and the countdown is not
  // stopped either.
  if (!frame_.signUpButton) return;
  Conceal(frame_.signUpButton);
  if (frame_.withdrawButton) Conceal(frame_.withdrawButton);
  if (frame_.waitAnimation) {
    view_.StopActionsOf(frame_.waitAnimation->GetId());
    Conceal(frame_.waitAnimation);
  }
  if (frame_.systemBoard) Conceal(frame_.systemBoard);
  if (frame_.feeLabel) Conceal(frame_.feeLabel);
  if (frame_.tablesPlayingLabel) Conceal(frame_.tablesPlayingLabel);
  // Stopping also hides the countdown label.
  StopMatchCountdown();
}

// ---- Elimination rounds and tables playing ----

void RootViewMatchScreens::ShowEliminationRound() {
  HideMatchWaitAnimations();
  HideMatchAnimation();
  const int32_t round = frame_.host ? frame_.host->GetMatchRound() : 0;
  // A round of 0 or less, or no host, shows no label, but the event and the delayed request below
  // still follow.
  if (ImageFont* label = view_.GetRoundLabel(); label && round > 0) {
    label->SetText(plat::FormatText("定局淘汰第%d轮", round).c_str());
    Reveal(label);
    label->Invalidate();
    // Sent to the label itself, which so hides after 2 seconds.
    const EventRecord hide = MakeEvent(label->GetId(), EV_HIDE);
    view_.StartDelay(kRoundLabelMs, &hide);
  }
  view_.DeliverTo(frame_.mainGame, FE_ELIMINATION_ROUND);
  const EventRecord info = MakeEvent(view_.GetId(), FE_ELIMINATION_DELAY_DONE);
  // The match information is asked for 15 seconds later, not at once; the event comes back to the
  // view.
  view_.StartDelay(kMatchInfoDelayMs, &info);
}

void RootViewMatchScreens::RequestMatchInfo() {
  // Tested when the delay has ended, because the player may have left in the meantime.
  if (frame_.host && frame_.host->IsEntered()) frame_.host->RequestMatchInfo();
}

void RootViewMatchScreens::ShowTablesPlaying(const MatchTablesRecord& r) {
  SpriteObject* wait = view_.GetWaitAnimation();
  if (!wait || (frame_.host && frame_.host->IsMatchOver())) return;
  // The flag decides what the record's text means: the name of a picture for the wait sprite, or a
  // line for the chat.
  if (r.showImage) {
    // The name comes from the server, so it is checked before it is used to find a resource. A
    // refused name keeps the old picture, and the table count below is still shown.
    if (IsPlainImageName(r.text)) {
      view_.StopActionsOf(wait->GetId());
      ImageInfo img;
      wait->SetImage(view_.FindImage(img, r.text.c_str(), 0), 1);
      const IntRect t = view_.TableViewRect();
      wait->SetPosition(t.left + t.Width() / 2, t.top + t.Height() / 2);
      Reveal(wait);
      view_.StartFrameAnimation(wait, 0, -1, 0, 0);
    } else {
      WriteDailyLog("GameFrameView: a tables-playing notice names an image that is no plain name; ignored");
    }
  } else if (!r.text.empty() && frame_.host) {
    // Escaped so that markup characters in the notice appear as text and do not change the chat
    // line's format.
    frame_.host->AppendChatLine(plat::FormatText(" <z=qz系统通知><c=255> %s", EscapeMarkup(r.text).c_str()));
  }
  ImageFont* label = view_.GetTablesLabel();
  if (label && r.tables >= 1) {
    // The number of places is mentioned only when at least one is given: 3 tables and 0 places
    // yields the short text.
    const std::string text = r.places < 1 ? plat::FormatText("还有%d桌游戏中", r.tables)
                                          : plat::FormatText(" 还有%d桌游戏中，前%d名晋级", r.tables, r.places);
    // Set before the label is placed, because its height enters the position.
    label->SetText(text.c_str());
    // Just above the wait animation, whose picture may have changed.
    label->SetPosition(wait->GetX(), wait->GetTop() - label->GetHeight() / 2 - 10);
    Reveal(label);
  }
}

// ---- End of the match and the result board ----

void RootViewMatchScreens::QueueMatchEnd(const MatchEndRecord& end) {
  // The start sequence may still be running; its last step would bring the wait animation back
  // over the end of the match.
  if (frame_.matchGroup) {
    view_.RemoveAction(frame_.matchGroup);
    frame_.matchGroup = 0;
  }
  if (!frame_.eventSender) return;
  // The record is borrowed from the caller while the event is handled later, so the event gets a
  // copy of its own. Without an event sender the end is dropped.
  auto queued = std::make_unique<MatchEndRecord>(end);
  frame_.eventSender->PostOwned<MatchEndQueued>(view_.GetId(), queued);
}

void RootViewMatchScreens::QueueMatchResult(const MatchResultRecord& result) {
  if (!frame_.eventSender) return;
  // Copied for the same reason as in QueueMatchEnd. Posting both through the same sender keeps
  // them out of the caller's own call.
  auto queued = std::make_unique<MatchResultRecord>(result);
  frame_.eventSender->PostOwned<MatchResultQueued>(view_.GetId(), queued);
}

void RootViewMatchScreens::OnMatchEnd() {
  HideMatchWaitAnimations();
  // Stops and resets the sprite before it is reused for the end animation below.
  HideMatchAnimation();
  view_.PlaySound("Snd_GameWin");
  ShowMatchAnimation("animation_MatchEnd");
}

void RootViewMatchScreens::ShowMatchResult(const MatchResultRecord& r) {
  // Kept before any early return, because OpenAwardPage later takes the award id from it.
  frame_.lastResult = r;
  HideMatchWaitAnimations();
  view_.DeliverTo(frame_.mainGame, FE_TABLE_MATCH_RESULT);
  // A board already on screen is not redrawn. The main game has been told by then, but the host's
  // records are not updated by this second result.
  if (frame_.resultBoard && frame_.resultBoard->IsVisible()) return;

  if (frame_.host) {
    frame_.host->SetMatchResultValues(r.value16, r.place);
    if (MATCH_PLAYER_RECORD* p = frame_.host->FindMatchPlayerMutable(r.userId)) {
      // The record is read, changed in three fields and written back, so its other fields keep
      // their values.
      table_layout::MatchPlayer f = table_layout::ReadMatchPlayer(*p);
      f.rankBadge = r.rankBadge;
      f.rankPoints = r.rankPoints;
      f.nextRankPoints = r.nextRankPoints;
      table_layout::WriteMatchPlayer(*p, f);
    }
  }

  const IntRect t = view_.TableViewRect();
  ImageInfo pic;
  view_.FindImage(pic, "MatchResultDlg", 0);
  CanvasObject* board = view_.GetResultBoard();
  if (!board) {
    // The board takes the picture's size, or 300 x 240 if the picture was not found. It is created
    // once and reused for later results.
    board = view_.CreateCanvas(pic.width > 0 ? pic.width : 300, pic.height > 0 ? pic.height : 240, kResultKey);
    if (!board) return;
    frame_.resultBoard = board;
    board->SetTopLayer();
    board->SetDraggable(1);
    board->SetPosition(t.left + t.Width() / 2, t.top + 3 * t.Height() / 5);
    board->SetDepth(kResultBoardDepth);
    auto* rank = new ImageNumber();
    // The number, the text and the buttons are each optional: one that cannot be added stays null,
    // and the code below tests each before using it.
    if (view_.AddObject(rank)) {
      rank->Create("digit_MatchRank", 2);
      ImageInfo g;
      // The two extra glyphs are needed for the place text drawn below, which puts the number
      // between these characters.
      rank->AddGlyph("第", view_.FindImage(g, "char_第", 0));
      rank->AddGlyph("名", view_.FindImage(g, "char_名", 0));
      Conceal(rank);
      frame_.rankNumber = rank;
    } else {
      delete rank;
    }
    auto* text = new RichTextView();
    if (view_.AddObject(text)) {
      text->Create(220, 100, 1033, 512);
      // The same key colour as the board's canvas.
      text->SetBackgroundColour(kResultKey);
      text->SetMaxFontSize(30);
      text->SetFontSize(12);
      text->SetTextColour(0xFFFFFF);
      text->SetPosition(board->GetLeft() + 140, board->GetTop() + 140);
      text->SetDepth(board->GetDepth() + 0.01);
      board->AddChild(text, kFramePartLink);
      frame_.resultText = text;
    } else {
      delete text;
    }
    // This cross asks for the window to be closed, not just the board.
    frame_.resultClose = MakeMatchButton("btn_redcrossEx", FE_CLOSE_WINDOW);
    if (frame_.resultClose) board->AddChild(frame_.resultClose, kFramePartLink);
    // The exchange image and event are only a start; both are chosen again below for each result.
    frame_.resultAction = MakeMatchButton("btn_ExChange", FE_EXCHANGE_PAGE);
    if (frame_.resultAction) board->AddChild(frame_.resultAction, kFramePartLink);
  }
  // The canvas still holds the previous result when the board is reused.
  board->Clear();
  if (pic.frame) board->DrawImage(pic, 0, 0, 0, 0, 0, 1.0);

  // The own character's picture, 48 x 48.
  if (frame_.host) {
    if (const PLAYER_RECORD* me = frame_.host->FindUserRecord(frame_.host->GetUserId())) {
      const std::string name = view_.GetCharacterImage(me->characterId, 2);
      ImageInfo face;
      // A missing name or picture leaves the space empty and the rest of the board is still drawn.
      if (!name.empty() && view_.FindImage(face, name.c_str(), 0).frame) board->DrawImage(face, 15, 15, 48, 48, 0, 1.0);
    }
  }
  if (frame_.rankNumber) frame_.rankNumber->DrawText(board, 170, 30, plat::FormatText("第%d名", r.place).c_str(), 0);
  if (frame_.resultText) {
    frame_.resultText->Clear();
    std::string lines = "\r\n";
    // The award text comes with the record and is escaped; the markup around it is the line's own.
    if (r.awardId > 0) lines += plat::FormatText("  <c=%d>%s\r\n", kAwardColour, EscapeMarkup(r.awardText).c_str());
    if (r.silver != 0) lines += plat::FormatText("  银两   +%d\r\n", r.silver);
    if (r.coupons != 0) lines += plat::FormatText("  奖券   +%d\r\n", r.coupons);
    lines += "\r\n";
    // Only a gain is listed; lost rank points are not mentioned on the board.
    if (r.gainedPoints > 0) lines += plat::FormatText("  <c=%d>段位分   +%d", kRankPointsColour, r.gainedPoints);
    frame_.resultText->AppendText(lines);
  }

  // Repeated for a reused board, which may have been dragged or belong to a table area that has
  // since changed.
  board->SetPosition(t.left + t.Width() / 2, t.top + 3 * t.Height() / 5);
  board->SetDepth(kResultBoardDepth);
  Reveal(board);
  board->Invalidate();

  if (frame_.resultClose) {
    // The centre lies 20 inside the upper right corner: right edge 800 and top 100 give 780,120.
    frame_.resultClose->SetPosition(board->GetRight() - 20, board->GetTop() + 20);
    frame_.resultClose->SetDepth(board->GetDepth() + 0.02);
    Reveal(frame_.resultClose);
  }
  if (frame_.resultAction) {
    ImageInfo frames;
    // One test picks both picture and event, so the button cannot show an award while opening the
    // exchange page.
    const bool award = r.awardId >= 1;
    view_.FindImage(frames, award ? "btn_Award" : "btn_ExChange", 0);
    frame_.resultAction->SetImage(frames, 1);
    frame_.resultAction->SetClickEvent(MakeEvent(view_.GetId(), award ? FE_AWARD_PAGE : FE_EXCHANGE_PAGE));
    // The image is set first because its height enters here. With the board's bottom at 500 and a
    // height of 40 the centre is 470, which leaves 10 below the button.
    frame_.resultAction->SetPosition(board->GetX(), board->GetBottom() - frame_.resultAction->GetHeight() / 2 - 10);
    frame_.resultAction->SetDepth(board->GetDepth() + 0.02);
    Reveal(frame_.resultAction);
  }

  if (!frame_.dimLayer) {
    // The layer gets the table's size at the first result; later calls only move it to the centre.
    frame_.dimLayer = view_.CreateCanvas(t.Width(), t.Height(), 0);
    if (frame_.dimLayer) frame_.dimLayer->SetTopLayer();
  }
  if (frame_.dimLayer) {
    frame_.dimLayer->SetAlpha(0.7);
    frame_.dimLayer->SetInputEnabled(1);
    frame_.dimLayer->SetPosition(t.left + t.Width() / 2, t.top + t.Height() / 2);
    // Lower than the board's depth, so the board and its buttons are not dimmed.
    frame_.dimLayer->SetDepth(kDimmingDepth);
    Reveal(frame_.dimLayer);
    frame_.dimLayer->Invalidate();
  }

  // Sorting waits until the player's new rank points have been written to the record above.
  if (frame_.host) frame_.host->SortMatchRanking();
  view_.RequestShownPlayerInfo();
  // Sent last, when the board is in place; FE_TABLE_MATCH_RESULT went out before it was built.
  view_.DeliverTo(frame_.mainGame, FE_TABLE_RESULT_SHOWN);
}

void RootViewMatchScreens::RequestShownPlayerInfo() {
  // Asked again only while the player board is open, for the user it shows.
  if (frame_.playerBoard && frame_.playerBoard->IsVisible() && frame_.host)
    frame_.host->RequestShownPlayer(frame_.shownUserId);
}

void RootViewMatchScreens::HideMatchResult() {
  // The parts are only hidden, so the next result reuses them, and the last result stays available
  // for the award page.
  if (frame_.resultBoard) Conceal(frame_.resultBoard);
  if (frame_.dimLayer) Conceal(frame_.dimLayer);
}

// ---- Award links ----

void RootViewMatchScreens::OpenAwardPage() {
  if (!frame_.host) return;
  // The parameters are joined with '&', so the host's address must already carry a query. An award
  // id of 7 ends it with "&act=lj&awardid=7".
  frame_.host->AskHallOpenUrl(
      plat::FormatText("%s&act=lj&awardid=%d", frame_.host->GetMatchText2().c_str(), frame_.lastResult.awardId), 1);
}

void RootViewMatchScreens::OpenExchangePage() {
  if (!frame_.host) return;
  frame_.host->AskHallOpenUrl(plat::FormatText("%s&act=dj", frame_.host->GetMatchText2().c_str()), 1);
}

// ---- The root view's match operations ----

void GameFrameView::OnMatchStartData() { match_.OnMatchStartData(); }
// The root view's methods from here on only forward to match_, so behaviour is changed in
// RootViewMatchScreens and a new operation needs its forwarder here.
void GameFrameView::ShowMatchWelcome() { match_.ShowMatchWelcome(); }
void GameFrameView::StartMatchCountdown() { match_.StartMatchCountdown(); }
void GameFrameView::TickMatchCountdown() { match_.TickMatchCountdown(); }
void GameFrameView::SignUp() { match_.SignUp(); }
void GameFrameView::Withdraw() { match_.Withdraw(); }
void GameFrameView::OnSignUpSucceeded() { match_.OnSignUpSucceeded(); }
void GameFrameView::OnWithdrawn() { match_.OnWithdrawn(); }
void GameFrameView::ShowSignUpFee() { match_.ShowSignUpFee(); }
void GameFrameView::ShowWashout() { match_.ShowWashout(); }
void GameFrameView::ShowMatchEndBitmap() { match_.ShowMatchEndBitmap(); }
void GameFrameView::ShowMatchLate() { match_.ShowMatchLate(); }
void GameFrameView::ShowMatchStarted() { match_.ShowMatchStarted(); }
void GameFrameView::ShowWaitSignUpCheck() { match_.ShowWaitSignUpCheck(); }
void GameFrameView::ShowSystemRejected() { match_.ShowSystemRejected(); }
void GameFrameView::ShowSystemCancel() { match_.ShowSystemCancel(); }
void GameFrameView::ShowSelfCancel() { match_.ShowSelfCancel(); }
void GameFrameView::OnMatchBegin() { match_.OnMatchBegin(); }
void GameFrameView::SetWaitAnimation(int kind) { match_.SetWaitAnimation(kind); }
void GameFrameView::HideMatchAnimation() { match_.HideMatchAnimation(); }
void GameFrameView::HideMatchWaitAnimations() { match_.HideMatchWaitAnimations(); }
void GameFrameView::ShowEliminationRound() { match_.ShowEliminationRound(); }
void GameFrameView::RequestMatchInfo() { match_.RequestMatchInfo(); }
void GameFrameView::ShowTablesPlaying(const MatchTablesRecord& r) { match_.ShowTablesPlaying(r); }
void GameFrameView::QueueMatchEnd(const MatchEndRecord& end) { match_.QueueMatchEnd(end); }
void GameFrameView::QueueMatchResult(const MatchResultRecord& result) { match_.QueueMatchResult(result); }
// The record is dropped here, since the end animation does not depend on its values.
void GameFrameView::OnMatchEnd(const MatchEndRecord&) { match_.OnMatchEnd(); }
void GameFrameView::ShowMatchResult(const MatchResultRecord& result) { match_.ShowMatchResult(result); }
void GameFrameView::RequestShownPlayerInfo() { match_.RequestShownPlayerInfo(); }
void GameFrameView::HideMatchResult() { match_.HideMatchResult(); }
void GameFrameView::OpenAwardPage() { match_.OpenAwardPage(); }
void GameFrameView::OpenExchangePage() { match_.OpenExchangePage(); }
