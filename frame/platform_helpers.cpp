/*
 * Turns numbers and addresses into text, and works out where the hall and the game keep their
 * files and how a machine is identified. The file paths build on one another: the config directory
 * leads to rvtg.ini, whose ExePath entry gives the hall root, and the hall's data paths are
 * appended to that root. Game settings and the temp directory hang off the program's own directory
 * instead. Directory results are expected to end in a separator, since callers append names
 * directly. The machine id draws on the adapter addresses first and on rvtg.ini when there are
 * none.
 */
#include "frame/platform_helpers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/ini.h"
#include "platform/text.h"
#include "net/sys_helpers.h"

std::string IntToText(int value) { return std::to_string(value); }

// The query comes without a leading separator: "p?a=1" with "b=2" gives "p?a=1&b=2", while "p"
// gives "p?b=2".
std::string AppendQuery(const std::string& url, const std::string& query) {
  if (query.empty()) return url;
  return url + (url.find('?') == std::string::npos ? "?" : "&") + query;
}

std::string GetWealthTitle(int32_t silver) {
  static const char* const kTitles[] = {
      "临时工", "合同工", "正式工", "副主管", "主管", "副经理", "经理", "副总经理", "总经理", "副总裁",
      "总裁", "董事", "副董事长", "董事长", "富豪", "大富豪", "超级富豪", "超级大富豪", "世界首富"};
  if (silver < 0) return "负债";
  if (silver < 100) return "待业";
  int level = 0;
  // Level n begins at 100 * 2^n, so 100 to 199 stays at level 0. For 1000 the thresholds 200, 400
  // and 800 are passed and 1600 is not, giving level 3. The bound of 18 is the last index of
  // kTitles and must change with the table.
  for (int64_t threshold = 200; level < 18 && silver >= threshold; threshold *= 2) ++level;
  return kTitles[level];
}

// Packs the addresses back to back, without lengths, and returns how many were written, not the
// byte count. The result is -1 if the directory cannot be opened and 0 if no adapter qualifies.
int GetMacAddresses(uint8_t out[128], const std::string& sysClassNet) {
  std::error_code ec;
  std::filesystem::directory_iterator it(sysClassNet, ec);
  if (ec) return -1;
  struct Adapter {
    int index;
    std::vector<uint8_t> address;
  };
  std::vector<Adapter> adapters;
  auto readText = [](const std::filesystem::path& p) {
    std::ifstream in(p);
    std::string s;
    std::getline(in, s);
    return s;
  };
  for (const auto& entry : it) {
    // Type 1 is an Ethernet-like hardware address; loopback is 772.
    if (readText(entry.path() / "type") != "1") continue;
    std::string addr = readText(entry.path() / "address");
    std::vector<uint8_t> bytes;
    // Each step of 3 passes two hex digits and their separator; the condition amounts to i <
    // addr.size().
    for (size_t i = 0; i + 1 < addr.size() + 1 && bytes.size() < 32; i += 3) {
      unsigned v;
      if (std::sscanf(addr.c_str() + i, "%2x", &v) != 1) break;
      bytes.push_back(static_cast<uint8_t>(v));
    }
    if (bytes.empty()) continue;
    adapters.push_back({std::atoi(readText(entry.path() / "ifindex").c_str()), bytes});
  }
  // Directory order is unspecified, and GetMachineId uses the leading bytes, so sorting by
  // interface index keeps its result repeatable.
  std::sort(adapters.begin(), adapters.end(), [](const Adapter& a, const Adapter& b) { return a.index < b.index; });
  size_t used = 0;
  int count = 0;
  for (const Adapter& a : adapters) {
    // An address is stored whole or not at all.
    if (used + a.address.size() > 128) break;
    std::copy(a.address.begin(), a.address.end(), out + used);
    used += a.address.size();
    ++count;
  }
  return count;
}

