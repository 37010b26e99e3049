/*
 * Takes each navigation through one sequence: the listener may cancel it, the backend's Go tries
 * it, and only then does the current address change and Went run. NullWebView records navigations
 * and can report the load from Went; ExternalWebView passes the address to the link opener.
 * CreateWebView picks the backend by whether the program runs headless.
 */
#include "platform/web_view.h"

#include "platform/log.h"
#include "platform/msgbox.h"
#include "platform/open_link.h"
#include "platform/text.h"

namespace plat {

bool WebView::Navigate(const WebNavigation& nav) {
  bool cancel = false;
  if (listener_) listener_->OnBeforeNavigate(nav, cancel);
  if (cancel) {
    Cancelled(nav);
    return false;
  }
  if (!Go(nav)) return false;
  // Set before Went, because NullWebView::Went may report the load with this address.
  current_ = nav.url;
  Went();
  return true;
}

bool NullWebView::Go(const WebNavigation& nav) {
  navigations_.push_back(nav);
  // The old page's elements go with it, so SetElements must follow the navigation.
  elements_.clear();
  return true;
}

int NullWebView::ClickElementsByText(const std::string& text) {
  // A click may navigate and replace the elements: walk a copy.
  std::vector<Element> elements = elements_;
  int clicked = 0;
  for (const Element& e : elements) {
    if (e.text != text) continue;
    // Counted even when the element has no address or its navigation is cancelled.
    ++clicked;
    if (!e.href.empty()) ClickLink(e.href);
  }
  return clicked;
}

bool NullWebView::ClickLink(const std::string& url) {
  WebNavigation nav;
  nav.url = url;
  return Navigate(nav);
}

void NullWebView::Went() {
  if (autoComplete_) CompleteLoad();
}

void NullWebView::CompleteLoad() {
  if (listener_) listener_->OnDocumentComplete(current_);
}

bool NullWebView::FailNavigation(const std::string& url, int32_t status) {
  bool cancel = false;
  if (listener_) listener_->OnNavigateError(url, std::string(), status, cancel);
  return cancel;
}

bool ExternalWebView::Go(const WebNavigation& nav) {
  if (!StartsWithNoCase(nav.url, "http://") && !StartsWithNoCase(nav.url, "https://")) {
    Diagnostic("web view: only web pages are opened in the browser");
    return false;
  }
  if (!nav.postData.empty()) {
    Diagnostic("web view: the browser cannot be handed form data; page not opened");
    return false;
  }
  return OpenLink(nav.url);
}

std::unique_ptr<WebView> CreateWebView() {
  if (IsHeadless()) return std::make_unique<NullWebView>();
  return std::make_unique<ExternalWebView>();
}

}  // namespace plat
