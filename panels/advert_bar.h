#pragma once
// The side panel's top bar "AdvertBar": the advert tab with the advert page
// in a web view (only hosts on the advert white list), and the score tab
// with the table's score history drawn on a canvas that scrolls
// horizontally. The bar opens on the score tab and returns to the advert by
// itself after [GAMESET] AdvertACSencond seconds, at most AdvertACMaxCount
// times. A random-seat room has the advert tab only.
//
// The room, the addresses, the colours and the score history are read from
// the side panel's host (side_panel_host.h) whenever the bar draws.
#include <memory>
#include <string>

#include "engine/core/control.h"
#include "engine/core/engine_events.h"
#include "frame/root_view_host.h"
#include "panels/score_history.h"

class Button;
class CanvasObject;
class CWebLinkCtrl;
class PanelScrollBar;

class SidePanelHost;

// The score history of the host's application, as the table draws it now.
ScoreSource ReadScoreSource(const SidePanelHost& host);

// The root view hides the bar's web window around its layout (AdvertWindowOps).
class AdvertBar : public Control, public AdvertWindowOps {
 public:
  enum Events : int32_t {
    kShowAdvertTab = 19840402,
    kShowScoreTab = 19840403,
    kAutoReturn = 19840404,
    kTablePressed = 19840405,
  };
  // The application's refresh is the frame's FE_ADVERT_REFRESH.
  AdvertBar();
  ~AdvertBar() override;

  int OnCreate() override;
  int OnEvent(const EventRecord& record) override;

  // The rectangle the side panel gives the bar (scene pixels).
  void SetBarRect(const IntRect& rect) { rect_ = rect; }
  const IntRect& GetBarRect() const { return rect_; }

  void NavigateAdvertPage() override;
  virtual void Layout();
  virtual void ClickPageElement(const std::string& text);
  virtual void RefreshPage();
  virtual void NavigateTo(const std::string& address);
  virtual void ShowScoreHistory();
  virtual void RefreshScoreHistory();
  virtual void ScrollTableTo(int position, int full);
  virtual void ScrollTableBack();
  virtual void ScrollTableForward();
  virtual void ShowAdvertTab();
  virtual void ShowScoreTab();
  virtual void OnAutoReturn();
  int IsAdvertShown() const override;
  void HideAdvertWindow() override;
  void ShowAdvertWindow() override;
  // Whether the latest mouse position of the input module lies on the bar.
  virtual bool IsMouseOverBar() const;

  const AdvertAutoReturn& AutoReturn() const { return autoReturn_; }
  const ScoreTableLayout& Table() const { return table_; }
  CanvasObject* GetTableCanvas() const { return canvas_; }
  Button* GetAdvertTab() const { return advertTab_; }
  Button* GetScoreTab() const { return scoreTab_; }
  bool IsWebWindowShown() const { return webShown_; }
  CWebLinkCtrl* GetWebView() const { return web_.get(); }
  int ScrollOffset() const { return offset_; }

 protected:
  // The score table drawn on its canvas: the vertical grid lines from
  // gridTop down, the header's texts in that weight, the body's in 400.
  void DrawScoreHistory(int gridTop, int headerWeight);
  // The tab, header, row, column and scroll sizes of the engine variables.
  ScoreMetrics Metrics() const;

 private:
  Button* MakeTab(const char* picture, int32_t eventId);
  void StartReturnDelay();

  // Fixed at creation, like the bar's tabs.
  bool randomSeatRoom_ = false;
  IntRect rect_{};
  Button* advertTab_ = nullptr;
  Button* scoreTab_ = nullptr;
  CanvasObject* canvas_ = nullptr;
  PanelScrollBar* scroll_ = nullptr;
  std::unique_ptr<CWebLinkCtrl> web_;
  bool webShown_ = false;
  int offset_ = 0;
  AdvertAutoReturn autoReturn_;
  ScoreTableLayout table_;
};
