// The server's records of a round saved as a replay: the record stream of
// reply 240000 written through the viewer's replay player, record by record
// as far as the stream holds whole ones, and the replay archive button
// armed to open the saved file in a viewer of its own.
#include <string>
#include <vector>

#include "engine/core/engine_log.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "frame/replay_file.h"
#include "game/game_app.h"
#include "game/game_connection.h"
#include "game/game_notify_sink.h"
#include "game/game_replay_player.h"
#include "game/mj_game.h"
#include "game/replay_archive_button.h"
#include "mahjong/mj_app_base.h"
#include "mahjong/mj_checks.h"
#include "mahjong/mj_records.h"
#include "platform/ini.h"
#include "platform/process.h"

void MjGame::CreateReplayArchive() {
  auto* archive = new ReplayArchiveButton();
  if (!AddObject(archive)) {
    delete archive;
    return;
  }
  replayArchive_ = archive;
  extras_.archive = archive;
  if (archive->GetHand() && archive->GetButton())
    extras_.archiveLift = archive->GetHand()->GetHeight() - archive->GetButton()->GetHeight();
}

int32_t MjGame::SaveServerRecords(const uint8_t* begin, const uint8_t* end) {
  auto* player = dynamic_cast<GameReplayPlayer*>(GetReplayPlayer());
  if (!begin || !end || end <= begin || !player) return 0;
  const size_t size = static_cast<size_t>(end - begin);
  const int32_t own = table_.app ? table_.app->GetChairNo() : -1;
  player->BeginRecord();
  player->WriteTableBlock();
  int32_t startTime = 0;
  for (size_t at = 0; at < size;) {
    const std::optional<replay::RecordView> r = replay::RecordAt(begin, size, at);
    if (!r) {
      if (size - at < replay::kRecordHeadSize)
        MjLogRecord(GAME_REQ_SERVER_RECORDS, "the records end in a head of %zu bytes at %zu; the rest is not saved",
                    size - at, at);
      else
        MjLogRecord(GAME_REQ_SERVER_RECORDS, "the record at %zu runs past the stream's end; the rest is not saved", at);
      break;
    }
    const size_t whole = replay::kRecordHeadSize + r->length;
    if (r->code == GAME_NOTIFY_ROUND_START) {
      // One round start per chair: the own chair's is the recording's.
      MjStartMessage start;
      if (!mj_layout::kStartHandChair.Read(r->body, r->length, start)) {
        MjLogRecord(GAME_REQ_SERVER_RECORDS,
                    "the round start at %zu holds %zu bytes, too few for its chair; the rest is not saved", at,
                    r->length);
        break;
      }
      if (start.handChair == own) {
        startTime = r->elapsedMs;
        player->AppendGivenRecord(begin + at, whole, startTime, false);
      }
    } else {
      player->AppendGivenRecord(begin + at, whole, startTime, r->code == GAME_NOTIFY_ALL_HANDS);
    }
    at += whole;
  }
  ArmReplayArchive(player->SaveFile(1));
  return 1;
}

void MjGame::ArmReplayArchive(const std::string& path) {
  if (auto* game = dynamic_cast<CGameApp*>(table_.app)) game->OnReplaySaved(path);
  if (replayArchive_) replayArchive_->Arm(GetId());
}

void MjGame::OpenSavedReplay() {
  auto* game = dynamic_cast<CGameApp*>(table_.app);
  if (!game || game->ReplayFile().empty()) return;
  // A second program opens the file as its viewer.
  if (!plat::StartProcess(plat::ExecutablePath(), {plat::ResolveProgramPath(game->ReplayFile())}))
    WriteRunLog("MjGame: the viewer of %s could not be started", game->ReplayFile().c_str());
}

void MjGame::SaveRecordsOfLastRound() {
  // Only a replay player can save them, and only the viewer has one.
  auto* game = dynamic_cast<CGameApp*>(table_.app);
  if (!game || !dynamic_cast<GameReplayPlayer*>(GetReplayPlayer())) return;
  std::string text;
  std::vector<uint8_t> records;
  if (!game->Connection().RequestServerRecords(text, records)) {
    game->AppendSystemNotice(text);
    return;
  }
  SaveServerRecords(records.data(), records.data() + records.size());
}
