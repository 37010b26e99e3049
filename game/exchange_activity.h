#pragma once
// The prize-exchange page ("奖品兑换") of an exchange activity: a dialog
// with a web control in place of its item 2010 and a close button 2011. The
// web control lets through only hosts of the hall's advert domain list and
// hands the page's member-close link to the dialog, which then ends its
// window.
//
// There is no embedded browser: the control's page opens in the desktop's
// browser through the link opener, so the dialog keeps the state and the
// address but draws no page of its own. In this program no activity id is
// ever given, so the table view never opens it (it says the activity is
// over instead).
#include <cstdint>
#include <string>

#include "frame/web_view.h"

class WebLink;

class ExchangeActivityDialog : public WebDialogHost {
 public:
  // The dialog's item whose place the web control takes.
  static constexpr int kWebPlaceId = 2010;
  // The page's place in the dialog: (5, 30), 570 x 426.
  static constexpr IntRect kWebRect{5, 30, 575, 456};

  ExchangeActivityDialog() = default;
  ~ExchangeActivityDialog() override;
  ExchangeActivityDialog(const ExchangeActivityDialog&) = delete;
  ExchangeActivityDialog& operator=(const ExchangeActivityDialog&) = delete;

  // Makes the dialog's window (hidden until shown); false when it cannot be
  // made.
  bool Create();
  // Shows the window and draws it again at once.
  void ShowAndRedraw();
  // The close button and the page's member-close link: hides the window,
  // then ends it. The object stays for the next opening.
  void OnCloseButton();
  // Makes the web control in the place of item 2010 (host filter on with
  // the advert domain list, the member-close link forwarded here) and
  // navigates it to the address; 1 when the page was opened.
  int OnWebNavigate(const std::string& address);
  // A platform link the control forwarded: the member-close link ends the
  // window, any other does nothing.
  void OnWebLink(const WebLink& link);

  bool HasWindow() const { return window_ != 0; }
  bool IsWindowVisible() const { return window_ != 0 && visible_; }
  const std::string& GetAddress() const { return address_; }
  CWebLinkCtrl& GetWebControl() { return web_; }

  // ---- WebDialogHost ----
  uint32_t GetWindow() const override { return window_; }
  bool TakeItem(int id, IntRect& rect) override;

 private:
  CWebLinkCtrl web_;
  uint32_t window_ = 0;
  bool visible_ = false;
  bool webPlaceTaken_ = false;
  std::string address_;
};
