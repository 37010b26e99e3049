#pragma once
// A headless root view in a match room: the root view rig's engine, skin and
// recording views, with a host that also keeps the match data and records
// the match requests.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/match_records.h"
#include "tests/frame/root_view_test_support.h"
#include "tests/support/test_env.h"

namespace matchtest {

class MatchTestHost : public rootview::RecordingHost {
 public:
  int32_t state = 0, countdown = 0, pointsNeeded = 0, stateValue = 0, round = 0, feeKind = 0, fee = 0;
  std::string text2 = "http://award.example/m?id=5";
  std::map<int32_t, MATCH_PLAYER_RECORD> matchPlayers;
  std::vector<std::string> requests;
  int32_t resultValue16 = -1, resultPlace = -1;
  int sorts = 0, fronts = 0;

  int32_t GetMatchState() const override { return state; }
  int32_t GetMatchCountdown() const override { return countdown; }
  void SetMatchCountdown(int32_t s) override { countdown = s; }
  int32_t GetMatchPointsNeeded() const override { return pointsNeeded; }
  int32_t GetMatchStateValue() const override { return stateValue; }
  int32_t GetMatchRound() const override { return round; }
  int32_t GetSignUpFeeKind() const override { return feeKind; }
  int32_t GetSignUpFee() const override { return fee; }
  std::string GetMatchText2() const override { return text2; }
  const MATCH_PLAYER_RECORD* FindMatchPlayer(int32_t id) const override {
    auto it = matchPlayers.find(id);
    return it == matchPlayers.end() ? nullptr : &it->second;
  }
  MATCH_PLAYER_RECORD* FindMatchPlayerMutable(int32_t id) override {
    auto it = matchPlayers.find(id);
    return it == matchPlayers.end() ? nullptr : &it->second;
  }
  void SetMatchResultValues(int32_t v16, int32_t place) override {
    resultValue16 = v16;
    resultPlace = place;
  }
  int SortMatchRanking() override { return ++sorts; }
  void BringMainWindowToFront() override { ++fronts; }
  int MatchSignUp() override { return Note("201231"); }
  int MatchWithdraw() override { return Note("201232"); }
  int RequestMatchInfo() override { return Note("201161"); }
  int RequestShownPlayer(int32_t id) override { return Note("201230:" + std::to_string(id)); }
  int Request201221() override { return Note("201221"); }

  int Note(const std::string& r) {
    requests.push_back(r);
    return 1;
  }
  int Count(const std::string& r) const {
    int n = 0;
    for (const std::string& s : requests) n += s == r;
    return n;
  }
};

// The root view rig with a match host, in match mode.
template <class Host>
class BasicMatchRig : public rootview::BasicRig<Host> {
 public:
  BasicMatchRig(int width = 1280, int height = 720) : rootview::BasicRig<Host>(width, height) {
    this->host.matchMode = true;
  }
};

using MatchRig = BasicMatchRig<MatchTestHost>;

}  // namespace matchtest
