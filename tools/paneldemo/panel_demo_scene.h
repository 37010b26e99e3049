#pragma once
// The panel demo's scene: the side panel's kit on one screen, drawn from the
// generated default skin. The chat box with notices, members' lines,
// emoticons, links and an outside nickname holding markup; the emoticon
// picker open above it; the panels' pop-up menu with icons, a bold item, a
// separator and a disabled item; vertical and horizontal panel scroll bars;
// a percent slider; an amount field and a history field with its list open.
#include <cstdint>
#include <string>

#include "engine/core/rect_scene.h"

class CanvasObject;
class ChatBox;
class EmoticonPicker;
class HistoryInputBox;
class InputBox;
class PanelPopupMenu;
class PanelScrollBar;
class PercentSlider;

// Screen size the demo is laid out for.
constexpr int kPanelDemoWidth = 1024;
constexpr int kPanelDemoHeight = 704;

// Where the demo puts things, for the screen test's probes.
struct PanelDemoLayout {
  static constexpr int kChatLeft = 20, kChatTop = 60, kChatWidth = 282, kChatHeight = 600;
  static constexpr int kMenuLeft = 520, kMenuTop = 70, kMenuItemWidth = 150, kMenuItemHeight = 24;
  static constexpr int kVBarX = 760, kVBarTop = 70, kVBarLength = 220;
  static constexpr int kHBarLeft = 520, kHBarY = 330, kHBarLength = 260;
  static constexpr int kSliderLeft = 520, kSliderY = 390;
  static constexpr int kFieldLeft = 520, kFieldY = 460;
  static constexpr int kHistoryLeft = 520, kHistoryY = 520;
  // The side panel's rectangle the picker is placed by, and its input bar.
  static constexpr int kPanelRight = 480, kPanelBottom = 684, kInputBarHeight = 24;
};

class PanelDemoScene : public RectScene {
 public:
  // skinDir: the folder of the generated packs (GBK; absolute or in the
  // program folder).
  explicit PanelDemoScene(std::string skinDir) : skinDir_(std::move(skinDir)) {}

  // Builds everything on the first layout, when the scene is registered.
  void OnLayout() override;

  // Packs that opened (the demo still shows its parts without them).
  int PacksOpened() const { return packsOpened_; }
  bool Built() const { return built_; }

  ChatBox* Chat() const { return chat_; }
  PanelPopupMenu* Menu() const { return menu_; }
  PanelScrollBar* VerticalBar() const { return vBar_; }
  PanelScrollBar* HorizontalBar() const { return hBar_; }
  PercentSlider* Slider() const { return slider_; }
  InputBox* Field() const { return field_; }
  HistoryInputBox* History() const { return history_; }

 private:
  void Build();
  void OpenPacks();
  void AddDemoPictures();
  void BuildChat();
  void BuildMenu();
  void BuildBars();
  void BuildFields();
  CanvasObject* Caption(const char* text, int x, int y);

  std::string skinDir_;
  bool built_ = false;
  int packsOpened_ = 0;
  ChatBox* chat_ = nullptr;
  PanelPopupMenu* menu_ = nullptr;
  PanelScrollBar* vBar_ = nullptr;
  PanelScrollBar* hBar_ = nullptr;
  PercentSlider* slider_ = nullptr;
  InputBox* field_ = nullptr;
  HistoryInputBox* history_ = nullptr;
};
