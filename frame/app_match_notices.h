#pragma once
// The application's answers to the match notices: the match start data
// (match player 0, the state block and seat 0 made from them, then the root
// view's start screen) and the notices that only show their picture on the
// root view (the sign-up fee, with its kind and amount kept, the washout,
// the start, the end, a late arrival, the cancels, the sign-up check and a
// refusal).
//
// The application keeps these operations under their names and forwards
// them here.
#include <optional>

#include "net/app_services.h"

class GameFrameApp;
class GameFrameView;

class AppMatchNotices {
 public:
  explicit AppMatchNotices(GameFrameApp& app) : app_(app) {}

  void OnMatchStartData(const table_layout::MatchStartNotice& notice);
  void OnMatchSignUpFee(const std::optional<SignUpFee>& fee);
  void OnMatchWashout();
  void OnMatchStarted();
  void OnMatchEnd();
  void OnMatchLate();
  void OnMatchSystemCancel();
  void OnMatchSelfCancel();
  void OnMatchWaitSignUpCheck();
  void OnMatchSystemRejected();

 private:
  // Shows one of the root view's match pictures, when there is a root view.
  void Show(void (GameFrameView::*show)());

  GameFrameApp& app_;
};
