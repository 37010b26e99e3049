// The application's panel services: a signed address only for a host of the
// web views' white list, and the program folder as the one local folder.
#include "panels/app_panel_services.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "frame/game_frame_app.h"
#include "frame/web_link.h"
#include "platform/files.h"
#include "tests/support/test_env.h"

namespace {

// A four-chair application with fixed arguments, just enough to construct the services on. The
// test below never starts it.
class ServicesApp : public GameFrameApp {
 public:
  ServicesApp() : GameFrameApp("vonu", 22359, 1, 1) {}
  int GetChairCount() const override { return 4; }
};

TEST(AppPanelServices, OnlyListedHostsAreSigned) {
  const std::string root = testenv::MakeTempDir("panelhall");
  // The variable makes the temporary folder the hall's root, so the list written below under
  // Share/advert is the one the services look up.
  setenv("VONU_HALL_ROOT", root.c_str(), 1);
  std::array<uint8_t, kWebKeyBlockSize> block{};
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + 3);
  WebListKey key;
  key.Set(block);
  const std::vector<uint8_t> list = EncipherWhiteList(key, {"pay.example"});
  std::filesystem::create_directories(root + "/Share/advert");
  ASSERT_TRUE(plat::WriteFileBytes(root + "/Share/advert/domain.dat", list.data(), list.size()));

  ServicesApp app;
  AppPanelServices services(app);
  struct Case {
    const char* url;
    bool listed;
  };
  // The list can be read back only with the block that enciphered it. The shared key points at
  // this local array, so it is reset to null before the array goes out of scope.
  WebListKey::SetSharedForTest(&block);
  const Case cases[] = {
      {"https://pay.example/recharge", true}, {"http://www.pay.example/a", true},
      {"https://evil.example/pay.example", false}, {"https://pay.example.evil.example/", false},
      {"file:///etc/passwd", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(services.IsListedHost(c.url), c.listed) << c.url;
  WebListKey::SetSharedForTest(nullptr);
  unsetenv("VONU_HALL_ROOT");

  EXPECT_EQ(services.GetProgramFolders(), std::vector<std::string>{plat::ProgramDir()});
}

}  // namespace
