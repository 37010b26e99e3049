// The match screens of the root view: sign-up, countdown, withdrawal, the
// start and end animations, elimination rounds, the tables still playing,
// the final states and the result board.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/canvas_object.h"
#include "engine/core/drop_log.h"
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
constexpr double kFadeStep = -0.02;
// The longest image name a tables notice may give.
constexpr size_t kMaxNoticeImageName = 64;

// Glyph rows of the image-font labels: characters and the image they come from.
const char* const kCountdownGlyphs[] = {"比赛倒计时:天时分秒小", "word_waitmatchstart", "0123456789",
                                         "digit_waitmatchstart"};
const char* const kFeeGlyphs[] = {"比赛倒计时:天时分秒小报名费银两通宝", "word_waitmatchstart", "0123456789",
                                  "digit_waitmatchstart"};
const char* const kRoundGlyphs[] = {"定局淘汰第轮", "word_washturn", "0123456789", "digit_waitmatchstart"};
const char* const kTablesGlyphs[] = {"还有桌游戏中前名晋级，", "word_resttable", "0123456789", "digit_waitmatchstart"};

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
  if (name.empty() || name.size() > kMaxNoticeImageName) return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  }
  return name.find("..") == std::string::npos;
}

}  // namespace

// ---- Parts ----

ImageFont* GameFrameView::GetCountdownLabel() const { return As<ImageFont>(countdownLabel_); }
ImageFont* GameFrameView::GetRoundLabel() const { return As<ImageFont>(roundLabel_); }
ImageFont* GameFrameView::GetTablesLabel() const { return As<ImageFont>(tablesPlayingLabel_); }
Button* GameFrameView::GetSignUpButton() const { return As<Button>(signUpButton_); }
Button* GameFrameView::GetWithdrawButton() const { return As<Button>(withdrawButton_); }
SpriteObject* GameFrameView::GetWaitAnimation() const { return As<SpriteObject>(waitAnimation_); }
SpriteObject* GameFrameView::GetMatchAnimation() const { return As<SpriteObject>(matchAnimation_); }
CanvasObject* GameFrameView::GetResultBoard() const { return As<CanvasObject>(resultBoard_); }

ImageFont* GameFrameView::MakeImageFont(const char* const* glyphs, size_t count) {
  auto* font = new ImageFont();
  if (!AddObject(font)) {
    delete font;
    return nullptr;
  }
  font->Create(kGlyphCell, kGlyphLine, kImageFontFlags);
  for (size_t i = 0; i + 1 < count; i += 2) font->AddGlyphs(glyphs[i], glyphs[i + 1]);
  font->SetTopLayer();
  Conceal(font);
  return font;
}

Button* GameFrameView::MakeMatchButton(const char* image, int32_t event) {
  auto* b = new Button();
  if (!AddObject(b)) {
    delete b;
    return nullptr;
  }
  ImageInfo frames;
  FindImage(frames, image, 0);
  const EventRecord click = MakeEvent(GetId(), event);
  b->Create(frames, &click, 0, kButtonBodyFlags);
  b->SetTopLayer();
  Conceal(b);
  return b;
}

void GameFrameView::CreateMatchParts() {
  if (waitAnimation_) return;
  const bool notStarted = host_ && !host_->IsMatchStarted();
  if (SpriteObject* wait = CreateSprite("animation_WaitArrangeTable")) {
    wait->SetTopLayer();
    Conceal(wait);
    waitAnimation_ = wait;
  }
  if (notStarted) countdownLabel_ = MakeImageFont(kCountdownGlyphs, std::size(kCountdownGlyphs));
  signUpButton_ = MakeMatchButton("btn_signup", FE_SIGN_UP);
  withdrawButton_ = MakeMatchButton("btn_giveup", FE_WITHDRAW);
  if (notStarted) {
    feeLabel_ = MakeImageFont(kFeeGlyphs, std::size(kFeeGlyphs));
    if (feeLabel_ && signUpButton_) signUpButton_->AddChild(feeLabel_, kFeeLabelLink);
  }
  roundLabel_ = MakeImageFont(kRoundGlyphs, std::size(kRoundGlyphs));
  tablesPlayingLabel_ = MakeImageFont(kTablesGlyphs, std::size(kTablesGlyphs));
  PlaceMatchWidgets(TableViewRect());
}

// ---- Start data and welcome ----

