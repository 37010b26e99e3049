/*
 * Runs a second thread that relays socket deliveries to a target window and keeps the wait dialog
 * alive while another thread is blocked. Start launches Run, which creates the windows, loads the
 * skin, signals started_ and then loops over the queue until WM_COMM_QUIT. Thread messages go to
 * OnThreadMessage, window messages to the dialog's procedure, which feeds timers, skin paths and
 * web-sign answers to dialog_. Other threads share the dialog's state through Snapshot and
 * web-sign results through WebSignRegistry, each under its own lock.
 */
#include "net/comm_thread.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "engine/core/engine_log.h"
#include "net/message_record.h"
#include "net/sys_helpers.h"
#include "platform/hall_link.h"
#include "platform/ini.h"
#include "platform/post_tally.h"
#include "platform/text.h"
#include "platform/timers.h"
#include "platform/window_registry.h"

// Must match how the sender allocated the records: wparam and lparam each own one object. It
// serves both as the queue's disposer and for a delivery that could not be forwarded.
void DisposeDelivery(const plat::Message& m) {
  delete reinterpret_cast<ReceivePrefix*>(m.wparam);
  delete reinterpret_cast<MessageRecord*>(m.lparam);
}

void DisposeStatusText(const plat::Message& m) { delete[] reinterpret_cast<char*>(m.wparam); }

namespace {
// Channel 0 is the lowest byte: for 0x1A462E the channels 0, 1 and 2 are 46, 70 and 26.
int Channel(uint32_t c, int i) { return static_cast<int>((c >> (8 * i)) & 0xFF); }

// One band further from the peak: each channel moves by its step but never
// past the end colour.
uint32_t MoveStep(uint32_t colour, uint32_t end, const int steps[3]) {
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    int v = Channel(colour, i) - steps[i];
    int e = Channel(end, i);
    // The sign of the step tells which side the end lies on. Rounded steps can overshoot: from 5
    // down to 0 the step is 2, giving 3, 1 and then -1, which is held at 0.
    v = steps[i] >= 0 ? std::max(v, e) : std::min(v, e);
    out |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << (8 * i);
  }
  return out;
}
}  // namespace

// Fills a local record first, so out keeps its old value when the read fails.
bool ParseWebSignReply(const uint8_t* data, size_t n, WebSignReply& out) {
  WebSignReply read;
  if (!kWebSignReply.Read(data, n, read)) return false;
  read.sign = plat::GbkCut(read.sign, kWebSignMax);
  out = std::move(read);
  return true;
}

std::vector<uint8_t> BuildWebSignReply(const WebSignReply& w) { return kWebSignReply.Write(w); }

WaitBar::WaitBar() {
  for (uint32_t& b : bands_) b = end_;
}

void WaitBar::SetColors(uint32_t start, uint32_t end) {
  start_ = start;
  end_ = end;
  for (int i = 0; i < 3; ++i) {
    // A third of the distance, since the farthest band, 0, is three steps from the peak. With
    // 0x1A462E to 0x429473, channel 0 goes from 46 to 115, so its step is -23 and bands 2, 1 and 0
    // get 69, 92 and 115.
    double d = (Channel(start, i) - Channel(end, i)) / 3.0;
    steps_[i] = static_cast<int>(std::lround(d));  // halves away from zero
  }
  bands_[kPeak] = start;
  for (int i = kPeak - 1; i >= 0; --i) bands_[i] = MoveStep(bands_[i + 1], end_, steps_);
  for (int i = kPeak + 1; i < kBands; ++i) bands_[i] = MoveStep(bands_[i - 1], end_, steps_);
}

// Taking the last band as the new first one turns bands 0 1 2 3 4 5 into 5 0 1 2 3 4.
void WaitBar::Rotate() { std::rotate(bands_, bands_ + kBands - 1, bands_ + kBands); }

