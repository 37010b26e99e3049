#include "engine/widgets/rich_text_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_events.h"
#include "engine/widgets/inline_object.h"
#include "platform/clipboard.h"
#include "tests/engine_core/scene_api_fakes.h"
#include "tests/engine_widgets/widget_test_support.h"

namespace {

using scenetest::SceneFixture;
using widgettest::Fire;

constexpr int kVkBack = 8, kVkReturn = 13, kVkControl = 17, kVkLeft = 37, kVkUp = 38, kVkDown = 40,
              kVkV = 86;
constexpr int32_t kSubmitMessage = 80000777;

// Takes the submitted texts; it owns them and frees them as receivers must.
struct SubmitReceiver : objtest::Probe {
  int OnEvent(const EventRecord& r) override {
    if (r.messageId == kSubmitMessage) {
      texts.push_back(reinterpret_cast<const char*>(r.param1));
      senders.push_back(r.param2);
      FreeEventBlock(r.param1);
    }
    return 1;
  }
  std::vector<std::string> texts;
  std::vector<intptr_t> senders;
};

struct CountingEdit : RichTextEdit {
  void OnMaxLength() override { ++limitHits; }
  int limitHits = 0;
};

class RichTextEditTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    receiver = new SubmitReceiver();
    om->AddObject(receiver, nullptr);
    RichTextView::SetClipboard({});
  }
  CountingEdit* Make(uint32_t flags = RTF_SINGLE_LINE, int height = 20) {
    auto* e = new CountingEdit();
    scene->AddObject(e);
    e->Create(300, height, flags);
    e->SetPosition(400, 300);
    e->Focus();
    return e;
  }
  // Every byte (or GBK pair) as its own character event.
  void Type(RichTextEdit* e, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      InputData in;
      in.chars[0] = text[i];
      if (static_cast<unsigned char>(text[i]) > 0x80 && i + 1 < text.size()) in.chars[1] = text[++i];
      Fire(e, EV_CHAR, in);
    }
  }
  void Key(RichTextEdit* e, int vk) {
    InputData in;
    in.keyDown = vk;
    Fire(e, EV_KEY_DOWN, in);
  }
  void CtrlKey(RichTextEdit* e, int vk) {
    Key(e, kVkControl);
    Key(e, vk);
    InputData up;
    up.keyUp = kVkControl;
    Fire(e, EV_KEY_UP, up);
  }
  SubmitReceiver* receiver = nullptr;
};

TEST_F(RichTextEditTest, TypedCharactersShowAsTyped) {
  struct Case {
    std::string typed, text;
  };
  const Case cases[] = {
      {"abc", "abc"},
      // Markup characters typed one at a time are never markup.
      {"<c=255>#r##<>", "<c=255>#r##<>"},
      // "麻将" in GBK.
      {"a\xC2\xE9\xBD\xAB", "a\xC2\xE9\xBD\xAB"},
      // Control characters (Ctrl combinations, Tab, Enter as characters)
      // insert nothing.
      {"a\x01\x09\x0d\x16" "b", "ab"},
  };
  for (const Case& c : cases) {
    RichTextEdit* e = Make();
    Type(e, c.typed);
    EXPECT_EQ(e->GetText(), c.text) << c.typed;
    EXPECT_EQ(e->GetTextLength(), static_cast<int>(c.text.size())) << c.typed;
  }
}

TEST_F(RichTextEditTest, EditsAtTheCaret) {
  RichTextEdit* e = Make();
  Key(e, kVkBack);  // at the start with nothing selected: nothing
  EXPECT_EQ(e->GetText(), "");
  Type(e, "ac");
  Key(e, kVkLeft);
  Type(e, "b");
  EXPECT_EQ(e->GetText(), "abc");
  Key(e, kVkBack);
  EXPECT_EQ(e->GetText(), "ac");
}

TEST_F(RichTextEditTest, GlyphsAreTwoPixelsSmallerThanTheField) {
  RichTextEdit* e = Make(RTF_SINGLE_LINE, 20);
  Type(e, "a");
  EXPECT_EQ(e->GetFontSize(), 18);
  ASSERT_NE(e->GetHead(), nullptr);
  EXPECT_EQ(e->GetHead()->height, 18);
}

