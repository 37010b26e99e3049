#pragma once
// The bodies the game-server connection writes and reads and the
// notification bodies the sink reads, each described once. The mahjong and
// game dispatchers describe theirs the same way.
#include <cstdint>
#include <string>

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
// 210521 (the match room's sign-up screen): the fee's kind (1 silver
// taels, 2 tongbao) and its amount.
constexpr auto kSignUpFee = kTwo;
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
// Notifications the sink reads, one record per body.

struct UserBody {
  int32_t userId = 0, second = 0, third = 0, fourth = 0, fifth = 0;
  int32_t count = 0;
  std::string text;
};
namespace notify_layout {
using U = UserBody;
using layout::I32;
using layout::Tail;
// 201200: {caller, called at 16}.
constexpr auto kPlayerCall = layout::Make<U>(20, I32(0, &U::userId), I32(16, &U::second));
// 211400: the advert text from 32, at most 255 bytes.
constexpr auto kAdvertText = layout::Make<U>(32, Tail(32, 255, &U::text));
// 211030: the count, then entries of 52 bytes from 20.
constexpr auto kPlayerValuesHead = layout::Make<U>(4, I32(0, &U::count));
constexpr size_t kPlayerValuesEntries = 20, kPlayerValuesStride = 52;
struct PlayerValues {
  int32_t userId = 0, points = 0, silver = 0, levelId = 0;
  std::string levelTitle;
};
constexpr auto kPlayerValuesEntry = layout::Make<PlayerValues>(
    52, layout::I32(0, &PlayerValues::userId), layout::I32(8, &PlayerValues::points),
    layout::I32(12, &PlayerValues::silver), layout::I32(16, &PlayerValues::levelId),
    layout::Text(20, 32, &PlayerValues::levelTitle));
// 201213: {asker, answerer at 16, agreed at 20}.
constexpr auto kExitAnswer = layout::Make<U>(24, I32(0, &U::userId), I32(16, &U::second), I32(20, &U::third));
// 211025, 211020, 211110, 211130, 211132: one word.
constexpr auto kOneWord = layout::Make<U>(4, I32(0, &U::userId));
// 211134: {user, rounds at 12}.
constexpr auto kPlayerRounds = layout::Make<U>(16, I32(0, &U::userId), I32(12, &U::second));
// 211136, 211210, 211242: the word at 8.
constexpr auto kWordAt8 = layout::Make<U>(12, I32(8, &U::second));
// 211137: the count of open periods at 8; starts from 28, ends from 60.
constexpr auto kOpenHours = layout::Make<U>(12, I32(8, &U::count));
constexpr size_t kOpenHoursMax = 8, kOpenStarts = 28, kOpenEnds = 60;
struct Word {
  int32_t value = 0;
};
constexpr auto kWord = layout::Make<Word>(4, layout::I32(0, &Word::value));
// 211138, 211410, 211205, 211206, 211243, 210530: a text from an offset.
constexpr auto kTextAt8 = layout::Make<U>(8, Tail(8, 0xFFFF, &U::text));
constexpr auto kTextAt16 = layout::Make<U>(0, Tail(16, 0xFFFF, &U::text));
constexpr auto kTextAt24 = layout::Make<U>(24, Tail(24, 0xFFFF, &U::text));
constexpr auto kTextAt32 = layout::Make<U>(32, Tail(32, 0xFFFF, &U::text));
constexpr auto kTextAt0 = layout::Make<U>(0, Tail(0, 0xFFFF, &U::text));
// 211800: {user, chair, rounds}.
constexpr auto kIdleRounds = layout::Make<U>(12, I32(0, &U::userId), I32(4, &U::second), I32(8, &U::third));
// 211011: a player in the 120-byte wire form: {user, chair at 16}.
constexpr auto kSeatedPlayer = layout::Make<U>(120, I32(0, &U::userId), I32(16, &U::second));
// 211010: {user, chair, table at 28, agreed at 32}.
constexpr auto kPlayerLeft =
    layout::Make<U>(36, I32(0, &U::userId), I32(4, &U::second), I32(28, &U::third), I32(32, &U::fourth));
// 211028: the count at 8; the game's extra part after 64 + 136 x count.
constexpr auto kTableData = layout::Make<U>(12, I32(8, &U::count));
constexpr size_t kTableDataEntries = 64;
// 211170: a 24-byte header with the count at 4, entries of 64 bytes.
constexpr auto kRankingHead = layout::Make<U>(24, I32(4, &U::count));
constexpr size_t kRankingEntries = 24, kRankingStride = 64, kRankingMax = 100;
struct RankingEntry {
  int32_t userId = 0, points = 0, silver = 0, value = 0;
};
constexpr auto kRankingEntry = layout::Make<RankingEntry>(
    16, layout::I32(0, &RankingEntry::userId), layout::I32(4, &RankingEntry::points),
    layout::I32(8, &RankingEntry::silver), layout::I32(12, &RankingEntry::value));
}  // namespace notify_layout
