/*
 * Plays a loaded replay by feeding its records to the host's notification sink, and collects
 * records for a new one. The control's events reach OnEvent; playing, single steps and seeks all
 * advance through Step, which feeds the record at played_ and reports the time of the next. Going
 * back means restoring the table and feeding again from the first record, because a fed record
 * cannot be undone. LoadFile must succeed before playback does anything. Loading a replay drops an
 * unsaved recording, and BeginRecord drops the loaded replay, so the two are not active together.
 */
#include "frame/replay_player.h"

#include <algorithm>
#include <ctime>
#include <exception>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_log.h"
#include "engine/core/engine_module.h"
#include "engine/core/engine_utils.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/slider.h"
#include "frame/replay_file_chooser.h"
#include "net/server_notify_sink.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/text.h"
#include "engine/core/image_types.h"

namespace {

using namespace replay_events;

// The board's text, and the tooltips: "宋体", white, weight 400.
constexpr int kBoardFontSize = 10;
constexpr int kTooltipFontSize = 12;
constexpr int kTooltipHeight = 18;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kTooltipText = 0x000000;
constexpr double kTooltipDepthAbove = 0.1;
// The replay file chooser: the program folder's replays, above the table.
constexpr const char* kReplayFolder = "replays";
constexpr double kChooserDepth = 95000.0;
// The gap between the control's parts, and its default margin from the
// view's edges, in pixels.
constexpr int kGap = 4;
constexpr int kMargin = 10;
// Objects start far outside the view until they are placed.
constexpr double kUnplaced = -50000.0;

// Texts (GBK) of the boards and tooltips.
constexpr const char* kOtherGameText = "游戏类型不符，请选择本游戏的Replay";
constexpr const char* kOtherVersionFormat = "当前游戏版本:%d,%d，录像版本:%d,%d,可能出现无法预料的观看错误!";
constexpr const char* kDamagedText = "录像文件已损坏，无法播放。";
constexpr int kBoardSeconds = 10;

// A text from a file as a log shows it: printable ASCII, every other byte
// as "?".
std::string ForLog(const std::string& text) {
  // Works on bytes, so a two-byte GBK character becomes two question marks and the length stays
  // the same.
  std::string out = text;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
  return out;
}

// Null for any other id, which ShowTooltip takes as "no tooltip". The texts are literals, so the
// pointer stays valid.
const char* TooltipFor(int32_t clickEvent) {
  switch (clickEvent) {
    case kPlay: return "播放";
    case kRestart: return "停止";
    case kPreviousStep: return "上一步";
    case kNextStep: return "下一步";
    case kOpenFile: return "选择录像";
    default: return nullptr;
  }
}

}  // namespace

int64_t ReplayHost::GetWallClockSeconds() const { return static_cast<int64_t>(std::time(nullptr)); }

// The host is kept as a plain pointer and is not deleted here, so it has to outlive the control.
// It may be null: the methods then use empty or zero values and feed nothing.
ReplayPlayer::ReplayPlayer(replay::Layout layout, ReplayHost* host) : layout_(layout), host_(host) {}

ReplayPlayer::~ReplayPlayer() = default;

uint32_t ReplayPlayer::NowTick() const {
  // The scene's clock when registered (the engine's injected clock), else
  // the platform's tick count.
  return IsAttached() ? GetTime() : plat::TickCount();
}

