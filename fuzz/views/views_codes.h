#pragma once
// The codes a step of the views targets names, by their place (the seeds
// name them through Pick): every code a server sends to a table, the
// platform's (boards, seats, chat, notices, match screens), the mahjong
// table's and the game's.
#include <cstddef>
#include <cstdint>

namespace viewsfuzz {

inline constexpr int32_t kCodes[] = {
    // The platform's sink.
    201200, 211400, 201210, 211030, 211000, 201212, 201213, 211025, 211020, 211120, 211110, 211130, 211132,
    211134, 211136, 211137, 211138, 211200, 211410, 211800, 211900, 211910, 211920, 211011, 211010, 211028,
    211150, 211170, 210530, 211199, 211220, 211241, 211190, 211191, 211210, 211230, 211201, 211202, 211203,
    211204, 211205, 211206, 211242, 211243, 211510, 211600, 211601, 211930, 211931, 211700, 211430, 211440,
    214100, 214101, 214102, 214103, 60031, 214110,
    // The mahjong table's.
    201160, 211240, 211300, 222170, 229160, 229165, 229170, 229175, 229180, 229185, 229190, 229195, 229197,
    229199, 229210, 229500, 229550, 229570, 229580,
    // The game's.
    211040, 211080, 229700, 230002,
};
inline constexpr size_t kPicks = sizeof(kCodes) / sizeof(kCodes[0]);

// The place of a code in the table (0 for a code it does not hold).
constexpr uint8_t Pick(int32_t code) {
  for (size_t i = 0; i < kPicks; ++i)
    if (kCodes[i] == code) return static_cast<uint8_t>(i);
  return 0;
}

}  // namespace viewsfuzz
