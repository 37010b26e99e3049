#pragma once
// The application's safe box and quick-set silver, as the side panel's host
// runs them: the bank over the application's connection, the platform's
// boards and wait text as the flows' UI, the boards of safe_box_dlg.h and
// quick_set_board.h made on first use under "InputBar" (else the root
// view), and the quick-set flow over the own seat's silver.
#include <cstdint>

#include "panels/quick_set.h"
#include "panels/quick_set_board.h"
#include "panels/safe_box_dlg.h"

class GameFrameApp;
class NumKeyPadDlg;

// The application's safe box, made on first use: the bank over its
// connection, these boards as the flows' UI, and the flow.
SafeBoxBank* AppSafeBoxBank(GameFrameApp* app);
SafeBoxUi* AppSafeBoxUiFor(GameFrameApp* app);
SafeBoxFlow* AppSafeBoxFlow(GameFrameApp* app);
// The keypad's response for the input bar's take-out (read once).
int32_t TakeKeypadResponse(GameFrameApp* app);

// The input bar's "保 险 箱" entry with its boards: the balance asked for
// (wait text, failure board), the overview made on first use as a child of
// "InputBar" (else of the root view), centred and shown with "snd_msg".
// Null when the safe box could not be opened.
SafeBoxDlg* OpenSafeBoxBoards(GameFrameApp* app);
// The keypad board of the application's flow (made on first use).
NumKeyPadDlg* ShowSafeBoxKeypad(GameFrameApp* app, int32_t challenge, int32_t mode);
// After a quick-set: the overview's balance read again when it is shown.
void RefreshSafeBoxIfShown(GameFrameApp* app);

// Entry points for the input bar: the amounts of the own user's file, and
// one quick-set to a target (the keypad, when needed, reports back through
// QuickSetKeypadDone with its response).
FixDepositAmounts LoadFixDeposit(GameFrameApp* app);
void QuickSetSilver(GameFrameApp* app, int32_t target);
void QuickSetKeypadDone(GameFrameApp* app, int32_t response);

// The input bar's "快速设银" entry: the board made on first use under
// "InputBar" (else the root view), filled with the user's six amounts,
// centred and shown.
SetDepositDlg* OpenSetDepositDlg(GameFrameApp* app);
