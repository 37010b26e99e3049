/*
 * Turns raw notification bytes into a checked record and hands it to one virtual handler. Dispatch
 * looks the code up in the rule table, passes an unlisted code to ServerNotifySink and drops a
 * body below its minimum length. Route then reads the body where the code has one, applies the
 * checks that code needs and calls the handler only when they pass, so a handler can use the
 * checked chairs directly. The default handlers look the table view up again on each call and
 * return 0 when there is none; a dropped body also gives 0.
 */
#include "mahjong/mj_notify_base.h"

#include <algorithm>

#include "mahjong/mj_app_base.h"
#include "mahjong/mj_checks.h"
#include "mahjong/mj_game_info.h"
#include "mahjong/mj_requests.h"
#include "mahjong/mj_table_view.h"
#include "platform/byte_reader.h"

namespace lo = mj_layout;

namespace {

// A new code needs a row here and a case in Route. Without the row Dispatch gives it to the
// platform's sink; without the case Route's default answers 0. A minimum of 0 lets an empty body
// through, which suits the timeout and the boards refresh because Route reads nothing from them.
const std::vector<MjNotifyRule> kRules = {
    {MJ_NOTIFY_PLAYER_STARTED, lo::kPlayerReady.size},
    {MJ_NOTIFY_DISCARD, lo::kDiscardNotice.size},
    {MJ_NOTIFY_TILE_DRAWN, lo::kTileDrawn.size},
    {MJ_NOTIFY_OPERATION_TIMEOUT, 0},
    {MJ_NOTIFY_PENG_ANNOUNCED, lo::kClaimAnnounced.size},
    {MJ_NOTIFY_PENG_DONE, lo::kMeldDone.size},
    {MJ_NOTIFY_CHI_ANNOUNCED, lo::kClaimAnnounced.size},
    {MJ_NOTIFY_CHI_DONE, lo::kMeldDone.size},
    {MJ_NOTIFY_GANG_ANNOUNCED, lo::kGangAnnounced.size},
    {MJ_NOTIFY_GANG_DONE_A, lo::kGangDone.size},
    {MJ_NOTIFY_GANG_DONE_B, lo::kGangDone.size},
    {MJ_NOTIFY_GANG_DONE_C, lo::kGangDone.size},
    {MJ_NOTIFY_FLOWER_DONE, lo::kFlowerDone.size},
    // The header; its data follows.
    {MJ_NOTIFY_RELAY, lo::kRelayHeader.size},
    {MJ_NOTIFY_PLAYER_OFFLINE, lo::kUserNotice.size},
    {MJ_NOTIFY_LOOK_ON_REQUEST, lo::kUserNotice.size},
    {MJ_NOTIFY_LOOK_ON_ANSWER, lo::kLookOnAnswer.size},
    // The head; 4 bytes per tile follow.
    {MJ_NOTIFY_HANDS_REVEALED, lo::kHandsRevealed.size},
    {MJ_NOTIFY_BOARDS_REFRESH, 0},
};

}  // namespace

const std::vector<MjNotifyRule>& MjNotifyRules() { return kRules; }

// A linear search. The result points into kRules, which has static storage and is const, so a
// caller need not copy the rule.
const MjNotifyRule* FindMjNotifyRule(int32_t code) {
  for (const MjNotifyRule& r : kRules)
    if (r.code == code) return &r;
  return nullptr;
}

// The template's body is in this source file and not in the header, so a derived class elsewhere
// that calls it with a new record type would fail to link.
template <class R, class L>
bool MjNotifyBase::Read(int32_t code, const L& description, const uint8_t* body, size_t length, R& out) const {
  // The layout can refuse a body that met the minimum length, so its own result decides. After
  // false the caller must not use `out`.
  if (layout::Result r = description.Read(body, length, out); !r) {
    MjLogRecord(code, "dropped: %s", r.Reason().c_str());
    return false;
  }
  return true;
}

MjTableBounds MjNotifyBase::Bounds() const {
  MjTableView* t = Table();
  // Without an application or a table view the two constants stand in, so a record can still be
  // checked before the table exists.
  return MjTableBounds::Of(mjApp_ ? mjApp_->GetChairCount() : kMjMaxChairs, t ? t->GetTileCount() : kTileIdCount);
}

