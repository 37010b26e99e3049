#include "engine/media/resource_watch.h"

#include <atomic>

namespace {
std::atomic<ResourceMissObserver> g_observer{nullptr};
}

ResourceMissObserver SetResourceMissObserver(ResourceMissObserver observer) { return g_observer.exchange(observer); }

void NoteResourceMiss(std::string_view keyText) {
  if (ResourceMissObserver observer = g_observer.load()) observer(keyText);
}
