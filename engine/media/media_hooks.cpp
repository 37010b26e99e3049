/*
 * Plugs the pps decode, encode and save functions into their setters.
 */
#include "engine/media/media_hooks.h"

#include "engine/core/module_interfaces.h"
#include "engine/media/image_decode.h"
#include "engine/media/pps.h"

void InstallPpsCodec() {
  SetPpsDecoder(&PpsDecode);
  SetPpsWriter(&PpsEncode, &PpsSaveFile);
}
