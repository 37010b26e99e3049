// What the application tells its views: events, the side bars' refreshes
// and the sorted ranking.
#include "frame/app_view_events.h"

#include "frame/game_frame_app.h"
#include "frame/main_game_view.h"

// OnEvent is called directly with the target's own id in the event. Its answer is dropped, so true
// means only that the view existed, not that it handled the event.
bool AppViewEvents::SendViewEvent(AppView view, int32_t eventId, intptr_t param1, intptr_t param2) {
  GameObject* target = nullptr;
  switch (view) {
    case AppView::kRoot: target = app_.GetRootView(); break;
    case AppView::kSide: target = app_.GetSubSystemView(); break;
    case AppView::kTable: target = app_.GetMainGameView(); break;
  }
  if (!target) return false;
  (void)target->OnEvent(MakeEvent(target->GetId(), eventId, param1, param2));
  return true;
}

// The bar is looked up by name on each call, so no pointer to it is kept between calls. A missing
// side view and a missing bar both give false.
bool AppViewEvents::SendSideChildEvent(const char* child, int32_t eventId, intptr_t param1, intptr_t param2) {
  RectScene* side = app_.GetSubSystemView();
  GameObject* target = side ? side->FindObjectByName(child) : nullptr;
  if (!target) return false;
  (void)target->OnEvent(MakeEvent(target->GetId(), eventId, param1, param2));
  return true;
}

void AppViewEvents::RefreshAdvertBar() { (void)SendSideChildEvent("AdvertBar", FE_ADVERT_REFRESH, 0, 0); }
void AppViewEvents::RefreshUserList() { (void)SendSideChildEvent("UserListBar", FE_USERLIST_REFRESH, 0, 0); }
void AppViewEvents::ResetUserList() { (void)SendSideChildEvent("UserListBar", FE_USERLIST_RESET, 0, 0); }

// The sort comes first because FE_RANKING_SORTED carries no data. The side view hears before the
// table view, and its answer is dropped; without a table view the sort still stands.
int AppViewEvents::SortRanking() {
  app_.match_.SortRanking(app_.GetUserId());
  if (RectScene* side = app_.GetSubSystemView()) (void)side->OnEvent(MakeEvent(side->GetId(), FE_RANKING_SORTED));
  MainGameView* table = app_.GetMainGameView();
  if (!table) return 0;
  return table->OnEvent(MakeEvent(table->GetId(), FE_RANKING_SORTED));
}
