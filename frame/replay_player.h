#pragma once
// The replay control: records a game into a replay stream and plays a replay
// back. A row of image buttons (open, play or stop, restart, previous step,
// next step), a progress slider, a board with the elapsed and total time,
// and tooltips. Playback feeds each recorded notification to the
// application's notification sink as if the server had sent it, so the
// table view redraws the game by its ordinary code.
//
// The class is abstract: the two layouts come from GameReplay (ordinary
// rooms) and MatchReplay (match rooms), which fill in how the table is
// written and restored.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/player_identity.h"
#include "engine/core/control.h"
#include "frame/replay_file.h"

class Button;
class ReplayFileChooser;
class CanvasObject;
class ServerNotifySink;
class Slider;

// What the replay control needs of the application and the root view. The
// application gives every operation (AppReplayHost); tests give their own.
class ReplayHost : public virtual PlayerIdentity {
 public:
  virtual ~ReplayHost() = default;

  // ---- Identity ----
  virtual std::string GetGameCode() const = 0;
  virtual std::string GetGameName() const = 0;  // GBK
  virtual int32_t GetGameId() const = 0;
  virtual int GetVersionMajor() const = 0;
  virtual int GetVersionMinor() const = 0;
  // The own user id and chair become the replay's, so that the table is
  // drawn from the recording player's seat.
  virtual void SetOwnSeat(int32_t userId, int32_t chair) = 0;
  // A replay file was loaded: viewer mode (which also makes the program
  // standalone).
  virtual void EnterViewerMode() = 0;
  // A board without events (the application's confirm board).
  virtual void ShowConfirmBoard(const std::string& text, int seconds) = 0;
  // The sink that recorded notifications are fed to; null without one.
  virtual ServerNotifySink* GetNotifySink() = 0;

  // ---- Ordinary rooms ----
  // Room id, table number, the table's player count, room flags and options.
  virtual void SetRoomFromReplay(const replay::GameTableBlock& block) = 0;
  // The block's fields back into the seat record (replay::RecordFromPlayerBlock).
  virtual void PlayerFromReplay(int seat, const replay::GamePlayerBlock& block) = 0;
  // The root view's event 80000003 to the table view (the table returns to
  // its start).
  virtual void SendMainGameEvent3() = 0;
  // What a recording writes: the table block and the seat records.
  virtual replay::GameTableBlock GetReplayTableBlock() const = 0;
  virtual int GetChairCount() const = 0;
  virtual const PLAYER_RECORD* GetSeatRecord(int chair) const = 0;

  // ---- Match rooms ----
  // The match table record's fields from the block, then the application's
  // match table applied (room, table number, player count; seats cleared).
  virtual void ApplyMatchTableFromReplay(const replay::MatchTableBlock& block) = 0;
  // Match player index from the block, then the seat made from it
  // (SeatFromMatchPlayer with chair index and the table number).
  virtual void MatchPlayerFromReplay(int index, const replay::MatchPlayerBlock& block, int32_t tableNo) = 0;
  // The root view's elimination-round board (a no-op until matches exist).
  virtual void ShowEliminationRound() = 0;
  virtual replay::MatchTableBlock GetReplayMatchTable() const = 0;
  virtual const MATCH_PLAYER_RECORD* GetMatchPlayer(int index) const = 0;
  virtual std::string GetMatchTitle() const = 0;  // GBK
  virtual int32_t GetMatchId() const = 0;

  // ---- Files ----
  // The hall's root folder (a program path ending in "\"); empty when none.
  virtual std::string GetHallRoot() const = 0;
  // The recording user's display name (GBK).
  virtual std::string GetUserDisplayName() const = 0;
  // Seconds since 1970 for the recorded dates (local time is applied).
  virtual int64_t GetWallClockSeconds() const;
};

