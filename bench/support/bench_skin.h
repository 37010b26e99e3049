#pragma once
// The generated default skin in the benchmarks. A bench that draws screens
// opens the skin's packs (with the pps decoder installed, as the program
// does) and watches every picture and sound the code asks for by name:
//
//   benchskin::Skin skin(resources);   // opens the packs, starts watching
//   ... set up ...
//   if (!skin.Check(state)) return;    // before the timed loop
//   for (auto _ : state) ...
//   skin.Check(state);                 // and after it
//
// A name the skin lacks makes the bench fail: the benchmark reports the
// missing names as its error and the process ends with status 1, so that a
// bench never measures a screen that draws nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/media/media_hooks.h"
#include "engine/media/resource_module.h"
#include "engine/media/resource_watch.h"
#include "platform/text.h"

namespace benchskin {

// The build's generated skin folder, or $VONU_SKIN_DIR when set.
inline std::string SkinDir() {
  const char* dir = std::getenv("VONU_SKIN_DIR");
  return dir ? dir : VONU_SKIN_DIR;
}

namespace detail {

inline std::mutex& Lock() {
  static std::mutex m;
  return m;
}
inline std::set<std::string>& Missing() {  // GBK key texts
  static std::set<std::string> names;
  return names;
}
inline bool& Failed() {
  static bool failed = false;
  return failed;
}

inline void Record(std::string_view keyText, bool found) {
  // An empty name (".imge") asks for no picture at all.
  if (found || keyText.empty() || keyText[0] == '.') return;
  std::lock_guard<std::mutex> hold(Lock());
  Missing().insert(std::string(keyText));
}

// At exit: a bench that missed a name fails the process.
inline void ExitStatus() {
  if (!Failed()) return;
  std::fflush(nullptr);
  std::_Exit(1);
}

}  // namespace detail

class Skin {
 public:
  // Opens every ".cvr" of the skin in resources (the process's own when
  // null) and starts watching; one Skin at a time.
  explicit Skin(ResourceModule* resources = nullptr) {
    InstallPpsCodec();
    if (!resources) resources = ResourceModule::Instance();
    std::vector<std::string> packs;
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(SkinDir(), ec))
      if (item.path().extension() == ".cvr") packs.push_back(item.path().string());
    std::sort(packs.begin(), packs.end());
    for (const std::string& p : packs)
      if (resources && resources->OpenPack(plat::Utf8ToGbk(p)) > 0) ++packs_;
    {
      std::lock_guard<std::mutex> hold(detail::Lock());
      detail::Missing().clear();
    }
    SetResourceRequestObserver(&detail::Record);
    static const bool registered = (std::atexit(&detail::ExitStatus), true);
    (void)registered;
  }
  ~Skin() { SetResourceRequestObserver(nullptr); }
  Skin(const Skin&) = delete;
  Skin& operator=(const Skin&) = delete;

  // False, with the bench failed, when no pack opened or a name was missing.
  bool Check(benchmark::State& state) const {
    std::string error;
    if (packs_ == 0) error = "no pack of the generated skin opened in " + SkinDir();
    {
      std::lock_guard<std::mutex> hold(detail::Lock());
      if (!detail::Missing().empty()) {
        error = "the generated skin lacks:";
        for (const std::string& k : detail::Missing()) {
          error += ' ';
          error += plat::GbkToUtf8(k);
        }
      }
    }
    if (error.empty()) return true;
    if (!state.error_occurred()) state.SkipWithError(error.c_str());
    detail::Failed() = true;
    return false;
  }

 private:
  int packs_ = 0;
};

}  // namespace benchskin
