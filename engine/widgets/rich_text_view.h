#pragma once
// The engine's scrolling rich-text pane.
//
// Markup text (see ParseMarkup) is appended and shown wrapped into lines,
// with inline pictures, animations and image buttons, hyperlinks, a mouse
// selection that can be copied, optional scroll bars, a cap on the number
// of lines kept and, in caret mode, a blinking caret at an insertion point.
//
// Each character or inline object is one TextNode of a singly linked list.
// Layout gives each node a position in content coordinates: a tall virtual
// page whose top is the content origin (dropping the oldest lines moves the
// origin instead of shifting the nodes). The view shows the part of that
// page that starts at the scroll position.
//
// The view is a Control whose body is the background canvas; glyphs are
// drawn on the text canvas above it, the selection highlight on the
// selection canvas above that, and the caret on a 1-pixel canvas on top.
//
// Subclasses (the editor, the scroll list, the chat pane, list boards)
// override the virtual operations and work on the protected state.
//
// The view's own flag word is set with SetViewFlags (SetFlags is the
// object-flag operation of every engine object).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/control.h"
#include "engine/core/image_types.h"
#include "engine/core/memory_pool.h"

class CanvasObject;
class Hyperlink;
class InlineObject;
class ScrollBar;

// One character or inline object of a view.
struct TextNode {
  int32_t x;        // left edge, content coordinates
  int32_t y;        // top of the glyph box (glyphs sit on the line's bottom)
  uint16_t width;   // glyph or object width
  uint16_t height;  // glyph or object height
  int32_t lineTop;  // top of the node's line
  int32_t spacing;  // extra space after the node
  uint32_t flags;   // TextNodeFlags
  // A character: its byte, or both bytes of a double-byte character with
  // the lead byte in the low byte. An object node: the object id.
  uint32_t code;
  uint32_t colour;   // COLORREF of the glyph
  const char* face;  // entry of the view's face table; null: canvas default
  TextNode* next;

  int32_t Bottom() const { return y + height; }
  int32_t Advance() const { return width + spacing; }
};

enum TextNodeFlags : uint32_t {
  TN_SINGLE_BYTE = 0x1,
  TN_DOUBLE_BYTE = 0x2,
  TN_OBJECT = 0x8,
  TN_ITALIC = 0x10,
  TN_UNDERLINE = 0x20,
  TN_BOLD = 0x80,
  TN_TEXT_LINK = 0x100,  // the run of such nodes is itself the URL
  TN_BUTTON = 0x200,     // image button (with TN_OBJECT)
  TN_LINK_FIRST = 0x400,
  TN_LINK_LAST = 0x800,
  TN_LINE_BREAK = 0x1000,
  TN_LINK = 0x2000,  // part of a hyperlink run
  TN_NO_DRAW = 0x4000,
  TN_HIDDEN = 0x8000,  // skipped by layout, drawing, hit tests, line counts
  // An animation (with TN_OBJECT) whose object exists only while a repaint
  // shows it; code is the object's id then, else 0.
  TN_ON_SHOW = 0x10000,
  TN_SHOWN_NOW = 0x20000,  // a TN_ON_SHOW node placed by the repaint under way
};

// The view's flag word (given to Create, default RTF_DEFAULT).
enum RichTextFlags : uint32_t {
  RTF_SCROLL_BARS = 0x1,
  RTF_KEEP_END_VISIBLE = 0x2,
  RTF_SELECTABLE = 0x4,
  RTF_DECORATION = 0x8,
  RTF_BACKGROUND_IMAGE = 0x100,
  RTF_BACKGROUND_COLOUR = 0x200,
  RTF_LINKS = 0x400,
  RTF_URL_LOAD = 0x800,
  RTF_SINGLE_LINE = 0x2000,
  RTF_CARET = 0x4000,
  RTF_AUTO_HEIGHT = 0x8000,
  RTF_PASSWORD = 0x10000,
  RTF_REPAINT_AT_ONCE = 0x20000,
  RTF_HISTORY = 0x40000,
  RTF_HIDE_ON_FOCUS_LOSS = 0x80000,
  RTF_SUBMIT_ON_CHANGE = 0x100000,
  RTF_DEFAULT = 0x202,
};

