#pragma once
// What the panels need of the application beyond the engine: opening
// addresses (signed or not), the hosts that may receive a signed address,
// the program's own folders and the desktop opener for local paths. The
// application installs its own (app_panel_services.h) for as long as it
// lives; tests install a recording fake. Without any, no link opens.
//
// The chat pane's link rule (DecideChatLink) lives here too: a clicked link
// is a local path or an address; a local path opens only inside one of the
// program's folders, an address is signed only for a listed host.
#include <string>
#include <string_view>
#include <vector>

class PanelServices {
 public:
  virtual ~PanelServices() = default;
  // Opens the address in the background; signFlag 1 lets the application
  // append the user's signature first.
  virtual void OpenUrl(const std::string& address, int signFlag) = 0;
  // Whether the address's host is on the list of hosts that may receive a
  // signed address.
  virtual bool IsListedHost(const std::string& address) const = 0;
  // The program's own folders (native paths), inside which local paths from
  // a link may be opened.
  virtual std::vector<std::string> GetProgramFolders() const = 0;
  // Opens a checked native path with the desktop; false when it could not.
  virtual bool OpenLocalPath(const std::string& nativePath) = 0;
};

// The installed services; null while none are.
PanelServices* GetPanelServices();
// null removes them.
void SetPanelServices(PanelServices* services);

struct ChatLinkDecision {
  enum Kind {
    kRefuse,       // nothing opens (logged)
    kOpenLocal,    // nativePath through OpenLocalPath
    kOpenAddress,  // the address through OpenUrl with signFlag
  };
  Kind kind = kRefuse;
  std::string nativePath;
  int signFlag = 0;
};

// Whether a link text is a local path: a drive path ("C:\...", its second
// and third characters ':' and '\') or an absolute native path.
bool IsLocalLinkPath(std::string_view address);
// The native path of a local link: a drive path loses its drive and its
// separators become '/'; "." and ".." are resolved lexically and symbolic
// links through the file system when the path exists. Empty when the text
// is not a local path or holds a NUL.
std::string NativeLinkPath(std::string_view address);
// Whether native path lies inside folder (both normalised as above).
bool PathInsideFolder(const std::string& nativePath, const std::string& folder);
// The rule for a clicked link under the given services (null: refuse).
ChatLinkDecision DecideChatLink(std::string_view address, const PanelServices* services);

struct IntRect;

// What the chat box reads of the side panel (the object "SubSystem") to put
// the emoticon picker above the input bar. The side panel implements it;
// without it the chat box places the picker by its own rectangle.
class SidePanelGeometry {
 public:
  virtual ~SidePanelGeometry() = default;
  virtual void GetPanelRect(IntRect& out) const = 0;
  virtual int GetInputBarHeight() const = 0;
};
