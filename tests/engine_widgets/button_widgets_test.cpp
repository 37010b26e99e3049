// Buttons, drawn buttons and toggles, made the three-step way in a scene with
// fake modules, with an input state the test controls and input events
// injected through the handlers of a widget's body as the input module
// delivers them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine_events.h"
#include "tests/engine_core/object_test_support.h"
#include "tests/engine_core/scene_api_fakes.h"
#include "tests/engine_widgets/widget_test_support.h"


// Widgets that poll the input module read `state`, which a test sets directly. It is separate from
// the record that Fire sends along with an event, so a test can make the two disagree.
class ControlledInput : public scenetest::FakeInput {
 public:
  using FakeInput::FakeInput;
  void GetInputData(InputData& out) const override { out = state; }
  InputData state;
};

class WidgetFixture : public scenetest::SceneFixture {
 protected:
  void SetUp() override {
    // The fake input is swapped before the base SetUp runs, so whatever that call does with
    // `input` already uses the controlled one. `controlled` and `input` point at the same object;
    // the first is kept to reach `state`.
    delete input;
    controlled = new ControlledInput(&journal);
    input = controlled;
    SceneFixture::SetUp();
    paint->images["btn"] = &frames;
    owner = new objtest::Probe(&heard);
    scene->AddObject(owner);
    Step();
    // Both logs are emptied after the first step, so what setup itself caused does not count in a
    // test's expectations.
    heard.clear();
    journal.clear();
  }

  ImageInfo FrameSet() {
    ImageInfo info;
    scene->FindImage(info, "btn", 0);
    return info;
  }

  // Delivers `eventId` as the body's handlers forward it, with the given
  // mouse position and virtual key in the input record.
  void Fire(GameObject* body, int32_t eventId, int x = 100, int y = 100, int key = 0) {
    // The default point (100, 100) is the centre of the bodies that ButtonTest and PushButtonTest
    // place there, so a call without coordinates lands on the body. Fields other than x, y and
    // keyDown keep their defaults.
    InputData data;
    data.x = x;
    data.y = y;
    data.keyDown = key;
    widgettest::Fire(body, eventId, data, scene);
  }

  // Event ids the owner heard, in order.
  std::vector<int32_t> OwnerHeard() const {
    // `heard` is one log shared by the probes of a test, hence the filter on target. It grows
    // until a test clears it, so the result covers the time since the last clear.
    std::vector<int32_t> ids;
    for (const objtest::Heard& h : heard)
      if (h.target == owner->GetId() && h.kind == "event") ids.push_back(h.message);
    return ids;
  }

  // Sound names played through the music module, in order.
  std::vector<std::string> Played() const {
    // rfind with position 0 matches at the start of the line alone. The line "music.PlayByName
    // SndHitButton 1 none" yields "SndHitButton 1 none", so the arguments after the name are
    // compared too.
    std::vector<std::string> names;
    const std::string prefix = "music.PlayByName ";
    for (const std::string& line : journal)
      if (line.rfind(prefix, 0) == 0) names.push_back(line.substr(prefix.size()));
    return names;
  }

  ControlledInput* controlled = nullptr;
  // Four frames of 20 x 10. The button tests expect 0 for normal, 1 for hover, 2 for pressed or
  // checked and 3 for disabled; the toggle tests use 0 for off and 1 for on.
  objtest::TestImage frames{20, 10, 4};
  objtest::Probe* owner = nullptr;
};


#include "engine/widgets/button.h"

constexpr int32_t kClickId = 80000001;
constexpr int32_t kOnId = 80000002;
constexpr int32_t kOffId = 80000003;

class ButtonTest : public WidgetFixture {
 protected:
  // Passing 0 as clickId gives a record that has a target but no message, which must not be sent.
  // The record is a local that ends with this call, while the clicks come later.
  Button* Make(uint32_t flags, int32_t clickId = kClickId) {
    auto* b = new Button();
    scene->AddObject(b);
    EventRecord click = MakeEvent(owner->GetId(), clickId);
    b->Create(FrameSet(), &click, flags, 0);
    b->SetPosition(100, 100);  // body 20 x 10 around (100, 100)
    b->SetSound(Button::kSoundHover, "SndTouchButton");
    b->SetSound(Button::kSoundPress, "SndHitButton");
    return b;
  }
};

