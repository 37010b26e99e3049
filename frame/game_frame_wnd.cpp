#include "frame/game_frame_wnd.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <exception>

#include "engine/core/canvas_object.h"
#include "engine/core/engine_log.h"
#include "engine/widgets/markup_escape.h"
#include "frame/platform_helpers.h"
#include "net/message_record.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/hall_link.h"
#include "platform/ini.h"
#include "platform/message_queue.h"
#include "platform/text.h"
#include "platform/timers.h"
#include "platform/window_registry.h"

const char* const kNoticeTag = "<notify>";

namespace {

constexpr size_t kNoticeTagLength = 8;
constexpr long kNoticeTimeoutSeconds = 10;
// The waiting line of a forced-exit request: how long other players have to
// answer it, and its colour.
constexpr uint32_t kExitAnswerWindowMs = 30000;
constexpr int kExitLineColour = 2906200;
// Board texts' pictures and flags.
constexpr uint32_t kBoardIconFlags = 49;
constexpr uint32_t kBoardQuestionFlags = 53;

}  // namespace

// ---------------------------------------------------------------------------
// The notice download.

bool NoticeFilter::Take(const char* data, size_t n) {
  if (refused_) return false;
  if (body_.size() + n > kNoticeBodyMax) {
    refused_ = true;
    WriteDailyLog("CGameFrameWnd: the game notice passes %zu bytes; dropped", kNoticeBodyMax);
    return false;
  }
  body_.append(data, n);
  // The tag is tested on what has arrived so far, however short the first
  // reads are.
  if (!decided_) {
    size_t have = std::min(body_.size(), kNoticeTagLength);
    if (!plat::StartsWithNoCase(std::string_view(kNoticeTag, kNoticeTagLength), std::string_view(body_.data(), have))) {
      refused_ = true;
      return false;
    }
    decided_ = body_.size() >= kNoticeTagLength;
  }
  return true;
}

namespace {

struct CurlContext {
  NoticeFilter filter;
  NoticeJob* job = nullptr;
};

size_t OnNoticeBytes(char* data, size_t size, size_t count, void* user) {
  auto* ctx = static_cast<CurlContext*>(user);
  size_t n = size * count;
  // Pieces of at most kNoticePiece bytes, as the notice has always been read.
  for (size_t at = 0; at < n; at += kNoticePiece)
    if (!ctx->filter.Take(data + at, std::min(kNoticePiece, n - at))) return 0;
  return n;
}

int OnNoticeProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* ctx = static_cast<CurlContext*>(user);
  return ctx->job->cancel.load() ? 1 : 0;
}

}  // namespace

bool DownloadNotice(NoticeJob& job) {
  // The path begins with '/', so the address has two slashes after the host.
  std::string url = plat::FormatText("http://%s/%s", job.host.c_str(), job.path.c_str());
  CURL* curl = curl_easy_init();
  if (!curl) return false;
  CurlContext ctx;
  ctx.job = &job;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, kNoticeTimeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnNoticeBytes);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &ctx);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnNoticeProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &ctx);
  CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK || status != 200 || !ctx.filter.Accepted()) return false;
  // Only an accepted body reaches the file: a refused one leaves it as it was.
  const std::string& body = ctx.filter.Body();
  return plat::WriteFileBytes(job.file, body.data(), body.size());
}

// ---------------------------------------------------------------------------
// The window.

CGameFrameWnd::CGameFrameWnd(GameFrameApp* app, long frameLimit, std::string screenshot)
    : FrameLimitedHost("vonu", frameLimit, std::move(screenshot)), app_(app) {
  if (app_) {
    int ms = plat::GetPrivateProfileInt("Test", "StatsPeriodMs", 0, app_->GetGameIniPath());
    if (ms > 0) statsPeriod_ = static_cast<uint32_t>(ms);
  }
}

