/*
 * Gathers the names the resource module is asked for while a SkinWatch lives, and turns those it
 * did not find into a test result. The module calls the free function Record, so the names lie in
 * file-level sets under one mutex and not in the watch. The constructor opens the packs, empties
 * the missing names and sets the observer; Missing, Asked and Complete read the sets; the
 * destructor removes the observer and merges the asked names into a listing on disk. Missing names
 * start anew with each watch, asked names gather for the life of the process.
 */
#include "tests/support/skin_check.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "engine/media/resource_module.h"
#include "engine/media/resource_watch.h"
#include "platform/files.h"
#include "platform/text.h"

namespace testenv {

namespace {

// Guards both sets and the flag. It is not recursive, so code that holds it must not call Asked,
// Missing or Clear.
std::mutex g_mutex;
std::set<std::string> g_missing;  // GBK key texts, this watch's
std::set<std::string> g_asked;    // every name this process asked for
bool g_watching = false;

void Record(std::string_view keyText, bool found) {
  std::lock_guard<std::mutex> lock(g_mutex);
  // An empty name (".imge") asks for no picture at all: nothing a skin holds.
  if (!g_watching || keyText.empty() || keyText[0] == '.') return;
  g_asked.insert(std::string(keyText));
  if (!found) g_missing.insert(std::string(keyText));
}

// screens/names-<test binary>.txt: every name the binary's tests asked for,
// UTF-8, one a line, for people to see what the screens use. CTest runs each
// test in a process of its own, several at once: each merges its names into
// the file under a lock.
void WriteAskedListing() {
  // Reads g_asked without locking: the caller holds g_mutex.
  std::error_code ec;
  const std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).filename().string();
  if (ec || exe.empty()) return;
  std::filesystem::create_directories(ScreensDir(), ec);
  const std::string path = ScreensDir() + "/names-" + exe + ".txt";
  // The lock is on a file of its own, so it holds whether or not writing the listing puts a new
  // file in its place.
  const int lock = ::open((path + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
  if (lock < 0) return;
  if (::flock(lock, LOCK_EX) == 0) {
    std::set<std::string> names;
    // Read only once the lock is held, so names another process has just merged are kept. A name
    // counts once its line feed is seen, and the writer below ends each line with one.
    if (auto old = plat::ReadFileBytes(path, 16u << 20)) {
      std::string line;
      for (uint8_t b : *old) {
        if (b != '\n') {
          line += static_cast<char>(b);
        } else if (!line.empty()) {
          names.insert(line);
          line.clear();
        }
      }
    }
    for (const std::string& k : g_asked) names.insert(plat::GbkToUtf8(k));
    std::string text;
    for (const std::string& n : names) text += n + "\n";
    plat::WriteFileAtomic(path, text.data(), text.size());
    ::flock(lock, LOCK_UN);
  }
  ::close(lock);
}

}  // namespace

std::string GeneratedSkinDir() { return VONU_SKIN_DIR; }
std::string GeneratedHallRoot() { return VONU_SKIN_HALL_ROOT; }
std::string ScreensDir() { return VONU_SCREENS_DIR; }

int OpenGeneratedSkin(ResourceModule* resources) {
  if (!resources) resources = ResourceModule::Instance();
  std::vector<std::string> packs;
  std::error_code ec;
  for (const auto& item : std::filesystem::directory_iterator(GeneratedSkinDir(), ec))
    if (item.path().extension() == ".cvr") packs.push_back(item.path().string());
  // The folder is listed in no fixed order; sorting makes the packs open in the same order on each
  // run.
  std::sort(packs.begin(), packs.end());
  int opened = 0;
  // The registry takes GBK program paths.
  for (const std::string& p : packs)
    if (resources->OpenPack(plat::Utf8ToGbk(p)) > 0) ++opened;
  return opened;
}

SkinWatch::SkinWatch(bool openSkin, ResourceModule* resources) {
  // Before the observer is set, so nothing asked for during the opening is recorded.
  if (openSkin) packs_ = OpenGeneratedSkin(resources);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_missing.clear();
  g_watching = true;
  SetResourceRequestObserver(&Record);
}

SkinWatch::~SkinWatch() {
  // The observer goes first. A Record call that waits for the mutex meanwhile then finds
  // g_watching false and adds nothing.
  SetResourceRequestObserver(nullptr);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_watching = false;
  g_missing.clear();
  WriteAskedListing();
}

std::vector<std::string> SkinWatch::Asked() const {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<std::string> out;
  for (const std::string& k : g_asked) out.push_back(plat::GbkToUtf8(k));
  // The set is ordered by GBK bytes, which is not the order of the UTF-8 texts.
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> SkinWatch::Missing() const {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<std::string> out;
  for (const std::string& k : g_missing) out.push_back(plat::GbkToUtf8(k));
  std::sort(out.begin(), out.end());
  return out;
}

::testing::AssertionResult SkinWatch::Complete() const {
  // Allowed names are compared as whole UTF-8 key texts, so "Frame_Top" would not excuse
  // "Frame_Top.imge".
  std::string list;
  for (const std::string& k : Missing())
    if (!allowed_.count(k)) list += "\n  " + k;
  if (list.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the generated skin (" << GeneratedSkinDir()
                                       << ") lacks names the code asked for; add them to a sheet in "
                                          "tools/skingen/sheets:"
                                       << list;
}

void SkinWatch::Clear() {
  // Forgets the missing names only; the asked and the allowed ones stay.
  std::lock_guard<std::mutex> lock(g_mutex);
  g_missing.clear();
}

}  // namespace testenv
