#pragma once
// One definition of an event and of what its two parameters hold, shared by
// the sender and every receiver: the sender makes the record from typed
// parameters, a receiver reads them back as the same types, so that a value
// put in the other parameter, or read as another type, fails to compile.
// Parameters are pointers (borrowed for an event sent at once, or a heap
// copy the receiver frees, as the definition's comment says), integers or
// enums; `NoParam` marks a parameter the event leaves 0.
//
//   // The picker's left pick: param1 the code text, param2 the point.
//   using EmoticonLeftPick = EventDef<80000073, const char*, const IntPoint*>;
//   target->OnEvent(EmoticonLeftPick::Make(target->GetId(), code.c_str(), &point));
//   ...
//   case EmoticonLeftPick::kId: Insert(EmoticonLeftPick::Param1(record)); break;
#include <cstdint>
#include <type_traits>

#include "engine/core/event_record.h"

// A parameter an event leaves 0.
struct NoParam {};

namespace event_params {

template <class P>
constexpr bool kPassable = std::is_same_v<P, NoParam> || std::is_pointer_v<P> || std::is_integral_v<P> ||
                           std::is_enum_v<P>;

template <class P>
intptr_t ToParam(P value) {
  if constexpr (std::is_same_v<P, NoParam>) {
    return 0;
  } else if constexpr (std::is_pointer_v<P>) {
    // A pointer to const travels in the integer parameter as the record's
    // other pointers do.
    return reinterpret_cast<intptr_t>(const_cast<std::remove_const_t<std::remove_pointer_t<P>>*>(value));
  } else {
    return static_cast<intptr_t>(value);
  }
}

template <class P>
P FromParam(intptr_t value) {
  if constexpr (std::is_same_v<P, NoParam>) {
    return {};
  } else if constexpr (std::is_pointer_v<P>) {
    return reinterpret_cast<P>(value);
  } else {
    return static_cast<P>(value);
  }
}

}  // namespace event_params

template <int32_t Id, class P1 = NoParam, class P2 = NoParam>
struct EventDef {
  static_assert(event_params::kPassable<P1> && event_params::kPassable<P2>,
                "an event parameter is a pointer, an integer or an enum");
  using Param1Type = P1;
  using Param2Type = P2;
  static constexpr int32_t kId = Id;

  static EventRecord Make(int32_t targetId, P1 p1 = {}, P2 p2 = {}) {
    return MakeEvent(targetId, Id, event_params::ToParam(p1), event_params::ToParam(p2));
  }
  static P1 Param1(const EventRecord& r) { return event_params::FromParam<P1>(r.param1); }
  static P2 Param2(const EventRecord& r) { return event_params::FromParam<P2>(r.param2); }
};
