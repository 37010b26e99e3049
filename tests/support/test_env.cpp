#include "tests/support/test_env.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <atomic>
#include <filesystem>

namespace testenv {
namespace {
std::string g_home;
}

const std::string& HomeDir() {
  if (g_home.empty()) {
    const char* h = std::getenv("VONU_HOME");
    g_home = h ? h : "/tmp";
  }
  return g_home;
}

std::string MakeTempDir(const std::string& tag) {
  static std::atomic<int> counter{0};
  std::string dir = HomeDir() + "/" + tag + "." + std::to_string(counter++);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace testenv
