#pragma once
// The generated default skin in the screen tests, and the check that it
// holds every picture and sound the code asks for.
//
//   testenv::SkinWatch watch;          // opens the skin, starts recording
//   ... build and draw the screen ...
//   EXPECT_TRUE(watch.Complete());     // fails, listing each missing name
//
// A test that asks for a missing name on purpose (a fallback case) names it
// with watch.Allow("Frame_Top.imge").
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class ResourceModule;

namespace testenv {

// The build's generated skin folder (the packs of the program's "skins"
// folder) and the hall root holding the generated character pictures.
std::string GeneratedSkinDir();
std::string GeneratedHallRoot();
// The build folder's "screens" folder, where screenshot tests keep their
// PNG files for people to look at.
std::string ScreensDir();

// Opens every ".cvr" of the generated skin in the resource module (the
// process's own by default); the number of packs opened.
int OpenGeneratedSkin(ResourceModule* resources = nullptr);

// While it lives, records each resource asked for by name, and those the
// registry did not hold (one watch at a time). Opens the generated skin first unless
// told not to.
class SkinWatch {
 public:
  explicit SkinWatch(bool openSkin = true, ResourceModule* resources = nullptr);
  ~SkinWatch();
  SkinWatch(const SkinWatch&) = delete;
  SkinWatch& operator=(const SkinWatch&) = delete;

  // Key texts (name + ".imge" / ".sound"), UTF-8, sorted, once each.
  std::vector<std::string> Missing() const;
  // Every name asked for in this process while a watch lived (found or
  // not), UTF-8, sorted; also written to screens/names-<test binary>.txt
  // when a watch ends.
  std::vector<std::string> Asked() const;
  // Success when nothing is missing but the allowed names.
  ::testing::AssertionResult Complete() const;
  void Allow(const std::string& keyTextUtf8) { allowed_.insert(keyTextUtf8); }
  void Clear();
  int PacksOpened() const { return packs_; }

 private:
  std::set<std::string> allowed_;
  int packs_ = 0;
};

}  // namespace testenv
