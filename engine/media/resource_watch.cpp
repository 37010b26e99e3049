/*
 * Holds one process-wide observer in an atomic pointer; a notification loads it once, so the
 * pointer it tests is the one it calls.
 */
#include "engine/media/resource_watch.h"

#include <atomic>

namespace {
std::atomic<ResourceRequestObserver> g_observer{nullptr};
}

ResourceRequestObserver SetResourceRequestObserver(ResourceRequestObserver observer) {
  return g_observer.exchange(observer);
}

void NoteResourceRequest(std::string_view keyText, bool found) {
  if (ResourceRequestObserver observer = g_observer.load()) observer(keyText, found);
}

bool ResourceRequestsWatched() { return g_observer.load() != nullptr; }
