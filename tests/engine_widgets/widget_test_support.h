#pragma once
// Delivers an input trigger to a widget part the way the input module does:
// every handler the part has for it gets a copy with the input record in
// param2, sent at once through the given sender.
#include <cstdint>
#include <vector>

#include "engine/core/engine_events.h"
#include "engine/core/event_record.h"
#include "engine/core/game_object.h"
#include "engine/widgets/button.h"
#include "tests/engine_core/object_test_support.h"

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

// A click that lands on the push button's centre.
inline void ClickCentre(PushButton* button, GameObject* sender) {
  InputData at;
  at.x = static_cast<int32_t>(button->GetX());
  at.y = static_cast<int32_t>(button->GetY());
  Fire(button->GetCanvas(), EV_CLICK, at, sender);
}

// The message ids the object with id target heard (events and notices), in
// order.
inline std::vector<int32_t> MessagesTo(const std::vector<objtest::Heard>& heard, int32_t target) {
  std::vector<int32_t> ids;
  for (const objtest::Heard& h : heard)
    if (h.target == target) ids.push_back(h.message);
  return ids;
}

}  // namespace widgettest
