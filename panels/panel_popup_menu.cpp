/*
 * Keeps a popup menu as a chain of items linked through next, in the order they were added. Create
 * must succeed before AddItem, which appends an item and runs Layout to resize the body and stack
 * the items again. Each item paints itself on its own canvas in DrawState, and the menu-wide
 * setters walk the chain, store the new value and repaint every item in state 0.
 */
#include "panels/panel_popup_menu.h"

#include <cstring>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"

namespace {
// An item follows the menu's moves, depth, visibility and invalidation but
// keeps its own size.
constexpr uint32_t kItemLink = 0x198020;
constexpr uint32_t kItemKey = 0xFFFFFF;
constexpr uint32_t kPressedText = 0xFFFFFF;
constexpr int kDefaultIconSide = 24;
}  // namespace

// ---------------------------------------------------------------- MenuItem

void MenuItem::SetTextColour(uint32_t colour) {
  textColour_ = colour;
  if (canvas_) canvas_->SetTextColour(colour, 1.0);
  DrawState(0);
}

void MenuItem::SetSeparator(int flag) {
  separator_ = flag;
  DrawState(0);
}

// A value of zero or less changes nothing, so such a call merely reads the current offset.
int MenuItem::SetTextOffset(int pixels) {
  if (pixels > 0) textOffset_ = pixels;
  return textOffset_;
}

void MenuItem::SetBackColours(uint32_t normal, uint32_t hover, uint32_t pressed) {
  normalBack_ = normal;
  hoverBack_ = hover;
  pressedBack_ = pressed;
}

void MenuItem::SetSeparatorColours(uint32_t dark, uint32_t light) {
  separatorDark_ = dark;
  separatorLight_ = light;
}

// Heights from 1 to 23 are used as they are and all others become 24: 16 stays 16, 48 becomes 24.
int MenuItem::GetIconSize() const {
  return (icon_.height >= 1 && icon_.height <= 23) ? icon_.height : kDefaultIconSide;
}

// State 0 is normal, 1 hover, 2 pressed and 3 dimmed; any other value only refreshes the canvas.
// Only 0 and 3 set the font, so hover and pressed draw with the one set before.
void MenuItem::DrawState(int state) {
  CanvasObject* c = canvas_;
  if (!c) return;
  const int w = c->PixelWidth();
  const int h = c->PixelHeight();
  const char* label = label_.c_str();
  const int textY = h / 2 - fontSize_ / 2;
  switch (state) {
    case 0:
      c->SetColourKey(normalBack_);
      c->Clear();
      c->SetAlpha(1.0);
      c->SetTextColour(textColour_, 1.0);
      c->SetFont(fontSize_, bold_ ? 600 : 400, kWidgetFace);
      c->SetTextSpacing(bold_ ? 1 : 0, 0);
      c->DrawText(textOffset_, textY, label);
      break;
    case 1:
      c->SetColourKey(hoverBack_);
      c->Clear();
      c->SetAlpha(1.0);
      c->SetTextColour(textColour_, 1.0);
      c->DrawText(textOffset_, textY, label);
      break;
    case 2:
      c->SetAlpha(1.0);
      // A pressed colour of zero means that there is none: the pixels already on the canvas are
      // inverted and the label is not drawn again.
      if (pressedBack_ != 0) {
        c->SetColourKey(pressedBack_);
        c->Clear();
        c->SetTextColour(kPressedText, 1.0);
        c->DrawText(textOffset_, textY, label);
        c->SetTextColour(textColour_, 1.0);
      } else {
        c->InvertRect(0, 0, w - 1, h - 1);
      }
      break;
    case 3:
      c->Clear();
      c->SetFont(fontSize_, 400, kWidgetFace);
      c->SetAlpha(0.3);
      c->SetTextColour(textColour_, 1.0);
      c->DrawText(textOffset_, textY, label);
      break;
    default:
      c->Invalidate();
      return;
  }
  // Drawn after the state because clearing the canvas removes the lines. They use the text colour,
  // which is saved and restored around them.
  if (separator_) {
    const uint32_t saved = c->GetTextColour();
    c->SetTextColour(separatorDark_, 1.0);
    c->DrawLine(separatorInset_, h - 2, w - separatorInset_, h - 2);
    c->SetTextColour(separatorLight_, 1.0);
    c->DrawLine(separatorInset_, h - 1, w - separatorInset_, h - 1);
    c->SetTextColour(saved, 1.0);
  }
  if (icon_.frame && icon_.height > 0) {
    const int s = GetIconSize();
    // The icon is centred in the space left of the text: with an offset of 30 and a side of 24 it
    // starts at x = 3.
    c->DrawImage(icon_, (textOffset_ - s) / 2, (h - s) / 2, s, s, 0.0, 1.0);
  }
  c->Invalidate();
}

// ---------------------------------------------------------------- PanelPopupMenu

void PanelPopupMenu::Create(int itemWidth, int itemHeight, int fontSize, uint32_t keyColour) {
  itemWidth_ = itemWidth;
  itemHeight_ = itemHeight;
  fontSize_ = fontSize;
  body_ = CreateCanvas(itemWidth, itemHeight, keyColour);
  if (!body_) return;
  SetBody(body_, kWidgetLinkFlags);
  SetFocusable(1);
  // The menu is its own receiver here, so losing the focus tells it to hide.
  AddHandler(EV_FOCUS_LOST, GetId(), EV_HIDE);
  SetTopLayer();
}

