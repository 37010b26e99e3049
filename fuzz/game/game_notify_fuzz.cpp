// The game's sink over any input: the first byte picks a code of the game
// (or, past them, a mahjong code the sink hands on), the rest is the body.
// After each body the information's accessors, the fan names and the chat
// lines of the round are read back; none may read outside its record.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/game_app.h"

namespace {

CGameApp& App() {
  static CGameApp* app = [] {
    auto* a = new CGameApp();
    a->Hall().MutableCommandLine().userId = 5;
    a->Records().SetOwnIdentity(5, 1, 7, 0);
    return a;
  }();
  return *app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CGameApp& app = App();
  const auto& rules = GameNotifyRules();
  static const int32_t kOthers[] = {222170, 229580, 211300, 201160};
  size_t pick = data[0] % (rules.size() + 4);
  int32_t code = pick < rules.size() ? rules[pick].code : kOthers[pick - rules.size()];
  std::vector<uint8_t> body(data + 1, data + size);  // a copy of its own size, so reads past it are seen
  switch (code) {
    case GAME_NOTIFY_SESSION_END:
      app.Sink().OnSessionEnd(body.data(), body.size());
      break;
    case GAME_NOTIFY_LOTTERY_STATE:
      app.Sink().Relay214100(body.data(), body.size());
      break;
    case GAME_NOTIFY_LOTTERY_UPDATE:
      app.Sink().Relay214101(body.data(), body.size());
      break;
    case GAME_NOTIFY_LOTTERY_RESULT:
      app.Sink().Relay214102(body.data(), body.size());
      break;
    default:
      app.Sink().Dispatch(code, body.data(), body.size());
  }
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
  return 0;
}
