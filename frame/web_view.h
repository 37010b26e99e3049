#pragma once
// The web views of the panels and dialogs (advert, recharge, activity and
// notice pages) over the platform's web view (platform/web_view.h).
//
//   CFixHtmlView  a view that can post form data and, with its filter on,
//                 refuses pages of hosts outside the white list
//   CHtmlCtrl     the same view placed as a control in a dialog
//   CWebLinkCtrl  turns the platform's in-page links into actions
//
// Each view has a window (class "CFixHtmlView", "CHtmlCtrl" or
// "CWebLinkCtrl") on the UI thread: clicked platform links arrive there as
// WM_WEB_LINK once the navigation hook has returned.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "platform/web_view.h"

class WebListKey;
class WebLink;
class WebLinkServices;

class CFixHtmlView : public plat::WebViewListener {
 public:
  CFixHtmlView();
  ~CFixHtmlView() override;
  CFixHtmlView(const CFixHtmlView&) = delete;
  CFixHtmlView& operator=(const CFixHtmlView&) = delete;

  virtual const char* GetRuntimeClassName() const { return "CFixHtmlView"; }

  // The page backend (the desktop's by default).
  void SetBackend(std::unique_ptr<plat::WebView> backend);
  plat::WebView* GetBackend() const { return backend_.get(); }
  // The view's window (0 before Create).
  uint32_t GetWindow() const { return window_; }
  // Makes the window; false when it cannot be made.
  bool Create(uint32_t parentWindow, const IntRect& rect, int id);
  uint32_t GetParentWindow() const { return parent_; }
  const IntRect& GetRect() const { return rect_; }
  int GetControlId() const { return id_; }

  // Navigates with the flags, target frame and headers, and postLength bytes
  // of postData (its text length when postLength is 0; none for null).
  // 1 when the page was opened.
  int NavigateWithPost(const std::string& url, int32_t flags, const std::string& targetFrame,
                       const std::string& headers, const void* postData, size_t postLength);
  int Navigate(const std::string& url) { return NavigateWithPost(url, 0, {}, {}, nullptr, 0); }

  void SetFilterEnabled(int flag) { filter_ = flag != 0; }
  int IsFilterEnabled() const { return filter_ ? 1 : 0; }
  // The white list's file (a program path); empty: the hall's advert domains.
  void SetFilterListPath(const std::string& path) { listPath_ = path; }
  std::string GetFilterListPath() const;
  // The key of the list's records; null: the program's key.
  void SetWhiteListKey(const WebListKey* key) { key_ = key; }

  // The navigation hook: cancel is set to 1 when the page is refused.
  virtual void OnBeforeNavigate2(const std::string& url, int32_t flags, const std::string& targetFrame,
                                 const std::vector<uint8_t>& postData, const std::string& headers, int& cancel);
  // 1 when the address passes the white list.
  virtual int IsUrlAllowed(const std::string& url);
  // Reads the list file again; the number of hosts read.
  virtual int LoadWhiteList(std::vector<std::string>& out);

  // ---- plat::WebViewListener ----
  void OnBeforeNavigate(const plat::WebNavigation& nav, bool& cancel) override;

 protected:
  // The window's messages (WM_WEB_LINK for the links).
  virtual intptr_t OnWindowMessage(uint32_t message, intptr_t wparam, intptr_t lparam);

 private:
  std::unique_ptr<plat::WebView> backend_;
  bool filter_ = false;
  std::string listPath_;
  const WebListKey* key_ = nullptr;
  uint32_t window_ = 0;
  uint32_t parent_ = 0;
  IntRect rect_;
  int id_ = 0;
};

// What a dialog offers a control made in place of one of its items.
class WebDialogHost {
 public:
  virtual ~WebDialogHost() = default;
  virtual uint32_t GetWindow() const = 0;
  // The item's rectangle in the dialog's client coordinates; the item is
  // removed. false when there is no such item.
  virtual bool TakeItem(int id, IntRect& rect) = 0;
};

class CHtmlCtrl : public CFixHtmlView {
 public:
  const char* GetRuntimeClassName() const override { return "CHtmlCtrl"; }
  // Takes the dialog item's place, rectangle and id; non-zero on success.
  int CreateFromStatic(int id, WebDialogHost* parent);
};

class CWebLinkCtrl : public CHtmlCtrl {
 public:
  CWebLinkCtrl() = default;
  const char* GetRuntimeClassName() const override { return "CWebLinkCtrl"; }

  void SetCloseOnMemberClose(int flag) { closeOnMemberClose_ = flag != 0; }
  int GetCloseOnMemberClose() const { return closeOnMemberClose_ ? 1 : 0; }
  int GetNavigateError() const { return navigateError_ ? 1 : 0; }
  int IsDocumentLoaded() const { return documentLoaded_ ? 1 : 0; }
  // The application the links act for; null: the program's.
  void SetServices(WebLinkServices* services) { services_ = services; }
  WebLinkServices* GetServices() const;

  // Clicks every element of the page whose inner text equals text exactly.
  virtual void ClickElementByText(const std::string& text);
  // The browser's navigate-error event: the texts to OnNavigateError, whose
  // answer goes back (true when non-zero).
  virtual void NavigateErrorEvent(const std::string& url, const std::string& frame, int32_t status, bool& cancel);
  // Sets cancel to 0 and the navigation-error flag.
  virtual void OnNavigateError(const std::string& url, const std::string& frame, int32_t status, int& cancel);

  void OnBeforeNavigate2(const std::string& url, int32_t flags, const std::string& targetFrame,
                         const std::vector<uint8_t>& postData, const std::string& headers, int& cancel) override;
  // The link object of a clicked address (the game may make its own).
  virtual WebLink* MakeLink(const std::string& url);

  // ---- plat::WebViewListener ----
  void OnDocumentComplete(const std::string& url) override;
  void OnNavigateError(const std::string& url, const std::string& frame, int32_t status, bool& cancel) override;

 private:
  bool closeOnMemberClose_ = false;
  bool navigateError_ = false;
  bool documentLoaded_ = false;
  WebLinkServices* services_ = nullptr;
};
