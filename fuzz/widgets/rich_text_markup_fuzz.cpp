// Random markup through a rich-text view: appended in pieces, repainted,
// selected, copied, deleted from, clicked and cleared, with the view's mode
// flags and line limit taken from the input.
//
// The view's drawing is held while an input works on it: every step parses
// and lays the text out exactly as it would when drawn. One input in
// kDrawEvery (chosen by the input's own bytes, so that a saved input does
// the same again) ends the hold for a moment and draws its text once; it
// also composes the one frame of the input when it asks for one. The other
// frame passes build no frame, so that the markup and the layout get the
// time.
//
// Input: a flag byte, a second byte, then texts separated by NUL bytes.
// Second byte: bits 0-2 the line limit, bit 3 (with bit 6) repaints from
// the pixel cache, bit 5 resizes the view, bit 6 draws right after the
// texts and composes a frame; with bit 7 the texts go to an editor
// instead, typed (odd pieces) or pasted (even pieces) with an editing key
// before each, under a length limit of 3 x bits 3-6 (0: none).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bench/widgets/headless_engine.h"
#include "engine/widgets/rich_text_edit.h"
#include "engine/widgets/rich_text_view.h"
#include "platform/open_link.h"

namespace {

// One input in this many draws (drawing costs several times the layout).
constexpr uint32_t kDrawEvery = 16;

struct Engine : headless::Engine {
  // A screen just larger than a view: a drawn frame costs little.
  Engine() : headless::Engine(136, 76) {
    // A picture for the object tags: "z=icon" finds it.
    AddPicture("icon", 12, 0x00ff00);
    // Links are clicked: nothing is ever launched, nothing reaches the
    // desktop clipboard.
    plat::SetLinkLauncher([](const std::string&, const std::vector<std::string>&) { return true; });
    RichTextView::SetClipboard({[](const std::string&) { return true; }, [] { return std::string("<c=255>x"); }});
    Step();
  }
  // One frame pass without composing a frame: the views lay out, scroll
  // and trim; the dirty areas wait for the one drawn frame of an input.
  // (The object module builds no frame while it counts as minimised; the
  // inputs run that way and switch it off for their one drawn frame.)
  void LogicStep() { Step(); }
  void DrawnStep() {
    om->SetMinimised(false);
    Step();
    om->SetMinimised(true);
  }
};

Engine& TheEngine() {
  static Engine* engine = new Engine();
  return *engine;
}

// Whether this input draws: a hash of its bytes.
bool DrawsInput(const uint8_t* data, size_t size) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 16777619u;
  return h % kDrawEvery == 0;
}

bool g_draws = true;  // the current input draws

// Ends the hold on the view's drawing when the input draws: what is owed is
// drawn, at once. Returns whether it did.
bool Draw(RichTextView* view) {
  if (!g_draws) return false;
  view->ReleaseDrawing();
  if (view->IsDrawingHeld() || view->IsDrawOwed()) __builtin_trap();
  return true;
}

