#pragma once
// The replay control's host over the application: identity, boards, the
// notification sink, the seat and match records and the root view's hooks.
// The application owns one and hands it out as its replay host.
#include <array>
#include <optional>

#include "frame/replay_player.h"

class GameFrameApp;
class MainGameView;

// The viewer's start: the table view makes its replay control (shown in
// viewer mode) and the file is loaded into it, which restores the recorded
// table and feeds the first record. false (with a log line) when the view
// makes no control or the file is refused.
bool OpenReplayInViewer(MainGameView& table, const std::string& path);

class AppReplayHost : public ReplayHost {
 public:
  explicit AppReplayHost(GameFrameApp& app) : app_(app) {}

  std::string GetGameCode() const override;
  std::string GetGameName() const override;
  int32_t GetGameId() const override;
  int GetVersionMajor() const override;
  int GetVersionMinor() const override;
  int32_t GetUserId() const override;
  int32_t GetRoomId() const override;
  int32_t GetTableNo() const override;
  int32_t GetChairNo() const override;
  void SetOwnSeat(int32_t userId, int32_t chair) override;
  void EnterViewerMode() override;
  void ShowConfirmBoard(const std::string& text, int seconds) override;
  ServerNotifySink* GetNotifySink() override;

  void SetRoomFromReplay(const replay::GameTableBlock& block) override;
  void PlayerFromReplay(int seat, const replay::GamePlayerBlock& block) override;
  void SendMainGameEvent3() override;
  replay::GameTableBlock GetReplayTableBlock() const override;
  int GetChairCount() const override;
  const PLAYER_RECORD* GetSeatRecord(int chair) const override;

  // The match table and its players are gathered and applied together (the
  // seats follow the match table) before the elimination-round board.
  void ApplyMatchTableFromReplay(const replay::MatchTableBlock& block) override;
  void MatchPlayerFromReplay(int index, const replay::MatchPlayerBlock& block, int32_t tableNo) override;
  void ShowEliminationRound() override;
  replay::MatchTableBlock GetReplayMatchTable() const override;
  const MATCH_PLAYER_RECORD* GetMatchPlayer(int index) const override;
  std::string GetMatchTitle() const override;
  int32_t GetMatchId() const override;

  std::string GetHallRoot() const override;
  std::string GetUserDisplayName() const override;

 private:
  GameFrameApp& app_;
  std::optional<replay::MatchTableBlock> pendingTable_;
  std::array<MATCH_PLAYER_RECORD, replay::kMaxSeats> pendingPlayers_{};
};
