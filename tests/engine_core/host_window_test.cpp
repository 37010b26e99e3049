/*
 * Opens a real host window on the UI loop and gives it fake modules that write each call into one
 * shared trace. Starting the host loads the modules the factory can make, lays out the scene and
 * starts a timer whose ticks run frame passes. Window messages are then sent to the handle, and
 * the trace shows which module or scene root they reached and in what order. Destroying the window
 * stops the timer, unloads the modules and lets go of the scene root.
 */
#include "engine/core/host_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine_log.h"
#include "platform/ui_loop.h"
#include "tests/support/test_env.h"

namespace {

// What the fake modules and the scene root saw, in order.
struct Trace {
  std::vector<std::string> calls;
  // Updates and module messages are kept out of calls, because frame passes arrive at times a test
  // can't predict and would upset its exact comparisons.
  int updates = 0;
  std::vector<int> messages;  // module messages that reached the paint module
  void Add(const std::string& s) { calls.push_back(s); }
  bool Has(const std::string& s) const {
    for (const auto& c : calls)
      if (c == s) return true;
    return false;
  }
};

// Belongs to the host's core once loaded. Shutdown writes to the trace without a null check, so
// the trace must be given and must outlive the host; as a fixture member it does.
class FakeModule : public EngineModule {
 public:
  FakeModule(int id, const char* name, Trace* t) : trace_(t), id_(id), name_(name) {}
  int Initialize() override { return 1; }
  void Shutdown() override { trace_->Add(std::string("shutdown ") + name_); }
  void Update() override {
    ++trace_->updates;
    // Without this, messages posted to the module would stay in its ring and never reach
    // OnMessage.
    DispatchMessages();
  }
  int GetId() const override { return id_; }
  const char* GetName() const override { return name_; }
  int OnMessage(int message, intptr_t, intptr_t) override {
    if (id_ == MODULE_PAINT) trace_->messages.push_back(message);
    return ENGINE_OK;
  }

 protected:
  Trace* trace_;

 private:
  int id_;
  const char* name_;
};

// One object plays both parts: a module the core can load and step, and the sink through which the
// host passes on view and scene changes.
class FakeObjects : public FakeModule, public HostObjectSink {
 public:
  explicit FakeObjects(Trace* t) : FakeModule(MODULE_OBJECT, "ObjectModule", t) {}
  void SetViewCentre(int x, int y) override { trace_->Add("centre " + std::to_string(x) + "," + std::to_string(y)); }
  void SetViewSize(int w, int h) override { trace_->Add("view " + std::to_string(w) + "x" + std::to_string(h)); }
  void AddSceneRoot(HostSceneRoot*) override { trace_->Add("add root"); }
  void RepaintAll() override { trace_->Add("repaint"); }
  // Kept as a flag instead of a trace entry, so a minimise can be checked while the call list is
  // still expected to be empty.
  void SetMinimised(bool on) override { minimised = on; }
  bool minimised = false;
};

class FakePaint : public FakeModule, public HostPaintSink {
 public:
  explicit FakePaint(Trace* t) : FakeModule(MODULE_PAINT, "PaintModule", t) {}
  void Resize(int w, int h) override { trace_->Add("resize " + std::to_string(w) + "x" + std::to_string(h)); }
};

class FakeInput : public FakeModule, public HostInputSink {
 public:
  explicit FakeInput(Trace* t) : FakeModule(MODULE_INPUT, "InputModule", t) {}
  void UpdateCursor() override { trace_->Add("cursor"); }
  void OnMouseMove(int x, int y, uint32_t) override { Point("move", x, y); }
  // The left button press is the one pointer event that passes its flags on, which gives "ldown
  // 10,-2 f1" for a press with MK_LBUTTON.
  void OnLButtonDown(int x, int y, uint32_t f) override { Point("ldown", x, y, f); }
  void OnLButtonUp(int x, int y, uint32_t) override { Point("lup", x, y); }
  void OnLButtonDblClk(int x, int y, uint32_t) override { Point("ldbl", x, y); }
  void OnRButtonDown(int x, int y, uint32_t) override { Point("rdown", x, y); }
  void OnRButtonUp(int x, int y, uint32_t) override { Point("rup", x, y); }
  void OnMButtonDown(int x, int y, uint32_t) override { Point("mdown", x, y); }
  void OnMButtonUp(int x, int y, uint32_t) override { Point("mup", x, y); }
  intptr_t OnMouseWheel(int x, int y, int delta, uint32_t) override {
    trace_->Add("wheel " + std::to_string(delta));
    // The 1 travels back through the window procedure as the result of the wheel message.
    return 1;
  }
  void OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t) override {
    trace_->Add("key " + std::to_string(vk) + "x" + std::to_string(repeat));
  }
  void OnKeyUp(uint32_t vk, uint32_t, uint32_t) override { trace_->Add("keyup " + std::to_string(vk)); }
  void OnChar(uint32_t c, uint32_t, uint32_t) override { trace_->Add("char " + std::to_string(c)); }
  void Cancel() override { trace_->Add("cancel"); }

