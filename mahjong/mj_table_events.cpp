// The table view's clock tick with its default action, and the look-on
// requests of spectators: the request board the watched player answers,
// the answer sent to the server and shown at once, and the answer as the
// spectators hear it.
#include <cstdio>
#include <cstring>

#include "engine/core/engine_log.h"
#include "engine/widgets/markup_escape.h"
#include "frame/game_frame_app.h"
#include "frame/request_boards.h"
#include "mahjong/mj_frame_app.h"
#include "mahjong/mj_game_base.h"
#include "mahjong/mj_game_info.h"
#include "mahjong/mj_scene_base.h"
#include "net/player_records.h"
#include "platform/byte_reader.h"

namespace {

constexpr int32_t kOwnView = 3;
constexpr int32_t kOwnTurnPosition = 6;
// The own clock at 0: the waiting relay goes out on the 3rd, 13th, 23rd ... tick.
constexpr int32_t kWaitRelayEvery = 10;
constexpr int32_t kWaitRelayAt = 3;
// The look-on lines' colour.
constexpr int kLookOnColour = 2906200;
// The request board stands above the table's own boards.
constexpr double kRequestBoardDepth = 90000;

int32_t WordAt(const uint8_t* body, size_t length, size_t offset) {
  plat::ByteReader r(body, length);
  r.Seek(offset);
  return r.I32();
}

}  // namespace

// ---- the clock ---------------------------------------------------------------------

void MjGameBase::CountDownClock() { SetClockValue(GetClockValue() - 1); }

void MjGameBase::OnClockTick() {
  const int32_t value = GetClockValue();
  if (value > 0) {
    zeroTicks_ = 0;
    CountDownClock();
    if (autoPlay_ && !IsSpectator()) AutoPlayStep();
    return;
  }
  if (value < 0) return;
  if (zeroTicks_ == 0) OnClockExpired();
  ++zeroTicks_;
  if (zeroTicks_ % kWaitRelayEvery == kWaitRelayAt) SendRelay(MJ_RELAY_CLOCK_TICK, 0, nullptr, 0);
}

void MjGameBase::OnClockExpired() {
  if (IsSpectator()) return;
  // The repeat of a claim the server holds, the default discard and the
  // draw come with the player operations; what is undone here needs none.
  EnableClaimButtons(0);
  // A chi the player was still choosing is given up.
  if (!claimPending_ && turn_.pendingClaim == MJ_OPTION_CHI) UnlockAllTiles();
  // So is a concealed gang being chosen on the own turn.
  if (GetTurnPointer() == kOwnTurnPosition && turn_.pendingClaim == MJ_OPTION_GANG && !claimPending_) {
    turn_.pendingClaim = MJ_OPTION_NONE;
    UnlockAllTiles();
    PlaceHandRow(kOwnView);
  }
}

// ---- look-on requests --------------------------------------------------------------

int MjGameBase::OnLookOnRequest(const uint8_t* body, size_t length) {
  const int32_t spectator = WordAt(body, length, 0);
  const PLAYER_RECORD* r = platform_ ? platform_->FindUserRecord(spectator) : nullptr;
  if (!r) {
    WriteRunLog("MjGameBase: a look-on request from user %d, who is not at the table; ignored", spectator);
    return 0;
  }
  GameFrameView* frame = GetFrameView();
  const std::string avatar = frame ? frame->GetCharacterImage(r->characterId, 1) : std::string();
  const EventRecord allow = MakeEvent(GetId(), MJ_FE_LOOK_ON_ANSWERED, spectator, 1);
  const EventRecord refuse = MakeEvent(GetId(), MJ_FE_LOOK_ON_ANSWERED, spectator, 0);
  auto* box = OpenBoard<ViewCardsRequestBox>(*this);
  if (!box) return 0;
  box->Setup(r->Nickname(), avatar.empty() ? nullptr : avatar.c_str(), &allow, &refuse);
  box->SetDraggable(1);
  box->SetDepth(kRequestBoardDepth);
  box->Invalidate();
  PlaySound("SndHi", 1, nullptr);
  if (auto* scene = dynamic_cast<MjSceneBase*>(frame)) scene->ShowRequestBoard(box);
  return 1;
}

void MjGameBase::AllowLookOn(int32_t spectator, int32_t allowed) {
  if (MjConnection* c = GetConnection()) c->SetLookOnAllowed(spectator, allowed);
  // The answer applies here at once, laid out as the server's 229570.
  MjRequestFields f;
  if (platform_) {
    f.userId = platform_->GetUserId();
    f.roomId = platform_->GetRoomId();
    f.tableNo = platform_->GetTableNo();
    f.chairNo = platform_->GetChairNo();
  }
  f.spectator = spectator;
  f.allowed = allowed;
  const std::vector<uint8_t> answer = mj_request_layout::kLookOnAllowed.Write(f);
  OnLookOnAnswer(answer.data(), answer.size());
}

int MjGameBase::OnLookOnAnswer(const uint8_t* body, size_t length) {
  const int32_t watched = WordAt(body, length, 0);
  const int32_t watchedChair = WordAt(body, length, 12);
  const int32_t spectator = WordAt(body, length, 16);
  const bool allowed = WordAt(body, length, 20) != 0;
  if (platform_) {
    char line[256];
    std::snprintf(line, sizeof line, " <c=%d>%s%s%s看牌 \r\n", kLookOnColour,
                  EscapeMarkup(platform_->GetUserName(watched)).c_str(), allowed ? "允许" : "禁止",
                  EscapeMarkup(platform_->GetUserName(spectator)).c_str());
    platform_->AppendChatLine(line);
  }
  // The spectator who was refused no longer sees the watched hand.
  const bool ownAnswer = IsSpectator() && app_ && watchedChair == app_->GetChairNo() &&
                         spectator == app_->GetUserId();
  if (ownAnswer && !allowed && IsRowFaceKnown(kOwnView)) {
    HideRowFaces(kOwnView);
    PlaceHandRow(kOwnView);
    PlaySound("SndTanPai", 1, nullptr);
  }
  return 1;
}

void MjGameBase::HideRowFaces(int32_t view) {
  if (!ValidView(view)) return;
  for (MjTile* t : hands_[static_cast<size_t>(view)])
    if (t && t->concealed) {
      t->tileId = kHiddenTile;
      t->faceUp = 0;
    }
}
