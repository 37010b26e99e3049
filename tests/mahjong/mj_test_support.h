#pragma once
// A minimal application, a scripted channel, a mahjong application and a
// recording table view for the tests of the mahjong and game layers.
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame/game_frame_view.h"
#include "frame/main_game_view.h"
#include "mahjong/mj_app_base.h"
#include "mahjong/mj_game_info.h"
#include "mahjong/mj_requests.h"
#include "mahjong/mj_table_view.h"
#include "net/player_records.h"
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
  std::string GetMachineId() const override { return machine; }
  const PLAYER_RECORD* FindUserRecord(int32_t) const override { return nullptr; }
  std::string GetUserName(int32_t) const override { return ""; }
  int GetUserChair(int32_t) const override { return -1; }
  ReplyBuffer QueryGameInfo() override { return {info, sizeof(info)}; }
  void OnGameEnterAsSpectator(const table_layout::SpectatorEnter& r) override {
    handedOver = r.table ? r.table->bytes.size() : 0;
  }
  uint8_t info[16] = {};
  size_t handedOver = 0;
  std::string machine = "m";
};

// Answers from a script and records what went out.
template <typename Base>
class Scripted : public Base {
 public:
  using Base::Base;
  bool IsConnected() const override { return connected; }
  bool SendAndWait(const RequestOptions& o, const MessageRecord& rq, MessageRecord& rp, bool& timedOut,
                   uint32_t ms) override {
    lastTimeoutMs = ms;
    lastBody = rq.body;
    lastId = rq.header.id;
    lastWait = o.wait;
    ++sent;
    requests.push_back({rq.header.id, rq.body});
    if (fail) {
      timedOut = timeout;
      return false;
    }
    rp.header.id = replyCode;
    rp.body = replyBody;
    return true;
  }
  bool connected = true;
  bool fail = false;
  bool timeout = false;
  int32_t replyCode = 10;
  std::vector<uint8_t> replyBody;
  uint32_t lastTimeoutMs = 0;
  std::vector<uint8_t> lastBody;
  int32_t lastId = 0;
  int32_t lastWait = -1;
  int sent = 0;
  // Every request that went out: its id and body.
  std::vector<std::pair<int32_t, std::vector<uint8_t>>> requests;
  int Count(int32_t id) const {
    int n = 0;
    for (const auto& r : requests) n += r.first == id ? 1 : 0;
    return n;
  }
};

