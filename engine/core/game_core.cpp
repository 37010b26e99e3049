/*
 * Owns the engine modules, steps them once per frame and carries messages between them. LoadModule
 * attaches and initialises a module and appends it to the list that RunFrame walks in load order.
 * SendMessage calls its target at once, while PostMessage queues the message; each module is
 * offered the queue before its Tick, and queued commands for target 0, the core itself, run after
 * the modules. Load and step failures go to ERROR_REPORT_ID first and are logged when it does not
 * accept them.
 */
#include "engine/core/game_core.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "engine/core/engine_log.h"
#include "platform/msgbox.h"

// Source() reads source_, so source_ has to stay declared before origin_: members are initialised
// in declaration order.
EngineClock::EngineClock(plat::Clock* source) : source_(source), origin_(Source().NowMs()) {}

uint64_t EngineClock::NowMs() {
  uint64_t raw = Source().NowMs();
  // A clock that went backwards keeps the last value.
  uint64_t ms = raw >= origin_ ? raw - origin_ : 0;
  // With an origin of 1000, a reading of 1500 gives 500; if the source then falls back to 1200,
  // the result stays 500 instead of 200.
  if (ms < last_) ms = last_;
  last_ = ms;
  return ms;
}

GameCore::GameCore(plat::Clock* clock) : clock_(std::make_unique<EngineClock>(clock)) {}

// The queue is handled before UnloadAll, while FindModule can still find the modules that must
// free what their messages carry.
GameCore::~GameCore() {
  // Messages still posted are handed back to their modules, which free what
  // they carry; those for modules that are not loaded are dropped.
  for (const ModuleMessage& m : posted_)
    if (EngineModule* target = FindModule(m.target)) target->DiscardMessage(m);
  posted_.clear();
  UnloadAll();
}

void GameCore::SetDefaults() {
  SetIntVar(3, 22);
  SetIntVar(4, 16);
  SetIntVar(5, 14);
  SetIntVar(6, 12);
  SetIntVar(7, 40);
  SetIntVar(8, 0xffffff);
  SetIntVar(9, 0x8000);
  SetIntVar(10, 0);
  SetIntVar(11, 0xff0080);
  SetIntVar(16, 0);
  SetIntVar(17, 19840388);
  static const char* const kScrollBarPictures[] = {
      "ScrollBar_VertBack",    "ScrollBar_VertBtn",    "ScrollBar_VertPattern", "ScrollBar_VertUpBtn",
      "ScrollBar_VertDownBtn", "ScrollBar_HorzBack",   "ScrollBar_HorzBtn",     "ScrollBar_HorzPattern",
      "ScrollBar_HorzLeftBtn", "ScrollBar_HorzRightBtn"};
  // The order of the names fixes their ids: the vertical parts take 22 to 26 and the horizontal
  // ones 27 to 31.
  for (int i = 0; i < 10; ++i) SetStringVar(22 + i, kScrollBarPictures[i]);
}

void GameCore::Start(intptr_t hostWindow) {
  SetDefaults();
  hostWindow_ = hostWindow;
  StartRunLog();
  WriteRunLog("CorvaneVesion:%f", 1.0);
  WriteRunLog("CorvaneLastBulid:<%s>,<%s>", __DATE__, __TIME__);
}

// The core owns the module from this call on, even when loading fails: a duplicate or a module
// that cannot initialise is deleted, so the caller must not use its pointer after an error.
int GameCore::LoadModule(EngineModule* module, int enable, int protect) {
  if (!module) return CORE_ERR_INIT_FAILED;
  int id = module->GetId();
  if (FindModule(id)) {
    if (!SendMessage(ERROR_REPORT_ID, MM_ERROR_DUPLICATE_ID, reinterpret_cast<intptr_t>(&id), 0))
      WriteDailyLog("GameCore::LoadModule---->CORVANE_RETURN_MODULE_CRASH");
    delete module;
    return CORE_ERR_DUPLICATE;
  }
  module->AttachCore(this);
  // AttachCore comes first so that Initialize can use the core. The module is not in the list yet,
  // so FindModule does not find it during Initialize.
  if (!(module->GetFlags() & EngineModule::kInitialised) && module->Initialize() == 0) {
    if (!SendMessage(ERROR_REPORT_ID, MM_ERROR_INIT_FAILED, reinterpret_cast<intptr_t>(&id), 0)) {
      WriteDailyLog("GameCore::LoadModule---->CORVANE_RETURN_MODULE_INITIAL_FAILD");
      WriteDailyLog("ErrorModule%s", module->GetName());
    }
    delete module;
    return CORE_ERR_INIT_FAILED;
  }
  if (enable) module->Enable();
  module->SetProtected(protect != 0);
  modules_.push_back(module);
  return ENGINE_OK;
}

int GameCore::UnloadModule(int id) {
  auto it = std::find_if(modules_.begin(), modules_.end(),
                         [id](EngineModule* m) { return m->GetId() == id; });
  if (it == modules_.end()) return CORE_ERR_NOT_LOADED;
  EngineModule* m = *it;
  // Leaving the list before Shutdown hides the module from FindModule, and lets UnloadAll end even
  // when Release returns more than 0 and the module stays alive.
  modules_.erase(it);
  if (m->Release() <= 0) {
    m->Shutdown();
    delete m;
  }
  return ENGINE_OK;
}

