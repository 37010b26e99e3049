/*
 * Keeps one borrowed pointer to the installed host; nothing here deletes it.
 */
#include "panels/side_panel_host.h"

namespace {
SidePanelHost* g_host = nullptr;
}  // namespace

SidePanelHost* GetSidePanelHost() { return g_host; }

void SetSidePanelHost(SidePanelHost* host) { g_host = host; }
