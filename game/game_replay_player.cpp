/*
 * Plays a loaded replay by restarting the table and stepping through its records. Loading and
 * seeking both go through the kResetAndPlay event, which leads to ResetAndPlay: it rewinds, then
 * either steps to the target at once or starts the paced cycle of PlayNext, ScheduleNext and a
 * delayed tick. played_ is the count of records shown and target_ the count to reach.
 * pendingAction_ holds the waiting tick and seekAction_ the waiting seek, and both are cancelled
 * before the table or the loaded file is replaced.
 */
#include "game/game_replay_player.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine_log.h"
#include "engine/core/engine_utils.h"
#include "engine/widgets/button.h"
#include "engine/widgets/slider.h"
#include "frame/platform_helpers.h"
#include "game/game_replay_file.h"
#include "platform/text.h"

namespace {

using game_replay_events::kPacedPlay;
using game_replay_events::kResetAndPlay;
using game_replay_events::kSeekPlay;

constexpr const char* kOtherGameText = "游戏类型不符，请选择本游戏的Replay";
constexpr const char* kDamagedText = "录像文件已损坏，无法播放。";
// The stored text begins with a "%" of its own: it is shown as such, and
// only the four numbers are filled in.
constexpr const char* kOtherVersionFormat = "%%当前游戏版本:%d,%d，录像版本:%d,%d,可能出现无法预料的观看错误!";
constexpr int kBoardSeconds = 10;

}  // namespace

int GameReplayPlayer::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    case kResetAndPlay:
      // The delayed seek has arrived, so its id is spent. Clearing it here keeps the CancelSeek
      // inside RestoreTable from stopping an action that has already run.
      seekAction_ = 0;
      // Clamped while still pointer-sized, so that narrowing to 32 bits cannot turn a large count
      // into a negative one.
      ResetAndPlay(static_cast<int32_t>(std::clamp<intptr_t>(record.param1, 0, INT32_MAX)), record.param2 == kSeekPlay);
      UpdateProgressBoard();
      return 1;
    case EV_SLIDER_SET:
      // The slider's fraction of the records.
      if (loaded_ && record.param1) {
        // param1 carries a pointer to a double. With 201 records a fraction of 0.5 gives 100.5,
        // which lround takes to 101.
        const double fraction = std::clamp(*reinterpret_cast<const double*>(record.param1), 0.0, 1.0);
        SeekTo(static_cast<int32_t>(std::lround(fraction * GetRecordTotal())));
      }
      UpdateProgressBoard();
      return 1;
    default:
      return GameReplay::OnEvent(record);
  }
}

bool GameReplayPlayer::LoadFile(const std::string& path) {
  size_t length = 0;
  std::unique_ptr<uint8_t[]> data = ReadWholeFile(path, &length);
  if (!data) {
    WriteDailyLog("GameReplayPlayer: the replay %s cannot be read", path.c_str());
    return false;
  }
  // The viewer mode and the slider change only after the file was taken; a refused file leaves
  // them alone.
  if (!ParseFile(data.get(), length)) return false;
  if (host_) host_->EnterViewerMode();
  if (slider_) slider_->SetEnabled(1);
  UpdateButtons();
  UpdateProgressBoard();
  return true;
}

