#pragma once
// A test hall: it makes a private hall folder with the hall's settings and
// the hall-link key, listens on the hall's link socket, launches the game
// with a scripted command line, answers the game's announcement with start
// data and its web-sign requests with signs, and records what the game
// sends (exit notice, open-page requests, room switches, frame posts). It
// can vanish on command, as a hall that was closed.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frame/hall_records.h"
#include "net/player_records.h"
#include "platform/hall_link.h"

namespace testhall {

// The hall's frame window id is the hall's id plus this.
constexpr uint32_t kFrameWindowOffset = 1;
// Room flags bit 2: the stakes are silver.
constexpr uint32_t kSilverRoomFlag = 0x4;
// Room options bit 24: the own player may move silver to and from the safe box.
constexpr uint32_t kSafeBoxRoomOption = 1u << 24;

enum class SignMode { kAnswer, kOtherUser, kNoReply, kLate };

struct HallScript {
  uint32_t hallId = 7001;
  int32_t gameId = 45;
  std::string serverHost = "127.0.0.1";
  int32_t roomId = 101;
  int32_t userId = 1001;
  int32_t tableNumber = 3;
  int32_t chair = 0;
  int32_t lookOn = 0;
  int32_t reenter = 0;
  std::string gameName = "vonu";
  int32_t serverPort = 0;
  bool matchMode = false;
  // Words of the room record: flags (16; bit 2 a silver room), options
  // (292), values A (296) and B (304), the third options word (308). The
  // command line carries flags and both options words as fields 12-14.
  uint32_t roomFlags = kSilverRoomFlag;
  uint32_t roomOptions = 0;
  int32_t roomValueA = 0;
  int32_t roomValueB = 0;
  uint32_t roomOptions3 = 0;
  // Texts of the room record (GBK): the site (20) and the group (212) the
  // welcome line and the disconnection board name.
  std::string siteName = "Loopback";
  std::string groupName = "Test room";

  // The table: the own record is added by the hall (as a player, or as a
  // spectator when looking on, with ownSilver) unless the script names it.
  int32_t ownSilver = 0;
  std::vector<PLAYER_RECORD> players;
  std::vector<PLAYER_RECORD> spectators;
  std::string levelTitles;  // '|'-separated; empty: the room has none
  std::vector<ROOM_LIST_ENTRY> rooms;
  int32_t roomListMode = 1;
  int32_t roomListHeadCount = -1;  // -1: the number of rooms
  size_t cutStartData = 0;         // bytes cut off the start data (a short record)
  size_t padStartData = 0;         // zeros after the start data (past the link's limit: one raw frame)
  bool answerAnnouncement = true;
  bool hasFrameWindow = true;  // announce a "GameHallFrame" window

  SignMode signMode = SignMode::kAnswer;
  std::string sign = "5f1c0a9e";
  uint32_t signDelayMs = 0;  // for kLate
};

PLAYER_RECORD MakePlayer(int32_t userId, int32_t chair, const std::string& nickname, int32_t table,
                         int32_t lookOn = 0, int32_t silver = 0, int32_t points = 0);

// The start data of an ordinary room (kind 1) and of a match room.
std::vector<uint8_t> BuildHallStartData(const HallScript& s);
std::vector<uint8_t> BuildMatchStartData(const HallScript& s);
// The fields 0-14 as the hall passes them (enclosed in double quotes).
std::string BuildCommandLine(const HallScript& s);

// Makes the game ini's [Test] IsMatch follow the room kind: 1 for a match
// room; 0 for an ordinary one when the key is set (an ini without the key
// is left as it is). False when the file cannot be written.
bool SetGameMatchSwitch(const std::string& gameIniPath, bool matchRoom);

// Writes a new random packet key table (512 bytes) readable by its owner
// only. False with the reason.
bool WritePacketKeyFile(const std::string& path, std::string* error);
// The environment variable the game reads the packet key table's path from.
extern const char* const kPacketKeyFileVariable;

struct ExitNoticeRecord {
  uint32_t kind = 0;
  size_t length = 0;
  uint32_t sender = 0;
  ExitNoticeFields fields;
};
bool ParseExitNotice(const uint8_t* data, size_t n, ExitNoticeFields& out);
// Checks a recorded exit notice against the script's identity: empty when
// it matches, else what differs.
std::string CheckExitNotice(const HallScript& s, const ExitNoticeRecord& r);

struct OpenUrlRecord {
  size_t wireLength = 0;
  int32_t mainWindow = 0, userId = 0, gameId = 0, roomId = 0, flag = 0;
  std::string url;
};
struct RoomSwitchRecord {
  size_t wireLength = 0;
  RoomSwitchFields fields;
};
struct PostRecord {
  uint32_t target = 0, message = 0;
  int64_t wParam = 0, lParam = 0;
};

class TestHall {
 public:
  explicit TestHall(HallScript script);
  ~TestHall();
  TestHall(const TestHall&) = delete;
  TestHall& operator=(const TestHall&) = delete;

