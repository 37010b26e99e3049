#pragma once
// The draw lottery of the table view: every full set of N rounds played
// earns one draw ("开宝箱"), a draw wins silver or phone credit, and a
// phone-credit winner types an eleven-digit mobile number that goes to the
// server.
//
// The parts are engine objects of the table view (MjGame builds them with
// BuildLotteryPanel): the entry button on the table with its animation, the
// panel's background with the digits, texts and buttons on it, and the phone
// box. The server's notifications 214100-214102 reach the view through the
// application, which keeps the lottery record; the draw is request 214104
// (no reply: the result comes as 214102) and the phone number the table
// relay 19840340.
//
// The server passes a table relay to every client at the table, so the
// phone number reaches the other players' programs too: the protocol asks
// for it, and no program of ours shows or logs that relay's data.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "game/game_records.h"
#include "panels/panel_widgets.h"

class Button;
class CanvasObject;
class ImageNumber;
class SpriteObject;

// The lottery's events to the table view.
enum LotteryEvent : int32_t {
  LOTTERY_EV_ENTRY = 80000146,      // the entry button: the panel opens or closes
  LOTTERY_EV_PHONE_OK = 80000147,   // "bit_phoneOK": the phone number goes to the server
  LOTTERY_EV_DRAW = 80000148,       // "btn_GotolotteryBox": a draw
  LOTTERY_EV_DRAW_BACK = 80000149,  // the view's own, after a result: param1 1 when a draw is due
  LOTTERY_EV_CLOSE = 80000150,      // "btn_活动关闭"
};

// How long after a result the draw button comes back.
constexpr uint32_t kLotteryDrawBackMs = 3000;
// The digits of a phone number.
constexpr size_t kPhoneNumberLength = 11;

enum LotteryPrize : int32_t { LOTTERY_PRIZE_SILVER = 1, LOTTERY_PRIZE_CREDIT = 2 };

// A draw is due after P rounds at N rounds a draw. N of 0 or less is no
// activity: no draw is ever due then.
bool IsLotteryDrawDue(int32_t progress, int32_t perDraw);
// The lottery record says a draw is due: draws remain and today's draws
// are fewer than the rounds played allow at N rounds a draw.
bool IsLotteryDrawDue(const LotteryRecord& record);
// The draws the progress earns (P / N, in 64 bits; 0 for N = 0).
int32_t LotteryDrawsEarned(int32_t progress, int32_t perDraw);
// Exactly 11 characters, all '0'-'9'.
bool IsPhoneNumber(std::string_view text);

// The phone number's line: digit characters only (the keypad's digits type
// the same characters); every change of the text goes to the change callback.
class LotteryPhoneEdit : public RichLineBox {
 public:
  using ChangeCallback = std::function<int(const std::string& text)>;

  void SetChangeCallback(ChangeCallback callback) { changed_ = std::move(callback); }

  void OnChar(const InputData& in) override;
  void DeleteBackward() override;
  // The editor's own paste: anything is taken (a text that is not a phone
  // number keeps OK disabled).
  void Paste() override;

 private:
  void Changed();
  ChangeCallback changed_;
};

// The amount field that holds the phone number: its picture drawn across
// the box's width, the line on top.
class LotteryPhoneBox : public InputBox {
 public:
  // The edit's glyphs once the skin is set.
  static constexpr int kFontSize = 35;

  int OnCreate() override;
  // The picture drawn across the box's width (its middle stretched when the
  // box is wider), the line centred on it.
  void SetBackground() override;
  // A new picture for the box, whose width it takes, and the large glyphs;
  // nothing when the current picture is missing.
  void SetSkin(const char* pictureName);

  LotteryPhoneEdit* GetEdit() const { return edit_; }
  const std::string& GetPictureName() const { return picture_; }

 private:
  std::string picture_ = kInputBoxPicture;
  LotteryPhoneEdit* edit_ = nullptr;
};

// The panel's parts (owned by the table view) and its last figures.
struct LotteryParts {
  Button* entry = nullptr;
  SpriteObject* entryAnimation = nullptr;
  SpriteObject* back = nullptr;
  SpriteObject* silverTitle = nullptr;
  ImageNumber* silverWon = nullptr;
  SpriteObject* phoneBack = nullptr;
  LotteryPhoneBox* phoneBox = nullptr;
  ImageNumber* creditWon = nullptr;
  Button* phoneOk = nullptr;
  Button* draw = nullptr;
  SpriteObject* boxAnimation = nullptr;
  ImageNumber* rounds = nullptr;
  SpriteObject* slash = nullptr;
  ImageNumber* perDraw = nullptr;
  ImageNumber* drawsLeft = nullptr;
  SpriteObject* prompt = nullptr;
  SpriteObject* title = nullptr;
  Button* close = nullptr;
  CanvasObject* drawingText = nullptr;
  CanvasObject* rulesText = nullptr;
  // N of the last state or result: the draw button's return checks it.
  int32_t lastPerDraw = 0;
};
