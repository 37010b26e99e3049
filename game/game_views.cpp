/*
 * Writes one daily-log line for an event, with the size of the text it carries. TraceViewEvent
 * does not test the ini switch itself; that is left to its caller through ViewEventTraceOn.
 */
#include "game/game_views.h"

#include <cstring>

#include "engine/core/engine_log.h"
#include "engine/core/event_record.h"
#include "frame/frame_events.h"
#include "net/server_notify_sink.h"
#include "platform/ini.h"

EventPayload PayloadOfEvent(int32_t eventId) {
  switch (eventId) {
    case SideChatLine::kId:
    case SideNoticeText::kId:
    case AdvertTextRelay::kId:
      return EventPayload::kText;
    default:
      return EventPayload::kNone;
  }
}

size_t PayloadSizeOfEvent(const EventRecord& r) {
  switch (PayloadOfEvent(r.messageId)) {
    case EventPayload::kText:
      // Only text events reach this cast; another event's param1 may be a plain number, which must
      // not be read as a pointer.
      return r.param1 ? std::strlen(reinterpret_cast<const char*>(r.param1)) : 0;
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