  // Makes the hall folder (root empty: a new temporary folder, removed
  // again with the hall) with
  // rvtg.ini naming selfExe (through a link in the folder, so that the
  // folder is the hall's root), GameHall.ini, the user file and the key
  // file, and points the environment at them (VONU_HALL_ROOT,
  // VONU_HALL_KEY_FILE, VONU_HALL_RUNTIME_DIR).
  bool MakeRoot(const std::string& root, const std::string& selfExe, std::string* error);
  // Listens on the hall's socket and serves the games that connect.
  bool Start(std::string* error);
  // Closes the link and the socket: the hall is gone.
  void Vanish();
  // Launches the game with the script's command line; the process id or 0.
  int LaunchClient(const std::string& clientPath);

  const std::string& Root() const { return root_; }
  const std::string& KeyPath() const { return keyPath_; }
  const HallLinkKey& Key() const { return key_; }
  HallScript& Script() { return script_; }

  // Waits until the condition holds (it may call the accessors below).
  bool WaitUntil(const std::function<bool()>& condition, uint32_t timeoutMs);

  // What was recorded (copies, taken under the lock).
  std::vector<ExitNoticeRecord> ExitNotices();
  std::vector<OpenUrlRecord> OpenUrls();
  std::vector<RoomSwitchRecord> RoomSwitches();
  std::vector<PostRecord> Posts();  // every post the hall received
  size_t StartDataSent();
  size_t SignsAnswered();
  bool Connected();
  // Sends a copy-data record to a game window, enciphering it when asked.
  bool SendToGame(uint32_t window, uint32_t kind, const std::vector<uint8_t>& plain, bool encipher);

 private:
  void Receive(plat::HallMessage&& m);
  void Serve();
  void Handle(const plat::HallMessage& m);
  void AnswerSign(uint32_t dialog, uint32_t token);
  std::shared_ptr<plat::HallConnection> Link();
  // A copy of a record list or counter, taken under the lock.
  template <typename T>
  T Locked(const T& value) {
    std::lock_guard<std::mutex> g(lock_);
    return value;
  }

  HallScript script_;
  std::string root_;
  bool ownsRoot_ = false;  // a temporary folder, removed with the hall
  std::string keyPath_;
  HallLinkKey key_;
  plat::HallListener listener_;

  std::mutex lock_;
  std::condition_variable changed_;
  std::deque<plat::HallMessage> inbox_;
  bool stopping_ = false;
  std::shared_ptr<plat::HallConnection> link_;
  std::thread worker_;
  std::vector<std::thread> late_;

  std::vector<ExitNoticeRecord> exits_;
  std::vector<OpenUrlRecord> urls_;
  std::vector<RoomSwitchRecord> switches_;
  std::vector<PostRecord> posts_;
  size_t startSent_ = 0;
  size_t signsAnswered_ = 0;
};

}  // namespace testhall
