/*
 * Keeps a history of the events that two minimal views receive, and wires those views into a
 * scene. Both OnEvent methods go through Record, which asks PayloadOfEvent how to read the first
 * parameter and copies what it points to, so the history does not depend on the sender's memory.
 * When the table view's scene starts in viewer mode, it opens the replay and can press play by
 * itself.
 */
#include "game/recording_views.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/core/engine_log.h"
#include "engine/core/event_record.h"
#include "engine/media/resource_module.h"
#include "frame/replay_app_host.h"
#include "frame/replay_player.h"
#include "game/game_app.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/text.h"

EventPayload PayloadOfEvent(int32_t eventId) {
  switch (eventId) {
    case 80000057:  // a chat line
    case 80000072:  // the game notice
    case 80000060:  // the advert text (the side view takes the copy over)
      return EventPayload::kText;
    case 80000058: case 80000059: case 80000061: case 80000063: case 80000064: case 80000065:
    case 80000066: case 80000067: case 80000068: case 80000069: case 80000070: case 80000071:
      return EventPayload::kBody;
    // Record treats param1 of these events as a plain number; an id belongs in the cases above
    // only if its param1 is a pointer.
    default:
      return EventPayload::kNone;
  }
}

namespace {

RecordedEvent Record(const EventRecord& r, const char* who) {
  RecordedEvent e{r.messageId, r.param1, r.param2, {}};
  switch (PayloadOfEvent(r.messageId)) {
    case EventPayload::kText:
      if (r.param1) e.copy = reinterpret_cast<const char*>(r.param1);
      break;
    case EventPayload::kBody:
      // The length is tested before the cast, since -1 as size_t would ask for a huge copy.
      if (r.param1 && r.param2 > 0) e.copy.assign(reinterpret_cast<const char*>(r.param1), static_cast<size_t>(r.param2));
      break;
    case EventPayload::kNone:
      break;
  }
  // The receiver of this event owns the text and frees it, after the copy above is made. The
  // recorded param1 still holds the old address and must not be read through.
  if (r.messageId == 80000060) delete[] reinterpret_cast<char*>(r.param1);
  WriteDailyLog("%s event %d (%zu bytes)", who, r.messageId, e.copy.size());
  return e;
}

}  // namespace

RecordingSideView::RecordingSideView() { SetName("SubSystem"); }

int RecordingSideView::OnEvent(const EventRecord& record) {
  events_.push_back(Record(record, "SubSystem"));
  return answer_;
}

RecordingTableView::RecordingTableView(RootViewHost* host) : MainGameView(host) { SetName("MainGame"); }

int RecordingTableView::OnEvent(const EventRecord& record) {
  events_.push_back(Record(record, "MainGame"));
  return 1;
}

void RecordingTableView::OnSceneStart() {
  ++sceneStarts_;
  WriteDailyLog("MainGame scene start");
  // The viewer: the replay named on the command line plays in this view.
  auto* app = dynamic_cast<CGameApp*>(GameFrameApp::Current());
  if (!app || !app->IsViewerMode() || app->ReplayFile().empty()) return;
  if (!OpenReplayInViewer(*this, app->ReplayFile())) return;
  WriteDailyLog("MainGame: the replay %s is open", app->ReplayFile().c_str());
  // [Test] ReplayAutoPlay=1 presses the play button at once (unattended runs).
  auto* player = static_cast<ReplayPlayer*>(GetReplayPlayer());
  if (player && plat::GetPrivateProfileInt("Test", "ReplayAutoPlay", 0, app->GetGameIniPath()) != 0)
    player->OnEvent(MakeEvent(player->GetId(), replay_events::kPlay));
}

void MinimalGameScene::CreateExtraParts() {
  // The packs of the program folder's "skins" folder, in name order.
  const int opened = OpenSkinPacks();
  WriteDailyLog("MinimalGameScene: %d skin packs opened", opened);
}

void MinimalGameScene::CreateGameParts() {
  table_ = new RecordingTableView(GetHost());
  side_ = new RecordingSideView();
  AttachMainGame(table_);
  AttachSubSystem(side_);
}