bool MjNotifyBase::ReadRelay(const uint8_t* body, size_t length, MjRelayNotice& out) const {
  if (!Read(MJ_NOTIFY_RELAY, lo::kRelayHeader, body, length, out.header)) return false;
  // The data follows the header; a length beyond the body is cut to what it holds.
  plat::ByteReader data(body, length);
  (void)data.Skip(lo::kRelayHeader.size);
  // The header's length is an int32_t, so the held size is capped at INT32_MAX before the cast. A
  // larger size could turn negative, and std::clamp needs its upper bound to be no less than 0.
  const int32_t held = static_cast<int32_t>(std::min<size_t>(data.Remaining(), INT32_MAX));
  // With 12 bytes held, a length of 20 becomes 12 and -1 becomes 0; a length of 8 stays, and the
  // last 4 bytes are ignored.
  const int32_t clamped = std::clamp(out.header.length, 0, held);
  if (clamped != out.header.length) {
    MjLogRecord(MJ_NOTIFY_RELAY, "relay %d names %d data bytes, holds %d; clamped", out.header.subId,
                out.header.length, held);
    // The header is corrected as well, so a handler that goes by header.length agrees with the
    // size of the data.
    out.header.length = clamped;
  }
  const std::string_view bytes = data.View(static_cast<size_t>(clamped));
  out.data.assign(bytes.begin(), bytes.end());
  // A relay that names a chair is read into its chair word here, once; the
  // table's handlers take the word.
  if (!RelayCarriesChair(out.header.subId)) return true;
  // The word is read from the cut data and not from the body, so bytes beyond the relay's stated
  // length cannot supply a chair.
  if (layout::Result r = lo::kRelayChairWord.Read(out.data, out.chairWord); !r) {
    MjLogRecord(MJ_NOTIFY_RELAY, "relay %d without a chair of the table: %s; dropped", out.header.subId,
                r.Reason().c_str());
    return false;
  }
  MjRecordCheck check(MJ_NOTIFY_RELAY, Bounds());
  check.Chair("relay chair", out.chairWord.chair);
  return check.Passed();
}

bool MjNotifyBase::ReadHandsRevealed(const uint8_t* body, size_t length, MjHandsRevealed& out) const {
  if (!Read(MJ_NOTIFY_HANDS_REVEALED, lo::kHandsRevealed, body, length, out)) return false;
  // A count beyond the body or the hand's 32 is cut to what both hold.
  const size_t held = (length - lo::kHandsRevealed.size) / lo::kRevealedTiles.stride;
  // Only whole tiles count: with 4-byte tile words, 10 bytes after the head hold 2 tiles. The
  // subtraction above cannot wrap, because Dispatch has already refused a body shorter than the
  // head.
  const int32_t most = static_cast<int32_t>(std::min<size_t>(kTileListSize, held));
  MjRecordCheck check(MJ_NOTIFY_HANDS_REVEALED, Bounds());
  // The count is cut before the tiles are read, since it sets how many words the read below is
  // asked for.
  out.count = check.Clamp("tile count", out.count, most);
  out.tiles.clear();
  if (!lo::kRevealedTiles.Read(body, length, out.count,
                               [&](int, const MjTileWord& w) { out.tiles.push_back(w.tile); }))
    return false;
  check.Chair("watched chair", out.chair);
  // One tile outside the set drops the whole hand, while the value for no tile is let through.
  for (TileId t : out.tiles) check.Tile("revealed tile", t, MJ_TILE_OR_NONE);
  return check.Passed();
}

int MjNotifyBase::Dispatch(int32_t code, const uint8_t* body, size_t length) {
  const MjNotifyRule* rule = FindMjNotifyRule(code);
  if (!rule) return ServerNotifySink::Dispatch(code, body, length);
  // A null body is accepted only with length 0, and then only for a code whose minimum is 0. Past
  // this point a layout has a real pointer to at least minLength bytes.
  if ((length > 0 && !body) || length < rule->minLength) {
    MjLogRecord(code, "%zu bytes, shorter than %zu; dropped", length, rule->minLength);
    return 0;
  }
  return Route(code, body, length);
}

