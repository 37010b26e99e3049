/*
 * Returns two fixed Chinese message formats, each with one %s.
 */
#include "engine/core/charset_probe.h"

const char* CharsetProbePackFailed() { return "资源包%s加载失败!"; }
const char* CharsetProbeModuleClosed() { return "模块:<%s>因故障关闭!"; }
