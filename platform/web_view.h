#pragma once
// Web pages. There is no embedded browser on this desktop: a web view is an
// interface with two backends.
//
//   NullWebView      keeps the navigations it was asked for and plays a
//                    page's clicks, loads and failures on demand (headless
//                    runs and tests).
//   ExternalWebView  hands http and https pages to the desktop's browser
//                    through the link opener; it cannot post form data, so
//                    a navigation with post data is refused and logged.
//
// Both run the listener's before-navigate hook first, as a browser does;
// a cancelled navigation goes nowhere.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct WebNavigation {
  std::string url;  // GBK
  int32_t flags = 0;
  std::string targetFrame;
  std::string headers;
  std::vector<uint8_t> postData;
};

// What a view tells its owner; every hook runs on the UI thread.
class WebViewListener {
 public:
  virtual ~WebViewListener() = default;
  // Set cancel to true to stop the navigation.
  virtual void OnBeforeNavigate(const WebNavigation& nav, bool& cancel) = 0;
  virtual void OnDocumentComplete(const std::string& url) {}
  // status is the browser's error code; cancel true drops the error page.
  virtual void OnNavigateError(const std::string& url, const std::string& frame, int32_t status, bool& cancel) {}
};

class WebView {
 public:
  virtual ~WebView() = default;
  void SetListener(WebViewListener* listener) { listener_ = listener; }
  WebViewListener* GetListener() const { return listener_; }

  // Runs the before-navigate hook, then navigates; false when it was
  // cancelled or the backend could not go there.
  bool Navigate(const WebNavigation& nav);
  // The address of the page shown (empty before the first navigation).
  const std::string& CurrentUrl() const { return current_; }
  // Clicks every element of the loaded page whose inner text equals text
  // exactly; returns how many were clicked.
  virtual int ClickElementsByText(const std::string& text) { return 0; }
  virtual bool IsExternal() const = 0;

 protected:
  // The navigation itself, after the hook let it through.
  virtual bool Go(const WebNavigation& nav) = 0;
  // After a cancelled navigation, and after one that went through.
  virtual void Cancelled(const WebNavigation& nav) {}
  virtual void Went() {}
  WebViewListener* listener_ = nullptr;
  std::string current_;
};

class NullWebView : public WebView {
 public:
  bool IsExternal() const override { return false; }
  int ClickElementsByText(const std::string& text) override;

  // The navigations that went through, oldest first.
  const std::vector<WebNavigation>& Navigations() const { return navigations_; }
  // What the hook cancelled, oldest first.
  const std::vector<WebNavigation>& Cancelled() const { return cancelled_; }
  // The page's elements: inner text and the address a click follows.
  struct Element {
    std::string text;
    std::string href;
  };
  void SetElements(std::vector<Element> elements) { elements_ = std::move(elements); }
  // A click on a link of the page (the hook decides, as for any navigation).
  bool ClickLink(const std::string& url);
  // The page loaded (document complete for the current address).
  void CompleteLoad();
  // The navigation failed; returns the listener's cancel answer.
  bool FailNavigation(const std::string& url, int32_t status);
  // Navigations also report their load at once (default true).
  void SetAutoComplete(bool on) { autoComplete_ = on; }

 protected:
  bool Go(const WebNavigation& nav) override;
  void Cancelled(const WebNavigation& nav) override { cancelled_.push_back(nav); }
  void Went() override;

 private:
  std::vector<WebNavigation> navigations_;
  std::vector<WebNavigation> cancelled_;
  std::vector<Element> elements_;
  bool autoComplete_ = true;
};

class ExternalWebView : public WebView {
 public:
  bool IsExternal() const override { return true; }

 protected:
  bool Go(const WebNavigation& nav) override;
};

// The desktop's view: external with a desktop, null without one.
std::unique_ptr<WebView> CreateWebView();

}  // namespace plat
