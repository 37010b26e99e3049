#include "game/game_views.h"

#include <cstring>

#include "engine/core/engine_log.h"
#include "engine/core/event_record.h"
#include "platform/ini.h"

EventPayload PayloadOfEvent(int32_t eventId) {
  switch (eventId) {
    case 80000057:  // a chat line
    case 80000072:  // the game notice
    case 80000060:  // the advert text
      return EventPayload::kText;
    case 80000058: case 80000059: case 80000061: case 80000063: case 80000064: case 80000065:
    case 80000066: case 80000067: case 80000068: case 80000069: case 80000070: case 80000071:
      return EventPayload::kBody;
    default:
      return EventPayload::kNone;
  }
}

size_t PayloadSizeOfEvent(const EventRecord& r) {
  switch (PayloadOfEvent(r.messageId)) {
    case EventPayload::kText:
      return r.param1 ? std::strlen(reinterpret_cast<const char*>(r.param1)) : 0;
    case EventPayload::kBody:
      return r.param1 && r.param2 > 0 ? static_cast<size_t>(r.param2) : 0;
    case EventPayload::kNone:
      break;
  }
  return 0;
}

bool ViewEventTraceOn(const std::string& gameIniPath) {
  return plat::GetPrivateProfileInt("Test", "TraceViewEvents", 0, gameIniPath) != 0;
}

void TraceViewEvent(const char* view, const EventRecord& r) {
  WriteDailyLog("%s event %d (%zu bytes)", view, r.messageId, PayloadSizeOfEvent(r));
}
