#pragma once
// The two kinds of engine object that live inside a rich-text view.
//
//   InlineObject  takes the place of one character in the flowing text: a
//                 picture, a looping animation or an image button with a
//                 link text. Its alt text stands for it when the view's text
//                 is copied. Its body comes from one of its three setters.
//   Hyperlink     the invisible object behind a run of link text; the view
//                 calls it when the mouse enters, leaves or clicks the run.
//                 It shows an optional hover picture and reports the click.
//
// Both report a click to their view with the posted event kLinkClickedEvent.
// A posted event may outlive its sender, so the link text travels as a heap
// copy: param1 is a NUL-terminated GBK text that the object module frees
// after the receiver has handled it, and also when the receiver is gone or
// the event is discarded. A receiver reads it during the call only.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/control.h"
#include "engine/core/image_types.h"

class SpriteObject;

// view -> inline object: the view's text area changed (param1 width,
// param2 height).
constexpr int32_t kViewResizeEvent = 1050;
// inline object or hyperlink -> its view (posted): param1 the link text
// (see above), param2 0.
constexpr int32_t kLinkClickedEvent = 80000007;

// Posts kLinkClickedEvent with a heap copy of link to ownerId from sender's
// engine. Nothing is posted without an engine or an owner.
void PostLinkClicked(GameObject& sender, int32_t ownerId, std::string_view link);

class InlineObject : public Control {
 public:
  // The alt text starts as the unknown-object text.
  InlineObject();

  int OnEvent(const EventRecord& record) override;

  // Width and height 0 take the image frame's size. Each returns the id.
  virtual int32_t SetPicture(const ImageInfo& frameSetRef, int width, int height);
  virtual int32_t SetAnimation(const char* imageName, int width, int height);
  virtual int32_t SetButton(const char* imageName, int32_t ownerId, int width, int height);
  // kViewResizeEvent; nothing here (list rows take the view's width).
  virtual void OnViewResize(int viewWidth, int viewHeight) {}
  virtual void SetLink(const std::string& text) { linkText_ = text; }
  // Shown when its line scrolls into view; value is for subclasses.
  virtual void ShowInView(uint32_t value);
  virtual void HideInView();
  virtual void SetClip(const IntRect& rect);
  virtual void SetAltText(const std::string& text) { altText_ = text; }
  virtual const std::string& GetAltText() const { return altText_; }
  virtual int32_t GetBodyId() const;
  virtual int GetWidthInt() const { return static_cast<int>(GetWidth()); }
  virtual int GetHeightInt() const { return static_cast<int>(GetHeight()); }
  virtual void Reserved() {}

  const std::string& GetLink() const { return linkText_; }
  int32_t GetOwnerId() const { return ownerId_; }
  SpriteObject* GetBodySprite() const { return body_; }

 protected:
  // Makes the body sprite from frameSetRef sized width x height (0: the
  // frame's own size) and takes it as the body.
  void MakeBody(const ImageInfo& frameSetRef, int width, int height);
  void ShowFrame(int n);

  std::string altText_;
  std::string linkText_;
  int32_t ownerId_ = 0;
  SpriteObject* body_ = nullptr;
};

class Hyperlink : public Control {
 public:
  Hyperlink() = default;
  ~Hyperlink() override;

  virtual void Create(const std::string& url, const std::string& hoverImageName, int32_t ownerId);
  // Posts kLinkClickedEvent with the url to the owner; nothing for an empty url.
  virtual void OnClick(int x, int y);
  virtual void OnMouseEnter(int x, int y);
  virtual void OnMouseLeave(int x, int y);
  virtual void ShowHandCursor(int x, int y);

  const std::string& GetUrl() const { return url_; }
  int32_t GetOwnerId() const { return ownerId_; }
  SpriteObject* GetHoverSprite() const { return hoverSprite_; }

 protected:
  std::string url_;
  SpriteObject* hoverSprite_ = nullptr;
  int32_t ownerId_ = 0;
};