// Event ids of the control (its own buttons, its playback action).
namespace replay_events {
constexpr int32_t kPlay = 80000001;
constexpr int32_t kPlaybackTick = 80000002;
constexpr int32_t kRestart = 80000003;
constexpr int32_t kPreviousStep = 80000004;
constexpr int32_t kNextStep = 80000005;
constexpr int32_t kOpenFile = 80000006;
constexpr int32_t kShowTooltip = 80000007;  // param1: the button's object id
constexpr int32_t kHideTooltip = 80000008;
// (80000009 is the game's replay player's own.)
constexpr int32_t kFileChosen = 80000010;   // param1: the chosen file's program path (borrowed)
}  // namespace replay_events

// The control's parts, by the names of their pictures in the skin.
namespace replay_images {
inline constexpr const char* kBoard = "Rep_bitBoard";
inline constexpr const char* kPlay = "Rep_btnPlay";
inline constexpr const char* kStop = "Rep_btnStop";
inline constexpr const char* kReset = "Rep_btnReset";
inline constexpr const char* kPreStep = "Rep_btnPreStep";
inline constexpr const char* kNextStep = "Rep_btnNextStep";
inline constexpr const char* kOpenFile = "Rep_btnOpenFile";
// The slider's track, its fill and its thumb.
inline constexpr const char* kProgress = "Rep_Rrogressbar";
inline constexpr const char* kProgressFill = "Rep_RrogressbarFill";
inline constexpr const char* kProgressThumb = "Rep_RrogressbarThumb";
}  // namespace replay_images

class ReplayPlayer : public Control {
 public:
  ReplayPlayer(replay::Layout layout, ReplayHost* host);
  ~ReplayPlayer() override;

  // Builds the board, the buttons, the slider and the tooltip (run when the
  // control is added to its parent).
  int OnCreate() override;
  int OnEvent(const EventRecord& record) override;

  // ---- Playback ----
  virtual void TogglePlay();
  virtual void PreviousStep();
  virtual void NextStep();
  // Reads, checks and loads a file; true when it was loaded.
  virtual bool LoadFile(const std::string& path);
  // Opens the replay file chooser on the program folder's "replays" (one
  // at a time); the chosen file is loaded.
  virtual void OpenFileDialog();
  // The file chooser while it is open, else null.
  ReplayFileChooser* GetFileChooser() const;
  virtual void Restart();
  virtual void PlayNext();
  virtual void SetInterval(int32_t ms) { interval_ = ms < 0 ? 0 : ms; }
  int32_t GetInterval() const { return interval_; }

  // ---- Recording ----
  // Header into the emptied stream, recording starts.
  virtual void BeginRecord();
  // The table block and one player block per seat; returns the count.
  virtual int WriteTableBlock() = 0;
  virtual void WritePlayerBlock(int chair) = 0;
  virtual void AppendRecord(int32_t code, const uint8_t* body, size_t length);
  // A complete record (head and body) as the snapshot record.
  virtual void MarkSnapshot(const uint8_t* record, size_t length);
  // Ends the recording; writes the file when write is non-zero; returns the
  // file name (also when nothing was written).
  virtual std::string SaveFile(int write);

  // ---- Loading and the stream ----
  // 1 loaded, 0 refused (the player then stays as it was).
  virtual int ParseFile(const uint8_t* data, size_t length);
  // The table back to its recorded start, the cursor to the first record.
  virtual int RestoreTable();
  // The stream's parts; null while nothing is loaded.
  virtual const uint8_t* GetHeader() const;
  virtual const uint8_t* GetTableBlock() const;
  virtual const uint8_t* GetPlayerBlock(int index) const;
  // A new recording's file: <root>replays\<user id>\<game>\<game>_<date and
  // time>.qzrep, every part of it made safe as a file name (written whole
  // or not at all by SaveFile).
  virtual std::string NewFileName();
  // The folder the replays folder lies in: the hall's root.
  virtual std::string ReplayRoot() const;
  virtual const uint8_t* GetSnapshotRecord() const;
  virtual size_t GetRecordsStart() const;
  virtual int SeekTo(int32_t count);
  virtual void SeekToTime(int32_t ms);
  // Feeds the next record; the time of the one after it, -1 at the end.
  virtual int32_t Step();
  virtual void StepBack();
  virtual int32_t GetCurrentTime() const { return currentTime_; }
  virtual void UpdateButtons();
  virtual int ReservedHook() { return 0; }
  virtual void UpdateProgressBoard();
  virtual void ShowTooltip(int32_t buttonId);
  virtual int FeedNotification(int32_t code, const uint8_t* body, size_t length);
  virtual bool IsRecording() const { return recording_; }
  virtual void SetStepBackEnabled(int flag);

