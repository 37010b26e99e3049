// The table view's notification handlers: what each notification of the
// mahjong dispatcher changes on the table.
#include "mahjong/mj_table_notices.h"

#include <cstdio>

#include "engine/core/engine_log.h"
#include "engine/widgets/markup_escape.h"
#include "frame/game_frame_view.h"
#include "frame/request_boards.h"
#include "mahjong/mj_app_base.h"
#include "mahjong/mj_game_base.h"
#include "mahjong/mj_scene_base.h"
#include "net/player_records.h"

namespace {

// The look-on lines' colour.
constexpr int kLookOnColour = 2906200;
// The request board stands above the table's own boards.
constexpr double kRequestBoardDepth = 90000;

}  // namespace

// ---- the handlers the table does not act on yet ------------------------------------

int MjGameBase::OnPlayerStarted(int) { return 1; }
int MjGameBase::OnDiscard(const MjDiscardNotice&) { return 1; }
int MjGameBase::OnTileDrawn(const MjTileDrawnNotice&) { return 1; }
int MjGameBase::OnOperationTimeout() { return 1; }
int MjGameBase::OnPengAnnounced(const MjClaimAnnounced&) { return 1; }
int MjGameBase::OnPengDone(const MjMeldDone&) { return 1; }
int MjGameBase::OnChiAnnounced(const MjClaimAnnounced&) { return 1; }
int MjGameBase::OnChiDone(const MjMeldDone&) { return 1; }
int MjGameBase::OnGangAnnounced(const MjGangAnnounced&) { return 1; }
int MjGameBase::OnGangDone(int32_t, const MjGangDone&) { return 1; }
int MjGameBase::OnFlowerDone(const MjFlowerDone&) { return 1; }
int MjGameBase::OnRelay(const MjRelayNotice&) { return 1; }
int MjGameBase::OnPlayerOffline(int32_t) { return 1; }
int MjGameBase::OnHandsRevealed(const MjHandsRevealed&) { return 1; }
int MjGameBase::OnBoardsRefresh() { return 1; }

// ---- look-on requests --------------------------------------------------------------

int MjGameBase::OnLookOnRequest(int32_t spectator) { return notices_.OpenLookOnRequest(spectator) ? 1 : 0; }

int MjGameBase::OnLookOnAnswer(const MjLookOnAnswer& answer) {
  const int32_t watchedChair = answer.watchedChair;
  const int32_t spectator = answer.spectator;
  const bool allowed = answer.allowed != 0;
  notices_.WriteLookOnAnswer(answer.watchedUser, spectator, allowed);
  // The spectator who was refused no longer sees the watched hand.
  const bool ownAnswer = IsSpectator() && table_.app && watchedChair == table_.app->GetChairNo() &&
                         spectator == table_.app->GetUserId();
  if (ownAnswer && !allowed && rows_.IsRowFaceKnown(kMjOwnView)) {
    rows_.HideRowFaces(kMjOwnView);
    rows_.PlaceHandRow(kMjOwnView);
    PlaySound("SndTanPai", 1, nullptr);
  }
  return 1;
}

bool MjTableNotices::OpenLookOnRequest(int32_t spectator) {
  MjAppBase* app = table_.app;
  const PLAYER_RECORD* r = app ? app->FindUserRecord(spectator) : nullptr;
  if (!r) {
    WriteRunLog("MjGameBase: a look-on request from user %d, who is not at the table; ignored", spectator);
    return false;
  }
  GameFrameView* frame = GetFrameView();
  const std::string avatar = frame ? frame->GetCharacterImage(r->characterId, 1) : std::string();
  const EventRecord allow = MakeEvent(view_.GetId(), MJ_FE_LOOK_ON_ANSWERED, spectator, 1);
  const EventRecord refuse = MakeEvent(view_.GetId(), MJ_FE_LOOK_ON_ANSWERED, spectator, 0);
  auto* box = OpenBoard<ViewCardsRequestBox>(view_);
  if (!box) return false;
  box->Setup(r->Nickname(), avatar.empty() ? nullptr : avatar.c_str(), &allow, &refuse);
  box->SetDraggable(1);
  box->SetDepth(kRequestBoardDepth);
  box->Invalidate();
  view_.PlaySound("SndHi", 1, nullptr);
  if (auto* scene = dynamic_cast<MjSceneBase*>(frame)) scene->ShowRequestBoard(box);
  return true;
}

void MjTableNotices::WriteLookOnAnswer(int32_t watched, int32_t spectator, bool allowed) {
  MjAppBase* app = table_.app;
  if (!app) return;
  char line[256];
  std::snprintf(line, sizeof line, " <c=%d>%s%s%s看牌 \r\n", kLookOnColour,
                EscapeMarkup(app->GetUserName(watched)).c_str(), allowed ? "允许" : "禁止",
                EscapeMarkup(app->GetUserName(spectator)).c_str());
  app->AppendChatLine(line);
}
