#include "game/settings_board.h"

#include <algorithm>
#include <cstring>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/core/engine_log.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "mahjong/mj_game_base.h"

namespace {

constexpr const char* kBackgroundPicture = "bit_gamesetboard";
constexpr const char* kBoxPicture = "复选框";
constexpr const char* kOkPicture = "系统信息框_确定";
constexpr const char* kCancelPicture = "系统信息框_取消";
constexpr const char* kClosePicture = "系统信息框_关闭";
constexpr const char* kHoverSound = "SndTouchButton";
constexpr const char* kPressSound = "SndHitButton";
constexpr const char* kMainGameName = "MainGame";
// The labels: "宋体" 12, weight 400.
constexpr const char* kFace = "宋体";
constexpr int kLabelFontSize = 12;
constexpr uint32_t kLabelColour = 0x000000;
constexpr uint32_t kColourKey = 0xFF00FF;

// The rows: their labels and the events of a press on them.
struct RowSpec {
  const char* label;
  int32_t event;
  int32_t GameSettings::*setting;
};
constexpr RowSpec kRowSpecs[GameSettingsBoard::kRows] = {
    {"快速抓牌（可能会泄漏牌张信息，高手之间打牌慎用）", SETTINGS_EV_QUICK_CATCH, &GameSettings::QuickCatch},
    {"打开背景音乐", SETTINGS_EV_MUSIC, &GameSettings::BKMusic},
    {"打开游戏音效", SETTINGS_EV_SOUND_EFFECT, &GameSettings::SoundEffect},
    {"打牌时保持安静", SETTINGS_EV_SILENCE, &GameSettings::KeepSilence},
    {"不接受看牌请求", SETTINGS_EV_REJECT_LOOK_ON, &GameSettings::RejectKanPaiAsk},
};

// Places, as centres from the background's left (L), top (T), right (R)
// edges and its centre x (X): the first box at (L + 35, T + 55), each row
// 28 lower; the first label 310 wide at X - 40 with its text at (20, 2),
// the others 100 wide at L + 80 with their text at (18, 2); OK and Cancel
// on one line at T + 205, the close button in the top right corner.
constexpr double kBoxX = 35, kFirstRowY = 55, kRowStep = 28;
constexpr int kFirstLabelWidth = 310, kLabelWidth = 100;
constexpr double kFirstLabelFromCentre = -40, kLabelX = 80;
constexpr int kFirstLabelTextX = 20, kLabelTextX = 18, kLabelTextY = 2;
constexpr double kButtonsY = 205, kOkFromRight = 35, kCancelFromRight = 25;
constexpr double kCloseFromRight = 5, kCloseFromTop = 8;
// Depths over the background: the boxes just in front of it, the labels
// between (a label's canvas reaches under its box), the buttons above.
constexpr double kBoxAbove = 0.01, kLabelAbove = 0.005, kButtonAbove = 0.1;

// The width of a label's text: a byte is half a character of the font.
int TextWidth(const char* text) { return static_cast<int>(std::strlen(text)) * kLabelFontSize / 2; }

// A part's centre and depth, as its getters give them (a control answers
// with its body's).
void Place(GameObject& o, double x, double y, double z) {
  o.MoveBy(x - o.GetX(), y - o.GetY());
  o.MoveDepth(z - o.GetDepth());
}

void Redraw(GameObject* o, bool shown) {
  if (!o) return;
  if (shown)
    o->Show();
  else
    o->Hide();
  o->Invalidate();
}

}  // namespace