int GameReplayPlayer::ParseFile(const uint8_t* data, size_t length) {
  const std::string own = host_ ? host_->GetGameCode() : std::string();
  game_replay::LoadedFile file = game_replay::LoadGameReplay(data, length, own);
  switch (file.result) {
    // A file too short for its header is only logged, while the other two refusals also show a
    // board.
    case game_replay::LoadResult::kTooShort:
      WriteDailyLog("GameReplayPlayer: replay refused: %s", file.why.c_str());
      return 0;
    case game_replay::LoadResult::kOtherGame:
      WriteDailyLog("GameReplayPlayer: the replay is of another game, not %s", own.c_str());
      if (host_) host_->ShowConfirmBoard(kOtherGameText, kBoardSeconds);
      return 0;
    case game_replay::LoadResult::kDamaged:
      WriteDailyLog("GameReplayPlayer: replay refused: %s", file.why.c_str());
      if (host_) host_->ShowConfirmBoard(kDamagedText, kBoardSeconds);
      return 0;
    case game_replay::LoadResult::kLoaded:
      break;
  }
  // A loaded file can carry a reason too: records cut off at the end or a dropped snapshot.
  if (!file.why.empty()) WriteDailyLog("GameReplayPlayer: %s", file.why.c_str());
  // Refers into file.replay, so it must be used before loaded_ takes that replay over below.
  const replay::Header& h = file.replay.header;
  // A version difference is a warning, not a refusal: loading goes on below.
  if (host_ && (h.versionMajor != host_->GetVersionMajor() || h.versionMinor != host_->GetVersionMinor()))
    host_->ShowConfirmBoard(plat::FormatText(kOtherVersionFormat, host_->GetVersionMajor(), host_->GetVersionMinor(),
                                             h.versionMajor, h.versionMinor),
                            kBoardSeconds);
  // The old tick and seek end before loaded_ changes, since their counts belong to the previous
  // file. A recording in progress is given up and its stream cleared.
  StopPlaying();
  CancelSeek();
  recording_ = false;
  recordingStream_.Clear();
  loaded_ = std::move(file.replay);
  badRecord_ = file.badRecord;
  // The own seat is set before the restart event goes out, so the first record is played with the
  // new seat known.
  if (host_) host_->SetOwnSeat(loaded_->header.userId, loaded_->header.chair);
  // Played from the start up to the header's count of records.
  SendEvent(MakeEvent(GetId(), kResetAndPlay, file.playCount, kPacedPlay));
  return 1;
}

int GameReplayPlayer::RestoreTable() {
  if (!loaded_) return 0;
  StopPlaying();
  CancelSeek();
  Rewind();
  target_ = 0;
  return played_;
}

void GameReplayPlayer::ResetAndPlay(int32_t target, bool seek) {
  if (!loaded_) return;
  RestoreTable();
  // Must follow RestoreTable, which sets target_ to 0.
  target_ = std::min(target, GetRecordTotal());
  if (seek) {
    ReplayRedrawPause pause(*this);
    // A negative Step ends the catch-up early, with played_ short of target_.
    while (played_ < target_ && Step() >= 0) {
    }
    UpdateButtons();
    return;
  }
  // Set before PlayNext, which returns at once when nothing is playing.
  playing_ = true;
  ShowPlayImage(replay_images::kStop);
  PlayNext();
}

// One turn of the paced cycle. A tick that arrives after playing stopped does nothing and
// schedules no further one.
void GameReplayPlayer::PlayNext() {
  if (!playing_) return;
  if (played_ < target_) Step();
  ScheduleNext();
}

void GameReplayPlayer::ScheduleNext() {
  // Also guards the read of recordOffsets[played_] below, which needs played_ under the record
  // count. The lost record is logged when playing reached the last kept record, not when it
  // stopped at an earlier target.
  if (!loaded_ || played_ >= target_ || played_ >= GetRecordTotal()) {
    if (playing_ && badRecord_ >= 0 && played_ >= GetRecordTotal())
      WriteDailyLog("GameReplayPlayer: playback stops at record %d, which the file lost", badRecord_);
    StopPlaying();
    UpdateButtons();
    return;
  }
  const std::optional<replay::RecordView> next =
      replay::RecordAt(loaded_->stream.data(), loaded_->stream.size(), loaded_->recordOffsets[played_]);
  // A record timed before the last one played follows at once.
  const int64_t gap = next ? int64_t{next->elapsedMs} - GetCurrentTime() : 0;
  // With 12000 ms reached and an interval of 10000, a record at 14500 waits 2500, one at 30000
  // waits 10000 instead of 18000, and one at 11000 waits 0.
  const uint32_t wait = static_cast<uint32_t>(std::clamp<int64_t>(gap, 0, interval_));
  // At most one tick may wait; a second would play records at double pace.
  if (pendingAction_ != 0) StopAction(pendingAction_);
  const EventRecord tick = MakeEvent(GetId(), replay_events::kPlaybackTick);
  pendingAction_ = IsAttached() ? StartDelay(wait, &tick) : 0;
  if (pendingAction_ == 0) StopPlaying();  // no engine to wait with
  UpdateButtons();
}