// One injected input event and the frame the button shows after it.
struct InputStep {
  int32_t event;
  int x, y, key;
  int frame;
};

// One row of the state table. `clicks` is the number of click records the owner must hear over the
// whole row, and `sounds` is the complete list played, in order.
struct ButtonCase {
  const char* name;
  uint32_t flags;
  int32_t clickId;
  int checked;
  std::vector<InputStep> steps;
  int clicks;
  std::vector<std::string> sounds;
};

// The body spans about 90 to 110 across and 95 to 105 down, so (100, 100) is inside it and (300,
// 300) is well outside.
constexpr int kIn = 100, kOut = 300;
const std::string kHover = "SndTouchButton 1 none", kPress = "SndHitButton 1 none";

// Plays each row's events on a new button and checks the frame after every event, then the clicks
// and sounds of the row as a whole. In the fire-on-press row both a press and a click arrive but
// the owner hears one record, so the two must not both send.
TEST_F(ButtonTest, StateTable) {
  const std::vector<ButtonCase> cases = {
      {"enter press click leave", 0, kClickId, 0,
       {{EV_MOUSE_ENTER, kIn, kIn, 0, 1},
        {EV_LBUTTON_DOWN, kIn, kIn, 0, 2},
        {EV_CLICK, kIn, kIn, 0, 1},
        {EV_MOUSE_LEAVE, kOut, kOut, 0, 0}},
       1, {kHover, kPress}},
      {"release off the body stays pressed", 0, kClickId, 0,
       {{EV_MOUSE_ENTER, kIn, kIn, 0, 1}, {EV_LBUTTON_DOWN, kIn, kIn, 0, 2}, {EV_CLICK, kOut, kOut, 0, 2}},
       0, {kHover, kPress}},
      {"fire on press", Button::kFireOnPress, kClickId, 0,
       {{EV_LBUTTON_DOWN, kIn, kIn, 0, 2}, {EV_CLICK, kIn, kIn, 0, 1}},
       1, {kPress}},
      {"click record without message id", 0, 0, 0,
       {{EV_MOUSE_ENTER, kIn, kIn, 0, 1}, {EV_LBUTTON_DOWN, kIn, kIn, 0, 2}, {EV_CLICK, kIn, kIn, 0, 1}},
       0, {kHover, kPress}},
      {"checked ignores enter and leave", 0, kClickId, 1,
       {{EV_MOUSE_ENTER, kIn, kIn, 0, 2},
        {EV_MOUSE_LEAVE, kOut, kOut, 0, 2},
        {EV_LBUTTON_DOWN, kIn, kIn, 0, 2},
        {EV_CLICK, kIn, kIn, 0, 1}},
       1, {kPress}},
  };
  for (const ButtonCase& c : cases) {
    SCOPED_TRACE(c.name);
    heard.clear();
    // Buttons of earlier rows stay in the scene on the same spot. They do not disturb the row,
    // because Fire names the body it delivers to.
    Button* b = Make(c.flags, c.clickId);
    if (c.checked) b->SetChecked(1);
    // Cleared after SetChecked, so a sound from preparing the button would not count as one of the
    // row's.
    journal.clear();
    for (const InputStep& s : c.steps) {
      Fire(b->GetSprite(), s.event, s.x, s.y, s.key);
      EXPECT_EQ(b->GetFrame(), s.frame) << EngineEventName(s.event);
    }
    // The parentheses build c.clicks copies of kClickId: 1 gives one id and 0 gives an empty list.
    // Braces would instead list the two numbers themselves.
    EXPECT_EQ(OwnerHeard(), std::vector<int32_t>(c.clicks, kClickId));
    EXPECT_EQ(Played(), c.sounds);
  }
}

