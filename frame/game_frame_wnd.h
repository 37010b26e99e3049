#pragma once
// The game's main window: the engine's host window with the platform's
// behaviour. It takes the hall's records (start data -> message 0x85B1 ->
// the root view's OnGameStart), delivers every server notification to the
// application's sink under the engine's frame lock, runs the hall watchdog
// (timer 1), the game-notice download (timer 2), the auto-close (timer 3)
// and the response statistics (timer 5), and decides what closing means
// during and outside a game. Boards the handlers show are engine boards: no
// nested loop runs under the frame lock.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/media/frame_limited_host.h"
#include "frame/game_frame_app.h"

struct DialogBar;
struct ReceivePrefix;
struct MessageRecord;

// Timer ids of the main window.
enum : uint32_t {
  kTimerWatchdog = 1,   // every 1000 ms: is the hall still there
  kTimerNotice = 2,     // match rooms: download the game notice
  kTimerAutoClose = 3,  // once, 3000 ms after a player quit
  kTimerDeliveries = 4, // while deliveries wait past a turn's share: the next share
  kTimerStats = 5,      // every 60 s after entering: request 201020
};
constexpr uint32_t kWatchdogPeriodMs = 1000;
// The period of kTimerDeliveries: the next turn of the UI loop.
constexpr uint32_t kDeliveriesPeriodMs = 1;
// How long one share waits in all, spinning, for deliveries still on their
// way once the queue is empty: far less than a turn of the UI loop, more
// than the socket thread takes to decode the next message of a burst.
constexpr std::chrono::microseconds kDeliveriesLinger{50};
// The wait box is brought up to date every this many frame passes.
constexpr long kWaitBoxFrames = 20;
constexpr uint32_t kAutoCloseMs = 3000;
constexpr int kStatsSeconds = 60;
// The notice body kept at most, and the read size.
constexpr size_t kNoticeBodyMax = 64 * 1024;
constexpr size_t kNoticePiece = 1023;
// The tag a notice must begin with (any case).
extern const char* const kNoticeTag;

// One download of the game notice. Shared by the window and its worker: a
// window that goes first leaves the job to the worker, which finds the
// window gone and posts nothing.
struct NoticeJob {
  uint32_t window = 0;
  std::atomic<int> cancel{0};
  std::atomic<bool> done{false};
  std::string host;  // at most 63 bytes
  std::string path;  // at most 259 bytes
  std::string file;  // native path of the local copy
};

// The outcome of one notice body, as the download reads it piece by piece.
class NoticeFilter {
 public:
  // Takes the next piece; false once the body is refused (no "<notify>" at
  // its start, any case) or has passed kNoticeBodyMax.
  bool Take(const char* data, size_t n);
  // True when the whole body was accepted (at least the tag arrived).
  bool Accepted() const { return !refused_ && decided_; }
  bool Refused() const { return refused_; }
  const std::string& Body() const { return body_; }

 private:
  std::string body_;
  bool decided_ = false;
  bool refused_ = false;
};

// Downloads http://host//path into the job's file (the worker's work);
// true when the file was written.
bool DownloadNotice(NoticeJob& job);

class CGameFrameWnd : public FrameLimitedHost {
 public:
  explicit CGameFrameWnd(GameFrameApp* app, long frameLimit = 0, std::string screenshot = std::string());
  ~CGameFrameWnd() override;

  static constexpr const char* kClassName = "CGameFrameWnd";

  // The window has no system caption or frame: the root view draws its
  // title bar and borders, and moves, fits and minimises the window itself.
  bool Create(const std::string& title, uint32_t style, uint32_t exStyle, int x, int y, int width, int height,
              uint32_t parent = 0) override;
  intptr_t WindowProc(uint32_t message, intptr_t wparam, intptr_t lparam) override;

  // The window's dialog bar: none unless a game's window makes one.
  virtual DialogBar* GetDialogBar() { return nullptr; }
  virtual uint32_t StartStatsTimer(int seconds);
  uint32_t StartStatsTimer60() { return StartStatsTimer(kStatsSeconds); }
  virtual void OnServerDisconnected();
  virtual void OnPlayerQuit(const PlayerQuit& record);

  void SetAutoClose(bool on) { autoClose_ = on; }
  bool GetAutoClose() const { return autoClose_; }
  uint32_t LastDeliveryTick() const { return lastDelivery_; }
  // Deliveries of the current connection handled so far (notifications and
  // the connection's end).
  long DeliveredCount() const { return delivered_; }
  // Called with the code and body after each notification was handled,
  // outside the frame lock: the tests compare the table after every
  // notification.
  using DeliveryWatch = std::function<void(int32_t code, const uint8_t* body, size_t length)>;
  void SetDeliveryWatch(DeliveryWatch watch) { deliveryWatch_ = std::move(watch); }
  bool IsTimerRunning(uint32_t id) const;
  // The statistics period in force (ms).
  uint32_t StatsPeriodMs() const { return statsPeriod_; }

  // The handlers, public for the tests that drive them.
  void OnEnterTable();
  void OnServerMessage(ReceivePrefix* prefix, MessageRecord* record);
  // The deliveries handled in one turn of the UI loop.
  static constexpr size_t kDeliveriesPerTurn = 64;
  // At most kDeliveriesPerTurn waiting deliveries; while more wait, the
  // deliveries timer takes the next share at each turn of the UI loop (a
  // timer runs once a turn, so input and the window system come between).
  void OnDeliveries(DeliveryQueue& queue);
  void OnHallCopyData(uint32_t kind, const uint8_t* data, size_t length);
  // A hall record whose payload passed the hall link's limit (only its kind
  // arrived): start data fails as bad start data does.
  void OnHallRecordTooLarge(uint32_t kind);
  void OnHallStartData(bool loaded);
  void OnMatchStartData(bool loaded);
  void OnSpectatorJoined(const PLAYER_RECORD& record);
  void OnHallPlayerQuit(const PlayerQuit& record);
  void OnShowPlayerCard(const PLAYER_RECORD& record);
  void OnWindowTimer(uint32_t id);
  void StartNoticeDownload();
  void OnNoticeDownloaded(NoticeJob* job);
  // The close decision tree; true when the window goes.
  bool OnCloseRequest();

 protected:
  int OnCreate() override;
  void OnDestroy() override;
  void OnClose() override;
  void OnTimer(uint32_t id) override;
  void OnFramePass(long frames) override;

  GameFrameApp* app_;

 private:
  void SetWindowTimer(uint32_t id, uint32_t periodMs);
  void KillWindowTimer(uint32_t id);
  // The leave request, then the exit notice and the end; false when the
  // server refuses (its text is shown) and the window stays.
  bool Leave();
  // One delivery, handled at tick now: the connection's end, or a
  // notification for the sink.
  void HandleDelivery(const ReceivePrefix* prefix, const MessageRecord& record, uint32_t now);

  bool autoClose_ = true;
  uint32_t lastDelivery_ = 0;
  DeliveryWatch deliveryWatch_;
  long delivered_ = 0;
  uint32_t statsPeriod_ = kStatsSeconds * 1000u;
  bool timers_[6] = {};
  std::mutex jobsLock_;
  std::vector<std::shared_ptr<NoticeJob>> jobs_;
  std::vector<std::thread> workers_;
  std::vector<Delivery*> batch_;  // kept, so that its storage stays
};