 private:
  void Point(const char* what, int x, int y, uint32_t f = 0) {
    // Flags of 0 add no suffix, so events that don't pass flags read as plain "name x,y".
    trace_->Add(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) +
                (f ? " f" + std::to_string(f) : ""));
  }
};

class FakeRoot : public HostSceneRoot {
 public:
  FakeRoot(Trace* t, CCorvaneWnd* host) : trace_(t), host_(host) {}
  void OnLayout() override {
    // The size is asked from the host at the moment of the call, so the entry also proves that the
    // host stored its new size before laying out the scene.
    trace_->Add("layout " + std::to_string(host_->GetClientWidth()) + "x" + std::to_string(host_->GetClientHeight()));
  }
  void OnCopyData(const plat::CopyDataRecord& d) override {
    // The length bounds the text; the data need not end with a zero.
    trace_->Add("copydata " + std::to_string(d.kind) + ":" + std::string(static_cast<const char*>(d.data), d.length));
  }

 private:
  Trace* trace_;
  CCorvaneWnd* host_;
};

// A maker for each of the five modules. An entry left empty means the host runs without that
// module, as a later test uses. Each call makes a new object that the core then owns.
HostModuleFactory AllModules(Trace* t) {
  HostModuleFactory f;
  f.resource = [t] { return new FakeModule(MODULE_RESOURCE, "ResourceModule", t); };
  f.object = [t] { return new FakeObjects(t); };
  f.paint = [t] { return new FakePaint(t); };
  f.music = [t] { return new FakeModule(MODULE_MUSIC, "MusicModule", t); };
  f.input = [t] { return new FakeInput(t); };
  return f;
}

// A host window that counts its frame passes.
class CountingHost : public CCorvaneWnd {
 public:
  using CCorvaneWnd::CCorvaneWnd;
  void OnFrame() override {
    ++frames;
    // The base call runs the core's frame pass. Without it frames would still count up, but no
    // module would be updated.
    CCorvaneWnd::OnFrame();
  }
  int frames = 0;
};

// Timer ids go on counting through the whole process, so the exact first id can be checked only if
// no earlier test has started a host.
int g_startsInThisProcess = 0;