CGameFrameWnd::~CGameFrameWnd() {
  // The workers share their jobs; they are told to stop and joined before
  // the window goes, so none outlives what it posts to.
  {
    std::lock_guard<std::mutex> lock(jobsLock_);
    for (auto& j : jobs_) j->cancel = 1;
  }
  for (std::thread& t : workers_)
    if (t.joinable()) t.join();
  if (plat::IsWindow(GetSafeHwnd())) DestroyWindow();
}

bool CGameFrameWnd::Create(const std::string& title, uint32_t style, uint32_t exStyle, int x, int y, int width,
                           int height, uint32_t parent) {
  return FrameLimitedHost::Create(title, style | plat::kWindowBorderless, exStyle, x, y, width, height, parent);
}

bool CGameFrameWnd::IsTimerRunning(uint32_t id) const { return id < 6 && timers_[id]; }

void CGameFrameWnd::SetWindowTimer(uint32_t id, uint32_t periodMs) {
  // Without its window there is nothing to time: the platform would make a
  // thread timer of another id, which no kill would ever find.
  if (id >= 6 || GetSafeHwnd() == 0) return;
  if (plat::SetTimer(GetSafeHwnd(), id, periodMs)) timers_[id] = true;
}

void CGameFrameWnd::KillWindowTimer(uint32_t id) {
  if (id >= 6 || !timers_[id]) return;
  plat::KillTimer(GetSafeHwnd(), id);
  timers_[id] = false;
}

int CGameFrameWnd::OnCreate() {
  int r = FrameLimitedHost::OnCreate();
  if (r < 0) return -1;
  SetWindowTimer(kTimerWatchdog, kWatchdogPeriodMs);
  return r;
}

void CGameFrameWnd::OnDestroy() {
  for (uint32_t id : {kTimerWatchdog, kTimerNotice, kTimerAutoClose, kTimerDeliveries, kTimerStats})
    KillWindowTimer(id);
  FrameLimitedHost::OnDestroy();
  // The root view went with the engine.
  if (app_) app_->ForgetFrameView();
}

uint32_t CGameFrameWnd::StartStatsTimer(int seconds) {
  KillWindowTimer(kTimerStats);
  uint32_t period = seconds == kStatsSeconds ? statsPeriod_ : static_cast<uint32_t>(seconds) * 1000u;
  SetWindowTimer(kTimerStats, period);
  return IsTimerRunning(kTimerStats) ? uint32_t{kTimerStats} : 0u;
}

intptr_t CGameFrameWnd::WindowProc(uint32_t message, intptr_t wparam, intptr_t lparam) {
  switch (message) {
    case WM_ENTER_TABLE:
      OnEnterTable();
      return 0;
    case WM_SOCKET_DELIVER:
      OnServerMessage(reinterpret_cast<ReceivePrefix*>(wparam), reinterpret_cast<MessageRecord*>(lparam));
      return 0;
    case WM_SOCKET_DELIVERIES:
      // Only the application's own queue is taken from.
      if (app_ && app_->Deliveries() && reinterpret_cast<DeliveryQueue*>(wparam) == app_->Deliveries())
        OnDeliveries(*app_->Deliveries());
      return 0;
    case WM_NOTICE_DOWNLOADED:
      OnNoticeDownloaded(reinterpret_cast<NoticeJob*>(wparam));
      return 0;
    case WM_URL_OPENED:
      if (app_) app_->OnUrlOpened(reinterpret_cast<UrlJob*>(wparam));
      else delete reinterpret_cast<UrlJob*>(wparam);
      return 0;
    case WM_CHAT_LINE:
      if (app_ && wparam) (void)app_->SendViewEvent(AppView::kSide, SideChatLine::Make(0, reinterpret_cast<const char*>(wparam)));
      return 0;
    case plat::WM_HALL_COPYDATA: {
      std::unique_ptr<plat::HallMessage> m(reinterpret_cast<plat::HallMessage*>(lparam));
      if (m && m->oversized)
        OnHallRecordTooLarge(m->kind);
      else if (m)
        OnHallCopyData(m->kind, m->payload.data(), m->payload.size());
      return 1;
    }
    default:
      return FrameLimitedHost::WindowProc(message, wparam, lparam);
  }
}

