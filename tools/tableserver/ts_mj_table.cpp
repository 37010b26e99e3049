/*
 * Plays the server's side of a four-seat mahjong table, one seat driven by the player's requests
 * and the others by robots. Time comes in through Tick and the player's acts through OnRequest;
 * both append notices to a TableOutput. StartRound deals, then turns, discards, claim windows and
 * draws follow one another until EndRound leaves the table idle. phase_, current_ and dueAt_ hold
 * who must act and by when, while windowFrom_ and windowTile_ name the tile open to claims.
 * Resolve settles each window; a claim the player wins is carried out by the player's own request.
 */
#include "tools/tableserver/ts_mj_table.h"

#include <algorithm>

#include "tools/tableserver/ts_game_bodies.h"
#include "tools/tableserver/ts_mj_bodies.h"

namespace tsv {
namespace {

// The ready request and the notice that a chair pressed start; the
// request's head: the user id at 0, the chair at 12.
constexpr int32_t kReadyCode = 201160;
constexpr size_t kReadyHeadSize = 16, kReadyChairAt = 12;
// Notifications of the table.
constexpr int32_t kNoteDiscard = 222170;
constexpr int32_t kNoteDrawn = 229160;
constexpr int32_t kNoteTimeout = 229165;
constexpr int32_t kNotePengAnnounced = 229170;
constexpr int32_t kNoteChiAnnounced = 229175;
constexpr int32_t kNoteGangAnnounced = 229180;
constexpr int32_t kNotePeng = 229185;
constexpr int32_t kNoteChi = 229190;
constexpr int32_t kNoteGang = 229195;
constexpr int32_t kNoteConcealedGang = 229197;
constexpr int32_t kNoteAddedGang = 229199;
constexpr int32_t kNoteFlower = 229210;
constexpr int32_t kNoteRelay = 229500;
// A tile another seat's client may not see.
constexpr TileId kHidden = 200;
// Gang kinds of the announcement: on a discard, added to an exposed peng.
constexpr int32_t kGangOnDiscard = 1;
constexpr int32_t kGangAdded = 2;
// Hu kinds of the request: on a discard, self-drawn, robbing a gang.
constexpr int32_t kHuOnDiscard = 1, kHuSelfDrawn = 2, kHuRobbing = 4;
// The draw-like replies are 32 bytes (+4 tile, +8 wall index, +12 flags),
// the gang announcement's 48.
constexpr size_t kDrawReplySize = 32;
constexpr size_t kGangAnnounceReplySize = 48;
// The deal: three rounds of four tiles, one more each, the banker's 14th.
constexpr int kDealRounds = 3, kDealBlock = 4;
// The clock's seconds the round start asks for.
constexpr int32_t kThrowWait = 15, kClaimWait = 8, kEntrustWait = 10;
// Short waits for sessions nobody watches: the client's clock then runs
// out at its second tick, where its default action or auto-play plays.
constexpr int32_t kQuickThrowWait = 1, kQuickClaimWait = 1, kQuickEntrustWait = 1;
// The client rolls the dice and deals before the banker's first act.
constexpr int64_t kDealMs = 6000;
// How long past the client's clock the server waits before its time-out.
// Quick: the client's own clock acts first (by its second tick, within
// two seconds of the wait's start); the server's time-out is the fallback.
constexpr int64_t kGraceMs = 1500, kQuickGraceMs = 1200;
// The client lays out the table it entered before the first round starts
// by itself.
constexpr int64_t kFirstStartMs = 1000;

// Neither the result of MjNotice nor its reason is passed on, so callers must use a notice name
// and field names exactly as the table in ts_mj_bodies.h spells them.
Notice Fields(const std::string& name, const MjFields& f) {
  Notice n;
  std::string why;
  MjNotice(name, f, &n, &why);
  return n;
}

}  // namespace

MjTable::MjTable(TableConfig config) : config_(std::move(config)), random_(config_.seed) {
  // A positive wait of the configuration wins over the quick mode, and that over the normal wait:
  // with throwWait 0 the player gets 1 second in quick mode and 15 otherwise.
  throwWait_ = config_.throwWait > 0 ? config_.throwWait : config_.quick ? kQuickThrowWait : kThrowWait;
  claimWait_ = config_.claimWait > 0 ? config_.claimWait : config_.quick ? kQuickClaimWait : kClaimWait;
  entrustWait_ = config_.entrustWait > 0 ? config_.entrustWait : config_.quick ? kQuickEntrustWait : kEntrustWait;
  for (Seat& s : seats_) s.silver = config_.startSilver;
  // The mask keeps the chair in 0..3, so it can index the four seats; a configured 5 becomes 1.
  banker_ = config_.firstBanker & 3;
}

void MjTable::SeatPlayer(int32_t chair, int32_t userId) {
  player_ = chair & 3;
  userId_ = userId;
}

// Sent by EndRound once the table is idle. StartRound waits for no robot, so these notices only
// show the client that the other seats are ready; the player's own ready request starts the round.
std::vector<Notice> MjTable::RobotsReady() const {
  std::vector<Notice> out;
  for (int32_t c = 0; c < 4; ++c)
    if (IsRobot(c)) out.push_back(ChairNotice(kReadyCode, c));
  return out;
}

// Arms the start that Tick carries out, and only before the first round. Zero in firstStartAt_
// means not armed; StartRound puts it back to zero, so a ready request that comes earlier cancels
// it.
void MjTable::PlayerEntered(int64_t now) {
  if (config_.startFirst && round_ == 0 && phase_ == Phase::kIdle) firstStartAt_ = now + GameMs(kFirstStartMs);
}

// Hands over the kept refusals, oldest first, and empties the list, so each is reported once. The
// count in refused_ stays.
std::vector<std::string> MjTable::TakeRefusals() {
  std::vector<std::string> out(refusals_.begin(), refusals_.end());
  refusals_.clear();
  return out;
}

int64_t MjTable::Grace() const { return config_.quick ? kQuickGraceMs : kGraceMs; }

// Shortens the table's own delays by the clock rate: the 6000 ms of the deal become 1500 at rate
// 4. The max keeps a rate of 0 from dividing by zero. The waits told to the client in seconds are
// not scaled by it.
int64_t MjTable::GameMs(int64_t ms) const { return ms / std::max(config_.clockRate, 1); }

int64_t MjTable::RobotDelay() { return GameMs(RobotDelayMs(config_.quick, random_)); }

// Draw-like requests are refused with the no-tile code and a discard with its own code, so the
// answer fits the request that the client is waiting on.
int32_t MjTable::RefusalCode(int32_t requestId) {
  switch (requestId) {
    case kReqThrow: return kCodeThrowRefused;
    case kReqCatch:
    case kReqFlower: return kCodeNoTile;
    default: return kCodeRefused;
  }
}

// In a claim window the player is expected to act only while undecided. Once it has passed or
// claimed, the table waits for other seats or for the repeat of a granted claim, and this says
// nothing is expected.
MjTable::Expecting MjTable::PlayerExpected() const {
  switch (phase_) {
    case Phase::kTurn: return current_ == player_ ? Expecting::kTurn : Expecting::kNothing;
    case Phase::kDraw: return current_ == player_ ? Expecting::kDraw : Expecting::kNothing;
    case Phase::kClaims:
    case Phase::kRobGang:
      return seats_[Index(player_)].decision == Decision::kUndecided ? Expecting::kClaim : Expecting::kNothing;
    default: return Expecting::kNothing;
  }
}

// Returns true because a refusal is still an answer: OnRequest can return it directly, where false
// would mean the request is not the table's. The oldest text is dropped past kKeptRefusals, but
// refused_ goes on counting.
bool MjTable::Refuse(const std::string& name, const std::string& why, int32_t code, Answer* out) {
  ++refused_;
  refusals_.push_back(name + ": " + why);
  if (refusals_.size() > kKeptRefusals) refusals_.pop_front();
  out->code = code;
  out->body.clear();
  return true;
}

// ---- bodies -----------------------------------------------------------------------

Notice MjTable::ChairNotice(int32_t code, int32_t chair) const {
  // Any code besides the first two falls through to the chi announcement, so a new kind of chair
  // notice needs its own case here.
  const char* name = code == kReadyCode          ? "ready"
                     : code == kNotePengAnnounced ? "peng-announced"
                                                  : "chi-announced";
  return Fields(name, {{"chair", chair}});
}

// Carries the claim flags of all four seats, so OpenClaims must have filled them for this tile
// before calling it; otherwise the client would offer buttons from an earlier window.
Notice MjTable::DiscardNotice(int32_t chair, TileId tile) const {
  MjFields f{{"chair", chair}, {"tile", tile}};
  for (int c = 0; c < 4; ++c) f["flags" + std::to_string(c)] = seats_[static_cast<size_t>(c)].flags;
  return Fields("discard", f);
}

// The client learns that a robot drew and where the wall stands, but gets the hidden tile 200 in
// place of the real one.
Notice MjTable::DrawnNotice(int32_t chair, const WallDraw& d) const {
  return Fields("drawn", {{"chair", chair}, {"tile", IsRobot(chair) ? kHidden : d.tile}, {"wall", d.index}});
}

// Words not set here stay zero. The flags at +12 come from SelfDrawFlags, so the tile must already
// be in the hand when the caller works them out.
Bytes MjTable::DrawReply(const WallDraw& d, int32_t flags) const {
  Bytes b(kDrawReplySize, '\0');
  SetWordAt(b, 4, static_cast<uint32_t>(d.tile));
  SetWordAt(b, 8, static_cast<uint32_t>(d.index));
  SetWordAt(b, 12, static_cast<uint32_t>(flags));
  return b;
}

// The own tiles are padded with kNoTile up to three, since a peng or chi holds two and a gang
// three. The replacement is null for a peng or chi, which draw nothing, and is hidden when a robot
// drew it.
Notice MjTable::MeldNotice(int32_t code, int32_t chair, const Meld& m, const WallDraw* replacement) const {
  const char* name = code == kNotePeng            ? "peng"
                     : code == kNoteChi           ? "chi"
                     : code == kNoteGang          ? "gang"
                     : code == kNoteConcealedGang ? "angang"
                                                  : "added-gang";
  MjFields f{{"chair", chair}, {"giver", m.giver}, {"tile", m.claimed}};
  for (size_t i = 0; i < 3; ++i) f["own" + std::to_string(i)] = i < m.own.size() ? m.own[i] : kNoTile;
  if (replacement) {
    f["replacement"] = IsRobot(chair) ? kHidden : replacement->tile;
    f["wall"] = replacement->index;
  }
  return Fields(name, f);
}

Bytes MjTable::AllHands() const {
  std::vector<int32_t> hands[4];
  for (size_t c = 0; c < 4; ++c) hands[c] = seats_[c].hand;
  return AllHandsBody(hands);
}

// ---- the round ----------------------------------------------------------------------

void MjTable::StartRound(int64_t now, TableOutput* out) {
  ++round_;
  firstStartAt_ = 0;
  // CrossedTheResult and OnClaim compare late requests with the last window, which stays set after
  // a round ends. Clearing it here keeps a request left over from the old round from matching in
  // the new one.
  windowFrom_ = -1;
  windowTile_ = kNoTile;
  drawForestalled_ = false;
  robbed_ = false;
  // The configured wall is used only when there is one and Lay accepts it; otherwise a random wall
  // is laid, so a round starts either way.
  if (config_.wall.empty() || !wall_.Lay(config_.wall, config_.dice)) wall_.Lay(random_);
  // A fresh Seat drops hands, melds, flags and held claims at once. Silver and points run across
  // rounds and have to be carried over by hand.
  for (Seat& s : seats_) {
    const int32_t silver = s.silver, points = s.points;
    s = Seat();
    s.silver = silver;
    s.points = points;
  }
  // The deal from the banker in play order: blocks of four, then one each,
  // then the banker's fourteenth tile.
  auto deal = [this](int32_t chair) {
    WallDraw d = wall_.DrawHead();
    seats_[Index(chair)].hand.push_back(d.tile);
    // Overwritten with each tile dealt, so it ends as the last one. That matters for the banker,
    // whose fourteenth tile counts as drawn and can make a win on the first turn.
    seats_[Index(chair)].drawn = d.tile;
  };
  // Three rounds of four give 12 tiles a seat, the next loop makes 13, and the banker's extra one
  // 14, so 53 tiles leave the head of the wall before flowers are replaced.
  for (int r = 0; r < kDealRounds; ++r)
    for (int32_t i = 0, c = banker_; i < 4; ++i, c = NextSeat(c))
      for (int k = 0; k < kDealBlock; ++k) deal(c);
  for (int32_t i = 0, c = banker_; i < 4; ++i, c = NextSeat(c)) deal(c);
  deal(banker_);
  // Flowers of the deal are laid out and replaced from the tail.
  for (int32_t i = 0, c = banker_; i < 4; ++i, c = NextSeat(c)) {
    Seat& s = seats_[Index(c)];
    // The index does not move on after a replacement, because the tile from the tail may be a
    // flower too and has to be looked at in the same place.
    for (size_t k = 0; k < s.hand.size();) {
      if (!IsFlower(s.hand[k])) {
        ++k;
        continue;
      }
      s.flowers.push_back(s.hand[k]);
      WallDraw d = wall_.DrawTail();
      s.hand[k] = d.tile;
      // The banker's drawn tile follows the latest replacement, so it does not go on naming a
      // flower that has left the hand.
      if (c == banker_) s.drawn = d.tile;
    }
  }
  for (int32_t c = 0; c < 4; ++c)
    if (c != banker_) seats_[Index(c)].drawn = kNoTile;

  // Only the player's tiles go into the start; the other hands are given as counts. The filled
  // record is also kept in start_, from which RestoreRecord later builds the picture for a player
  // who comes back.
  GameRoundStart s;
  s.round = round_;
  s.baseSilver = config_.baseSilver;
  s.baseScore = 1;
  s.banker = banker_;
  s.current = banker_;
  s.waitingThrow = true;
  s.handChair = player_;
  s.hand = seats_[Index(player_)].hand;
  for (int i = 0; i < 4; ++i) {
    s.dice[i] = wall_.Dice()[static_cast<size_t>(i)];
    s.tileCounts[i] = static_cast<int32_t>(seats_[static_cast<size_t>(i)].hand.size());
    s.flowers[i] = seats_[static_cast<size_t>(i)].flowers;
  }
  s.wallTail = wall_.Break();
  s.wallHead = wall_.Head();
  s.tailDraws = wall_.TailDraws();
  s.jokerIndex = wall_.FlippedIndex();
  s.flipped = wall_.Flipped();
  s.wildA = wall_.RoundWilds().a;
  s.throwWait = throwWait_;
  s.claimWait = claimWait_;
  s.claimWait2 = claimWait_;
  s.entrustWait = entrustWait_;
  s.quickPass = config_.quick ? 1 : 0;
  s.silverMode = 1;
  s.chiAllowed = 1;
  s.actionFlags = banker_ == player_ ? SelfDrawFlags(player_) : 0;
  start_ = s;
  out->notices.push_back(Notice{kNoteRoundStart, RoundStartBody(s)});
  out->dealtHands = AllHands();
  out->dealtRound = round_;
  // The banker's clock starts after the time the client needs for dice and deal. For a player as
  // banker at rate 1 with the normal waits, the server's time-out is due 6000 + 15000 + 1500 =
  // 22500 ms from now.
  BeginTurn(banker_, now + GameMs(kDealMs));
}

// A winner of -1 is a drawn round and a discarder of -1 a self-drawn win. When a gang is robbed,
// the seat that announced it is passed as discarder and so pays for all. Callers must take the
// winning tile out of the discard row or the robbed hand first, because the hands are published
// from here.
void MjTable::EndRound(int32_t winner, int32_t discarder, TileId tile, bool robbedGang, TableOutput* out) {
  ++rounds_;
  robbed_ = robbedGang;
  GameRoundResult r;
  r.round = round_;
  r.players = 4;
  r.winner = winner;
  r.discarder = winner >= 0 ? discarder : -1;
  r.winningTile = winner >= 0 ? tile : -1;
  r.selfDrawn = winner >= 0 && discarder < 0;
  r.nextDeposit = config_.baseSilver;
  if (winner >= 0) {
    ++turns_;
    const Seat& w = seats_[Index(winner)];
    WinFacts f;
    f.winner = winner;
    f.discarder = discarder;
    f.robbedGang = robbedGang;
    f.baseSilver = config_.baseSilver;
    // Concealed gangs take nothing from another seat, so they leave the hand without claimed
    // melds. With no melds at all the test is true as well.
    f.noMelds = std::all_of(w.melds.begin(), w.melds.end(),
                            [](const Meld& m) { return m.kind == MeldKind::kConcealedGang; });
    for (const Meld& m : w.melds)
      if (m.kind == MeldKind::kGang || m.kind == MeldKind::kConcealedGang || m.kind == MeldKind::kAddedGang) ++f.gangs;
    const Wilds wilds = wall_.RoundWilds();
    f.wildsInHand = static_cast<int>(std::count_if(w.hand.begin(), w.hand.end(), [&](TileId id) { return IsWild(id, wilds); }));
    // A tile won from another seat was not put into the winner's hand, so a wild one has to be
    // counted apart. A self-drawn tile is in the hand and already counted above.
    if (discarder >= 0 && IsWild(tile, wilds)) ++f.wildsInHand;
    const Score score = ScoreWin(f);
    for (size_t i = 0; i < score.fanNames.size(); ++i) r.fanNames += (i ? "|" : "") + score.fanNames[i];
    r.fanValues[winner] = score.fanValues;
    r.totalFans[winner] = score.totalFans;
    r.gangFans[winner] = score.gangFans;
    r.wildFans[winner] = score.wildFans;
    for (int c = 0; c < 4; ++c) r.silver[c] = score.silver[static_cast<size_t>(c)];
  }
  for (int c = 0; c < 4; ++c) {
    Seat& s = seats_[static_cast<size_t>(c)];
    // The balances are noted before this round's change is added. With a base of 100 and two fans
    // self-drawn, each loser pays 200 and the winner gains 600, which makes -2 and +6 points.
    r.silverBefore[c] = s.silver;
    r.pointsBefore[c] = s.points;
    // A point for each fan won, lost likewise.
    r.points[c] = r.silver[c] / std::max(config_.baseSilver, 1);
    s.silver += r.silver[c];
    s.points += r.points[c];
    r.hands[c] = s.hand;
  }
  out->notices.push_back(Notice{kNoteAllHands, AllHands()});
  out->notices.push_back(Notice{kNoteRoundResult, RoundResultBody(r)});
  // The bank stays with a winning banker and after a drawn round.
  if (winner >= 0 && winner != banker_) banker_ = NextSeat(banker_);
  // The phase turns idle, but windowFrom_, windowTile_, robbed_ and drawForestalled_ keep their
  // values until the next StartRound: a request sent before the client heard the result is
  // recognised by them.
  phase_ = Phase::kIdle;
  for (Notice& n : RobotsReady()) out->notices.push_back(std::move(n));
}

// Gives the chair its turn to act with a full hand. The approval of an added gang is dropped,
// since it belongs to the turn in which it was announced. The player gets the client's wait plus
// the grace, 15000 + 1500 = 16500 ms by default; a robot gets its own delay.
void MjTable::BeginTurn(int32_t chair, int64_t now) {
  if (chair == player_) drawForestalled_ = false;
  phase_ = Phase::kTurn;
  current_ = chair;
  gangApproved_ = false;
  dueAt_ = IsRobot(chair) ? now + RobotDelay() : now + throwWait_ * 1000 + Grace();
}

// Opens the draw after a window nobody claimed, or ends the round when the wall is empty.
// playerDraws is true while the player's draw request is being handled; the time-out notice is
// then left out, since it would ask for a draw already under way.
void MjTable::BeginDraw(int32_t chair, int64_t now, TableOutput* out, bool playerDraws) {
  if (wall_.Left() == 0) {
    // The wall is used up: the player's draw, if it was the player's, finds nothing.
    drawForestalled_ = chair == player_;
    EndRound(-1, -1, kNoTile, false, out);
    return;
  }
  if (chair == player_) drawForestalled_ = false;
  phase_ = Phase::kDraw;
  current_ = chair;
  // A robot draws when this falls due. For the player it is only when Tick sends a time-out,
  // because the tile is handed out in answer to the player's own request.
  dueAt_ = IsRobot(chair) ? now + RobotDelay() : now + claimWait_ * 1000 + Grace();
  // The player hears at once that nobody claimed (unless it is drawing
  // already), when told to.
  if (config_.drawAtOnce && chair == player_ && !playerDraws) out->notices.push_back(Notice{kNoteTimeout, Bytes()});
}

// False means the wall had no tile and the round has already been ended here, with its notices
// sent. Callers must then return at once: going on to BeginTurn would reopen a finished round.
bool MjTable::DrawFor(int32_t chair, bool tail, WallDraw* d, int64_t, TableOutput* out) {
  *d = tail ? wall_.DrawTail() : wall_.DrawHead();
  if (d->tile == kNoTile) {
    EndRound(-1, -1, kNoTile, false, out);
    return false;
  }
  Seat& s = seats_[Index(chair)];
  s.hand.push_back(d->tile);
  s.drawn = d->tile;
  return true;
}

// Valid with the drawn tile already in the hand and new melds already listed: a hand beside one
// meld needs 3 * 3 + 2 = 11 tiles, and any other count gives no win.
int32_t MjTable::SelfDrawFlags(int32_t chair) const {
  const Seat& s = seats_[Index(chair)];
  return IsWinningHand(s.hand, static_cast<int>(s.melds.size()), wall_.RoundWilds()) ? kClaimHu : 0;
}

bool MjTable::InHand(int32_t chair, TileId id) const {
  const std::vector<TileId>& h = seats_[Index(chair)].hand;
  return std::find(h.begin(), h.end(), id) != h.end();
}

// An id the hand does not hold changes nothing. The drawn mark is cleared with its tile, so that
// it does not name a tile that has gone.
void MjTable::TakeFromHand(int32_t chair, TileId id) {
  Seat& s = seats_[Index(chair)];
  auto at = std::find(s.hand.begin(), s.hand.end(), id);
  if (at != s.hand.end()) s.hand.erase(at);
  if (s.drawn == id) s.drawn = kNoTile;
}

void MjTable::Discard(int32_t chair, TileId tile, int64_t now, TableOutput* out) {
  TakeFromHand(chair, tile);
  // Cleared even when another tile is discarded, because the tile drawn this turn is from now on
  // an ordinary tile of the hand.
  seats_[Index(chair)].drawn = kNoTile;
  // The tile goes to the end of the row before the window opens, since a granted claim takes it
  // back with pop_back.
  seats_[Index(chair)].discards.push_back(tile);
  ++turns_;
  OpenClaims(chair, tile, now, out);
}

// Takes one step of a robot's turn: flower, win, concealed gang, added gang, then discard. A
// flower or gang brings a replacement and begins the turn anew, so the new tile is judged from the
// top after another delay.
void MjTable::RobotTurn(int32_t chair, int64_t now, TableOutput* out) {
  Seat& s = seats_[Index(chair)];
  const Wilds wilds = wall_.RoundWilds();
  // A flower first, replaced from the tail.
  if (auto f = std::find_if(s.hand.begin(), s.hand.end(), IsFlower); f != s.hand.end()) {
    const TileId flower = *f;
    TakeFromHand(chair, flower);
    s.flowers.push_back(flower);
    WallDraw d;
    if (!DrawFor(chair, true, &d, now, out)) return;
    out->notices.push_back(Fields("flower", {{"chair", chair}, {"tile", flower}, {"replacement", kHidden}, {"wall", d.index}}));
    BeginTurn(chair, now);
    return;
  }
  // After a peng or chi the seat has drawn nothing, so the drawn mark keeps a hand that happens to
  // be complete from being declared a self-drawn win.
  if (s.drawn != kNoTile && IsWinningHand(s.hand, static_cast<int>(s.melds.size()), wilds)) {
    EndRound(chair, -1, s.drawn != kNoTile ? s.drawn : s.hand.back(), false, out);
    return;
  }
  if (wall_.TailHasTile()) {
    // A concealed gang, then a tile added to an exposed peng.
    const auto gangs = ConcealedGangs(s.hand);
    if (!gangs.empty()) {
      Meld m;
      m.kind = MeldKind::kConcealedGang;
      m.giver = chair;
      // The first tile stands as the claimed one and the other three as its own, with the robot
      // itself as giver. This gives a concealed gang the same layout as a gang taken from a
      // discard.
      m.claimed = gangs[0][0];
      m.own = {gangs[0][1], gangs[0][2], gangs[0][3]};
      for (TileId id : gangs[0]) TakeFromHand(chair, id);
      s.melds.push_back(m);
      WallDraw d;
      if (!DrawFor(chair, true, &d, now, out)) return;
      out->notices.push_back(MeldNotice(kNoteConcealedGang, chair, m, &d));
      BeginTurn(chair, now);
      return;
    }
    for (const Meld& m : s.melds) {
      if (m.kind != MeldKind::kPeng) continue;
      for (TileId id : s.hand) {
        if (!MjSameCode(id, m.claimed, kGameRuleWord)) continue;
        // When no seat can rob the gang, this completes it at once and changes the very hand and
        // melds being looped over, so the loops must be left straight after.
        OpenRobGang(chair, id, now, out);
        return;
      }
    }
  }
  // The tiles every seat sees: the discard rows and the melds.
  std::vector<TileId> own, seen;
  for (size_t c = 0; c < 4; ++c) {
    const Seat& other = seats_[c];
    seen.insert(seen.end(), other.discards.begin(), other.discards.end());
    for (const Meld& m : other.melds) {
      // The tiles of another seat's concealed gang are not shown to the table, so the robot may
      // not count them. Its own are known to it and go in with its other melds.
      if (m.kind == MeldKind::kConcealedGang && c != Index(chair)) continue;
      std::vector<TileId>& into = c == Index(chair) ? own : seen;
      into.push_back(m.claimed);
      into.insert(into.end(), m.own.begin(), m.own.end());
    }
  }
  Discard(chair, ChooseRobotDiscard(s.hand, s.drawn, own, seen, config_.weights), now, out);
}

// ---- claims -------------------------------------------------------------------------

int32_t MjTable::Rank(Decision d) const {
  // Hu goes before gang and peng, and those before chi. Equal ranks are settled in Resolve by
  // distance from the discarder; a pass and an undecided seat both rank 0 and cannot win.
  switch (d) {
    case Decision::kHu: return 3;
    case Decision::kGang:
    case Decision::kPeng: return 2;
    case Decision::kChi: return 1;
    default: return 0;
  }
}

// Works out what each seat may claim and opens the window. A seat with nothing to claim counts as
// passed at once. A robot's choice is fixed now but stays hidden until decideAt, when Resolve
// makes it known.
void MjTable::OpenClaims(int32_t discarder, TileId tile, int64_t now, TableOutput* out) {
  phase_ = Phase::kClaims;
  windowFrom_ = discarder;
  windowTile_ = tile;
  granted_ = -1;
  const Wilds wilds = wall_.RoundWilds();
  for (int32_t c = 0; c < 4; ++c) {
    Seat& s = seats_[Index(c)];
    s.held = false;
    s.claimTiles.clear();
    s.flags = c == discarder ? 0
                             : DiscardClaimFlags(s.hand, static_cast<int>(s.melds.size()), tile, c == NextSeat(discarder),
                                                 wall_.TailHasTile(), wilds);
    s.decision = s.flags ? Decision::kUndecided : Decision::kPass;
    if (!s.flags || !IsRobot(c)) continue;
    s.decideAt = now + RobotDelay();
    const RobotClaim choice = ChooseRobotClaim(s.flags, random_);
    // Each bit makes the robot of that chair pass: 0x4 silences chair 2. The choice is made before
    // the bit is looked at, so the robot's use of random_ is the same with or without it.
    switch (config_.passingRobots & (1u << c) ? RobotClaim::kPass : choice) {
      case RobotClaim::kHu: s.robotChoice = Decision::kHu; break;
      case RobotClaim::kGang:
        s.robotChoice = Decision::kGang;
        s.claimTiles = GangTiles(s.hand, tile, wilds);
        break;
      case RobotClaim::kPeng:
        s.robotChoice = Decision::kPeng;
        s.claimTiles = PengTiles(s.hand, tile, wilds);
        break;
      case RobotClaim::kChi: {
        s.robotChoice = Decision::kChi;
        const auto pairs = ChiPairs(s.hand, tile, wilds);
        // The chi bit was set because ChiPairs found a pair for this same hand and tile, so a
        // robot offered a chi has a first pair to take.
        s.claimTiles = {pairs[0][0], pairs[0][1]};
        break;
      }
      case RobotClaim::kPass: s.robotChoice = Decision::kPass; break;
    }
  }
  out->notices.push_back(DiscardNotice(discarder, tile));
  // The discard notice and the deadline both come before Resolve. With no claim possible, Resolve
  // goes straight on to the next draw, whose notices must follow the discard and whose deadline
  // must replace this one.
  dueAt_ = now + claimWait_ * 1000 + Grace();
  Resolve(now, out);
}

// Lets the other seats win on the tile being added to a peng; no other claim is offered. The tile
// stays in the announcer's hand during the window and leaves it when the gang is robbed or in
// CompleteAddedGang.
void MjTable::OpenRobGang(int32_t chair, TileId tile, int64_t now, TableOutput* out) {
  phase_ = Phase::kRobGang;
  current_ = chair;
  windowFrom_ = chair;
  windowTile_ = tile;
  granted_ = -1;
  gangApproved_ = false;
  const Wilds wilds = wall_.RoundWilds();
  for (int32_t c = 0; c < 4; ++c) {
    Seat& s = seats_[Index(c)];
    s.held = false;
    s.claimTiles.clear();
    std::vector<TileId> with = s.hand;
    with.push_back(tile);
    s.flags = c != chair && IsWinningHand(with, static_cast<int>(s.melds.size()), wilds) ? kClaimHu | kClaimPass : 0;
    s.decision = s.flags ? Decision::kUndecided : Decision::kPass;
    // Set for every seat, but it matters only for robots with a flag: the others have already
    // passed, and Resolve skips seats that have decided.
    s.robotChoice = config_.passingRobots & (1u << c) ? Decision::kPass : Decision::kHu;
    s.decideAt = now + RobotDelay();
  }
  // The player hears a robot's announcement with its chance to rob it.
  if (IsRobot(chair)) {
    MjFields f{{"chair", chair}, {"giver", chair}, {"tile", tile}, {"kind", kGangAdded}};
    for (int c = 0; c < 4; ++c) f["flags" + std::to_string(c)] = seats_[static_cast<size_t>(c)].flags;
    out->notices.push_back(Fields("gang-announced", f));
  }
  dueAt_ = now + claimWait_ * 1000 + Grace();
  Resolve(now, out);
}

// Settles the window as far as the decisions allow and may be called again at any time; it does
// nothing outside a window. Tick calls it repeatedly so that robots decide one after another, and
// the player's requests call it as soon as they change a decision.
void MjTable::Resolve(int64_t now, TableOutput* out, bool playerDraws) {
  if (phase_ != Phase::kClaims && phase_ != Phase::kRobGang) return;
  // The robots' decisions known by now are announced.
  for (int32_t c = 0; c < 4; ++c) {
    Seat& s = seats_[Index(c)];
    if (!IsRobot(c) || s.decision != Decision::kUndecided || s.decideAt > now) continue;
    s.decision = s.robotChoice;
    if (s.decision == Decision::kPeng) out->notices.push_back(ChairNotice(kNotePengAnnounced, c));
    if (s.decision == Decision::kChi) out->notices.push_back(ChairNotice(kNoteChiAnnounced, c));
    if (s.decision == Decision::kGang)
      out->notices.push_back(Fields("gang-announced", {{"chair", c}, {"giver", windowFrom_}, {"tile", windowTile_},
                                                        {"kind", kGangOnDiscard}}));
  }
  if (granted_ >= 0) return;  // the player's claim won; its repeat is awaited
  int32_t best = -1, bestRank = 0, bestDistance = 5;
  for (int32_t c = 0; c < 4; ++c) {
    const Seat& s = seats_[Index(c)];
    const int32_t rank = Rank(s.decision), d = Distance(windowFrom_, c);
    if (rank > 0 && (rank > bestRank || (rank == bestRank && d < bestDistance))) {
      best = c;
      bestRank = rank;
      bestDistance = d;
    }
  }
  // A seat still deciding that could claim higher, or as high and nearer,
  // is waited for.
  for (int32_t c = 0; c < 4; ++c) {
    const Seat& s = seats_[Index(c)];
    if (s.decision != Decision::kUndecided) continue;
    // The best claim the seat could still make: flags 0x27 (peng, gang, chi and pass) give 2. A
    // chi already decided ranks 1, so this seat holds it up until it decides; a seat that could
    // only chi from farther away would not.
    const int32_t could = (s.flags & kClaimHu) ? 3 : (s.flags & (kClaimPeng | kClaimGang)) ? 2 : (s.flags & kClaimChi) ? 1 : 0;
    const int32_t d = Distance(windowFrom_, c);
    if (could > bestRank || (could == bestRank && d < bestDistance)) return;
  }
  if (best >= 0) {
    GrantClaim(best, now, out);
    return;
  }
  // Nobody claims.
  if (phase_ == Phase::kRobGang) {
    CompleteAddedGang(now, out, nullptr);
    return;
  }
  BeginDraw(NextSeat(windowFrom_), now, out, playerDraws);
}

// Carries out a robot's winning claim at once. For the player it only notes the grant, because the
// client builds its meld from the reply to its own request.
void MjTable::GrantClaim(int32_t chair, int64_t now, TableOutput* out) {
  Seat& s = seats_[Index(chair)];
  if (!IsRobot(chair)) {
    // The player's own request carries it out: at once when it is being
    // answered, else at its repeat, which the time-out asks for.
    granted_ = chair;
    dueAt_ = now + claimWait_ * 1000 + Grace();
    // A held claim was answered with the held code, and this time-out tells the client to send it
    // again. If it is not held, its request is either being answered right now or still to come
    // after an announcement.
    if (s.held) out->notices.push_back(Notice{kNoteTimeout, Bytes()});
    return;
  }
  // The player, next to draw after this discard, may have sent its draw.
  if (phase_ == Phase::kClaims && NextSeat(windowFrom_) == player_) drawForestalled_ = true;
  const int32_t from = windowFrom_;
  const TileId tile = windowTile_;
  // The winning tile leaves the place it came from: the announcer's hand when a gang is robbed,
  // the discard row otherwise. It is not added to the winner's hand; EndRound gets it as an
  // argument.
  if (s.decision == Decision::kHu) {
    if (phase_ == Phase::kRobGang) TakeFromHand(from, tile);
    else if (!seats_[Index(from)].discards.empty()) seats_[Index(from)].discards.pop_back();
    EndRound(chair, from, tile, phase_ == Phase::kRobGang, out);
    return;
  }
  // The window's tile is the last in the discarder's row, where Discard put it. The rest of this
  // path belongs to discards, since a window for robbing a gang offers nothing but hu.
  seats_[Index(from)].discards.pop_back();
  // A claim is not a draw. A gang sets the mark again through its replacement tile; after a peng
  // or chi it stays empty, which rules out a self-drawn win before the discard.
  s.drawn = kNoTile;
  Meld m;
  m.giver = from;
  m.claimed = tile;
  m.own = s.claimTiles;
  for (TileId id : m.own) TakeFromHand(chair, id);
  if (s.decision == Decision::kGang) {
    m.kind = MeldKind::kGang;
    s.melds.push_back(m);
    WallDraw d;
    if (!DrawFor(chair, true, &d, now, out)) return;
    out->notices.push_back(MeldNotice(kNoteGang, chair, m, &d));
  } else {
    m.kind = s.decision == Decision::kPeng ? MeldKind::kPeng : MeldKind::kChi;
    s.melds.push_back(m);
    out->notices.push_back(MeldNotice(m.kind == MeldKind::kPeng ? kNotePeng : kNoteChi, chair, m, nullptr));
  }
  BeginTurn(chair, now);
}

// Runs with a null reply when the window closes without a robber. A robot's gang is then laid at
// once, while the player's is only approved. The player's request later calls it again with its
// answer to fill, and this second pass moves the tiles.
void MjTable::CompleteAddedGang(int64_t now, TableOutput* out, Answer* reply) {
  const int32_t chair = windowFrom_;
  const TileId tile = windowTile_;
  Seat& s = seats_[Index(chair)];
  if (!IsRobot(chair) && !reply) {
    // The player's added gang may go on: its request (held, or still to
    // come) carries it out.
    phase_ = Phase::kTurn;
    current_ = chair;
    gangApproved_ = true;
    dueAt_ = now + throwWait_ * 1000 + Grace();
    if (s.held) out->notices.push_back(Notice{kNoteTimeout, Bytes()});
    return;
  }
  Meld* peng = nullptr;
  for (Meld& m : s.melds)
    if (m.kind == MeldKind::kPeng && MjSameCode(m.claimed, tile, kGameRuleWord)) peng = &m;
  if (!peng) return;
  TakeFromHand(chair, tile);
  peng->kind = MeldKind::kAddedGang;
  // The notice and the stored meld differ in order. For a peng of A with own tiles B and C and an
  // added D, the notice names D with A, B, C, while the seat keeps A with B, C, D. RestoreRecord
  // relies on the stored order to rebuild the original peng.
  Meld done = *peng;
  done.claimed = tile;
  done.own = {peng->claimed, peng->own[0], peng->own[1]};
  peng->own.push_back(tile);
  WallDraw d;
  if (!DrawFor(chair, true, &d, now, out)) return;
  out->notices.push_back(MeldNotice(kNoteAddedGang, chair, done, &d));
  if (reply) {
    reply->code = kCodeDone;
    reply->body = DrawReply(d, SelfDrawFlags(chair));
  }
  BeginTurn(chair, now);
}

// ---- time ---------------------------------------------------------------------------

void MjTable::Tick(int64_t now, TableOutput* out) {
  // Acts only on what is due at now, so it may be called as often as wanted. Deadlines of the
  // player end in a time-out notice, those of robots in a move.
  switch (phase_) {
    case Phase::kIdle:
      if (firstStartAt_ > 0 && now >= firstStartAt_) StartRound(now, out);
      return;
    case Phase::kClaims:
    case Phase::kRobGang: {
      Seat& p = seats_[Index(player_)];
      // Covers a player who has not decided and one whose granted claim was not repeated in time.
      // Both become a pass, so that Resolve below can go on to the next best claim or the draw.
      if (now >= dueAt_ && (p.decision == Decision::kUndecided || granted_ == player_)) {
        // The player's clock ran out: its claim (taken or not) lapses.
        p.decision = Decision::kPass;
        p.held = false;
        granted_ = -1;
        out->notices.push_back(Notice{kNoteTimeout, Bytes()});
      }
      Resolve(now, out);
      return;
    }
    case Phase::kDraw:
      if (now < dueAt_) return;
      if (IsRobot(current_)) {
        WallDraw d;
        if (!DrawFor(current_, false, &d, now, out)) return;
        out->notices.push_back(DrawnNotice(current_, d));
        BeginTurn(current_, now);
      } else {
        // The server does not draw in the player's place. It repeats the time-out each time the
        // wait runs out, until the client sends its request; the discard below works the same way.
        out->notices.push_back(Notice{kNoteTimeout, Bytes()});
        dueAt_ = now + claimWait_ * 1000 + Grace();
      }
      return;
    case Phase::kTurn:
      if (now < dueAt_) return;
      if (IsRobot(current_)) {
        RobotTurn(current_, now, out);
      } else {
        out->notices.push_back(Notice{kNoteTimeout, Bytes()});
        dueAt_ = now + throwWait_ * 1000 + Grace();
      }
      return;
  }
}

// Moves every deadline by the time the table was stopped, so nobody loses waiting time.
// firstStartAt_ is moved only when armed, since adding to zero would arm it.
void MjTable::StoodStill(int64_t ms) {
  dueAt_ += ms;
  if (firstStartAt_ > 0) firstStartAt_ += ms;
  for (Seat& s : seats_) s.decideAt += ms;
}

// ---- a player who comes back ---------------------------------------------------------

GameTableRecord MjTable::RestoreRecord(int64_t now) const {
  // The record's words beyond the start: playing, with a discard to make
  // or a discard waiting (a draw to come counts as a discard whose window
  // closed: the client then draws itself).
  constexpr uint32_t kPlaying = 0x1, kWaitingThrow = 0x100, kClaimsPending = 0x400;
  constexpr size_t kPeng = 0, kChi = 1, kGang = 2, kConcealed = 3, kAdded = 4;
  GameTableRecord r;
  // Begins from the start record for what stays fixed in a round, such as dice, banker and waits,
  // then replaces what has moved on. The dealt hand is emptied because the present one is given in
  // ownHand.
  r.start = start_;
  r.start.hand.clear();
  r.start.wallHead = wall_.Head();
  r.start.tailDraws = wall_.TailDraws();
  r.start.actionFlags = 0;
  const bool discardWaits = phase_ == Phase::kClaims || phase_ == Phase::kDraw;
  if (discardWaits) {
    r.status = kPlaying | kClaimsPending;
    // Holds in the draw phase too: windowFrom_ still names the last discarder, and the seat after
    // it is the one about to draw.
    r.start.current = NextSeat(windowFrom_);
  } else {
    r.status = phase_ == Phase::kIdle ? 0 : kPlaying | kWaitingThrow;
    r.start.current = current_;
    if (current_ == player_ && phase_ == Phase::kTurn) r.start.actionFlags = SelfDrawFlags(player_);
  }
  r.start.waitingThrow = !discardWaits;
  for (size_t c = 0; c < 4; ++c) {
    const Seat& s = seats_[c];
    for (const Meld& m : s.melds) {
      GameTableRecord::Meld e;
      e.giver = m.giver;
      size_t list = kPeng;
      switch (m.kind) {
        case MeldKind::kPeng:
        case MeldKind::kChi:
          list = m.kind == MeldKind::kPeng ? kPeng : kChi;
          e.tiles[0] = m.own[0];
          e.tiles[1] = m.own[1];
          e.tiles[2] = m.claimed;
          break;
        case MeldKind::kGang:
        case MeldKind::kConcealedGang:
          list = m.kind == MeldKind::kGang ? kGang : kConcealed;
          for (size_t k = 0; k < 3; ++k) e.tiles[k] = m.own[k];
          e.tiles[3] = m.claimed;
          break;
        case MeldKind::kAddedGang: {
          // The peng stays in the pengs, as it was claimed: the client
          // lays the pengs first and puts the added tile on the one of
          // its code. The added gang: the three of the peng, then the
          // tile added.
          GameTableRecord::Meld peng = e;
          peng.tiles[0] = m.own[0];
          peng.tiles[1] = m.own[1];
          peng.tiles[2] = m.claimed;
          r.melds[kPeng][c].push_back(peng);
          list = kAdded;
          e.tiles[0] = m.claimed;
          e.tiles[1] = m.own[0];
          e.tiles[2] = m.own[1];
          e.tiles[3] = m.own[2];
          break;
        }
      }
      r.melds[list][c].push_back(e);
    }
    r.discards[c] = s.discards;
    r.flowers[c] = s.flowers;
    r.tileCounts[c] = static_cast<int32_t>(s.hand.size());
    // Flags are given back only for seats that have not decided, so a returning player is not
    // offered a claim it has already made or passed.
    if (discardWaits && s.decision == Decision::kUndecided) r.claimFlags[c] = s.flags;
  }
  r.ownHand = seats_[Index(player_)].hand;
  // The grace is the server's own allowance and is taken off again. Due at 20000 with a grace of
  // 1500 and now at 10000, 8500 ms are left, shown as 8 seconds; a time already past is shown as
  // 0.
  const int64_t left = (dueAt_ - Grace() - now) / 1000;
  r.clockSeconds = static_cast<int32_t>(std::clamp<int64_t>(left, 0, discardWaits ? claimWait_ : throwWait_));
  return r;
}

// ---- the player's requests ----------------------------------------------------------

bool MjTable::OnRequest(const Request& r, int64_t now, Answer* out, TableOutput* more) {
  // Begins with success and an empty body, which handlers change as needed. Returning false leaves
  // the request to the caller; true means it was answered here, refusals included.
  out->code = kCodeDone;
  out->body.clear();
  if (r.id == kReadyCode) {
    if (phase_ != Phase::kIdle) return Refuse("ready", "a round is being played", kCodeRefused, out);
    // The ready request's head names the player's chair.
    if (r.body.size() < kReadyHeadSize) return Refuse("ready", "the body has no head", kCodeRefused, out);
    const int32_t chair = static_cast<int32_t>(WordAt(r.body, kReadyChairAt));
    if (chair < 0 || chair > 3) return Refuse("ready", "no chair " + std::to_string(chair), kCodeRefused, out);
    // The player must be seated before the deal, because StartRound picks the hand to show and the
    // robots to hide by this chair.
    SeatPlayer(chair, static_cast<int32_t>(WordAt(r.body, 0)));
    StartRound(now, more);
    return true;
  }
  const std::string name = MjRequestName(r.id);
  // These mahjong requests are not judged by the table; the caller gets them back unanswered.
  if (name.empty() || name == "ask-look-on" || name == "look-on-allowed" || name == "notify-failure") return false;
  MjRequestView v;
  std::string why;
  if (!ReadMjRequest(r, &v, &why)) return Refuse(name, why, RefusalCode(r.id), out);
  if (r.id == kReqRelay) {
    // The relay goes back to the table; a waited one comes back as its reply.
    if (r.replyWanted) out->body = r.body;
    else more->notices.push_back(Notice{kNoteRelay, r.body});
    return true;
  }
  if (v.chair != player_)
    return Refuse(name, "the chair " + std::to_string(v.chair) + " is not the player's", RefusalCode(r.id), out);
  const std::vector<int32_t>& w = v.words;
  // With no round running, a request is still let through when it was sent for the window that has
  // just ended the round. The handlers then answer it as late without counting a refusal.
  if (phase_ == Phase::kIdle && !CrossedTheResult(r.id, w))
    return Refuse(name, "no round is being played", RefusalCode(r.id), out);
  switch (r.id) {
    case kReqThrow: OnThrow(v.tiles, r, now, out, more); break;
    case kReqCatch: {
      if (phase_ == Phase::kClaims && NextSeat(windowFrom_) == player_) {
        // The player's clock closed the window before the server's: the
        // robots still deciding decide now, and the player passes.
        Seat& p = seats_[Index(player_)];
        if (p.decision == Decision::kUndecided) p.decision = Decision::kPass;
        for (Seat& s : seats_) s.decideAt = std::min(s.decideAt, now);
        // Settles the window with the player marked as drawing. It ends with the draw open to the
        // player, with a robot's claim, which sets drawForestalled_, or with the end of the round
        // on an empty wall; the check below tells these apart.
        Resolve(now, more, true);
      }
      if (phase_ != Phase::kDraw || current_ != player_) {
        if (drawForestalled_) {
          // Another seat's claim took the discard first: no tile, and
          // nothing wrong done.
          drawForestalled_ = false;
          out->code = kCodeNoTile;
        } else {
          Refuse(name, "it is not the player's draw", kCodeNoTile, out);
        }
        break;
      }
      WallDraw d;
      // The wall ran out and the round has ended inside DrawFor, so only the no-tile code is left
      // to give.
      if (!DrawFor(player_, false, &d, now, more)) {
        out->code = kCodeNoTile;
        break;
      }
      out->body = DrawReply(d, SelfDrawFlags(player_));
      more->notices.push_back(DrawnNotice(player_, d));
      BeginTurn(player_, now);
      break;
    }
    case kReqGuo:
    case kReqPengAnnounce:
    case kReqChiAnnounce:
    case kReqPeng:
    case kReqChi:
    case kReqGangExposed: OnClaim(r.id, w, now, out, more); break;
    case kReqGangAnnounce:
      if (w[9] == kGangOnDiscard) OnClaim(r.id, w, now, out, more);
      else OnOwnGang(r.id, w, now, out, more);
      break;
    case kReqHu:
      if (w[6] == kHuSelfDrawn) {
        Seat& p = seats_[Index(player_)];
        // The drawn mark is needed besides a complete hand: after a peng or chi the player must
        // discard, and a hand complete by the claim alone is no self-drawn win.
        if (!PlayerTurn() || !InHand(player_, w[5]) || p.drawn == kNoTile ||
            !IsWinningHand(p.hand, static_cast<int>(p.melds.size()), wall_.RoundWilds())) {
          Refuse(name, "no self-drawn win", kCodeRefused, out);
          break;
        }
        EndRound(player_, -1, w[5], false, more);
      } else {
        OnClaim(r.id, w, now, out, more);
      }
      break;
    case kReqGangConcealed:
    case kReqGangAdded:
    case kReqFlower: OnOwnGang(r.id, w, now, out, more); break;
    default: return false;
  }
  return true;
}

// Tells a request that crossed the end of the round from one that is out of place. A claim must
// name the giver and tile of the last window in words 4 and 5; a draw counts when another seat's
// claim or the empty wall has forestalled it.
bool MjTable::CrossedTheResult(int32_t id, const std::vector<int32_t>& w) const {
  bool onWindow = false;
  switch (id) {
    case kReqCatch: return drawForestalled_;
    case kReqGuo:
    case kReqPengAnnounce:
    case kReqChiAnnounce:
    case kReqPeng:
    case kReqChi:
    case kReqGangExposed: onWindow = true; break;
    case kReqGangAnnounce: onWindow = w[9] == kGangOnDiscard; break;
    case kReqHu: onWindow = w[6] != kHuSelfDrawn; break;
    // The player's added gang that a robot robbed before its request came.
    case kReqGangAdded: onWindow = robbed_ && windowFrom_ == player_; break;
    default: break;
  }
  return onWindow && windowFrom_ >= 0 && w[4] == windowFrom_ && w[5] == windowTile_;
}

// Accepts exactly one tile, held in the hand and not a flower, and only when no flower is left in
// the hand. Every check comes before the discard, so a refused request leaves the table as it was.
void MjTable::OnThrow(const std::vector<int32_t>& tiles, const Request&, int64_t now, Answer* out, TableOutput* more) {
  if (!PlayerTurn()) {
    Refuse("throw", "it is not the player's discard", kCodeThrowRefused, out);
    return;
  }
  if (tiles.size() != 1 || !InHand(player_, tiles[0]) || IsFlower(tiles[0])) {
    Refuse("throw", "the tile is not a tile of the hand to discard", kCodeThrowRefused, out);
    return;
  }
  for (TileId id : seats_[Index(player_)].hand)
    if (IsFlower(id)) {
      Refuse("throw", "a flower must be played first", kCodeThrowRefused, out);
      return;
    }
  Discard(player_, tiles[0], now, more);
}

// Handles passes, announcements and claims on the open window. A claim is checked against the
// flags and the hand, recorded as the decision and put to Resolve; if it wins, the same call moves
// the tiles and fills the answer. A claim that must wait is answered as held and comes again when
// a time-out asks for it.
void MjTable::OnClaim(int32_t id, const std::vector<int32_t>& w, int64_t now, Answer* out, TableOutput* more) {
  const std::string name = MjRequestName(id);
  const int32_t from = w[4];
  const TileId tile = w[5];
  Seat& p = seats_[Index(player_)];
  const bool open = (phase_ == Phase::kClaims || phase_ == Phase::kRobGang) && from == windowFrom_ && tile == windowTile_;
  if (!open) {
    // A pass or a claim on the window that has just closed (another seat's
    // claim won, or the clock ran out) came too late: it changes nothing.
    if (from == windowFrom_ && tile == windowTile_ && windowFrom_ >= 0) {
      // A late pass keeps the success code, as it asked for nothing; a late claim gets the held
      // code, so the client does not lay a meld.
      if (id != kReqGuo) out->code = kCodeHeld;
      return;
    }
    Refuse(name, "no claim window is open on that tile", kCodeRefused, out);
    return;
  }
  const Wilds wilds = wall_.RoundWilds();
  auto inHand = [&](std::initializer_list<TileId> ids) {
    for (TileId t : ids)
      if (!InHand(player_, t)) return false;
    return true;
  };
  Decision want = Decision::kPass;
  bool announce = false;
  switch (id) {
    case kReqGuo:
      // A pass may also take back a claim already granted. Dropping the grant lets Resolve look
      // for the next best seat instead of waiting for a repeat.
      p.decision = Decision::kPass;
      p.held = false;
      if (granted_ == player_) granted_ = -1;
      Resolve(now, more);
      return;
    case kReqPengAnnounce:
    case kReqPeng:
      // The two ids must differ, or a single tile of the hand would count as both halves of the
      // peng. The flag alone proves that the hand has a pair, not that these are its tiles.
      if (!(p.flags & kClaimPeng) || w[6] == w[7] || !inHand({w[6], w[7]}) || !MjSameCode(w[6], tile, kGameRuleWord) ||
          !MjSameCode(w[7], tile, kGameRuleWord)) {
        Refuse(name, "no peng of that tile with those tiles", kCodeRefused, out);
        return;
      }
      want = Decision::kPeng;
      p.claimTiles = {w[6], w[7]};
      announce = id == kReqPengAnnounce;
      break;
    case kReqChiAnnounce:
    case kReqChi:
      // A chi announcement needs only the flag; the two tiles are checked and kept when the chi
      // itself is requested.
      if (!(p.flags & kClaimChi) || (id == kReqChi && (!inHand({w[6], w[7]}) || !IsChiPair(tile, w[6], w[7], wilds)))) {
        Refuse(name, "no chi of that tile with those tiles", kCodeRefused, out);
        return;
      }
      want = Decision::kChi;
      if (id == kReqChi) p.claimTiles = {w[6], w[7]};
      announce = id == kReqChiAnnounce;
      break;
    case kReqGangAnnounce:
    case kReqGangExposed: {
      const bool same = MjSameCode(w[6], tile, kGameRuleWord) && MjSameCode(w[7], tile, kGameRuleWord) &&
                        MjSameCode(w[8], tile, kGameRuleWord);
      if (!(p.flags & kClaimGang) || !inHand({w[6], w[7], w[8]}) || !same || w[6] == w[7] || w[7] == w[8] || w[6] == w[8]) {
        Refuse(name, "no gang of that tile with those tiles", kCodeRefused, out);
        return;
      }
      want = Decision::kGang;
      p.claimTiles = {w[6], w[7], w[8]};
      announce = id == kReqGangAnnounce;
      break;
    }
    case kReqHu: {
      const int32_t kind = phase_ == Phase::kRobGang ? kHuRobbing : kHuOnDiscard;
      if (!(p.flags & kClaimHu) || w[6] != kind) {
        Refuse(name, "no win on that tile", kCodeRefused, out);
        return;
      }
      want = Decision::kHu;
      break;
    }
    default: return;
  }
  // The same claim may come again, as it does after an announcement or a held answer. A different
  // one is allowed only while the player's claim stands granted, because other seats have been
  // weighed against the first decision.
  if (p.decision != Decision::kUndecided && p.decision != want && !(granted_ == player_)) {
    Refuse(name, "the player already decided", kCodeRefused, out);
    return;
  }
  // From here on the claim has its rank in Resolve, so an announced peng already holds off a
  // robot's chi before the request with the meld arrives.
  p.decision = want;
  if (announce) {
    // The announcement waits for no grant; a gang's is answered.
    if (id == kReqGangAnnounce) out->body.assign(kGangAnnounceReplySize, '\0');
    return;
  }
  Resolve(now, more);
  if (granted_ != player_) {
    // Something undecided could still claim higher: the claim is held.
    p.held = true;
    out->code = kCodeHeld;
    return;
  }
  // The grant is used up before the tiles move. Left standing, it would make Resolve stop early in
  // a later window.
  granted_ = -1;
  p.held = false;
  if (want == Decision::kHu) {
    if (phase_ == Phase::kRobGang) TakeFromHand(from, tile);
    else seats_[Index(from)].discards.pop_back();
    EndRound(player_, from, tile, phase_ == Phase::kRobGang, more);
    return;
  }
  // Same order as for a robot's claim: the tile leaves the discard row, the own tiles leave the
  // hand and the meld is listed before any replacement is drawn, so SelfDrawFlags judges the
  // finished state.
  seats_[Index(from)].discards.pop_back();
  p.drawn = kNoTile;
  Meld m;
  m.giver = from;
  m.claimed = tile;
  m.own = p.claimTiles;
  for (TileId t : m.own) TakeFromHand(player_, t);
  if (want == Decision::kGang) {
    m.kind = MeldKind::kGang;
    p.melds.push_back(m);
    WallDraw d;
    if (!DrawFor(player_, true, &d, now, more)) return;
    out->body = DrawReply(d, SelfDrawFlags(player_));
    more->notices.push_back(MeldNotice(kNoteGang, player_, m, &d));
  } else {
    m.kind = want == Decision::kPeng ? MeldKind::kPeng : MeldKind::kChi;
    p.melds.push_back(m);
    more->notices.push_back(MeldNotice(m.kind == MeldKind::kPeng ? kNotePeng : kNoteChi, player_, m, nullptr));
  }
  BeginTurn(player_, now);
}

// Serves what the player does with its own tiles: flowers, concealed gangs and added gangs. It
// needs the player's turn, or the window that the player's own added gang has opened. An added
// gang may pass through here several times: announced, held, then carried out.
void MjTable::OnOwnGang(int32_t id, const std::vector<int32_t>& w, int64_t now, Answer* out, TableOutput* more) {
  const std::string name = MjRequestName(id);
  Seat& p = seats_[Index(player_)];
  const bool robbing = phase_ == Phase::kRobGang && windowFrom_ == player_;
  if (phase_ == Phase::kIdle) {
    // An added gang robbed before its request came: the round has ended.
    out->code = kCodeHeld;
    return;
  }
  if (!PlayerTurn() && !robbing) {
    Refuse(name, "it is not the player's turn", id == kReqFlower ? kCodeNoTile : kCodeRefused, out);
    return;
  }
  if (id == kReqFlower) {
    const TileId flower = w[4];
    if (!IsFlower(flower) || !InHand(player_, flower)) {
      Refuse(name, "no flower of the hand", kCodeNoTile, out);
      return;
    }
    TakeFromHand(player_, flower);
    p.flowers.push_back(flower);
    WallDraw d;
    // A flower is laid out even when no replacement is left; the round then ends as drawn. The
    // gangs below instead ask for a tile at the tail beforehand and are refused without one.
    if (!DrawFor(player_, true, &d, now, more)) {
      out->code = kCodeNoTile;
      return;
    }
    out->body = DrawReply(d, SelfDrawFlags(player_));
    more->notices.push_back(Fields("flower", {{"chair", player_}, {"tile", flower}, {"replacement", d.tile}, {"wall", d.index}}));
    BeginTurn(player_, now);
    return;
  }
  const TileId tile = w[5];
  const std::vector<TileId> others = {w[6], w[7], w[8]};
  if (id == kReqGangConcealed) {
    // The four ids must be different tiles of one code, all in the hand: each of the three is
    // compared with the first, then the three with each other.
    bool ok = wall_.TailHasTile() && InHand(player_, tile) && !IsFlower(tile);
    for (TileId t : others) ok = ok && t != tile && InHand(player_, t) && MjSameCode(t, tile, kGameRuleWord);
    ok = ok && others[0] != others[1] && others[1] != others[2] && others[0] != others[2];
    if (!ok) {
      Refuse(name, "no concealed gang of those tiles", kCodeRefused, out);
      return;
    }
    Meld m;
    m.kind = MeldKind::kConcealedGang;
    m.giver = player_;
    m.claimed = tile;
    m.own = others;
    TakeFromHand(player_, tile);
    for (TileId t : others) TakeFromHand(player_, t);
    p.melds.push_back(m);
    WallDraw d;
    if (!DrawFor(player_, true, &d, now, more)) return;
    out->body = DrawReply(d, SelfDrawFlags(player_));
    more->notices.push_back(MeldNotice(kNoteConcealedGang, player_, m, &d));
    BeginTurn(player_, now);
    return;
  }
  // An added gang: the tile of the hand and the three of an exposed peng.
  const Meld* peng = nullptr;
  for (const Meld& m : p.melds) {
    if (m.kind != MeldKind::kPeng || !MjSameCode(m.claimed, tile, kGameRuleWord)) continue;
    // The request may name the peng's tiles in any order, so both lists are sorted first: 11, 9,
    // 10 and a peng of 10 with 9 and 11 both become 9, 10, 11.
    std::vector<TileId> of = {m.claimed, m.own[0], m.own[1]};
    std::vector<TileId> named = others;
    std::sort(of.begin(), of.end());
    std::sort(named.begin(), named.end());
    if (of == named) peng = &m;
  }
  if (!peng || !InHand(player_, tile) || !wall_.TailHasTile()) {
    Refuse(name, "no exposed peng takes that tile", kCodeRefused, out);
    return;
  }
  if (id == kReqGangAnnounce) {
    out->body.assign(kGangAnnounceReplySize, '\0');
    // An announcement repeated while the window is open is answered again but must not open a
    // second window, which would wipe the decisions already made.
    if (!robbing) OpenRobGang(player_, tile, now, more);
    return;
  }
  // 229049: carried out once nobody robs it; an unannounced one is
  // announced first.
  if (PlayerTurn() && !gangApproved_) OpenRobGang(player_, tile, now, more);
  // If some seat may still rob the gang, the window is open and the request is held. If none can,
  // OpenRobGang has already settled it and approved the gang, so this same request goes on and
  // carries it out.
  if (phase_ == Phase::kRobGang) {
    p.held = true;
    out->code = kCodeHeld;
    return;
  }
  // The approval holds for the announced tile alone; naming another tile of the hand does not use
  // it.
  if (phase_ != Phase::kTurn || windowTile_ != tile) {
    out->code = kCodeHeld;  // robbed: the round has ended
    return;
  }
  p.held = false;
  CompleteAddedGang(now, more, out);
}

}  // namespace tsv