std::string GetHallConfigDir() {
  std::string dir;
  // A variable that is set but empty counts as unset here and for XDG_CONFIG_HOME.
  if (const char* r = std::getenv("VONU_HALL_ROOT"); r && *r) {
    dir = r;
  } else if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
    dir = std::string(x) + "/brellin";
  } else {
    const char* h = std::getenv("HOME");
    dir = std::string(h ? h : ".") + "/.config/brellin";
  }
  if (dir.back() != '/') dir += '/';
  return dir;
}

std::string GetRvtgIniPath() { return GetHallConfigDir() + "rvtg.ini"; }

std::string GetHallExePath() {
  std::string path = plat::GetPrivateProfileString("SYSTEM", "ExePath", "", plat::Utf8ToGbk(GetRvtgIniPath()));
  return path.substr(0, plat::GbkCutLength(path, 259));
}

std::string GetHallRoot() {
  std::string exe = GetHallExePath();
  size_t sep = exe.find_last_of("\\/");
  if (exe.empty() || sep == std::string::npos) return plat::Utf8ToGbk(GetHallConfigDir());
  // Keeps the separator: "C:\Hall\a.exe" yields "C:\Hall\".
  return exe.substr(0, sep + 1);
}

std::string GetExeDir() { return plat::Utf8ToGbk(plat::ProgramDir()); }

std::string GetGameIniPath(const std::string& gameCode) { return GetExeDir() + gameCode + ".ini"; }

std::string GetSkinIniPath(const std::string& gameCode) {
  std::string path = plat::GetPrivateProfileString("SKIN", "Path", "", GetGameIniPath(gameCode));
  path = path.substr(0, plat::GbkCutLength(path, 259));
  // The resolved form serves only the existence test; the caller gets the path as configured.
  if (!path.empty() && plat::FileExists(plat::ResolveProgramPath(path))) return path;
  // The skin's own ini comes with its packs, beside the executable.
  std::string fallback = plat::Utf8ToGbk(plat::ResourceDir()) + "skins\\skin.ini";
  return plat::FileExists(plat::NativePath(fallback)) ? fallback : std::string();
}

std::string GetTempDir() {
  std::string dir = GetExeDir() + "temp\\";
  plat::MakeDirectories(plat::ResolveProgramPath(dir));
  return dir;
}

std::string GetUserSettingsPath(int32_t userId) { return GetHallRoot() + "users\\" + std::to_string(userId) + ".dat"; }

std::string GetPortraitDir() { return GetHallRoot() + "Share\\Image\\portrait\\"; }

std::string GetCharacterDir(int kind) {
  return GetHallRoot() + "Share\\Image\\Character\\" + std::to_string(kind) + "\\";
}

std::string GetAdvertDomainFile() { return GetHallRoot() + "Share\\advert\\domain.dat"; }

std::string GetHallIniPath() { return GetHallRoot() + "GameHall.ini"; }

std::string GetMachineId(const std::string& sysClassNet) {
  uint8_t buffer[128] = {};
  std::string id;
  if (GetMacAddresses(buffer, sysClassNet) <= 0) {
    id = plat::GetPrivateProfileString("SYSTEM", "UniqueID", "", plat::Utf8ToGbk(GetRvtgIniPath()));
    id = id.substr(0, 31);
  } else {
    static const char kHex[] = "0123456789abcdef";
    // One 6-byte address fills 12 digits, and the zeroed buffer supplies the rest.
    for (int i = 0; i < 16; ++i) {  // 16 bytes give the 31 digits kept
      id += kHex[buffer[i] >> 4];
      id += kHex[buffer[i] & 15];
    }
    id.resize(31);
  }
  id = TrimSpaces(id);
  // Reached only without adapter addresses and without a stored id; the new id is saved so that
  // the next call can read it back.
  if (id.empty()) {
    MakeRandomHexId(id);
    plat::MakeDirectories(GetHallConfigDir());
    plat::WritePrivateProfileString("SYSTEM", "UniqueID", id, plat::Utf8ToGbk(GetRvtgIniPath()));
  }
  return id;
}