void GameFrameView::OnMatchStartData() {
  StartMatchCountdown();
  // The state value goes on as the sink hands on 211242's.
  const EventRecord value = MakeEvent(0, EV_MATCH_STATE_VALUE, host_ ? host_->GetMatchStateValue() : 0);
  DeliverTo(mainGame_, FE_MATCH_START_DATA);
  DeliverTo(mainGame_, value);
  DeliverTo(subSystem_, FE_MATCH_START_DATA);
  DeliverTo(subSystem_, value);
  if (host_ && !host_->IsMatchStarted()) {
    if (Button* w = GetWithdrawButton()) {
      const IntRect t = TableViewRect();
      w->SetEnabled(1);
      Reveal(w);
      w->SetPosition(t.left + w->GetWidth() / 2, t.top + t.Height() - w->GetHeight() / 2);
      w->Invalidate();
    }
  }
  DeliverTo(subSystem_, FE_SIDE_MATCH_ENTERED);
  ShowMatchWelcome();
}

void GameFrameView::ShowMatchWelcome() {
  if (!host_) return;
  const MATCH_PLAYER_RECORD* me = host_->FindMatchPlayer(host_->GetUserId());
  if (!me) return;
  const table_layout::MatchPlayer f = table_layout::ReadMatchPlayer(*me);
  host_->AppendChatLine(plat::FormatText(
      " <z=qz系统通知><c=%d> 欢迎加入比赛,您还需要获得:\r\n<c=%d>%d段位分<c=%d>升入<z=bit_Duan,%d><m=cvf加油>\r\n",
      kWelcomeColour, kWelcomePointsColour, host_->GetMatchPointsNeeded() - f.rankPoints, kWelcomeColour,
      f.rankBadge + 1));
}

// ---- Countdown ----

void GameFrameView::StartMatchCountdown() {
  ImageFont* label = GetCountdownLabel();
  if (!label || !host_) return;
  const int32_t seconds = host_->GetMatchCountdown();
  if (seconds > 0) {
    if (host_->IsMatchStarted() || host_->IsMatchOver()) return;
    TickMatchCountdown();
    if (countdownAction_) StopAction(countdownAction_);
    const EventRecord tick = MakeEvent(GetId(), FE_MATCH_COUNTDOWN_TICK);
    countdownAction_ = StartRepeatEvent(kCountdownTickMs, seconds, &tick);
  } else if (!host_->IsMatchStarted()) {
    label->SetText("比赛倒计时:0时0分0秒");
    Reveal(label);
    label->Invalidate();
  }
}

std::string FormatMatchCountdown(int32_t s) {
  std::string text = "比赛倒计时:";
  const int32_t days = s / 86400, hours = (s % 86400) / 3600, minutes = (s % 3600) / 60;
  if (days > 0) text += plat::FormatText("%d天", days);
  if (hours > 0 || days > 0) text += plat::FormatText("%d小时", hours);
  if (minutes > 0 || hours > 0 || days > 0) text += plat::FormatText("%d分", minutes);
  text += plat::FormatText("%d秒", s % 60);
  return text;
}

void GameFrameView::TickMatchCountdown() {
  ImageFont* label = GetCountdownLabel();
  const int32_t s = host_ ? host_->GetMatchCountdown() : 0;
  if (!label || !host_ || host_->IsMatchStarted() || host_->IsMatchOver() || s <= 0) {
    StopMatchCountdown();
    return;
  }
  host_->SetMatchCountdown(s - 1);
  label->SetText(FormatMatchCountdown(s - 1).c_str());
  Reveal(label);
  label->Invalidate();
  if (s - 1 <= 60) {
    if (Button* w = GetWithdrawButton()) Conceal(w);
  }
}

void GameFrameView::StopMatchCountdown() {
  if (countdownAction_) StopAction(countdownAction_);
  countdownAction_ = 0;
  if (countdownLabel_) Conceal(countdownLabel_);
}

// ---- Sign-up and withdrawal ----

void GameFrameView::DisableForAWhile(Button* button) {
  if (!button) return;
  button->SetEnabled(0);
  const EventRecord enable = MakeEvent(button->GetId(), EV_ENABLED);
  StartDelay(kButtonPauseMs, &enable);
}

void GameFrameView::SignUp() {
  if (host_) host_->MatchSignUp();
  DisableForAWhile(GetSignUpButton());
}

void GameFrameView::Withdraw() {
  if (host_) host_->MatchWithdraw();
  DisableForAWhile(GetWithdrawButton());
}