// Enter acts as a full click on a default button: it sends the record and leaves the hover frame.
// With kFireOnPress added the frame still becomes 1 but nothing is sent, since there the record
// goes with the mouse press.
TEST_F(ButtonTest, EnterKeyOnDefaultButton) {
  struct KeyCase {
    const char* name;
    uint32_t flags;
    int enabled, key, clicks, frame;
  };
  const KeyCase cases[] = {
      {"enter fires", Button::kDefault, 1, 13, 1, 1},
      {"other keys never fire", Button::kDefault, 1, 32, 0, 0},
      {"disabled does nothing", Button::kDefault, 0, 13, 0, 3},
      {"click moved to the press", Button::kDefault | Button::kFireOnPress, 1, 13, 0, 1},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    heard.clear();
    Button* b = Make(c.flags);
    EXPECT_TRUE(b->IsFocusable());
    if (!c.enabled) b->SetEnabled(0);
    // Key events go to the button object itself, while mouse events go to its sprite.
    Fire(b, EV_KEY_DOWN, kIn, kIn, c.key);
    EXPECT_EQ(OwnerHeard(), std::vector<int32_t>(c.clicks, kClickId));
    EXPECT_EQ(b->GetFrame(), c.frame);
  }
}

TEST_F(ButtonTest, DisabledButtonIgnoresInputAndEnablingFollowsTheMouse) {
  Button* b = Make(0);
  b->SetEnabled(0);
  EXPECT_EQ(b->GetFrame(), 3);
  for (int32_t ev : {EV_MOUSE_ENTER, EV_LBUTTON_DOWN, EV_CLICK, EV_MOUSE_LEAVE}) Fire(b->GetSprite(), ev);
  EXPECT_EQ(b->GetFrame(), 3);
  EXPECT_TRUE(OwnerHeard().empty());
  EXPECT_TRUE(Played().empty());

  // SetEnabled(1) picks the frame from the polled input, not from earlier events: the sprite's id
  // in `hover` gives frame 1, and 0 gives frame 0. The button is disabled again in between so that
  // the second enabling starts from frame 3.
  controlled->state.hover = b->GetSprite()->GetId();
  b->SetEnabled(1);
  EXPECT_EQ(b->GetFrame(), 1);
  b->SetEnabled(0);
  controlled->state.hover = 0;
  b->SetEnabled(1);
  EXPECT_EQ(b->GetFrame(), 0);
}

TEST_F(ButtonTest, CheckBoxUncheckShowsHoverOnlyUnderTheMouse) {
  Button* b = Make(0);
  b->SetChecked(1);
  EXPECT_EQ(b->IsChecked(), 1);
  EXPECT_EQ(b->GetFrame(), 2);
  // Unchecking looks at the polled mouse position; `hover` is left at its default here. At (100,
  // 100) the button shows frame 1. Moving x alone to 300 is enough to give frame 0.
  controlled->state.x = kIn;
  controlled->state.y = kIn;
  b->SetChecked(0);
  EXPECT_EQ(b->IsChecked(), 0);
  EXPECT_EQ(b->GetFrame(), 1);
  b->SetChecked(1);
  controlled->state.x = kOut;
  b->SetChecked(0);
  EXPECT_EQ(b->GetFrame(), 0);
}

// A click record needs both parts: (owner, 0) and (0, kClickId) are silent, and the complete one
// is heard. No Step is needed before the last check, because the click is sent directly rather
// than posted.
TEST_F(ButtonTest, FireClickSkipsEmptyRecords) {
  Button* b = Make(0, 0);
  b->FireClick();
  b->SetClickEvent(MakeEvent(0, kClickId));
  b->FireClick();
  EXPECT_TRUE(OwnerHeard().empty());
  b->SetClickEvent(MakeEvent(owner->GetId(), kClickId));
  b->FireClick();
  EXPECT_EQ(OwnerHeard(), std::vector<int32_t>{kClickId});
}

TEST_F(ButtonTest, ClickAndKeyWithoutInputRecordAreIgnored) {
  // kDefault is set so that the key event is refused for its missing input record and not because
  // the button ignores keys. Without that record there is no position or key code to test.
  Button* b = Make(Button::kDefault);
  b->SendEvent(MakeEvent(b->GetId(), EV_CLICK));
  b->SendEvent(MakeEvent(b->GetId(), EV_KEY_DOWN));
  EXPECT_TRUE(OwnerHeard().empty());
  EXPECT_EQ(b->GetFrame(), 0);
}

