/*
 * Carries the game's traffic with the hall over one connection: messages and copy-data records go
 * out to the hall's windows, and what comes in is routed to the window it names. Connect has to
 * find the hall's window before most sends do anything, because they test IsHallAlive first. The
 * key from LoadKey must be in place before enciphered records can be sent or read.
 * AnnounceGameWindow stores the window and the mode that later sends and the reading of start data
 * rely on. The command line serves throughout as the address of the hall, as the identity in the
 * records and as the base for a relaunch.
 */
#include "frame/hall_client.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <thread>

#include "engine/core/engine_log.h"
#include "frame/platform_helpers.h"
#include "frame/table_records.h"
#include "platform/files.h"
#include "platform/message_queue.h"
#include "platform/msgbox.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/window_registry.h"

const char* const kHallFrameClass = "GameHallFrame";
const char* const kHallKeyFileVariable = "VONU_HALL_KEY_FILE";

namespace {
constexpr size_t kMaxRelaunchLine = 1023;

uint32_t HallWindowId(const HallCommandLine& c) { return static_cast<uint32_t>(c.hallWindow); }
}  // namespace

HallClient::~HallClient() { Disconnect(); }

std::string HallClient::KeyFilePath() {
  // A variable that is set but empty counts as unset.
  if (const char* p = std::getenv(kHallKeyFileVariable); p && *p) return p;
  return plat::NativePath(GetHallRoot() + "hall.key");
}

bool HallClient::LoadKey(std::string* error) { return key_.Load(KeyFilePath(), error); }

CGameCommThread::Decipher HallClient::MakeDecipher() const {
  // The function holds a pointer to key_, not a copy: a key loaded later is the one it uses, and
  // this client must outlive it.
  const HallLinkKey* key = &key_;
  return [key](const uint8_t* data, size_t length) { return DecipherHallData(*key, data, length); };
}

