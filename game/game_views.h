#pragma once
// The maker of the game's table view, and a trace of the events the game's
// two views get: with [Test] TraceViewEvents=1 in the game ini, the table
// view and the side panel (game_side_panel.h) each write one daily-log line
// per event ("MainGame event 80000014 (0 bytes)"),
// naming the size of the text its first parameter carries. Off by
// default; unattended runs switch it on to follow what reached the views.
#include <cstddef>
#include <cstdint>
#include <string>

struct EventRecord;
class MainGameView;
class MjAppBase;
class MjGameInfoBase;
class RootViewHost;

// The game's table view "MainGame" (an MjGame); replayFile is the file the
// viewer opens at its scene start (empty outside viewer mode).
MainGameView* MakeGameTableView(MjAppBase* app, MjGameInfoBase* info, RootViewHost* host,
                                const std::string& replayFile);

// Which events carry a text in their first parameter (the others carry
// nothing, a number or a record).
enum class EventPayload { kNone, kText };
EventPayload PayloadOfEvent(int32_t eventId);
// The size of an event's payload: the text's length up to its zero; 0 for
// none.
size_t PayloadSizeOfEvent(const EventRecord& record);
// Whether the game ini asks for the trace.
bool ViewEventTraceOn(const std::string& gameIniPath);
void TraceViewEvent(const char* view, const EventRecord& record);
