#pragma once
// The bodies the game-server connection writes and reads and the
// notification bodies the sink reads, each described once. The mahjong and
// game dispatchers describe theirs the same way.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/record_layout.h"

// ---------------------------------------------------------------------------
// Requests. Every request body is one layout over the same field set; the
// connection fills the fields it needs and writes the layout of the id.

struct RequestFields {
  int32_t userId = 0, roomId = 0, tableNo = 0, chairNo = 0;
  int32_t gameId = 0, matchId = 0, flags = 0, lookOn = 0;
  int32_t value = 0, value2 = 0, kind = 0, amount = 0, answer = 0, direction = 0, silver = 0;
  int32_t otherUser = 0, otherChair = 0, ownTable = 0, ownChair = 0, ownUser = 0, isOther = 0;
  int32_t settings = 0, roomValueA = 0, roomValueB = 0;
  int32_t average = 0, largest = 0;
  int32_t code = 0, detail = 0, length = 0, tick = 0;
  int32_t lastCode = 0, lastSubId = 0, lastLength = 0, lastTick = 0;
  std::string machineId, nickname, text;
};

namespace request_layout {
using F = RequestFields;
using layout::I32;
using layout::Text;

constexpr size_t kMachineIdField = 32;

// The four head words most requests begin with.
#define VONU_REQUEST_HEAD I32(0, &F::userId), I32(4, &F::roomId), I32(8, &F::tableNo), I32(12, &F::chairNo)

constexpr auto kHead32 = layout::Make<F>(32, VONU_REQUEST_HEAD);
constexpr auto kCheckVersion = layout::Make<F>(0);
// 200110: the enter request (the enter extension follows when the room asks).
constexpr auto kEnter = layout::Make<F>(108, I32(0, &F::userId), I32(4, &F::flags), I32(8, &F::gameId),
                                        I32(12, &F::roomId), I32(16, &F::tableNo), I32(20, &F::chairNo),
                                        Text(24, kMachineIdField, &F::machineId), I32(56, &F::lookOn),
                                        I32(72, &F::settings), I32(88, &F::roomValueB));
// 201220: the match enter request.
constexpr auto kMatchEnter = layout::Make<F>(176, I32(0, &F::userId), I32(4, &F::flags), I32(8, &F::gameId),
                                             I32(12, &F::matchId), I32(16, &F::roomId), I32(20, &F::tableNo),
                                             I32(24, &F::chairNo), Text(28, kMachineIdField, &F::machineId),
                                             I32(60, &F::lookOn), I32(64, &F::roomValueA),
                                             I32(68, &F::roomValueB));
// 201303: a silver reward.
constexpr auto kReward = layout::Make<F>(192, I32(0, &F::userId), I32(4, &F::gameId), I32(8, &F::roomId),
                                         I32(12, &F::tableNo), I32(16, &F::chairNo), I32(20, &F::amount),
                                         Text(28, kMachineIdField, &F::machineId));
// 201120 and 201125: the player who goes, and the own place.
constexpr auto kQuit = layout::Make<F>(96, I32(0, &F::otherUser), I32(4, &F::roomId), I32(8, &F::tableNo),
                                       I32(12, &F::otherChair), I32(16, &F::isOther), I32(20, &F::ownTable),
                                       I32(24, &F::ownChair), I32(28, &F::ownUser),
                                       Text(32, kMachineIdField, &F::machineId));
// 201210 and 201211: a text of at most 61 characters and a zero.
constexpr auto kChat = layout::Make<F>(128, VONU_REQUEST_HEAD, Text(16, kMachineIdField, &F::machineId),
                                       Text(48, 62, &F::text));
// 201200: call a player.
constexpr auto kCall = layout::Make<F>(40, VONU_REQUEST_HEAD, I32(16, &F::otherUser), I32(20, &F::otherChair));
constexpr auto kHeadValue36 = layout::Make<F>(36, VONU_REQUEST_HEAD, I32(16, &F::value));
// 201020: the response statistics.
constexpr auto kStats = layout::Make<F>(16, I32(0, &F::userId), I32(4, &F::average), I32(8, &F::largest));
constexpr auto kMatchInfo = layout::Make<F>(32, I32(0, &F::userId), I32(4, &F::matchId), I32(8, &F::roomId),
                                            I32(12, &F::roomValueB));
// 201162: a notification whose handler failed, with the last one before it.
constexpr auto kNotifyFailure = layout::Make<F>(
    128, I32(0, &F::userId), I32(4, &F::roomId), I32(8, &F::tableNo), I32(12, &F::ownTable), I32(16, &F::lookOn),
    I32(20, &F::code), I32(24, &F::detail), I32(28, &F::length), I32(32, &F::tick), I32(36, &F::lastCode),
    I32(40, &F::lastSubId), I32(44, &F::lastLength), I32(48, &F::lastTick));
constexpr auto kRoomUserValue = layout::Make<F>(32, I32(0, &F::roomId), I32(4, &F::userId), I32(8, &F::value));
constexpr auto kMatchSign = layout::Make<F>(56, I32(0, &F::userId), I32(4, &F::gameId), I32(8, &F::roomId));
// 201212: the reason of a forced-exit request, 64 bytes as typed.
constexpr auto kExitRequest = layout::Make<F>(84, VONU_REQUEST_HEAD, Text(16, 65, &F::text));
constexpr auto kHeadPair40 = layout::Make<F>(40, VONU_REQUEST_HEAD, I32(16, &F::value), I32(20, &F::value2));
constexpr auto kNamed428 = layout::Make<F>(428, VONU_REQUEST_HEAD, Text(28, 32, &F::nickname),
                                           Text(60, kMachineIdField, &F::machineId));
constexpr auto kNamed380 = layout::Make<F>(380, VONU_REQUEST_HEAD, Text(16, 32, &F::nickname), I32(52, &F::value));
constexpr auto kSafeBox = layout::Make<F>(76, I32(0, &F::userId), I32(4, &F::gameId),
                                          Text(12, kMachineIdField, &F::machineId));
// 200042 (direction 1, into the safe box) and 200041 (direction 2, out,
// with the protection-password answer); both carry the own silver at +80.
constexpr auto kTransfer = layout::Make<F>(112, I32(0, &F::userId), I32(4, &F::gameId), I32(8, &F::roomId),
                                           I32(12, &F::tableNo), I32(16, &F::chairNo), I32(20, &F::amount),
                                           I32(24, &F::answer), Text(48, kMachineIdField, &F::machineId),
                                           I32(80, &F::silver), I32(84, &F::direction));
constexpr auto kReliefConfig = layout::Make<F>(320, VONU_REQUEST_HEAD, I32(20, &F::value));
constexpr auto kRelief = layout::Make<F>(104, VONU_REQUEST_HEAD, Text(16, 32, &F::nickname), I32(52, &F::value),
                                         I32(56, &F::kind));
constexpr auto kRelief2 = layout::Make<F>(136, VONU_REQUEST_HEAD, Text(16, 32, &F::nickname), I32(52, &F::value),
                                          I32(56, &F::kind), Text(72, kMachineIdField, &F::machineId));
#undef VONU_REQUEST_HEAD
}  // namespace request_layout

