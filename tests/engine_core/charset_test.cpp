// The program is compiled with GBK as its execution character set: the
// engine's Chinese literals must come out as GBK bytes.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/charset_probe.h"

TEST(Charset, EngineLiteralsAreGbk) {
  EXPECT_EQ(std::string(CharsetProbePackFailed()),
            "\xD7\xCA\xD4\xB4\xB0\xFC%s\xBC\xD3\xD4\xD8\xCA\xA7\xB0\xDC!");  // 资源包%s加载失败!
  EXPECT_EQ(std::string(CharsetProbeModuleClosed()),
            "\xC4\xA3\xBF\xE9:<%s>\xD2\xF2\xB9\xCA\xD5\xCF\xB9\xD8\xB1\xD5!");  // 模块:<%s>因故障关闭!
}
