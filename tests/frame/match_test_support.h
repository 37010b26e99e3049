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

// The recording host (which keeps the match data) noting the match requests.
class MatchTestHost : public rootview::RecordingHost {
 public:
  std::vector<std::string> requests;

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
