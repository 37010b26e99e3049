#include "mahjong/mj_notify_base.h"

#include <algorithm>
#include <cstring>

#include "engine/core/engine_log.h"
#include "mahjong/mj_app_base.h"
#include "mahjong/mj_game_info.h"
#include "mahjong/mj_requests.h"
#include "mahjong/mj_table_view.h"
#include "platform/byte_reader.h"
#include "platform/clock.h"

namespace {

// Offsets the dispatcher itself reads.
constexpr size_t kReadyChair = 12;
constexpr size_t kOfflineUser = 0;
constexpr size_t kLookOnUser = 0;
constexpr size_t kRevealCount = 8;
constexpr size_t kRevealTiles = 12;
constexpr size_t kRelayData = 20;

const std::vector<MjNotifyRule> kRules = {
    // code, minimum length, chair, second chair, second may be -1
    {MJ_NOTIFY_PLAYER_STARTED, 16, 12, -1, false},
    {MJ_NOTIFY_DISCARD, 88, 4, -1, false},
    {MJ_NOTIFY_TILE_DRAWN, 12, 0, -1, false},
    {MJ_NOTIFY_OPERATION_TIMEOUT, 0, -1, -1, false},
    {MJ_NOTIFY_PENG_ANNOUNCED, 16, 12, -1, false},
    {MJ_NOTIFY_PENG_DONE, 32, 12, 16, false},
    {MJ_NOTIFY_CHI_ANNOUNCED, 16, 12, -1, false},
    {MJ_NOTIFY_CHI_DONE, 32, 12, 16, false},
    {MJ_NOTIFY_GANG_ANNOUNCED, 32, 0, 4, true},
    {MJ_NOTIFY_GANG_DONE_A, 48, 12, 16, true},
    {MJ_NOTIFY_GANG_DONE_B, 48, 12, 16, true},
    {MJ_NOTIFY_GANG_DONE_C, 48, 12, 16, true},
    {MJ_NOTIFY_FLOWER_DONE, 28, 12, -1, false},
    {MJ_NOTIFY_RELAY, 20, -1, -1, false},
    {MJ_NOTIFY_PLAYER_OFFLINE, 4, -1, -1, false},
    {MJ_NOTIFY_LOOK_ON_REQUEST, 4, -1, -1, false},
    {MJ_NOTIFY_LOOK_ON_ANSWER, 24, 12, -1, false},
    {MJ_NOTIFY_HANDS_REVEALED, 12, 0, -1, false},
    {MJ_NOTIFY_BOARDS_REFRESH, 0, -1, -1, false},
};

int32_t WordAt(const uint8_t* body, size_t length, size_t offset) {
  plat::ByteReader r(body, length);
  r.Seek(offset);
  return r.I32();
}

void PutWord(std::vector<uint8_t>& b, size_t offset, int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) b[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The relay sub-ids whose first data word is a chair the table indexes.
bool RelayCarriesChair(int32_t subId) {
  return subId == MJ_RELAY_PLAYER_BACK || subId == MJ_RELAY_AUTO_PLAY_ON || subId == MJ_RELAY_AUTO_PLAY_OFF;
}

}  // namespace

const std::vector<MjNotifyRule>& MjNotifyRules() { return kRules; }

const MjNotifyRule* FindMjNotifyRule(int32_t code) {
  for (const MjNotifyRule& r : kRules)
    if (r.code == code) return &r;
  return nullptr;
}

bool MjNotifyBase::IsChair(int32_t chair) const {
  int count = mjApp_ ? mjApp_->GetChairCount() : kMjMaxChairs;
  if (count <= 0 || count > kMjMaxChairs) count = kMjMaxChairs;
  return chair >= 0 && chair < count;
}

bool MjNotifyBase::CheckBody(const MjNotifyRule& rule, const uint8_t* body, size_t length,
                             std::vector<uint8_t>& fixed) const {
  if ((length > 0 && !body) || length < rule.minLength) {
    WriteRunLog("MjNotifyBase: notification %d of %zu bytes is shorter than %u; dropped", rule.code, length,
                rule.minLength);
    return false;
  }
  if (rule.chairAt >= 0) {
    int32_t chair = WordAt(body, length, static_cast<size_t>(rule.chairAt));
    if (!IsChair(chair)) {
      WriteRunLog("MjNotifyBase: notification %d names chair %d at +%d; dropped", rule.code, chair, rule.chairAt);
      return false;
    }
  }
  if (rule.secondChairAt >= 0) {
    int32_t chair = WordAt(body, length, static_cast<size_t>(rule.secondChairAt));
    if (!IsChair(chair) && !(rule.secondMayBeNone && chair == -1)) {
      WriteRunLog("MjNotifyBase: notification %d names chair %d at +%d; dropped", rule.code, chair,
                  rule.secondChairAt);
      return false;
    }
  }
  switch (rule.code) {
    case MJ_NOTIFY_PLAYER_OFFLINE: {
      int32_t user = WordAt(body, length, kOfflineUser);
      if (!mjApp_ || mjApp_->GetUserChair(user) < 0) {
        WriteRunLog("MjNotifyBase: offline notice for user %d, who holds no seat; dropped", user);
        return false;
      }
      break;
    }
    case MJ_NOTIFY_HANDS_REVEALED: {
      int32_t count = WordAt(body, length, kRevealCount);
      int32_t most = static_cast<int32_t>(std::min<size_t>(kTileListSize, (length - kRevealTiles) / 4));
      int32_t clamped = std::clamp(count, 0, most);
      if (clamped != count) {
        WriteRunLog("MjNotifyBase: 229580 names %d tiles, holds %d; clamped", count, most);
        fixed.assign(body, body + length);
        PutWord(fixed, kRevealCount, clamped);
      }
      break;
    }
    case MJ_NOTIFY_RELAY: {
      MjRelayHeader h;
      if (!kMjRelayHeader.Read(body, length, h)) return false;
      int32_t held = static_cast<int32_t>(std::min<size_t>(length - kRelayData, INT32_MAX));
      int32_t clamped = std::clamp(h.length, 0, held);
      if (clamped != h.length) {
        WriteRunLog("MjNotifyBase: relay %d names %d data bytes, holds %d; clamped", h.subId, h.length, held);
        fixed.assign(body, body + length);
        PutWord(fixed, offsetof(MjRelayHeader, length), clamped);
      }
      if (RelayCarriesChair(h.subId)) {
        int32_t chair = clamped >= 4 ? WordAt(body, length, kRelayData) : -1;
        if (!IsChair(chair)) {
          WriteRunLog("MjNotifyBase: relay %d without a valid chair (%d); dropped", h.subId, chair);
          return false;
        }
      }
      break;
    }
    default:
      break;
  }
  return true;
}

int MjNotifyBase::Dispatch(int32_t code, const uint8_t* body, size_t length) {
  const MjNotifyRule* rule = FindMjNotifyRule(code);
  if (!rule) return ServerNotifySink::Dispatch(code, body, length);
  std::vector<uint8_t> fixed;
  if (!CheckBody(*rule, body, length, fixed)) return 0;
  if (!fixed.empty()) return Route(code, fixed.data(), fixed.size());
  return Route(code, body, length);
}

int MjNotifyBase::Route(int32_t code, const uint8_t* b, size_t n) {
  switch (code) {
    case MJ_NOTIFY_PLAYER_STARTED: return OnPlayerStarted(b, n);
    case MJ_NOTIFY_DISCARD: return OnDiscard(b, n);
    case MJ_NOTIFY_TILE_DRAWN: return OnTileDrawn(b, n);
    case MJ_NOTIFY_OPERATION_TIMEOUT: return OnOperationTimeout(b, n);
    case MJ_NOTIFY_PENG_ANNOUNCED: return OnPengAnnounced(b, n);
    case MJ_NOTIFY_PENG_DONE: return OnPengDone(b, n);
    case MJ_NOTIFY_CHI_ANNOUNCED: return OnChiAnnounced(b, n);
    case MJ_NOTIFY_CHI_DONE: return OnChiDone(b, n);
    case MJ_NOTIFY_GANG_ANNOUNCED: return OnGangAnnounced(b, n);
    case MJ_NOTIFY_GANG_DONE_A:
    case MJ_NOTIFY_GANG_DONE_B:
    case MJ_NOTIFY_GANG_DONE_C: return OnGangDone(code, b, n);
    case MJ_NOTIFY_FLOWER_DONE: return OnFlowerDone(b, n);
    case MJ_NOTIFY_RELAY: return OnRelay(b, n);
    case MJ_NOTIFY_PLAYER_OFFLINE: return OnPlayerOffline(b, n);
    case MJ_NOTIFY_LOOK_ON_REQUEST: {
      // Dropped while the player refuses such requests, or when the asking
      // user's record carries the extra value.
      if (!mjApp_ || mjApp_->IsNotifyBlocked()) return 0;
      if (mjApp_->GetUserExtra(WordAt(b, n, kLookOnUser)) != 0) return 0;
      return OnLookOnRequest(b, n);
    }
    case MJ_NOTIFY_LOOK_ON_ANSWER: return OnLookOnAnswer(b, n);
    case MJ_NOTIFY_HANDS_REVEALED: return OnHandsRevealed(b, n);
    case MJ_NOTIFY_BOARDS_REFRESH:
      // The boards stay as they are while a round is played.
      if (!mjApp_ || mjApp_->IsEntered()) return 0;
      return OnBoardsRefresh(b, n);
    default: return 0;
  }
}

void MjNotifyBase::RecordLast(int32_t code, const uint8_t* body, size_t length) {
  last_.code = code;
  last_.subId = code == MJ_NOTIFY_RELAY && body && length >= 12 ? WordAt(body, length, 8) : 0;
  last_.length = static_cast<int32_t>(std::min<size_t>(length, INT32_MAX));
  last_.tick = plat::TickCount();
}

int MjNotifyBase::OnPlayerValues(const uint8_t* b, size_t n) { return ServerNotifySink::OnPlayerValues(b, n); }

MjTableView* MjNotifyBase::Table() const { return mjApp_ ? MjTableViewOf(mjApp_->GetMainGameView()) : nullptr; }

int MjNotifyBase::OnPlayerStarted(const uint8_t* b, size_t n) {
  if (MjGameInfoBase* info = mjApp_ ? mjApp_->GetGameInfo() : nullptr) info->SetChairReady(b, n);
  MjTableView* t = Table();
  return t ? t->OnPlayerStarted(WordAt(b, n, kReadyChair)) : 0;
}

#define MJ_FORWARD(name)                                \
  int MjNotifyBase::name(const uint8_t* b, size_t n) { \
    MjTableView* t = Table();                           \
    return t ? t->name(b, n) : 0;                       \
  }
MJ_FORWARD(OnDiscard)
MJ_FORWARD(OnTileDrawn)
MJ_FORWARD(OnOperationTimeout)
MJ_FORWARD(OnPengAnnounced)
MJ_FORWARD(OnPengDone)
MJ_FORWARD(OnChiAnnounced)
MJ_FORWARD(OnChiDone)
MJ_FORWARD(OnGangAnnounced)
MJ_FORWARD(OnFlowerDone)
MJ_FORWARD(OnRelay)
MJ_FORWARD(OnLookOnRequest)
MJ_FORWARD(OnLookOnAnswer)
MJ_FORWARD(OnHandsRevealed)
MJ_FORWARD(OnBoardsRefresh)
#undef MJ_FORWARD

int MjNotifyBase::OnGangDone(int32_t code, const uint8_t* b, size_t n) {
  MjTableView* t = Table();
  return t ? t->OnGangDone(code, b, n) : 0;
}

int MjNotifyBase::OnPlayerOffline(const uint8_t* b, size_t n) {
  MjTableView* t = Table();
  return t ? t->OnPlayerOffline(WordAt(b, n, kOfflineUser)) : 0;
}
