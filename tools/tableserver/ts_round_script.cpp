#include "tools/tableserver/ts_round_script.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "tools/tableserver/ts_mj_bodies.h"
#include "tools/tableserver/ts_mj_table.h"

namespace tsv {
namespace {

// The answer to a request that does not match the script.
constexpr int32_t kRefused = 10100;
// The draw-like replies (the draw, the flower, the gangs by id) are 32 bytes,
// the gang announcement's 48.
constexpr size_t kDrawReplySize = 32;
constexpr size_t kGangAnnounceReplySize = 48;

// The reply a request gets when its step names no draw: zeros of the
// request's reply size, nothing for a request answered by its code alone.
Bytes ZeroReply(int32_t request) {
  switch (request) {
    case kReqCatch:
    case kReqFlower:
    case kReqGangExposed:
    case kReqGangConcealed:
    case kReqGangAdded:
      return Bytes(kDrawReplySize, '\0');
    case kReqGangAnnounce:
      return Bytes(kGangAnnounceReplySize, '\0');
    default:
      return {};
  }
}

bool Number(const std::string& text, int32_t* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 0);
  if (errno || !end || *end || v < INT32_MIN || v > UINT32_MAX) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

bool Numbers(const std::string& text, std::vector<int32_t>* out) {
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    int32_t v;
    if (!Number(item, &v)) return false;
    out->push_back(v);
  }
  return !out->empty();
}

int32_t RequestId(const std::string& name) {
  for (int32_t id : MjRequestIds())
    if (MjRequestName(id) == name) return id;
  return 0;
}

bool ParseStart(const std::vector<std::string>& words, GameRoundStart* s, std::string* why) {
  s->waitingThrow = true;
  for (size_t i = 1; i < words.size(); ++i) {
    const size_t eq = words[i].find('=');
    if (eq == std::string::npos) return *why = "'" + words[i] + "' is not key=value", false;
    const std::string key = words[i].substr(0, eq), value = words[i].substr(eq + 1);
    std::vector<int32_t> list;
    int32_t v = 0;
    if (key.size() == 8 && key.compare(0, 7, "flowers") == 0 && key[7] >= '0' && key[7] <= '3') {
      if (!Numbers(value, &list) || list.size() > 36) return *why = "bad " + key, false;
      s->flowers[key[7] - '0'] = list;
      continue;
    }
    if (key == "dice" || key == "hand") {
      if (!Numbers(value, &list)) return *why = "bad " + key, false;
      if (key == "dice") {
        if (list.size() != 4) return *why = "dice takes four values", false;
        for (int k = 0; k < 4; ++k) s->dice[k] = list[static_cast<size_t>(k)];
      } else {
        if (list.size() > 14) return *why = "a hand holds at most 14 tiles", false;
        s->hand = list;
      }
      continue;
    }
    if (!Number(value, &v)) return *why = "bad " + key, false;
    if (key == "banker") s->banker = v;
    else if (key == "current") s->current = v;
    else if (key == "chair") s->handChair = v;
    else if (key == "break") s->wallTail = v;
    else if (key == "head") s->wallHead = v;
    else if (key == "tail-draws") s->tailDraws = v;
    else if (key == "joker") s->jokerIndex = v;
    else if (key == "flipped") s->flipped = v;
    else if (key == "wild") s->wildA = v;
    else if (key == "throw-wait") s->throwWait = v;
    else if (key == "claim-wait") s->claimWait = v;
    else if (key == "quick") s->quickPass = v;
    else return *why = "unknown start field " + key, false;
  }
  return true;
}

bool ParseExpect(const std::vector<std::string>& words, RoundStep* step, std::string* why) {
  if (words.size() < 2) return *why = "expect needs a request name", false;
  step->expect = true;
  step->request = RequestId(words[1]);
  if (!step->request) return *why = "no mahjong request is called '" + words[1] + "'", false;
  step->reply = ZeroReply(step->request);
  for (size_t i = 2; i < words.size(); ++i) {
    const std::string& w = words[i];
    const size_t eq = w.find('=');
    if (eq == std::string::npos) return *why = "'" + w + "' is not key=value", false;
    const std::string key = w.substr(0, eq), value = w.substr(eq + 1);
    if (key.size() > 1 && key[0] == '+') {
      int32_t offset = 0, v = 0;
      if (!Number(key.substr(1), &offset) || offset < 0 || offset % 4 || !Number(value, &v))
        return *why = "bad body word " + w, false;
      step->words.emplace_back(static_cast<size_t>(offset), v);
    } else if (key == "reply") {
      if (!Number(value, &step->code)) return *why = "bad reply code", false;
    } else if (key == "draw") {
      std::vector<int32_t> d;
      if (!Numbers(value, &d) || d.size() < 2 || d.size() > 3) return *why = "draw takes tile,wall[,flags]", false;
      step->reply.assign(kDrawReplySize, '\0');
      SetWordAt(step->reply, 4, static_cast<uint32_t>(d[0]));
      SetWordAt(step->reply, 8, static_cast<uint32_t>(d[1]));
      if (d.size() == 3) SetWordAt(step->reply, 12, static_cast<uint32_t>(d[2]));
    } else {
      return *why = "unknown expect field " + key, false;
    }
  }
  return true;
}

bool ParseResult(const std::vector<std::string>& words, RoundStep* step, std::string* why) {
  GameRoundResult r;
  for (size_t i = 1; i < words.size(); ++i) {
    const size_t eq = words[i].find('=');
    if (eq == std::string::npos) return *why = "'" + words[i] + "' is not key=value", false;
    const std::string key = words[i].substr(0, eq), value = words[i].substr(eq + 1);
    std::vector<int32_t> list;
    if (key == "winner") {
      if (!Number(value, &r.winner)) return *why = "bad winner", false;
    } else if (key == "silver") {
      if (!Numbers(value, &list) || list.size() != 4) return *why = "silver takes four values", false;
      for (int k = 0; k < 4; ++k) r.silver[k] = list[static_cast<size_t>(k)];
    } else if (key == "discarder") {
      if (!Number(value, &r.discarder)) return *why = "bad discarder", false;
    } else if (key == "tile") {
      if (!Number(value, &r.winningTile)) return *why = "bad tile", false;
    } else if (key == "self-drawn") {
      int32_t on = 0;
      if (!Number(value, &on)) return *why = "bad self-drawn", false;
      r.selfDrawn = on != 0;
    } else if (key.size() == 5 && key.compare(0, 4, "hand") == 0 && key[4] >= '0' && key[4] <= '3') {
      if (!Numbers(value, &list) || list.size() > 32) return *why = key + " takes at most 32 tiles", false;
      r.hands[key[4] - '0'] = list;
    } else {
      return *why = "unknown result field " + key, false;
    }
  }
  step->notice = Notice{kNoteRoundResult, RoundResultBody(r)};
  return true;
}

bool ParsePush(const std::vector<std::string>& words, RoundStep* step, std::string* why) {
  if (words.size() < 2) return *why = "push needs a notification name", false;
  MjFields fields;
  for (size_t i = 2; i < words.size(); ++i) {
    const size_t eq = words[i].find('=');
    int32_t v = 0;
    if (eq == std::string::npos || !Number(words[i].substr(eq + 1), &v))
      return *why = "bad field " + words[i], false;
    fields[words[i].substr(0, eq)] = v;
  }
  return MjNotice(words[1], fields, &step->notice, why);
}

}  // namespace

