// Every notification the server can send, with any body, one after another:
// the first byte sets the scene, then each notification is a byte choosing
// the code among the handled ones, a two-byte length and the body. The
// application does nothing but keeps real seat records and reads whole every
// body and text it is handed, so that a length that overstates the body is
// seen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/table_records.h"
#include "fuzz/inputs/fuzz_support.h"
#include "net/server_notify_sink.h"
#include "tests/support/recording_app.h"

namespace {

using fuzzsupport::Touch;

// A pick byte is taken modulo the 58 entries, so the place of a code is part of what a stored
// input means: byte 2 and byte 60 both give 201210, and byte 255 gives 211011. Inserting, removing
// or appending an entry changes the codes that existing inputs reach.
const int32_t kCodes[] = {
    201200, 211400, 201210, 211030, 211000, 201212, 201213, 211025, 211020, 211120, 211110, 211130,
    211132, 211134, 211136, 211137, 211138, 211200, 211410, 211800, 211900, 211910, 211920, 211011,
    211010, 211028, 211150, 211170, 210530, 211199, 211220, 211241, 211190, 211191, 211210, 211230,
    211201, 211202, 211203, 211204, 211205, 211206, 211242, 211243, 211510, 211600, 211601, 211930,
    211931, 211700, 211430, 211440, 214100, 214101, 214102, 214103, 60031,  214110,
};

// The frame view the sink gets from QuietApp::GetFrameView. Player records are read over their
// full struct size and the other records through their text, so a string built with a wrong length
// is noticed here even though nothing is drawn.
class Views : public testsupport::RecordingRootView {
 public:
  void OnLeaveRequest(const table_layout::LeaveRequest& r) override { Touch(r.reason); }
  void OnPlayerUpdated(const PLAYER_RECORD& r) override { Touch(&r, sizeof(r)); }
  void ShowTablesPlaying(const table_layout::MatchTablesRecord& r) override { Touch(r.text); }
  void ShowPlayer(const table_layout::MatchPlayerCard& c) override { Touch(c.name); }
  void QueueMatchResult(const table_layout::MatchResultRecord& r) override { Touch(r.awardText); }
  void ShowSystemBoard(const std::string& t, uint32_t, int) override { Touch(t); }
  void OnPlayerSeated(const PLAYER_RECORD& r) override { Touch(&r, sizeof(r)); }
  void OnPlayerLeft(const PLAYER_RECORD& r) override { Touch(&r, sizeof(r)); }
};

// Seat and player calls go to one TableRecords, so what one notification writes is what the next
// one looks up. Identity answers are constants, and bodies and texts that end here are only read
// through.
class QuietApp : public testsupport::RecordingApp {
 public:
  // User 1001, chair 0 and look-on 0 repeat what GetUserId, GetChairNo and IsLookOn answer. Change
  // them together, or the records and the application disagree about who the own player is.
  QuietApp() {
    records.SetOwnIdentity(1001, 0, 3, 0);
    // Both buffers get 64 zero bytes here and are not resized later, so the pointers that
    // GetGameConfig and QueryGameInfo take from them stay valid as long as the application lives.
    config.resize(64);
    info.resize(64);
  }
  int32_t GetUserId() const override { return 1001; }
  int32_t GetRoomId() const override { return 7; }
  int32_t GetTableNo() const override { return 3; }
  int32_t GetChairNo() const override { return 0; }
  int32_t GetGameId() const override { return 12; }
  bool IsLookOn() const override { return false; }
  std::string GetGameName() const override { return "game"; }
  std::string GetMachineId() const override { return "machine"; }
  const PLAYER_RECORD* FindUserRecord(int32_t id) const override { return records.FindUserRecord(id); }
  std::string GetUserName(int32_t id) const override { return records.GetUserName(id); }
  int GetUserChair(int32_t id) const override { return records.GetUserChair(id); }
  void UpdateSeats(const table_layout::SeatsUpdate& u) override { records.UpdateSeats(u); }
  uint32_t GetRoomOptions() const override { return options; }
  ReplyBuffer GetGameConfig() override { return {config.data(), config.size()}; }
  ReplyBuffer QueryGameInfo() override { return {info.data(), info.size()}; }
  void OnTableHook65(const table_layout::KeptRecord& r) override { Touch(r.bytes.data(), r.bytes.size()); }
  void OnMatchStartData(const table_layout::MatchStartNotice& s) override { Touch(s.player.data(), s.player.size()); }
  void ShowStatusAndClose(const std::string& t) override { Touch(t); }
  void AppendChatLine(const std::string& t) override { Touch(t); }
  bool IsEntered() const override { return entered; }
  // Entering is one-way within an input: once set, later notifications see it as true.
  void SetEntered() override { entered = true; }
  // The same 8 is the upper limit for the player count checked after each notification, so the two
  // must change together.
  int GetChairCount() const override { return 8; }
  bool IsSeatOccupied(int c) const override { return records.IsSeatOccupied(c); }
  PLAYER_RECORD* SeatRecord(int c) override { return records.MutableSeat(c); }
  PLAYER_RECORD* FindUserRecordMutable(int32_t id) override { return records.FindMutable(id); }
  MATCH_PLAYER_RECORD* FindMatchPlayerMutable(int32_t id) override { return records.FindMatchPlayerMutable(id); }
  int GetPlayerCount() const override { return players; }
  // Stored without clamping and apart from the seat records, so that a count outside 0 to 8
  // reaches the check after the dispatch.
  void SetPlayerCount(int n) override { players = n; }
  std::string GetUserDisplayName(int32_t id) const override { return records.GetUserDisplayName(id); }
  std::string GetSeatDisplayName(int c) const override { return records.GetSeatDisplayName(c); }
  void PlayerRecordFromWire(PLAYER_RECORD& r, const WirePlayerForm& wire) const override {
    records.PlayerRecordFromWire(r, wire);
  }
  void SetSeatsFromTable(const table_layout::LookOnSeats& t) override { records.SetSeatsFromTable(t); }
  void SetSeatsFromList(const table_layout::SeatListUpdate& l) override { records.SetSeatsFromList(l); }
  void SetSeatNames(const table_layout::SeatNames& names) override { records.SetSeatNames(names); }
  void SetMatchTable(const table_layout::MatchTableUpdate& t) override { records.SetMatchTable(t); }
  void UpdatePlayerAfterRound(const table_layout::AfterRound& a) override { records.UpdatePlayerAfterRound(a); }
  void SetPlayerSilver(const table_layout::SilverChange& s) override { records.SetPlayerSilver(s); }
  void SetPlayerPoints(const table_layout::WealthValue& p) override { records.SetPlayerPoints(p); }
  void UpdatePlayerWealth(const table_layout::WealthUpdate& w) override { records.UpdatePlayerWealth(w, false); }
  // Differs from UpdatePlayerWealth only in the flag handed to the same records call.
  void UpdatePlayerWealthHooked(const table_layout::WealthUpdate& w) override { records.UpdatePlayerWealth(w, true); }
  int SetPlayerCharacter(const table_layout::PlayerChange& c) override { return records.SetPlayerCharacter(c); }
  int SetPlayerFlagBit0(const table_layout::PlayerChange& c) override { return records.SetPlayerFlagBit0(c); }
  void StoreRanking(const uint8_t* b, size_t n) override { Touch(b, n); }
  void SetAdvertText(const std::string& t) override { Touch(t); }
  bool HasMainWindow() const override { return true; }
  void ShowMessageBoard(const std::string& t, int, uint32_t, const std::string& p) override {
    Touch(t);
    Touch(p);
  }
  void ShowMessageBoardEx(const std::string& t, const std::string& l, int, int, uint32_t, const std::string& p,
                          const std::string& ok, const std::string& cancel) override {
    Touch(t);
    Touch(l);
    Touch(p);
    Touch(ok);
    Touch(cancel);
  }
  void ShowSystemMessageBox(const std::string& t) override { Touch(t); }
  // The text may be a null pointer, in which case there is nothing to read.
  void ShowWaitText(const std::string* t, int) override {
    if (t) Touch(*t);
  }
  // Stands in for the view, so it also takes over the view's duty to free the advert text. It
  // reports success for every event, whether or not there was a body to read.
  bool SendViewEvent(AppView, int32_t eventId, intptr_t p1, intptr_t p2) override {
    // The advert text is a new char[] the view frees; every other event
    // carries a borrowed body and its length.
    if (eventId == AdvertTextRelay::kId) {
      char* text = reinterpret_cast<char*>(p1);
      // The advert text comes without a length, so it is read up to its terminating zero.
      if (text) Touch(text, std::strlen(text));
      delete[] text;
    } else if (p1 && p2 > 0) {
      // The length is signed until here; without the test above, -1 would turn into a huge size
      // and the read would fail for the wrong reason.
      Touch(reinterpret_cast<const void*>(p1), static_cast<size_t>(p2));
    }
    return true;
  }
  FrameViewOps* GetFrameView() override { return &views; }

