#pragma once
// The hook through which the scene's message panel and detail panel get a
// real prompt box (OK and Cancel buttons, countdown) from the widget
// library, which sits above the core. The widget library installs the
// factory at start-up; without one the scene draws the panel on a bare
// canvas.
#include <atomic>

#include "engine/core/event_record.h"

class CanvasObject;
class GameObject;
class SceneObject;

// What a prompt box is made of, as the scene lays it out.
struct PromptParts {
  GameObject* box = nullptr;           // the box itself (registered under the scene)
  CanvasObject* background = nullptr;  // its body, sized and drawn by the caller
  GameObject* okButton = nullptr;      // null when no OK record was given
  GameObject* cancelButton = nullptr;  // null when no Cancel record was given
  CanvasObject* countdown = nullptr;   // null unless seconds > 0
};

// Registers a new prompt box with scene and builds it (width x height, the
// owner's OK and Cancel records or null, countdown seconds; 0 or less for
// none). Returns false, with out untouched, when no box could be made.
using PromptFactory = bool (*)(SceneObject& scene, int width, int height, const EventRecord* okEvent,
                               const EventRecord* cancelEvent, int seconds, PromptParts& out);

namespace prompt_hook {
inline std::atomic<PromptFactory> g_factory{nullptr};
}  // namespace prompt_hook

// Installs (or, with null, removes) the factory.
inline void SetPromptFactory(PromptFactory factory) { prompt_hook::g_factory.store(factory); }
inline PromptFactory GetPromptFactory() { return prompt_hook::g_factory.load(); }
