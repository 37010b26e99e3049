#pragma once
// A host window without a desktop window, with the object module and the
// input module on a fake clock, fed window messages as the desktop would;
// boxes that record every event they hear with the input state it carried.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/host_window.h"
#include "engine/core/object_module.h"
#include "engine/core/scene_object.h"
#include "engine/media/input_module.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/message_queue.h"

namespace inputtest {

struct Heard {
  int32_t target = 0;
  int32_t id = 0;
  intptr_t param1 = 0;
  intptr_t param2 = 0;
  bool hasData = false;  // param2 was the input module's copy
  InputData data;
};

// Handler param2 values that tests give themselves are small numbers.
constexpr intptr_t kOwnParamLimit = 4096;

class Box : public SceneObject {
 public:
  explicit Box(std::vector<Heard>* log) : log_(log) {}
  int OnEvent(const EventRecord& r) override {
    Heard h;
    h.target = GetId();
    h.id = r.messageId;
    h.param1 = r.param1;
    h.param2 = r.param2;
    if (IsInputTrigger(r.messageId) && r.param2 > kOwnParamLimit) {
      h.hasData = true;
      std::memcpy(&h.data, reinterpret_cast<const void*>(r.param2), sizeof(InputData));
    }
    log_->push_back(h);
    return 1;  // not the base: it would move the box on drags
  }

 private:
  std::vector<Heard>* log_;
};

// Every input trigger that names an event.
inline std::vector<int32_t> AllInputEvents() {
  std::vector<int32_t> ids;
  for (int32_t id = 19840325; id < 19840354; ++id)
    if (EngineEventName(id)) ids.push_back(id);
  return ids;
}

class CursorGuard {
 public:
  CursorGuard() { plat::SetCursorBackend(&backend); }
  ~CursorGuard() { plat::SetCursorBackend(nullptr); }
  plat::FakeCursorBackend backend;
};

class InputRig : public ::testing::Test {
 public:
  void SetUp() override { Open(800, 600); }
  void TearDown() override { Close(); }

  // desktop: the host window opens its desktop window (the UI thread must
  // be set up), so that SDL events of it become its window messages.
  void Open(int width, int height, bool desktop = false) {
    HostModuleFactory f;
    f.object = [] { return new ObjectModule(); };
    f.input = [] { return new InputModule(); };
    wnd = std::make_unique<CCorvaneWnd>(f, &clock);
    if (desktop) {
      ASSERT_TRUE(wnd->Create("input", 0, 0, -1, -1, width, height));
    }
    wnd->Start(nullptr, nullptr);
    Msg(plat::WM_SIZE, 0, plat::MakeLParam(width, height));
    wnd->Relayout();  // a desktop window had its size before the modules were there
    om = dynamic_cast<ObjectModule*>(wnd->GetCore()->FindModule(MODULE_OBJECT));
    in = dynamic_cast<InputModule*>(wnd->GetCore()->FindModule(MODULE_INPUT));
    ASSERT_NE(om, nullptr);
    ASSERT_NE(in, nullptr);
    in->SetPointerProbe([this] { return inside; });
    Pass();
    log.clear();
  }
  void Close() {
    if (wnd) Msg(plat::WM_DESTROY, 0, 0);
    wnd.reset();
  }

  // A visible box covering [left, left + w) x [top, top + h), hearing the
  // given triggers through handlers to itself; owner, when given, links it.
  Box* AddBox(int left, int top, int w, int h, std::vector<int32_t> triggers = AllInputEvents(),
              GameObject* owner = nullptr) {
    auto* b = new Box(&log);
    b->SetPosition(left + w / 2.0, top + h / 2.0);
    b->SetSize(w, h);
    b->Show();
    om->AddObject(b, owner);
    if (owner) owner->AddChild(b, LINK_OWNED);
    for (int32_t t : triggers) b->AddSelfHandler(t);
    b->SetInputEnabled(1);
    b->Invalidate();
    return b;
  }

  intptr_t Msg(uint32_t message, intptr_t wparam, intptr_t lparam) {
    return wnd->WindowProc(message, wparam, lparam);
  }
  void Move(int x, int y, uint32_t flags = 0) { Msg(plat::WM_MOUSEMOVE, flags, plat::MakeLParam(x, y)); }
  void LDown(int x, int y) { Msg(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::MakeLParam(x, y)); }
  void LUp(int x, int y) { Msg(plat::WM_LBUTTONUP, 0, plat::MakeLParam(x, y)); }
  void RDown(int x, int y) { Msg(plat::WM_RBUTTONDOWN, plat::MK_RBUTTON, plat::MakeLParam(x, y)); }
  void RUp(int x, int y) { Msg(plat::WM_RBUTTONUP, 0, plat::MakeLParam(x, y)); }
  void Click(int x, int y) {
    LDown(x, y);
    LUp(x, y);
  }

  // One frame pass 101 ms later: both modules update, so the input module's
  // "now" advances by 101 ms per pass.
  void Pass(int count = 1) {
    for (int i = 0; i < count; ++i) {
      clock.Advance(101);
      wnd->GetCore()->RunFrame();
    }
  }

  // Names of the events obj heard since the last Take (those of its own
  // handlers, in order); forgets them.
  std::vector<std::string> Take(GameObject* obj) {
    Pass();
    return Got(obj);
  }
  std::vector<std::string> Got(GameObject* obj) {
    std::vector<std::string> out;
    std::vector<Heard> rest;
    for (const Heard& h : log) {
      if (h.target == obj->GetId()) {
        const char* n = EngineEventName(h.id);
        out.push_back(n ? n : std::to_string(h.id));
      } else {
        rest.push_back(h);
      }
    }
    log.swap(rest);
    return out;
  }
  // The last record obj heard with that id, or null.
  const Heard* Last(GameObject* obj, int32_t id) const {
    const Heard* found = nullptr;
    for (const Heard& h : log)
      if (h.target == obj->GetId() && h.id == id) found = &h;
    return found;
  }

  CursorGuard cursors;
  plat::FakeClock clock{0xFFFFF000ull};
  std::unique_ptr<CCorvaneWnd> wnd;
  ObjectModule* om = nullptr;
  InputModule* in = nullptr;
  bool inside = false;
  std::vector<Heard> log;
};

using Names = std::vector<std::string>;

}  // namespace inputtest
