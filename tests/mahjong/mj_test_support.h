#pragma once
// A minimal application and a scripted channel for the connection tests of
// the mahjong and game layers.
#include <cstring>
#include <string>
#include <vector>

#include "net/request_channel.h"
#include "tests/support/recording_app.h"

namespace mjtest {

class MiniApp : public testsupport::RecordingApp {
 public:
  int32_t GetUserId() const override { return 5; }
  int32_t GetRoomId() const override { return 6; }
  int32_t GetTableNo() const override { return 7; }
  int32_t GetChairNo() const override { return 1; }
  int32_t GetGameId() const override { return 9; }
  bool IsLookOn() const override { return false; }
  std::string GetGameName() const override { return "vonu"; }
  std::string GetMachineId() const override { return "m"; }
  const PLAYER_RECORD* FindUserRecord(int32_t) const override { return nullptr; }
  std::string GetUserName(int32_t) const override { return ""; }
  int GetUserChair(int32_t) const override { return -1; }
  ReplyBuffer QueryGameInfo() override { return {info, sizeof(info)}; }
  void OnGameEnterAsSpectator(const uint8_t*, size_t n) override { handedOver = n; }
  uint8_t info[16] = {};
  size_t handedOver = 0;
};

// Answers from a script and records what went out.
template <typename Base>
class Scripted : public Base {
 public:
  using Base::Base;
  bool IsConnected() const override { return true; }
  bool SendAndWait(const RequestOptions& o, const MessageRecord& rq, MessageRecord& rp, bool& timedOut,
                   uint32_t ms) override {
    lastTimeoutMs = ms;
    lastBody = rq.body;
    if (fail) return false;
    rp.header.id = 10;
    return true;
  }
  bool fail = false;
  uint32_t lastTimeoutMs = 0;
  std::vector<uint8_t> lastBody;
};

inline int32_t Word(const std::vector<uint8_t>& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

}  // namespace mjtest