TEST_F(RichTextEditTest, HistoryRecallWrapsAndSelects) {
  RichTextEdit* e = Make(RTF_SINGLE_LINE | RTF_HISTORY);
  e->SetSubmitEvent(receiver->GetId(), kSubmitMessage, 0);
  Type(e, "first");
  Key(e, kVkReturn);
  e->Clear();
  Type(e, "second");
  Key(e, kVkReturn);
  EXPECT_EQ(receiver->texts, (std::vector<std::string>{"first", "second"}));
  const struct {
    int key;
    const char* text;
  } steps[] = {{kVkUp, "first"}, {kVkUp, "second"}, {kVkDown, "first"}};
  for (const auto& s : steps) {
    Key(e, s.key);
    EXPECT_EQ(e->GetText(), s.text);
    EXPECT_TRUE(e->HasSelection());
  }
  // Typing replaces the recalled line.
  Type(e, "x");
  EXPECT_EQ(e->GetText(), "x");
}

TEST_F(RichTextEditTest, UpWithoutHistoryMovesTheCaret) {
  RichTextEdit* e = Make(RTF_SINGLE_LINE | RTF_HISTORY);
  Type(e, "ab");
  Key(e, kVkUp);
  EXPECT_EQ(e->GetText(), "ab");
  EXPECT_FALSE(e->HasSelection());
}

TEST_F(RichTextEditTest, CtrlVPastesMarkupAtTheCaret) {
  RichTextEdit* e = Make();
  Type(e, "ad");
  Key(e, kVkLeft);
  // Style tags of pasted text apply; object tags stay literal.
  ASSERT_TRUE(plat::SetClipboardText("<c=255>b<z=tiles>c"));
  CtrlKey(e, kVkV);
  EXPECT_EQ(e->GetText(), "ab<z=tiles>cd");
  // Without Ctrl the key is not a paste.
  Key(e, kVkV);
  EXPECT_EQ(e->GetText(), "ab<z=tiles>cd");
}

TEST_F(RichTextEditTest, CtrlCCopiesTheSelection) {
  RichTextEdit* e = Make();
  Type(e, "abc");
  e->SelectAll();
  ASSERT_TRUE(plat::SetClipboardText(""));
  CtrlKey(e, 67);
  EXPECT_EQ(plat::GetClipboardText(), "abc");
  EXPECT_EQ(e->GetText(), "abc");  // nothing typed by the combination
}

TEST_F(RichTextEditTest, InlineObjectCountsSixAndReadsAsControl) {
  RichTextEdit* e = Make();
  Type(e, "a");
  auto* obj = new InlineObject();
  e->AddObject(obj);
  ImageInfo info;
  scene->FindImage(info, "tiles", 0);
  obj->SetPicture(info, 0, 0);
  e->AppendObject(obj);
  // "[控件]" in GBK.
  EXPECT_EQ(e->GetText(), "a[\xBF\xD8\xBC\xFE]");
  EXPECT_EQ(e->GetTextLength(), 7);
}

TEST_F(RichTextEditTest, LengthLimitRefusesNewInputAndKeepsTheText) {
  CountingEdit* e = Make();
  e->SetMaxLength(5);
  Type(e, "abcdef");
  EXPECT_EQ(e->GetText(), "abcde");
  EXPECT_EQ(e->limitHits, 1);

  // Pasting in the middle keeps what fits of the paste and every character
  // after the caret.
  e->Clear();
  Type(e, "abcd");
  Key(e, kVkLeft);
  Key(e, kVkLeft);
  ASSERT_TRUE(plat::SetClipboardText("XYZ"));
  CtrlKey(e, kVkV);
  EXPECT_EQ(e->GetText(), "abXcd");
  EXPECT_EQ(e->limitHits, 2);
  Type(e, "Q");
  EXPECT_EQ(e->GetText(), "abXcd");

  // A double-byte character never splits: it does not fit into one byte.
  e->Clear();
  Type(e, "abcd\xC2\xE9");
  EXPECT_EQ(e->GetText(), "abcd");

  // A selection is replaced even when the field is full.
  e->Clear();
  Type(e, "abcde");
  e->SelectAll();
  Type(e, "z");
  EXPECT_EQ(e->GetText(), "z");
}

