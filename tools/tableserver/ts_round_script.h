#pragma once
// A scripted round of mahjong for the table server: the start of the round
// (dice, wall, hands, the turned-up tile) pushed when the client says it is
// ready, then the steps in their order. A "push" step sends a mahjong
// notification; an "expect" step waits for the client's next play request,
// checks it against the script (its name and the body words the script
// names) and answers with the scripted code and reply (a request that
// answers with a body gets one of its size, zeros unless a draw is given). The pushes that
// follow an expect go out with its answer, so the client meets them in
// order. A request that does not match is answered 10100 and noted.
//
// The format, one step a line ('#' starts a comment), documented with
// examples in tools/tableserver/README.md:
//   start banker=<chair> [current=<chair>] [dice=a,b,c,d] [break=<n>]
//         [head=<n>] [tail-draws=<n>] [joker=<n>] [flipped=<tile>]
//         [wild=<tile>] [throw-wait=<s>] [claim-wait=<s>] [chair=<own chair>]
//         [hand=t,t,...] [flowers<chair>=t,t,...]
//   push <notice> [<field>=<value>]...        (the names of MjNotice)
//   expect <request> [+<offset>=<value>]... [reply=<code>]
//          [draw=<tile>,<wall>[,<flags>]]
//   result [winner=<chair>] [silver=a,b,c,d] [discarder=<chair>] [tile=<t>]
//          [self-drawn=1] [hand0=t,t,...] ... [hand3=t,t,...]
// Values are decimal or 0x hex; a request name is one of MjRequestName.
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tools/tableserver/ts_bytes.h"
#include "tools/tableserver/ts_game_bodies.h"
#include "tools/tableserver/ts_server.h"

namespace tsv {

// The platform's ready request: the client's start button.
constexpr int32_t kReqStartReady = 201160;

struct RoundStep {
  bool expect = false;
  int line = 0;
  // push: the notification.
  Notice notice;
  // expect: the request, the body words it must hold, the answer.
  int32_t request = 0;
  std::vector<std::pair<size_t, int32_t>> words;
  int32_t code = 10;
  Bytes reply;
};

class RoundScript {
 public:
  // False with the line's number and the reason.
  bool Load(const std::string& text, std::string* why);
  // The server answers the ready request and the play requests from the
  // script; every other request keeps its own answer.
  void Install(TableServer& server);

  // The requests that did not match, each with the step it met: the most
  // recent kKeptProblems, and those since a count (seen becomes the count
  // noted in all).
  std::vector<std::string> Problems() const;
  std::vector<std::string> ProblemsSince(size_t& seen) const;
  static constexpr size_t kKeptProblems = 1024;
  // The steps not yet reached.
  size_t StepsLeft() const;
  const GameRoundStart& Start() const { return start_; }
  // Every notification the round sends, in its order: the round start, then
  // each push and the result (what a replay of the round holds).
  std::vector<Notice> Notices() const;

 private:
  // The answer of a request, when the script has one.
  bool Respond(const Request& r, Answer* out);
  // The pushes from the step at `next_` up to the next expect.
  std::vector<Notice> TakePushes();

  GameRoundStart start_;
  std::vector<RoundStep> steps_;
  mutable std::mutex lock_;
  size_t next_ = 0;
  bool started_ = false;
  std::deque<std::string> problems_;
  size_t problemsNoted_ = 0;
  // Notes a mismatch, forgetting the oldest past the bound (lock_ held).
  void Note(std::string problem);
};

}  // namespace tsv
