// The room and table records on any sequence of hall and server records:
// each step is an operation byte, a two-byte length and that many bytes of
// record. Afterwards every reader runs over what was stored.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/table_records.h"
#include "fuzz/inputs/fuzz_support.h"

namespace {

using fuzzsupport::Touch;

// Reads every record a listener is handed, whole.
class TouchingListener : public TableRecordsListener {
 public:
  // These notices carry no data, so there is nothing to read in them.
  void RefreshUserList() override {}
  void ResetUserList() override {}
  void RefreshAdvertBar() override {}
  void RefreshPlayerCard() override {}
  void OnSilverChanged(const table_layout::SilverChange& s) override { Touch(&s.silver, sizeof(s.silver)); }
  void OnWealthShown(const table_layout::WealthUpdate& u) override { Touch(&u.value, sizeof(u.value)); }
  void OnWealthUpdated(const table_layout::WealthUpdate& u) override { Touch(&u.value, sizeof(u.value)); }
  void OnSeatNames(const table_layout::SeatNames& names) override {
    for (const table_layout::SeatName& n : names.names) Touch(n.nickname);
  }
  // The answer follows the lowest bit of the id, so both outcomes occur: 1001 counts as shown,
  // 1002 does not.
  bool IsPlayerCardShown(int32_t userId) override { return userId & 1; }
};

// A record decoded as the sink decodes it, then handed to `apply`; false
// when the body is refused.
template <class R, class Apply, class... Form>
bool Decoded(const uint8_t* b, size_t n, Apply apply, Form... form) {
  // Callers name R themselves, since no argument reveals it. Anything passed in `form` goes to
  // Read between the length and the result; with none given, the call is Read(b, n, r).
  R r;
  if (!table_layout::Read(b, n, form..., r)) return false;
  apply(r);
  return true;
}
// Like Decoded, but the reading is done by a layout object and `apply` has its own say in the
// result: a record that reads well still counts as refused when `apply` returns false.
template <class R, class L, class Apply>
bool ReadWith(const L& layout, const uint8_t* b, size_t n, Apply apply) {
  R r;
  if (!layout.Read(b, n, r)) return false;
  return apply(r);
}

// Reads four bytes, lowest first: E9 03 00 00 gives 233 + 3 * 256 = 1001. The top byte is widened
// to unsigned before the shift, because a set high bit would not fit a signed int. The caller
// makes sure that four bytes are there.
int32_t Word(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// What a refused record must leave as it was.
struct Picture {
  // Everything compared is laid end to end in a fixed order, so two pictures are equal exactly
  // when each part is. Structures go in as raw memory, padding included.
  std::vector<uint8_t> bytes;
  explicit Picture(const TableRecords& t) {
    Add(&t.Room(), sizeof(ROOM_INFO));
    Add(&t.Table(), sizeof(TABLE_INFO));
    for (int c = 0; c < TableRecords::kSeats; ++c) {
      Add(&t.Seat(c), sizeof(PLAYER_RECORD));
      int32_t v = t.GetMatchPlayerValue(c);
      Add(&v, sizeof(v));
    }
    int32_t own[3] = {t.OwnChair(), t.OwnTable(), t.ScoreRoundCount()};
    Add(own, sizeof(own));
    Add(t.MatchInfo().bytes, sizeof(t.MatchInfo().bytes));
    // The last result is compared in its written form, not as raw memory.
    const std::vector<uint8_t> lastResult = table_layout::Write(t.LastRoundResult());
    Add(lastResult.data(), lastResult.size());
  }
  void Add(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
};

// Runs one operation; false when the record was refused (or changed
// nothing by its own account).
bool Run(TableRecords& t, uint8_t op, const uint8_t* b, size_t n) {
  // The remainder runs from 0 to 16, so `default` is operation 16 alone; an op of 20 runs case 3.
  switch (op % 17) {
    case 0: return t.LoadHallStartData(b, n);
    case 1: return t.LoadMatchStartData(b, n);
    case 2: return Decoded<table_layout::MatchTableUpdate>(b, n, [&](const auto& r) { t.SetMatchTable(r); });
    case 3: return Decoded<table_layout::LookOnSeats>(b, n, [&](const auto& r) { t.SetSeatsFromTable(r); });
    case 4: return Decoded<table_layout::SeatsUpdate>(b, n, [&](const auto& r) { t.UpdateSeats(r); });
    case 5: return Decoded<table_layout::SeatListUpdate>(b, n, [&](const auto& r) { t.SetSeatsFromList(r); });
    case 6: return Decoded<table_layout::RoundResultRecord>(b, n, [&](const auto& r) { t.OnRoundResult(r); });
    case 7:
      // The comma drops what the update returns and yields true, so once the record is read the
      // step counts as taken.
      return ReadWith<table_layout::AfterRound>(table_layout::kAfterRound, b, n, [&](const auto& r) { return t.UpdatePlayerAfterRound(r), true; });
    case 8:
      return ReadWith<table_layout::SilverChange>(table_layout::kSilverChange, b, n, [&](const auto& r) { return t.SetPlayerSilver(r), true; });
    case 9: return ReadWith<table_layout::WealthValue>(table_layout::kWealthValue, b, n, [&](const auto& r) { return t.SetPlayerPoints(r), true; });
    case 10:
      return ReadWith<table_layout::WealthUpdate>(table_layout::kWealthUpdate, b, n, [&](const auto& r) { return t.UpdatePlayerWealth(r, false), true; });
    case 11:
      // The same record type as case 10, read through another layout and passed on with the flag
      // set.
      return ReadWith<table_layout::WealthUpdate>(table_layout::kWealthUpdateHooked, b, n, [&](const auto& r) { return t.UpdatePlayerWealth(r, true), true; });
    case 12: return Decoded<table_layout::SeatNames>(b, n, [&](const auto& r) { t.SetSeatNames(r); });
    case 13:
      // Zero from the setter counts as a refusal, so Apply then insists that nothing changed.
      return ReadWith<table_layout::PlayerChange>(table_layout::kPlayerChange, b, n, [&](const auto& r) { return t.SetPlayerCharacter(r) != 0; });
    case 14:
      return ReadWith<table_layout::PlayerChange>(table_layout::kPlayerChange, b, n, [&](const auto& r) { return t.SetPlayerFlagBit0(r) != 0; });
    case 15:
      // Four words need 16 bytes. A shorter record sets nothing, yet is reported as taken.
      if (n >= 16) t.SetOwnIdentity(Word(b), Word(b + 4), Word(b + 8), Word(b + 12));
      return true;
    default:
      t.SetMatchMode(n & 1);
      // Only the record's length matters here: it gives counts from -2 (length 0) to 9 (length
      // 11), so negative counts and zero are tried too.
      t.SetChairCount(static_cast<int>(n % 12) - 2);
      return true;
  }
}

void Apply(TableRecords& t, uint8_t op, const uint8_t* b, size_t n) {
  // Must be taken before Run, which changes the records in place.
  Picture before(t);
  bool taken = Run(t, op, b, n);
  // The start data may be read and then found without the own record; every
  // other refusal leaves the records alone.
  if (!taken && op % 17 > 1 && Picture(t).bytes != before.bytes) std::abort();
}

void ReadAll(const TableRecords& t) {
  // Volatile, so that the compiler cannot drop the reads whose results are otherwise unused.
  volatile size_t sink = 0;
  // Starts one below the first seat and ends one past the last, so the readers also have to cope
  // with chairs that do not exist.
  for (int c = -1; c <= TableRecords::kSeats; ++c) {
    const PLAYER_RECORD& s = t.Seat(c);
    sink = sink + t.GetSeatName(c).size() + t.GetSeatDisplayName(c).size() + t.IsSeatOccupied(c) +
           static_cast<size_t>(t.GetSeatUserId(c)) + static_cast<size_t>(t.GetMatchPlayerValue(c));
    sink = sink + s.Nickname().size() + s.Remark().size();
    // Looks up users by the id stored in the seat, whatever value the records put there.
    int32_t id = s.userId;
    sink = sink + t.GetUserDisplayName(id).size() + t.GetUserName(id).size() + t.GetLevelTitle(id).size() +
           static_cast<size_t>(t.GetUserChair(id)) + t.IsMemberUser(id) + t.IsAdminUser(id) +
           static_cast<size_t>(t.GetUserExtra(id)) + (t.FindMatchPlayer(id) != nullptr);
    sink = sink + static_cast<size_t>(t.ScoreTotal(c));
  }
  for (int i = 0; i < TableRecords::kSpectators; ++i) {
    int32_t id = t.Spectator(i).userId;
    sink = sink + t.GetUserDisplayName(id).size() + t.IsSpectatorUser(id);
  }
  // The round count comes from the records, so the loop is also held to kScoreRounds.
  for (int r = 0; r < t.ScoreRoundCount() && r < TableRecords::kScoreRounds; ++r)
    for (int c = 0; c < TableRecords::kSeats; ++c) sink = sink + static_cast<size_t>(t.Score(r, c));
  for (const ROOM_LIST_ENTRY& e : t.RoomList()) sink = sink + sizeof(e);
  sink = sink + t.MatchTitle().size() + t.Table().SpectatorCount();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built anew for each input, so a failure depends on that input's records alone.
  TableRecords t;
  TouchingListener listener;
  t.SetListener(&listener);
  // Set before the first record, so there is an identity even if operation 15 never runs; that
  // operation can replace it later.
  t.SetOwnIdentity(1001, 0, 3, 0);
  fuzzsupport::ForEachRecord(data, size, 64, [&](uint8_t op, const std::vector<uint8_t>& record) {
    Apply(t, op, record.data(), record.size());
  });
  ReadAll(t);
  return 0;
}
