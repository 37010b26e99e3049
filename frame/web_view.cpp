/*
 * Runs web pages inside windows and decides, before a page opens, whether it may open or is really
 * a command. A backend reports navigations to the view as its listener; the link control first
 * tries the address as a platform link, and what is not one falls through to the base view's white
 * list check. Links acted on later travel as heap objects through window messages, so ownership
 * passes to the queue when a post succeeds. Backend callbacks carry a bool cancel, while the
 * overridable hooks take an int, and small adapters copy the value in and out.
 */
#include "frame/web_view.h"

#include <cstring>

#include "engine/core/engine_log.h"
#include "frame/platform_helpers.h"
#include "frame/web_link.h"
#include "platform/files.h"
#include "platform/window_registry.h"

namespace {

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The largest white list read (a thousand hosts).
constexpr uint64_t kMaxWhiteListBytes = 1000 * kWhiteListRecordSize;

}  // namespace

CFixHtmlView::CFixHtmlView() : backend_(plat::CreateWebView()) { backend_->SetListener(this); }

// The window goes first because its handler captures this view. The listener is then cleared while
// the backend still exists, so the backend cannot call into a view that is being torn down.
CFixHtmlView::~CFixHtmlView() {
  if (window_) plat::DestroyWindow(window_);
  if (backend_) backend_->SetListener(nullptr);
}

// The old backend is detached before the assignment destroys it. A null backend is accepted;
// NavigateWithPost then returns 0.
void CFixHtmlView::SetBackend(std::unique_ptr<plat::WebView> backend) {
  if (backend_) backend_->SetListener(nullptr);
  backend_ = std::move(backend);
  if (backend_) backend_->SetListener(this);
}

bool CFixHtmlView::Create(uint32_t parentWindow, const IntRect& rect, int id) {
  // A repeated call replaces the earlier window instead of leaking it.
  if (window_) plat::DestroyWindow(window_);
  parent_ = parentWindow;
  rect_ = rect;
  id_ = id;
  window_ = plat::CreateWindow(
      GetRuntimeClassName(),
      [this](uint32_t, uint32_t message, intptr_t wparam, intptr_t lparam) {
        return OnWindowMessage(message, wparam, lparam);
      },
      this);
  return window_ != 0;
}

intptr_t CFixHtmlView::OnWindowMessage(uint32_t message, intptr_t wparam, intptr_t lparam) {
  if (message == WM_WEB_LINK) {
    // RunPosted deletes the link, so wparam must not be used after this.
    WebLink::RunPosted(wparam);
    return 1;
  }
  return 0;
}

std::string CFixHtmlView::GetFilterListPath() const {
  return listPath_.empty() ? GetAdvertDomainFile() : listPath_;
}

int CFixHtmlView::NavigateWithPost(const std::string& url, int32_t flags, const std::string& targetFrame,
                                   const std::string& headers, const void* postData, size_t postLength) {
  if (!backend_) return 0;
  plat::WebNavigation nav;
  nav.url = url;
  nav.flags = flags;
  nav.targetFrame = targetFrame;
  nav.headers = headers;
  if (postData) {
    const auto* bytes = static_cast<const uint8_t*>(postData);
    // With a zero length the data must be zero-terminated text: "a=1" posts 3 bytes, without the
    // terminator.
    size_t n = postLength ? postLength : std::strlen(static_cast<const char*>(postData));
    nav.postData.assign(bytes, bytes + n);
  }
  return backend_->Navigate(nav) ? 1 : 0;
}

void CFixHtmlView::OnBeforeNavigate(const plat::WebNavigation& nav, bool& cancel) {
  int c = cancel ? 1 : 0;
  OnBeforeNavigate2(nav.url, nav.flags, nav.targetFrame, nav.postData, nav.headers, c);
  cancel = c != 0;
}

void CFixHtmlView::OnBeforeNavigate2(const std::string& url, int32_t, const std::string&,
                                     const std::vector<uint8_t>&, const std::string&, int& cancel) {
  if (!filter_ || IsUrlAllowed(url)) return;
  WriteDailyLog("CFixHtmlView: a page outside the white list was refused");
  cancel = 1;
}