void GameFrameView::OnSignUpSucceeded() {
  HideSignUpParts();
  ShowSystemBoard("恭喜您，报名成功！", 0xFFFFFF, 16);
  if (host_) host_->EnterRoom();
}

void GameFrameView::OnWithdrawn() {
  HideSignUpParts();
  ShowSystemBoard("您已退赛！", 0xFFFFFF, 16);
  if (host_) host_->EnterRoom();
}

// ---- Sign-up screen and final states ----

void GameFrameView::ShowSignUpButtonAndFee(int gap) {
  SpriteObject* wait = GetWaitAnimation();
  Button* b = GetSignUpButton();
  if (!wait || !b) return;
  b->SetEnabled(1);
  Reveal(b);
  b->SetPosition(wait->GetX(), wait->GetBottom() + b->GetHeight());
  b->Invalidate();
  const int32_t fee = host_ ? host_->GetSignUpFee() : 0;
  if (!feeLabel_ || fee == 0) return;
  std::string text;
  switch (host_->GetSignUpFeeKind()) {
    case 1: text = plat::FormatText("报名费%d两\r\n", fee); break;
    case 2: text = plat::FormatText("报名费%d通宝\r\n", fee); break;
    default: break;
  }
  feeLabel_->SetText(text.c_str());
  feeLabel_->SetPosition(b->GetRight() + feeLabel_->GetWidth() / 2 + gap, b->GetY());
  Reveal(feeLabel_);
  feeLabel_->Invalidate();
}

void GameFrameView::ShowSignUpFee() {
  SpriteObject* wait = GetWaitAnimation();
  if (!wait) return;
  StopActionsOf(wait->GetId());
  ImageInfo img;
  wait->SetImage(FindImage(img, "animation_NoSignUp", 0), 1);
  Reveal(wait);
  StartFrameAnimation(wait, 0, -1, 0, 0);
  ShowSignUpButtonAndFee(10);
}

void GameFrameView::ShowFinalState(const char* bitmap, bool closes) {
  SpriteObject* wait = GetWaitAnimation();
  if (!wait) return;
  StopActionsOf(wait->GetId());
  ImageInfo img;
  wait->SetImage(FindImage(img, bitmap, 0), 1);
  Reveal(wait);
  wait->Invalidate();
  StartFrameAnimation(wait, 0, -1, 0, 0);
  if (closes) {
    const EventRecord close = MakeEvent(GetId(), FE_CLOSE_WINDOW);
    StartDelay(static_cast<uint32_t>(closeDelay_) * 1000u, &close);
  }
}

void GameFrameView::ShowWashout() { ShowFinalState("bit_Washout", true); }
void GameFrameView::ShowMatchEndBitmap() { ShowFinalState("bit_MatchEnd", true); }
void GameFrameView::ShowMatchLate() { ShowFinalState("bit_MatchLate", true); }
void GameFrameView::ShowMatchStarted() { ShowFinalState("bit_MatchStarted", true); }
void GameFrameView::ShowWaitSignUpCheck() { ShowFinalState("bit_WaitSignUpCheck", true); }
void GameFrameView::ShowSystemRejected() { ShowFinalState("bit_SystemRejected", true); }

void GameFrameView::ShowSystemCancel() {
  if (!waitAnimation_) return;
  StopMatchCountdown();
  ShowFinalState("bit_SystemCancel", true);
}

void GameFrameView::ShowSelfCancel() {
  if (!waitAnimation_) return;
  StopMatchCountdown();
  ShowFinalState("bit_SelfCancel", false);
  ShowSignUpButtonAndFee(5);
}

// ---- Start of the match ----

void GameFrameView::OnMatchBegin() {
  SpriteObject* wait = GetWaitAnimation();
  if (!wait) return;
  if (host_) host_->BringMainWindowToFront();
  DeliverTo(subSystem_, FE_SIDE_MATCH_BEGINS);
  HideSignUpParts();
  SetWaitAnimation(1);
  Conceal(wait);
  if (tablesPlayingLabel_) Conceal(tablesPlayingLabel_);
  PlaySound("Snd_GameStart");
  matchGroup_ = BeginGroup();
  ShowMatchAnimation("animation_MatchBegin");
  NextGroup();
  if (SpriteObject* anim = GetMatchAnimation()) {
    const EventRecord done = MakeEvent(GetId(), FE_MATCH_BEGIN_DONE);
    StartFadeTo(anim, kFadeStep, 0.0, kFadeIntervalMs, &done);
  }
  NextGroup();
  StartShowHide(wait, 1);
  EndGroup();
}

