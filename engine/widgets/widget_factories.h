#pragma once
// Hands the engine core the widgets it builds on through its hooks (the
// prompt box behind the scene's message and detail panels). The program and
// the tests call this once at start-up, before the first panel is shown;
// calling it again does no harm.
void InstallWidgetFactories();

// Every process-wide hook of the engine: the widget factories above and the
// media layer's pps codec (engine/media/media_hooks.h). The program calls
// this once before it starts the engine.
void InstallEngineHooks();