// Hosts are locals of the test bodies, so they are gone before TearDown shuts the UI thread down
// and before the trace is destroyed.
class HostWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(plat::InitUiThread()); }
  void TearDown() override { plat::ShutdownUiThread(); }

  std::unique_ptr<CountingHost> Open(HostModuleFactory f, int w = 640, int h = 480) {
    auto host = std::make_unique<CountingHost>(std::move(f));
    // ASSERT_TRUE can't be used here, since it returns without a value and this function must
    // return the host.
    EXPECT_TRUE(host->Create("\xC2\xE9\xBD\xAB", plat::kWindowResizable, 0, -1, -1, w, h));
    return host;
  }
  uint32_t StartHost(CountingHost& host, HostSceneRoot* root) {
    // Starts have to go through this helper, or the count that guards the first timer id would be
    // wrong.
    ++g_startsInThisProcess;
    return host.Start(root, nullptr);
  }
  // Runs the UI loop for about ms milliseconds.
  static void RunFor(int ms) {
    // Pumps for the full time in any case, which suits a check that something does not happen.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) plat::PumpUiOnce(5);
  }
  // Runs the UI loop until the condition holds, within a bound generous
  // enough for a busy machine.
  template <typename Condition>
  static void RunUntil(Condition done, int ms = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end) plat::PumpUiOnce(5);
  }
  Trace trace;
};

TEST_F(HostWindowTest, TwoHostWindowsTakeConsecutiveTimerIds) {
  // Read before the two starts below, which raise the count.
  bool first = g_startsInThisProcess == 0;
  auto a = Open({});
  auto b = Open({});
  uint32_t idA = StartHost(*a, nullptr);
  uint32_t idB = StartHost(*b, nullptr);
  if (first) {
    EXPECT_EQ(idA, 19840323u);
  }
  EXPECT_GE(idA, kFirstFrameTimerId);
  EXPECT_EQ(idB, idA + 1);
  EXPECT_EQ(a->GetFrameTimerId(), idA);
}

TEST_F(HostWindowTest, StartLoadsTheModulesInOrderAndLaysTheSceneOut) {
  auto host = Open(AllModules(&trace), 640, 480);
  EXPECT_EQ(host->GetClientWidth(), 640);
  EXPECT_EQ(host->GetClientHeight(), 480);
  FakeRoot root(&trace, host.get());
  EXPECT_NE(StartHost(*host, &root), 0u);
  GameCore* core = host->GetCore();
  EXPECT_EQ(core->ModuleIds(), (std::vector<int>{1001, 1002, 1003, 1004, 1005}));
  struct {
    int id;
    bool protect;
  } flags[] = {{1001, true}, {1002, false}, {1003, true}, {1004, false}, {1005, true}};
  for (const auto& f : flags) {
    EngineModule* m = core->FindModule(f.id);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsEnabled()) << f.id;
    EXPECT_EQ(m->IsProtected(), f.protect) << f.id;
  }
  // The order matters: paint and object modules know the size before the root is added, and the
  // repaint comes after the layout. The centre is half the size, 320,240 for 640x480.
  EXPECT_EQ(trace.calls, (std::vector<std::string>{"resize 640x480", "centre 320,240", "view 640x480", "add root",
                                                   "layout 640x480", "repaint"}));
  EXPECT_EQ(host->GetSceneRoot(), &root);
  EXPECT_EQ(core->GetIntVar(5), 14);
  std::string log = testenv::ReadFile(RunLogPath());
  // The first line: "yyyy/mm/dd     hh:mm:ss     GameCore Start".
  EXPECT_EQ(log.find("GameCore Start\r\n"), 28u) << log;
}

TEST_F(HostWindowTest, TheFrameTimerRunsFramePassesUntilDestroy) {
  auto host = Open(AllModules(&trace));
  FakeRoot root(&trace, host.get());
  StartHost(*host, &root);
  // Both conditions are needed: a frame is counted before its pass runs, and a pass that comes too
  // soon after the last one updates no module.
  RunUntil([&] { return host->frames > 3 && trace.updates > 0; });
  EXPECT_GT(host->frames, 3);
  EXPECT_GT(trace.updates, 0);

  ASSERT_TRUE(host->DestroyWindow());
  // The core object outlives the window; destroying the window just empties it.
  EXPECT_TRUE(host->GetCore()->ModuleIds().empty());
  EXPECT_EQ(host->GetSceneRoot(), nullptr);
  for (const char* name : {"ResourceModule", "ObjectModule", "PaintModule", "MusicModule", "InputModule"})
    EXPECT_TRUE(trace.Has(std::string("shutdown ") + name)) << name;
  // Taken after the destroy, so a timer still running would raise the count during the 50 ms of
  // pumping.
  int frames = host->frames;
  RunFor(50);
  EXPECT_EQ(host->frames, frames);
}