  // ---- State, for the root view and tests ----
  bool IsLoaded() const { return loaded_.has_value(); }
  bool IsPlaying() const { return playing_; }
  int32_t GetPlayedCount() const { return played_; }
  int32_t GetRecordTotal() const { return loaded_ ? static_cast<int32_t>(loaded_->recordOffsets.size()) : 0; }
  int32_t GetTotalTime() const { return loaded_ ? loaded_->header.totalMs : 0; }
  const replay::Header* GetLoadedHeader() const { return loaded_ ? &loaded_->header : nullptr; }
  const replay::LoadedReplay* GetLoaded() const { return loaded_ ? &*loaded_ : nullptr; }
  int32_t GetLoadedPlayerCount() const { return loaded_ ? loaded_->playerCount : 0; }
  const replay::Recording& GetRecording() const { return recordingStream_; }
  replay::Layout GetLayout() const { return layout_; }
  int64_t GetPendingAction() const { return pendingAction_; }
  // The slider's fraction (0 without a slider).
  double GetProgress() const;
  // The text of the progress board ("" while nothing is loaded).
  std::string ProgressText() const;
  // The last tooltip text shown ("" while hidden).
  const std::string& GetTooltipText() const { return tooltipText_; }
  Button* GetButton(int32_t clickEvent) const;
  Slider* GetSlider() const { return slider_; }
  CanvasObject* GetBoard() const { return board_; }
  CanvasObject* GetTooltip() const { return tooltip_; }
  ReplayHost* GetHost() const { return host_; }

 protected:
  // The variants' table restore: the blocks back into the application and
  // the views told (ordinary rooms send the table view 80000003).
  virtual void RestoreTableState() = 0;
  // The header a new recording starts with (dates, identity).
  virtual replay::Header MakeRecordHeader();
  // The base of the file name: the game name, or the match title.
  virtual std::string FileNameBase() const;
  // Moves the cursor to the first record: played count and time 0, after
  // restoring the table (a table left as later records made it would keep
  // what they did).
  void Rewind();
  void StopPlaying();
  void ShowPlayImage(const char* name);
  uint32_t NowTick() const;

  replay::Layout layout_;
  ReplayHost* host_;
  int32_t interval_ = 10000;
  Button* play_ = nullptr;
  Button* reset_ = nullptr;
  Button* preStep_ = nullptr;
  Button* nextStep_ = nullptr;
  Button* openFile_ = nullptr;
  int32_t chooserId_ = 0;  // the file chooser, while it is open
  Slider* slider_ = nullptr;
  CanvasObject* board_ = nullptr;
  CanvasObject* tooltip_ = nullptr;
  std::string tooltipText_;
  int64_t pendingAction_ = 0;
  int32_t lastTime_ = 0;

  std::optional<replay::LoadedReplay> loaded_;  // the stream being played
  replay::Recording recordingStream_;           // the stream being recorded
  int32_t played_ = 0;                          // records played; the cursor is record played_
  uint32_t recordStartTick_ = 0;
  int32_t currentTime_ = 0;
  bool playing_ = false;
  bool recording_ = false;
  bool stepBackDisabled_ = false;
  int redrawSuspended_ = 0;

  friend class ReplayRedrawPause;
};

// Suspends the control's redrawing (and the paint module's updates) for the
// length of a seek; the board and the slider are drawn once at the end.
class ReplayRedrawPause {
 public:
  explicit ReplayRedrawPause(ReplayPlayer& player);
  ~ReplayRedrawPause();
  ReplayRedrawPause(const ReplayRedrawPause&) = delete;
  ReplayRedrawPause& operator=(const ReplayRedrawPause&) = delete;

 private:
  ReplayPlayer& player_;
  bool paintWasEnabled_ = false;
};
