#pragma once
// The application's web pages: an address opened in the desktop's browser
// on a short worker (through the link opener's rules) while the wait text
// shows its start, the main window's answer when the worker is done, and
// the advert and pay addresses (the game ini's, else the room's).
//
// The application keeps these operations under their names and forwards
// them here.
#include <string>

class GameFrameApp;
struct UrlJob;

class AppWebPages {
 public:
  explicit AppWebPages(GameFrameApp& app) : app_(app) {}

  // The wait text while an address opens: its first 32 bytes, never cut
  // inside a two-byte character.
  static std::string UrlWaitText(const std::string& url);
  void OpenUrl(const std::string& url, int signFlag);
  void OnUrlOpened(UrlJob* job);
  std::string GetAdvertUrl() const;
  std::string GetPayUrl() const;

 private:
  GameFrameApp& app_;
};