MenuItem* PanelPopupMenu::AddItem(const char* label, const EventRecord* clickEvent, uint32_t textColour,
                                  intptr_t /*extra*/, int bold) {
  if (!body_) return nullptr;
  auto* item = new MenuItem();
  if (!AddObject(item)) {
    delete item;
    return nullptr;
  }
  item->Create(label, itemWidth_, itemHeight_, fontSize_, kItemKey, 0, clickEvent);
  // MoveDepth takes a difference, so the item's current depth is subtracted to end 0.01 above the
  // menu.
  item->MoveDepth(GetDepth() + 0.01 - item->GetDepth());
  // Bold comes before the colour because SetTextColour repaints the item and so shows both.
  item->SetBold(bold);
  item->SetTextColour(textColour);
  AddChild(item, kItemLink);
  // Walking the links themselves lets an empty chain and a filled one be extended in the same way.
  MenuItem** end = &firstItem_;
  while (*end) end = &(*end)->next;
  *end = item;
  Layout();
  return item;
}

// The separator is a mark on the last item, not an item of its own, so counts and indexes do not
// change. An empty menu returns 0.
int PanelPopupMenu::AddSeparator() {
  MenuItem* last = firstItem_;
  if (!last) return 0;
  while (last->next) last = last->next;
  last->SetSeparator(1);
  return 1;
}

void PanelPopupMenu::EnableItemsByEvent(int32_t targetId, int32_t messageId, int flag) {
  // The record the item sends on a click is the one to match: the items have
  // no click handlers of their own.
  ForItems([&](MenuItem* item) {
    const EventRecord& click = item->GetClickEvent();
    if (click.targetId == targetId && click.messageId == messageId) item->SetEnabled(flag);
  });
}

int PanelPopupMenu::GetItemCount() const {
  int n = 0;
  ForItems([&](MenuItem*) { ++n; });
  return n;
}

void PanelPopupMenu::Layout() {
  // A menu without items has nothing to size and is hidden.
  if (!firstItem_ || !body_) {
    Hide();
    Invalidate();
    return;
  }
  const int n = GetItemCount();
  // Three items of 100 by 20 with a gap of 2 give a body of 104 by 64.
  const int width = itemWidth_ + 2 * borderGap_;
  const int height = n * itemHeight_ + 2 * borderGap_;
  body_->ResizeImage(width, height);
  body_->SetSize(width, height);
  body_->Clear();
  body_->DrawBorder(0, 1);
  body_->Invalidate();
  // These are centre positions: with the same sizes the first item sits 52 right of the body's
  // left edge and 12 below its top, and each next one 20 lower.
  const int x = static_cast<int>(body_->GetLeft() + (itemWidth_ + 1) / 2 + borderGap_);
  int y = static_cast<int>(body_->GetTop() + (itemHeight_ + 1) / 2 + borderGap_);
  ForItems([&](MenuItem* item) {
    item->MoveBy(x - item->GetX(), y - item->GetY());
    item->Invalidate();
    y += itemHeight_;
  });
}

// A negative index or one past the end gives null.
MenuItem* PanelPopupMenu::GetItem(int index) const {
  if (index < 0) return nullptr;
  MenuItem* item = firstItem_;
  while (item && index-- > 0) item = item->next;
  return item;
}

MenuItem* PanelPopupMenu::FindItemByText(const char* label) const {
  if (!label) return nullptr;
  for (MenuItem* item = firstItem_; item; item = item->next)
    if (item->GetLabel() == label) return item;
  return nullptr;
}

void PanelPopupMenu::SetItemBackColours(uint32_t normal, uint32_t hover, uint32_t pressed) {
  ForItems([&](MenuItem* item) {
    item->SetBackColours(normal, hover, pressed);
    item->DrawState(0);
    item->Invalidate();
  });
}

void PanelPopupMenu::SetFrameColour(uint32_t colour) {
  if (!body_) return;
  // Layout draws the border in colour 0 again, so a colour set here lasts only until the next
  // AddItem.
  body_->DrawBorder(colour, 1);
  body_->Invalidate();
}

void PanelPopupMenu::SetItemSeparatorColours(uint32_t dark, uint32_t light) {
  ForItems([&](MenuItem* item) {
    item->SetSeparatorColours(dark, light);
    item->DrawState(0);
  });
}

void PanelPopupMenu::SetItemSeparatorInset(int pixels) {
  ForItems([&](MenuItem* item) {
    item->SetSeparatorInset(pixels);
    item->DrawState(0);
  });
}

void PanelPopupMenu::CentreLabels() {
  ForItems([&](MenuItem* item) {
    const double bytes = static_cast<double>(item->GetLabel().size());
    // Counts each byte as half the font size wide: 6 bytes at size 12 take 36 of 100, so the
    // offset is 32. A label that fills the item or more gives no positive offset, and
    // SetTextOffset then keeps the old one.
    item->SetTextOffset(static_cast<int>((itemWidth_ - fontSize_ * bytes * 0.5) * 0.5));
    item->DrawState(0);
    item->Invalidate();
  });
}