TEST_F(HostWindowTest, RelayoutsOnlyWhenTheSizeChanges) {
  auto host = Open(AllModules(&trace), 640, 480);
  FakeRoot root(&trace, host.get());
  StartHost(*host, &root);
  uint32_t w = host->GetSafeHwnd();
  // The rows build on each other, as each size is compared with the last one laid out. The second
  // 800x600 row differs in kind alone and so does nothing. A size with a zero side is not laid
  // out.
  struct {
    int kind, width, height;
    bool relayout;
  } cases[] = {
      {0, 640, 480, false},  // unchanged
      {1, 0, 0, false},      // minimised
      {0, 800, 0, false},
      {0, 800, 600, true},   // restored to a new size
      {2, 800, 600, false},
      {2, 1024, 768, true},
  };
  auto* objects = dynamic_cast<FakeObjects*>(host->GetCore()->FindModule(MODULE_OBJECT));
  ASSERT_NE(objects, nullptr);
  for (const auto& c : cases) {
    trace.calls.clear();
    plat::SendMessage(w, plat::WM_SIZE, c.kind, plat::MakeLParam(c.width, c.height));
    if (c.kind == plat::SIZE_MINIMIZED) {
      EXPECT_TRUE(objects->minimised);
    }
    // The minimised state ends with a size that has both sides; for 800x0 nothing is claimed about
    // it.
    if (c.width && c.height) {
      EXPECT_FALSE(objects->minimised);
    }
    std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    if (c.relayout) {
      EXPECT_EQ(trace.calls, (std::vector<std::string>{"resize " + size, "centre " + std::to_string(c.width / 2) + "," +
                                                                             std::to_string(c.height / 2),
                                                       "view " + size, "layout " + size, "repaint"}));
    } else {
      EXPECT_TRUE(trace.calls.empty()) << size;
    }
  }
  // A size change of the desktop window arrives through the UI loop.
  trace.calls.clear();
  // This resizes the real window instead of sending WM_SIZE, so the layout comes after some
  // pumping. The loop gives it up to 20 rounds of 20 ms.
  host->GetSdlWindow().SetClientSize(500, 400);
  for (int i = 0; i < 20 && !trace.Has("layout 500x400"); ++i) plat::PumpUiOnce(20);
  EXPECT_TRUE(trace.Has("layout 500x400"));
}

TEST_F(HostWindowTest, WindowMessagesReachTheModulesThatExist) {
  auto host = Open(AllModules(&trace));
  StartHost(*host, nullptr);
  uint32_t w = host->GetSafeHwnd();
  trace.calls.clear();
  // The negative y must come through the packed 16-bit halves with its sign. The press also
  // captures the mouse, so that the release reaches this window even outside it.
  plat::SendMessage(w, plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::MakeLParam(10, -2));
  EXPECT_EQ(plat::GetCapture(), w);
  plat::SendMessage(w, plat::WM_LBUTTONUP, 0, plat::MakeLParam(11, 3));
  EXPECT_EQ(plat::GetCapture(), 0u);
  plat::SendMessage(w, plat::WM_MOUSEMOVE, 0, plat::MakeLParam(5, 6));
  // The wheel step sits in the high half of wparam, signed: -120 is one notch back.
  EXPECT_EQ(plat::SendMessage(w, plat::WM_MOUSEWHEEL, plat::MakeLParam(0, -120), plat::MakeLParam(5, 6)), 1);
  // The low half of lparam is the repeat count, so key 0x41 sent with 2 is traced as "key 65x2".
  plat::SendMessage(w, plat::WM_KEYDOWN, 0x41, plat::MakeLParam(2, 0));
  plat::SendMessage(w, plat::WM_CHAR, 0xC2, plat::MakeLParam(1, 0));
  plat::SendMessage(w, plat::WM_KILLFOCUS, 0, 0);
  EXPECT_EQ(trace.calls, (std::vector<std::string>{"ldown 10,-2 f1", "lup 11,3", "move 5,6", "wheel -120", "key 65x2",
                                                   "char 194", "cancel"}));
  // Painting is passed to the paint module as a module message. It has arrived when SendMessage
  // returns, as no loop runs in between.
  plat::SendMessage(w, plat::WM_PAINT, 0, 0);
  EXPECT_EQ(trace.messages, std::vector<int>{MM_PAINT_WINDOW});
  // 1 tells the system that the background is dealt with, so it does not erase it.
  EXPECT_EQ(plat::SendMessage(w, plat::WM_ERASEBKGND, 0, 0), 1);
}

