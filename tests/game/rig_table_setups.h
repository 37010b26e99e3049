#pragma once
// What the table's tests through the real program share: the seatings they
// start from (a full table with the own player at chair 1, the same table
// with every relay echoed, the same table watched by the own user, two seats with the own player at chair 0), a
// scripted round started from the start button as far as its deal, the
// round the own seat wins on the banker's discard and its Hu button, a
// table notice delivered by its script name, a spectator's look-on
// request, the start of the table record of a round in play, the safe
// box's standing answers, the advert page's ranking refresh link, and the
// newest engine object of a kind, and the badge on a chair's board.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/core/object_module.h"
#include "frame/web_view.h"
#include "game/game_app.h"
#include "game/mj_game.h"
#include "mahjong/mj_notify_base.h"
#include "mahjong/mj_records.h"
#include "mahjong/mj_requests.h"
#include "net/game_server_connection.h"
#include "panels/advert_bar.h"
#include "panels/keypad_board.h"
#include "platform/web_view.h"
#include "tests/support/app_rig.h"
#include "tools/tableserver/ts_bytes.h"
#include "tools/tableserver/ts_mj_bodies.h"
#include "tools/tableserver/ts_round_script.h"

namespace rigtable {

// A full table: 东风 1002 at chair 0 with 3000 taels, the own player 南风
// at chair 1 (view 3), 西风 1003 at chair 2 with 4000 and 北风 1004 at
// chair 3 with 2000.
inline apprig::RigOptions FourPlayers(int32_t ownSilver = 5000) {
  apprig::RigOptions o;
  o.hall.chair = 1;
  o.hall.players.push_back(apprig::Player(1002, 0, "东风", 3000));
  o.hall.players.push_back(apprig::Player(o.hall.userId, 1, "南风", ownSilver));
  o.hall.players.push_back(apprig::Player(1003, 2, "西风", 4000));
  o.hall.players.push_back(apprig::Player(1004, 3, "北风", 2000));
  return o;
}

// The same seating in a window of another size.
inline apprig::RigOptions FourPlayers(int width, int height) {
  apprig::RigOptions o = FourPlayers();
  o.width = width;
  o.height = height;
  return o;
}

// The full table watched by the own user as a spectator (看客, 100 taels)
// of chair 1, whose seat 南风 is user 1005.
// The full table, with the server passing every relay on to the whole
// table.
inline apprig::RigOptions FourPlayersWithEcho() {
  apprig::RigOptions o = FourPlayers();
  o.serverScript = "reply 229510 10 echo=229500\n";
  return o;
}

// The badge a chair's board shows ("" when none).
inline std::string Badge(MjGame& table, int32_t chair) {
  MjPlayerBoard* b = table.GetBoard(table.ChairToView(chair));
  if (!b || !b->GetStatusBadge() || !b->GetStatusBadge()->IsVisible()) return "";
  return b->GetBadgeImage();
}

inline apprig::RigOptions FourPlayersWatched() {
  apprig::RigOptions o = FourPlayers();
  o.hall.lookOn = 1;
  o.hall.players[1] = apprig::Player(1005, 1, "南风", 5000);
  PLAYER_RECORD me = apprig::Player(o.hall.userId, 1, "看客", 100);
  me.lookOn = 1;
  o.hall.spectators.push_back(me);
  return o;
}

// Two seats: the own player 东风 at chair 0 with 5000 taels, 南风 1002 at
// chair 1 with 3000.
inline apprig::RigOptions TwoPlayers() {
  apprig::RigOptions o;
  o.hall.players.push_back(apprig::Player(o.hall.userId, 0, "东风", 5000));
  o.hall.players.push_back(apprig::Player(1002, 1, "南风", 3000));
  return o;
}

// The own chair 1 (banker chair 2) wins on the banker's discard: the hu
// request is answered with the round's result.
inline constexpr const char* kWinningRound = R"(
start banker=2 chair=1 dice=3,5,0,0 break=40 head=93 throw-wait=15 claim-wait=8 hand=0,1,11,20,6,15,24,40,49,58,100,104,108
expect hu
result winner=1 silver=-30,90,-30,-30
)";

// Installs the scripted round on the server, presses the start button,
// waits (in real time) for the round start and lets the dice and the deal
// run (3.3 s of program time).
inline void StartTheScriptedRound(apprig::AppRig& rig, tsv::RoundScript& script, const char* text) {
  std::string why;
  ASSERT_TRUE(script.Load(text, &why)) << why;
  script.Install(rig.Server());
  rig.Frames(5);
  rig.ClickOn(rig.Table()->GetStartButton());
  ASSERT_TRUE(rig.WaitUntil([&] { return rig.App().IsEntered(); }, 10000)) << rig.Log();
  rig.Step(3300);
}

// The banker's (chair 2) discard of tile 2 may be won: the Hu button is on.
inline void OfferTheWin(MjGame& table) {
  MjClaimOption& hu = table.ClaimOption(MJ_OPTION_HU);
  hu.giverChair = 2;
  hu.tile = 2;
  table.TableInput().EnableClaimButton(MJ_OPTION_HU, 1);
}