void GameCore::UnloadAll() {
  while (!modules_.empty()) UnloadModule(modules_.front()->GetId());
}

EngineModule* GameCore::FindModule(int id) const {
  for (EngineModule* m : modules_)
    if (m->GetId() == id) return m;
  return nullptr;
}

std::vector<int> GameCore::ModuleIds() const {
  std::vector<int> ids;
  for (EngineModule* m : modules_) ids.push_back(m->GetId());
  return ids;
}

// False means either that no such module is loaded or that it did not answer ENGINE_OK. A core
// command gives true even when it had no effect.
bool GameCore::SendMessage(int target, int message, intptr_t param, intptr_t extra) {
  if (target == 0) {
    RunCoreCommand(message, param, extra);
    return true;
  }
  EngineModule* m = FindModule(target);
  return m && m->OnMessage(message, param, extra) == ENGINE_OK;
}

void GameCore::PostMessage(int target, int message, intptr_t param, intptr_t extra) {
  if (target == ERROR_REPORT_ID) {
    DropErrorReport(message, param);
    return;
  }
  // Only the values are queued, so whatever param points to must live until the message is
  // handled.
  posted_.push_back({target, message, param, extra});
}

void GameCore::DropErrorReport(int message, intptr_t param) {
  WriteDailyLog("GameCore: error report %d (param %ld) has no receiver", message,
                static_cast<long>(param));
}

// Cutting to 32 bits makes the time wrap to 0 after 2^32 ms, about 49.7 days.
uint32_t GameCore::GetTime() { return clock_ ? static_cast<uint32_t>(clock_->NowMs()) : 0; }

int GameCore::GetIntVar(int id) const {
  auto it = intVars_.find(id);
  return it == intVars_.end() ? -1 : it->second;
}

const char* GameCore::GetStringVar(int id) const {
  auto it = stringVars_.find(id);
  return it == stringVars_.end() ? nullptr : it->second.c_str();
}

// For enable, disable and unload, param is the address of a module id; for load it is the module
// itself, which starts protected and not enabled.
void GameCore::RunCoreCommand(int message, intptr_t param, intptr_t extra) {
  switch (message) {
    case MM_CORE_ENABLE:
    case MM_CORE_DISABLE: {
      if (!param) return;
      EngineModule* m = FindModule(*reinterpret_cast<const int*>(param));
      if (!m) return;
      if (message == MM_CORE_ENABLE) m->Enable(); else m->Disable();
      return;
    }
    case MM_CORE_LOAD:
      if (param) LoadModule(reinterpret_cast<EngineModule*>(param), 0, 1);
      return;
    case MM_CORE_UNLOAD:
      if (param) UnloadModule(*reinterpret_cast<const int*>(param));
      return;
    default:
      return;
  }
}

void GameCore::ReportModuleFailure(EngineModule* m) {
  // The failed module is disabled but stays loaded.
  m->Disable();
  int id = m->GetId();
  if (!SendMessage(ERROR_REPORT_ID, MM_ERROR_MODULE_FAILED, reinterpret_cast<intptr_t>(&id), 0)) {
    char text[256];
    snprintf(text, sizeof(text), "模块:<%s>因故障关闭!", m->GetName());
    plat::ShowMessageBox(text, "", plat::kMbOk);
    WriteDailyLog("%s", text);
  }
}

void GameCore::StepModule(EngineModule* m, uint32_t now) {
  if (m->IsProtected()) {
    try {
      m->CollectMessages(posted_);
      m->Tick(now);
    } catch (...) {
      ReportModuleFailure(m);
    }
    return;
  }
  // An unprotected module is not disabled, but its exception must not leave
  // the frame pass either.
  try {
    m->CollectMessages(posted_);
    m->Tick(now);
  } catch (const std::exception& e) {
    WriteDailyLog("GameCore::RunFrame: %s failed: %s", m->GetName(), e.what());
  } catch (...) {
    WriteDailyLog("GameCore::RunFrame: %s failed", m->GetName());
  }
}

void GameCore::RunFrame() {
  plat::ScopedLock hold(frameLock_);
  // The lock is recursive, so it stops other threads but not a nested call on this one; the flag
  // does that.
  if (inFrame_) return;
  inFrame_ = true;
  uint32_t now = GetTime();
  // Modules are loaded and unloaded outside the pass; index so that a module
  // loaded by a step is simply stepped from the next pass on.
  for (size_t i = 0; i < modules_.size(); ++i) StepModule(modules_[i], now);
  for (auto it = posted_.begin(); it != posted_.end();) {
    if (it->target == 0) {
      // The command is copied and erased before it runs. One that it posts to the core is appended
      // to the list and still runs in this loop.
      ModuleMessage cmd = *it;
      it = posted_.erase(it);
      RunCoreCommand(cmd.message, cmd.param, cmd.extra);
    } else {
      ++it;
    }
  }
  inFrame_ = false;
}
