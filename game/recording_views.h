#pragma once
// The minimal stand-ins of the layers above the frame: a side view
// ("SubSystem") and a table view ("MainGame") that record every event they
// get, with copies of its parameters, and write one line per event to the
// daily log. The frame's tests look at what they recorded; the minimal
// program shows them until the real panels and table replace them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/rect_scene.h"
#include "frame/game_frame_view.h"
#include "frame/main_game_view.h"

// One recorded event: its id and parameters, and a copy of the text or
// body the first parameter pointed to (events with a body carry its length
// in the second parameter; texts end at their zero).
struct RecordedEvent {
  int32_t id = 0;
  intptr_t param1 = 0;
  intptr_t param2 = 0;
  std::string copy;
};

// Which events carry what in their first parameter.
enum class EventPayload { kNone, kText, kBody };
EventPayload PayloadOfEvent(int32_t eventId);

class RecordingSideView : public RectScene {
 public:
  RecordingSideView();
  int OnEvent(const EventRecord& record) override;
  const std::vector<RecordedEvent>& Events() const { return events_; }
  void Clear() { events_.clear(); }
  // The answer OnEvent gives (the side view's handler result).
  void SetAnswer(int answer) { answer_ = answer; }

 private:
  std::vector<RecordedEvent> events_;
  int answer_ = 1;
};

class RecordingTableView : public MainGameView {
 public:
  explicit RecordingTableView(RootViewHost* host = nullptr);
  int OnEvent(const EventRecord& record) override;
  void OnSceneStart() override;
  const std::vector<RecordedEvent>& Events() const { return events_; }
  void Clear() { events_.clear(); }
  int SceneStarts() const { return sceneStarts_; }

 private:
  std::vector<RecordedEvent> events_;
  int sceneStarts_ = 0;
};

// The minimal root view: the frame's "GameFrame" with the two recording
// children attached.
class MinimalGameScene : public GameFrameView {
 public:
  explicit MinimalGameScene(RootViewHost* host = nullptr) : GameFrameView(host) {}
  // Opens the packs of the program folder's "skins" folder.
  void CreateExtraParts() override;
  void CreateGameParts() override;
  RecordingSideView* Side() const { return side_; }
  RecordingTableView* Table() const { return table_; }

 private:
  RecordingSideView* side_ = nullptr;
  RecordingTableView* table_ = nullptr;
};
