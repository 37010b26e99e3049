#pragma once
// The media layer's process-wide hooks: the pps image decoder that image
// decoding calls, and the pps writer that canvases save with. They are
// installed explicitly where the program and each test binary start the
// engine (never as a side effect of a module's start-up); calling this again
// does no harm.
void InstallPpsCodec();
