/*
 * Turns a text script into replay file bytes, one statement per line. Each line is split into
 * words and key=value pairs, then run against state that builds up in one object: header, table,
 * players and records. Statements read that state as it stands, so a table, player or recorder
 * line affects only the notifications below it. Errors are collected with their line numbers while
 * reading goes on, and the file is written at the end only if there were none.
 */
#include "tools/replaywriter/replay_script.h"

#include <algorithm>
#include <array>
#include <set>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <sstream>

#include "frame/replay_file.h"
#include "tools/replaywriter/replay_writer.h"
#include "platform/text.h"
#include "tools/tableserver/ts_bodies.h"

namespace replaywriter {
namespace {

// One parsed line. Since values is a map, a key given twice keeps its last value.
struct Statement {
  std::vector<std::string> words;             // words before the first key=value
  std::map<std::string, std::string> values;  // key=value pairs
};

// Splits a line into words; a double-quoted part keeps its blanks.
bool Tokenize(const std::string& line, std::vector<std::string>& out, std::string& error) {
  std::string word;
  // inWord is separate from word being empty, so that "" still yields an empty word. Quotes are
  // dropped and may start mid-word: name="a b" becomes the single token name=a b.
  bool inWord = false, quoted = false;
  for (char c : line) {
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else {
        word += c;
      }
    } else if (c == '"') {
      quoted = true;
      // Carriage returns count as blanks, so scripts with Windows line ends read the same.
      inWord = true;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      if (inWord) out.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (quoted) {
    error = "unterminated quote";
    return false;
  }
  if (inWord) out.push_back(word);
  return true;
}

// Accepts decimal, or hex with a leading 0x, from INT32_MIN to UINT32_MAX, so that a 32-bit field
// can be written signed or unsigned. The whole text must be used up: "12a" and a bare "0x" are
// refused.
bool ParseInt(const std::string& text, int64_t& out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const long long v = std::strtoll(text.c_str(), &end, hex ? 16 : 10);
  if (errno != 0 || *end != '\0' || v < INT32_MIN || v > UINT32_MAX) return false;
  out = v;
  return true;
}

class Script {
 public:
  bool Line(int number, const std::string& text) {
    line_ = number;
    std::string trimmed = plat::TrimSpaces(text);
    // A '#' starts a comment only as the first character of the trimmed line; further along it is
    // ordinary text, as in an emoticon code.
    if (trimmed.empty() || trimmed[0] == '#') return true;
    std::vector<std::string> tokens;
    std::string error;
    if (!Tokenize(trimmed, tokens, error)) return Fail(error);
    Statement s;
    for (const std::string& t : tokens) {
      // Splits at the first '=', so text=a=b gives the value a=b. A token that starts with '=' has
      // no key and counts as a word.
      const size_t eq = t.find('=');
      if (eq == std::string::npos || eq == 0) {
        if (!s.values.empty()) return Fail("the word \"" + t + "\" follows key=value pairs");
        s.words.push_back(t);
      } else {
        s.values[t.substr(0, eq)] = t.substr(eq + 1);
      }
    }
    used_.clear();
    // The lookup helpers read the statement through this pointer, so they may only be called while
    // Run is active. It is cleared afterwards because it points at a local.
    stmt_ = &s;
    const bool ok = Run(s);
    stmt_ = nullptr;
    if (!ok) return false;
    // Run has marked each key it asked for, so whatever is left is misspelled or does not belong
    // to the statement. The statement has already taken effect by now, but the recorded error
    // keeps Finish from writing a file.
    for (const auto& [key, value] : s.values)
      if (!used_.count(key)) return Fail("unknown key \"" + key + "\"");
    return true;
  }

  std::optional<std::vector<uint8_t>> Finish(std::vector<std::string>& errors) {
    errors.insert(errors.end(), errors_.begin(), errors_.end());
    // A single bad line means no file at all, since the state may be half updated.
    if (!errors_.empty()) return std::nullopt;
    ReplayContent c;
    c.header = header_;
    c.header.layout = layout_;
    c.table = table_;
    c.matchTable = matchTable_;
    // The map is keyed by chair, so players are written in ascending chair order whatever their
    // order in the script.
    for (const auto& [chair, p] : players_) c.players.push_back(p);
    c.levelTitles.assign(levelTitles_.begin(), levelTitles_.end());
    c.seats = seatCount_;
    c.records = records_;
    c.saveDate = saveDate_;
    c.saveTime = saveTime_;
    std::optional<std::vector<uint8_t>> file = WriteReplay(c);
    if (!file) errors.push_back("the replay could not be compressed");
    return file;
  }

 private:
  using Record = ReplayRecord;


  // Returns false so that callers can record the error and leave in one statement.
  bool Fail(const std::string& message) {
    errors_.push_back("line " + std::to_string(line_) + ": " + message);
    return false;
  }

  // A key's value; fallback when absent. False (and an error) when present
  // but not a number.
  bool Int(const char* key, int32_t& out, int32_t fallback = 0) {
    // Marked even when the key is absent, which does no harm: the check in Line only goes through
    // keys that are present.
    used_.insert(key);
    auto it = stmt_->values.find(key);
    if (it == stmt_->values.end()) {
      out = fallback;
      return true;
    }
    int64_t v = 0;
    if (!ParseInt(it->second, v)) return Fail(std::string("\"") + key + "\" is not a number: " + it->second);
    // Goes through uint32_t to keep the bit pattern, so 4294967295 and 0xFFFFFFFF are both stored
    // as -1.
    out = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
  }
  std::string Text(const char* key, const std::string& fallback = {}) {
    used_.insert(key);
    auto it = stmt_->values.find(key);
    return it == stmt_->values.end() ? fallback : plat::Utf8ToGbk(it->second);
  }
  bool Has(const char* key) const { return stmt_->values.count(key) != 0; }
  // n includes the statement's own name, so a statement taking only key=value pairs expects 1.
  bool Words(const Statement& s, size_t n, const char* form) {
    if (s.words.size() != n) return Fail(std::string("expected: ") + form);
    return true;
  }
  bool WordInt(const std::string& word, int32_t& out) {
    int64_t v = 0;
    if (!ParseInt(word, v)) return Fail("not a number: " + word);
    out = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
  }

  // Shared by the player statement and the sit body. The chain stops at the first bad number,
  // which gives one error per line; the keys not reached stay unmarked, but Line returns before it
  // checks for unknown ones.
  bool ReadPlayer(tsv::Player& p) {
    int32_t flags = 0;
    bool ok = Int("id", p.userId) && Int("chair", p.chair) && Int("table", p.table, table_.tableNo) &&
              Int("flags", flags) && Int("state", p.state) && Int("silver", p.silver) && Int("points", p.points) &&
              Int("character", p.characterId) && Int("level", p.levelId) && Int("wins", p.wins) &&
              Int("losses", p.losses) && Int("draws", p.draws) && Int("rounds", p.rounds) &&
              Int("disconnections", p.disconnections) && Int("experience", p.experienceTime) &&
              Int("value68", p.value68) && Int("value72", p.value72);
    p.flags = static_cast<uint32_t>(flags);
    p.nickname = Text("name");
    p.remark = Text("remark");
    // Titles are kept by user id, apart from the player, so one given in a sit body reaches the
    // file as well. The latest line for an id decides, and leaving title= out stores an empty
    // title.
    levelTitles_[p.userId] = Text("title");
    if (ok && (p.chair < 0 || p.chair >= replay::kMaxSeats)) return Fail("chair " + std::to_string(p.chair));
    return ok;
  }

  std::vector<tsv::Player> PlayersByChair() const {
    std::vector<tsv::Player> out;
    for (const auto& [chair, p] : players_) out.push_back(p);
    return out;
  }

  // Fills the array from the front and leaves the remaining entries as they were, so "5,-5" sets
  // only the first two. A ninth value is an error, and so is an empty item between commas.
  bool IntList(const char* key, std::array<int32_t, 8>& out) {
    used_.insert(key);
    auto it = stmt_->values.find(key);
    if (it == stmt_->values.end()) return true;
    std::stringstream in(it->second);
    std::string item;
    size_t i = 0;
    while (std::getline(in, item, ',')) {
      if (i >= out.size()) return Fail(std::string("\"") + key + "\" has more than 8 values");
      if (!WordInt(item, out[i++])) return false;
    }
    return true;
  }

  // Builds the body called name and sets its usual code. Missing table and room keys fall back to
  // the table statement read so far, so that statement has to come first.
  bool Body(const std::string& name, Record& r) {
    int32_t code = 0;
    if (name == "sit") {
      tsv::Player p;
      if (!ReadPlayer(p)) return false;
      r.code = 211011;
      r.body = tsv::SitBody(p);
    } else if (name == "leave") {
      int32_t id = 0, chair = 0, table = 0, agreed = 0;
      if (!(Int("id", id) && Int("chair", chair) && Int("table", table, table_.tableNo) && Int("agreed", agreed)))
        return false;
      r.code = 211010;
      r.body = tsv::LeaveBody(id, chair, table, agreed != 0);
    } else if (name == "silver") {
      int32_t chair = 0, silver = 0, guard = 1;
      if (!(Int("chair", chair) && Int("silver", silver) && Int("guard", guard, 1))) return false;
      r.code = 211600;
      r.body = tsv::SilverBody(chair, guard, silver);
    } else if (name == "chat") {
      tsv::Head h;
      if (!(Int("id", h.userId) && Int("room", h.roomId, table_.roomId) && Int("table", h.table, table_.tableNo) &&
            Int("chair", h.chair)))
        return false;
      r.code = 201210;
      r.body = tsv::ChatBody(h, Text("machine"), Text("text"));
    } else if (name == "call") {
      tsv::Head h;
      int32_t called = 0, calledChair = 0;
      if (!(Int("id", h.userId) && Int("room", h.roomId, table_.roomId) && Int("table", h.table, table_.tableNo) &&
            Int("chair", h.chair) && Int("called", called) && Int("called-chair", calledChair)))
        return false;
      r.code = 201200;
      r.body = tsv::PlayerCallBody(h, called, calledChair);
    } else if (name == "tables") {
      int32_t table = 0;
      if (!Int("table", table, table_.tableNo)) return false;
      r.code = 211028;
      r.body = tsv::TableDataBody(table, PlayersByChair());
    } else if (name == "seats") {
      // The own chair defaults to the one from the recorder statement, if that has already been
      // read.
      int32_t table = 0, own = 0;
      if (!(Int("table", table, table_.tableNo) && Int("own-chair", own, header_.chair))) return false;
      r.code = 211700;
      r.body = tsv::SeatListBody(table, own, PlayersByChair());
    } else if (name == "result") {
      tsv::RoundResult res;
      int32_t mask = 0;
      if (!(Int("players", res.players, 4) && IntList("first", res.first) && IntList("second", res.second) &&
            IntList("third", res.third) && IntList("fourth", res.fourth) && Int("mask", mask)))
        return false;
      res.leaveOutMask = static_cast<uint32_t>(mask);
      r.code = 211080;
      r.body = tsv::RoundResultBody(res);
    } else if (name == "raw") {
      if (!Has("code")) return Fail("raw needs code=");
      if (Has("hex")) {
        // Marked by hand because the value is read directly, without Text. When hex= is given,
        // text= is never asked for and is therefore reported as an unknown key.
        used_.insert("hex");
        const std::string hex = stmt_->values.at("hex");
        if (hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
          return Fail("hex= is not an even number of hex digits");
        r.body = tsv::FromHex(hex);
      } else {
        r.body = Text("text");
      }
    } else {
      return Fail("unknown body \"" + name + "\"");
    }
    // Runs for every body, with the code chosen above as fallback, so code=N can send a named body
    // under another code. For raw this is where the required code is read.
    if (!Int("code", code, r.code)) return false;
    r.code = code;
    return true;
  }

  bool Run(const Statement& s) {
    const std::string& cmd = s.words.empty() ? std::string() : s.words[0];
    if (cmd == "layout") {
      if (!Words(s, 2, "layout game|match")) return false;
      if (s.words[1] == "game") {
        layout_ = replay::Layout::kGame;
      } else if (s.words[1] == "match") {
        layout_ = replay::Layout::kMatch;
      } else {
        return Fail("unknown layout \"" + s.words[1] + "\"");
      }
      return true;
    }
    if (cmd == "game") {
      if (!Words(s, 2, "game CODE")) return false;
      // The limit comes from the layout set so far: 9 characters for game, 10 for match. A
      // ten-character code therefore needs "layout match" above it.
      if (s.words[1].size() > (layout_ == replay::Layout::kGame ? 9u : 10u)) return Fail("game code too long");
      header_.gameCode = s.words[1];
      return true;
    }
    if (cmd == "game-id") return Words(s, 2, "game-id N") && WordInt(s.words[1], header_.gameId);
    if (cmd == "version")
      return Words(s, 3, "version MAJOR MINOR") && WordInt(s.words[1], header_.versionMajor) &&
             WordInt(s.words[2], header_.versionMinor);
    if (cmd == "recorder")
      return Words(s, 3, "recorder USER CHAIR") && WordInt(s.words[1], header_.userId) &&
             WordInt(s.words[2], header_.chair);
    if (cmd == "started")
      return Words(s, 3, "started DATE TIME") && WordInt(s.words[1], header_.startDate) &&
             WordInt(s.words[2], header_.startTime);
    if (cmd == "saved")
      return Words(s, 3, "saved DATE TIME") && WordInt(s.words[1], saveDate_) && WordInt(s.words[2], saveTime_);
    if (cmd == "match") {
      if (!Words(s, 1, "match id=N title=T")) return false;
      header_.matchTitle = Text("title");
      return Int("id", header_.matchId);
    }
    if (cmd == "table") {
      if (!Words(s, 1, "table key=value ...")) return false;
      int32_t upload = 0;
      // Keys missing from a table line are set to 0, even if an earlier table line gave them. Only
      // seats falls back to its current value.
      bool ok = Int("room", table_.roomId) && Int("table", table_.tableNo) && Int("flags", table_.roomFlags) &&
                Int("options", table_.roomOptions) && Int("silver-room", table_.silverRoom) &&
                Int("bouts", table_.boutCount) && Int("banker", table_.bankerChair) &&
                Int("stake-points", table_.baseStakePoints) && Int("stake-silver", table_.baseStakeSilver) &&
                Int("upload", upload) && Int("seats", seatCount_, seatCount_);
      // Kept in step with the game block, so the same table statement serves either layout.
      matchTable_.roomId = table_.roomId;
      matchTable_.tableNo = table_.tableNo;
      matchTable_.uploadFlag = upload;
      // -1 passes because it is the starting value, meaning that no count was given.
      if (ok && (seatCount_ < -1 || seatCount_ > replay::kMaxSeats)) return Fail("seats must be 0-8");
      return ok;
    }
    if (cmd == "player") {
      if (!Words(s, 1, "player key=value ...")) return false;
      tsv::Player p;
      if (!ReadPlayer(p)) return false;
      // A later line for the same chair replaces the earlier player. Table and seat bodies already
      // built keep the players they were made with.
      players_[p.chair] = p;
      return true;
    }
    if (cmd == "at" || cmd == "snapshot") {
      if (!Words(s, 3, "at MS BODY key=value ...")) return false;
      Record r;
      if (!WordInt(s.words[1], r.elapsed)) return false;
      // Also catches times above INT32_MAX, which wrap when stored: 3000000000 arrives here as
      // -1294967296.
      if (r.elapsed < 0) return Fail("a negative time");
      if (!Body(s.words[2], r)) return false;
      r.snapshot = cmd == "snapshot";
      if (r.snapshot) {
        for (const Record& other : records_)
          if (other.snapshot) return Fail("a second snapshot record");
      }
      // Records stay in script order; they are not sorted by time.
      records_.push_back(std::move(r));
      return true;
    }
    return Fail("unknown statement \"" + cmd + "\"");
  }

  int line_ = 0;
  const Statement* stmt_ = nullptr;
  std::set<std::string> used_;
  std::vector<std::string> errors_;
  replay::Layout layout_ = replay::Layout::kGame;
  replay::Header header_ = GameHeader();
  replay::GameTableBlock table_;
  replay::MatchTableBlock matchTable_;
  int32_t seatCount_ = -1;
  int32_t saveDate_ = 0, saveTime_ = 0;
  std::map<int32_t, tsv::Player> players_;
  std::map<int32_t, std::string> levelTitles_;
  std::vector<Record> records_;
};

}  // namespace

// The result of each line is ignored on purpose, so one pass reports every bad line. Blank and
// comment lines are counted too, which keeps the numbers in the messages equal to those in the
// script.
std::optional<std::vector<uint8_t>> BuildReplay(const std::string& script, std::vector<std::string>& errors) {
  Script s;
  std::stringstream in(script);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) s.Line(++number, line);
  return s.Finish(errors);
}

}  // namespace replaywriter
