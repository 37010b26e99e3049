#pragma once
// A column of TextButton lines in a bordered box that hides itself when it
// loses the keyboard focus. The owner opens it by giving it the focus
// (SceneObject::SetFocus with the menu's id), placing it and showing it; it
// closes it by hiding it. Choosing an item sends the item's click record.
#include <cstdint>

#include "engine/core/control.h"
#include "engine/core/event_record.h"

class CanvasObject;
class TextButton;

class PopupMenu : public Control {
 public:
  PopupMenu() = default;

  // Every item is itemWidth x itemHeight, its label drawn at fontSize; the
  // box is filled with backColour. The menu must be registered.
  virtual void Create(int itemWidth, int itemHeight, int fontSize, uint32_t backColour);
  // Appends an item whose click sends clickEvent (null: nothing), its label
  // in textColour; extra plays no part. Returns the item, null when it
  // could not be made.
  virtual TextButton* AddItem(const char* text, const EventRecord* clickEvent, uint32_t textColour, intptr_t extra);
  // Enables or disables every item whose first own EV_CLICK handler goes to
  // targetId with messageId (items whose owner added such a handler).
  virtual void SetItemEnabled(int32_t targetId, int32_t messageId, int enabled);
  // Sizes the box to the items and stacks them from its top; hides the menu
  // when it has none.
  virtual void Layout();
  // The n-th item from 0, null when there are fewer.
  virtual TextButton* GetItem(int n) const;
  // The first item labelled exactly text, or null.
  virtual TextButton* FindItem(const char* text) const;

  int ItemWidth() const { return itemWidth_; }
  int ItemHeight() const { return itemHeight_; }
  int FontSize() const { return fontSize_; }
  int Margin() const { return margin_; }
  void SetMargin(int margin) { margin_ = margin; }
  CanvasObject* GetCanvas() const { return body_; }

 protected:
  // The link that holds the first item, for subclasses that take items out.
  TextButton** FirstItemLink() { return &firstItem_; }

 private:
  int itemWidth_ = 0;
  int itemHeight_ = 0;
  int fontSize_ = 12;
  int margin_ = 2;
  TextButton* firstItem_ = nullptr;
  CanvasObject* body_ = nullptr;
};
