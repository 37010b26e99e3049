/*
 * Writes a match table as one table block followed by its player blocks, and restores the host's
 * match state from the same blocks. Recording and restoring must keep the same order and player
 * count.
 */
#include "frame/match_replay.h"

#include <algorithm>

int MatchReplay::WriteTableBlock() {
  if (!recording_) return 0;
  replay::MatchTableBlock table = host_ ? host_->GetReplayMatchTable() : replay::MatchTableBlock{};
  const int count = std::clamp(table.playerCount, 0, static_cast<int>(replay::kMaxSeats));
  // The clamped count is stored before encoding, so the block announces exactly as many players as
  // are written after it.
  table.playerCount = count;
  recordingStream_.AppendBytes(replay::EncodeTableBlock(table));
  for (int i = 0; i < count; ++i) WritePlayerBlock(i);
  return count;
}

void MatchReplay::WritePlayerBlock(int chair) {
  if (!recording_) return;
  const MATCH_PLAYER_RECORD* player = host_ ? host_->GetMatchPlayer(chair) : nullptr;
  replay::MatchPlayerBlock block;
  // A missing player still gets a default block, which keeps later blocks at their seat's
  // position.
  if (player) block = replay::PlayerBlockFromMatchPlayer(*player);
  recordingStream_.AppendBytes(replay::EncodePlayerBlock(block));
}

void MatchReplay::RestoreTableState() {
  if (!loaded_ || !host_) return;
  const replay::MatchTableBlock table = replay::DecodeMatchTableBlock(GetTableBlock(), replay::kMatchTableBlockSize);
  // The table goes to the host before its players.
  host_->ApplyMatchTableFromReplay(table);
  for (int i = 0; i < loaded_->playerCount; ++i) {
    host_->MatchPlayerFromReplay(
        i, replay::DecodeMatchPlayerBlock(GetPlayerBlock(i), replay::kMatchPlayerBlockSize), table.tableNo);
  }
  host_->ShowEliminationRound();
}

replay::Header MatchReplay::MakeRecordHeader() {
  replay::Header h = ReplayPlayer::MakeRecordHeader();
  if (host_) {
    h.matchTitle = host_->GetMatchTitle();
    h.matchId = host_->GetMatchId();
  }
  return h;
}

std::string MatchReplay::FileNameBase() const { return host_ ? host_->GetMatchTitle() : std::string(); }
