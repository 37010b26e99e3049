#pragma once
// The side panel's test fixture: the recording host (side_panel_fake_host.h)
// installed, the pictures at the sizes the layout tests compute with, the
// engine's metric and colour variables, and the platform clock injected.
#include "engine/core/canvas_object.h"
#include "panels/chat_box.h"
#include "platform/clock.h"
#include "tests/panels/panel_test_support.h"
#include "tests/panels/side_panel_fake_host.h"

namespace paneltest {

// Pictures at sizes the layout arithmetic below uses.
inline void AddSidePictures(Engine& e) {
  e.AddSolid("SystemInputBar", 252, 70, 0x406040);
  e.AddSolid("InputBoxBkg", 180, 24, 0xE0E0E0);
  e.AddSolid("btnQuickChat", 20, 20, 0x2020C0);
  e.AddSolid("btnSendChat", 40, 20, 0x20C020);
  e.AddSolid("btnFace", 30, 20, 0xC02020);
  for (const char* name : {"qz清屏按钮", "qz截屏按钮", "qz投诉按钮", "qz保险箱按钮"}) e.AddSolid(G(name), 30, 20, 0x808000);
  e.AddSolid("SystemUserListBar", 250, 20, 0x604020);
  e.AddSolid("UserListBlock", 250, 26, 0xF0F0D0);
  e.AddSolid("SystemMatchListBar", 250, 300, 0x204060);
  e.AddSolid("MatchListBlock", 230, 24, 0xD0E0F0);
  e.AddSolid("bit_SystemBar", 250, 10, 0x305030);
  e.AddSolid("SystemChatBox1", 40, 10, 0x303030);
  e.AddSolid("SystemChatBox2", 40, 6, 0x505050);
  e.scene->SetIntVar(kVarTabRow, 25);
  e.scene->SetIntVar(kVarScoreHeader, 22);
  e.scene->SetIntVar(kVarScoreRow, 26);
  e.scene->SetIntVar(kVarHScroll, 12);
  e.scene->SetIntVar(kVarOwnColour, 111);
  e.scene->SetIntVar(kVarNameColour, 222);
  e.scene->SetIntVar(kVarTextColour, 333);
}

class SideFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    AddSidePictures(e);
    SetSidePanelHost(&host);
    plat::SetClock(&e.clock);
    host.seats[0] = Player(1, G("自己"), 0, 4);
    host.seats[1] = Player(2, G("对家"), 1, 4);
  }
  void TearDown() override {
    SetSidePanelHost(nullptr);
    plat::SetClock(nullptr);
  }
  // Creates the panel in the current host state and gives it rect.
  SubSystem* Make(IntRect rect = {550, 0, 800, 600}, SubSystem* p = nullptr) {
    panel = p ? p : new SubSystem();
    host.panel = panel;
    e.Add(panel);
    panel->SetRect(rect);
    return panel;
  }
  std::string PaneText() const {
    ChatBox* box = panel->FindChatBox();
    return box && box->GetPane() ? paneltest::DumpNodes(*box->GetPane(), false) : std::string();
  }

  Engine e;
  FakeSidePanelHost host;
  SubSystem* panel = nullptr;
};

}  // namespace paneltest