// ---------------------------------------------------------------------------
// Replies the connection reads.

struct ReplyWords {
  int32_t first = 0, second = 0;
  int64_t wide1 = 0, wide2 = 0;
};
namespace reply_layout {
using R = ReplyWords;
constexpr auto kFirst = layout::Make<R>(4, layout::I32(0, &R::first));
constexpr auto kTwo = layout::Make<R>(8, layout::I32(0, &R::first), layout::I32(4, &R::second));
constexpr auto kTwoWide = layout::Make<R>(16, layout::I64(0, &R::wide1), layout::I64(8, &R::wide2));
}  // namespace reply_layout

// 210521 (the match room's sign-up screen): the fee's kind (1 silver
// taels, 2 tongbao) and its amount.
struct SignUpFee {
  int32_t kind = 0, amount = 0;
};
// 210541 and 210542: the own silver is below the room's least or above its
// most; the silver carried and the room's limit.
struct SilverLimit {
  int32_t carried = 0, limit = 0;
};
// 214010's answer: the relief allowance's configuration, a record of 124
// bytes whose words read end at 84 (a reply shorter than that is refused).
struct ReliefConfig {
  int32_t value = 0;      // handed to the platform's notice with the record
  int32_t opensAt = 0;    // seconds since 1970
  int32_t closesAt = 0;   // seconds since 1970, included
  int32_t active = 0;     // 1: the relief is given
  int32_t threshold = 0;  // the silver below which a player gets it
};
// The safe box's reply to 200040 (a record of 32 bytes): the user and the
// silver held in the safe box.
struct SafeBoxRecord {
  int32_t userId = 0;
  int32_t balance = 0;
};
// The protection code's reply to 200043 (a record of 24 bytes): the user and
// the challenge the keypad's response answers.
struct ProtectCodeRecord {
  int32_t userId = 0;
  int32_t challenge = 0;
};
namespace reply_layout {
constexpr auto kSafeBoxRecord = layout::Make<SafeBoxRecord>(8, layout::I32(0, &SafeBoxRecord::userId),
                                                            layout::I32(4, &SafeBoxRecord::balance));
constexpr auto kProtectCodeRecord = layout::Make<ProtectCodeRecord>(
    8, layout::I32(0, &ProtectCodeRecord::userId), layout::I32(4, &ProtectCodeRecord::challenge));
constexpr auto kReliefConfig = layout::Make<ReliefConfig>(
    84, layout::I32(4, &ReliefConfig::value), layout::I32(64, &ReliefConfig::opensAt),
    layout::I32(68, &ReliefConfig::closesAt), layout::I32(72, &ReliefConfig::active),
    layout::I32(80, &ReliefConfig::threshold));
constexpr auto kSignUpFee =
    layout::Make<SignUpFee>(8, layout::I32(0, &SignUpFee::kind), layout::I32(4, &SignUpFee::amount));
constexpr auto kSilverLimit =
    layout::Make<SilverLimit>(16, layout::I32(8, &SilverLimit::carried), layout::I32(12, &SilverLimit::limit));
}  // namespace reply_layout