// Lays the parts out from left to right, with x as the left edge of the next one. Positions are
// centres, so a part goes to x plus half its width: with x at 0, a board 120 wide is centred at 60
// and the first button starts at 124, after the gap of 4.
int ReplayPlayer::OnCreate() {
  if (!IsAttached()) return 1;
  const double x0 = GetX();
  const double y0 = GetY();
  double x = x0;

  ImageInfo info;
  FindImage(info, replay_images::kBoard, 0);
  // The fallback sizes keep the row usable when the skin lacks the picture.
  board_ = CreateCanvas(info.width > 0 ? info.width : 120, info.height > 0 ? info.height : 24, kNoColour);
  if (board_) {
    board_->SetPosition(x + board_->GetWidth() / 2, y0);
    AddChild(board_, LINK_PART_NO_SIZE);
    x += board_->GetWidth() + kGap;
  }

  auto makeButton = [&](const char* image, int32_t event) -> Button* {
    auto* button = new Button();
    // A button that could not be added has no other owner, so it is deleted here. Its member then
    // stays null, which the later methods check for.
    if (!AddObject(button)) {
      delete button;
      return nullptr;
    }
    ImageInfo frames;
    FindImage(frames, image, 0);
    // The click is addressed to this control, so it arrives in OnEvent under the button's own
    // event id.
    const EventRecord click = MakeEvent(GetId(), event);
    button->Create(frames, &click, 0, 0);
    const double w = button->GetWidth() > 0 ? button->GetWidth() : 24;
    button->SetPosition(x + w / 2, y0);
    x += w + kGap;
    if (SpriteObject* body = button->GetSprite()) {
      // Both handlers carry the button's id as param1, so one pair of events serves all the
      // buttons and ShowTooltip can tell which one is meant.
      body->AddHandler(EV_HOVER_DWELL, GetId(), kShowTooltip, button->GetId());
      body->AddHandler(EV_MOUSE_MOVE, GetId(), kHideTooltip, button->GetId());
    }
    AddChild(button, LINK_PART_NO_SIZE);
    return button;
  };

  play_ = makeButton(replay_images::kPlay, kPlay);
  reset_ = makeButton(replay_images::kReset, kRestart);
  preStep_ = makeButton(replay_images::kPreStep, kPreviousStep);
  nextStep_ = makeButton(replay_images::kNextStep, kNextStep);

  slider_ = new Slider();
  if (AddObject(slider_)) {
    ImageInfo track, fill, thumb;
    FindImage(track, replay_images::kProgress, 0);
    FindImage(fill, replay_images::kProgressFill, 0);
    FindImage(thumb, replay_images::kProgressThumb, 0);
    slider_->Create(track, fill, 0.0);
    slider_->SetThumb(thumb, GetId());
    const double w = slider_->GetWidth() > 0 ? slider_->GetWidth() : 160;
    slider_->SetPosition(x + w / 2, y0);
    x += w + kGap;
    // Nothing can be sought before a replay is loaded; LoadFile enables the slider.
    slider_->SetEnabled(0);
    AddChild(slider_, LINK_PART_NO_SIZE);
  } else {
    delete slider_;
    // Left null on failure: Step, LoadFile and GetProgress test the pointer before using it.
    slider_ = nullptr;
  }
  openFile_ = makeButton(replay_images::kOpenFile, kOpenFile);

  // Not placed by its owner yet: the row stands at the bottom left of the
  // view (the owner may move it; the parts follow).
  if (x0 <= kUnplaced) {
    IntRect view;
    GetViewRect(view);
    // This has to come after the AddChild calls, since only linked parts move along with the
    // control.
    if (!view.IsEmpty()) SetPosition(view.left + kMargin, view.bottom - kMargin - 12);
  }

  UpdateButtons();
  UpdateProgressBoard();
  return 1;
}

Button* ReplayPlayer::GetButton(int32_t clickEvent) const {
  switch (clickEvent) {
    case kPlay: return play_;
    case kRestart: return reset_;
    case kPreviousStep: return preStep_;
    case kNextStep: return nextStep_;
    case kOpenFile: return openFile_;
    default: return nullptr;
  }
}