void GameFrameView::SetWaitAnimation(int kind) {
  SpriteObject* wait = GetWaitAnimation();
  if (!wait) return;
  StopActionsOf(wait->GetId());
  const char* name = kind == 1 ? "animation_WaitArrangeTable"
                     : kind == 3 ? "animation_WaitCaclRank"
                     : kind == 4 ? "animation_WaitFinal"
                                 : nullptr;
  if (!name) return;
  ImageInfo img;
  wait->SetImage(FindImage(img, name, 0), 1);
  Reveal(wait);
  StartFrameAnimation(wait, 0, -1, 0, 0);
}

void GameFrameView::ShowMatchAnimation(const char* imageName) {
  SpriteObject* anim = GetMatchAnimation();
  if (!anim) {
    anim = CreateSprite(imageName);
    if (!anim) return;
    anim->SetTopLayer();
    anim->SetDepth(kMatchAnimationDepth);
    matchAnimation_ = anim;
  } else {
    ImageInfo img;
    anim->SetImage(FindImage(img, imageName, 0), 1);
    anim->SetAlpha(1.0);
  }
  const IntRect t = TableViewRect();
  anim->SetPosition(t.left + t.Width() / 2, t.top + t.Height() / 3);
  Reveal(anim);
  anim->Invalidate();
  StartFrameAnimation(anim, 0, 1, 0, 0);
}

void GameFrameView::HideMatchAnimation() {
  if (!matchAnimation_) return;
  StopActionsOf(matchAnimation_->GetId());
  matchAnimation_->SetAlpha(1.0);
  Conceal(matchAnimation_);
}

void GameFrameView::HideMatchWaitAnimations() {
  if (!waitAnimation_) return;
  StopActionsOf(waitAnimation_->GetId());
  Conceal(waitAnimation_);
  if (tablesPlayingLabel_) Conceal(tablesPlayingLabel_);
  if (signUpButton_) Conceal(signUpButton_);
  if (withdrawButton_) Conceal(withdrawButton_);
}

void GameFrameView::HideSignUpParts() {
  if (!signUpButton_) return;
  Conceal(signUpButton_);
  if (withdrawButton_) Conceal(withdrawButton_);
  if (waitAnimation_) {
    StopActionsOf(waitAnimation_->GetId());
    Conceal(waitAnimation_);
  }
  if (systemBoard_) Conceal(systemBoard_);
  if (feeLabel_) Conceal(feeLabel_);
  if (tablesPlayingLabel_) Conceal(tablesPlayingLabel_);
  StopMatchCountdown();
}

// ---- Elimination rounds and tables playing ----

void GameFrameView::ShowEliminationRound() {
  HideMatchWaitAnimations();
  HideMatchAnimation();
  const int32_t round = host_ ? host_->GetMatchRound() : 0;
  if (ImageFont* label = GetRoundLabel(); label && round > 0) {
    label->SetText(plat::FormatText("定局淘汰第%d轮", round).c_str());
    Reveal(label);
    label->Invalidate();
    const EventRecord hide = MakeEvent(label->GetId(), EV_HIDE);
    StartDelay(kRoundLabelMs, &hide);
  }
  DeliverTo(mainGame_, FE_ELIMINATION_ROUND);
  const EventRecord info = MakeEvent(GetId(), FE_ELIMINATION_DELAY_DONE);
  StartDelay(kMatchInfoDelayMs, &info);
}

void GameFrameView::RequestMatchInfo() {
  if (host_ && host_->IsEntered()) host_->RequestMatchInfo();
}

void GameFrameView::ShowTablesPlaying(const MatchTablesRecord& r) {
  SpriteObject* wait = GetWaitAnimation();
  if (!wait || (host_ && host_->IsMatchOver())) return;
  if (r.showImage) {
    if (IsPlainImageName(r.text)) {
      StopActionsOf(wait->GetId());
      ImageInfo img;
      wait->SetImage(FindImage(img, r.text.c_str(), 0), 1);
      const IntRect t = TableViewRect();
      wait->SetPosition(t.left + t.Width() / 2, t.top + t.Height() / 2);
      Reveal(wait);
      StartFrameAnimation(wait, 0, -1, 0, 0);
    } else {
      WriteDailyLog("GameFrameView: a tables-playing notice names an image that is no plain name; ignored");
    }
  } else if (!r.text.empty() && host_) {
    host_->AppendChatLine(plat::FormatText(" <z=qz系统通知><c=255> %s", EscapeMarkup(r.text).c_str()));
  }
  ImageFont* label = GetTablesLabel();
  if (label && r.tables >= 1) {
    const std::string text = r.places < 1 ? plat::FormatText("还有%d桌游戏中", r.tables)
                                          : plat::FormatText(" 还有%d桌游戏中，前%d名晋级", r.tables, r.places);
    label->SetText(text.c_str());
    // Just above the wait animation, whose picture may have changed.
    label->SetPosition(wait->GetX(), wait->GetTop() - label->GetHeight() / 2 - 10);
    Reveal(label);
  }
}

