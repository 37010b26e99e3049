/*
 * Drives GameCore through a fake clock and modules that record what happens to them. Each pass
 * advances the clock and calls RunFrame, which steps the enabled modules once their interval has
 * passed, moves posted messages to their rings and runs commands addressed to the core. The tests
 * pin down the order of these steps, the ownership of modules and what happens to messages that
 * can't be delivered. The last two tests use the message ring on its own.
 */
#include "engine/core/game_core.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine_log.h"
#include "platform/msgbox.h"
#include "tests/support/test_env.h"

namespace {

// A module that records what the core does to it.
struct Trace {
  // Module destructors write here, so a trace must outlive the modules that point to it.
  std::vector<std::string> events;
};

// The core takes ownership on LoadModule and deletes the module on refusal, on unload or at its
// own end. A test's raw pointer is valid until then.
class FakeModule : public EngineModule {
 public:
  FakeModule(int id, Trace* trace, const char* name = "Fake", int limit = 8192)
      : id_(id), name_(name), limit_(limit), trace_(trace) {}
  ~FakeModule() override {
    if (trace_) trace_->events.push_back("delete " + std::to_string(id_));
  }
  int Initialize() override { return initResult; }
  void Shutdown() override {
    if (trace_) trace_->events.push_back("shutdown " + std::to_string(id_));
  }
  void Update() override {
    // Counted before the throw, so an update that fails still shows up in the count.
    ++updates;
    if (throwInUpdate) throw std::runtime_error("boom");
    // Draining comes before the hook, so a message the hook posts to its own module can't be
    // handled in the same update.
    if (drain) DispatchMessages();
    if (onUpdate) onUpdate(this);
  }
  int GetId() const override { return id_; }
  const char* GetName() const override { return name_; }
  int OnMessage(int message, intptr_t param, intptr_t extra) override {
    received.push_back(message);
    return handled ? ENGINE_OK : 0;
  }
  int GetQueueLimit() const override { return limit_; }
  // Discarded messages are kept apart from received ones, so a test can tell a dropped message
  // from a delivered one.
  void DiscardMessage(const ModuleMessage& m) override { discarded.push_back(m.message); }

  // 1 lets the load succeed; 0 makes the core refuse and delete the module.
  int initResult = 1;
  bool throwInUpdate = false;
  bool drain = true;
  bool handled = true;
  int updates = 0;
  std::vector<int> received;
  std::vector<int> discarded;
  std::function<void(FakeModule*)> onUpdate;

