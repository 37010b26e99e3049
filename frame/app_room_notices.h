#pragma once
// The application's answers to the room's notices: the own silver below the
// room's least or above its most (a board, and where the bank can be used
// the offer to move the difference through the safe box), the idle-start
// countdown stopped once a start request is taken, and the results of the
// allowance requests (a board or a system notice line).
//
// The application keeps these operations under their names and forwards
// them here.
#include <cstddef>
#include <cstdint>
#include <string>

class GameFrameApp;
struct SilverLimit;

class AppRoomNotices {
 public:
  explicit AppRoomNotices(GameFrameApp& app) : app_(app) {}

  void OnSilverBelowMinimum(const SilverLimit& limit) { OfferSilverTransfer(limit, true); }
  void OnSilverAboveMaximum(const SilverLimit& limit) { OfferSilverTransfer(limit, false); }
  void StopIdleStartCountdown();
  void OnAllowanceConfig(int result, const std::string& text);
  void OnAllowanceClaim(int result, const std::string& text, int32_t amount);

 private:
  void OfferSilverTransfer(const SilverLimit& limit, bool below);

  GameFrameApp& app_;
};
