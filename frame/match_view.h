#pragma once
// The match screens of the root view: the sign-up and withdraw buttons with
// the fee label, the countdown to the start, the wait and start animations,
// the elimination rounds and the tables still playing, the final states
// that close the client, and the result board with its ranking.
//
// The root view keeps the operations the game's screens replace and
// forwards them here; a screen that calls one of those calls it through the
// view, so that the replacement runs.
#include <cstddef>
#include <cstdint>

#include "frame/match_records.h"

class Button;
class GameFrameView;
class ImageFont;
struct RootViewState;

class RootViewMatchScreens {
 public:
  RootViewMatchScreens(GameFrameView& view, RootViewState& frame) : view_(view), frame_(frame) {}

  // ---- parts, made in match mode ----
  void CreateMatchParts();

  // ---- start data, welcome, sign-up and withdrawal ----
  void OnMatchStartData();
  void ShowMatchWelcome();
  void SignUp();
  void Withdraw();
  void OnSignUpSucceeded();
  void OnWithdrawn();
  void ShowSignUpFee();

  // ---- the countdown to the start ----
  void StartMatchCountdown();
  void TickMatchCountdown();
  void StopMatchCountdown();

  // ---- final states: the bitmap stays, the client closes later ----
  void ShowWashout();
  void ShowMatchEndBitmap();
  void ShowMatchLate();
  void ShowMatchStarted();
  void ShowWaitSignUpCheck();
  void ShowSystemRejected();
  void ShowSystemCancel();
  void ShowSelfCancel();

  // ---- animations, rounds and tables ----
  void OnMatchBegin();
  void SetWaitAnimation(int kind);
  void ShowMatchAnimation(const char* imageName);
  void HideMatchAnimation();
  void HideMatchWaitAnimations();
  void HideSignUpParts();
  void ShowEliminationRound();
  void RequestMatchInfo();
  void ShowTablesPlaying(const MatchTablesRecord& r);

  // ---- the end and the result board ----
  void QueueMatchEnd(const MatchEndRecord& end);
  void QueueMatchResult(const MatchResultRecord& result);
  void OnMatchEnd();
  void ShowMatchResult(const MatchResultRecord& r);
  void RequestShownPlayerInfo();
  void HideMatchResult();
  void OpenAwardPage();
  void OpenExchangePage();

 private:
  ImageFont* MakeImageFont(const char* const* glyphs, size_t count);
  Button* MakeMatchButton(const char* image, int32_t event);
  // A final-state bitmap, endless; the client closes after the close delay.
  void ShowFinalState(const char* bitmap, bool closes);
  // The sign-up button below the wait animation and the fee label beside it.
  void ShowSignUpButtonAndFee(int gap);
  // The button is clickable again 5 seconds later.
  void DisableForAWhile(Button* button);

  GameFrameView& view_;
  RootViewState& frame_;
};
