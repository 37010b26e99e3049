#pragma once
// The panels' services over the application: addresses open through
// GameFrameApp::OpenUrl, the hosts that may receive a signed address are the
// web views' white list (the hall's advert host list), local paths may open
// only inside the program folder, and they open through the desktop's link
// opener. GetPanelServices answers with it while no other services are
// installed.
#include <string>
#include <vector>

#include "panels/panel_services.h"

class AppPanelServices : public PanelServices {
 public:
  void OpenUrl(const std::string& address, int signFlag) override;
  bool IsListedHost(const std::string& address) const override;
  std::vector<std::string> GetProgramFolders() const override;
  bool OpenLocalPath(const std::string& nativePath) override;

  // The one instance.
  static AppPanelServices& Instance();
};
