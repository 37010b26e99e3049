/*
 * Stacks text buttons in a bordered box and keeps them as a singly linked list threaded through
 * the buttons' own next pointers. Create makes the canvas that the other steps depend on; AddItem
 * then registers a button, appends it and calls Layout, which resizes the box and places the whole
 * column again.
 */
#include "engine/widgets/popup_menu.h"

#include <cstring>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/widgets/button.h"

namespace {
// An item follows the menu's moves, depth, visibility and invalidation, but
// keeps its own size and is not owned by it.
constexpr uint32_t kItemLink = 0x198020;
constexpr uint32_t kItemBackground = 0xffffff;
}  // namespace

void PopupMenu::Create(int itemWidth, int itemHeight, int fontSize, uint32_t backColour) {
  itemWidth_ = itemWidth;
  itemHeight_ = itemHeight;
  fontSize_ = fontSize;
  body_ = CreateCanvas(itemWidth, itemHeight, backColour);
  if (!body_) return;
  SetBody(body_, kWidgetLinkFlags);
  SetFocusable(1);
  // Losing the focus sends the menu its own EV_HIDE, so it closes without help from its owner.
  AddHandler(EV_FOCUS_LOST, GetId(), EV_HIDE);
  SetTopLayer();
}

TextButton* PopupMenu::AddItem(const char* text, const EventRecord* clickEvent, uint32_t textColour,
                               intptr_t /*extra*/) {
  if (!body_) return nullptr;
  auto* item = new TextButton();
  if (!AddObject(item)) {
    // A refused item was not taken over by AddObject, so it is still ours to delete.
    delete item;
    return nullptr;
  }
  item->Create(text, itemWidth_, itemHeight_, fontSize_, kItemBackground, 0, clickEvent);
  // MoveDepth takes a difference: with the menu at 5 and the item at 2 it moves by 3.01, leaving
  // the item at 5.01, just above the box.
  item->MoveDepth(GetDepth() + 0.01 - item->GetDepth());
  item->SetFillColour(textColour);
  AddChild(item, kItemLink);
  // end points at the link to fill, not at an item, so an empty list needs no case of its own.
  TextButton** end = &firstItem_;
  while (*end) end = &(*end)->next;
  *end = item;
  Layout();
  return item;
}

void PopupMenu::SetItemEnabled(int32_t targetId, int32_t messageId, int enabled) {
  for (TextButton* item = firstItem_; item; item = item->next) {
    const EventRecord* click = item->FindHandler(EV_CLICK);
    if (click && click->targetId == targetId && click->messageId == messageId) item->SetEnabled(enabled);
  }
}

void PopupMenu::Layout() {
  if (!firstItem_ || !body_) {
    Hide();
    Invalidate();
    return;
  }
  int n = 0;
  for (TextButton* item = firstItem_; item; item = item->next) ++n;
  // The margin counts on both sides: three items of 100 x 20 with margin 2 give a box of 104 x 64.
  const int width = itemWidth_ + 2 * margin_;
  const int height = itemHeight_ * n + 2 * margin_;
  body_->ResizeImage(width, height);
  body_->SetSize(width, height);
  body_->Clear();
  body_->DrawBorder(0, 1);
  body_->Invalidate();
  // Positions are centres, hence the half sizes, with odd ones rounded up. For a box at left 10
  // and top 10 with items of 100 x 20 and margin 2, x is 62 and the rows lie at y 22, 42 and 62.
  const int x = static_cast<int>(body_->GetLeft() + (itemWidth_ + 1) / 2 + margin_);
  int y = static_cast<int>(body_->GetTop() + (itemHeight_ + 1) / 2 + margin_);
  for (TextButton* item = firstItem_; item; item = item->next) {
    // By the body's centre: the item's own record of it may differ.
    item->MoveBy(x - item->GetX(), y - item->GetY());
    item->Invalidate();
    y += itemHeight_;
  }
}

TextButton* PopupMenu::GetItem(int n) const {
  if (n < 0) return nullptr;
  TextButton* item = firstItem_;
  while (item && n-- > 0) item = item->next;
  return item;
}

TextButton* PopupMenu::FindItem(const char* text) const {
  if (!text) return nullptr;
  for (TextButton* item = firstItem_; item; item = item->next)
    if (item->GetLabel() == text) return item;
  return nullptr;
}
