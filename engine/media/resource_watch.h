#pragma once
// Resources asked for by name that the registry does not hold: the paint
// module (images) and the music module (sounds) report each such name here.
// Nothing listens in the program; the screen tests install an observer to
// check that the generated default skin holds every name the code uses.
#include <string_view>

// keyText: the name followed by its category (".imge", ".sound"), GBK.
using ResourceMissObserver = void (*)(std::string_view keyText);

// Installs the observer (null removes it); returns the previous one.
ResourceMissObserver SetResourceMissObserver(ResourceMissObserver observer);
void NoteResourceMiss(std::string_view keyText);