// Local events of a view.
constexpr int32_t kRichRepaintEvent = 80000002;     // the delayed repaint
constexpr int32_t kRichCopyEvent = 80000003;        // Copy
constexpr int32_t kRichPointEvent = 80000004;       // OnPointEvent(param1, param2)
constexpr int32_t kRichClearEvent = 80000005;       // Clear
constexpr int32_t kRichOpenTextLinkEvent = 80000006;  // param1: a node of this view
// 80000007 is kLinkClickedEvent (inline_object.h).
constexpr int32_t kRichAppendEvent = 80000008;  // param1: heap text (NewEventBlock), freed
// The link-clicked event id, the same as kLinkClickedEvent.
constexpr int32_t kRichLinkClickedEvent = 80000007;

// Link of the caret canvas to the selection canvas: owned, rotation,
// invalidate, extent, clip, depth and moves, so that it stays with the view
// when the view moves or comes to the front. It follows neither show nor
// hide: it keeps its own visibility when the highlight under it is hidden.
constexpr uint32_t kCaretLinkFlags = 0x1c0a3;

// The current text style of a view.
struct RichTextStyle {
  int32_t fontSize = 12;
  char face[32] = {};
  uint32_t colour = 0x010101;
  uint32_t flags = 0;
};

// Where the view puts and gets clipboard text; tests replace it.
struct RichTextClipboard {
  std::function<bool(const std::string& gbk)> set;
  std::function<std::string()> get;
};

// The pane holds more than a hundred members as it is the engine's one text
// widget: markup, wrapping, inline objects, links, selection, scroll bars and
// caret editing, each with the operations the chat, notice and input bars call.
class RichTextView : public Control {
 public:
  static constexpr int kMaxFaces = 20;
  static constexpr int kFaceLength = 31;  // bytes of a face name

  RichTextView();
  ~RichTextView() override;

  using Control::SetSize;

  // ---- virtual operations, in table order ----
  // extra is stored and not used by the view.
  virtual void Create(int width, int height, uint32_t flags, int extra);
  virtual void DecorationHook() {}
  virtual void CreateScrollBars();
  virtual void PaintBackground();
  // Text area and canvases resized, everything laid out again; ignored
  // unless both are positive.
  virtual void SetSize(int width, int height);
  virtual void Refresh() { ScheduleRepaint(); }
  virtual void SetMaxLines(int n);
  virtual void ResizeBackground(int width, int height);
  virtual void SetBackgroundColour(uint32_t colour);
  virtual void SetBackgroundImage(const char* pictureName);
  virtual void DrawBackgroundImage(const ImageInfo& frameSetRef);
  // Each returns nonzero when the tag was consumed.
  virtual int ApplyStyleTag(std::string_view tag);
  virtual int ApplyObjectTag(std::string_view tag);
  virtual void AddFace(const char* faceName);
  virtual int GetTextWidth() const { return textWidth_; }
  virtual int GetTextHeight() const { return textHeight_; }
  virtual double GetTextDepth() const;
  virtual int GetNodeCount() const { return nodeCount_; }
  // AppendText, then FreeEventBlock on the text.
  virtual int AppendTextAndFree(char* heapText);
  // LayoutText, then the repaint (ScheduleRepaint). 0 for an empty text,
  // else 1.
  virtual int AppendText(std::string_view markup);
  virtual void AppendObject(GameObject* obj);
  virtual void ParseMarkup(std::string_view markup);
  virtual void EnsureVisible();
  virtual void ScheduleRepaint();
  virtual void DeleteBackward();
  virtual void DeleteForward();
  virtual void DeleteNodeAt(int index);
  // From `from` up to, not including, `to` (null: to the end; equal nodes:
  // that one node).
  virtual void DeleteRange(TextNode* from, TextNode* to);
  virtual void DeleteNode(TextNode* node);
  // destroy 0: the object is detached first and survives.
  virtual void DeleteObjectNode(int32_t objectId, int destroy);
  // Flags only; callers lay the text out again (Relayout) when they want
  // the change seen.
  virtual void HideNode(int index);
  virtual void ShowNode(int index);
  virtual void ShowAllNodes();
  // Releases one node (its object or hyperlink, its link map entry).
  virtual void FreeNode(TextNode* node);
  void SpareHook() override {}
  virtual void Clear();
  virtual void UpdateScrollBars();
  // What a click on any link finally calls; only plat::OpenLink's rules
  // open anything.
  virtual void OpenLink(const std::string& url);
  virtual void ScrollLinesUp();
  virtual void ScrollLinesDown();
  virtual int LoadUrlHook(const std::string& second, const std::string& first, int flag,
                          const std::string& fourth) {
    return 0;
  }
  virtual void OnPointEvent(intptr_t x, intptr_t y) {}
  // Window coordinates.
  virtual void OnMouseMove(int x, int y);
  virtual void OnDrag(int x, int y);
  virtual void OnMouseDown(int x, int y);
  virtual void OnMouseUp(int x, int y);
  virtual void OnDoubleClick(int x, int y);
  // Ctrl+C copies.
  virtual void OnKey(int virtualKey, uint32_t keyFlags);
  virtual void OnFocusLost();
  virtual void CreateCaret();
  // Caret before node (null: after the last node).
  virtual void PlaceCaret(TextNode* node);
  virtual void HideCaret();
  virtual void ShowHandCursor();
  virtual void ShowArrowCursor();
  virtual void Repaint(int useCache);
  virtual void ToContentPoint(IntPoint& point) const;
  virtual void TrimLines();
  // Lays out count nodes from first, starting at the cursor; returns the
  // new cursor.
  virtual IntPoint LayoutNodes(int cursorX, int cursorY, TextNode* first, int count);