// Events that break out of the switch end by redrawing the progress board, as they may have moved
// the cursor or the slider. The tooltip events return early because they change neither.
int ReplayPlayer::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    case kPlay:
      TogglePlay();
      break;
    case kPlaybackTick:
      // The delay has just fired, so its id is spent. Clearing it first keeps PlayNext from trying
      // to stop an action that is already over.
      pendingAction_ = 0;
      PlayNext();
      break;
    // Nothing to do but the redraw below: the board's elapsed time is read from the slider.
    case EV_SCROLL_CHANGED:
      break;
    case kRestart:
      Restart();
      break;
    case kPreviousStep:
      PreviousStep();
      break;
    case kNextStep:
      NextStep();
      break;
    case kOpenFile:
      OpenFileDialog();
      break;
    case kFileChosen:
      // The path is borrowed for the call only; the conversion to std::string gives LoadFile its
      // own copy.
      if (record.param1) LoadFile(reinterpret_cast<const char*>(record.param1));
      break;
    case kShowTooltip:
      ShowTooltip(static_cast<int32_t>(record.param1));
      return 1;
    case kHideTooltip:
      if (tooltip_) tooltip_->Hide();
      tooltipText_.clear();
      return 1;
    case EV_SLIDER_SET:
      // param1 is the address of a double, the fraction of the track. For a total of 60000 ms,
      // 0.25 seeks to 15000 ms; the clamp keeps a value outside 0 to 1 within the replay.
      if (loaded_ && record.param1) {
        const double fraction = std::clamp(*reinterpret_cast<const double*>(record.param1), 0.0, 1.0);
        SeekToTime(static_cast<int32_t>(static_cast<double>(GetTotalTime()) * fraction));
      }
      break;
    default:
      return Control::OnEvent(record);
  }
  UpdateProgressBoard();
  return 1;
}

void ReplayPlayer::ShowPlayImage(const char* name) {
  if (!play_ || !IsAttached()) return;
  ImageInfo frames;
  FindImage(frames, name, 0);
  play_->SetImage(frames, 0);
  play_->Invalidate();
}

// Can be called in any state. The waiting tick is cancelled even when playing_ is already false,
// and the play picture returns only if playback was running.
void ReplayPlayer::StopPlaying() {
  if (pendingAction_ != 0 && IsAttached()) StopAction(pendingAction_);
  pendingAction_ = 0;
  if (playing_) {
    playing_ = false;
    ShowPlayImage(replay_images::kPlay);
  }
}

void ReplayPlayer::TogglePlay() {
  if (!loaded_) return;
  if (playing_) {
    StopPlaying();
  } else {
    playing_ = true;
    // The first wait is measured from the record fed last, not from a value left over from an
    // earlier run or a step.
    lastTime_ = GetCurrentTime();
    ShowPlayImage(replay_images::kStop);
    PlayNext();
  }
  UpdateButtons();
}

// Feeds records until one lies in the future, then waits for it with a single delayed
// kPlaybackTick, which leads back here. With lastTime_ 0 and records at 0, 0 and 1500 ms, the
// first Step returns 0 and the loop goes on; the second returns 1500, so the third record waits
// for the tick.
void ReplayPlayer::PlayNext() {
  if (!playing_) return;
  for (;;) {
    const int32_t t = Step();
    if (t < 0) {
      // The end: playback stops by itself.
      StopPlaying();
      UpdateButtons();
      return;
    }
    if (t <= lastTime_) {
      // Records of one moment (or out of order) are fed together.
      lastTime_ = t;
      continue;
    }
    if (pendingAction_ != 0 && IsAttached()) StopAction(pendingAction_);
    pendingAction_ = 0;
    // interval_ caps the wait, so long pauses are shortened: with the default 10000, a gap of
    // 25000 ms waits 10 seconds. The subtraction is done in 64 bits so that it cannot overflow.
    const uint32_t wait = static_cast<uint32_t>(std::min<int64_t>(static_cast<int64_t>(t) - lastTime_, interval_));
    const EventRecord tick = MakeEvent(GetId(), kPlaybackTick);
    if (IsAttached()) pendingAction_ = StartDelay(wait, &tick);
    // Set to the record's full time even when the wait was capped, so the part cut off is not
    // added to the next wait.
    lastTime_ = t;
    if (pendingAction_ == 0) StopPlaying();  // no engine to wait with
    UpdateButtons();
    return;
  }
}

void ReplayPlayer::PreviousStep() {
  // Stopped first, or the waiting tick would move the cursor on again after the step.
  StopPlaying();
  StepBack();
  UpdateButtons();
}

void ReplayPlayer::NextStep() {
  StopPlaying();
  Step();
  UpdateButtons();
}

// Goes back to the start and stays stopped, with the first record already fed.
void ReplayPlayer::Restart() {
  StopPlaying();
  // StopPlaying changes the picture only if playback was running; this sets it in the other case
  // too.
  ShowPlayImage(replay_images::kPlay);
  if (!loaded_) {
    UpdateButtons();
    return;
  }
  RestoreTable();
  // Step returns the time of the second record, or -1 when there is none. TogglePlay sets
  // lastTime_ anew before playback uses it.
  lastTime_ = Step();
  UpdateButtons();
}