TEST_F(HostWindowTest, WithoutInputOrPaintModulesMessagesAreSkipped) {
  HostModuleFactory f;
  f.object = [t = &trace] { return new FakeObjects(t); };
  f.music = [t = &trace] { return new FakeModule(MODULE_MUSIC, "MusicModule", t); };
  auto host = Open(f);
  FakeRoot root(&trace, host.get());
  StartHost(*host, &root);
  EXPECT_EQ(host->GetCore()->ModuleIds(), (std::vector<int>{1002, 1004}));
  // No paint module: no scene root is added, but frame passes still run.
  EXPECT_EQ(host->GetSceneRoot(), nullptr);
  EXPECT_FALSE(trace.Has("add root"));
  uint32_t w = host->GetSafeHwnd();
  plat::SendMessage(w, plat::WM_LBUTTONDOWN, 0, plat::MakeLParam(1, 1));
  // With no input module to receive the release, the press must not capture the mouse.
  EXPECT_EQ(plat::GetCapture(), 0u);
  RunUntil([&] { return host->frames > 0 && trace.updates > 0; });
  EXPECT_GT(host->frames, 0);
  EXPECT_GT(trace.updates, 0);
}

TEST_F(HostWindowTest, CopyDataReachesTheSceneRootOnlyWhileStarted) {
  auto host = Open(AllModules(&trace));
  FakeRoot root(&trace, host.get());
  // The handle exists from Create on, so data can arrive before Start; with no scene root yet it
  // is ignored.
  uint32_t w = host->GetSafeHwnd();
  plat::CopyDataRecord rec{6, 3, "abc"};
  plat::SendMessage(w, plat::WM_COPYDATA, 0, reinterpret_cast<intptr_t>(&rec));
  EXPECT_FALSE(trace.Has("copydata 6:abc"));
  StartHost(*host, &root);
  // From another thread, as the hall link delivers it.
  std::atomic<bool> answered{false};
  // The sending thread blocks until this thread's UI loop handles the message, so the loop below
  // must pump before join. If it never did, the 5000 ms timeout would end the send and join would
  // still return.
  std::thread hall([&] {
    answered = plat::SendMessageTimeout(w, plat::WM_COPYDATA, 0, reinterpret_cast<intptr_t>(&rec), 5000);
  });
  for (int i = 0; i < 200 && !answered; ++i) plat::PumpUiOnce(10);
  hall.join();
  EXPECT_TRUE(answered);
  EXPECT_TRUE(trace.Has("copydata 6:abc"));
  // Removes the earlier "copydata 6:abc", which would otherwise satisfy the search after the
  // close.
  trace.calls.clear();
  plat::SendMessage(w, plat::WM_CLOSE, 0, 0);  // default handling destroys the window
  EXPECT_FALSE(plat::IsWindow(w));
  // The handle is dead and the root still exists, so an empty trace shows that closing cut the
  // link between them.
  plat::SendMessage(w, plat::WM_COPYDATA, 0, reinterpret_cast<intptr_t>(&rec));
  EXPECT_FALSE(trace.Has("copydata 6:abc"));
}

}  // namespace