// The spectator's enter reply in rooms with option bit 3: the seats, then
// the table data after `count` entries.
struct SpectatorEnterHead {
  int32_t count = 0;
};
constexpr auto kSpectatorEnterHead = layout::Make<SpectatorEnterHead>(12, layout::I32(8, &SpectatorEnterHead::count));
constexpr size_t kSpectatorEnterEntries = 60;
constexpr size_t kTableEntryStride = 136;

// ---------------------------------------------------------------------------
// Notifications the sink reads, each decoded once into its record.

namespace notify_layout {
using layout::I32;
using layout::Tail;
using layout::Text;

// The chairs a seat notification may name.
constexpr int kMaxChair = 7;

// 201200: a player calls another.
struct PlayerCall {
  int32_t caller = 0, called = 0;
};
constexpr auto kPlayerCall =
    layout::Make<PlayerCall>(20, I32(0, &PlayerCall::caller), I32(16, &PlayerCall::called));

// The most bytes of a server's text that a body's last field is read to: a
// board, a message box or a notice line shows far fewer; the rest of a
// longer body is not read.
constexpr uint32_t kServerTextMax = 2048;

// 211400, 211138, 211410, 211205, 211206, 211243, 210530: a text from an
// offset to the end of the body.
struct Notice {
  std::string text;
};
// 211400: the advert text from 32, at most 255 bytes.
constexpr auto kAdvertText = layout::Make<Notice>(32, Tail(32, 255, &Notice::text));
constexpr auto kTextAt8 = layout::Make<Notice>(8, Tail(8, kServerTextMax, &Notice::text));
// 211205 and 211206: the text may be missing (a default text is shown then).
constexpr auto kTextAt16 = layout::Make<Notice>(0, Tail(16, kServerTextMax, &Notice::text));
constexpr auto kTextAt24 = layout::Make<Notice>(24, Tail(24, kServerTextMax, &Notice::text));
constexpr auto kTextAt32 = layout::Make<Notice>(32, Tail(32, kServerTextMax, &Notice::text));
constexpr auto kTextAt0 = layout::Make<Notice>(0, Tail(0, kServerTextMax, &Notice::text));

// 211030: the count, then entries of 52 bytes from 20.
struct PlayerValuesHead {
  int32_t count = 0;
};
constexpr auto kPlayerValuesHead = layout::Make<PlayerValuesHead>(4, I32(0, &PlayerValuesHead::count));
struct PlayerValues {
  int32_t userId = 0, points = 0, silver = 0, levelId = 0;
  std::string levelTitle;
};
constexpr auto kPlayerValuesEntry = layout::Make<PlayerValues>(
    52, I32(0, &PlayerValues::userId), I32(8, &PlayerValues::points), I32(12, &PlayerValues::silver),
    I32(16, &PlayerValues::levelId), Text(20, 32, &PlayerValues::levelTitle));
constexpr auto kPlayerValuesEntries = layout::EntriesOf(kPlayerValuesEntry, 20, 52, INT32_MAX);

// 201213: an answer to an exit request.
struct ExitAnswer {
  int32_t asker = 0, answerer = 0, agreed = 0;
};
constexpr auto kExitAnswer = layout::Make<ExitAnswer>(24, I32(0, &ExitAnswer::asker), I32(16, &ExitAnswer::answerer),
                                                      I32(20, &ExitAnswer::agreed));

// 211025, 211020, 211110, 211130, 211132: the user the notification is about.
struct UserNotice {
  int32_t userId = 0;
};
constexpr auto kUserNotice = layout::Make<UserNotice>(4, I32(0, &UserNotice::userId));

// 211134: a player's rounds passed the room's limit.
struct PlayerRoundsLimit {
  int32_t userId = 0, limit = 0;
};
constexpr auto kPlayerRounds =
    layout::Make<PlayerRoundsLimit>(16, I32(0, &PlayerRoundsLimit::userId), I32(12, &PlayerRoundsLimit::limit));

// 211136, 211210, 211242: one value at 8 (the table's round limit, the
// places that go through, the match state's value).
struct ValueNotice {
  int32_t value = 0;
};
constexpr auto kValueAt8 = layout::Make<ValueNotice>(12, I32(8, &ValueNotice::value));

// 211137: the count of open periods at 8; their starts from 28, their ends
// from 60, each a time written as hour x 100 + minute.
struct OpenHours {
  int32_t count = 0;
};
constexpr auto kOpenHours = layout::Make<OpenHours>(12, I32(8, &OpenHours::count));
constexpr int32_t kOpenHoursMax = 8;
struct Word {
  int32_t value = 0;
};
constexpr auto kWord = layout::Make<Word>(4, I32(0, &Word::value));
constexpr auto kOpenStarts = layout::EntriesOf(kWord, 28, 4, kOpenHoursMax);
constexpr auto kOpenEnds = layout::EntriesOf(kWord, 60, 4, kOpenHoursMax);

// 211800: a player sat out several rounds.
struct IdleRounds {
  int32_t userId = 0, chair = 0, rounds = 0;
};
constexpr auto kIdleRounds = layout::Make<IdleRounds>(12, I32(0, &IdleRounds::userId), I32(4, &IdleRounds::chair),
                                                      I32(8, &IdleRounds::rounds));

// 211010: a player left a seat (agreed: the others agreed to the exit).
struct PlayerLeft {
  int32_t userId = 0, chair = 0, tableNumber = 0, agreed = 0;
};
constexpr auto kPlayerLeft = layout::Make<PlayerLeft>(36, I32(0, &PlayerLeft::userId), I32(4, &PlayerLeft::chair),
                                                      I32(28, &PlayerLeft::tableNumber), I32(32, &PlayerLeft::agreed));

// 211028: the count of table entries at 8; the game's extra part follows
// the entries, from 64 + 136 x count.
struct TableData {
  int32_t count = 0;
};
constexpr auto kTableData = layout::Make<TableData>(12, I32(8, &TableData::count));
constexpr size_t kTableDataEntries = 64;

// 211170: a 24-byte header with the count at 4, entries of 64 bytes; at
// most 100 are kept.
struct RankingHead {
  int32_t count = 0;
};
constexpr auto kRankingHead = layout::Make<RankingHead>(24, I32(4, &RankingHead::count));
constexpr int32_t kRankingMax = 100;
struct RankingEntry {
  int32_t userId = 0, points = 0, silver = 0;
  int32_t value = 0;    // the standings' rank, by which the ranking is sorted
  int32_t state = 0;    // -1, -2, -4: the player is out of the ranking race
  int32_t outFlag = 0;  // not 0: eliminated
  std::string nickname;
};
// The words the sink reads of each entry (a last entry may bring only these).
constexpr auto kRankingEntry =
    layout::Make<RankingEntry>(16, I32(0, &RankingEntry::userId), I32(4, &RankingEntry::points),
                               I32(8, &RankingEntry::silver), I32(12, &RankingEntry::value));
constexpr size_t kRankingEntrySize = 64;
constexpr auto kRankingEntries = layout::EntriesOf(kRankingEntry, 24, kRankingEntrySize, kRankingMax);
// A kept entry whole, as the match standings read it.
constexpr auto kKeptRankingEntryFields = layout::Make<RankingEntry>(
    kRankingEntrySize, I32(0, &RankingEntry::userId), I32(4, &RankingEntry::points), I32(8, &RankingEntry::silver),
    I32(12, &RankingEntry::value), I32(16, &RankingEntry::state), I32(20, &RankingEntry::outFlag),
    Text(32, 32, &RankingEntry::nickname));
// The scores a ranking entry sets in the match player record (kept whole).
struct MatchPlayerScores {
  int32_t value = 0, points = 0, silver = 0;
};
constexpr size_t kMatchPlayerRecordSize = 288;
constexpr auto kMatchPlayerScores =
    layout::Make<MatchPlayerScores>(kMatchPlayerRecordSize, I32(184, &MatchPlayerScores::value),
                                    I32(188, &MatchPlayerScores::points), I32(192, &MatchPlayerScores::silver));

// 214100 (the lottery's state), 214101 (its update) and 214102 (a draw's
// result): the lottery record's words, each body in its own order; the
// state and the update may bring the server's text in their place, a
// result the prize's text and its code.
struct LotteryNotice {
  int32_t userId = 0;  // the user the notice is for
  int32_t drawsRemaining = 0;
  int32_t roundsPlayed = 0;   // only its remainder by roundsPerDraw counts toward the next draw
  int32_t roundsPerDraw = 0;  // N rounds earn one draw
  int32_t drawsPerDay = 0;    // D draws allowed a day
  int32_t drawsToday = 0;     // U draws used today
  int32_t kind = 0;           // a result's prize: 1 silver, 2 phone credit; 0 or below nothing won
  int32_t amount = 0;         // a result's amount won
  std::string prizeText;      // a result's prize, or why nothing was won
  std::string text;           // the state's or update's text, or a result's code
};
using LN = LotteryNotice;
// The state's text starts at 40 (the lottery record it leads is 104 bytes).
constexpr auto kLotteryState =
    layout::Make<LN>(40, I32(0, &LN::userId), I32(4, &LN::drawsRemaining), I32(8, &LN::roundsPlayed),
                     I32(12, &LN::roundsPerDraw), I32(16, &LN::drawsPerDay), I32(20, &LN::drawsToday),
                     Tail(40, kServerTextMax, &LN::text));
constexpr auto kLotteryUpdate =
    layout::Make<LN>(24, I32(0, &LN::userId), I32(4, &LN::drawsPerDay), I32(8, &LN::roundsPerDraw),
                     I32(12, &LN::drawsRemaining), I32(16, &LN::roundsPlayed), I32(20, &LN::drawsToday),
                     Tail(24, kServerTextMax, &LN::text));
constexpr auto kLotteryResult = layout::Make<LN>(
    48, I32(0, &LN::userId), I32(4, &LN::kind), I32(8, &LN::amount), I32(12, &LN::drawsRemaining),
    I32(16, &LN::drawsToday), I32(20, &LN::roundsPlayed), I32(24, &LN::roundsPerDraw), I32(28, &LN::drawsPerDay),
    Text(32, 16, &LN::prizeText), Tail(48, kServerTextMax, &LN::text));

// The most bytes a chat line's text is read to (a member's line may be 250).
constexpr uint32_t kChatTextMax = 256;

// 201210: another player's chat line.
struct PlayerChatNotice {
  int32_t senderId = 0;
  std::string text;
};
constexpr auto kPlayerChat = layout::Make<PlayerChatNotice>(48, I32(0, &PlayerChatNotice::senderId),
                                                            Tail(48, kChatTextMax, &PlayerChatNotice::text));

// 211200: a typed chat line, the server's own text or a user's line.
struct ChatMessageNotice {
  int32_t senderId = 0;
  int32_t type = 0;
  std::string text;
};
// The line types of 211200 the side panel writes.
constexpr int32_t kChatSystemText = 2;  // the server's own text, as it is
constexpr int32_t kChatUserLine = 8;    // a user's line under the user's name
constexpr auto kChatMessage =
    layout::Make<ChatMessageNotice>(36, I32(0, &ChatMessageNotice::senderId), I32(8, &ChatMessageNotice::type),
                                    Tail(36, kChatTextMax, &ChatMessageNotice::text));

// 211900: the members' amulet, points given back to the players of the
// table: one user id and one amount per chair, for every chair a table may
// have.
constexpr uint32_t kAmuletChairs = kMaxChair + 1;
struct AmuletSkillNotice {
  int32_t flags = 0;  // bit 0: amulet lines follow
  std::vector<int32_t> userIds;
  std::vector<int32_t> points;
};
constexpr auto kAmuletSkill = layout::Make<AmuletSkillNotice>(
    36 + 4 * kAmuletChairs, I32(0, &AmuletSkillNotice::flags), layout::I32s(4, kAmuletChairs, &AmuletSkillNotice::userIds),
    layout::I32s(36, kAmuletChairs, &AmuletSkillNotice::points));

// 211920: the table view's notice, its text from 32 (a shorter body has
// none).
constexpr auto kTableNotice = layout::Make<Notice>(0, Tail(32, kServerTextMax, &Notice::text));

// 214103: a broadcast; kind 1 is the lottery's.
constexpr int32_t kLotteryBroadcastKind = 1;
struct LotteryBroadcastNotice {
  int32_t kind = 0;
  std::string sender;
  std::string message;
};
constexpr auto kLotteryBroadcast = layout::Make<LotteryBroadcastNotice>(
    52, I32(16, &LotteryBroadcastNotice::kind), Text(20, 32, &LotteryBroadcastNotice::sender),
    Tail(52, kServerTextMax, &LotteryBroadcastNotice::message));

// 60031 sent on its own: the server's error text from 16.
struct ServerTextNotice {
  std::string text;
};
constexpr auto kServerText = layout::Make<ServerTextNotice>(16, Tail(16, kServerTextMax, &ServerTextNotice::text));

// 214110: a task's award; status 0 is a failure, told with the text.
struct TaskAwardNotice {
  std::string text;
  int32_t status = 0;
};
constexpr auto kTaskAward =
    layout::Make<TaskAwardNotice>(36, Text(8, 24, &TaskAwardNotice::text), I32(32, &TaskAwardNotice::status));
}  // namespace notify_layout
