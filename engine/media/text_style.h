#pragma once
// The style of a text lives with the engine core, where canvases keep it.
#include "engine/core/text_style.h"
