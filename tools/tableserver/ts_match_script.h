#pragma once
// What the table server scripts for a match room: the answers of the match
// enter request 201220 (the sign-up screen, the start data and the final
// states), the answers to sign-up 201231 and withdrawal 201232 (which wait
// for no reply: the server answers with a notification), and the
// notifications of a running match, from its start to the result. Bodies are
// laid out here with the server's own writer, apart from the client's.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/tableserver/ts_bytes.h"
#include "tools/tableserver/ts_server.h"

namespace tsv {

constexpr int32_t kReqMatchEnter = 201220;
constexpr int32_t kReqMatchSignUp = 201231;
constexpr int32_t kReqMatchWithdraw = 201232;
constexpr int32_t kReqMatchInfo = 201161;
constexpr int32_t kReqMatchBeginDone = 201221;

// Reply codes of 201220.
enum MatchEnterCode : int32_t {
  kMatchStartData = 210500,
  kMatchStatusText = 210530,  // the body is a text; the client shows it and closes
  kMatchSignUpFee = 210521,
  kMatchWashout = 210531,
  kMatchStarted = 210533,
  kMatchEnd = 210534,
  kMatchSystemCancel = 210536,
  kMatchSelfCancel = 210537,
  kMatchWaitSignUpCheck = 210538,
  kMatchSystemRejected = 210539,
  kMatchLate = 210540,
};

// Notification codes of a match.
enum MatchNotice : int32_t {
  kNoteEliminationRound = 211150,
  kNoteMatchEnd = 211190,
  kNoteMatchResult = 211191,
  kNoteMatchBegin = 211199,
  kNoteMatchCancelled = 211201,
  kNoteSignUpDone = 211203,
  kNoteWithdrawDone = 211204,
  kNoteSignUpFailed = 211205,
  kNoteWithdrawFailed = 211206,
  kNoteTablesPlaying = 211220,
};

// 210500: the own match player (260 bytes, user id first) and the 68-byte
// match state block (countdown seconds at 32, points needed at 36, a value at 44).
struct MatchStart {
  int32_t userId = 0;
  int32_t rankBadge = 0;   // player at 96
  int32_t rankPoints = 0;  // player at 100
  int32_t countdown = 0;
  int32_t pointsNeeded = 0;
  int32_t stateValue = 0;
};
Bytes MatchStartBody(const MatchStart& s);

// 211191: MATCH_RESULT_RECORD, 224 bytes.
struct MatchResult {
  int32_t userId = 0;
  int32_t value16 = 0;
  int32_t place = 0;
  int32_t gainedPoints = 0;
  int32_t coupons = 0;
  int32_t silver = 0;
  int32_t awardId = 0;
  std::string awardText;  // GBK, at most 135 bytes
  int32_t rankBadge = 0;
  int32_t rankPoints = 0;
  int32_t nextRankPoints = 0;
};
Bytes MatchResultBody(const MatchResult& r);

// 211220: MATCH_TABLES_RECORD: flag at 16, tables at 20, places at 24, then
// a zero-terminated text (an image name with the flag, else a chat notice).
Bytes MatchTablesBody(bool showImage, int32_t tables, int32_t places, const std::string& text);
// 211150: the 244-byte match table record with the round at 224.
Bytes EliminationRoundBody(int32_t round);
// 211190: 40 bytes, not read by the client.
Bytes MatchEndBody();
// 211205, 211206: the refusal text at 16.
Bytes MatchRefusalBody(const std::string& text);

// How a match room answers the client.
struct MatchScript {
  // The answer to the first enter request, and to every later one.
  int32_t firstEnterCode = kMatchSignUpFee;
  Bytes firstEnterBody;
  int32_t laterEnterCode = kMatchStartData;
  Bytes laterEnterBody;
  // Sign-up: 211203, or 211205 with the text.
  bool signUpAccepted = true;
  std::string signUpRefusal;
  // Withdrawal: 211204, or 211206 with the text.
  bool withdrawAccepted = true;
  std::string withdrawRefusal;
};
void InstallMatchScript(TableServer& server, const MatchScript& script);

// The notifications of a match from its start to the result: 211199, one
// 211150 and 211220 per round, then 211190 and 211191.
struct MatchRun {
  std::vector<int32_t> rounds;  // round numbers
  int32_t tablesPlaying = 0;
  int32_t places = 0;
  MatchResult result;
};
std::vector<Notice> MatchRunNotices(const MatchRun& run);

}  // namespace tsv
