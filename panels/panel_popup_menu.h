#pragma once
// The panels' context menu: a framed column of drawn items, each sending its
// own click record, with an optional icon, a separator line under it, bold
// text and per-state background colours. The menu hides itself when it
// loses the keyboard focus; the receiver of an item's record decides what a
// click does (and usually closes the menu). The user list, the input bar's
// quick-set menu and the mahjong input bar build their menus from it.
#include <cstdint>
#include <string>

#include "engine/core/control.h"
#include "engine/core/event_record.h"
#include "engine/core/image_types.h"
#include "engine/widgets/button.h"

class CanvasObject;

class MenuItem : public PushButton {
 public:
  MenuItem() = default;
  ~MenuItem() override = default;

  // 0 normal, 1 hover, 2 pressed, 3 disabled (see the source for the looks).
  void DrawState(int state) override;
  // In a menu item this is the label colour (SetTextColour).
  void SetFillColour(uint32_t colour) override { SetTextColour(colour); }

  virtual void SetIcon(const ImageInfo& icon) { icon_ = icon; }
  virtual void SetSeparator(int flag);
  // Stored when above 0; returns the offset in force.
  virtual int SetTextOffset(int pixels);
  virtual void SetBold(int flag) { bold_ = flag; }
  virtual void SetBackColours(uint32_t normal, uint32_t hover, uint32_t pressed);
  virtual void SetSeparatorColours(uint32_t dark, uint32_t light);
  virtual void SetSeparatorInset(int pixels) { separatorInset_ = pixels; }
  // The icon's height when it lies in 1..23, otherwise 24.
  virtual int GetIconSize() const;

  void SetTextColour(uint32_t colour);

  MenuItem* next = nullptr;  // following item of the menu

  uint32_t GetTextColour() const { return textColour_; }
  uint32_t GetNormalBack() const { return normalBack_; }
  uint32_t GetHoverBack() const { return hoverBack_; }
  uint32_t GetPressedBack() const { return pressedBack_; }
  int GetSeparator() const { return separator_; }
  int GetSeparatorInset() const { return separatorInset_; }
  int GetTextOffset() const { return textOffset_; }
  int GetBold() const { return bold_; }
  const ImageInfo& GetIcon() const { return icon_; }

 private:
  uint32_t textColour_ = 0;
  uint32_t normalBack_ = 0xF0F0F0;
  uint32_t hoverBack_ = 0xCBDADC;
  uint32_t pressedBack_ = 0;  // 0: the pressed look inverts the item
  uint32_t separatorDark_ = 0xA0A0A0;
  uint32_t separatorLight_ = 0xFFFFFF;
  int separatorInset_ = 4;
  int separator_ = 0;
  ImageInfo icon_{};
  int textOffset_ = 40;
  int bold_ = 0;
};

class PanelPopupMenu : public Control {
 public:
  PanelPopupMenu() = default;
  ~PanelPopupMenu() override = default;

  // The body is a canvas of one item's size keyed with keyColour; the menu
  // takes the focus when opened and hides when it loses it.
  virtual void Create(int itemWidth, int itemHeight, int fontSize, uint32_t keyColour);
  // Appends an item (extra plays no part); null when it could not be made.
  virtual MenuItem* AddItem(const char* label, const EventRecord* clickEvent, uint32_t textColour, intptr_t extra,
                            int bold);
  // Draws a separator under the last item: 1, or 0 for an empty menu.
  virtual int AddSeparator();
  // Enables (flag 1) or disables (0) every item whose click record goes to
  // targetId with messageId.
  virtual void EnableItemsByEvent(int32_t targetId, int32_t messageId, int flag);
  // Sizes and frames the body, stacks the items; hides an empty menu.
  virtual void Layout();
  virtual MenuItem* GetItem(int index) const;
  virtual MenuItem* FindItemByText(const char* label) const;
  virtual void SetItemBackColours(uint32_t normal, uint32_t hover, uint32_t pressed);
  // Frames the body in that colour (until the next Layout draws it black).
  virtual void SetFrameColour(uint32_t colour);
  virtual void SetItemSeparatorColours(uint32_t dark, uint32_t light);
  virtual void SetItemSeparatorInset(int pixels);
  virtual void CentreLabels();

  int GetItemCount() const;
  int ItemWidth() const { return itemWidth_; }
  int ItemHeight() const { return itemHeight_; }
  int FontSize() const { return fontSize_; }
  int BorderGap() const { return borderGap_; }
  CanvasObject* GetCanvas() const { return body_; }

 private:
  template <typename F>
  void ForItems(F f) const {
    for (MenuItem* item = firstItem_; item; item = item->next) f(item);
  }

  int itemWidth_ = 0;
  int itemHeight_ = 0;
  int fontSize_ = 12;
  int borderGap_ = 2;
  MenuItem* firstItem_ = nullptr;
  CanvasObject* body_ = nullptr;
};
