#pragma once
// The bodies a hostile server floods the program with: every board
// notification, each body naming something new, so that the texts differ and
// only the program's bound on boards keeps them few; shared by the floods in
// the test process and those against the program run as a process.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/support/app_rig.h"
#include "tools/tableserver/ts_bodies.h"

namespace floodtest {

// How many times the floods run their counts: VONU_FLOOD_SCALE=20 sends every
// board code 10,000 times.
inline int Scale() {
  const char* s = std::getenv("VONU_FLOOD_SCALE");
  const int n = s ? std::atoi(s) : 1;
  return n > 0 ? n : 1;
}

inline void Put32(tsv::Bytes& b, size_t at, int32_t v) {
  if (b.size() < at + 4) b.resize(at + 4, '\0');
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
}

inline tsv::Bytes TextAt(size_t at, const std::string& gbk) {
  tsv::Bytes b(at, '\0');
  b += gbk;
  b += '\0';
  return b;
}

// A board code and the i-th body of its flood, own being the player's id.
struct BoardCode {
  int32_t code;
  tsv::Bytes (*body)(int i, int32_t own);
};

inline const BoardCode kBoardCodes[] = {
    {211138, [](int i, int32_t) { return TextAt(8, apprig::Gbk("服务器消息 " + std::to_string(i))); }},
    {210530, [](int i, int32_t) { return TextAt(0, apprig::Gbk("消息框 " + std::to_string(i))); }},
    {211137, [](int i, int32_t) {
       tsv::Bytes b(92, '\0');
       Put32(b, 8, 1);
       Put32(b, 28, i % 2400);
       Put32(b, 60, 2359);
       return b;
     }},
    {211110, [](int, int32_t own) { tsv::Bytes b; Put32(b, 0, own); return b; }},
    {211120, [](int, int32_t) { return tsv::Bytes(8, '\0'); }},
    {211130, [](int, int32_t own) { tsv::Bytes b; Put32(b, 0, own); return b; }},
    {211132, [](int, int32_t own) { tsv::Bytes b; Put32(b, 0, own); return b; }},
    {211134, [](int i, int32_t own) { tsv::Bytes b; Put32(b, 0, own); Put32(b, 12, i); return b; }},
    {211136, [](int i, int32_t) { tsv::Bytes b; Put32(b, 8, i); return b; }},
    {211800, [](int i, int32_t own) { tsv::Bytes b; Put32(b, 0, own); Put32(b, 4, 0); Put32(b, 8, i); return b; }},
};

}  // namespace floodtest