  // ---- overridden base operations ----
  void SetPosition(double x, double y) override;
  void MoveBy(double dx, double dy) override;
  void Scale(double sx, double sy) override;
  void SetDraggable(int on) override;
  // Showing the view keeps the selection canvas hidden while nothing is
  // selected, so that the compositor does not blend an empty highlight.
  void Show() override;
  int OnEvent(const EventRecord& record) override;

  // ---- layout without drawing ----
  // The layout step of AppendText: the markup is parsed, laid out, trimmed
  // and kept in view (scroll bars included, as they narrow the text area)
  // exactly as AppendText does, but nothing is drawn; the repaint it asks
  // for stays owed (IsDrawOwed) until the next repaint. 0 for an empty
  // text, else 1.
  int LayoutText(std::string_view markup);
  // While drawing is held, every operation lays the text out as always and
  // each repaint does all but drawing: the text and selection canvases keep
  // their last picture and the repaint is owed. Releasing the last hold
  // draws once (Repaint) when a repaint is owed. Holds nest.
  void HoldDrawing() { ++drawHolds_; }
  void ReleaseDrawing();
  bool IsDrawingHeld() const { return drawHolds_ > 0; }
  bool IsDrawOwed() const { return drawOwed_; }

  // ---- non-virtual operations ----
  void SetViewFlags(uint32_t flags);
  uint32_t GetViewFlags() const { return flags_; }
  void SetSelectable(int on);
  void EnableLinks(int on);
  void SetTextOffset(int x, int y);
  void SetTextColour(uint32_t colour);
  void SetFontSize(int n);
  void SetMaxFontSize(int n) { maxFontSize_ = n; }
  // Spacing = -|n| pixels between lines.
  void SetLineSpacing(int n);
  void SetCaretColour(uint32_t colour);
  CanvasObject* GetCanvas() const { return textCanvas_; }
  ScrollBar* GetVScrollBar() const { return vBar_; }
  ScrollBar* GetHScrollBar() const { return hBar_; }
  void ScrollTo(double position);
  void ScrollToTop();
  void ScrollToEnd();
  void ScrollUpStep();
  void ScrollDownStep();
  void SelectAll();
  void Copy();
  void PasteFromClipboard();
  void Relayout();
  TextNode* NodeAt(int px, int py) const;
  TextNode* NodeAtOrBelow(int py) const;
  TextNode* NodeByIndex(int index) const;
  TextNode* LastNode() const { return last_; }
  void ClearSelection();
  void MoveCaretLeft();
  void MoveCaretRight();
  void MoveCaretUp();
  void MoveCaretDown();
  void ResizeObjects();
  void UpdateClip();
  // Enters first -> the Hyperlink's id in the link map.
  void RegisterLink(TextNode* first, int32_t hyperlinkId);

