#pragma once
// Two of the engine's texts, exposed so a test can check the bytes the
// compiler wrote for them.
const char* CharsetProbePackFailed();
const char* CharsetProbeModuleClosed();
