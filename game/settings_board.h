#pragma once
// The table's settings board: one check box per setting (quick draw,
// background music, game sounds, silence, refusing look-on requests) with
// its label, and OK, Cancel and close. A press on a label or a box toggles
// its row; game sounds, music and silence keep each other in step (silence
// is on exactly while both sounds are off, as far as the player's last
// press allows). OK stores the boxes into the application's settings, tells
// the table view and writes the game ini at once; Cancel and close put the
// boxes back as the settings are. The table view makes it, hidden, and its
// settings button shows and hides it.
#include <array>
#include <cstdint>

#include "engine/core/control.h"
#include "game/game_settings.h"

class Button;
class CanvasObject;
class SpriteObject;

// What the board changes: the application's settings and their file.
class GameSettingsStore {
 public:
  virtual ~GameSettingsStore() = default;
  virtual GameSettings& Settings() = 0;
  // All eight settings into the game ini in one rewrite; false when the
  // file could not be written.
  virtual bool SaveGameSettings() = 0;
};

// The board's own events.
enum GameSettingsBoardEvent : int32_t {
  // A press on a row's label or box: the row's box toggles.
  SETTINGS_EV_QUICK_CATCH = 80000106,
  SETTINGS_EV_SOUND_EFFECT = 80000107,
  SETTINGS_EV_MUSIC = 80000108,
  SETTINGS_EV_SILENCE = 80000109,
  SETTINGS_EV_REJECT_LOOK_ON = 80000110,
  // OK: the boxes applied and written, the board hidden.
  SETTINGS_EV_OK = 19840378,
  // Cancel and close: the boxes back from the settings, the board hidden.
  SETTINGS_EV_CANCEL = 19840379,
};

class GameSettingsBoard : public Control {
 public:
  // The rows from the top.
  enum Row : int { kQuickCatch, kMusic, kSoundEffect, kSilence, kRejectLookOn, kRows };
  // The depth the board is shown at, over the table's parts.
  static constexpr double kShownDepth = 80000;

  explicit GameSettingsBoard(GameSettingsStore* store) : store_(store) {}

  // Builds the board around its background at the screen's centre, hidden.
  int OnCreate() override;
  int OnEvent(const EventRecord& record) override;
  // The boxes into the settings, the table view told (80000085 to
  // "MainGame"), the game ini written.
  virtual void Apply();

  // Shown at its depth over the table, or hidden; redrawn either way.
  void Open();
  void Close();
  bool IsChecked(Row row) const;

  Button* GetBox(Row row) const { return boxes_[row]; }
  CanvasObject* GetLabel(Row row) const { return labels_[row]; }
  Button* GetOkButton() const { return ok_; }
  Button* GetCancelButton() const { return cancel_; }
  Button* GetCloseButton() const { return close_; }
  SpriteObject* GetBackground() const { return background_; }

 private:
  Button* MakeButton(const char* picture, int32_t clickEvent);
  void SetBox(Row row, bool checked);
  void Toggle(Row row);
  void SetBoxesFromSettings();

  GameSettingsStore* store_;
  SpriteObject* background_ = nullptr;
  std::array<Button*, kRows> boxes_{};
  std::array<CanvasObject*, kRows> labels_{};
  Button* ok_ = nullptr;
  Button* cancel_ = nullptr;
  Button* close_ = nullptr;
};