  // Hit tests (content coordinates). The insertion point for a click; the
  // selection end; the hyperlink object of a linked node.
  TextNode* CaretNodeAt(int px, int py) const;
  TextNode* CaretNodeAtOrAfter(int px, int py) const;
  Hyperlink* FindLinkObject(const TextNode* node) const;
  // Whether node is one of this view's nodes.
  bool OwnsNode(const TextNode* node) const;
  // The text that Copy puts on the clipboard ("" when it refuses).
  std::string CollectCopyText() const;
  // The bytes of a node as copied (characters, "\n", an object's alt text).
  std::string NodeText(const TextNode* node) const;
  // The text rectangle in window coordinates.
  IntRect GetTextRect() const;

  // State read by subclasses and tests.
  TextNode* GetHead() const { return head_; }
  TextNode* GetCaretNode() const { return caretNode_; }
  TextNode* GetSelectionStart() const { return selStart_; }
  TextNode* GetSelectionEnd() const { return selEnd_; }
  bool HasSelection() const { return selStart_ != nullptr; }
  bool IsDragging() const { return dragging_; }
  bool IsCaretShown() const { return caretShown_; }
  // The keyboard's modifier state, or a Ctrl key-down that reached the view
  // without its key-up (synthetic key events carry no modifier state).
  bool IsCtrlHeld() const;
  int GetLineCount() const { return lineCount_; }
  int GetMaxLines() const { return maxLines_; }
  int GetScrollX() const { return scrollX_; }
  int GetScrollY() const { return scrollY_; }
  int GetOrigin() const { return origin_; }
  int GetContentWidth() const { return contentWidth_; }
  int GetContentHeight() const { return contentHeight_; }
  int GetFontSize() const { return style_.fontSize; }
  double GetLineSpacing() const { return lineSpacing_; }
  const RichTextStyle& GetStyle() const { return style_; }
  int32_t GetHoveredLinkId() const { return hoveredLinkId_; }
  int GetFaceCount() const { return faceCount_; }
  const char* GetFace(int index) const;
  CanvasObject* GetBackgroundCanvas() const { return background_; }
  CanvasObject* GetSelectionCanvas() const { return selection_; }
  CanvasObject* GetCaretCanvas() const { return caret_; }
  const std::map<const TextNode*, int32_t>& GetLinkMap() const { return links_; }

  // The clipboard every view uses; set by tests.
  static void SetClipboard(RichTextClipboard clipboard);
  static const RichTextClipboard& Clipboard();

 protected:
  // ---- building nodes ----
  // Adds the character at text[0] to the pending list; returns the bytes
  // taken (1 or 2; a lead byte with nothing after it takes 1).
  int AddChar(std::string_view text);
  // Adds every character of text in the current style.
  void AddChars(std::string_view text);
  TextNode* MakeObjectNode(GameObject* obj, uint32_t extraFlags);
  // A looping animation of picture at its frames' size, alt text altText,
  // whose object is made when a repaint shows its node and destroyed when
  // one no longer does: a long pane keeps objects only for what is on
  // screen. Null when the picture is missing.
  TextNode* MakeAnimationOnShow(const std::string& picture, const std::string& altText);
  // The most inline objects (pictures, animations, buttons) one line of
  // markup makes: the object tags past them are shown as text.
  static constexpr int kMaxLineObjects = 16;
  // Whether the line being read may make one more inline object.
  bool LineHasRoomForObject() const { return lineObjects_ < kMaxLineObjects; }
  TextNode* NewNode();
  void AppendPending(TextNode* node);
  void LayoutPending();
  const char* FindOrAddFace(const char* name);
  // Applies a hyperlink key: the shown text in link style (or plain).
  void AddHyperlink(const std::string& url, const std::string& shown, const std::string& hoverImage);

