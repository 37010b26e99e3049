#pragma once
// The communication thread: it receives every delivery of the game-server
// connection from the socket thread and passes it on to the main window, it
// owns the wait dialog that shows while the UI thread is blocked in a request,
// and the wait dialog's window receives the hall's web-sign answers.
//
// The dialog's state (text, shown or hidden, the animated colour bar) lives
// on this thread; the UI thread draws it from a snapshot, also while it is
// blocked in a request.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_queue.h"
#include "platform/record_layout.h"
#include "platform/sync.h"

// Thread messages of the communication thread.
enum : uint32_t {
  WM_SOCKET_DELIVER = 2025,     // wparam: heap ReceivePrefix, lparam: heap MessageRecord
  WM_COMM_SET_TARGET = 0x854D,  // wparam: the window that receives deliveries
  WM_COMM_QUIT = 0x854E,
  WM_COMM_STATUS = 0x8550,      // wparam: heap text (new char[]) or 0, lparam: seconds, 0 = never
  WM_COMM_SKIN_PATH = 0x85B4,   // to the dialog: wparam heap copy of the skin ini path
};

// Frees the two heap records of a delivery that is dropped undelivered.
void DisposeDelivery(const plat::Message& m);
// Frees the heap text of a status message that is dropped undelivered.
void DisposeStatusText(const plat::Message& m);

// The six-band colour strip of the wait dialog.
class WaitBar {
 public:
  static constexpr int kBands = 6;
  static constexpr int kPeak = 3;
  WaitBar();
  void SetColors(uint32_t start, uint32_t end);
  // One timer step: the colours move one band to the right, wrapping.
  void Rotate();
  void Start(uint32_t periodMs) {
    running_ = true;
    period_ = periodMs;
  }
  void Stop() { running_ = false; }
  bool Running() const { return running_; }
  uint32_t Period() const { return period_; }
  uint32_t Band(int i) const { return bands_[i]; }
  uint32_t EndColour() const { return end_; }

 private:
  uint32_t bands_[kBands];
  uint32_t start_ = 0;
  uint32_t end_ = 0xFFFFFF;
  int steps_[3] = {0, 0, 0};
  bool running_ = false;
  uint32_t period_ = 200;
};

// What the UI thread needs to draw the dialog.
struct WaitDialogSnapshot {
  bool visible = false;
  std::string text;  // GBK
  std::string backgroundPath;  // GBK program path of the skin picture, may be empty
  uint32_t bands[WaitBar::kBands] = {};
  uint32_t barBackground = 0xFFFFFF;
  uint32_t serial = 0;  // changes whenever anything shown changes
};

// The hall's answer to a web-sign request (copy-data kind 14, 272 bytes
// once deciphered).
constexpr size_t kWebSignReplySize = 272;
constexpr size_t kWebSignMax = 255;  // the sign's most bytes
struct WebSignReply {
  int32_t userId = 0;
  std::string sign;  // at most kWebSignMax bytes
  uint32_t token = 0;
};
inline constexpr auto kWebSignReply =
    layout::Make<WebSignReply>(kWebSignReplySize, layout::I32(0, &WebSignReply::userId),
                               layout::Text(8, 256, &WebSignReply::sign), layout::U32(268, &WebSignReply::token));
bool ParseWebSignReply(const uint8_t* data, size_t n, WebSignReply& out);
std::vector<uint8_t> BuildWebSignReply(const WebSignReply& r);

// The pending web-sign requests. A request is named by an opaque token (a
// counter, never an address); the reply handler on the communication thread
// and the waiting UI thread share it under a lock.
class WebSignRegistry {
 public:
  struct Request {
    int32_t userId = 0;
    std::string sign;
    plat::Event done{true, false};
  };
  // A new pending request; its token goes to the hall.
  uint32_t Add(int32_t userId);
  // Waits for the reply; the sign, or empty on time-out. The request stays
  // pending so that a late reply still finds it.
  std::string Wait(uint32_t token, uint32_t timeoutMs);
  // A reply arrived: false when the token names no pending request.
  bool Answer(uint32_t token, int32_t userId, const std::string& sign);
  size_t PendingCount() const;

 private:
  mutable std::mutex lock_;
  uint32_t next_ = 1;
  std::map<uint32_t, std::shared_ptr<Request>> pending_;
};

class CCommWaitDlg {
 public:
  CCommWaitDlg();
  // Reads the background picture and the bar colours from the skin ini
  // (a GBK program path; empty gives the defaults).
  void LoadSkin(const std::string& skinIniPath);
  // Shows the text; seconds > 0 (re)starts the auto-hide timer.
  void ShowText(const std::string& text, uint32_t seconds);
  void Hide();
  // Timer messages of the dialog's window.
  void OnTimer(uint32_t timerId);
  // A web-sign answer (copy-data kind 14): already deciphered bytes.
  void OnWebSignReply(const uint8_t* data, size_t length);

  void SetWindow(uint32_t window) { window_ = window; }
  uint32_t Window() const { return window_; }
  void SetRegistry(WebSignRegistry* r) { registry_ = r; }
  WaitDialogSnapshot Snapshot() const;
  bool Visible() const;

  static constexpr uint32_t kAutoHideTimer = 100;
  static constexpr uint32_t kBarTimer = 1;

 private:
  void Changed() { ++serial_; }
  void SetVisible(bool on);

  mutable std::mutex lock_;
  uint32_t window_ = 0;
  uint32_t autoHideTimer_ = 0;
  bool visible_ = false;
  std::string text_;
  std::string background_;
  WaitBar bar_;
  WebSignRegistry* registry_ = nullptr;
  uint32_t serial_ = 1;
};

class CGameCommThread {
 public:
  CGameCommThread();
  ~CGameCommThread();
  // Starts the thread; returns when its windows exist.
  bool Start(const std::string& skinIniPath, WebSignRegistry* registry);
  // Asks the thread to stop and joins it.
  void Stop();
  // Asks the thread to stop and joins it when it ends within timeoutMs;
  // false (the thread is left running, never killed, and this object must
  // then outlive it) when it did not.
  [[nodiscard]] bool StopWithin(uint32_t timeoutMs);
  plat::ThreadId ThreadId() const { return thread_id_.load(); }
  // The wait dialog's window: the hall answers web-sign requests to it.
  uint32_t DialogWindow() const { return dialog_.Window(); }
  uint32_t ForwardWindow() const { return forward_.load(); }
  CCommWaitDlg& Dialog() { return dialog_; }
  // Hands a copy-data record that arrived for the dialog's window.
  // Called on the communication thread by the dialog's window procedure.
  void OnDialogCopyData(uint32_t kind, const uint8_t* data, size_t length);
  // Deciphers kind-14 payloads (set by the application; tests give their own).
  using Decipher = std::function<std::vector<uint8_t>(const uint8_t*, size_t)>;
  void SetDecipher(Decipher d) { decipher_ = std::move(d); }

 private:
  void Run(std::string skinIniPath);
  void OnThreadMessage(const plat::Message& m);

  std::thread thread_;
  std::atomic<plat::ThreadId> thread_id_{0};
  std::atomic<uint32_t> forward_{0};
  uint32_t hidden_ = 0;
  CCommWaitDlg dialog_;
  WebSignRegistry* registry_ = nullptr;
  Decipher decipher_;
  plat::Event started_{true, false};
  plat::Event finished_{true, false};
};