TEST_F(ButtonTest, HandCursorGoesToTheCursorObject) {
  auto* cursor = new objtest::Probe(&heard);
  scene->AddObject(cursor);
  cursor->SetName(kCursorObjectName);
  Button* b = Make(0);
  b->SetHandCursor(1);
  heard.clear();
  Fire(b->GetSprite(), EV_MOUSE_ENTER);
  Fire(b->GetSprite(), EV_MOUSE_LEAVE);
  b->SetChecked(1);
  Fire(b->GetSprite(), EV_MOUSE_ENTER);  // checked: no cursor change
  // The log also holds what other probes heard, so the cursor's messages are picked out by target.
  // The exact list of two proves that the enter on the checked button added nothing.
  std::vector<int32_t> got;
  for (const objtest::Heard& h : heard)
    if (h.target == cursor->GetId()) got.push_back(h.message);
  EXPECT_EQ(got, (std::vector<int32_t>{EV_CURSOR_HAND, EV_CURSOR_ARROW}));
}

TEST_F(ButtonTest, LabelCanvasFollowsTheBody) {
  Button* b = Make(0);
  CanvasObject* label = b->GetLabelCanvas();
  ASSERT_NE(label, nullptr);
  // Asking again must return the same canvas, since a new one per call would pile up labels on one
  // body.
  EXPECT_EQ(b->GetLabelCanvas(), label);
  EXPECT_EQ(label->GetImageWidth(), 20);
  EXPECT_EQ(label->GetImageHeight(), 10);
  EXPECT_DOUBLE_EQ(label->GetDepth(), b->GetSprite()->GetDepth() + 0.01);
  b->DrawLabel("OK", 0xffffff, 12);
  EXPECT_TRUE(painter.Drew("OK"));
}

// ---------------------------------------------------------------- toggles

class ToggleTest : public WidgetFixture {
 protected:
  ToggleButton* Make(int initial) {
    auto* t = new ToggleButton();
    scene->AddObject(t);
    // Both records are set before Create, so a record wrongly posted during creation would reach
    // the owner and be noticed.
    t->SetOnEvent(MakeEvent(owner->GetId(), kOnId));
    t->SetOffEvent(MakeEvent(owner->GetId(), kOffId));
    t->Create(FrameSet(), initial);
    return t;
  }
  // Posted records arrive at the next update.
  std::vector<int32_t> Delivered() {
    // One update delivers what was posted, and the log is then cleared, so successive calls return
    // just the records that arrived since the previous one.
    Step();
    std::vector<int32_t> got = OwnerHeard();
    heard.clear();
    return got;
  }
};

TEST_F(ToggleTest, PressesToggleAndPostRecords) {
  ToggleButton* t = Make(0);
  EXPECT_TRUE(Delivered().empty());  // creation posts nothing
  struct Press {
    int state;
    int32_t record;
  };
  // Starting from 0, three presses give the states 1, 0 and 1. The frame follows at once, but the
  // owner hears the matching record after the next update.
  for (const Press& p : {Press{1, kOnId}, Press{0, kOffId}, Press{1, kOnId}}) {
    Fire(t->GetSprite(), EV_LBUTTON_DOWN);
    EXPECT_EQ(t->GetState(), p.state);
    EXPECT_EQ(t->GetSprite()->GetCurrentFrame(), p.state);
    EXPECT_TRUE(OwnerHeard().empty());  // posted, not sent
    EXPECT_EQ(Delivered(), std::vector<int32_t>{p.record});
  }
}

TEST_F(ToggleTest, SetStatePostsEvenWithoutChange) {
  ToggleButton* t = Make(1);
  // The state is already 1, yet the on record is posted again: SetState does not compare with the
  // old value.
  t->SetState(1);
  EXPECT_EQ(Delivered(), std::vector<int32_t>{kOnId});
  t->SetState(0);
  EXPECT_EQ(t->GetSprite()->GetCurrentFrame(), 0);
  EXPECT_EQ(Delivered(), std::vector<int32_t>{kOffId});
}

// A state other than 0 and 1 shows "on" and is kept; only 0 and 1 toggle.
TEST_F(ToggleTest, OtherStatesShowOnAndDoNotToggle) {
  ToggleButton* t = Make(0);
  t->SetState(2);
  EXPECT_EQ(t->GetState(), 2);
  EXPECT_EQ(t->GetSprite()->GetCurrentFrame(), 1);
  EXPECT_EQ(Delivered(), std::vector<int32_t>{kOnId});
  // Toggle and a mouse press are both tried, because either could wrongly turn state 2 into 0 or
  // 1. The empty delivery shows that they also post nothing.
  t->Toggle();
  Fire(t->GetSprite(), EV_LBUTTON_DOWN);
  EXPECT_EQ(t->GetState(), 2);
  EXPECT_EQ(t->GetSprite()->GetCurrentFrame(), 1);
  EXPECT_TRUE(Delivered().empty());
  t->SetState(0);
  t->Toggle();
  EXPECT_EQ(t->GetState(), 1);
  // SetState(0) and Toggle both run before the update, so their two records arrive in one pass, in
  // the order posted.
  EXPECT_EQ(Delivered(), (std::vector<int32_t>{kOffId, kOnId}));
}