inline int32_t Word(const std::vector<uint8_t>& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
inline void PutWord(std::vector<uint8_t>& b, size_t at, int32_t v) {
  if (b.size() < at + 4) b.resize(at + 4, 0);
  std::memcpy(b.data() + at, &v, 4);
}

// A claim of the tile with up to three own tiles (-1: none).
inline MjClaimRequest Claim(int32_t chair, TileId tile, TileId a, TileId b, TileId c = -1, int32_t kind = 0,
                            int32_t gangKind = 0) {
  MjClaimRequest r;
  r.chair = chair;
  r.tile = tile;
  r.own[0] = a;
  r.own[1] = b;
  r.own[2] = c;
  r.kind = kind;
  r.gangKind = gangKind;
  return r;
}

// Records every table-view handler and the record it was given; a table
// scene as the root view's child "MainGame" is.
class RecordingTable : public MainGameView, public MjTableView {
 public:
  int OnPlayerStarted(int chair) override { return Note("OnPlayerStarted:" + std::to_string(chair)); }
  int OnDiscard(const MjDiscardNotice& n) override { return Keep(discard, n, "OnDiscard"); }
  int OnTileDrawn(const MjTileDrawnNotice& n) override { return Keep(drawn, n, "OnTileDrawn"); }
  int OnOperationTimeout() override { return Note("OnOperationTimeout"); }
  int OnPengAnnounced(const MjClaimAnnounced& n) override { return Keep(claim, n, "OnPengAnnounced"); }
  int OnPengDone(const MjMeldDone& n) override { return Keep(meld, n, "OnPengDone"); }
  int OnChiAnnounced(const MjClaimAnnounced& n) override { return Keep(claim, n, "OnChiAnnounced"); }
  int OnChiDone(const MjMeldDone& n) override { return Keep(meld, n, "OnChiDone"); }
  int OnGangAnnounced(const MjGangAnnounced& n) override { return Keep(gangAnnounced, n, "OnGangAnnounced"); }
  int OnGangDone(int32_t code, const MjGangDone& n) override {
    return Keep(gang, n, "OnGangDone:" + std::to_string(code));
  }
  int OnFlowerDone(const MjFlowerDone& n) override { return Keep(flower, n, "OnFlowerDone"); }
  int OnRelay(const MjRelayNotice& n) override { return Keep(relay, n, "OnRelay"); }
  int OnPlayerOffline(int32_t user) override { return Note("OnPlayerOffline:" + std::to_string(user)); }
  int OnLookOnRequest(int32_t user) override { return Note("OnLookOnRequest:" + std::to_string(user)); }
  int OnLookOnAnswer(const MjLookOnAnswer& n) override { return Keep(answer, n, "OnLookOnAnswer"); }
  int OnHandsRevealed(const MjHandsRevealed& n) override { return Keep(hands, n, "OnHandsRevealed"); }
  int OnBoardsRefresh() override { return Note("OnBoardsRefresh"); }
  int32_t GetTileCount() override { return tileCount; }
  void ClearTable() override { Note("ClearTable"); }
  void ResetAll() override { Note("ResetAll"); }

  int Note(const std::string& s) {
    calls.push_back(s);
    return 7;  // what a handler answers, handed back by the dispatcher
  }
  template <class R>
  int Keep(R& last, const R& given, const std::string& name) {
    last = given;
    return Note(name);
  }
  std::vector<std::string> calls;
  int32_t tileCount = kTileIdCount;
  // The last record each handler was given.
  MjDiscardNotice discard;
  MjTileDrawnNotice drawn;
  MjClaimAnnounced claim;
  MjMeldDone meld;
  MjGangAnnounced gangAnnounced;
  MjGangDone gang;
  MjFlowerDone flower;
  MjRelayNotice relay;
  MjLookOnAnswer answer;
  MjHandsRevealed hands;
};

// The game information over records the test holds.
class RecordInfo : public MjGameInfoBase {
 public:
  using MjGameInfoBase::MjGameInfoBase;
  int IsChairReady(int chair) override { return chair >= 0 && chair < 4 ? ready[chair] : 0; }
  void ResetTableRecord() override { record.Clear(); }
  void SetChairReady(const MjPlayerReady& r) override { readyCalls.push_back(r.chair); }
  MjTableRecord* GetTableRecord() override { return hasRecord ? &record : nullptr; }
  const GameEndRecord* GetFlagsRecord() override { return hasEnd ? &end : nullptr; }
  int GetMyHandTiles(TileId* out, int max) override { return ReadOwnHand(out, max); }
  int32_t GetChairTileCount(int chair) override { return ReadChairTileCount(chair); }
  // A chair's hand from the end record: its count as the record says (the
  // caller must bound it), at most max ids copied.
  int GetChairTiles(int chair, TileId* out, int max) override {
    const int32_t count = end.HandCount(chair);
    for (int i = 0; i < count && i < max; ++i) out[i] = end.HandTile(chair, i);
    return count;
  }
  // A word of the kept table record at its offset, as the server writes it.
  void Put(size_t offset, int32_t v) { std::memcpy(record.Data() + offset, &v, 4); }
  int32_t RecordWord(size_t offset) const {
    int32_t v;
    std::memcpy(&v, record.Data() + offset, 4);
    return v;
  }
  // The start data and the rest of the record changed by name.
  template <class Fn>
  void Start(Fn&& change) {
    MJ_START_DATA d = record.StartData();
    change(d);
    record.SetStartData(d);
  }
  template <class Fn>
  void Parts(Fn&& change) {
    MjTableParts s = record.Parts();
    change(s);
    record.SetParts(s);
  }

  MjTableRecord record;
  bool hasRecord = true;
  GameEndRecord end;
  bool hasEnd = true;
  int ready[4] = {};
  std::vector<int32_t> readyCalls;
};

// The mahjong application with every platform operation recorded.
class FakeMjApp : public MjAppBase {
 public:
  FakeMjApp() : MjAppBase("vonu", 22359, 1, 2) {}
  int32_t GetUserId() const override { return userId; }
  int32_t GetChairNo() const override { return chair; }
  bool IsLookOn() const override { return lookOn; }
  int GetChairCount() const override { return chairCount; }
  int GetUserChair(int32_t user) const override {
    for (int c = 0; c < 4; ++c)
      if (seatUsers[c] == user && user != 0) return c;
    return -1;
  }
  std::string GetSeatName(int c) const override { return c >= 0 && c < 4 ? seatNames[c] : ""; }
  std::string GetSeatDisplayName(int c) const override { return GetSeatName(c); }
  const PLAYER_RECORD* FindUserRecord(int32_t user) const override {
    for (const PLAYER_RECORD& r : users)
      if (r.userId == user) return &r;
    return MjAppBase::FindUserRecord(user);
  }
  // The chat pane's lines, as the table writes them.
  void AppendChatLine(const std::string& markup) override { chatLines.push_back(markup); }
  int32_t GetUserExtra(int32_t user) const override { return user == extraUser ? extraValue : 0; }
  bool IsEntered() const override { return entered; }
  bool IsStandalone() const override { return standalone; }
  void SetRestartFlag() override { calls.push_back("SetRestartFlag"); }
  void ShowMessageBoard(const std::string& text, int seconds, int icon, const std::string& picture) override {
    calls.push_back("Board:" + text + "|" + std::to_string(seconds) + "|" + std::to_string(icon) + "|" + picture);
  }
  bool IsSoundOff() const override { return soundOff; }
  int GetScreenWidth() const override { return screenWidth; }
  int GetScreenHeight() const override { return screenHeight; }
  bool IsSmallScreen() const override { return screenWidth <= 800; }
  int IsNotifyBlocked() override { return blocked; }
  MjGameInfoBase* GetGameInfo() override { return info; }
  // The table becomes the child "MainGame" of a root view of its own (as
  // the frame's root view holds it); null: no root view.
  void SetTable(MainGameView* table) {
    frameView_ = nullptr;
    root_.reset();
    if (!table) return;
    root_ = std::make_unique<GameFrameView>(this);
    root_->AttachMainGame(table);
    frameView_ = root_.get();
  }
  // The platform's start-up and shut-down are not run by these tests.
  bool PlatformInitInstance(const std::string&) override { return true; }
  int PlatformExitInstance() override { return 0; }

  int32_t userId = 5;
  int chair = 1;
  bool lookOn = false;
  int chairCount = 4;
  int32_t seatUsers[4] = {11, 5, 13, 14};
  std::string seatNames[4] = {"east", "own", "west", "north"};
  int32_t extraUser = 0, extraValue = 0;
  bool entered = false;
  bool standalone = false;
  bool soundOff = false;
  int blocked = 0;
  int screenWidth = 1024, screenHeight = 768;
  MjGameInfoBase* info = nullptr;
  std::vector<std::string> calls;
  std::vector<std::string> chatLines;
  // Users at the table beyond the platform's records (spectators).
  std::vector<PLAYER_RECORD> users;

 private:
  std::unique_ptr<GameFrameView> root_;
};

}  // namespace mjtest
