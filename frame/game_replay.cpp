/*
 * Adds the room and the seats to a recording and gives them back to the host when one is loaded,
 * while ReplayPlayer keeps the stream and the playback.
 */
#include "frame/game_replay.h"

#include <algorithm>

#include "engine/widgets/button.h"

int GameReplay::WriteTableBlock() {
  if (!recording_) return 0;
  replay::GameTableBlock table = host_ ? host_->GetReplayTableBlock() : replay::GameTableBlock{};
  // The clamped count goes into the table block and also drives the loop, so the stored count
  // matches the player blocks that follow; without a host both are 0.
  const int count = std::clamp(host_ ? host_->GetChairCount() : 0, 0, static_cast<int>(replay::kMaxSeats));
  table.playerCount = count;
  recordingStream_.AppendBytes(replay::EncodeTableBlock(table));
  for (int i = 0; i < count; ++i) WritePlayerBlock(i);
  return count;
}

void GameReplay::WritePlayerBlock(int chair) {
  if (!recording_) return;
  // An empty chair still writes a default block, so block i stays chair i.
  const PLAYER_RECORD* seat = host_ ? host_->GetSeatRecord(chair) : nullptr;
  replay::GamePlayerBlock block;
  if (seat) block = replay::PlayerBlockFromRecord(*seat);
  recordingStream_.AppendBytes(replay::EncodePlayerBlock(block));
}

void GameReplay::UpdateButtons() {
  ReplayPlayer::UpdateButtons();
  if (stepBackDisabled_ && preStep_ && preStep_->IsInputEnabled()) preStep_->SetEnabled(0);
}

void GameReplay::RestoreTableState() {
  if (!loaded_ || !host_) return;
  const uint8_t* table = GetTableBlock();
  host_->SetRoomFromReplay(replay::DecodeGameTableBlock(table, replay::kGameTableBlockSize));
  for (int i = 0; i < loaded_->playerCount; ++i) {
    host_->PlayerFromReplay(i, replay::DecodeGamePlayerBlock(GetPlayerBlock(i), replay::kGamePlayerBlockSize));
  }
  // Sent last, when the host already holds the room and every seat.
  host_->SendMainGameEvent3();
}

replay::Header GameReplay::MakeRecordHeader() {
  replay::Header h = ReplayPlayer::MakeRecordHeader();
  if (host_) h.gameId = host_->GetGameId();
  return h;
}