// The host enters viewer mode only once ParseFile has accepted the file, so a refused one leaves
// the program's mode alone. ParseFile has already restored the table; Restart does so again and
// then feeds the first record.
bool ReplayPlayer::LoadFile(const std::string& path) {
  size_t length = 0;
  std::unique_ptr<uint8_t[]> data = ReadWholeFile(path, &length);
  if (!data) {
    WriteDailyLog("ReplayPlayer: the replay %s cannot be read", path.c_str());
    return false;
  }
  if (!ParseFile(data.get(), length)) return false;
  if (host_) host_->EnterViewerMode();
  Restart();
  if (slider_) slider_->SetEnabled(1);
  UpdateProgressBoard();
  return true;
}

// The chooser is remembered by id and looked up each time, so no pointer to a closed board is
// kept. The dynamic_cast gives null both for a failed lookup and for an object of another type,
// and a board that has its answer counts as closed.
ReplayFileChooser* ReplayPlayer::GetFileChooser() const {
  GameObject* open = chooserId_ && IsAttached() ? FindObject(chooserId_) : nullptr;
  auto* chooser = dynamic_cast<ReplayFileChooser*>(open);
  return chooser && !chooser->HasAnswered() ? chooser : nullptr;
}

void ReplayPlayer::OpenFileDialog() {
  if (!IsAttached() || GetFileChooser()) return;
  auto* chooser = OpenBoard<ReplayFileChooser>(*this);
  if (!chooser) return;
  chooserId_ = chooser->GetId();
  // The choice comes back to this control as kFileChosen, whose handler in OnEvent loads the file.
  chooser->Open(plat::ProgramPath(kReplayFolder), GetId(), kFileChosen);
  PlaceBoard(*chooser, kChooserDepth);
}

// Checks from cheap to costly: length, game code, then the whole stream. The player's state is
// touched only after the last check that can refuse the file.
int ReplayPlayer::ParseFile(const uint8_t* data, size_t length) {
  const size_t headerSize = replay::HeaderSize(layout_);
  if (!data || length < headerSize) {
    WriteDailyLog("ReplayPlayer: a replay of %zu bytes is shorter than its %zu-byte header", length, headerSize);
    return 0;
  }
  // A code that cannot be read counts as empty, and so does the own code without a host, so the
  // two then match and the decision is left to LoadReplay.
  const std::string code = replay::PeekGameCode(layout_, data, length).value_or(std::string());
  const std::string own = host_ ? host_->GetGameCode() : std::string();
  if (code != own) {
    WriteDailyLog("ReplayPlayer: the replay is of the game \"%s\", not %s", ForLog(code).c_str(), own.c_str());
    if (host_) host_->ShowConfirmBoard(kOtherGameText, kBoardSeconds);
    return 0;
  }
  replay::LoadError error;
  // Loaded into a local first: on failure the replay already in loaded_ can still be played.
  std::optional<replay::LoadedReplay> candidate = replay::LoadReplay(layout_, data, length, &error);
  if (!candidate) {
    WriteDailyLog("ReplayPlayer: replay refused: %s", error.message.c_str());
    if (host_) host_->ShowConfirmBoard(kDamagedText, kBoardSeconds);
    return 0;
  }
  const replay::Header& h = candidate->header;
  // Another version is only a warning; the replay is loaded all the same.
  if (host_ && (h.versionMajor != host_->GetVersionMajor() || h.versionMinor != host_->GetVersionMinor())) {
    host_->ShowConfirmBoard(plat::FormatText(kOtherVersionFormat, host_->GetVersionMajor(),
                                             host_->GetVersionMinor(), h.versionMajor, h.versionMinor),
                            kBoardSeconds);
  }
  // The old replay's waiting tick must not fire into the new one. A recording in progress is
  // dropped unsaved.
  StopPlaying();
  recording_ = false;
  recordingStream_.Clear();
  loaded_ = std::move(candidate);
  // Read from loaded_, since the candidate behind h has just been moved from. The seat is set
  // before RestoreTable so that the table is restored with the replay's seat in place.
  if (host_) host_->SetOwnSeat(loaded_->header.userId, loaded_->header.chair);
  RestoreTable();
  return 1;
}