TEST_F(ToggleTest, RecordsWithoutTargetAreNotPosted) {
  ToggleButton* t = Make(0);
  t->SetOnEvent(MakeEvent(0, kOnId));
  t->SetOffEvent(MakeEvent(owner->GetId(), 0));
  // The first toggle goes to 1 and meets the on record without a target; the second goes back to 0
  // and meets the off record without a message. Both halves are required, as with click records.
  t->Toggle();
  t->Toggle();
  EXPECT_TRUE(Delivered().empty());
}

// ---------------------------------------------------------------- drawn buttons

class PushButtonTest : public WidgetFixture {
 protected:
  // The widget type is a parameter, so PushButton and TextButton share the same steps. The
  // position is set on the canvas, which is the body here; 40 x 20 around (100, 100) spans about
  // 80 to 120 by 90 to 110.
  template <typename T>
  T* Make(const char* label) {
    auto* p = new T();
    scene->AddObject(p);
    EventRecord click = MakeEvent(owner->GetId(), kClickId);
    p->Create(label, 40, 20, 0, 0x000000, 0x00ff00, &click);
    p->GetCanvas()->SetPosition(100, 100);
    return p;
  }
};

TEST_F(PushButtonTest, ClickOnTheBodySendsTheRecord) {
  PushButton* p = Make<PushButton>("Go");
  EXPECT_TRUE(painter.Drew("Go"));
  Fire(p->GetCanvas(), EV_MOUSE_ENTER);
  Fire(p->GetCanvas(), EV_LBUTTON_DOWN);
  Fire(p->GetCanvas(), EV_CLICK, kOut, kOut);
  EXPECT_TRUE(OwnerHeard().empty());
  // No new press comes before this click, so the one that missed at (300, 300) must not stop a
  // later one on the body from sending.
  Fire(p->GetCanvas(), EV_CLICK, kIn, kIn);
  EXPECT_EQ(OwnerHeard(), std::vector<int32_t>{kClickId});
  EXPECT_TRUE(Played().empty());  // drawn buttons have no sounds

  p->SetEnabled(0);
  Fire(p->GetCanvas(), EV_CLICK, kIn, kIn);
  // The log was not cleared, so a size still at 1 means the disabled button added nothing to the
  // earlier click.
  EXPECT_EQ(OwnerHeard().size(), 1u);
}

TEST_F(PushButtonTest, StatesDrawTheirBorders) {
  PushButton* p = Make<PushButton>("Go");
  CanvasObject* c = p->GetCanvas();
  // Pixel (0, 0) lies on the border. It is compared with its own earlier value, so the test does
  // not depend on which colour the border has.
  const uint32_t normal = c->GetPixelRGB(0, 0);
  Fire(c, EV_MOUSE_ENTER);
  const uint32_t hover = c->GetPixelRGB(0, 0);
  EXPECT_NE(normal, hover);  // the border turns to its inverse
  p->SetLabel("Stop");  // redraws the normal state even under the mouse
  EXPECT_EQ(p->GetLabel(), "Stop");
  EXPECT_EQ(c->GetPixelRGB(0, 0), normal);
  EXPECT_TRUE(painter.Drew("Stop"));
}

TEST_F(PushButtonTest, TextButtonPressInvertsTheNormalLine) {
  TextButton* t = Make<TextButton>("Item");
  EXPECT_EQ(t->next, nullptr);
  CanvasObject* c = t->GetCanvas();
  const uint32_t before = c->GetPixelRGB(5, 5);
  Fire(c, EV_LBUTTON_DOWN);
  // The exclusive or flips the 24 colour bits, turning 0x00ff00 into 0xff00ff for example. The
  // press comes without an enter before it, so the inverted picture is the normal one.
  EXPECT_EQ(c->GetPixelRGB(5, 5), before ^ 0xffffffu);
}