// The win offered and taken with the Hu button: the hu request goes out.
inline void WinWithTheHuButton(apprig::AppRig& rig) {
  MjGame& table = *rig.Table();
  OfferTheWin(table);
  rig.Frames(3);
  rig.ClickOn(table.GetClaimButton(MJ_OPTION_HU));
  ASSERT_TRUE(rig.WaitForRequest(MJ_REQ_HU)) << rig.Log();
}

// A spectator's request to see the own hand, delivered.
inline bool AskToLookOn(apprig::AppRig& rig, int32_t spectator) {
  tsv::Bytes ask(4, '\0');
  tsv::SetWordAt(ask, 0, static_cast<uint32_t>(spectator));
  return rig.Deliver(MJ_NOTIFY_LOOK_ON_REQUEST, ask);
}

// A table notice by its script name, delivered; false (and a failure) when
// the name or its fields are unknown.
inline bool Push(apprig::AppRig& rig, const std::string& name, const tsv::MjFields& fields) {
  tsv::Notice n;
  std::string why;
  if (!tsv::MjNotice(name, fields, &n, &why)) {
    ADD_FAILURE() << why;
    return false;
  }
  return rig.Deliver(n.code, n.body);
}

// The table record's start of a round in play after the scripted rounds'
// start: banker chair 2, dice 3 and 5, the wall broken at 40 with the
// turned-up tile at 38 (77, the wild tile 78), 15 seconds to discard and 8
// to claim, a base of 100 taels, round 1.
inline void RoundInPlay(MJ_START_DATA& d) {
  d.dwStatus = kMjStatusPlaying;
  d.nBoutCount = 1;
  d.nBanker = 2;
  d.nBaseSilver = 100;
  d.nThrowWait = 15;
  d.nPGCHWait[0] = 8;
  d.nDice = {3, 5, 0, 0};
  d.nWallTail = 40;
  d.nJokerNO = 38;
  d.nFanID = 77;
  d.nWildA = 78;
  d.nWildB = -1;
}

// A body of n bytes with little-endian words at the given offsets.
inline tsv::Bytes Words(size_t n, std::initializer_list<std::pair<size_t, int32_t>> words) {
  tsv::Bytes b(n, '\0');
  for (const auto& [offset, value] : words) tsv::SetWordAt(b, offset, static_cast<uint32_t>(value));
  return b;
}

// A reply of code 10 with the given body, sent at once.
inline tsv::Answer Reply(tsv::Bytes body) {
  tsv::Answer a;
  a.body = std::move(body);
  return a;
}

// The safe box's protection code's challenge.
inline constexpr int32_t kSafeBoxChallenge = 777;

// The safe box's answers: a balance of 9000, and every transfer and
// challenge accepted.
inline void AnswerTheSafeBox(apprig::AppRig& rig) {
  const int32_t user = rig.Script().userId;
  rig.Server().Answer(kReqOpenSafeBox, Reply(Words(32, {{0, user}, {4, 9000}})));
  rig.Server().Answer(kReqDepositSilver, Reply(Words(8, {})));
  rig.Server().Answer(kReqQuerySafeBoxCode, Reply(Words(24, {{0, user}, {4, kSafeBoxChallenge}})));
  rig.Server().Answer(kReqTakeSilver, Reply(Words(8, {})));
}

// The password keypad while it is shown, else null.
inline NumKeyPadDlg* ShownKeypad(apprig::AppRig& rig) {
  auto* keypad = rig.FindAs<NumKeyPadDlg>("NumKeyPadDlg");
  return keypad && keypad->IsVisible() ? keypad : nullptr;
}

// The advert page's ranking refresh link ("刷新排名").
inline constexpr const char* kRankingUrl = "http://adverts.example/ranking";

// The advert bar's page, made to show the ranking refresh link; null (and
// a failure) without one.
inline plat::NullWebView* AdvertPageWithRankingLink(apprig::AppRig& rig) {
  auto* bar = rig.FindAs<AdvertBar>("AdvertBar");
  if (!bar || !bar->GetWebView()) {
    ADD_FAILURE() << "no advert bar with its page";
    return nullptr;
  }
  auto* page = dynamic_cast<plat::NullWebView*>(bar->GetWebView()->GetBackend());
  if (!page) {
    ADD_FAILURE() << "the advert page is not the headless one";
    return nullptr;
  }
  page->SetElements({{apprig::Gbk("刷新排名"), kRankingUrl}});
  return page;
}

// How often the page was sent to the ranking (gone to, or held back by its
// host filter).
inline int RankingRefreshes(const plat::NullWebView& page) {
  int n = 0;
  for (const auto* list : {&page.Navigations(), &page.Cancelled()})
    for (const plat::WebNavigation& nav : *list) n += nav.url == kRankingUrl ? 1 : 0;
  return n;
}

// The newest engine object of a kind.
template <typename T>
T* Newest(const apprig::AppRig& rig) {
  ObjectModule* om = rig.Objects();
  T* found = nullptr;
  int seen = 0;
  for (int32_t id = 1; seen < om->GetObjectCount() && id < (1 << 24); ++id) {
    GameObject* o = om->FindById(id);
    if (!o) continue;
    ++seen;
    if (auto* t = dynamic_cast<T*>(o)) found = t;
  }
  return found;
}

}  // namespace rigtable