uint32_t WebSignRegistry::Add(int32_t userId) {
  std::lock_guard<std::mutex> g(lock_);
  uint32_t token = next_++;
  // After the counter wraps, 0 is skipped, so no request is ever named by token 0.
  if (next_ == 0) next_ = 1;
  auto r = std::make_shared<Request>();
  r->userId = userId;
  pending_[token] = r;
  return token;
}

std::string WebSignRegistry::Wait(uint32_t token, uint32_t timeoutMs) {
  std::shared_ptr<Request> r;
  {
    std::lock_guard<std::mutex> g(lock_);
    auto it = pending_.find(token);
    if (it == pending_.end()) return {};
    r = it->second;
  }
  // Waits without the lock, because Answer needs it to store the sign and wake this thread. The
  // shared pointer keeps the request alive meanwhile. An unknown token has already returned empty
  // without waiting.
  if (!r->done.Wait(timeoutMs)) return {};
  std::lock_guard<std::mutex> g(lock_);
  return r->sign;
}

bool WebSignRegistry::Answer(uint32_t token, int32_t userId, const std::string& sign) {
  std::lock_guard<std::mutex> g(lock_);
  auto it = pending_.find(token);
  if (it == pending_.end()) return false;
  // A reply for another user leaves the sign as it was but still ends the wait, so a waiter with
  // no earlier sign gets an empty one at once instead of sitting out the time-out.
  if (it->second->userId == userId) it->second->sign = plat::GbkCut(sign, kWebSignMax);
  it->second->done.Set();
  return true;
}

size_t WebSignRegistry::PendingCount() const {
  std::lock_guard<std::mutex> g(lock_);
  return pending_.size();
}

CCommWaitDlg::CCommWaitDlg() { bar_.SetColors(0x1A462E, 0x429473); }

void CCommWaitDlg::LoadSkin(const std::string& skinIniPath) {
  std::string picture, fg, bg;
  if (!skinIniPath.empty()) {
    picture = plat::GetPrivateProfileString("BitmapResource", "CommDlgBK", "", skinIniPath);
    fg = plat::GetPrivateProfileString("CommColors", "WaitBarfg", "", skinIniPath);
    bg = plat::GetPrivateProfileString("CommColors", "WaitBarbg", "", skinIniPath);
  }
  auto cut = [](const std::string& s) { return s.substr(0, plat::GbkCutLength(s, 258)); };
  // The ini is read before the lock is taken, so a thread drawing from Snapshot is not held up by
  // file access.
  std::lock_guard<std::mutex> g(lock_);
  background_ = skinIniPath.empty() ? std::string() : SplitPathParts(skinIniPath, 3) + cut(picture);
  bar_.SetColors(plat::ParseRgb(cut(fg), 0x1A462E), plat::ParseRgb(cut(bg), 0x429473));
  Changed();
}

// The caller must hold lock_; taking it here again would deadlock, as the mutex is not recursive.
// A call that changes nothing returns early, so new text on a visible dialog does not restart the
// bar's timer.
void CCommWaitDlg::SetVisible(bool on) {
  if (visible_ == on) return;
  visible_ = on;
  if (on) {
    bar_.Start(200);
    if (window_) plat::SetTimer(window_, kBarTimer, bar_.Period());
  } else {
    bar_.Stop();
    if (window_) plat::KillTimer(window_, kBarTimer);
  }
}

void CCommWaitDlg::ShowText(const std::string& text, uint32_t seconds) {
  std::lock_guard<std::mutex> g(lock_);
  text_ = text;
  SetVisible(true);
  if (seconds != 0) {
    autoHideTimer_ = kAutoHideTimer;
    if (window_) plat::SetTimer(window_, kAutoHideTimer, seconds * 1000);
  }
  Changed();
}

void CCommWaitDlg::Hide() {
  std::lock_guard<std::mutex> g(lock_);
  SetVisible(false);
  Changed();
}

