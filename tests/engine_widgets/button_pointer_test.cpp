// The three button kinds under the real input module, driven with window
// messages through the host window: a button disabled and enabled again
// while the pointer rests on it takes the very next click.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/widgets/button.h"
#include "tests/engine_core/object_test_support.h"
#include "tests/engine_media/input_test_rig.h"

using namespace inputtest;

namespace {

constexpr int32_t kClickId = 80000001;
constexpr int kAtX = 150, kAtY = 150;

class ButtonPointerTest : public InputRig {
 public:
  void SetUp() override {
    InputRig::SetUp();
    owner = AddBox(0, 0, 10, 10, {});
    // The table under the button, as a view under its buttons.
    table = AddBox(50, 50, 300, 300, {EV_MOUSE_ENTER, EV_MOUSE_LEAVE, EV_LBUTTON_DOWN, EV_CLICK});
    table->SetDepth(-1);
    Pass();
  }

  // Puts the control at the pointer's resting place, over the table.
  void Place(Control* c) {
    c->SetPosition(kAtX, kAtY);
    c->SetDepth(1);
    c->Show();
    c->GetBody()->Invalidate();
    Pass();
  }

  // How many records the owner heard with that id since the last call (a
  // posted record arrives one pass after the input that made it).
  int Heard(int32_t id) {
    Pass(2);
    int n = 0;
    for (const inputtest::Heard& h : log)
      if (h.target == owner->GetId() && h.id == id) ++n;
    log.clear();
    return n;
  }

  objtest::TestImage frames{40, 20, 4};
  Box* owner = nullptr;
  Box* table = nullptr;
};

struct KindCase {
  const char* name;
  // Makes the control in the scene; returns it and the record its click sends.
  std::function<Control*(ButtonPointerTest&, int32_t ownerId, int32_t& recordId)> make;
};

TEST_F(ButtonPointerTest, EnabledAgainUnderARestingPointerTakesTheNextClick) {
  const KindCase kinds[] = {
      {"image button",
       [](ButtonPointerTest& t, int32_t ownerId, int32_t& recordId) -> Control* {
         auto* b = new Button();
         t.om->AddObject(b, nullptr);
         EventRecord click = MakeEvent(ownerId, kClickId);
         b->Create(t.frames.Info(), &click, 0, 0);
         recordId = kClickId;
         return b;
       }},
      {"drawn button",
       [](ButtonPointerTest& t, int32_t ownerId, int32_t& recordId) -> Control* {
         auto* b = new PushButton();
         t.om->AddObject(b, nullptr);
         EventRecord click = MakeEvent(ownerId, kClickId);
         b->Create("Gang", 40, 20, 12, 0x808080, 0x000000, &click);
         recordId = kClickId;
         return b;
       }},
      {"toggle",
       [](ButtonPointerTest& t, int32_t ownerId, int32_t& recordId) -> Control* {
         auto* b = new ToggleButton();
         t.om->AddObject(b, nullptr);
         b->Create(t.frames.Info(), 0);
         b->SetOnEvent(MakeEvent(ownerId, kClickId));  // each click turns it over
         b->SetOffEvent(MakeEvent(ownerId, kClickId));
         recordId = kClickId;
         return b;
       }},
  };
  for (const KindCase& k : kinds) {
    SCOPED_TRACE(k.name);
    int32_t recordId = 0;
    Control* c = k.make(*this, owner->GetId(), recordId);
    ASSERT_NE(c->GetBody(), c) << "no body was made";
    Place(c);
    Move(kAtX + 1, kAtY);
    Move(kAtX, kAtY);
    Pass();
    ASSERT_EQ(in->GetHover(), c->GetBody()->GetId());

    // Disabled: the update hands the hover to the table; a click is ignored.
    c->SetEnabled(0);
    Pass();
    EXPECT_EQ(in->GetHover(), table->GetId());
    Click(kAtX, kAtY);
    EXPECT_EQ(Heard(recordId), 0);

    // Enabled again while the pointer rests, clicked before the next update.
    c->SetEnabled(1);
    Click(kAtX, kAtY);
    EXPECT_EQ(Heard(recordId), 1);
    EXPECT_EQ(in->GetHover(), c->GetBody()->GetId());

    // And disabled and enabled between two updates: the hover never left it.
    c->SetEnabled(0);
    c->SetEnabled(1);
    Click(kAtX, kAtY);
    EXPECT_EQ(Heard(recordId), 1);

    c->Hide();
    c->SetInputEnabled(0);
    c->GetBody()->Invalidate();
    Move(700, 500);
    Pass();
    log.clear();
  }
}

}  // namespace
