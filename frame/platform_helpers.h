#pragma once
// Small helpers that the frame and the layers above share: texts, colours,
// wealth titles, the machine's adapter addresses and id, and the paths of the
// hall's and the game's files.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/text.h"

using plat::ParseRgb;
using plat::TrimSpaces;
std::string IntToText(int value);
// The URL with "?query" or "&query" appended (nothing for an empty query).
std::string AppendQuery(const std::string& url, const std::string& query);
// The title of the highest silver threshold reached (GBK).
std::string GetWealthTitle(int32_t silver);

// The hardware addresses of the Ethernet adapters, in interface order,
// appended while they fit in 128 bytes. Returns how many were appended, -1
// when the adapter list cannot be read. sysClassNet is the folder to read
// (the system's /sys/class/net unless a test gives another).
int GetMacAddresses(uint8_t out[128], const std::string& sysClassNet = "/sys/class/net");

// The hall's configuration folder (where "rvtg.ini" lives), a setting:
// $VONU_HALL_ROOT when set, else $XDG_CONFIG_HOME/brellin, else
// ~/.config/brellin. Native form with a trailing "/".
std::string GetHallConfigDir();
// "rvtg.ini" in that folder (native path).
std::string GetRvtgIniPath();
// [SYSTEM] "ExePath" of "rvtg.ini" (GBK, at most 259 characters), or empty.
std::string GetHallExePath();
// The folder of the hall program with a trailing separator (GBK); the
// configuration folder when no hall program is named.
std::string GetHallRoot();
std::string GetAdvertDomainFile();
std::string GetHallIniPath();  // "GameHall.ini" under the hall root

// The game's own files (GBK program paths).
std::string GetExeDir();                                     // the program folder
std::string GetGameIniPath(const std::string& gameCode);     // "<program>/<code>.ini"
// The game ini's [SKIN] "Path" when that file exists, else "skins\skin.ini"
// in the program's resource folder when it exists, else empty.
std::string GetSkinIniPath(const std::string& gameCode);
std::string GetTempDir();                                    // "<program>/temp\", made when missing
std::string GetUserSettingsPath(int32_t userId);             // "<hall root>users\<id>.dat"
std::string GetPortraitDir();                                // "<hall root>Share\Image\portrait\"
std::string GetCharacterDir(int kind);                       // "<hall root>Share\Image\Character\<kind>\"

// The machine's id (at most 31 characters): the adapters' addresses in hex,
// else the stored [SYSTEM] "UniqueID", else a new random id that is stored.
std::string GetMachineId(const std::string& sysClassNet = "/sys/class/net");
