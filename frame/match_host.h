#pragma once
// What the match screens of the root view need of the application beyond
// the root view's host: the match state block, the match table record, the
// sign-up fee, the award page address, the match player records and the
// match requests. RootViewHost derives from it, so the application fills in
// one host; every operation but the requests is the application's to give.
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/player_records.h"

class GameServerConnection;

// Match states: below 500 not started, from 500 running, from 600 over.
constexpr int32_t kMatchStateRunning = 500;
constexpr int32_t kMatchStateOver = 600;

class MatchHost {
 public:
  virtual ~MatchHost() = default;

  // The connection the match requests go out on (null: not connected).
  virtual GameServerConnection* GetConnection() = 0;

  // ---- The 68-byte match state block ----
  virtual int32_t GetMatchState() const = 0;
  // The seconds until the start (at 32); the countdown counts them down.
  virtual int32_t GetMatchCountdown() const = 0;
  virtual void SetMatchCountdown(int32_t seconds) = 0;
  // The rank points needed for promotion (at 36).
  virtual int32_t GetMatchPointsNeeded() const = 0;
  // The value handed on with event 80000028 (at 44).
  virtual int32_t GetMatchStateValue() const = 0;
  bool IsMatchNotStarted() const { return GetMatchState() < kMatchStateRunning; }
  bool IsMatchStarted() const { return GetMatchState() >= kMatchStateRunning; }
  bool IsMatchOver() const { return GetMatchState() >= kMatchStateOver; }

  // The elimination round of the match table record (at 224).
  virtual int32_t GetMatchRound() const = 0;
  // The sign-up fee: kind 1 silver taels, 2 tongbao; the amount.
  virtual int32_t GetSignUpFeeKind() const = 0;
  virtual int32_t GetSignUpFee() const = 0;
  // The match's award page address (the match information's second text).
  virtual std::string GetMatchText2() const = 0;
  virtual MATCH_PLAYER_RECORD* FindMatchPlayerMutable(int32_t userId) = 0;
  // The result's values at 16 and 20 (the final place), for the match list.
  virtual void SetMatchResultValues(int32_t value16, int32_t place) = 0;
  virtual int SortMatchRanking() = 0;
  // Brings the main window to the foreground.
  virtual void BringMainWindowToFront() = 0;

  // ---- Requests (through GetConnection) ----
  virtual int MatchSignUp();                    // 201231, no reply awaited
  virtual int MatchWithdraw();                  // 201232, no reply awaited
  virtual int RequestMatchInfo();               // 201161, no reply awaited
  virtual int RequestShownPlayer(int32_t userId);  // 201230
};