  TableRecords records;
  Views views;
  std::vector<uint8_t> config, info;
  uint32_t options = 0;
  bool entered = false;
  int players = 0;
};

}  // namespace

// Application, records and sink are built anew for each input but shared by its up to 32
// notifications, so state builds up within an input and does not leak into the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  QuietApp app;
  app.entered = data[0] & 0x80;
  // The first byte's top bit sets entered and the next one the options: 0xC0 gives an entered
  // player with options 0x10CA, 0x00 neither. The low six bits are not used.
  app.options = (data[0] & 0x40) ? 0x1000u | 0xCAu : 0;
  // Declared after the application it points to, so it is destroyed first.
  ServerNotifySink sink(&app);
  // Notifications one after another on the same records: a code byte, a
  // two-byte length, the body.
  fuzzsupport::ForEachRecord(data + 1, size - 1, 32, [&](uint8_t pick, const std::vector<uint8_t>& body) {
    int32_t code = kCodes[pick % (sizeof(kCodes) / sizeof(kCodes[0]))];
    // An empty body is passed as null with length 0, since data() of an empty vector may or may
    // not be null.
    sink.Dispatch(code, body.empty() ? nullptr : body.data(), body.size());
    // Checked after each notification rather than at the end, so the run stops at the one that
    // broke the count.
    if (app.players < 0 || app.players > 8) std::abort();
  });
  return 0;
}
