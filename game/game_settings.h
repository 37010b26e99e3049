#pragma once
// The game's settings records and its small text services: the [GAMESET]
// and [AI] sections of the game ini, the [FIXDEPOSIT] section of the
// per-user file, the numerals of the chat lines, the voice file names and
// the recharge page's money level.
#include <cstdint>
#include <string>

#include "game/auto_play_choice.h"

struct GameSettings {
  int32_t QuickCatch = 0;
  int32_t BKMusic = 0;
  int32_t SoundEffect = 0;
  int32_t KeepSilence = 0;
  int32_t RejectKanPaiAsk = 0;
  int32_t BKVolume = 0;
  int32_t SoundVolume = 0;
  int32_t nFangyan = 0;
  bool operator==(const GameSettings&) const = default;
};
static_assert(sizeof(GameSettings) == 32, "GameSettings is 8 int32");

struct AutoRefillSettings {
  int32_t bAutoFix = 0;
  int32_t nFixDeposit = 0;
  bool operator==(const AutoRefillSettings&) const = default;
};
static_assert(sizeof(AutoRefillSettings) == 8, "AutoRefillSettings is 2 int32");

constexpr const char* kGameSetSection = "GAMESET";
constexpr const char* kAiSection = "AI";
constexpr const char* kFixDepositSection = "FIXDEPOSIT";

// The eight keys from one reading of the file; a missing file or key reads
// as 0.
GameSettings ReadGameSettings(const std::string& iniPath);
// Every key, "%d", in one rewrite of the file: a write that fails half way
// leaves the file as it was. False when the file could not be written.
bool WriteGameSettings(const std::string& iniPath, const GameSettings& settings);
// The auto-play weights from one reading of the file, each key with its
// default when missing.
AiWeights ReadAiWeights(const std::string& iniPath);
AutoRefillSettings ReadAutoRefill(const std::string& userPath);
bool WriteAutoRefill(const std::string& userPath, const AutoRefillSettings& settings);

// "零" to "二十" for 0-20; empty otherwise.
std::string ChineseNumeral(int n);
// "female" or "male", with the dialect number appended when above 0.
std::string VoicePrefix(bool female, int32_t fangyan);
std::string TileVoiceName(const std::string& prefix, int32_t tileCode);
std::string ActionVoiceName(const std::string& prefix, const std::string& action);
// From the room's minimum silver: 400 or 1600 give 1, 6400 gives 5, 51200
// gives 10, anything else 0.
int RechargeMoneyLevel(int32_t minimumSilver);
// The folder part of a path (up to the last backslash or slash).
std::string FolderOfPath(const std::string& path);
