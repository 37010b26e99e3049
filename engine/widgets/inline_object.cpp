/*
 * Builds the body sprites of objects set into rich text, changes their button frames on mouse
 * events and turns clicks into posted link events. The three setters of InlineObject share
 * MakeBody; SetButton also routes the sprite's mouse events back to the object, where OnEvent
 * chooses the frame. Hyperlink keeps a hidden hover sprite that is faded in and hidden again as
 * the mouse comes and goes. Clicks of both classes end in PostLinkClicked, which hands a heap copy
 * of the text to the message queue.
 */
#include "engine/widgets/inline_object.h"

#include <cstring>

#include "engine/core/engine_events.h"
#include "engine/core/game_core.h"
#include "engine/core/sprite_object.h"
#include "engine/widgets/button.h"
#include "engine/widgets/rich_text_view.h"

namespace {

// Completion of the heap delivery: runs after the receiver's handler, and
// also when the receiver is gone or the message is discarded.
void FreeLinkEvent(intptr_t, EventRecord* record, intptr_t) {
  if (!record) return;
  // The text and the record are separate allocations: the text came from NewEventBlock and goes
  // back through FreeEventBlock, the record came from new.
  FreeEventBlock(record->param1);
  delete record;
}

}  // namespace

void PostLinkClicked(GameObject& sender, int32_t ownerId, std::string_view link) {
  GameCore* core = sender.GetCore();
  if (!core || ownerId == 0) return;
  // NUL-terminated copy, owned by the delivery.
  intptr_t text = NewEventBlock(nullptr, link.size() + 1);
  if (!text) return;
  char* bytes = reinterpret_cast<char*>(text);
  // An empty view may hold a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!link.empty()) std::memcpy(bytes, link.data(), link.size());
  // The block is one byte longer than the link: 5 characters take 6 bytes, with the terminator at
  // index 5.
  bytes[link.size()] = '\0';
  auto* record = new EventRecord(MakeEvent(ownerId, kLinkClickedEvent, text, 0));
  // From here the message owns record and text, so neither may be touched or freed by this
  // function after the call.
  core->PostMessage(MODULE_OBJECT, OM_DELIVER_HEAP, reinterpret_cast<intptr_t>(record),
                    reinterpret_cast<intptr_t>(&FreeLinkEvent));
}

// ---------------------------------------------------------------- InlineObject

InlineObject::InlineObject() : altText_("[未知物体]") {}

// When no sprite can be made, body_ keeps its earlier value; the setters still change the alt text
// and return the id.
void InlineObject::MakeBody(const ImageInfo& frameSetRef, int width, int height) {
  SpriteObject* sprite = CreateSprite(nullptr);
  if (!sprite) return;
  sprite->SetImage(frameSetRef, 1);
  // Both sizes must be positive to count: 40 x 0 is ignored as a pair and leaves the size SetImage
  // gave.
  if (width > 0 && height > 0) sprite->SetSize(width, height);
  sprite->Invalidate();
  body_ = sprite;
  SetBody(sprite, kWidgetLinkFlags);
}

// OnEvent uses frame 0 for the mouse outside, 1 for hovering, 2 for pressed and 3 for disabled, so
// a button image needs its frames in that order.
void InlineObject::ShowFrame(int n) {
  if (!body_) return;
  body_->SetFrame(n);
  body_->Invalidate();
}

int32_t InlineObject::SetPicture(const ImageInfo& frameSetRef, int width, int height) {
  MakeBody(frameSetRef, width, height);
  altText_ = "[图片]";
  return GetId();
}

int32_t InlineObject::SetAnimation(const char* imageName, int width, int height) {
  ImageInfo info;
  FindImage(info, imageName ? imageName : "", 0);
  MakeBody(info, width, height);
  if (body_) StartFrameAnimation(body_, 0, -1, 0, 0);
  altText_ = "[动画]";
  return GetId();
}

int32_t InlineObject::SetButton(const char* imageName, int32_t ownerId, int width, int height) {
  ownerId_ = ownerId;
  ImageInfo info;
  FindImage(info, imageName ? imageName : "", 0);
  MakeBody(info, width, height);
  // The sprite receives the mouse, not this object. Each event is forwarded to this object's id
  // under its own message id, so OnEvent can switch on the same constants.
  if (body_)
    for (int32_t id : {EV_MOUSE_ENTER, EV_MOUSE_LEAVE, EV_LBUTTON_DOWN, EV_CLICK}) body_->AddHandler(id, GetId(), id);
  altText_ = "[按钮]";
  return GetId();
}

