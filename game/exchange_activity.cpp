/*
 * Keeps one dialog object usable over many openings: Create makes a hidden window, ShowAndRedraw
 * marks it visible and OnCloseButton ends it. OnWebNavigate sets up the web control and gives it
 * the address, and links it forwards arrive through the window's message handler.
 */
#include "game/exchange_activity.h"

#include <memory>

#include "engine/core/engine_log.h"
#include "frame/platform_helpers.h"
#include "frame/web_link.h"
#include "platform/window_registry.h"

ExchangeActivityDialog::~ExchangeActivityDialog() {
  if (window_) plat::DestroyWindow(window_);
}

bool ExchangeActivityDialog::Create() {
  // A repeated Create ends the earlier window first and frees the page's place, which TakeItem
  // gives out once per window.
  if (window_) plat::DestroyWindow(window_);
  visible_ = false;
  webPlaceTaken_ = false;
  window_ = plat::CreateWindow(
      "ExchangeActivityDialog",
      [this](uint32_t, uint32_t message, intptr_t wparam, intptr_t) -> intptr_t {
        if (message != WM_WEB_LINK) return 0;
        // The forwarded link is this window's to run and delete.
        std::unique_ptr<WebLink> link(reinterpret_cast<WebLink*>(wparam));
        if (link) OnWebLink(*link);
        return 1;
      },
      this);
  return window_ != 0;
}

void ExchangeActivityDialog::ShowAndRedraw() {
  if (window_) visible_ = true;
}

void ExchangeActivityDialog::OnCloseButton() {
  visible_ = false;
  if (!window_) return;
  const uint32_t window = window_;
  // The id is cleared before the window is destroyed, so a close that arrives during the
  // destruction finds no window and cannot destroy it twice.
  window_ = 0;
  plat::DestroyWindow(window);
}

bool ExchangeActivityDialog::TakeItem(int id, IntRect& rect) {
  if (id != kWebPlaceId || !window_ || webPlaceTaken_) return false;
  webPlaceTaken_ = true;
  rect = kWebRect;
  return true;
}

int ExchangeActivityDialog::OnWebNavigate(const std::string& address) {
  if (!web_.CreateFromStatic(kWebPlaceId, this)) {
    WriteDailyLog("ExchangeActivityDialog: the page's place is gone; the page is not opened");
    return 0;
  }
  web_.SetFilterEnabled(1);
  web_.SetFilterListPath(GetAdvertDomainFile());
  web_.SetCloseOnMemberClose(1);
  address_ = address;
  return web_.Navigate(address_);
}

void ExchangeActivityDialog::OnWebLink(const WebLink& link) {
  if (link.IsMemberClose()) OnCloseButton();
}