bool RoundScript::Load(const std::string& text, std::string* why) {
  std::stringstream in(text);
  std::string line;
  int number = 0;
  bool haveStart = false;
  while (std::getline(in, line)) {
    ++number;
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::stringstream ws(line);
    std::vector<std::string> words;
    for (std::string w; ws >> w;) words.push_back(w);
    if (words.empty()) continue;
    std::string reason;
    RoundStep step;
    step.line = number;
    bool ok = false;
    if (words[0] == "start") {
      ok = !haveStart && ParseStart(words, &start_, &reason);
      if (haveStart) reason = "a second start";
      haveStart = true;
      if (ok) continue;
    } else if (words[0] == "push") {
      ok = ParsePush(words, &step, &reason);
    } else if (words[0] == "expect") {
      ok = ParseExpect(words, &step, &reason);
    } else if (words[0] == "result") {
      ok = ParseResult(words, &step, &reason);
    } else {
      reason = "unknown step '" + words[0] + "'";
    }
    if (!ok) {
      *why = "line " + std::to_string(number) + ": " + reason;
      return false;
    }
    steps_.push_back(std::move(step));
  }
  if (!haveStart) return *why = "the script has no start line", false;
  return true;
}

void RoundScript::Install(TableServer& server) {
  server.SetResponder([this](const Request& r, Answer* out) { return Respond(r, out); });
}

