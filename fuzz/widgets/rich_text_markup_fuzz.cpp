// Random markup through a rich-text view: appended in pieces, repainted,
// selected, copied, deleted from, clicked and cleared, with the view's mode
// flags and line limit taken from the input.
//
// Each input composes at most one frame (the warm-up draws them all once);
// the other frame passes build no frame, so that the markup and the layout
// get the time.
//
// Input: a flag byte, a second byte, then texts separated by NUL bytes.
// Second byte: bits 0-2 the line limit, bit 5 resizes the view, bit 6
// composes a frame; with bit 7 the texts go to an editor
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

void Deliver(RichTextEdit* editor, int32_t event, const InputData& in) {
  editor->OnEvent(MakeEvent(editor->GetId(), event, 0, reinterpret_cast<intptr_t>(&in)));
}

// Views and editors are made once per kind of creation flags and kept for
// the run: making one (its canvases, its scroll bars) costs many times what
// the markup does. Each input starts from an empty one.
RichTextEdit* EditorFor(Engine& e, uint32_t createFlags) {
  static std::map<uint32_t, RichTextEdit*> editors;
  RichTextEdit*& editor = editors[createFlags];
  if (!editor) {
    editor = new RichTextEdit();
    if (!e.scene->AddObject(editor) && !editor->IsAttached()) {
      delete editor;
      editor = nullptr;
      return nullptr;
    }
    editor->Create(120, (createFlags & RTF_SINGLE_LINE) ? 20 : 60, createFlags);
    editor->SetPosition(68, 38);
  }
  editor->Clear();
  editor->Show();
  return editor;
}

RichTextView* ViewFor(Engine& e, uint32_t createFlags) {
  static std::map<uint32_t, RichTextView*> views;
  RichTextView*& view = views[createFlags];
  if (!view) {
    view = new RichTextView();
    if (!e.scene->AddObject(view) && !view->IsAttached()) {
      delete view;
      view = nullptr;
      return nullptr;
    }
    view->Create(120, 60, createFlags, 0);
    view->SetPosition(68, 38);
  }
  if (view->GetWidth() != 120 || view->GetHeight() != 60) view->SetSize(120, 60);
  view->Clear();
  view->Show();
  return view;
}

void DriveEditor(Engine& e, uint32_t flags, int maxLength, std::string_view rest) {
  RichTextEdit* editor =
      EditorFor(e, (flags & (RTF_SINGLE_LINE | RTF_PASSWORD | RTF_LINKS | RTF_SCROLL_BARS)) | RTF_HISTORY |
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
  editor->Hide();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The engine is made, and the font library warmed up by one run, before the
// first input: what they keep for the process is not a leak of an input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TheEngine().om->SetMinimised(true);
  const char warmUp[] = "\x17\x03<z=icon> <c=255,e=b>ab\xB0\xA1<url=http://a/>\r\nc";
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(warmUp), sizeof warmUp - 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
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

  RichTextView* view = ViewFor(e, flags);
  if (!view) return 0;
  view->SetMaxLines(1 + data[1] % 8);

  // The pieces are laid out as they come; the view draws its canvas once,
  // at the next pass.
  ForEachPiece(rest, [&](const std::string& text) { view->AppendText(text); });
  // With bit 6 of the second byte, the one drawn frame of the input and the
  // immediate repaints.
  if (data[1] & 0x40) {
    e.DrawnStep();
    view->Repaint(1);
    view->Repaint(0);
  } else {
    e.LogicStep();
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
  view->Clear();
  view->AppendText("<c=255>end");
  e.LogicStep();
  view->Hide();
  return 0;
}