 private:
  int id_;
  const char* name_;
  int limit_;
  Trace* trace_;
};

class GameCoreTest : public ::testing::Test {
 protected:
  // Declared before the core, which holds its address, so it is destroyed after the core.
  plat::FakeClock clock{1000};
  GameCore core{&clock};
  void SetUp() override {
    // The sink captures this fixture, so TearDown has to remove it before the fixture goes away.
    plat::SetMessageBoxSink([this](const std::string& text, const std::string&) { boxes.push_back(text); });
  }
  void TearDown() override { plat::SetMessageBoxSink(nullptr); }
  // Advances the clock and runs one pass.
  void Pass(uint64_t ms) {
    clock.Advance(ms);
    core.RunFrame();
  }
  std::vector<std::string> boxes;
};

TEST_F(GameCoreTest, DefaultsAfterStart) {
  core.Start(0);
  EXPECT_EQ(core.GetIntVar(5), 14);
  EXPECT_EQ(core.GetIntVar(11), 0xff0080);
  EXPECT_EQ(core.GetIntVar(17), 19840388);
  // An unknown number reads as -1, an unknown string as null.
  EXPECT_EQ(core.GetIntVar(12345), -1);
  ASSERT_NE(core.GetStringVar(22), nullptr);
  EXPECT_STREQ(core.GetStringVar(22), "ScrollBar_VertBack");
  EXPECT_STREQ(core.GetStringVar(31), "ScrollBar_HorzRightBtn");
  EXPECT_EQ(core.GetStringVar(99), nullptr);
  std::string run = testenv::ReadFile(RunLogPath());
  EXPECT_NE(run.find("GameCore Start"), std::string::npos);
  EXPECT_NE(run.find("CorvaneVesion:1.000000"), std::string::npos);
}

TEST_F(GameCoreTest, DuplicateAndFailingModulesAreDestroyed) {
  Trace trace;
  EXPECT_EQ(core.LoadModule(new FakeModule(1001, &trace), 1, 0), ENGINE_OK);
  EXPECT_EQ(core.LoadModule(new FakeModule(1001, &trace), 1, 0), CORE_ERR_DUPLICATE);
  auto* bad = new FakeModule(1002, &trace, "BadModule");
  bad->initResult = 0;
  EXPECT_EQ(core.LoadModule(bad, 1, 0), CORE_ERR_INIT_FAILED);
  // Neither refused module got a Shutdown call: the trace holds just the two deletions.
  EXPECT_EQ(trace.events, (std::vector<std::string>{"delete 1001", "delete 1002"}));
  EXPECT_EQ(core.ModuleIds(), std::vector<int>{1001});
  std::string daily = testenv::ReadFile(DailyLogPath());
  EXPECT_NE(daily.find("CORVANE_RETURN_MODULE_CRASH"), std::string::npos);
  EXPECT_NE(daily.find("CORVANE_RETURN_MODULE_INITIAL_FAILD"), std::string::npos);
  EXPECT_NE(daily.find("ErrorModuleBadModule"), std::string::npos);
  EXPECT_EQ(core.UnloadModule(4242), CORE_ERR_NOT_LOADED);
  // Unloading here also deletes the module while the local trace still exists; the fixture's core
  // would outlive it.
  EXPECT_EQ(core.UnloadModule(1001), ENGINE_OK);
  EXPECT_EQ(trace.events.back(), "delete 1001");
}

TEST_F(GameCoreTest, UpdatesOnlyWhenMoreThanTheIntervalPassed) {
  auto* m = new FakeModule(1001, nullptr);
  core.LoadModule(m, 1, 0);
  struct Step {
    uint64_t advance;
    int updates;
  };
  // The first pass is more than 10 ms after time 0.
  const Step steps[] = {{11, 1}, {10, 1}, {1, 2}, {5, 2}, {6, 3}};
  // Core time runs 11, 21, 22, 27, 33. At 21 exactly 10 ms have passed since the update at 11,
  // which is not enough; at 22 it is 11 ms. At 27 only 5 ms have passed, at 33 again 11.
  for (const Step& s : steps) {
    Pass(s.advance);
    EXPECT_EQ(m->updates, s.updates) << "after +" << s.advance;
  }
}

TEST_F(GameCoreTest, IntervalSurvivesTheClockWrap) {
  auto* m = new FakeModule(1001, nullptr);
  core.LoadModule(m, 1, 0);
  // Bring the core's 32-bit time to just below 2^32.
  Pass(0xFFFFFFFFull - 5);
  int before = m->updates;
  // 0xFFFFFFFA + 8 wraps to 2. The unsigned difference is still 8, so no update is due; 4 ms later
  // it is 12 and one is. Comparing the plain times would see the clock run backwards.
  Pass(8);  // the time wraps to 2
  EXPECT_EQ(m->updates, before);
  EXPECT_LT(core.GetTime(), 10u);
  Pass(4);
  EXPECT_EQ(m->updates, before + 1);
}

TEST_F(GameCoreTest, PostedMessagesReachModulesInOrderAndPass) {
  auto* first = new FakeModule(1002, nullptr);
  auto* second = new FakeModule(1003, nullptr);
  core.LoadModule(first, 1, 0);
  core.LoadModule(second, 1, 0);
  // During its update the first module posts to itself and to the later one.
  first->onUpdate = [](FakeModule* self) {
    // Posting on the first update alone keeps the second pass free of new messages.
    if (self->updates == 1) {
      self->PostMessage(1003, 7, 0, 0);
      self->PostMessage(1002, 8, 0, 0);
    }
  };
  core.PostMessage(1003, 1, 0, 0);
  core.PostMessage(1003, 2, 0, 0);
  Pass(11);
  EXPECT_EQ(second->received, (std::vector<int>{1, 2, 7}));  // the later module sees it at once
  EXPECT_TRUE(first->received.empty());
  Pass(11);
  EXPECT_EQ(first->received, std::vector<int>{8});  // the earlier one on the next pass
}

TEST_F(GameCoreTest, SendMessageReportsHandling) {
  auto* m = new FakeModule(1004, nullptr);
  core.LoadModule(m, 1, 0);
  EXPECT_TRUE(core.SendMessage(1004, 55, 0, 0));
  m->handled = false;
  EXPECT_FALSE(core.SendMessage(1004, 56, 0, 0));
  EXPECT_FALSE(core.SendMessage(1010, 1002, 0, 0));  // no module takes error reports
  // 56 was delivered as well: a false result means the module did not handle it, not that it never
  // arrived.
  EXPECT_EQ(m->received, (std::vector<int>{55, 56}));
}

TEST_F(GameCoreTest, QueueLimitDropsAndFreesTheWholeRing) {
  auto* m = new FakeModule(1005, nullptr, "Limited", 3);
  core.LoadModule(m, 0, 0);  // disabled: messages wait in its ring
  for (int i = 0; i < 3; ++i) core.PostMessage(1005, 100 + i, 0, 0);
  Pass(11);
  Pass(11);  // exactly the limit: nothing is lost
  EXPECT_EQ(m->Ring().Count(), 3);
  EXPECT_TRUE(m->discarded.empty());
  // The pass that moves 103 in leaves 4 waiting. The next pass discards those 4, and 104 then
  // enters an empty ring, so it survives.
  core.PostMessage(1005, 103, 0, 0);
  Pass(11);  // now 4 wait, one more than the limit
  EXPECT_EQ(m->Ring().Count(), 4);
  core.PostMessage(1005, 104, 0, 0);
  Pass(11);
  EXPECT_EQ(m->discarded, (std::vector<int>{100, 101, 102, 103}));
  // Commands to the core, id 0, carry the address of a module id, not the id itself.
  int id = 1005;
  core.SendMessage(0, MM_CORE_ENABLE, reinterpret_cast<intptr_t>(&id), 0);
  Pass(11);
  EXPECT_EQ(m->received, std::vector<int>{104});
}

TEST_F(GameCoreTest, ErrorReportsPostedAreDroppedNotKept) {
  core.PostMessage(ERROR_REPORT_ID, MM_ERROR_MODULE_FAILED, 0, 0);
  EXPECT_EQ(core.PostedCount(), 0u);
  EXPECT_NE(testenv::ReadFile(DailyLogPath()).find("error report 1002"), std::string::npos);
  // Unlike an error report, it stays in the core's posted queue, where a module loaded later could
  // still claim it.
  core.PostMessage(4321, 1, 0, 0);  // an unknown module's message waits
  Pass(11);
  EXPECT_EQ(core.PostedCount(), 1u);
}

TEST_F(GameCoreTest, CoreCommandsRunAfterTheModulesInPostingOrder) {
  auto* m = new FakeModule(1001, nullptr);
  core.LoadModule(m, 1, 0);
  // A posted command keeps this address until the pass that runs it, so the id must live at least
  // that long.
  static int id = 1001;
  core.PostMessage(0, MM_CORE_DISABLE, reinterpret_cast<intptr_t>(&id), 0);
  Pass(11);
  EXPECT_EQ(m->updates, 1);  // stepped before the command ran
  EXPECT_FALSE(m->IsEnabled());
  core.PostMessage(0, MM_CORE_ENABLE, reinterpret_cast<intptr_t>(&id), 0);
  core.PostMessage(0, MM_CORE_UNLOAD, reinterpret_cast<intptr_t>(&id), 0);
  Pass(11);
  // The module is deleted by now, so the pointer m must not be used for a check here.
  EXPECT_TRUE(core.ModuleIds().empty());
}

TEST_F(GameCoreTest, ThrowingProtectedModuleIsDisabledAndReported) {
  auto* bad = new FakeModule(1003, nullptr, "PaintModule");
  auto* next = new FakeModule(1004, nullptr);
  // The last argument marks the module as protected, which decides what an exception does to it:
  // bad is switched off and reported, next is merely logged.
  core.LoadModule(bad, 1, 1);
  core.LoadModule(next, 1, 0);
  bad->throwInUpdate = true;
  Pass(11);
  EXPECT_FALSE(bad->IsEnabled());
  EXPECT_EQ(next->updates, 1);  // the pass went on
  ASSERT_EQ(boxes.size(), 1u);
  // 模块:<PaintModule>因故障关闭!
  const std::string text = "\xC4\xA3\xBF\xE9:<PaintModule>\xD2\xF2\xB9\xCA\xD5\xCF\xB9\xD8\xB1\xD5!";
  // The box text is compared as GBK bytes, not as UTF-8.
  EXPECT_EQ(boxes[0], text);
  Pass(11);
  EXPECT_EQ(bad->updates, 1);
  // An unprotected module's exception is logged and does not leave the pass.
  next->throwInUpdate = true;
  EXPECT_NO_THROW(Pass(11));
  EXPECT_TRUE(next->IsEnabled());
}

TEST_F(GameCoreTest, NestedFramePassIsANoOp) {
  auto* m = new FakeModule(1001, nullptr);
  core.LoadModule(m, 1, 0);
  // -1 would show that the hook never ran; 1 shows that the inner RunFrame stepped nothing.
  int nestedUpdates = -1;
  m->onUpdate = [&](FakeModule* self) {
    if (self->updates == 1) {
      // More than the interval, so a nested pass would have stepped the module if it were allowed
      // to run.
      clock.Advance(50);
      core.RunFrame();  // as a modal box pumping the timer would
      nestedUpdates = self->updates;
    }
  };
  Pass(11);
  EXPECT_EQ(nestedUpdates, 1);
  // The inner call must not leave the frame flag set, or later passes would be skipped too.
  EXPECT_FALSE(core.InFrame());
}

TEST(GameCoreShutdown, PostedMessagesAreHandedBackToTheirModules) {
  std::vector<int> discarded;
  {
    plat::FakeClock clock(0);
    GameCore core(&clock);
    // The base class records discards in the module itself, which dies with the core. This one
    // writes to a vector outside the block.
    struct Keeper : FakeModule {
      std::vector<int>* out;
      Keeper(std::vector<int>* o) : FakeModule(1002, nullptr), out(o) {}
      void DiscardMessage(const ModuleMessage& m) override { out->push_back(m.message); }
    };
    core.LoadModule(new Keeper(&discarded), 1, 0);
    // No pass runs, so the message is still in the core's posted queue, not in the module's ring,
    // when the core is destroyed.
    core.PostMessage(1002, 1019, 0, 0);
    core.PostMessage(9999, 5, 0, 0);  // no module: simply dropped
  }
  EXPECT_EQ(discarded, std::vector<int>{1019});
}

TEST(ModuleMessageRing, GrowsKeepingOrder) {
  ModuleMessageRing ring;
  for (int i = 0; i < 40; ++i) ring.Push({1, i, 0, 0});
  EXPECT_GE(ring.Capacity(), 41);
  ModuleMessage m;
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(ring.Pop(m));
    EXPECT_EQ(m.message, i);
  }
  EXPECT_FALSE(ring.Pop(m));
}

// The stored messages end exactly at the ring's end when it grows: the next
// message goes right after them, not to the front of the bigger array.
TEST(ModuleMessageRing, GrowsWhenTheStoredMessagesEndAtTheRingsEnd) {
  ModuleMessageRing ring;
  ModuleMessage m;
  ring.Push({1, -1, 0, 0});
  ASSERT_TRUE(ring.Pop(m));  // the read index is now 1
  const int firstCapacity = ring.Capacity();
  // With capacity N, messages 0 to N-2 fill slots 1 to N-1 and the write index wraps to 0. The
  // last push then has to grow the ring, and must place N-1 behind the others.
  for (int i = 0; i < firstCapacity; ++i) ring.Push({1, i, 0, 0});
  ASSERT_GT(ring.Capacity(), firstCapacity);
  for (int i = 0; i < firstCapacity; ++i) {
    ASSERT_TRUE(ring.Pop(m));
    EXPECT_EQ(m.message, i);
  }
  EXPECT_FALSE(ring.Pop(m));
}

}  // namespace