void ReplayPlayer::Rewind() {
  // The counters are cleared even when nothing is loaded; only the table's restore needs a replay.
  played_ = 0;
  currentTime_ = 0;
  if (!loaded_) return;
  RestoreTableState();
}

int ReplayPlayer::RestoreTable() {
  if (!loaded_) return 0;
  Rewind();
  // Rewind has set the cursor to 0, so this feeds nothing and returns 0.
  return SeekTo(0);
}

// This and the next three getters point into the loaded stream. The pointers are good only until
// another replay is loaded or BeginRecord drops this one.
const uint8_t* ReplayPlayer::GetHeader() const { return loaded_ ? loaded_->stream.data() : nullptr; }

const uint8_t* ReplayPlayer::GetTableBlock() const {
  return loaded_ ? loaded_->stream.data() + replay::HeaderSize(layout_) : nullptr;
}

const uint8_t* ReplayPlayer::GetPlayerBlock(int index) const {
  if (!loaded_ || index < 0 || index >= loaded_->playerCount) return nullptr;
  // The blocks follow one another: header, table block, then the players. Player 2 therefore
  // starts two player blocks after the end of the table block.
  return loaded_->stream.data() + replay::HeaderSize(layout_) + replay::TableBlockSize(layout_) +
         static_cast<size_t>(index) * replay::PlayerBlockSize(layout_);
}

const uint8_t* ReplayPlayer::GetSnapshotRecord() const {
  if (!loaded_ || loaded_->header.snapshotOffset == replay::kNoSnapshot) return nullptr;
  return loaded_->stream.data() + static_cast<size_t>(loaded_->header.snapshotOffset);
}

size_t ReplayPlayer::GetRecordsStart() const { return loaded_ ? loaded_->recordsStart : 0; }

// count is the number of records that shall have been played. From 5 played, SeekTo(3) rewinds and
// feeds three records; SeekTo(8) feeds three more. Step returns -1 when it feeds the last record,
// but has counted it by then, so a count beyond the end stops at the total.
int ReplayPlayer::SeekTo(int32_t count) {
  if (!loaded_) return 0;
  if (count < played_) Rewind();
  while (played_ < count && Step() >= 0) {
  }
  return played_;
}

// Feeds the records before ms and leaves one at exactly ms as the next. With records at 0, 1000
// and 2000 ms, all played, a seek to 1000 finds the last at 2000, rewinds and feeds only the
// first, so played_ is 1.
void ReplayPlayer::SeekToTime(int32_t ms) {
  if (!loaded_) return;
  ReplayRedrawPause pause(*this);
  const std::vector<size_t>& offsets = loaded_->recordOffsets;
  const uint8_t* s = loaded_->stream.data();
  const size_t size = loaded_->stream.size();
  // Dereferenced without a test because loading has checked the offsets; index must be below
  // offsets.size().
  auto timeOf = [&](int32_t index) { return replay::RecordAt(s, size, offsets[index])->elapsedMs; };
  // A record already played lies at or after the target: back to the start.
  if (played_ > 0 && timeOf(played_ - 1) >= ms) Rewind();
  while (played_ < static_cast<int32_t>(offsets.size()) && timeOf(played_) < ms) Step();
}

void ReplayPlayer::StepBack() {
  if (played_ <= 0) return;
  // The whole way from the start is fed again to go back one record; the pause keeps those
  // in-between states from being drawn.
  ReplayRedrawPause pause(*this);
  SeekTo(played_ - 1);
}

