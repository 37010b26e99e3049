#pragma once
// The chrome of the root view: the title bar with the game icon, the name
// and the six title buttons, the three borders, the table decoration and
// the splitter; the layout of the table and the side panel with the list
// metrics; and the window's fitting to the work area, minimising and
// dragging.
//
// The root view keeps the operations a scene above replaces and forwards
// them here; a chrome operation that calls one of those calls it through
// the view, so that the replacement runs.
#include <cstdint>

#include "engine/core/game_object.h"

class Button;
class CanvasObject;
class GameFrameView;
struct EventRecord;
struct RootViewState;

class RootViewChrome {
 public:
  RootViewChrome(GameFrameView& view, RootViewState& frame) : view_(view), frame_(frame) {}

  // ---- metrics and sizes ----
  int WorkAreaWidth() const;
  int GetSidePanelWidth();
  int GetDefaultWidth();
  void InitFrameProperties();
  void SetListProperties(int metricA);

  // ---- the chrome's parts ----
  void CreateFrameButtons();
  Button* AddButton(const char* image, const EventRecord& click, uint32_t bodyFlags);
  Button* AddBoardButton(CanvasObject* board, const char* image, const EventRecord& click, double x, double y,
                         uint32_t link);
  void CreateTitleBar();
  void CreateLeftBorder();
  void CreateRightBorder();
  void CreateBottomBorder();
  void LayoutSplitter();
  void UpdateTableDecoration();
  Button* GetTitleButton(int index) const;

  // ---- layout ----
  void Layout();
  void PlaceMatchWidgets(const IntRect& r);
  IntRect TableViewRect() const;

  // ---- the window ----
  int IsFitToWorkArea();
  void ToggleFitWindow();
  void MinimizeWindow();
  void BeginDrag(int x, int y);
  void EndDrag();
  void DragMove();

 private:
  // The four chrome canvases and the splitter, rebuilt for the screen size.
  void RebuildChrome();

  GameFrameView& view_;
  RootViewState& frame_;
};