  // ---- list surgery ----
  // Destroys every node's object and every hyperlink; empties the link map.
  void DestroyOwnedObjects();
  // Cuts the list before node; the layout cursor moves to where it stood.
  void CutAt(TextNode* node);
  // Deletes [selection start, selection end) and forgets the selection.
  void DeleteSelection();
  // Frees the parsed nodes not yet laid out.
  void DropPending();
  // Appends the chain from node again, laying it out from the cursor.
  void Relink(TextNode* node);
  void RecountLines();
  // False when no line could be dropped.
  bool RemoveFirstLine();
  // Scroll position back inside the content.
  void ClampScroll();
  // The node before node in the list (null for the head or a stranger).
  TextNode* NodeBefore(const TextNode* node) const;
  // The first visible node from node on (node itself when visible).
  static TextNode* Visible(TextNode* node);
  // The last visible node of the list (null when none is visible).
  TextNode* LastShown() const;
  int LineAdvance(int lineHeight) const;
  // The gap below a line of that height (h x s, or -s).
  int LineGap(int lineHeight) const;
  // The height of the line that node is on.
  int LineHeightOf(const TextNode* node) const;

  // The text height that auto height gives the text area (0: none).
  int AutoTextHeight() const;
  // The area SetSize takes: the text area plus a shown scroll bar.
  int FullAreaWidth() const;
  int FullAreaHeight() const;
  // The node takes the object's (integer) size.
  void TakeObjectSize(TextNode* node, GameObject* obj);

  // ---- drawing ----
  // The next repaint renders every glyph again.
  void InvalidateCache();
  // Gives the text and selection canvases and the pixel cache the text
  // area's size (cleared) when SetSize has changed it since.
  void SizeCanvases();
  // Places the shown scroll bar beside the text area.
  void PlaceScrollBar();
  // Shows or hides the bar (drawing held: at the drawing).
  void ShowScrollBar(ScrollBar* bar, bool shown);
  void DrawNode(TextNode* node, bool useCache);
  void PaintHighlight();
  void PlaceObject(TextNode* node);
  void HidePlacedObjects();
  // The object of a TN_ON_SHOW node, made now when it has none.
  GameObject* MakeOnShowObject(TextNode* node);
  // After a repaint: the TN_ON_SHOW objects it did not place are destroyed.
  void DropUnshownObjects();
  // Destroys a TN_ON_SHOW node's object, if it has one.
  void DropOnShowObject(TextNode* node);
  InlineObject* ObjectOf(const TextNode* node) const;
  // Text of the 0x100 run around node.
  std::string TextLinkAt(const TextNode* node) const;
  void OpenTextLinkAt(TextNode* node);
  void RegisterInputHandlers();
  // Notes Ctrl going down and up (virtual key 0x11). Subclasses that take
  // EV_KEY_DOWN or EV_KEY_UP themselves call it first.
  void TrackKeys(const EventRecord& record);
  // Whether a lies before b in the list (null is after every node).
  bool ComesBefore(const TextNode* a, const TextNode* b) const;
  // Paints the highlight of [selection start, selection end).
  void DrawSelection();
  // The last visible node on the line that lineStart begins.
  TextNode* LastOfLine(TextNode* lineStart) const;
  void MoveCaretVertically(bool up);
  // CaretNodeAt, or with stopAtLineEnd CaretNodeAtOrAfter.
  TextNode* CaretSearch(int px, int py, bool stopAtLineEnd) const;
  // The hovered hyperlink gets OnMouseLeave and is forgotten.
  void LeaveHoveredLink(int x, int y);
  // Forgets where NodeAtOrBelow resumes its walk. Called whenever nodes
  // leave the list, are placed again or change visibility or size;
  // subclasses that edit the list or node geometry directly call it too.
  void ResetNodeSearch() const;
  // Registers trigger on obj for this view, replacing any earlier handler of
  // that trigger, so that registering twice leaves one.
  void SetViewHandler(GameObject* obj, int32_t trigger);