void CGameFrameWnd::OnEnterTable() {
  if (!app_) return;
  GameFrameView* root = app_->GetRootView();
  if (!root) return;
  root->OnGameStart();
  // The advert bar opens its page once the table has started.
  if (auto* advert = dynamic_cast<AdvertWindowOps*>(root->FindObjectByName("AdvertBar"))) advert->NavigateAdvertPage();
}

void CGameFrameWnd::OnHallCopyData(uint32_t kind, const uint8_t* data, size_t length) {
  if (!app_) return;
  HallClient& hall = app_->Hall();
  HallClient::Handlers h;
  h.spectatorJoined = [this](const PLAYER_RECORD& r) { OnSpectatorJoined(r); };
  h.playerQuit = [this](const PlayerQuit& q) { OnHallPlayerQuit(q); };
  h.playerCard = [this](const PLAYER_RECORD& r) { OnShowPlayerCard(r); };
  // Every record, of any kind, then goes to the host window's own handling.
  h.passOn = [this](uint32_t k, const uint8_t* d, size_t n) {
    plat::CopyDataRecord record{k, static_cast<uint32_t>(n), d};
    CCorvaneWnd::OnCopyData(0, &record);
  };
  hall.SetHandlers(std::move(h));
  HallCopyResult r = hall.HandleCopyData(kind, data, length, app_->Records());
  if (r == HallCopyResult::kStartLoaded || r == HallCopyResult::kStartFailed) {
    bool loaded = r == HallCopyResult::kStartLoaded;
    if (app_->IsMatchMode()) OnMatchStartData(loaded);
    else OnHallStartData(loaded);
  }
}

void CGameFrameWnd::OnHallRecordTooLarge(uint32_t kind) {
  if (!app_) return;
  WriteDailyLog("CGameFrameWnd: a hall record of kind %u was too large for the hall link", kind);
  // Start data that cannot arrive is start data that failed: the program
  // says so and ends instead of waiting for it.
  if (kind != HALL_KIND_START_DATA) return;
  if (app_->IsMatchMode())
    OnMatchStartData(false);
  else
    OnHallStartData(false);
}

void CGameFrameWnd::OnHallStartData(bool loaded) {
  if (loaded) {
    plat::PostMessage(GetSafeHwnd(), WM_ENTER_TABLE, 0, 0);
    return;
  }
  const std::string text = "游戏程序初始化失败!";
  WriteDailyLog("%s", text.c_str());
  app_->ShowWaitText(text, true);
  app_->Pause(2000);
  plat::PostMessage(GetSafeHwnd(), plat::WM_CLOSE, 0, 0);
}

void CGameFrameWnd::OnMatchStartData(bool loaded) {
  int32_t interval = app_->Records().Room().NoticeInterval();
  if (interval > 0) SetWindowTimer(kTimerNotice, static_cast<uint32_t>(interval) * 1000u);
  if (loaded) {
    plat::PostMessage(GetSafeHwnd(), WM_ENTER_TABLE, 0, 0);
    return;
  }
  const std::string text = "比赛程序初始化失败!";
  WriteDailyLog("%s", text.c_str());
  app_->ShowWaitText(text, true);
  app_->Pause(2000);
  plat::PostMessage(GetSafeHwnd(), plat::WM_CLOSE, 0, 0);
}

void CGameFrameWnd::OnSpectatorJoined(const PLAYER_RECORD& record) {
  // The hall client has stored the record; the views hear of it.
  if (GameFrameView* root = app_->GetRootView()) root->OnLookerEntered(record);
}