int MjNotifyBase::Route(int32_t code, const uint8_t* b, size_t n) {
  // One set of bounds serves the fields of a record. ReadRelay and ReadHandsRevealed build their
  // own check.
  MjRecordCheck check(code, Bounds());
  switch (code) {
    case MJ_NOTIFY_PLAYER_STARTED: {
      MjPlayerReady r;
      if (!Read(code, lo::kPlayerReady, b, n, r)) return 0;
      check.Chair("chair", r.chair);
      return check.Passed() ? OnPlayerStarted(r) : 0;
    }
    case MJ_NOTIFY_DISCARD: {
      MjDiscardNotice r;
      if (!Read(code, lo::kDiscardNotice, b, n, r)) return 0;
      // A tile outside the set leaves the thrown tile's face hidden; the
      // discard, the turn and the claims still apply.
      check.Chair("discarder", r.chair);
      return check.Passed() ? OnDiscard(r) : 0;
    }
    case MJ_NOTIFY_TILE_DRAWN: {
      MjTileDrawnNotice r;
      if (!Read(code, lo::kTileDrawn, b, n, r)) return 0;
      check.Chair("drawer", r.chair);
      check.Tile("tile", r.tile, MJ_TILE_OR_HIDDEN);
      check.WallIndex("wall index", r.wallIndex);
      return check.Passed() ? OnTileDrawn(r) : 0;
    }
    case MJ_NOTIFY_OPERATION_TIMEOUT: return OnOperationTimeout();
    case MJ_NOTIFY_PENG_ANNOUNCED:
    case MJ_NOTIFY_CHI_ANNOUNCED: {
      MjClaimAnnounced r;
      if (!Read(code, lo::kClaimAnnounced, b, n, r)) return 0;
      check.Chair("claimer", r.chair);
      if (!check.Passed()) return 0;
      return code == MJ_NOTIFY_PENG_ANNOUNCED ? OnPengAnnounced(r) : OnChiAnnounced(r);
    }
    case MJ_NOTIFY_PENG_DONE:
    case MJ_NOTIFY_CHI_DONE: {
      MjMeldDone r;
      if (!Read(code, lo::kMeldDone, b, n, r)) return 0;
      check.Chair("claimer", r.chair);
      check.Chair("giver", r.giverChair);
      // The claimed tile must be a real one, while the claimer's own tiles below may come hidden.
      check.Tile("claimed tile", r.claimed);
      for (TileId t : r.own) check.Tile("own tile", t, MJ_TILE_OR_HIDDEN);
      if (!check.Passed()) return 0;
      return code == MJ_NOTIFY_PENG_DONE ? OnPengDone(r) : OnChiDone(r);
    }
    case MJ_NOTIFY_GANG_ANNOUNCED: {
      MjGangAnnounced r;
      if (!Read(code, lo::kGangAnnounced, b, n, r)) return 0;
      check.Chair("announcer", r.chair);
      check.Chair("giver", r.giverChair, true);
      return check.Passed() ? OnGangAnnounced(r) : 0;
    }
    case MJ_NOTIFY_GANG_DONE_A:
    case MJ_NOTIFY_GANG_DONE_B:
    case MJ_NOTIFY_GANG_DONE_C: {
      MjGangDone r;
      if (!Read(code, lo::kGangDone, b, n, r)) return 0;
      check.Chair("ganger", r.chair);
      check.Chair("giver", r.giverChair, true);
      check.Tile("replacement", r.replacement, MJ_TILE_OR_HIDDEN);
      check.WallIndex("replacement wall index", r.replacementWallIndex);
      return check.Passed() ? OnGangDone(code, r) : 0;
    }
    case MJ_NOTIFY_FLOWER_DONE: {
      MjFlowerDone r;
      if (!Read(code, lo::kFlowerDone, b, n, r)) return 0;
      check.Chair("chair", r.chair);
      // The flower must be a real tile; only its replacement may be hidden or absent.
      check.Tile("flower", r.flower);
      // -1: no replacement, and then no wall index.
      if (check.Tile("replacement", r.replacement, MJ_TILE_OR_HIDDEN | MJ_TILE_OR_NONE) && r.replacement != kNoTile)
        check.WallIndex("replacement wall index", r.replacementWallIndex);
      return check.Passed() ? OnFlowerDone(r) : 0;
    }
    case MJ_NOTIFY_RELAY: {
      MjRelayNotice r;
      return ReadRelay(b, n, r) ? OnRelay(r) : 0;
    }
    case MJ_NOTIFY_PLAYER_OFFLINE: {
      MjUserNotice r;
      if (!Read(code, lo::kUserNotice, b, n, r)) return 0;
      // This record names a user and not a chair, so a seat lookup takes the place of the chair
      // check; a negative chair means no seat.
      if (!mjApp_ || mjApp_->GetUserChair(r.userId) < 0) {
        MjLogRecord(code, "user %d holds no seat; dropped", r.userId);
        return 0;
      }
      return OnPlayerOffline(r);
    }
    case MJ_NOTIFY_LOOK_ON_REQUEST: {
      MjUserNotice r;
      if (!Read(code, lo::kUserNotice, b, n, r)) return 0;
      // Dropped while the player refuses such requests, or when the asking
      // user's record carries the extra value.
      if (!mjApp_ || mjApp_->IsNotifyBlocked()) return 0;
      if (mjApp_->GetUserExtra(r.userId) != 0) return 0;
      return OnLookOnRequest(r);
    }
    case MJ_NOTIFY_LOOK_ON_ANSWER: {
      MjLookOnAnswer r;
      if (!Read(code, lo::kLookOnAnswer, b, n, r)) return 0;
      check.Chair("watched chair", r.watchedChair);
      return check.Passed() ? OnLookOnAnswer(r) : 0;
    }
    case MJ_NOTIFY_HANDS_REVEALED: {
      MjHandsRevealed r;
      return ReadHandsRevealed(b, n, r) ? OnHandsRevealed(r) : 0;
    }
    case MJ_NOTIFY_BOARDS_REFRESH:
      // The boards stay as they are while a round is played.
      if (!mjApp_ || mjApp_->IsEntered()) return 0;
      return OnBoardsRefresh();
    default: return 0;
  }
}

