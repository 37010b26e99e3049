/*
 * Builds the bodies of a match room and registers its answers with the table server.
 * InstallMatchScript sets what enter, sign-up and withdrawal requests get, while MatchRunNotices
 * returns the notifications of a whole match for the caller to send. Fields are appended in
 * ascending offset order, with PadTo moving on to the next known offset, so the order of the
 * writer calls is the layout.
 */
#include "tools/tableserver/ts_match_script.h"

#include "tools/tableserver/ts_bodies.h"

namespace tsv {
namespace {
constexpr size_t kMatchPlayerBytes = 260;
constexpr size_t kStateBlockBytes = 68;
constexpr size_t kMatchResultBytes = 224;
constexpr size_t kAwardTextField = 136;
constexpr size_t kMatchTableBytes = 244;
constexpr size_t kMatchEndBytes = 40;
}  // namespace

Bytes MatchStartBody(const MatchStart& s) {
  BodyWriter w;
  w.Int(s.userId).PadTo(96).Int(s.rankBadge).Int(s.rankPoints).PadTo(kMatchPlayerBytes);
  // The state block's offsets count from the end of the player: countdown lands at 260 + 32 = 292
  // and stateValue at 304, in a body of 328 bytes.
  w.PadTo(kMatchPlayerBytes + 32).Int(s.countdown).Int(s.pointsNeeded).PadTo(kMatchPlayerBytes + 44);
  w.Int(s.stateValue).PadTo(kMatchPlayerBytes + kStateBlockBytes);
  return w.Get();
}

Bytes MatchResultBody(const MatchResult& r) {
  BodyWriter w;
  // Seven words from 12 end at 40, and the text field runs from 44 to 180, where the rank words
  // start.
  w.PadTo(12).Int(r.userId).Int(r.value16).Int(r.place).Int(r.gainedPoints).Int(r.coupons).Int(r.silver);
  w.Int(r.awardId).PadTo(44).Text(r.awardText, kAwardTextField);
  w.Int(r.rankBadge).Int(r.rankPoints).Int(r.nextRankPoints).PadTo(kMatchResultBytes);
  return w.Get();
}

Bytes MatchTablesBody(bool showImage, int32_t tables, int32_t places, const std::string& text) {
  BodyWriter w;
  // The text comes last and has no fixed width, so the body's length varies with it.
  w.PadTo(16).Int(showImage ? 1 : 0).Int(tables).Int(places).Raw(text).Zeros(1);
  return w.Get();
}

Bytes EliminationRoundBody(int32_t round) {
  BodyWriter w;
  w.PadTo(224).Int(round).PadTo(kMatchTableBytes);
  return w.Get();
}

Bytes MatchEndBody() { return Bytes(kMatchEndBytes, '\0'); }

Bytes MatchRefusalBody(const std::string& text) {
  BodyWriter w;
  w.PadTo(16).Raw(text).Zeros(1);
  return w.Get();
}

void InstallMatchScript(TableServer& server, const MatchScript& s) {
  Answer first;
  first.code = s.firstEnterCode;
  first.body = s.firstEnterBody;
  // Both answers are for the same request: this one serves a single enter, the one below those
  // after it.
  server.AnswerOnce(kReqMatchEnter, first);
  Answer later;
  later.code = s.laterEnterCode;
  later.body = s.laterEnterBody;
  server.Answer(kReqMatchEnter, later);

  Answer signUp;
  // The outcome travels as a pushed notification; the answer's own code and body are left at their
  // defaults.
  signUp.pushes.push_back(s.signUpAccepted ? Notice{kNoteSignUpDone, Bytes(16, '\0')}
                                           : Notice{kNoteSignUpFailed, MatchRefusalBody(s.signUpRefusal)});
  server.Answer(kReqMatchSignUp, signUp);
  Answer withdraw;
  withdraw.pushes.push_back(s.withdrawAccepted ? Notice{kNoteWithdrawDone, Bytes(16, '\0')}
                                               : Notice{kNoteWithdrawFailed, MatchRefusalBody(s.withdrawRefusal)});
  server.Answer(kReqMatchWithdraw, withdraw);
}

std::vector<Notice> MatchRunNotices(const MatchRun& run) {
  std::vector<Notice> out;
  out.push_back({kNoteMatchBegin, Bytes(16, '\0')});
  // Every round repeats the same table and place counts. Two rounds give 1 + 2 * 2 + 2 = 7
  // notices.
  for (int32_t round : run.rounds) {
    out.push_back({kNoteEliminationRound, EliminationRoundBody(round)});
    out.push_back({kNoteTablesPlaying, MatchTablesBody(false, run.tablesPlaying, run.places, "")});
  }
  out.push_back({kNoteMatchEnd, MatchEndBody()});
  out.push_back({kNoteMatchResult, MatchResultBody(run.result)});
  return out;
}

}  // namespace tsv