bool HallClient::Connect(uint32_t helloWaitMs) {
  if (standalone_) return false;
  // A repeated Connect drops the old link first, so there is one link at a time.
  Disconnect();
  link_ = plat::HallConnection::Connect(HallWindowId(line_), [](plat::HallMessage&& m) {
    // Kind and message number are read out before the move below, because the log line still needs
    // them once m has been given away.
    uint32_t message = m.type == plat::HallMessage::kCopyData ? m.kind : m.message;
    bool copy = m.type == plat::HallMessage::kCopyData;
    if (!plat::RouteHallMessage(std::move(m)))
      WriteDailyLog("HallClient: a hall %s %u for a window that is gone was dropped", copy ? "record" : "message",
                    message);
  });
  if (!link_) {
    WriteDailyLog("HallClient: the hall %d cannot be reached", line_.hallWindow);
    return false;
  }
  // A fresh link does not yet know the hall's windows, so IsHallAlive stays false until they are
  // announced. The loop tests every 2 ms and ends early when the link closes. On a timeout the
  // link is kept, and an announcement that comes later can still make IsHallAlive true. With
  // helloWaitMs 0 the calls amount to a test without waiting.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(helloWaitMs);
  while (!IsHallAlive() && link_->IsOpen() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return IsHallAlive();
}

void HallClient::Disconnect() {
  if (link_) link_->Close();
  link_.reset();
}

// An open link is not enough: the peer must also have the very window named on the command line,
// so a hall that closed that window counts as gone.
bool HallClient::IsHallAlive() const {
  return !standalone_ && link_ && link_->IsOpen() && link_->PeerHasWindow(HallWindowId(line_));
}

bool HallClient::AnnounceGameWindow(uint32_t mainWindow, bool matchMode) {
  // Both values are kept even when the hall cannot be told, since HandleCopyData chooses its
  // reader by matchMode_ and SendRoomSwitch closes mainWindow_.
  mainWindow_ = mainWindow;
  matchMode_ = matchMode;
  if (standalone_ || !IsHallAlive()) return false;
  // The hello introduces the window before the post refers to it by its id.
  link_->SendHello({mainWindow}, {"CGameFrameWnd"});
  if (matchMode) return link_->Post(HallWindowId(line_), HALL_MSG_MATCH_WINDOW, mainWindow, line_.userId);
  return link_->Post(HallWindowId(line_), HALL_MSG_GAME_WINDOW, mainWindow, line_.tableNumber);
}

bool HallClient::SendExitNotice(uint32_t window, const ExitNoticeState& state) {
  if (state.restart || standalone_ || !IsHallAlive()) return false;
  ExitNoticeFields f;
  f.mainWindow = static_cast<int32_t>(window);
  f.userId = line_.userId;
  f.tableNumber = line_.tableNumber;
  f.chair = line_.chair;
  f.version1 = state.version1;
  f.lookOn = line_.lookOn;
  f.disconnectNotice = state.disconnectNotice ? 1 : 0;
  f.gameId = line_.gameId;
  f.version2 = state.version2;
  f.roomId = state.roomId;
  std::vector<uint8_t> record = BuildExitNotice(f);
  uint32_t kind = state.disconnectNotice ? HALL_KIND_EXIT_AFTER_DISCONNECT : HALL_KIND_EXIT;
  if (!link_->SendCopyData(HallWindowId(line_), window, kind, record.data(), record.size(), 5000)) {
    WriteDailyLog("HallClient: the hall did not take the exit notice");
    return false;
  }
  return true;
}

bool HallClient::AskHallOpenUrl(const std::string& url, int32_t flag) {
  if (!IsHallAlive()) return false;
  std::vector<uint8_t> record =
      BuildOpenUrl(static_cast<int32_t>(mainWindow_), line_.userId, line_.gameId, line_.roomId, flag, url);
  // Unlike the exit notice, this record goes out enciphered or not at all; an empty result is
  // taken as a missing key.
  std::vector<uint8_t> wire = EncipherHallData(key_, record.data(), record.size());
  if (wire.empty()) {
    WriteDailyLog("HallClient: no hall-link key; the page was not handed to the hall");
    return false;
  }
  if (!link_->SendCopyData(HallWindowId(line_), mainWindow_, HALL_KIND_OPEN_URL, wire.data(), wire.size(), 5000))
    WriteDailyLog("HallClient: the hall did not take the open-page request");
  return true;
}

std::string HallClient::GetWebSign(uint32_t timeoutMs) {
  if (!IsHallAlive()) return {};
  if (handlers_.busy) handlers_.busy(true);
  // The token is registered before the post that carries it, so an early answer finds its entry.
  // Wait blocks the calling thread, which is why the request names dialogWindow_ for the answer
  // and not a window of this thread. A failed post skips the wait and leaves the sign empty.
  uint32_t token = signs_.Add(line_.userId);
  std::string sign;
  if (link_->Post(HallWindowId(line_), HALL_MSG_WEB_SIGN, dialogWindow_, token)) sign = signs_.Wait(token, timeoutMs);
  if (handlers_.busy) handlers_.busy(false);
  return sign;
}

std::string HallClient::BuildSignedUrl(const std::string& url, bool signFlag) {
  if (!signFlag) return url;
  // This can block for the default 6000 ms. For user 42 the query is "uid=42&sign=" and the sign,
  // with nothing after the equals sign when none came.
  std::string sign = GetWebSign();
  return AppendQuery(url, "uid=" + std::to_string(line_.userId) + "&sign=" + sign);
}

bool HallClient::PostToHallFrame(uint32_t message, int64_t wParam, int64_t lParam) {
  if (standalone_ || !link_ || !link_->IsOpen()) return false;
  // The target is found by its class and not by the command line, so an open link is enough here;
  // 0 means the hall has announced no such window.
  uint32_t frame = link_->PeerWindowOfClass(kHallFrameClass);
  if (frame == 0) return false;
  return link_->Post(frame, message, wParam, lParam);
}

bool HallClient::SendRoomSwitch(const TableRecords& records, bool entered, int32_t targetRoom) {
  if (entered) return false;
  // The list must contain the room the game is in now; targetRoom itself is not looked up here.
  bool listed = false;
  for (const ROOM_LIST_ENTRY& e : records.RoomList()) listed = listed || e.roomId == line_.roomId;
  if (!listed) return false;
  if (!IsHallAlive()) return false;
  RoomSwitchFields f;
  f.mode = records.RoomListMode();
  f.userId = line_.userId;
  f.gameId = line_.gameId;
  f.roomId = line_.roomId;
  f.tableNumber = line_.tableNumber;
  f.chair = line_.chair;
  f.targetRoom = targetRoom;
  std::vector<uint8_t> record = BuildRoomSwitch(f);
  std::vector<uint8_t> wire = EncipherHallData(key_, record.data(), record.size());
  if (wire.empty()) {
    WriteDailyLog("HallClient: no hall-link key; the room switch was not sent");
    return false;
  }
  if (!link_->SendCopyData(HallWindowId(line_), 0, HALL_KIND_ROOM_SWITCH, wire.data(), wire.size(), 5000)) {
    WriteDailyLog("HallClient: the hall did not take the room switch");
    return false;
  }
  // The hall starts the game again in the new room.
  if (mainWindow_) plat::PostMessage(mainWindow_, plat::WM_CLOSE, 0, 0);
  return true;
}

bool HallClient::PrevRoom(const TableRecords& records, bool entered) {
  // The last argument gives the direction: true searches backwards, and NextRoom passes false.
  return SendRoomSwitch(records, entered, FindAdjacentRoom(records, line_.roomId, entered, true));
}

bool HallClient::NextRoom(const TableRecords& records, bool entered) {
  return SendRoomSwitch(records, entered, FindAdjacentRoom(records, line_.roomId, entered, false));
}

// Every case leaves by break, never by return, so that each record reaches passOn at the end. The
// specific handlers run before that, and before the caller sees the result.
HallCopyResult HallClient::HandleCopyData(uint32_t kind, const uint8_t* data, size_t length,
                                          TableRecords& records) {
  HallCopyResult result = HallCopyResult::kPassedOn;
  switch (kind) {
    case HALL_KIND_IGNORED:
      result = HallCopyResult::kIgnored;
      break;
    case HALL_KIND_START_DATA:
    case HALL_KIND_SPECTATOR:
    case HALL_KIND_PLAYER_QUIT:
    case HALL_KIND_PLAYER_CARD: {
      // The plain record fills whole blocks: up to 16 bytes more than came.
      std::vector<uint8_t> plain = DecipherHallData(key_, data, length);
      // Empty output counts as a failure only when bytes came in; a record of length 0 goes on to
      // the loader or to the length test.
      if (plain.empty() && length > 0) {
        WriteDailyLog("HallClient: a hall record of kind %u could not be deciphered", kind);
        result = kind == HALL_KIND_START_DATA ? HallCopyResult::kStartFailed : HallCopyResult::kRefused;
        break;
      }
      // Only what was sent is record; the padding of the last block is not.
      size_t usable = plain.size() < length ? plain.size() : length;
      if (kind == HALL_KIND_START_DATA) {
        // Either flag selects the match reader: the mode announced to the hall or the one the
        // records hold themselves.
        bool ok = matchMode_ || records.IsMatchMode() ? records.LoadMatchStartData(plain.data(), usable)
                                                      : records.LoadHallStartData(plain.data(), usable);
        if (!ok) WriteDailyLog("HallClient: the hall's start data (%zu bytes) was refused", length);
        result = ok ? HallCopyResult::kStartLoaded : HallCopyResult::kStartFailed;
        break;
      }
      // The test uses the length that was sent. If 20 bytes came and 32 were deciphered, usable is
      // 20, so padding cannot make a short record look complete.
      if (usable < HallRecordMinimum(kind)) {
        WriteDailyLog("HallClient: a hall record of kind %u and %zu bytes is too short", kind, length);
        result = HallCopyResult::kRefused;
        break;
      }
      if (kind == HALL_KIND_PLAYER_QUIT) {
        PlayerQuit quit{};
        ParsePlayerQuit(plain.data(), usable, quit);
        result = HallCopyResult::kPlayerQuit;
        if (handlers_.playerQuit) handlers_.playerQuit(quit);
        break;
      }
      PLAYER_RECORD record;
      (void)table_layout::ReadPlayerRecord(plain.data(), usable, record);  // its length checked above
      if (kind == HALL_KIND_SPECTATOR) {
        if (!records.AddSpectator(record))
          WriteDailyLog("HallClient: no free spectator place for user %d", record.userId);
        result = HallCopyResult::kSpectatorJoined;
        if (handlers_.spectatorJoined) handlers_.spectatorJoined(record);
      } else {
        result = HallCopyResult::kPlayerCard;
        if (handlers_.playerCard) handlers_.playerCard(record);
      }
      break;
    }
    default:
      break;
  }
  // The bytes go on as they arrived, still enciphered, for refused and ignored records too.
  if (handlers_.passOn) handlers_.passOn(kind, data, length);
  return result;
}

int HallClient::Relaunch(uint32_t roomFlags, uint32_t roomOptions, uint32_t roomOptions3) {
  // The changes are made in line_ itself, so CommandLine shows them afterwards, even if the
  // process does not start.
  line_.lookOn = 0;
  line_.reenter = 1;
  line_.roomFlags = static_cast<int32_t>(roomFlags);
  line_.roomOptions = static_cast<int32_t>(roomOptions);
  line_.roomOptions3 = static_cast<int32_t>(roomOptions3);
  return plat::StartProcess(plat::ExecutablePath(), {BuildRelaunchLine(line_)});
}

int HallClient::RelaunchWithArgs(const std::string& arguments) {
  line_.reenter = 1;
  line_.lookOn = 0;
  std::string path = plat::ExecutablePath();
  // The whole line (path, blank, arguments) keeps within its limit.
  size_t room = path.size() + 1 < kMaxRelaunchLine ? kMaxRelaunchLine - path.size() - 1 : 0;
  // With a path of 23 bytes the room is 1023 - 23 - 1 = 999. From 1022 bytes on it is 0, because
  // the size test comes before the subtraction and keeps the unsigned value from wrapping round.
  std::string args = arguments.substr(0, plat::GbkCutLength(arguments, room));
  std::vector<std::string> argv;
  // The text travels as a single argument; when nothing is left of it, the program starts with
  // none instead of an empty one.
  if (!args.empty()) argv.push_back(args);
  return plat::StartProcess(path, argv);
}

void HallClient::OfferToStartHall(const std::string& caption) {
  // Any answer other than yes starts nothing.
  if (plat::ShowMessageBox(kStartFromHallQuestion, caption, plat::kMbIconInfo | plat::kMbYesNo) == plat::kIdYes)
    StartHall();
}

int HallClient::StartHall() {
  std::string path = GetHallExePath();
  if (path.empty()) return 0;
  return plat::StartProcess(plat::NativePath(path), {});
}