void CGameFrameWnd::OnHallPlayerQuit(const PlayerQuit& record) {
  if (!autoClose_ || record.tableNumber != app_->GetTableNo() ||
      static_cast<uint32_t>(record.hallWindow) != app_->GetHallWindow())
    return;
  if (!app_->IsLookOn())
    if (GameServerConnection* c = app_->GetConnection()) (void)c->ReportPlayerQuit(app_->GetUserId(), app_->GetChairNo());
  OnPlayerQuit(record);
}

void CGameFrameWnd::OnPlayerQuit(const PlayerQuit& record) {
  app_->ShowWaitTextFor(plat::FormatText("%s已经退出,游戏结束。", app_->GetSeatDisplayName(record.chair).c_str()), 3);
  SetWindowTimer(kTimerAutoClose, kAutoCloseMs);
}

void CGameFrameWnd::OnShowPlayerCard(const PLAYER_RECORD& record) {
  GameFrameView* root = app_->GetRootView();
  if (!root) return;
  // Whether the card shows this player already, as it was before the
  // record fills it: then it is only drawn again where it stands.
  const CanvasObject* board = root->GetPlayerBoard();
  const bool shown = board && board->IsVisible() && root->GetShownUserId() == record.userId;
  root->ShowPlayerCard(&record);
  if (shown) return;
  IntPoint at;
  if (!app_->GetCursorClientPos(at)) {
    IntRect table;
    GetMainViewRect(table);
    at = {table.left + table.Width() / 2, table.top + table.Height() / 2};
  }
  root->ShowPlayerBoardAt(record.userId, at.x, at.y);
}

void CGameFrameWnd::OnFramePass(long frames) {
  // The wait box follows the communication thread's state between passes.
  if (app_ && frames % kWaitBoxFrames == 0) app_->PresentWaitBox();
}

void CGameFrameWnd::OnTimer(uint32_t id) {
  OnWindowTimer(id);
  FrameLimitedHost::OnTimer(id);
}

void CGameFrameWnd::OnWindowTimer(uint32_t id) {
  if (!app_) return;
  switch (id) {
    case kTimerWatchdog:
      // The hall is gone: the game ends without a close board or exit notice.
      if (!app_->IsStandalone() && !app_->Hall().IsHallAlive()) {
        WriteDailyLog("CGameFrameWnd: the hall window is gone; the game ends");
        plat::PostQuitMessage(0);
      }
      break;
    case kTimerNotice:
      StartNoticeDownload();
      break;
    case kTimerAutoClose:
      KillWindowTimer(kTimerAutoClose);
      if (autoClose_ && plat::IsWindow(GetSafeHwnd())) plat::PostMessage(GetSafeHwnd(), plat::WM_CLOSE, 0, 0);
      break;
    case kTimerStats:
      if (GameServerConnection* c = app_->GetConnection()) (void)c->SendResponseStats();
      break;
    case kTimerDeliveries:
      if (app_->Deliveries()) OnDeliveries(*app_->Deliveries());
      break;
    default:
      break;
  }
}

void CGameFrameWnd::StartNoticeDownload() {
  auto job = std::make_shared<NoticeJob>();
  job->window = GetSafeHwnd();
  job->host = plat::GbkCut(app_->GetNoticeHost(), 63);
  job->path = plat::FormatText("/notify/game/%d.txt", app_->GetGameId());
  job->file = plat::NativePath(plat::FormatText("%s%d_%d.txt", GetTempDir().c_str(), app_->GetRoomTag(), app_->GetGameId()));
  if (job->host.empty()) return;
  {
    std::lock_guard<std::mutex> lock(jobsLock_);
    jobs_.push_back(job);
  }
  workers_.emplace_back([job] {
    bool ok = false;
    try {
      ok = DownloadNotice(*job);
    } catch (const std::exception& e) {
      WriteDailyLog("CGameFrameWnd: the notice download failed: %s", e.what());
    }
    job->done = ok;
    // The window may be gone by now: the post then fails and nothing follows.
    plat::PostMessage(job->window, WM_NOTICE_DOWNLOADED, reinterpret_cast<intptr_t>(job.get()), 0);
  });
}