TEST_F(RichTextEditTest, EnterSubmitsOrBreaksTheLine) {
  // A single-line editor with a target submits and keeps its text.
  RichTextEdit* e = Make();
  e->SetSubmitEvent(receiver->GetId(), kSubmitMessage, 1);
  Type(e, "hi");
  Key(e, kVkReturn);
  ASSERT_EQ(receiver->texts, std::vector<std::string>{"hi"});
  EXPECT_EQ(receiver->senders[0], reinterpret_cast<intptr_t>(e));
  EXPECT_EQ(e->GetText(), "hi");
  EXPECT_FALSE(e->IsVisible());  // hidden after the submit

  // Without a target Enter inserts a line break.
  RichTextEdit* multi = Make(0);
  Type(multi, "a");
  Key(multi, kVkReturn);
  Type(multi, "b");
  EXPECT_EQ(multi->GetText(), "a\nb");
}

TEST_F(RichTextEditTest, SubmitOnEveryChange) {
  RichTextEdit* e = Make(RTF_SINGLE_LINE | RTF_SUBMIT_ON_CHANGE);
  e->SetSubmitEvent(receiver->GetId(), kSubmitMessage, 0);
  Type(e, "ab");
  Key(e, kVkBack);
  EXPECT_EQ(receiver->texts, (std::vector<std::string>{"a", "ab", "a"}));
}

TEST_F(RichTextEditTest, SubmitToAGoneTargetSendsNothing) {
  RichTextEdit* e = Make();
  e->SetSubmitEvent(987654, kSubmitMessage, 0);  // no such object
  Type(e, "hi");
  Key(e, kVkReturn);  // the text is freed by the editor (the leak checker sees it)
  EXPECT_TRUE(receiver->texts.empty());
}

TEST_F(RichTextEditTest, PasswordKeepsTheRealText) {
  RichTextEdit* e = Make();
  e->SetPassword(1);
  Type(e, "pw");
  EXPECT_EQ(e->GetText(), "pw");
  EXPECT_TRUE(e->GetViewFlags() & RTF_PASSWORD);
}

TEST_F(RichTextEditTest, PlaceholderGoesAtTheFirstKey) {
  RichTextEdit* e = Make();
  const uint32_t typedColour = e->GetStyle().colour;
  e->SetPlaceholder("hint", 0x808080);
  EXPECT_TRUE(e->IsPlaceholderShown());
  EXPECT_EQ(e->GetText(), "hint");
  InputData in;
  in.keyDown = 'A';
  in.chars[0] = 'a';
  Fire(e, EV_KEY_DOWN, in);
  Fire(e, EV_CHAR, in);
  EXPECT_FALSE(e->IsPlaceholderShown());
  EXPECT_EQ(e->GetText(), "a");
  ASSERT_NE(e->GetHead(), nullptr);
  EXPECT_EQ(e->GetHead()->colour, typedColour);

  // A click clears the hint; text from an input method arrives without a
  // key-down, and the next key must not take it away.
  e->SetPlaceholder("hint", 0x808080);
  const IntRect r = e->GetTextRect();
  e->OnMouseDown(r.left + 2, r.top + 2);
  EXPECT_EQ(e->GetText(), "");
  Type(e, "\xC2\xE9");
  EXPECT_FALSE(e->IsPlaceholderShown());
  Key(e, kVkLeft);
  EXPECT_EQ(e->GetText(), "\xC2\xE9");
}

TEST_F(RichTextEditTest, DisabledInputIgnoresKeys) {
  RichTextEdit* e = Make();
  e->DisableInput();
  Type(e, "a");
  EXPECT_EQ(e->GetText(), "");
  e->EnableInput();
  e->EnableInput();  // twice: handlers are not doubled
  Type(e, "a");
  EXPECT_EQ(e->GetText(), "a");
}