void GameReplayPlayer::TogglePlay() {
  if (!loaded_) return;
  if (playing_) {
    StopPlaying();
  } else {
    // Playing on starts from the record shown, so a waiting seek is dropped rather than left to
    // interrupt it.
    CancelSeek();
    target_ = GetRecordTotal();
    playing_ = true;
    ShowPlayImage(replay_images::kStop);
    // Resumes with the wait for the next record, not with the record itself. At the last record
    // this stops again at once.
    ScheduleNext();
  }
  UpdateButtons();
}

// Lets quick steps add up: from record 40, three forward steps within the delay aim at 41, 42 and
// 43, and the table is laid out once, at 43.
int32_t GameReplayPlayer::StepBase() const { return seekAction_ != 0 ? target_ : played_; }

void GameReplayPlayer::StepBack() {
  StopPlaying();
  if (StepBase() >= 1) SeekTo(StepBase() - 1);
}

void GameReplayPlayer::StepForward() {
  StopPlaying();
  if (StepBase() < GetRecordTotal()) SeekTo(StepBase() + 1);
}

void GameReplayPlayer::PreviousStep() {
  StepBack();
  UpdateButtons();
}

void GameReplayPlayer::NextStep() {
  StepForward();
  UpdateButtons();
}

int GameReplayPlayer::SeekTo(int32_t count) {
  if (!loaded_) return 0;
  StopPlaying();
  // Stopping the earlier delay before starting a new one restarts the wait, so a dragged slider
  // causes one rebuild after it rests.
  CancelSeek();
  target_ = std::clamp(count, 0, GetRecordTotal());
  const EventRecord restart = MakeEvent(GetId(), kResetAndPlay, target_, kSeekPlay);
  // Without an engine no seek waits and the table stays; target_ alone changes. The return value
  // is the count shown now, not the one sought.
  if (IsAttached()) seekAction_ = StartDelay(kSeekDelayMs, &restart);
  UpdateButtons();
  return played_;
}

void GameReplayPlayer::CancelSeek() {
  if (seekAction_ != 0 && IsAttached()) StopAction(seekAction_);
  seekAction_ = 0;
}

void GameReplayPlayer::UpdateButtons() {
  const bool loaded = loaded_.has_value();
  auto enable = [](Button* b, bool on) {
    // SetEnabled is called only on a change of state, and a button that does not exist is passed
    // over.
    if (b && (b->IsInputEnabled() != 0) != on) b->SetEnabled(on ? 1 : 0);
  };
  enable(play_, loaded);
  enable(reset_, loaded);
  enable(preStep_, loaded && played_ >= 1 && !playing_ && !stepBackDisabled_);
  // Stays enabled during playback, unlike the previous step: pressing it pauses and seeks one
  // record on.
  enable(nextStep_, loaded && played_ < GetRecordTotal());
}

bool GameReplayPlayer::AppendGivenRecord(const uint8_t* record, size_t length, int32_t startTime, bool snapshot) {
  if (!recording_) return false;
  const std::optional<replay::RecordView> r = replay::RecordAt(record, length, 0);
  // The length must match exactly: bytes left over after the body are refused like a body cut
  // short.
  if (!r || replay::kRecordHeadSize + r->length != length) {
    WriteDailyLog("GameReplayPlayer: a kept record of %zu bytes does not hold its body; not recorded", length);
    return false;
  }
  // A record at 95000 with startTime 90000 is stored at 5000; one from before startTime is stored
  // at 0.
  const int32_t elapsed = static_cast<int32_t>(std::clamp<int64_t>(int64_t{r->elapsedMs} - startTime, 0, INT32_MAX));
  if (!snapshot) {
    recordingStream_.AppendRecord(elapsed, r->code, r->body, r->length);
    return true;
  }
  // Built anew instead of passing the given bytes on, because the head must carry the relative
  // time.
  const std::vector<uint8_t> kept = replay::RecordBytes(elapsed, r->code, r->body, r->length);
  recordingStream_.MarkSnapshot(kept.data(), kept.size());
  return true;
}

std::string GameReplayPlayer::ReplayRoot() const { return GetExeDir(); }