void CCommWaitDlg::OnTimer(uint32_t timerId) {
  std::lock_guard<std::mutex> g(lock_);
  // The auto-hide timer fires once: it is killed and its id cleared here. A bar tick that arrives
  // after the bar was stopped fails the Running test and changes nothing.
  if (autoHideTimer_ != 0 && timerId == autoHideTimer_) {
    SetVisible(false);
    if (window_) plat::KillTimer(window_, autoHideTimer_);
    autoHideTimer_ = 0;
    Changed();
  } else if (timerId == kBarTimer && bar_.Running()) {
    bar_.Rotate();
    Changed();
  }
}

void CCommWaitDlg::OnWebSignReply(const uint8_t* data, size_t length) {
  WebSignReply reply;
  if (!ParseWebSignReply(data, length, reply)) {
    WriteDailyLog("CCommWaitDlg: a web-sign answer of %zu bytes was dropped", length);
    return;
  }
  if (registry_) registry_->Answer(reply.token, reply.userId, reply.sign);
}

bool CCommWaitDlg::Visible() const {
  std::lock_guard<std::mutex> g(lock_);
  return visible_;
}

WaitDialogSnapshot CCommWaitDlg::Snapshot() const {
  // One lock covers the whole copy, so the text, the bands and the serial belong to the same
  // moment.
  std::lock_guard<std::mutex> g(lock_);
  WaitDialogSnapshot s;
  s.visible = visible_;
  s.text = text_;
  s.backgroundPath = background_;
  for (int i = 0; i < WaitBar::kBands; ++i) s.bands[i] = bar_.Band(i);
  s.barBackground = bar_.EndColour();
  s.serial = serial_;
  return s;
}

CGameCommThread::CGameCommThread() = default;

CGameCommThread::~CGameCommThread() { Stop(); }

bool CGameCommThread::Start(const std::string& skinIniPath, WebSignRegistry* registry) {
  if (thread_.joinable()) return true;
  registry_ = registry;
  dialog_.SetRegistry(registry);
  // The event is reset and the registry set before the thread exists; a later reset could wipe out
  // the thread's own signal. If the thread is already running, the arguments are ignored.
  started_.Reset();
  thread_ = std::thread([this, skinIniPath] { Run(skinIniPath); });
  return started_.Wait(5000);
}

void CGameCommThread::Stop() {
  if (!thread_.joinable()) return;
  if (!plat::PostThreadMessage(thread_id_.load(), WM_COMM_QUIT, 0, 0))
    WriteDailyLog("CGameCommThread: the thread had no queue at stop");
  thread_.join();
}

bool CGameCommThread::StopWithin(uint32_t timeoutMs) {
  if (!thread_.joinable()) return true;
  if (!plat::PostThreadMessage(thread_id_.load(), WM_COMM_QUIT, 0, 0))
    WriteDailyLog("CGameCommThread: the thread had no queue at stop");
  // finished_ is set as Run's last step, so the join after a successful wait has almost nothing
  // left to wait for.
  if (!finished_.Wait(timeoutMs)) {
    WriteDailyLog("CGameCommThread: the thread did not stop within %u ms", timeoutMs);
    return false;
  }
  thread_.join();
  return true;
}

void CGameCommThread::OnDialogCopyData(uint32_t kind, const uint8_t* data, size_t length) {
  if (kind != 14) return;
  // Without a decipher function the bytes are passed on as they came.
  std::vector<uint8_t> plain = decipher_ ? decipher_(data, length) : std::vector<uint8_t>(data, data + length);
  dialog_.OnWebSignReply(plain.data(), plain.size());
}

