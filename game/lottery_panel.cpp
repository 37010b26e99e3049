/*
 * Builds and runs the table view's lottery panel, with the phone number box it uses for credit
 * prizes. Button clicks come back as events to OnLotteryEvent; a draw sends a request, and the
 * server's answer arrives later in OnLotteryResult, which shows the prize and starts a delay whose
 * event brings the draw button back. State notices refresh the figures, the button and the entry
 * through ApplyLotteryState. All of it shares the parts in lottery_, filled once by
 * BuildLotteryPanel; a part that could not be made stays null, so the code tests parts before use.
 */
#include "game/lottery_panel.h"

#include <algorithm>
#include <cstring>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_log.h"
#include "engine/core/event_record.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_font.h"
#include "game/game_notify_sink.h"
#include "game/mj_game.h"
#include "mahjong/mj_connection.h"
#include "mahjong/mj_player_board.h"
#include "mahjong/mj_requests.h"

namespace {

// Links of the parts: following the owner's position and depth only (the
// panel shows and hides them one by one), or everything of it.
constexpr uint32_t kFollowPlace = LINK_POSITION | LINK_DEPTH | LINK_EXTENT | LINK_ROTATION;
static_assert(kFollowPlace == 0x18082);
constexpr uint32_t kFollowAll = LINK_PART;
// The parts of the phone box's body: no extent, show or hide of their own.
constexpr uint32_t kPhoneBoxPart = 0x1980A2;

constexpr double kPanelDepth = 70001;
constexpr uint32_t kColourKey = 0xFF00FF;
// A hit test that follows the image's opaque pixels.
constexpr uint32_t kOpaqueHit = 0x4;
// "宋体" (GBK bytes).
constexpr const char* kFace = "\xCB\xCE\xCC\xE5";
constexpr int kTextSize = 15;
constexpr int kTextWeight = 400;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int kRulesWidth = 320;
constexpr int kRulesHeight = 500;
constexpr int kRuleGap = 10;
// The box animation's frames.
constexpr uint32_t kBoxFrameMs = 100;

constexpr const char* kDrawingText = "抽奖中,请稍候.....";
const char* const kRules[] = {
    "1.在活动房间每玩满15局即可获得1次开宝箱的机会，每次开宝箱必中银子或话费。",
    "2.每个玩家每天最多进行5次抽奖（游戏过程不能领取）。",
    "3.抽中的话费会在两个工作日内进行发放。",
    "4.本次活动最终解释权归Brellin所有。",
};

// Subtracts in 64 bits and pins the result to the 32-bit range, so extreme figures from the server
// cannot overflow: 5 - 2 gives 3, INT32_MIN - 1 gives INT32_MIN.
int32_t Difference(int32_t a, int32_t b) {
  const int64_t d = static_cast<int64_t>(a) - b;
  return static_cast<int32_t>(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX));
}

// Shows or hides a part and redraws it (its linked parts with it).
void ShowIf(GameObject* o, bool show) {
  // Accepting null here lets callers pass any part without testing it first.
  if (!o) return;
  if (show)
    o->Show();
  else
    o->Hide();
  o->Invalidate();
}

}  // namespace

// With 15 rounds per draw, progress 15 is due and 14 is not. A zero or negative perDraw is never
// due.
bool IsLotteryDrawDue(int32_t progress, int32_t perDraw) { return perDraw > 0 && progress >= perDraw; }

// Compares the draws taken with the draws earned: 45 rounds at 15 per draw earn 3, so a draw is
// due after 2 draws today but not after 3. Draws must also remain.
bool IsLotteryDrawDue(const LotteryRecord& record) {
  if (record.roundsPerDraw <= 0) return false;
  return record.drawsRemaining > 0 && record.drawsToday < record.roundsPlayed / record.roundsPerDraw;
}

