#pragma once
// The engine core: owns the modules, runs the frame pass, relays module
// messages, keeps the engine variables, the clock and the frame lock.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine_module.h"
#include "platform/clock.h"
#include "platform/sync.h"

// Results of LoadModule and UnloadModule.
enum : int {
  CORE_ERR_DUPLICATE = -99999,
  CORE_ERR_NOT_LOADED = -99998,
  CORE_ERR_INIT_FAILED = -99997,
};

// Milliseconds since creation, read from the program's clock.
class EngineClock {
 public:
  explicit EngineClock(plat::Clock* source = nullptr);
  uint64_t NowMs();

 private:
  plat::Clock* source_;  // nullptr: the clock in force when read
  uint64_t origin_;
  uint64_t last_ = 0;
  plat::Clock& Source() const { return source_ ? *source_ : plat::CurrentClock(); }
};

class GameCore {
 public:
  // The clock is the program's clock unless one is given (not owned).
  explicit GameCore(plat::Clock* clock = nullptr);
  virtual ~GameCore();
  GameCore(const GameCore&) = delete;
  GameCore& operator=(const GameCore&) = delete;

  void Start(intptr_t hostWindow);
  virtual void SetDefaults();

  int LoadModule(EngineModule* module, int enable, int protect);
  int UnloadModule(int id);
  void UnloadAll();
  EngineModule* FindModule(int id) const;

  bool SendMessage(int target, int message, intptr_t param, intptr_t extra);
  void PostMessage(int target, int message, intptr_t param, intptr_t extra);

  // One frame pass. A pass started while one runs on this thread (a modal
  // box pumping the timer) does nothing.
  void RunFrame();
  bool InFrame() const { return inFrame_; }

  uint32_t GetTime();

  void SetIntVar(int id, int value) { intVars_[id] = value; }
  int GetIntVar(int id) const;
  void SetStringVar(int id, const std::string& text) { stringVars_[id] = text; }
  // The stored text, or nullptr when the id was never set.
  const char* GetStringVar(int id) const;

  void Lock() { frameLock_.Lock(); }
  void Unlock() { frameLock_.Unlock(); }
  plat::RecursiveLock& FrameLock() { return frameLock_; }

  intptr_t GetHostWindow() const { return hostWindow_; }

  // Inspection for tests and diagnostics.
  size_t PostedCount() const { return posted_.size(); }
  std::vector<int> ModuleIds() const;

 private:
  void RunCoreCommand(int message, intptr_t param, intptr_t extra);
  void StepModule(EngineModule* m, uint32_t now);
  void ReportModuleFailure(EngineModule* m);
  // Error reports have no receiver: they are logged and dropped.
  void DropErrorReport(int message, intptr_t param);

  std::unique_ptr<EngineClock> clock_;
  std::vector<EngineModule*> modules_;
  std::list<ModuleMessage> posted_;
  plat::RecursiveLock frameLock_;
  std::map<int, int> intVars_;
  std::map<int, std::string> stringVars_;
  intptr_t hostWindow_ = 0;
  bool inFrame_ = false;
};