TEST_F(RichTextEditTest, TabMovesToTheNextEditorWhileItExists) {
  RichTextEdit* first = Make();
  RichTextEdit* second = Make();
  first->SetNextEditor(second);
  first->Focus();
  journal.clear();
  Key(first, 9);
  EXPECT_NE(std::find(journal.begin(), journal.end(), "input.SetFocus " + std::to_string(second->GetId())),
            journal.end());
  // Gone: Tab does nothing (the editor kept its id, not its address).
  scene->DestroyObject(second, 0);
  journal.clear();
  Key(first, 9);
  EXPECT_TRUE(std::none_of(journal.begin(), journal.end(),
                           [](const std::string& l) { return l.rfind("input.SetFocus", 0) == 0; }));
}

TEST_F(RichTextEditTest, CaretFollowsTheEditorWhenItMovesOrComesToTheFront) {
  RichTextEdit* e = Make();
  Type(e, "ab");
  const CanvasObject* caret = e->GetCaretCanvas();
  ASSERT_NE(caret, nullptr);
  const double x = caret->GetX(), y = caret->GetY();
  e->MoveBy(30, -20);
  EXPECT_DOUBLE_EQ(caret->GetX(), x + 30);
  EXPECT_DOUBLE_EQ(caret->GetY(), y - 20);
  // Focus brings the editor to the front; the caret stays above its text.
  RichTextEdit* other = Make();
  e->Focus();
  other->Focus();
  e->Focus();
  EXPECT_GT(caret->GetDepth(), e->GetCanvas()->GetDepth());
  EXPECT_GT(caret->GetDepth(), other->GetBackgroundCanvas()->GetDepth());
}

TEST_F(RichTextEditTest, CaretStaysInsideASingleLineFieldThatScrolled) {
  RichTextEdit* e = Make();
  Type(e, std::string(40, 'a'));  // 360 pixels in a 300-pixel field
  const IntRect r = e->GetTextRect();
  for (int key : {kVkLeft, 39}) {
    Key(e, key);
    const double x = e->GetCaretCanvas()->GetX();
    EXPECT_GE(x, r.left) << key;
    EXPECT_LT(x, r.right) << key;
  }
  EXPECT_EQ(e->GetCaretNode(), nullptr);  // at the end again
}

TEST_F(RichTextEditTest, RandomEditingNeverPassesTheLengthLimit) {
  std::mt19937 random(7);
  const char* texts[] = {"ab", "\xC4\xE3", "<c=255>x", "#r", "<", "\xB0"};
  for (uint32_t flags : {RTF_SINGLE_LINE | RTF_HISTORY, 0u, RTF_SINGLE_LINE | RTF_SUBMIT_ON_CHANGE | RTF_PASSWORD}) {
    CountingEdit* e = Make(flags, 40);
    e->SetSubmitEvent(receiver->GetId(), kSubmitMessage, 0);
    e->SetMaxLength(12);
    const IntRect r = e->GetTextRect();
    for (int round = 0; round < 600; ++round) {
      const int px = r.left + static_cast<int>(random() % 320), py = r.top + static_cast<int>(random() % 60);
      switch (random() % 9) {
        case 0: Type(e, texts[random() % std::size(texts)]); break;
        case 1: Key(e, kVkBack); break;
        case 2: Key(e, 46); break;
        case 3: Key(e, kVkLeft + static_cast<int>(random() % 4)); break;
        case 4: Key(e, kVkReturn); break;
        case 5:
          ASSERT_TRUE(plat::SetClipboardText(std::string(random() % 20, 'q') + "\xC4\xE3"));
          CtrlKey(e, kVkV);
          break;
        case 6: e->SelectAll(); break;
        case 7:
          e->OnMouseDown(px, py);
          e->OnDrag(px + 20, py + 10);
          e->OnMouseUp(0, 0);
          break;
        default: e->OnDoubleClick(px, r.top + 5); break;
      }
      ASSERT_LE(e->GetTextLength(), 12) << flags << " " << round;
      ASSERT_TRUE(!e->GetCaretNode() || e->OwnsNode(e->GetCaretNode())) << round;
    }
  }
}

}  // namespace
