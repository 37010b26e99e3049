#pragma once
// The panels' services over the application: addresses open through
// GameFrameApp::OpenUrl, the hosts that may receive a signed address are the
// web views' white list (the hall's advert host list), local paths may open
// only inside the program folder, and they open through the desktop's link
// opener. The game's application owns them and installs them
// (SetPanelServices) for as long as it lives.
#include <string>
#include <vector>

#include "panels/panel_services.h"

class GameFrameApp;

class AppPanelServices : public PanelServices {
 public:
  explicit AppPanelServices(GameFrameApp& app) : app_(app) {}
  void OpenUrl(const std::string& address, int signFlag) override;
  bool IsListedHost(const std::string& address) const override;
  std::vector<std::string> GetProgramFolders() const override;
  bool OpenLocalPath(const std::string& nativePath) override;

 private:
  GameFrameApp& app_;
};