// Calls f with each NUL-separated piece of text.
template <typename F>
void ForEachPiece(std::string_view rest, F f) {
  while (!rest.empty()) {
    const size_t end = rest.find('\0');
    // Each piece as its own copy, exactly as long as it is.
    f(std::string(rest.substr(0, end)));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
}

// What an input made goes with it: its objects and links, the caret's
// blinking and the pending repaint are gone after the last passes, so that
// an input frees what it allocates (else every input would be run again to
// look for a leak).
void EndInput(Engine& e, RichTextView* view) {
  view->Clear();
  view->HideCaret();
  view->Hide();
  // A delay started before a pass ends at the pass after it.
  e.LogicStep();
  e.LogicStep();
}

void Deliver(RichTextEdit* editor, int32_t event, const InputData& in) {
  editor->OnEvent(MakeEvent(editor->GetId(), event, 0, reinterpret_cast<intptr_t>(&in)));
}

// An editor whose history can be forgotten: each input starts without one,
// and what an input submits does not pile up over the run.
struct Editor : RichTextEdit {
  void ForgetHistory() {
    history_ = {};
    historyIndex_ = 0;
  }
};

// Views and editors are made once per kind of creation (the flags that
// decide their parts) and kept for the run: making one (its canvases, its
// scroll bars) costs many times what the markup does. Each input sets its
// other flags and starts from an empty one, its drawing held.
constexpr uint32_t kPartFlags = RTF_SCROLL_BARS | RTF_SELECTABLE | RTF_SINGLE_LINE | RTF_CARET;

template <typename T, typename MakeFn>
T* Kept(uint32_t flags, MakeFn make) {
  static std::map<uint32_t, T*> made;
  T*& w = made[flags & kPartFlags];
  if (!w) {
    w = new T();
    if (!TheEngine().scene->AddObject(w) && !w->IsAttached()) {
      delete w;
      w = nullptr;
      return nullptr;
    }
    make(w);
    w->SetPosition(68, 38);
  }
  if (!w->IsDrawingHeld()) w->HoldDrawing();
  if (w->GetViewFlags() != flags) w->SetViewFlags(flags);
  w->Clear();
  w->Show();
  return w;
}

Editor* EditorFor(uint32_t flags) {
  // The editor's own flags, as its Create gives them.
  flags |= RTF_REPAINT_AT_ONCE | RTF_CARET | RTF_SELECTABLE | RTF_KEEP_END_VISIBLE;
  return Kept<Editor>(flags, [&](Editor* editor) {
    editor->Create(120, (flags & RTF_SINGLE_LINE) ? 20 : 60, flags);
  });
}

RichTextView* ViewFor(uint32_t flags) {
  RichTextView* view = Kept<RichTextView>(flags, [&](RichTextView* v) { v->Create(120, 60, flags, 0); });
  // Back to the size of every input's start (cleared: no scroll bar shown).
  if (view && (view->GetTextWidth() != 120 || view->GetTextHeight() != 60)) view->SetSize(120, 60);
  return view;
}

void DriveEditor(Engine& e, uint32_t flags, int maxLength, std::string_view rest) {
  Editor* editor = EditorFor((flags & (RTF_SINGLE_LINE | RTF_PASSWORD | RTF_LINKS | RTF_SCROLL_BARS)) | RTF_HISTORY |
                             ((flags & RTF_AUTO_HEIGHT) ? RTF_SUBMIT_ON_CHANGE : 0));
  if (!editor) return;
  editor->SetMaxLength(maxLength);
  editor->Focus();
  if (flags & RTF_REPAINT_AT_ONCE) editor->SetPlaceholder("<c=255>hint", 0x808080);
  static const int kKeys[] = {8, 9, 13, 27, 37, 38, 39, 40, 46, 86, 67, 17};
  int piece = 0;
  ForEachPiece(rest, [&](const std::string& text) {
    InputData key;
    key.keyDown = kKeys[(text.empty() ? 0 : static_cast<unsigned char>(text[0])) % 12];
    Deliver(editor, EV_KEY_DOWN, key);
    if (++piece % 2) {
      for (size_t i = 0; i < text.size(); ++i) {
        InputData in;
        in.chars[0] = text[i];
        if (static_cast<unsigned char>(text[i]) > 0x80 && i + 1 < text.size()) in.chars[1] = text[++i];
        Deliver(editor, EV_CHAR, in);
      }
    } else {
      editor->AppendText(text);
    }
    // Input that does not fit is refused: the limit always holds.
    if (maxLength > 0 && editor->GetTextLength() > maxLength) __builtin_trap();
    if (editor->GetTextLength() != static_cast<int>(editor->GetText().size())) __builtin_trap();
  });
  editor->SelectAll();
  editor->Paste();
  editor->Submit();
  e.LogicStep();
  // The drawing of the input.
  Draw(editor);
  EndInput(e, editor);
  editor->ForgetHistory();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The engine is made, and the font library warmed up by one drawn run,
// before the first input: what they keep for the process is not a leak of
// an input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TheEngine().om->SetMinimised(true);
  const char warmUp[] = "\x17\x03<z=icon> <c=255,e=b>ab\xB0\xA1<url=http://a/>\r\nc";
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(warmUp), sizeof warmUp - 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool warmedUp = false;
  g_draws = !warmedUp || DrawsInput(data, size);
  warmedUp = true;
  if (size < 2) return 0;
  Engine& e = TheEngine();
  const uint8_t mode = data[0];
  uint32_t flags = RTF_KEEP_END_VISIBLE;
  if (mode & 0x01) flags |= RTF_SCROLL_BARS;
  if (mode & 0x02) flags |= RTF_SELECTABLE;
  if (mode & 0x04) flags |= RTF_LINKS;
  if (mode & 0x08) flags |= RTF_SINGLE_LINE;
  if (mode & 0x10) flags |= RTF_CARET | RTF_SELECTABLE;
  if (mode & 0x20) flags |= RTF_PASSWORD;
  if (mode & 0x40) flags |= RTF_REPAINT_AT_ONCE;
  if (mode & 0x80) flags |= RTF_AUTO_HEIGHT;

  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  if (data[1] & 0x80) {
    DriveEditor(e, flags, 3 * ((data[1] >> 3) & 0x0f), rest);
    return 0;
  }

  RichTextView* view = ViewFor(flags);
  if (!view) return 0;
  view->SetMaxLines(1 + data[1] % 8);

  // The pieces are laid out as they come, through the layout step alone
  // and through the whole append by turns.
  int piece = 0;
  ForEachPiece(rest, [&](const std::string& text) {
    if (++piece % 2)
      view->LayoutText(text);
    else
      view->AppendText(text);
  });
  e.LogicStep();
  // The drawing of the input: with bit 6 of the second byte here, with the
  // one composed frame of the input (and with bit 3 a step up repainted
  // from the pixel cache); else once the input has worked on the view.
  const bool drawnEarly = (data[1] & 0x40) != 0;
  if (drawnEarly && Draw(view)) {
    e.DrawnStep();
    if (data[1] & 0x08) {
      view->ScrollUpStep();
      view->Repaint(1);
    }
    view->HoldDrawing();
  }

  // Mouse work over the text rectangle: hover, press (links), drag, double click.
  const IntRect r = view->GetTextRect();
  const int points[][2] = {{r.left + 1, r.top + 1}, {r.left + 30, r.top + 20}, {r.right - 2, r.bottom - 2}};
  for (const auto& p : points) view->OnMouseMove(p[0], p[1]);
  view->OnMouseDown(points[0][0], points[0][1]);
  view->OnDrag(points[2][0], points[2][1] + 40);
  view->OnMouseUp(points[2][0], points[2][1]);
  view->Copy();
  view->OnDoubleClick(points[1][0], points[1][1]);
  view->Copy();
  view->SelectAll();
  view->Copy();
  view->DeleteBackward();
  view->PasteFromClipboard();
  view->ScrollToTop();
  view->ScrollDownStep();
  view->MoveCaretDown();
  view->MoveCaretRight();
  view->DeleteForward();
  view->MoveCaretLeft();
  view->MoveCaretUp();
  view->DeleteBackward();
  const int count = view->GetNodeCount();
  if (count > 0) {
    view->HideNode(count / 2);
    view->DeleteNodeAt(count / 3);
    view->Relayout();
    view->ShowAllNodes();
  }
  // With bit 5, a smaller view lays the text out again.
  if (data[1] & 0x20) view->SetSize(80, 40);
  if (!drawnEarly && Draw(view)) view->HoldDrawing();
  // Cleared, the view takes text again.
  view->Clear();
  view->AppendText("<c=255>end");
  EndInput(e, view);
  return 0;
}