// ---- End of the match and the result board ----

void GameFrameView::QueueMatchEnd(const uint8_t* body, size_t length) {
  if (matchGroup_) {
    RemoveAction(matchGroup_);
    matchGroup_ = 0;
  }
  if (!eventSender_) return;
  uint8_t end[kMatchEndBodySize] = {};
  if (body) std::memcpy(end, body, std::min(length, sizeof end));
  eventSender_->Post(GetId(), MatchEndQueued::kId, end, static_cast<int>(sizeof end));
}

void GameFrameView::QueueMatchResult(const uint8_t* body, size_t length) {
  if (!eventSender_) return;
  if (!body || length < kMatchResultSize) {
    WriteDropLog(NOTIFY_MATCH_RESULT, "GameFrameView: a match result of %zu bytes (needs %zu) dropped", length,
                 kMatchResultSize);
    return;
  }
  eventSender_->Post(GetId(), MatchResultQueued::kId, body, static_cast<int>(kMatchResultSize));
}

void GameFrameView::OnMatchEnd(const uint8_t*, size_t) {
  HideMatchWaitAnimations();
  HideMatchAnimation();
  PlaySound("Snd_GameWin");
  ShowMatchAnimation("animation_MatchEnd");
}

void GameFrameView::ShowMatchResult(const uint8_t* record, size_t length) {
  MatchResultRecord r;
  if (!kMatchResultLayout.Read(record, length, r)) {
    WriteDailyLog("GameFrameView: a match result of %zu bytes cannot be shown", length);
    return;
  }
  std::memcpy(lastResult_, record, sizeof lastResult_);
  HideMatchWaitAnimations();
  DeliverTo(mainGame_, FE_TABLE_MATCH_RESULT);
  if (resultBoard_ && resultBoard_->IsVisible()) return;

  if (host_) {
    host_->SetMatchResultValues(r.value16, r.place);
    if (MATCH_PLAYER_RECORD* p = host_->FindMatchPlayerMutable(r.userId)) {
      table_layout::MatchPlayer f = table_layout::ReadMatchPlayer(*p);
      f.rankBadge = r.rankBadge;
      f.rankPoints = r.rankPoints;
      f.nextRankPoints = r.nextRankPoints;
      table_layout::WriteMatchPlayer(*p, f);
    }
  }

  const IntRect t = TableViewRect();
  ImageInfo pic;
  FindImage(pic, "MatchResultDlg", 0);
  CanvasObject* board = GetResultBoard();
  if (!board) {
    board = CreateCanvas(pic.width > 0 ? pic.width : 300, pic.height > 0 ? pic.height : 240, kResultKey);
    if (!board) return;
    resultBoard_ = board;
    board->SetTopLayer();
    board->SetDraggable(1);
    board->SetPosition(t.left + t.Width() / 2, t.top + 3 * t.Height() / 5);
    board->SetDepth(kResultBoardDepth);
    auto* rank = new ImageNumber();
    if (AddObject(rank)) {
      rank->Create("digit_MatchRank", 2);
      ImageInfo g;
      rank->AddGlyph("第", FindImage(g, "char_第", 0));
      rank->AddGlyph("名", FindImage(g, "char_名", 0));
      Conceal(rank);
      rankNumber_ = rank;
    } else {
      delete rank;
    }
    auto* text = new RichTextView();
    if (AddObject(text)) {
      text->Create(220, 100, 1033, 512);
      text->SetBackgroundColour(kResultKey);
      text->SetMaxFontSize(30);
      text->SetFontSize(12);
      text->SetTextColour(0xFFFFFF);
      text->SetPosition(board->GetLeft() + 140, board->GetTop() + 140);
      text->SetDepth(board->GetDepth() + 0.01);
      board->AddChild(text, kFramePartLink);
      resultText_ = text;
    } else {
      delete text;
    }
    resultClose_ = MakeMatchButton("btn_redcrossEx", FE_CLOSE_WINDOW);
    if (resultClose_) board->AddChild(resultClose_, kFramePartLink);
    resultAction_ = MakeMatchButton("btn_ExChange", FE_EXCHANGE_PAGE);
    if (resultAction_) board->AddChild(resultAction_, kFramePartLink);
  }
  board->Clear();
  if (pic.frame) board->DrawImage(pic, 0, 0, 0, 0, 0, 1.0);

  // The own character's picture, 48 x 48.
  if (host_) {
    if (const PLAYER_RECORD* me = host_->FindUserRecord(host_->GetUserId())) {
      const std::string name = GetCharacterImage(me->characterId, 2);
      ImageInfo face;
      if (!name.empty() && FindImage(face, name.c_str(), 0).frame) board->DrawImage(face, 15, 15, 48, 48, 0, 1.0);
    }
  }
  if (rankNumber_) rankNumber_->DrawText(board, 170, 30, plat::FormatText("第%d名", r.place).c_str(), 0);
  if (resultText_) {
    resultText_->Clear();
    std::string lines = "\r\n";
    if (r.awardId > 0) lines += plat::FormatText("  <c=%d>%s\r\n", kAwardColour, EscapeMarkup(r.awardText).c_str());
    if (r.silver != 0) lines += plat::FormatText("  银两   +%d\r\n", r.silver);
    if (r.coupons != 0) lines += plat::FormatText("  奖券   +%d\r\n", r.coupons);
    lines += "\r\n";
    if (r.gainedPoints > 0) lines += plat::FormatText("  <c=%d>段位分   +%d", kRankPointsColour, r.gainedPoints);
    resultText_->AppendText(lines);
  }

  board->SetPosition(t.left + t.Width() / 2, t.top + 3 * t.Height() / 5);
  board->SetDepth(kResultBoardDepth);
  Reveal(board);
  board->Invalidate();

  if (resultClose_) {
    resultClose_->SetPosition(board->GetRight() - 20, board->GetTop() + 20);
    resultClose_->SetDepth(board->GetDepth() + 0.02);
    Reveal(resultClose_);
  }
  if (resultAction_) {
    ImageInfo frames;
    const bool award = r.awardId >= 1;
    FindImage(frames, award ? "btn_Award" : "btn_ExChange", 0);
    resultAction_->SetImage(frames, 1);
    resultAction_->SetClickEvent(MakeEvent(GetId(), award ? FE_AWARD_PAGE : FE_EXCHANGE_PAGE));
    resultAction_->SetPosition(board->GetX(), board->GetBottom() - resultAction_->GetHeight() / 2 - 10);
    resultAction_->SetDepth(board->GetDepth() + 0.02);
    Reveal(resultAction_);
  }

  if (!dimLayer_) {
    dimLayer_ = CreateCanvas(t.Width(), t.Height(), 0);
    if (dimLayer_) dimLayer_->SetTopLayer();
  }
  if (dimLayer_) {
    dimLayer_->SetAlpha(0.7);
    dimLayer_->SetInputEnabled(1);
    dimLayer_->SetPosition(t.left + t.Width() / 2, t.top + t.Height() / 2);
    dimLayer_->SetDepth(kDimmingDepth);
    Reveal(dimLayer_);
    dimLayer_->Invalidate();
  }

  if (host_) host_->SortMatchRanking();
  RequestShownPlayerInfo();
  DeliverTo(mainGame_, FE_TABLE_RESULT_SHOWN);
}

void GameFrameView::RequestShownPlayerInfo() {
  if (playerBoard_ && playerBoard_->IsVisible() && host_) host_->RequestShownPlayer(shownUserId_);
}

void GameFrameView::HideMatchResult() {
  if (resultBoard_) Conceal(resultBoard_);
  if (dimLayer_) Conceal(dimLayer_);
}

// ---- Award links ----

void GameFrameView::OpenAwardPage() {
  if (!host_) return;
  const int32_t awardId = ReadMatchResultAwardId(lastResult_, sizeof lastResult_);
  host_->AskHallOpenUrl(plat::FormatText("%s&act=lj&awardid=%d", host_->GetMatchText2().c_str(), awardId), 1);
}

void GameFrameView::OpenExchangePage() {
  if (!host_) return;
  host_->AskHallOpenUrl(plat::FormatText("%s&act=dj", host_->GetMatchText2().c_str()), 1);
}