// Feeds one record and moves the cursor. A result of -1 means that no record follows, which is
// also the answer when this call fed the last one; callers that need to know whether something was
// fed compare played_.
int32_t ReplayPlayer::Step() {
  if (!loaded_) return -1;
  const std::vector<size_t>& offsets = loaded_->recordOffsets;
  if (played_ >= static_cast<int32_t>(offsets.size())) return -1;
  const uint8_t* s = loaded_->stream.data();
  const size_t size = loaded_->stream.size();
  // Offsets were checked when the file was loaded.
  const replay::RecordView r = *replay::RecordAt(s, size, offsets[played_]);
  // Exceptions from the sink are caught inside, so a record that fails is still counted and
  // playback goes on.
  FeedNotification(r.code, r.body, r.length);
  currentTime_ = r.elapsedMs;
  // The trigger record brings in the snapshot stored elsewhere in the stream, fed right after it.
  // The snapshot is not counted in played_ and does not change currentTime_.
  if (r.code == replay::kSnapshotTriggerCode && loaded_->header.snapshotOffset != replay::kNoSnapshot) {
    if (std::optional<replay::RecordView> snap =
            replay::RecordAt(s, size, static_cast<size_t>(loaded_->header.snapshotOffset)))
      FeedNotification(snap->code, snap->body, snap->length);
  }
  const int32_t total = loaded_->header.totalMs;
  // A total of 0 would divide by zero. During a redraw pause the slider is left alone, and the
  // pause sets it once at its end.
  if (total != 0 && slider_ && redrawSuspended_ == 0)
    slider_->SetValue(std::clamp(static_cast<double>(r.elapsedMs) / total, 0.0, 1.0));
  ++played_;
  if (played_ < static_cast<int32_t>(offsets.size())) return replay::RecordAt(s, size, offsets[played_])->elapsedMs;
  return -1;
}

void ReplayPlayer::UpdateButtons() {
  const bool loaded = loaded_.has_value();
  auto enable = [](Button* b, bool on) {
    // SetEnabled is called only on a real change, as this runs after each playback step.
    if (b && (b->IsInputEnabled() != 0) != on) b->SetEnabled(on ? 1 : 0);
  };
  enable(play_, loaded);
  enable(reset_, loaded);
  // openFile_ is not in this list: a file can be chosen whether or not one is loaded.
  enable(preStep_, loaded && played_ >= 1);
  enable(nextStep_, loaded && played_ < GetRecordTotal());
}

std::string ReplayPlayer::ProgressText() const {
  if (!loaded_) return {};
  // Raised to 0 before the cast, because a negative total would become a huge unsigned number.
  const uint32_t total = static_cast<uint32_t>(std::max(0, GetTotalTime()));
  // Taken from the slider rather than currentTime_, so the text follows the thumb: 0.5 of 90000 ms
  // shows as 45000 ms.
  const uint32_t shown = static_cast<uint32_t>(static_cast<double>(total) * GetProgress());
  return FormatDuration(shown) + "/" + FormatDuration(total);
}

double ReplayPlayer::GetProgress() const { return slider_ ? slider_->GetValue() : 0.0; }

void ReplayPlayer::UpdateProgressBoard() {
  // Silent during a redraw pause, whose end calls this once for the final position.
  if (!board_ || redrawSuspended_ != 0) return;
  board_->Clear();
  ImageInfo info;
  FindImage(info, replay_images::kBoard, 0);
  if (info.frame) board_->DrawImage(info, 0, 0, board_->PixelWidth(), board_->PixelHeight(), 0.0, 1.0);
  if (loaded_) {
    board_->SetFont(kBoardFontSize, 400, kWidgetFace);
    board_->SetTextColour(kWhite, 1.0);
    board_->DrawTextCentred(board_->PixelWidth() / 2, board_->PixelHeight() / 2, ProgressText().c_str());
  }
  board_->Invalidate();
}

