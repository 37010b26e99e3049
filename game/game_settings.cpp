/*
 * Moves settings between ini sections and plain structs, and builds the small strings and levels
 * the game derives from numbers. Two tables pair each key with a struct member, and the read and
 * write loops run over them, so a key added to a table is handled without touching the loops.
 * Nothing is cached: each read goes to the file again.
 */
#include "game/game_settings.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/ini.h"

namespace {

// Ties a key to a member through a pointer to member. Reading and writing share the table, so both
// use the same key for a field.
struct IntKey {
  const char* key;
  int32_t GameSettings::*field;
};

// The order the keys are written in.
constexpr IntKey kGameKeys[] = {
    {"QuickCatch", &GameSettings::QuickCatch},   {"SoundEffect", &GameSettings::SoundEffect},
    {"BKMusic", &GameSettings::BKMusic},         {"SoundVolume", &GameSettings::SoundVolume},
    {"BKVolume", &GameSettings::BKVolume},       {"KeepSilence", &GameSettings::KeepSilence},
    {"RejectKanPaiAsk", &GameSettings::RejectKanPaiAsk}, {"nFangyan", &GameSettings::nFangyan},
};

struct AiKey {
  const char* key;
  int32_t AiWeights::*field;
};

constexpr AiKey kAiKeys[] = {
    {"weight_shape", &AiWeights::weight_shape}, {"weight_Shun", &AiWeights::weight_Shun},
    {"weight_Jiang", &AiWeights::weight_Jiang}, {"weight_PnPn", &AiWeights::weight_PnPn},
    {"weight_use", &AiWeights::weight_use},
};

// The file as it is now (a write replaces it whole, so a reading sees the
// old file or the new one); empty when missing.
plat::IniFile LoadIni(const std::string& iniPath) {
  // The result of Load is not looked at: after a failed load the lookups fall back to the defaults
  // their callers pass.
  plat::IniFile ini;
  ini.Load(plat::ResolveProgramPath(iniPath));
  return ini;
}

std::string Decimal(int32_t v) {
  // The longest int32, -2147483648, takes 11 characters and the closing zero, so 16 are enough.
  char text[16];
  std::snprintf(text, sizeof(text), "%d", v);
  return text;
}

}  // namespace

GameSettings ReadGameSettings(const std::string& iniPath) {
  const plat::IniFile ini = LoadIni(iniPath);
  GameSettings s;
  // The keys come from one loaded copy, so a write in between cannot mix old and new values.
  for (const IntKey& k : kGameKeys) s.*k.field = ini.GetInt(kGameSetSection, k.key, 0);
  return s;
}

bool WriteGameSettings(const std::string& iniPath, const GameSettings& settings) {
  std::vector<std::pair<std::string, std::string>> keys;
  // Gathered first and handed over in a single call, which keeps the eight keys together in one
  // write.
  for (const IntKey& k : kGameKeys) keys.emplace_back(k.key, Decimal(settings.*k.field));
  return plat::WritePrivateProfileStrings(kGameSetSection, keys, iniPath);
}

AiWeights ReadAiWeights(const std::string& iniPath) {
  const plat::IniFile ini = LoadIni(iniPath);
  // An untouched AiWeights supplies the fallback for each key, so the default values live in that
  // struct alone.
  const AiWeights defaults;
  AiWeights w;
  for (const AiKey& k : kAiKeys) w.*k.field = ini.GetInt(kAiSection, k.key, defaults.*k.field);
  return w;
}

AutoRefillSettings ReadAutoRefill(const std::string& userPath) {
  AutoRefillSettings s;
  s.bAutoFix = plat::GetPrivateProfileInt(kFixDepositSection, "bAutoFix", 0, userPath);
  s.nFixDeposit = plat::GetPrivateProfileInt(kFixDepositSection, "nFixDeposit", 0, userPath);
  return s;
}

bool WriteAutoRefill(const std::string& userPath, const AutoRefillSettings& settings) {
  return plat::WritePrivateProfileStrings(
      kFixDepositSection, {{"bAutoFix", Decimal(settings.bAutoFix)}, {"nFixDeposit", Decimal(settings.nFixDeposit)}},
      userPath);
}

std::string ChineseNumeral(int n) {
  static const char* const kNumerals[] = {"零",   "一",   "二",   "三",   "四",   "五",   "六",
                                          "七",   "八",   "九",   "十",   "十一", "十二", "十三",
                                          "十四", "十五", "十六", "十七", "十八", "十九", "二十"};
  // The array's 21 entries are indexed by the number itself, so the bound must follow the array.
  if (n < 0 || n > 20) return {};
  return kNumerals[n];
}

std::string VoicePrefix(bool female, int32_t fangyan) {
  std::string prefix = female ? "female" : "male";
  // Female with dialect 2 gives "female2"; 0 or a negative number gives plain "female".
  if (fangyan > 0) prefix += Decimal(fangyan);
  return prefix;
}

std::string TileVoiceName(const std::string& prefix, int32_t tileCode) {
  // Prefix "male2" and tile 15 give "male2_15.wav".
  return prefix + "_" + Decimal(tileCode) + ".wav";
}

std::string ActionVoiceName(const std::string& prefix, const std::string& action) {
  return prefix + "_" + action + ".wav";
}

int RechargeMoneyLevel(int32_t minimumSilver) {
  // The amounts are matched exactly and are not thresholds: 2000 gives 0, though it lies between
  // 1600 and 6400.
  switch (minimumSilver) {
    case 400:
    case 1600:
      return 1;
    case 6400:
      return 5;
    case 51200:
      return 10;
    default:
      return 0;
  }
}

std::string FolderOfPath(const std::string& path) {
  size_t at = path.find_last_of("\\/");
  // The separator itself is left out: "a\b/c.wav" gives "a\b". A bare file name gives an empty
  // string.
  return at == std::string::npos ? std::string() : path.substr(0, at);
}