std::vector<Notice> RoundScript::TakePushes() {
  std::vector<Notice> pushes;
  while (next_ < steps_.size() && !steps_[next_].expect) pushes.push_back(steps_[next_++].notice);
  return pushes;
}

bool RoundScript::Respond(const Request& r, Answer* out) {
  std::lock_guard<std::mutex> g(lock_);
  if (r.id == kReqStartReady) {
    if (started_) return false;
    started_ = true;
    out->code = 10;
    out->pushes.push_back(Notice{kNoteRoundStart, RoundStartBody(start_)});
    for (Notice& n : TakePushes()) out->pushes.push_back(std::move(n));
    return true;
  }
  // The relay and the look-on requests come at any time; they keep their
  // own answers.
  const std::string name = MjRequestName(r.id);
  if (name.empty() || name == "relay" || name == "ask-look-on" || name == "look-on-allowed" ||
      name == "notify-failure")
    return false;
  out->code = kRefused;
  if (!started_ || next_ >= steps_.size()) {
    Note(name + " after the script's end");
    return true;
  }
  const RoundStep& step = steps_[next_];
  std::string mismatch;
  if (step.request != r.id) {
    mismatch = name + " where line " + std::to_string(step.line) + " expects " + MjRequestName(step.request);
  } else {
    for (auto [offset, value] : step.words) {
      const int32_t got = offset + 4 <= r.body.size() ? static_cast<int32_t>(WordAt(r.body, offset)) : 0;
      if (offset + 4 > r.body.size() || got != value) {
        mismatch = name + " +" + std::to_string(offset) + " is " + std::to_string(got) + ", line " +
                   std::to_string(step.line) + " expects " + std::to_string(value);
        break;
      }
    }
  }
  if (!mismatch.empty()) {
    Note(std::move(mismatch));
    return true;
  }
  ++next_;
  out->code = step.code;
  out->body = step.reply;
  out->pushes = TakePushes();
  return true;
}

std::vector<Notice> RoundScript::Notices() const {
  std::lock_guard<std::mutex> g(lock_);
  std::vector<Notice> out{Notice{kNoteRoundStart, RoundStartBody(start_)}};
  for (const RoundStep& step : steps_)
    if (!step.expect) out.push_back(step.notice);
  return out;
}

void RoundScript::Note(std::string problem) {
  problems_.push_back(std::move(problem));
  ++problemsNoted_;
  if (problems_.size() > kKeptProblems) problems_.pop_front();
}

std::vector<std::string> RoundScript::Problems() const {
  std::lock_guard<std::mutex> g(lock_);
  return {problems_.begin(), problems_.end()};
}

std::vector<std::string> RoundScript::ProblemsSince(size_t& seen) const {
  std::lock_guard<std::mutex> g(lock_);
  const size_t first = problemsNoted_ - problems_.size();
  std::vector<std::string> out;
  if (seen < problemsNoted_)
    out.assign(problems_.begin() + static_cast<long>(std::max(seen, first) - first), problems_.end());
  seen = problemsNoted_;
  return out;
}

size_t RoundScript::StepsLeft() const {
  std::lock_guard<std::mutex> g(lock_);
  return steps_.size() - next_;
}

}  // namespace tsv