  // ---- state ----
  uint32_t flags_ = RTF_DEFAULT;
  int extra_ = 0;
  int maxLines_ = 1000;
  int lineCount_ = 0;
  int nodeCount_ = 0;
  int maxFontSize_ = 1000;
  double lineSpacing_ = 0.2;  // >= 0: fraction of the line height; < 0: -gap pixels
  int charSpacing_ = 0;
  int totalWidth_ = 0, totalHeight_ = 0;
  int textWidth_ = 0, textHeight_ = 0;
  int textOffsetX_ = 0, textOffsetY_ = 0;
  int origin_ = 0;
  int scrollX_ = 0, scrollY_ = 0;
  int contentHeight_ = 0, contentWidth_ = 0;
  int cacheRow_ = 0xf000000;
  // The last node the last repaint visited, as (x, lineTop): glyphs up to
  // it in list order may come from the cache.
  IntPoint cacheLimit_{};
  int cacheScrollX_ = 0;
  int cursorX_ = 0, cursorY_ = 0;
  int lastLineHeight_ = 0;

  TextNode* head_ = nullptr;
  TextNode* last_ = nullptr;  // last laid-out node
  TextNode* pendingHead_ = nullptr;
  TextNode* pendingTail_ = nullptr;
  int pendingCount_ = 0;
  std::string_view parseText_;
  size_t parsePos_ = 0;
  int lineObjects_ = 0;  // inline objects made in the line being read

  TextNode* caretNode_ = nullptr;  // the caret stands before it; null: at the end
  TextNode* selStart_ = nullptr;
  TextNode* selEnd_ = nullptr;
  IntPoint anchor_{};    // content coordinates
  IntPoint endPoint_{};  // content coordinates
  bool dragging_ = false;
  bool caretShown_ = false;
  bool ctrlHeld_ = false;
  int32_t hoveredLinkId_ = 0;

  RichTextStyle style_;
  char faces_[kMaxFaces][kFaceLength + 1] = {};
  int faceCount_ = 0;
  std::string backgroundImage_;
  uint32_t backgroundColour_ = 0xffffff;
  uint32_t caretColour_ = 0x010101;
  int lastDrawnFontSize_ = 12;
  bool repaintPending_ = false;
  int drawHolds_ = 0;
  bool drawOwed_ = false;  // a repaint came while drawing was held
  bool canvasesSized_ = false;  // the canvases have the text area's size
  bool barPlaced_ = true;       // the scroll bar object follows the text area
  bool barShowOwed_ = false;    // the bar was shown or hidden while drawing was held
  uint32_t lastRepaintTime_ = 0;
  std::vector<uint32_t> cache_;  // text area pixels as last painted
  std::vector<int32_t> placed_;  // inline objects on the text canvas
  // What a TN_ON_SHOW node's object is made from.
  struct OnShowAnimation {
    std::string picture;
    std::string altText;
  };
  std::unordered_map<const TextNode*, OnShowAnimation> onShow_;
  std::vector<TextNode*> shownOnShow_;  // TN_ON_SHOW nodes whose object exists
  std::map<const TextNode*, int32_t> links_;  // first node -> Hyperlink id

  CanvasObject* background_ = nullptr;
  CanvasObject* textCanvas_ = nullptr;
  CanvasObject* selection_ = nullptr;
  CanvasObject* caret_ = nullptr;
  ScrollBar* vBar_ = nullptr;
  ScrollBar* hBar_ = nullptr;
  bool vBarShown_ = false;
  bool hBarShown_ = false;
  int64_t caretBlink_ = 0;
  bool updatingBars_ = false;
  // Set while the auto-height step of EnsureVisible resizes the text area,
  // so that the resize does not start another one.
  bool autoSizing_ = false;

  // Where NodeAtOrBelow may resume: every visible node before `node` has
  // its bottom at or above `bound`. Two slots serve a view that scrolls back
  // and forth; appending keeps them, anything else resets them.
  struct NodeSearchHint {
    TextNode* node = nullptr;
    int bound = 0;
  };
  mutable NodeSearchHint searchHints_[2];

  MemoryPool pool_{sizeof(TextNode), 1024};
};
