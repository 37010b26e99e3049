#pragma once
// The game's replay player: the frame's control for ordinary rooms with this
// game's file checks (game_replay_file.h) and its way of playing.
//
// Loading a file starts playing it from the table's recorded start up to the
// header's record count. Records follow at their recorded pace: the pause
// before a record is the time since the record played before it, at most
// the interval (the viewer's 5000 ms; 10000 unless set), and none for a
// record whose time lies before that one's. Play and pause toggle, playing
// on to the last record. A seek (the slider, the previous and next steps)
// waits 1500 ms for a further one, then lays the table out again from its
// recorded start up to the record sought, at once, and stays paused there.
// Playback ends at the last record kept; a file cut short by a damaged
// record ends there with a log line, its earlier records played.
#include <cstddef>
#include <cstdint>
#include <string>

#include "frame/game_replay.h"

// The player's own events (beside the frame control's, replay_events).
namespace game_replay_events {
// The table back to its recorded start, then played: param1 the records to
// reach; param2 kSeekPlay lays them out at once and stays paused there,
// kPacedPlay plays them at their pace.
constexpr int32_t kResetAndPlay = 80000009;
constexpr intptr_t kPacedPlay = 0;
constexpr intptr_t kSeekPlay = 1;
}  // namespace game_replay_events

class GameReplayPlayer : public GameReplay {
 public:
  // The wait between a seek and the table laid out again.
  static constexpr uint32_t kSeekDelayMs = 1500;

  explicit GameReplayPlayer(ReplayHost* host) : GameReplay(host) {}

  int OnEvent(const EventRecord& record) override;
  // Playing stops, or starts playing on from the record reached.
  void TogglePlay() override;
  // The playback action's tick: the next record, then the wait for the one
  // after it.
  void PlayNext() override;
  void PreviousStep() override;
  void NextStep() override;
  // Paused; a seek to the record before the one shown, or before the one a
  // waiting seek goes to (nothing at the first).
  void StepBack() override;
  // Paused; a seek to the record after the one shown, or after the one a
  // waiting seek goes to, while records remain.
  void StepForward();
  // Reads and checks a file and starts playing it; false when it is refused.
  bool LoadFile(const std::string& path) override;
  // 1 when the file was taken (it starts playing), 0 when refused (the
  // player stays as it was).
  int ParseFile(const uint8_t* data, size_t length) override;
  // The table back to its recorded start: nothing played, no seek waiting.
  int RestoreTable() override;
  // A seek to the count of records: the table is laid out again to it
  // kSeekDelayMs after the last seek asked.
  int SeekTo(int32_t count) override;
  void UpdateButtons() override;

  // A record the server kept for the round (head and body; its time the
  // server's) into the recording, its time made relative to startTime; as
  // the recording's snapshot record when snapshot is set, which then (and
  // only then) names it in the header. False when nothing is recorded or
  // the record's body does not fit its length.
  bool AppendGivenRecord(const uint8_t* record, size_t length, int32_t startTime, bool snapshot);

  // The game keeps its replays under the program's folder.
  std::string ReplayRoot() const override;

  // The records that playing or the last seek reaches.
  int32_t GetTarget() const { return target_; }
  bool IsSeekWaiting() const { return seekAction_ != 0; }

 private:
  // The table from its start to target records: at once (a seek) or at
  // the records' pace.
  void ResetAndPlay(int32_t target, bool seek);
  // Stops playing at the target or the end; otherwise waits for the next
  // record.
  void ScheduleNext();
  void CancelSeek();
  // Where a step counts from: the waiting seek's target, else the records
  // played.
  int32_t StepBase() const;

  int32_t target_ = 0;
  int64_t seekAction_ = 0;
  // The first record a damaged file lost, -1 for a whole file.
  int32_t badRecord_ = -1;
};
