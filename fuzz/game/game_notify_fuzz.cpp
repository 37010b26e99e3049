// The game's sink over any input, one notification after another as a table
// sends them. The first byte sets the scene (bit 0: a looker-on; bit 1: a
// room of own characters only, whose spectator enter leads with the seats),
// then each step is a byte naming the code (the table below, modulo its
// size), a two-byte little-endian length and the body (cut at the input's
// end). Every body goes through the sink's own dispatcher, the way the
// connection hands it on, so that the game's codes, the mahjong codes the
// sink hands down and the table data whose extra bytes start a round all
// take their real route; the enter reply and the spectator tables come in
// through their hooks. After each step that fills the game's records (round
// start and result, all hands, table data, the enter reply, the spectator
// tables) and after the last one, the information's accessors, the fan names
// and the chat lines of the round are read back; none may read outside its
// record. A fresh application serves each input, so that a finding
// replays alone; an input holds at most kMaxSteps notifications (a round is
// about ten), the rest is ignored.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "game/game_app.h"
#include "net/transport_log.h"

namespace {

// The codes a step can name. Kept in this order: the seeds name them by
// their place.
enum Pick : int32_t { kEnterReply = -1, kSpectatorTables = -2 };
constexpr int32_t kCodes[] = {
    NOTIFY_SESSION_END,     // 0  211000
    GAME_NOTIFY_ROUND_START,     // 1  211040
    GAME_NOTIFY_ROUND_RESULT,    // 2  211080
    NOTIFY_211920,          // 3
    GAME_NOTIFY_ALL_HANDS,       // 4  229700
    GAME_NOTIFY_RECHARGE_URL,    // 5  230002
    NOTIFY_LOTTERY_INFO,   // 6  214100
    NOTIFY_LOTTERY_UPDATE,  // 7  214101
    NOTIFY_LOTTERY_RESULT,  // 8  214102
    MJ_NOTIFY_DISCARD,           // 9  222170
    MJ_NOTIFY_HANDS_REVEALED,    // 10 229580
    MJ_NOTIFY_BOARDS_REFRESH,    // 11 211300
    MJ_NOTIFY_PLAYER_STARTED,    // 12 201160
    211028,                      // 13 table data; its extra bytes start a round
    kEnterReply,                 // 14 the enter reply (lottery and relief flags)
    kSpectatorTables,            // 15 a spectator's tables
};
constexpr size_t kPicks = sizeof(kCodes) / sizeof(kCodes[0]);
constexpr int kMaxSteps = 16;

void ReadBack(CGameApp& app) {
  CGameInformation& info = app.Info();
  TileId tiles[32];
  for (int chair = -1; chair <= 4; ++chair) (void)info.GetChairTiles(chair, tiles, 32);
  (void)info.GetMyHandTiles(tiles, 32);
  (void)info.EndRecord().FanNames();
  (void)info.GetExtraSummary();
  (void)info.GetRoundSummary();
  (void)app.RoundResultLines();
  (void)app.RoundStartLines();
  (void)app.LotteryProgress();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const bool quiet = (LogInit(nullptr, 0x8), true);  // no transport log file while fuzzing
  (void)quiet;
  // Built in the same storage every time: a fresh application without
  // fresh pages for its records on every input.
  alignas(CGameApp) static unsigned char storage[sizeof(CGameApp)];
  struct Destroy {
    void operator()(CGameApp* a) const { a->~CGameApp(); }
  };
  std::unique_ptr<CGameApp, Destroy> app(new (storage) CGameApp());
  HallCommandLine& line = app->Hall().MutableCommandLine();
  line.userId = 5;
  line.lookOn = data[0] & 1;
  line.roomOptions = (data[0] & 2) ? room_bits::kOwnCharacterOnly : 0;
  app->Records().SetOwnIdentity(5, 1, 7, 0);
  size_t at = 1;
  for (int step = 0; step < kMaxSteps && at + 3 <= size; ++step) {
    int32_t code = kCodes[data[at] % kPicks];
    size_t length = data[at + 1] | static_cast<size_t>(data[at + 2]) << 8;
    at += 3;
    if (length > size - at) length = size - at;
    std::vector<uint8_t> body(data + at, data + at + length);  // a copy of its own size, so reads past it are seen
    at += length;
    switch (code) {
      case kEnterReply:
        app->OnTableHook65(table_layout::KeptRecord{body});
        break;
      case kSpectatorTables:
        app->OnGameEnterAsSpectator(app->GetConnection()->ReadSpectatorEnter(body.data(), body.size()));
        break;
      default:
        app->Sink().Dispatch(code, body.data(), body.size());
    }
    const bool fills = code == GAME_NOTIFY_ROUND_START || code == GAME_NOTIFY_ROUND_RESULT ||
                       code == GAME_NOTIFY_ALL_HANDS || code == 211028 || code < 0;
    if (fills) ReadBack(*app);
  }
  ReadBack(*app);
  return 0;
}
