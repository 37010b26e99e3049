/*
 * Builds a prompt box in a scene for the engine core, which reaches it only through the function
 * pointer set here. The box is added to the scene first and then created, and its parts are handed
 * out last.
 */
#include "engine/widgets/widget_factories.h"

#include "engine/core/prompt_factory.h"
#include "engine/core/scene_object.h"
#include "engine/media/media_hooks.h"
#include "engine/widgets/button.h"
#include "engine/widgets/prompt_box.h"

namespace {

bool MakePromptBox(SceneObject& scene, int width, int height, const EventRecord* okEvent,
                   const EventRecord* cancelEvent, int seconds, PromptParts& out) {
  auto* box = new PromptBox();
  if (!scene.AddObject(box)) {
    // The scene did not take the box, so it is still owned here.
    delete box;
    return false;
  }
  if (!box->Create(width, height, okEvent, cancelEvent, seconds)) {
    // Once added, the box goes back through the scene instead of a plain delete.
    scene.DestroyObject(box, 0);
    return false;
  }
  out.box = box;
  out.background = box->GetBackground();
  out.okButton = box->GetOkButton();
  out.cancelButton = box->GetCancelButton();
  out.countdown = box->GetCountdownCanvas();
  return true;
}

}  // namespace

void InstallWidgetFactories() { SetPromptFactory(&MakePromptBox); }

void InstallEngineHooks() {
  InstallWidgetFactories();
  InstallPpsCodec();
}