int GameSettingsBoard::OnCreate() {
  background_ = CreateSprite(kBackgroundPicture);
  if (!background_ || background_->GetWidth() <= 0) {
    WriteRunLog("GameSettingsBoard: the picture %s is missing; no board", kBackgroundPicture);
    return 1;
  }
  background_->SetPosition(GetScreenWidth() / 2.0, GetScreenHeight() / 2.0);
  SetBody(background_, LINK_PART);
  SetTopLayer();
  SetDraggable(1);
  const double L = GetLeft(), T = GetTop(), R = GetRight(), X = GetX(), z = GetDepth();

  ImageInfo box;
  FindImage(box, kBoxPicture, 0);
  const int rowHeight = box.height > 0 ? box.height : 16;
  for (int row = 0; row < kRows; ++row) {
    const RowSpec& spec = kRowSpecs[row];
    const double y = T + kFirstRowY + kRowStep * row;
    if (Button* b = MakeButton(kBoxPicture, spec.event)) {
      Place(*b, L + kBoxX, y, z + kBoxAbove);
      AddChild(b, LINK_PART);
      boxes_[row] = b;
    }
    // A label keeps its place's left edge and grows to the right when its
    // text is wider (the short labels' last character would be cut).
    const bool first = row == 0;
    const int textX = first ? kFirstLabelTextX : kLabelTextX;
    const int place = first ? kFirstLabelWidth : kLabelWidth;
    const int width = std::max(place, textX + TextWidth(spec.label));
    CanvasObject* label = CreateCanvas(width, rowHeight, kColourKey);
    if (!label) continue;
    label->SetTextColour(kLabelColour, 1.0);
    label->SetFont(kLabelFontSize, 400, kFace);
    label->DrawText(textX, kLabelTextY, spec.label);
    const double left = (first ? X + kFirstLabelFromCentre : L + kLabelX) - place / 2.0;
    Place(*label, left + width / 2.0, y, z + kLabelAbove);
    label->SetInputEnabled(1);
    label->AddHandler(EV_LBUTTON_DOWN, GetId(), spec.event);
    AddChild(label, LINK_PART);
    labels_[row] = label;
  }

  auto place = [&](Button* b, double x, double y) {
    if (!b) return;
    Place(*b, x, y, z + kButtonAbove);
    AddChild(b, LINK_PART);
  };
  ok_ = MakeButton(kOkPicture, SETTINGS_EV_OK);
  if (ok_) place(ok_, R - 1.5 * ok_->GetWidth() - kOkFromRight, T + kButtonsY);
  cancel_ = MakeButton(kCancelPicture, SETTINGS_EV_CANCEL);
  if (cancel_) place(cancel_, R - 0.5 * cancel_->GetWidth() - kCancelFromRight, T + kButtonsY);
  close_ = MakeButton(kClosePicture, SETTINGS_EV_CANCEL);
  if (close_) place(close_, R - 0.5 * close_->GetWidth() - kCloseFromRight, T + kCloseFromTop + 0.5 * close_->GetHeight());

  MoveDepth(kShownDepth - GetDepth());
  SetBoxesFromSettings();
  Redraw(this, false);
  return 1;
}

Button* GameSettingsBoard::MakeButton(const char* picture, int32_t clickEvent) {
  auto* button = new Button();
  if (!AddObject(button)) {
    delete button;
    return nullptr;
  }
  ImageInfo image;
  FindImage(image, picture, 0);
  const EventRecord click = MakeEvent(GetId(), clickEvent);
  button->Create(image, &click, 0, 0);
  button->SetSound(Button::kSoundHover, kHoverSound);
  button->SetSound(Button::kSoundPress, kPressSound);
  return button;
}

bool GameSettingsBoard::IsChecked(Row row) const { return boxes_[row] && boxes_[row]->IsChecked(); }

void GameSettingsBoard::SetBox(Row row, bool checked) {
  if (boxes_[row]) boxes_[row]->SetChecked(checked ? 1 : 0);
}

void GameSettingsBoard::SetBoxesFromSettings() {
  if (!store_) return;
  const GameSettings& s = store_->Settings();
  for (int row = 0; row < kRows; ++row) SetBox(static_cast<Row>(row), s.*kRowSpecs[row].setting != 0);
}

void GameSettingsBoard::Toggle(Row row) {
  const bool now = !IsChecked(row);
  SetBox(row, now);
  switch (row) {
    case kSoundEffect:
    case kMusic: {
      // A sound switched on ends the silence; both off is silence.
      const bool otherOn = IsChecked(row == kMusic ? kSoundEffect : kMusic);
      if (now) SetBox(kSilence, false);
      else if (!otherOn) SetBox(kSilence, true);
      break;
    }
    case kSilence:
      SetBox(kSoundEffect, !now);
      SetBox(kMusic, !now);
      break;
    default:
      break;
  }
}

void GameSettingsBoard::Apply() {
  if (!store_) return;
  GameSettings& s = store_->Settings();
  for (int row = 0; row < kRows; ++row) s.*kRowSpecs[row].setting = IsChecked(static_cast<Row>(row)) ? 1 : 0;
  if (GameObject* table = FindObjectByName(kMainGameName)) SendEvent(MakeEvent(table->GetId(), MJ_FE_SETTINGS_APPLIED));
  if (!store_->SaveGameSettings()) WriteDailyLog("GameSettingsBoard: the game settings could not be written");
}

void GameSettingsBoard::Open() {
  MoveDepth(kShownDepth - GetDepth());
  Redraw(this, true);
}

void GameSettingsBoard::Close() { Redraw(this, false); }

int GameSettingsBoard::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    case SETTINGS_EV_OK:
      Apply();
      Close();
      return 1;
    case SETTINGS_EV_CANCEL:
      SetBoxesFromSettings();
      Close();
      return 1;
    case SETTINGS_EV_QUICK_CATCH: Toggle(kQuickCatch); return 1;
    case SETTINGS_EV_SOUND_EFFECT: Toggle(kSoundEffect); return 1;
    case SETTINGS_EV_MUSIC: Toggle(kMusic); return 1;
    case SETTINGS_EV_SILENCE: Toggle(kSilence); return 1;
    case SETTINGS_EV_REJECT_LOOK_ON: Toggle(kRejectLookOn); return 1;
    default:
      return Control::OnEvent(record);
  }
}
