#pragma once
// A chat pane for the widget demo: a rich-text view with a scroll bar that
// keeps the last 1000 lines and fills itself with notice lines written in
// the markup (icons, colours, bold, a link).

class GameObject;
class SceneObject;

// Adds the pane to parent (an object of scene) with its top-left corner at
// (x, y) and the given size.
void AddDemoChatPane(SceneObject* scene, GameObject* parent, int x, int y, int width, int height);