void CGameFrameWnd::OnNoticeDownloaded(NoticeJob* job) {
  std::shared_ptr<NoticeJob> held;
  {
    std::lock_guard<std::mutex> lock(jobsLock_);
    for (auto& j : jobs_)
      if (j.get() == job) held = j;
  }
  if (!held || !held->done || held->cancel) return;
  auto bytes = plat::ReadFileBytes(held->file, kNoticeBodyMax);
  std::remove(held->file.c_str());
  if (!bytes) return;
  std::string text(bytes->begin(), bytes->end());
  (void)app_->SendViewEvent(AppView::kSide, SideNoticeText::Make(0, text.c_str()));
}

// ---------------------------------------------------------------------------
// Notifications.

void CGameFrameWnd::OnServerMessage(ReceivePrefix* prefix, MessageRecord* record) {
  std::unique_ptr<ReceivePrefix> ownedPrefix(prefix);
  std::unique_ptr<MessageRecord> ownedRecord(record);
  if (record) {
    HandleDelivery(prefix, *record, plat::TickCount());
  } else {
    lastDelivery_ = plat::TickCount();
  }
}

void CGameFrameWnd::OnDeliveries(DeliveryQueue& queue) {
  // A fixed number a turn of the UI loop, so that input, the other timers
  // (the frame passes, the hall's watchdog) and the window system are
  // served between the shares of a burst; what is left waits for the next
  // turn. Deliveries that arrive meanwhile need no message of their own,
  // and while they keep coming the share lingers for them a moment rather
  // than have the socket thread post and wake the window for each.
  // Each take of a share is handled within a tick or two: it is timed once.
  const auto lingerUntil = DeliveryQueue::LingerClock::now() + kDeliveriesLinger;
  size_t left = kDeliveriesPerTurn;
  bool more = true;
  while (more && left > 0) {
    more = queue.TakeWaiting(batch_, left, lingerUntil);
    const uint32_t now = plat::TickCount();
    // The socket thread wrote these on its own core: ask for them all at
    // once rather than wait for each in turn.
    for (const Delivery* d : batch_) {
      __builtin_prefetch(d);
      __builtin_prefetch(reinterpret_cast<const char*>(d) + sizeof(Delivery) - 1);
    }
    for (size_t i = 0; i < batch_.size(); ++i) {
      if (i + 1 < batch_.size()) __builtin_prefetch(batch_[i + 1]->record.body.data());
      HandleDelivery(&batch_[i]->prefix, batch_[i]->record, now);
    }
    left -= batch_.size();
    queue.GiveBack(batch_);
  }
  if (!more)
    KillWindowTimer(kTimerDeliveries);
  else if (!IsTimerRunning(kTimerDeliveries))
    SetWindowTimer(kTimerDeliveries, kDeliveriesPeriodMs);
}

void CGameFrameWnd::HandleDelivery(const ReceivePrefix* prefix, const MessageRecord& record, uint32_t now) {
  lastDelivery_ = now;
  if (!app_) return;
  GameServerConnection* conn = app_->GetConnection();
  if (prefix && conn && prefix->instanceId != conn->GetInstanceId()) return;  // an older connection's
  ++delivered_;
  const int32_t code = record.Id();
  if (code == kConnectionClosed || code == kConnectionError) {
    OnServerDisconnected();
    return;
  }
  ServerNotifySink* sink = app_->GetNotifySink();
  if (!sink) return;
  const uint8_t* body = record.body.empty() ? nullptr : record.body.data();
  const size_t length = record.body.size();
  GameFrameView* root = app_->GetRootView();
  bool failed = false;
  if (root) root->LockCore();
  try {
    (void)sink->Dispatch(code, body, length);
  } catch (const std::exception& e) {
    WriteDailyLog("CGameFrameWnd: notification %d failed: %s", code, e.what());
    failed = true;
  } catch (...) {
    WriteDailyLog("CGameFrameWnd: notification %d failed", code);
    failed = true;
  }
  if (root) root->UnlockCore();
  if (failed && conn) (void)conn->ReportNotifyFailure(code, body, static_cast<int32_t>(length));
  sink->RecordLast(code, body, length, now);
  if (deliveryWatch_) deliveryWatch_(code, body, length);
}