void MjNotifyBase::RecordLast(int32_t code, const uint8_t* body, size_t length, uint32_t tick) {
  MjRelayHeader relay;
  last_.code = code;
  // This reads the raw body without relying on Dispatch's checks. A relay too short for its sub-id
  // is still recorded, with 0, the same value that the other codes get.
  last_.subId = code == MJ_NOTIFY_RELAY && lo::kRelaySubId.Read(body, length, relay) ? relay.subId : 0;
  last_.length = static_cast<int32_t>(std::min<size_t>(length, INT32_MAX));
  last_.tick = tick;
}

int MjNotifyBase::OnPlayerValues(const uint8_t* b, size_t n) { return ServerNotifySink::OnPlayerValues(b, n); }

// Looked up on each call and not stored, so a view replaced between two notices leaves no stale
// pointer here. Callers must test for null.
MjTableView* MjNotifyBase::Table() const { return mjApp_ ? MjTableViewOf(mjApp_->GetMainGameView()) : nullptr; }

int MjNotifyBase::OnPlayerStarted(const MjPlayerReady& n) {
  // The game information is updated first, so the view's handler already finds the chair ready. It
  // is updated even when there is no table view.
  if (MjGameInfoBase* info = mjApp_ ? mjApp_->GetGameInfo() : nullptr) info->SetChairReady(n);
  MjTableView* t = Table();
  return t ? t->OnPlayerStarted(n.chair) : 0;
}

// Defines a forwarder for each handler that has the same name on the table view and takes the
// whole record. Handlers that pass something else are written out by hand.
#define MJ_FORWARD(name, Record)                 \
  int MjNotifyBase::name(const Record& n) {     \
    MjTableView* t = Table();                    \
    return t ? t->name(n) : 0;                   \
  }
MJ_FORWARD(OnDiscard, MjDiscardNotice)
MJ_FORWARD(OnTileDrawn, MjTileDrawnNotice)
MJ_FORWARD(OnPengAnnounced, MjClaimAnnounced)
MJ_FORWARD(OnPengDone, MjMeldDone)
MJ_FORWARD(OnChiAnnounced, MjClaimAnnounced)
MJ_FORWARD(OnChiDone, MjMeldDone)
MJ_FORWARD(OnGangAnnounced, MjGangAnnounced)
MJ_FORWARD(OnFlowerDone, MjFlowerDone)
MJ_FORWARD(OnRelay, MjRelayNotice)
MJ_FORWARD(OnLookOnAnswer, MjLookOnAnswer)
MJ_FORWARD(OnHandsRevealed, MjHandsRevealed)
#undef MJ_FORWARD

int MjNotifyBase::OnOperationTimeout() {
  MjTableView* t = Table();
  return t ? t->OnOperationTimeout() : 0;
}

// Three gang codes share this record, so the code goes along to tell the view which gang was made.
int MjNotifyBase::OnGangDone(int32_t code, const MjGangDone& n) {
  MjTableView* t = Table();
  return t ? t->OnGangDone(code, n) : 0;
}

// Only the user id goes on; Route has already made sure that this user holds a seat.
int MjNotifyBase::OnPlayerOffline(const MjUserNotice& n) {
  MjTableView* t = Table();
  return t ? t->OnPlayerOffline(n.userId) : 0;
}

int MjNotifyBase::OnLookOnRequest(const MjUserNotice& n) {
  MjTableView* t = Table();
  return t ? t->OnLookOnRequest(n.userId) : 0;
}

int MjNotifyBase::OnBoardsRefresh() {
  MjTableView* t = Table();
  return t ? t->OnBoardsRefresh() : 0;
}
