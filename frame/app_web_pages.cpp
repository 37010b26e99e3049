// The application's web pages: an address opened in the desktop's browser
// on a worker while the wait text shows it, the worker's answer, and the
// advert and pay addresses of the game ini and the room.
#include "frame/app_web_pages.h"

#include <memory>
#include <thread>

#include "engine/core/engine_log.h"
#include "frame/game_frame_app.h"
#include "platform/ini.h"
#include "platform/open_link.h"
#include "platform/text.h"
#include "platform/window_registry.h"

namespace {

// The longest address a URL job carries, and how much of it the wait text shows.
constexpr size_t kMaxUrlJob = 1023;
constexpr size_t kUrlShownBytes = 32;
constexpr int kUrlWaitSeconds = 15;

void RunUrlJob(UrlJob* job) {
  // The address is opened through the link opener's rules (web addresses
  // and local folders only, no shell); a refusal is not shown.
  if (!plat::OpenLink(job->url)) WriteDailyLog("GameFrameApp: the address could not be opened");
  std::unique_ptr<UrlJob> owned(job);
  if (plat::PostMessage(owned->window, WM_URL_OPENED, reinterpret_cast<intptr_t>(owned.get()), 0,
                        &plat::DisposeOwned<UrlJob>))
    owned.release();
}

}  // namespace

std::string AppWebPages::UrlWaitText(const std::string& url) {
  return plat::FormatText("正在打开%s...", plat::GbkCut(url, kUrlShownBytes).c_str());
}

void AppWebPages::OpenUrl(const std::string& url, int signFlag) {
  app_.ShowWaitTextFor(UrlWaitText(url), kUrlWaitSeconds);
  auto job = std::make_unique<UrlJob>();
  job->window = app_.GetMainWindow();
  job->url = plat::GbkCut(app_.BuildSignedUrl(url, signFlag != 0), kMaxUrlJob);
  // The worker owns the job until the main window frees it.
  std::thread(RunUrlJob, job.release()).detach();
}

void AppWebPages::OnUrlOpened(UrlJob* job) {
  delete job;
  app_.ShowWaitText(nullptr, 0);
}

std::string AppWebPages::GetAdvertUrl() const {
  std::string v =
      plat::TrimSpaces(plat::GbkCut(plat::GetPrivateProfileString("ADVERT", "WWW3", "", app_.GetGameIniPath()), 259));
  if (!v.empty()) return v;
  return plat::FormatText("http://%s/advert/window/%d/cv.htm", app_.records_.Room().AdvertHost().c_str(), app_.GetGameId());
}

std::string AppWebPages::GetPayUrl() const {
  return plat::TrimSpaces(plat::GbkCut(plat::GetPrivateProfileString("ADVERT", "Pay", "", app_.GetGameIniPath()), 259));
}