void CGameFrameWnd::OnServerDisconnected() {
  app_->SetDisconnectNotice(app_->IsEntered());
  app_->CloseConnection();
  std::string text = !app_->IsEntered() || app_->IsLookOn()
                         ? std::string("与服务器连接断开。")
                         : plat::FormatText("断线了！请尽快重入房间续玩。\r\n\r\n您的位置【%s_%s】。",
                                            EscapeMarkup(app_->GetSiteName()).c_str(),
                                            EscapeMarkup(app_->GetGroupName()).c_str());
  if (plat::IsWindow(GetSafeHwnd())) app_->ShowMessageBoard(text, 30, kBoardIconFlags, "cvf大哭");
}

// ---------------------------------------------------------------------------
// Closing.

void CGameFrameWnd::OnClose() { (void)OnCloseRequest(); }

bool CGameFrameWnd::OnCloseRequest() {
  // Without an application, or once the table was left (the leave request
  // answered, the hall told), nothing is asked again: the window ends.
  if (!app_ || app_->ExitNoticeGiven()) {
    DestroyWindow();
    return true;
  }
  GameFrameView* root = app_->GetRootView();
  if (app_->IsMatchMode()) {
    int32_t state = app_->GetMatchState();
    if (state >= kMatchStateRunning && state < kMatchStateOver) {
      if (root) root->ShowQuitBoard();
      return false;
    }
    return Leave();
  }
  GameServerConnection* conn = app_->GetConnection();
  bool running = !app_->IsStandalone() && !app_->IsLookOn() && conn && conn->QueryGameRunning();
  if (!running) return Leave();
  uint32_t t = app_->GetLastExitRequestTick();
  if (app_->IsEntered() && t != 0) {
    uint32_t elapsed = plat::Elapsed(plat::TickCount(), t);
    if (elapsed < kExitAnswerWindowMs) {
      int left = 30 - static_cast<int>(elapsed / 1000);
      app_->AppendChatLine(
          plat::FormatText(" <c=%d>已经请求退出，请耐心等候其他玩家回应(%d秒)。\r\n", kExitLineColour, left));
      return false;
    }
  }
  if (app_->CanRequestForcedExit()) {
    if (root) root->ShowForcedExitDialog();
    return false;
  }
  if (app_->IsKeepPlayingRoom()) {
    app_->ShowConfirmBoard("生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)", nullptr,
                           nullptr, 5, kBoardIconFlags, "cvf打牌");
    return false;
  }
  EventRecord ok = MakeEvent(root ? root->GetId() : 0, FE_LEAVE_TABLE);
  app_->ShowConfirmBoard("游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？", root ? &ok : nullptr, nullptr, 5,
                         kBoardQuestionFlags, "cvf疑问");
  return false;
}

bool CGameFrameWnd::Leave() {
  GameServerConnection* conn = app_->GetConnection();
  std::string text;
  if (!app_->IsStandalone() && conn && conn->IsConnected() &&
      LeaveRequestResult(conn->LeaveTable(text, app_->GetUserId(), app_->GetChairNo())) == RequestResult::kRefused) {
    EventRecord none;
    app_->ShowConfirmBoard(text, &none, &none, 5, 0, "");
    return false;
  }
  app_->SendExitNotice(GetSafeHwnd());
  app_->StopCommThread();
  DestroyWindow();
  return true;
}
