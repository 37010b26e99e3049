#pragma once
// The look every safe-box board shares (the overview, the deposit and
// take-out boards, the keypad, the quick-set board): the template frame
// "系统信息框模板", the title in "宋体" 12 at (5, 6), a content canvas, the
// close button at the top right and buttons with the board's sounds. Boards
// are made on first use, centred on the screen when opened, and only hidden
// when closed.
#include <string>

#include "engine/widgets/frame_panel.h"
#include "panels/safe_box.h"

class Button;

class SafeBoxBoard : public FramePanel {
 public:
  // Names the board, makes the frame at the client size, the title, the
  // content canvas (inset on every side) and the close button sending
  // closeEvent to the board. False when the template picture is missing.
  bool BuildBoard(const char* name, int width, int height, const char* title, double depth, int contentInset,
                  int32_t closeEvent);
  void DrawTitle() override;
  // A button with a centred label, on the board at (x, y) in client pixels.
  Button* MakeButton(const char* picture, const char* label, int32_t eventId, double x, double y,
                     int labelSize = 12, int w = 0, int h = 0);
  // OK and Cancel side by side at 7/8 of the client height, 24 apart.
  void PlaceOkCancel(int32_t okEvent, int32_t cancelEvent);
  void CentreOnScreen();
  void Close();
  // Client rectangle's top-left in scene pixels.
  double ClientX() const;
  double ClientY() const;
  CanvasObject* Content() const { return content_; }
  Button* GetCloseButton() const { return close_; }
  Button* GetOkButton() const { return ok_; }
  Button* GetCancelButton() const { return cancel_; }
  double BoardDepth() const { return depth_; }

 protected:
  CanvasObject* content_ = nullptr;
  Button* close_ = nullptr;
  Button* ok_ = nullptr;
  Button* cancel_ = nullptr;
  int inset_ = 0;
  double depth_ = 0;
};
