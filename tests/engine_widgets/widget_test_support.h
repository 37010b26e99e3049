#pragma once
// Delivers an input trigger to a widget part the way the input module does:
// every handler the part has for it gets a copy with the input record in
// param2, sent at once through the given sender.
#include <cstdint>
#include <vector>

#include "engine/core/engine_events.h"
#include "engine/core/event_record.h"
#include "engine/core/game_object.h"

namespace widgettest {

inline void Fire(GameObject* part, int32_t trigger, const InputData& in, GameObject* sender = nullptr) {
  int cursor = 0;
  std::vector<EventRecord> handlers;
  while (EventRecord* r = part->NextHandler(trigger, cursor)) handlers.push_back(*r);
  for (EventRecord copy : handlers) {
    copy.param2 = reinterpret_cast<intptr_t>(&in);
    (sender ? sender : part)->SendEvent(copy);
  }
}

}  // namespace widgettest