// Whole draws only: 31 rounds at 15 per draw give 2. The division is done in 64 bits because
// INT32_MIN / -1 does not fit in 32; the clamp turns it into INT32_MAX.
int32_t LotteryDrawsEarned(int32_t progress, int32_t perDraw) {
  if (perDraw == 0) return 0;
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{progress} / perDraw, INT32_MIN, INT32_MAX));
}

bool IsPhoneNumber(std::string_view text) {
  return text.size() == kPhoneNumberLength &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ---------------------------------------------------------------- the phone edit

void LotteryPhoneEdit::OnChar(const InputData& in) {
  // The digit characters, whichever key typed them.
  RichLineBox::OnChar(in);
  // Reported after the base class has handled the key, so that the callback reads the text as it
  // now stands. The zero second byte keeps out multi-byte characters.
  if (in.chars[0] >= '0' && in.chars[0] <= '9' && in.chars[1] == 0) Changed();
}

void LotteryPhoneEdit::DeleteBackward() {
  RichLineBox::DeleteBackward();
  Changed();
}

void LotteryPhoneEdit::Paste() {
  RichTextEdit::Paste();
  Changed();
}

void LotteryPhoneEdit::Changed() {
  // The callback gets the whole text, not the change, and may be unset.
  if (changed_) changed_(GetText());
}

// ---------------------------------------------------------------- the phone box

int LotteryPhoneBox::OnCreate() {
  ImageInfo picture;
  FindImage(picture, picture_.c_str(), 0);
  // Without its picture the box still counts as created, but body_, background_ and edit_ stay
  // null; SetBackground and SetSkin test for that.
  if (!picture.frame || picture.width <= 0 || picture.height <= 0) {
    WriteRunLog("lottery phone box: the picture %s is missing", picture_.c_str());
    return 1;
  }
  body_ = CreateCanvas(picture.width, picture.height, kColourKey);
  background_ = CreateCanvas(picture.width, picture.height, kColourKey);
  if (!body_ || !background_) return 1;
  SetBody(body_, LINK_PART);
  background_->DrawImage(picture, 0, 0, 0, 0, 0.0, 1.0);
  // Background at +0.1 and edit at +0.2 keep the typed text above the picture.
  background_->SetDepth(GetDepth() + 0.1);
  body_->AddChild(background_, kPhoneBoxPart);
  auto* edit = new LotteryPhoneEdit();
  // The edit is deleted only when it is not attached; one that is attached despite the failed call
  // is kept and used.
  if (!AddObject(edit) && !edit->IsAttached()) {
    delete edit;
    return 1;
  }
  // Both pointers name the same object, so it must not be released through each of them.
  edit_ = edit;
  line_ = edit;
  edit_->Create(picture.width - 4, picture.height - 4, RTF_SINGLE_LINE | RTF_HISTORY);
  edit_->SetBackgroundColour(kLineBackground);
  edit_->SetTextColour(0);
  edit_->SetDepth(GetDepth() + 0.2);
  body_->AddChild(edit_, kPhoneBoxPart);
  return 1;
}

void LotteryPhoneBox::SetBackground() {
  if (!body_ || !background_) return;
  ImageInfo picture;
  FindImage(picture, picture_.c_str(), 0);
  if (!picture.frame || picture.width <= 0 || picture.height <= 0) return;
  // A width of 0 means "take the picture's"; any other width is kept and the picture is drawn out
  // to it. The height is always the picture's. For a picture 100 wide and a width_ of 180, both
  // canvases become 180 wide and the edit 176.
  if (width_ == 0) width_ = picture.width;
  const int w = width_, h = picture.height;
  body_->ResizeImage(w, h);
  body_->SetSize(w, h);
  // Cleared after the resize, so that nothing drawn at the old size remains under the new skin.
  body_->Clear();
  body_->Invalidate();
  background_->ResizeImage(w, h);
  background_->SetSize(w, h);
  background_->Clear();
  DrawThreeSliceH(*background_, picture, 0, 0, w, h);
  background_->SetPosition(GetX(), GetY());
  background_->Invalidate();
  if (edit_) {
    edit_->SetSize(w - 4, h - 4);
    edit_->SetPosition(background_->GetX(), background_->GetY());
    edit_->Show();
    edit_->Invalidate();
  }
}

void LotteryPhoneBox::SetSkin(const char* pictureName) {
  ImageInfo current;
  FindImage(current, picture_.c_str(), 0);
  // Looks up the present picture, not the new one: a box whose own picture is missing was never
  // built and has nothing to skin. A null name changes nothing.
  if (!current.frame || !pictureName) return;
  // The box takes the new picture's width (SetBackground gives a width of 0
  // the picture's).
  width_ = 0;
  picture_ = pictureName;
  if (edit_) edit_->SetFontSize(kFontSize);
  SetBackground();
}

// ---------------------------------------------------------------- the table view's panel

void MjGame::BuildLotteryPanel() {
  LotteryParts& L = lottery_;
  // Makes a button whose click sends eventId to this view, where OnLotteryEvent handles it. If
  // AddObject refuses the button it is deleted here and null returned; place and link both accept
  // null.
  auto button = [this](const char* image, int32_t eventId) -> Button* {
    auto* b = new Button();
    if (!AddObject(b)) {
      delete b;
      return nullptr;
    }
    ImageInfo info;
    FindImage(info, image, 0);
    const EventRecord click = MakeEvent(GetId(), eventId);
    b->Create(info, &click, 0, kOpaqueHit);
    b->SetHandCursor(1);
    return b;
  };
  auto digits = [this](const char* image) -> ImageNumber* {
    auto* d = new ImageNumber();
    if (!AddObject(d)) {
      delete d;
      return nullptr;
    }
    d->Create(image, 0);
    return d;
  };
  auto place = [](GameObject* o, double x, double y, double depth) {
    if (!o) return;
    o->SetPosition(x, y);
    o->SetDepth(depth);
  };
  auto link = [](GameObject* owner, GameObject* part, uint32_t flags) {
    if (owner && part) owner->AddChild(part, flags);
  };

  L.entry = button("choujiang", LOTTERY_EV_ENTRY);
  L.entryAnimation = CreateSprite("choujiangdonghua");
  if (L.entry && L.entryAnimation) {
    // Placed against the entry before linking, so LayoutLottery need only move the entry and the
    // animation goes along.
    L.entryAnimation->SetPosition(L.entry->GetX() - 1, L.entry->GetY() + 2);
    link(L.entry, L.entryAnimation, kFollowAll);
  }

  L.back = CreateSprite("bit_LotteryBack");
  if (!L.back) return;
  // The panel takes the mouse: nothing under it sees a press or a hover.
  for (int32_t trigger : {EV_MOUSE_ENTER, EV_MOUSE_LEAVE, EV_LBUTTON_DOWN, EV_CLICK})
    L.back->AddHandler(trigger, EventRecord{});
  IntRect r;
  GetRect(r);
  // The back must stand in its place before the parts are made: their positions below are offsets
  // from its centre and edges, and the links then carry them along whenever it moves.
  L.back->SetPosition(r.left + r.Width() / 2, r.top + r.Height() / 2);
  const GameObject& B = *L.back;
  const double x = B.GetX(), y = B.GetY(), depth = B.GetDepth();

  L.silverTitle = CreateSprite("bit_silverTitle");
  place(L.silverTitle, x, y - 150, depth + 10);
  // Linked by place only, so that showing the panel does not show a prize; OnLotteryResult shows
  // the title when silver is won. The number is linked to the title with kFollowAll and appears
  // with it.
  link(L.back, L.silverTitle, kFollowPlace);
  L.silverWon = digits("digit_获奖数字");
  if (L.silverTitle) place(L.silverWon, L.silverTitle->GetLeft() + 292, L.silverTitle->GetTop() + 43, depth + 11);
  link(L.silverTitle, L.silverWon, kFollowAll);

  L.phoneBack = CreateSprite("bit_phoneTextBack");
  // The depth of +100 lifts the phone form above the panel's other parts, which lie at +11 or
  // less.
  place(L.phoneBack, x, y, depth + 100);
  link(L.back, L.phoneBack, kFollowPlace);
  if (L.phoneBack) {
    const GameObject& P = *L.phoneBack;
    auto* box = new LotteryPhoneBox();
    if (AddObject(box)) {
      L.phoneBox = box;
      box->SetMaxLength(static_cast<int>(kPhoneNumberLength));
      box->SetSkin("textbox");
      // The edit is null when the box could not build itself. The callback holds this view's
      // pointer, so the view must outlive the edit.
      if (LotteryPhoneEdit* edit = box->GetEdit())
        edit->SetChangeCallback([this](const std::string& text) { return OnPhoneTextChanged(text); });
      place(box, P.GetX(), P.GetY(), P.GetDepth() + 1);
      link(L.phoneBack, box, kFollowAll);
    } else {
      delete box;
    }
    L.creditWon = digits("digit_获奖数字");
    place(L.creditWon, P.GetLeft() + 264, P.GetTop() + 43, P.GetDepth() + 1);
    link(L.phoneBack, L.creditWon, kFollowAll);
    L.phoneOk = button("bit_phoneOK", LOTTERY_EV_PHONE_OK);
    place(L.phoneOk, P.GetX(), P.GetBottom() - 76, P.GetDepth() + 1);
    link(L.phoneBack, L.phoneOk, kFollowAll);
  }

  L.draw = button("btn_GotolotteryBox", LOTTERY_EV_DRAW);
  place(L.draw, x, B.GetTop() + 20, depth + 1);
  link(L.back, L.draw, kFollowPlace);
  // The animation lies exactly where the draw button does. The two are shown in turn:
  // OnLotteryDraw swaps the button for the animation, and OnLotteryDrawBack swaps them again.
  L.boxAnimation = CreateSprite("bit_开宝箱");
  place(L.boxAnimation, x, B.GetTop() + 20, depth + 1);
  link(L.back, L.boxAnimation, kFollowPlace);
  // These figures follow the back in everything, so they show and hide with it and are missing
  // from the lists of ShowLotteryPanel and HideLotteryPanel. They read as progress, slash, rounds
  // per draw, for example 7/15, with the draws left below.
  L.rounds = digits("digit_抽奖数字红");
  place(L.rounds, B.GetLeft() + 260, B.GetBottom() - 156, depth + 1);
  link(L.back, L.rounds, kFollowAll);
  L.slash = CreateSprite("斜杠");
  place(L.slash, x + 26, B.GetBottom() - 156, depth + 1);
  link(L.back, L.slash, kFollowAll);
  L.perDraw = digits("digit_抽奖数字红");
  place(L.perDraw, B.GetLeft() + 320, B.GetBottom() - 156, depth + 1);
  link(L.back, L.perDraw, kFollowAll);
  L.drawsLeft = digits("digit_抽奖数字红");
  place(L.drawsLeft, B.GetLeft() + 254, B.GetBottom() - 130, depth + 1);
  link(L.back, L.drawsLeft, kFollowAll);
  L.prompt = CreateSprite("prompt");
  place(L.prompt, x, B.GetBottom() - 206, depth + 1);
  link(L.back, L.prompt, kFollowPlace);
  L.title = CreateSprite("title01");
  place(L.title, x, B.GetBottom() - 416, depth + 1);
  link(L.back, L.title, kFollowAll);
  L.close = button("btn_活动关闭", LOTTERY_EV_CLOSE);
  place(L.close, x + 167, y - 205, depth + 1);
  link(L.back, L.close, kFollowAll);

  // The texts lie just above the panel's pictures.
  ImageInfo blank;
  FindImage(blank, "title_blank", 0);
  // A missing picture has no size, so each side falls back to 1 and the canvas is never asked for
  // with an empty area.
  L.drawingText = CreateCanvas(blank.width > 0 ? blank.width : 1, blank.height > 0 ? blank.height : 1, kColourKey);
  if (L.drawingText) {
    CanvasObject& c = *L.drawingText;
    if (blank.frame) c.DrawImage(blank, 0, 0, 0, 0, 0.0, 1.0);
    c.SetFont(kTextSize, kTextWeight, kFace);
    c.SetTextColour(kWhite, 1.0);
    c.DrawTextCentred(blank.width / 2, blank.height / 2 - 10, kDrawingText);
    place(L.drawingText, x, y - 150, depth + 2);
    link(L.back, L.drawingText, kFollowPlace);
  }
  L.rulesText = CreateCanvas(kRulesWidth, kRulesHeight, kColourKey);
  if (L.rulesText) {
    CanvasObject& c = *L.rulesText;
    c.SetFont(kTextSize, kTextWeight, kFace);
    c.SetTextColour(kWhite, 1.0);
    int top = 0;
    for (const char* rule : kRules) {
      c.DrawText(0, top, rule);
      // Each rule starts below the measured height of the one before: if the first measures 30,
      // the second starts at 30 + 10 = 40.
      top += c.MeasureText(rule, kRulesWidth) + kRuleGap;
    }
    place(L.rulesText, x, y + 135, depth + 2);
    link(L.back, L.rulesText, kFollowPlace);
  }

  // Built hidden: the entry shows with the first state from the server.
  for (GameObject* o : std::initializer_list<GameObject*>{
           L.entry, L.entryAnimation, L.silverTitle, L.phoneBack, L.draw, L.boxAnimation, L.prompt, L.drawingText,
           L.rulesText, L.back})
    ShowIf(o, false);
  L.back->SetTopLayer();
  // Set last, after the parts are linked, so that those following the back's depth are lifted with
  // it.
  L.back->SetDepth(kPanelDepth);
}

void MjGame::LayoutLottery() {
  const LotteryParts& L = lottery_;
  MjPlayerBoard* previous = GetBoard(2);
  MjPlayerBoard* opposite = GetBoard(1);
  // The entry's place comes from two boards, across from one and down from the other, and it stays
  // where it is until both exist. With board 2 at x = 700, board 1 at y = 60 and an entry of 80 by
  // 40, it goes to (660, 80).
  if (L.entry && previous && opposite) {
    L.entry->SetPosition(previous->GetX() - L.entry->GetWidth() / 2, opposite->GetY() + L.entry->GetHeight() / 2);
    L.entry->Invalidate();
  }
  if (L.back) {
    IntRect r;
    GetRect(r);
    L.back->SetPosition(r.left + r.Width() / 2, r.top + r.Height() / 2);
    L.back->Invalidate();
  }
}

void MjGame::ShowLotteryPanel() {
  LotteryParts& L = lottery_;
  // The button's state comes from the stored record here, as no notice is at hand; without a
  // record it is disabled.
  if (L.draw) L.draw->SetEnabled(lotteryRecord_ && IsLotteryDrawDue(*lotteryRecord_) ? 1 : 0);
  // Showing the back brings up the parts linked with kFollowAll; those linked by place only must
  // be set one by one below, which also clears away an earlier prize or animation.
  ShowIf(L.back, true);
  ShowIf(L.prompt, true);
  ShowIf(L.phoneBack, false);
  ShowIf(L.silverTitle, false);
  ShowIf(L.boxAnimation, false);
  ShowIf(L.draw, true);
  ShowIf(L.rulesText, true);
}

// Leaves the entry button alone, so the player can open the panel again. Parts linked with
// kFollowAll need no mention, as they hide with their owners.
void MjGame::HideLotteryPanel() {
  const LotteryParts& L = lottery_;
  for (GameObject* o : std::initializer_list<GameObject*>{L.back, L.phoneBack, L.silverTitle, L.prompt,
                                                         L.drawingText, L.boxAnimation, L.draw, L.rulesText})
    ShowIf(o, false);
}

void MjGame::ShowLotteryEntry(int32_t drawsDue) {
  const LotteryParts& L = lottery_;
  ShowIf(L.entry, true);
  if (L.entryAnimation) {
    // Any running animation is stopped first: notices may come repeatedly, and each one with a
    // draw due starts it anew.
    StopActionsOf(L.entryAnimation->GetId());
    ShowIf(L.entryAnimation, drawsDue > 0);
    if (drawsDue > 0) StartFrameAnimation(L.entryAnimation, 0, -1, 0, 0);
  }
  LayoutLottery();
}

void MjGame::ShowLotteryFigures(const LotteryNotice& f, int32_t progress) {
  LotteryParts& L = lottery_;
  // Kept for OnLotteryDrawBack, which runs after a delay and has no notice of its own to look at.
  L.lastPerDraw = f.roundsPerDraw;
  if (L.rounds) L.rounds->SetValue(progress);
  if (L.perDraw) L.perDraw->SetValue(f.roundsPerDraw);
  if (L.drawsLeft) L.drawsLeft->SetValue(Difference(f.drawsPerDay, f.drawsToday));
}

void MjGame::ApplyLotteryState(const LotteryNotice& f, int32_t progress) {
  LotteryParts& L = lottery_;
  ShowLotteryFigures(f, progress);
  const bool due = IsLotteryDrawDue(progress, f.roundsPerDraw);
  if (L.draw) L.draw->SetEnabled(due ? 1 : 0);
  ShowIf(L.prompt, false);
  // A notice can come while the panel is closed. The draw button and prompt do not depend on the
  // back for being shown, so without this test they would appear on the table alone.
  if (L.back && L.back->IsVisible()) {
    ShowIf(L.draw, true);
    if (due) ShowIf(L.prompt, true);
  }
  ShowIf(L.boxAnimation, false);
  if (f.roundsPerDraw != 0) ShowLotteryEntry(LotteryDrawsEarned(progress, f.roundsPerDraw));
  // This comes after ShowLotteryEntry on purpose: a notice may still carry rounds per draw while
  // allowing no draws a day, and the entry just shown must then be taken down again.
  if (f.drawsPerDay > 0) return;
  // No draws allowed: the activity is over.
  HideLotteryPanel();
  ShowIf(L.entry, false);
  if (L.entryAnimation) StopActionsOf(L.entryAnimation->GetId());
  ShowIf(L.entryAnimation, false);
  LayoutLottery();
}

// This notice and the update below take the same path, so applying a state twice does no more than
// refresh the panel.
void MjGame::OnLotteryState(const LotteryNotice& f, int32_t progress) { ApplyLotteryState(f, progress); }

void MjGame::OnLotteryStateUpdate(const LotteryNotice& f, int32_t progress) { ApplyLotteryState(f, progress); }

void MjGame::OnLotteryResult(const LotteryNotice& f, int32_t progress) {
  LotteryParts& L = lottery_;
  ShowIf(L.drawingText, false);
  // The player may have closed the panel while the draw was running. The prize figures are set all
  // the same, but no prize part is shown over the table.
  const bool panelShown = L.back && L.back->IsVisible();
  if (f.kind == LOTTERY_PRIZE_SILVER) {
    if (L.silverWon) L.silverWon->SetValue(f.amount);
    if (panelShown) ShowIf(L.silverTitle, true);
  } else if (f.kind == LOTTERY_PRIZE_CREDIT) {
    if (L.creditWon) L.creditWon->SetValue(f.amount);
    if (panelShown) {
      ShowIf(L.phoneBack, true);
      if (L.phoneBox) {
        L.phoneBox->Clear();
        L.phoneBox->Focus();
      }
      // The box has just been emptied, so OK stays disabled until OnPhoneTextChanged sees a
      // complete number.
      if (L.phoneOk) L.phoneOk->SetEnabled(0);
    }
  }
  ShowIf(L.prompt, false);
  ShowLotteryFigures(f, progress);
  // The button stays disabled during the delay, so no new draw can start while the prize is being
  // shown. Whether another draw is due is worked out now and travels in the event's first
  // parameter.
  if (L.draw) L.draw->SetEnabled(0);
  const EventRecord back =
      MakeEvent(GetId(), LOTTERY_EV_DRAW_BACK, IsLotteryDrawDue(progress, f.roundsPerDraw) ? 1 : 0);
  StartDelay(kLotteryDrawBackMs, &back);
  if (f.roundsPerDraw != 0) ShowLotteryEntry(LotteryDrawsEarned(progress, f.roundsPerDraw));
}

void MjGame::OnLotteryDrawBack(bool due) {
  // The due flag is as old as the delay. If 15 of 15 rounds made it true and a notice with 0
  // rounds per draw came meanwhile, lastPerDraw is 0 and the button stays disabled.
  LotteryParts& L = lottery_;
  // A state in between that ended the rounds per draw takes the draw away.
  due = due && L.lastPerDraw > 0;
  if (L.draw) L.draw->SetEnabled(due ? 1 : 0);
  ShowIf(L.prompt, false);
  if (L.back && L.back->IsVisible()) {
    ShowIf(L.draw, true);
    if (due) ShowIf(L.prompt, true);
  }
  ShowIf(L.boxAnimation, false);
}

void MjGame::OnLotteryDraw() {
  LotteryParts& L = lottery_;
  if (L.boxAnimation) {
    // Back to the first frame, since an earlier draw may have left the sprite further on. With 12
    // frames the limit passed is 11; max keeps it at 0 for a sprite without frames.
    L.boxAnimation->SetFrame(0);
    ShowIf(L.boxAnimation, true);
    StartFrameAnimation(L.boxAnimation, 1, std::max(L.boxAnimation->GetFrameCount() - 1, 0), 0, kBoxFrameMs);
  }
  ShowIf(L.drawingText, true);
  // Disabled and hidden before the request goes out, so that a second click cannot ask for another
  // draw while the first is awaited.
  if (L.draw) L.draw->SetEnabled(0);
  ShowIf(L.draw, false);
  // The result comes back as a notification.
  if (MjConnection* c = GetConnection()) {
    c->Request214104();
  } else {
    WriteDailyLog("MjGame: no connection for the lottery draw");
  }
}

int MjGame::OnPhoneTextChanged(const std::string& text) {
  const bool valid = IsPhoneNumber(text);
  if (lottery_.phoneOk) lottery_.phoneOk->SetEnabled(valid ? 1 : 0);
  return valid ? 1 : 0;
}

void MjGame::OnLotteryPhoneOk() {
  if (!lottery_.phoneBox) return;
  const std::string number = lottery_.phoneBox->GetText();
  // The number is tested again here and not only through the button's state; anything else is not
  // sent and leaves the panel open for correction.
  if (!IsPhoneNumber(number)) return;
  // The number with its terminating zero.
  actions_.SendRelay(MJ_RELAY_PHONE_NUMBER, static_cast<int32_t>(number.size() + 1),
            reinterpret_cast<const uint8_t*>(number.c_str()), 0);
  // Closes as soon as the number is handed over, without waiting for an answer.
  HideLotteryPanel();
}

// Returns true for the lottery's own events, so the caller can tell which ones still need
// handling.
bool MjGame::OnLotteryEvent(const EventRecord& record) {
  switch (record.messageId) {
    case LOTTERY_EV_ENTRY:
      // The entry button works as a switch: a click opens a closed panel and closes an open one.
      if (lottery_.back && lottery_.back->IsVisible())
        HideLotteryPanel();
      else
        ShowLotteryPanel();
      return true;
    case LOTTERY_EV_PHONE_OK:
      OnLotteryPhoneOk();
      return true;
    case LOTTERY_EV_DRAW:
      OnLotteryDraw();
      return true;
    case LOTTERY_EV_DRAW_BACK:
      OnLotteryDrawBack(record.param1 != 0);
      return true;
    case LOTTERY_EV_CLOSE:
      HideLotteryPanel();
      return true;
    default:
      return false;
  }
}