void InlineObject::ShowInView(uint32_t) {
  Show();
  Invalidate();
}

void InlineObject::HideInView() {
  Hide();
  Invalidate();
}

void InlineObject::SetClip(const IntRect& rect) {
  SetClipRect(rect.left, rect.top, rect.right, rect.bottom);
  Invalidate();
}

int32_t InlineObject::GetBodyId() const { return body_ ? body_->GetId() : 0; }

int InlineObject::OnEvent(const EventRecord& record) {
  switch (record.messageId) {
    case kViewResizeEvent:
      OnViewResize(static_cast<int>(record.param1), static_cast<int>(record.param2));
      return 0;
    case EV_MOUSE_ENTER:
      if (!IsInputEnabled()) return 0;
      ShowHandOrArrowCursor(*this, true);
      ShowFrame(1);
      return 0;
    case EV_MOUSE_LEAVE:
      if (!IsInputEnabled()) return 0;
      ShowHandOrArrowCursor(*this, false);
      ShowFrame(0);
      return 0;
    case EV_LBUTTON_DOWN:
      if (IsInputEnabled()) ShowFrame(2);
      return 0;
    case EV_CLICK:
      if (!IsInputEnabled()) return 0;
      // The pointer is still over the button after a click, so the pressed frame gives way to the
      // hover frame, not to frame 0.
      ShowFrame(1);
      PostLinkClicked(*this, ownerId_, linkText_);
      return 0;
    case EV_ENABLED:
      ShowFrame(1);
      SetInputEnabled(1);
      Invalidate();
      return 0;
    case EV_DISABLED:
      // Frame 3 stays up because the mouse cases above return without changing the frame while
      // input is disabled.
      ShowFrame(3);
      SetInputEnabled(0);
      Invalidate();
      return 0;
    default:
      return GameObject::OnEvent(record);
  }
}

// ---------------------------------------------------------------- Hyperlink

Hyperlink::~Hyperlink() = default;  // the hover sprite is an owned child

void Hyperlink::Create(const std::string& url, const std::string& hoverImageName, int32_t ownerId) {
  url_ = url;
  ownerId_ = ownerId;
  // A repeated call replaces url and owner but keeps the first hover sprite, so a second one is
  // never created beside it.
  if (hoverImageName.empty() || hoverSprite_) return;
  hoverSprite_ = CreateSprite(hoverImageName.c_str());
  if (!hoverSprite_) return;
  hoverSprite_->Hide();
  // Owned only: destroyed with the link, following none of its geometry.
  GameObject::AddChild(hoverSprite_, LINK_OWNED);
}

void Hyperlink::OnClick(int, int) {
  if (!url_.empty()) PostLinkClicked(*this, ownerId_, url_);
}

void Hyperlink::OnMouseEnter(int, int) {
  if (!hoverSprite_) return;
  GameObject* owner = FindObject(ownerId_);
  if (!owner) return;
  GameObject* centre = owner;
  // The picture is centred on the view's canvas when there is one; another kind of owner, or a
  // view without a canvas, serves as the centre itself.
  if (auto* view = dynamic_cast<RichTextView*>(owner); view && view->GetCanvas()) {
    centre = view->GetCanvas();
    // The link took the view's text depth when it was made; the view may
    // have moved in depth since, and the picture must stay above its text.
    SetDepth(view->GetTextDepth());
  }
  // A link at depth 3 puts its picture at 4.0000001, just over one whole step above the text.
  hoverSprite_->SetDepth(GetDepth() + 0.0000001 + 1.0);
  // Alpha goes to 0 before Show, so the picture does not appear at the strength an earlier fade
  // left it.
  hoverSprite_->SetAlpha(0.0);
  hoverSprite_->Show();
  hoverSprite_->SetPosition(centre->GetX(), centre->GetY());
  hoverSprite_->Invalidate();
  // A fade from an earlier visit may still be running and would change the alpha alongside the new
  // one.
  StopActionsOf(hoverSprite_->GetId());
  StartFadeTo(hoverSprite_, 0.1, 1.0);
}

// Only hides the picture; a fade in progress is left to the next OnMouseEnter, which stops it.
void Hyperlink::OnMouseLeave(int, int) {
  if (!hoverSprite_) return;
  hoverSprite_->Hide();
  hoverSprite_->Invalidate();
}

void Hyperlink::ShowHandCursor(int, int) { ShowHandOrArrowCursor(*this, true); }