void CGameCommThread::OnThreadMessage(const plat::Message& m) {
  switch (m.message) {
    case WM_COMM_SET_TARGET:
      forward_.store(static_cast<uint32_t>(m.wparam));
      break;
    case WM_SOCKET_DELIVER: {
      // Still counted for the socket while it waits in the window's queue.
      size_t weight = 0;
      std::shared_ptr<plat::PostTally> tally = plat::TakenTally(&weight);
      uint32_t target = forward_.load();
      // A successful post hands both records to the target window's queue, with DisposeDelivery to
      // free them if they are dropped. With no target set or a failed post they still belong here
      // and are freed at once.
      if (!(target && plat::PostMessage(target, WM_SOCKET_DELIVER, m.wparam, m.lparam, &DisposeDelivery, tally,
                                        weight)))
        DisposeDelivery(m);
      break;
    }
    case WM_COMM_STATUS: {
      char* text = reinterpret_cast<char*>(m.wparam);
      if (text) {
        std::string copy(text);
        // The text belongs to this message, so it is copied and freed before the dialog is called.
        // A null text hides the dialog.
        delete[] text;
        dialog_.ShowText(copy, static_cast<uint32_t>(m.lparam));
      } else {
        dialog_.Hide();
      }
      break;
    }
    default:
      break;
  }
}

void CGameCommThread::Run(std::string skinIniPath) {
  // The queue must exist before the thread id is published, since Stop posts to that id.
  plat::EnsureThreadQueue();
  thread_id_.store(plat::CurrentThreadId());
  hidden_ = plat::CreateWindow("CommThreadWnd", [](uint32_t, uint32_t, intptr_t, intptr_t) -> intptr_t { return 0; });
  uint32_t dialog = plat::CreateWindow("CommWaitDlg", [this](uint32_t w, uint32_t msg, intptr_t wp, intptr_t lp) -> intptr_t {
    switch (msg) {
      case plat::WM_TIMER:
        dialog_.OnTimer(static_cast<uint32_t>(wp));
        return 0;
      case WM_COMM_SKIN_PATH: {
        std::unique_ptr<std::string> path(reinterpret_cast<std::string*>(wp));
        dialog_.LoadSkin(path ? *path : std::string());
        return 0;
      }
      case plat::WM_COPYDATA: {
        // Sent at once: the record is borrowed for the call.
        if (auto* rec = reinterpret_cast<plat::CopyDataRecord*>(lp)) {
          OnDialogCopyData(static_cast<uint32_t>(rec->kind), static_cast<const uint8_t*>(rec->data), rec->length);
        }
        return 1;
      }
      case plat::WM_HALL_COPYDATA: {
        // Unlike the borrowed record above, this message is owned by the receiver and is freed
        // when the case ends.
        std::unique_ptr<plat::HallMessage> hm(reinterpret_cast<plat::HallMessage*>(lp));
        if (hm) OnDialogCopyData(hm->kind, hm->payload.data(), hm->payload.size());
        return 1;
      }
      default:
        return 0;
    }
  });
  // Set before started_ is signalled, so DialogWindow is valid once Start has returned true.
  dialog_.SetWindow(dialog);
  auto path = std::make_unique<std::string>(skinIniPath);
  // The window procedure takes over the released path and frees it. Sending rather than posting
  // gets the skin loaded before Start returns.
  plat::SendMessage(dialog, WM_COMM_SKIN_PATH, reinterpret_cast<intptr_t>(path.release()), 0);
  started_.Set();
  plat::Message m;
  while (true) {
    int r = plat::GetMessage(m);
    if (r == plat::kGetQuit) break;
    if (r != plat::kGetMessage) continue;
    // Window 0 marks a message posted to the thread itself; only such a message can carry the quit
    // request.
    if (m.window == 0) {
      if (m.message == WM_COMM_QUIT) break;
      OnThreadMessage(m);
    } else {
      plat::DispatchMessage(m);
    }
  }
  plat::DestroyWindow(dialog);
  plat::DestroyWindow(hidden_);
  dialog_.SetWindow(0);
  // Signalled after the windows are destroyed, so a successful StopWithin means they are gone.
  finished_.Set();
  // Deliveries still waiting are freed by the queue's disposers when the
  // thread's queue goes away.
}
