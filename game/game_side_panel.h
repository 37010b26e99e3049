#pragma once
// The game's side panel "SubSystem": the mahjong side panel with the deposit
// option bar (deposit_option_bar.h) under the user list, or under the match
// list in a match room, and the auto-refill panel (auto_refill_panel.h) it
// makes on first use. It runs the automatic top-up of the table silver
// (after OK on the auto-refill panel and after each round) and answers the
// silver check's "保险箱", both through the input bar's safe-box boards.
//
// With [Test] TraceViewEvents=1 in the game ini it writes one daily-log
// line per event it gets (game_views.h).
#include <cstdint>

#include "mahjong/mj_side_panel.h"

class AutoRefillPanel;
class DepositOptionBar;
class GameSideHost;
class TakeDepositDlg;

class GameSidePanel : public MjSidePanel {
 public:
  static constexpr double kRefillPanelDepth = 89990;

  GameSidePanel(GameSideHost& host, bool trace) : host_(host), trace_(trace) {}
  ~GameSidePanel() override = default;

  int OnCreate() override;
  int OnEvent(const EventRecord& record) override;
  void Layout() override;
  void CreateInputBar() override;
  // The mahjong height less the deposit option bar's.
  int GetChatBoxHeight() override;

  void CreateDepositOptionBar();
  // The bar's button height + 8, 0 without the bar.
  int GetDepositOptionBarHeight();
  // Made on first use (draggable, at depth 89990), refreshed from the
  // setting on every call.
  AutoRefillPanel* GetAutoRefillPanel();
  // Centred on the screen and shown.
  void ShowAutoRefillPanel();
  // With auto-refill on and the own silver below the stored amount: the
  // take-out board opens with the shortfall and the protection password is
  // asked for at once.
  void TakeForAutoRefill();
  // The take-out board opens with the amount filled in, for the player to
  // confirm (the silver check's "保险箱").
  void OpenTakeDepositWithAmount(int32_t amount);

  DepositOptionBar* FindDepositOptionBar() const;

 private:
  // The take-out board of the input bar's safe box, the overview opened
  // first when it was never made and hidden again; null without the input
  // bar or when the safe box could not be opened.
  TakeDepositDlg* OpenTakeBoard(int32_t amount);

  GameSideHost& host_;
  bool trace_;
  AutoRefillPanel* refill_ = nullptr;
};

// Empties the take-out board's amount field and writes the amount.
void SetTakeDepositAmount(TakeDepositDlg* board, int32_t amount);
