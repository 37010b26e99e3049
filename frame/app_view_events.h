#pragma once
// What the application tells its views: an event sent at once to the root,
// side or table view or to a named bar of the side view, the side bars'
// refreshes (advert bar, user list), and the match ranking, sorted and
// announced to the side and table views.
//
// The application keeps these operations under their names and forwards
// them here.
#include <cstdint>

#include "net/app_services.h"

class GameFrameApp;

class AppViewEvents {
 public:
  explicit AppViewEvents(GameFrameApp& app) : app_(app) {}

  // False when that view does not exist.
  bool SendViewEvent(AppView view, int32_t eventId, intptr_t param1, intptr_t param2);
  bool SendSideChildEvent(const char* child, int32_t eventId, intptr_t param1, intptr_t param2);
  void RefreshAdvertBar();
  void RefreshUserList();
  void ResetUserList();
  // The table view's answer, 0 without a table view.
  int SortRanking();

 private:
  GameFrameApp& app_;
};