int CFixHtmlView::IsUrlAllowed(const std::string& url) {
  // Scripts of the page itself pass without reading the list.
  if (url.size() >= 11 && LowerAscii(url.substr(0, 11)) == "javascript:") return 1;
  // The list is read afresh for this check, so a changed file counts from the next navigation. If
  // loading fails the list stays empty, which refuses the address.
  std::vector<std::string> list;
  LoadWhiteList(list);
  return IsUrlAllowedByList(url, list) ? 1 : 0;
}

int CFixHtmlView::LoadWhiteList(std::vector<std::string>& out) {
  out.clear();
  std::string path = plat::NativePath(GetFilterListPath());
  auto bytes = plat::ReadFileBytes(path, kMaxWhiteListBytes);
  if (!bytes) {
    // A missing file is passed over silently; one that exists but is unreadable or over the bound
    // is logged. Both leave the list empty.
    if (plat::FileExists(path)) WriteDailyLog("CFixHtmlView: the white list cannot be read or is too large");
    return 0;
  }
  const WebListKey* key = key_ ? key_ : WebListKey::Shared();
  if (!key || !key->Loaded()) return 0;
  out = DecipherWhiteList(*key, bytes->data(), bytes->size());
  return static_cast<int>(out.size());
}

// ---------------------------------------------------------------------------

int CHtmlCtrl::CreateFromStatic(int id, WebDialogHost* parent) {
  if (!parent) return 0;
  IntRect rect;
  // TakeItem fills rect and removes the item, so it has to run before Create.
  if (!parent->TakeItem(id, rect)) return 0;
  return Create(parent->GetWindow(), rect, id) ? 1 : 0;
}

// ---------------------------------------------------------------------------

WebLinkServices* CWebLinkCtrl::GetServices() const { return services_ ? services_ : GetWebLinkServices(); }

WebLink* CWebLinkCtrl::MakeLink(const std::string& url) { return new WebLink(url, this); }

void CWebLinkCtrl::ClickElementByText(const std::string& text) {
  if (GetBackend()) GetBackend()->ClickElementsByText(text);
}

void CWebLinkCtrl::NavigateErrorEvent(const std::string& url, const std::string& frame, int32_t status,
                                      bool& cancel) {
  // The int copy also picks the overload: passing the bool itself would select the listener's
  // OnNavigateError, which calls back here without end.
  int c = cancel ? 1 : 0;
  OnNavigateError(url, frame, status, c);
  cancel = c != 0;
}

void CWebLinkCtrl::OnNavigateError(const std::string&, const std::string&, int32_t, int& cancel) {
  cancel = 0;
  navigateError_ = true;
}

void CWebLinkCtrl::OnNavigateError(const std::string& url, const std::string& frame, int32_t status,
                                   bool& cancel) {
  NavigateErrorEvent(url, frame, status, cancel);
}

void CWebLinkCtrl::OnBeforeNavigate2(const std::string& url, int32_t flags, const std::string& targetFrame,
                                     const std::vector<uint8_t>& postData, const std::string& headers,
                                     int& cancel) {
  WebLink* link = MakeLink(url);
  if (link->Handle()) {
    // PostTo comes last in the test because a successful post gives the link to the queue, after
    // which it must not be touched. If the post is not tried or fails, the link is deleted here
    // unless Handle has already posted it.
    if (closeOnMemberClose_ && link->IsMemberClose() && WebLink::PostTo(GetParentWindow(), link)) {
      // The dialog executes it and closes.
    } else if (!link->WasPosted()) {
      delete link;
    }
    cancel = 1;
    return;
  }
  // The flag set here makes OnDocumentComplete ignore completions that follow.
  if (LowerAscii(url).find("navcancl.") != std::string::npos) navigateError_ = true;
  delete link;
  CFixHtmlView::OnBeforeNavigate2(url, flags, targetFrame, postData, headers, cancel);
}

void CWebLinkCtrl::OnDocumentComplete(const std::string& url) {
  if (url.empty() || navigateError_) return;
  if (LowerAscii(url).find("about:blank") != std::string::npos) return;
  documentLoaded_ = true;
}
