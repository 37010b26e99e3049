#pragma once
// The widget demo's scene: opens the demo pack and lays every engine widget
// out on one screen, in framed sections, with a status line that names the
// last thing the user did.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/event_record.h"
#include "engine/core/rect_scene.h"

class Button;
class CanvasObject;
class FramePanel;
class PushButton;
class ScrollBar;
class Slider;

// Screen size the demo is laid out for.
constexpr int kDemoWidth = 1024;
constexpr int kDemoHeight = 704;

class DemoScene : public RectScene {
 public:
  // packPath: the demo pack (a GBK path; absolute or in the program folder).
  explicit DemoScene(std::string packPath) : packPath_(std::move(packPath)) {}

  // Builds everything on the first layout, when the scene is registered.
  void OnLayout() override;

  // Whether the pack opened (false: the widgets show without pictures).
  bool PackOpened() const { return packOpened_; }

  // A hidden object that runs fn for every event it receives; widgets
  // answer to its id. Returns the id (0 when it could not be registered).
  int32_t Listen(std::function<void(const EventRecord&)> fn);
  // obj registered with the scene, or null (and obj deleted) when it
  // cannot be.
  template <typename T>
  T* Registered(T* obj) {
    if (AddObject(obj)) return obj;
    delete obj;
    return nullptr;
  }
  // A click record that runs fn.
  EventRecord OnClick(std::function<void()> fn) { return MakeEvent(Listen([fn](const EventRecord&) { fn(); }), 1); }

  // A text on its own transparent canvas, its top-left at (x, y).
  CanvasObject* Caption(const char* text, int x, int y, int size, uint32_t colour, int weight = 400);
  // A framed section: outer rectangle at (left, top), w x h; its client
  // rectangle in screen pixels comes back through clientOut.
  FramePanel* Section(const char* title, const char* frameImage, int left, int top, int w, int h,
                      uint32_t clientColour, IntRect* clientOut);
  void SetStatus(const std::string& text);

  // How a drawn button looks: label, size, font size and colours.
  struct DrawnLook {
    const char* label;
    int width, height, fontSize;
    uint32_t background, border, text;
  };
  // Registers and creates a drawn button (a PushButton or a TextButton)
  // centred at (x, y); null (and the button deleted) when it cannot be
  // registered.
  PushButton* Drawn(PushButton* button, const DrawnLook& look, double x, double y, double depth,
                    std::function<void()> onClick);

 private:
  void Build();
  void BuildBackground();
  void BuildButtons(const IntRect& area);
  void BuildScrolling(const IntRect& area);
  void BuildBoard(const IntRect& area);
  void BuildExtras(const IntRect& buttonsArea, const IntRect& boardArea);
  void BuildChat(const IntRect& area);
  void ShowPrompt();
  void DrawList();
  ImageInfo Image(const char* name, int frame = 0);

  std::string packPath_;
  bool built_ = false;
  bool packOpened_ = false;
  double depth_ = 100;  // raised for every section so later ones sit above
  CanvasObject* status_ = nullptr;
  CanvasObject* list_ = nullptr;
  ScrollBar* bar_ = nullptr;
  Slider* slider_ = nullptr;
  CanvasObject* volume_ = nullptr;
  std::vector<Button*> imageButtons_;
  int32_t promptId_ = 0;
  double promptCentreX_ = 0, promptCentreY_ = 0;
  int listTop_ = 0;
  int clicks_ = 0;
};

// Text width in pixels at a font size: a two-byte GBK character is `size`
// wide, a one-byte character (size + 1) / 2.
int DemoTextWidth(const std::string& text, int size);