void ReplayPlayer::ShowTooltip(int32_t buttonId) {
  Button* button = nullptr;
  const char* text = nullptr;
  // The handlers pass an object id, so the button is found by comparing ids; an id of none of the
  // five shows nothing.
  for (int32_t event : {kPlay, kRestart, kPreviousStep, kNextStep, kOpenFile}) {
    Button* b = GetButton(event);
    if (b && b->GetId() == buttonId) {
      button = b;
      text = TooltipFor(event);
    }
  }
  if (!button || !text || !IsAttached()) return;
  // The canvas is made on first use and then reused for all the buttons.
  if (!tooltip_) {
    tooltip_ = CreateCanvas(10, 10, kWhite);
    if (!tooltip_) return;
    tooltip_->SetTopLayer();
    tooltip_->SetFont(kTooltipFontSize, 400, kWidgetFace);
    tooltip_->SetTextColour(kTooltipText, 1.0);
  }
  // Each byte of the text is half a character wide, with 3 pixels either side.
  const int chars = static_cast<int>(std::string_view(text).size());
  // The text "播放" is 4 bytes in GBK, which gives 4 * 12 / 2 + 6 = 30 pixels.
  const int width = chars * kTooltipFontSize / 2 + 6;
  tooltip_->SetSize(width, kTooltipHeight);
  tooltip_->ResizeImage(width, kTooltipHeight);
  tooltip_->Clear();
  tooltip_->SetFont(kTooltipFontSize, 400, kWidgetFace);
  tooltip_->SetTextColour(kTooltipText, 1.0);
  tooltip_->DrawText(3, 3, text);
  tooltip_->SetDepth(GetDepth() + kTooltipDepthAbove);
  // Just above the button, centred on it.
  tooltip_->SetPosition(button->GetX(), button->GetTop() - tooltip_->GetHeight() / 2 - 2);
  tooltip_->Show();
  tooltip_->Invalidate();
  tooltipText_ = text;
}

int ReplayPlayer::FeedNotification(int32_t code, const uint8_t* body, size_t length) {
  ServerNotifySink* sink = host_ ? host_->GetNotifySink() : nullptr;
  if (!sink) return 0;
  // One bad record must not end the replay: the failure is logged and 0 returned, as when there is
  // no sink.
  try {
    return sink->Dispatch(code, body, length);
  } catch (const std::exception& e) {
    WriteDailyLog("ReplayPlayer: notification %d failed: %s", code, e.what());
  } catch (...) {
    WriteDailyLog("ReplayPlayer: notification %d failed", code);
  }
  return 0;
}

void ReplayPlayer::SetStepBackEnabled(int flag) {
  stepBackDisabled_ = flag == 0;
  if (preStep_) {
    // The flag alone does not enable the button; a record must have been played as well.
    preStep_->SetEnabled(flag && loaded_ && played_ >= 1 ? 1 : 0);
    preStep_->Invalidate();
  }
}

// ---- Recording ----

replay::Header ReplayPlayer::MakeRecordHeader() {
  // Without a host only the layout is set, and the other fields keep their defaults.
  replay::Header h;
  h.layout = layout_;
  if (host_) {
    h.gameCode = host_->GetGameCode();
    h.versionMajor = host_->GetVersionMajor();
    h.versionMinor = host_->GetVersionMinor();
    h.userId = host_->GetUserId();
    h.chair = host_->GetChairNo();
    replay::DateTimeFields(host_->GetWallClockSeconds(), h.startDate, h.startTime);
  }
  return h;
}

// Leaves playback entirely: the tick is stopped before the replay it works on is released. The
// start tick is taken here because the records' times count from it.
void ReplayPlayer::BeginRecord() {
  StopPlaying();
  loaded_.reset();
  played_ = 0;
  currentTime_ = 0;
  recording_ = true;
  recordStartTick_ = NowTick();
  recordingStream_.Begin(MakeRecordHeader());
  UpdateButtons();
}

void ReplayPlayer::AppendRecord(int32_t code, const uint8_t* body, size_t length) {
  // Calls outside a recording are ignored, so callers need not ask first.
  if (!recording_) return;
  // NowTick reads one clock while attached and another while not, so the control must not change
  // between the two during a recording, or the times would not fit together.
  const int32_t elapsed = static_cast<int32_t>(plat::Elapsed(NowTick(), recordStartTick_));
  recordingStream_.AppendRecord(elapsed, code, body, length);
}

void ReplayPlayer::MarkSnapshot(const uint8_t* record, size_t length) {
  if (!recording_) return;
  recordingStream_.MarkSnapshot(record, length);
}

std::string ReplayPlayer::FileNameBase() const { return host_ ? host_->GetGameName() : std::string(); }

std::string ReplayPlayer::ReplayRoot() const { return host_ ? host_->GetHallRoot() : std::string(); }

