#pragma once
// Resources asked for by name: the paint module (images) and the music
// module (sounds) report each name they are asked for, and whether the
// registry held it. Nothing listens in the program; the screen tests install
// an observer to list the names the code uses and to check that the
// generated default skin holds every one.
#include <string_view>

// keyText: the name followed by its category (".imge", ".sound"), GBK.
using ResourceRequestObserver = void (*)(std::string_view keyText, bool found);

// Installs the observer (null removes it); returns the previous one.
ResourceRequestObserver SetResourceRequestObserver(ResourceRequestObserver observer);
// Whether an observer is installed (callers skip building the key text).
bool ResourceRequestsWatched();
void NoteResourceRequest(std::string_view keyText, bool found);