// Does more than build a name: it creates the folders, writes the user's display name and saves
// the game's icon if it is not there yet. SaveFile calls it even when it writes no replay.
std::string ReplayPlayer::NewFileName() {
  const std::string root = ReplayRoot();
  const int32_t userId = host_ ? host_->GetUserId() : 0;
  const std::string game = replay::SafeNamePart(host_ ? host_->GetGameName() : std::string());
  // The root is joined without a separator, so it must be empty or end in a backslash.
  const std::string folder = plat::FormatText("%sreplays\\%d\\%s\\", root.c_str(), userId, game.c_str());
  CreateDirectoryChain(folder, 1);

  // The recording user's display name, as plain text without a terminator.
  const std::string userText = plat::FormatText("%sreplays\\%d\\user.text", root.c_str(), userId);
  const std::string display = host_ ? host_->GetUserDisplayName() : std::string();
  WriteWholeFile(userText, display.data(), display.size());

  // The game's icon, once.
  if (IsAttached()) {
    const std::string skins = plat::FormatText("%sreplays\\skins\\", root.c_str());
    const std::string icon = plat::FormatText("%sico_%s.pps", skins.c_str(), game.c_str());
    if (!FileExists(icon)) {
      CreateDirectoryChain(skins, 1);
      SaveImageAsPps("GameIcon", icon.c_str());
    }
  }

  int32_t date = 0, time = 0;
  // Date and time come as decimal digits in one number and are split below: a time of 90507 gives
  // 9 hours, 5 minutes and 7 seconds, written without leading zeros.
  replay::DateTimeFields(host_ ? host_->GetWallClockSeconds() : 0, date, time);
  const std::string name =
      plat::FormatText("%s_%d年%d月%d日%d时%d分%d秒", replay::SafeNamePart(FileNameBase()).c_str(), date / 10000,
                       date / 100 % 100, date % 100, time / 10000, time / 100 % 100, time % 100);
  return plat::FormatText("%s%s.qzrep", folder.c_str(), name.c_str());
}

// The returned name does not tell whether a file exists: a failed compression or write is only
// logged.
std::string ReplayPlayer::SaveFile(int write) {
  recording_ = false;
  const std::string name = NewFileName();
  int32_t date = 0, time = 0;
  replay::DateTimeFields(host_ ? host_->GetWallClockSeconds() : 0, date, time);
  if (write != 0) {
    std::optional<std::vector<uint8_t>> bytes = recordingStream_.FileBytes(date, time);
    if (!bytes) {
      WriteDailyLog("ReplayPlayer: the replay %s could not be compressed", name.c_str());
    } else if (!plat::WriteFileAtomic(plat::ResolveProgramPath(name), bytes->data(), bytes->size())) {
      WriteDailyLog("ReplayPlayer: the replay %s could not be written", name.c_str());
    }
  }
  // Emptied only after FileBytes has taken its contents; the records are gone even if the write
  // failed.
  recordingStream_.Clear();
  return name;
}

// ---- Redraw pause ----

ReplayRedrawPause::ReplayRedrawPause(ReplayPlayer& player) : player_(player) {
  // Pauses can be nested: only the outermost turns painting off, and it remembers whether painting
  // was on at all.
  if (player_.redrawSuspended_++ == 0 && player_.IsAttached()) {
    if (EngineModule* paint = player_.GetPaintModule()) {
      paintWasEnabled_ = paint->IsEnabled();
      paint->Disable();
    }
  }
}

ReplayRedrawPause::~ReplayRedrawPause() {
  // An inner pause ends here; the outermost one brings the count to 0, without which
  // UpdateProgressBoard below would return at once.
  if (--player_.redrawSuspended_ != 0) return;
  if (player_.IsAttached()) {
    // Painting that was already off before the pause stays off.
    if (EngineModule* paint = player_.GetPaintModule(); paint && paintWasEnabled_) paint->Enable();
  }
  // The slider and the board once, for where the seek ended.
  const int32_t total = player_.GetTotalTime();
  if (player_.slider_ && total != 0)
    player_.slider_->SetValue(std::clamp(static_cast<double>(player_.currentTime_) / total, 0.0, 1.0));
  player_.UpdateProgressBoard();
}
