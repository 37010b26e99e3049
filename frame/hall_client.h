#pragma once
// The game's side of the hall link: the identity the hall gave on the
// command line, the hall-link key, the connection to the hall and the
// pending web-sign requests, with every operation the application performs
// towards the hall (announcing the window, the exit notice, opening a URL,
// the web sign, switching rooms, relaunching) and the reading of the records
// the hall sends to the main window.
//
// Sending happens on the UI thread. Received messages are handed to the
// window they name on that window's thread (the main window, or the wait
// dialog of the communication thread for web-sign answers).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/hall_command_line.h"
#include "frame/hall_records.h"
#include "net/comm_thread.h"
#include "net/player_records.h"
#include "platform/hall_link.h"

class TableRecords;

// The class name under which the hall announces its frame window.
extern const char* const kHallFrameClass;
// The environment variable naming the hall-link key file.
extern const char* const kHallKeyFileVariable;

// What the main window does with a copy-data record it received.
enum class HallCopyResult {
  kStartLoaded,     // start data read into the records: start the table
  kStartFailed,     // start data refused: the game cannot start
  kSpectatorJoined,
  kPlayerQuit,
  kPlayerCard,
  kIgnored,         // kind 13
  kRefused,         // a record too short for its kind, or no key to read it
  kPassedOn,        // a kind the frame does not read
};

// The state the exit notice reports; the application fills it in.
struct ExitNoticeState {
  bool restart = false;           // the program relaunches itself: no notice
  bool disconnectNotice = false;  // the connection dropped during a round: kind 5
  int32_t version1 = 0;           // the version check's two values
  int32_t version2 = 0;
  int32_t roomId = 0;             // the room record's id
};

class HallClient {
 public:
  // What the frame does with the records it reads. Each callback is
  // optional; the records passed live only during the call.
  struct Handlers {
    std::function<void(const PLAYER_RECORD&)> spectatorJoined;
    std::function<void(const PlayerQuit&)> playerQuit;
    std::function<void(const PLAYER_RECORD&)> playerCard;
    // Every copy-data record, of any kind, afterwards goes here unchanged
    // (the engine host window's own handling).
    std::function<void(uint32_t kind, const uint8_t* data, size_t length)> passOn;
    // Called with true before the UI thread waits for the hall's web sign
    // and with false after it (the wait cursor).
    std::function<void(bool busy)> busy;
  };

  HallClient() = default;
  ~HallClient();
  HallClient(const HallClient&) = delete;
  HallClient& operator=(const HallClient&) = delete;

  // The identity; standalone (a replay viewer) has no hall at all.
  void SetCommandLine(const HallCommandLine& c) { line_ = c; }
  const HallCommandLine& CommandLine() const { return line_; }
  HallCommandLine& MutableCommandLine() { return line_; }
  void SetStandalone(bool on) { standalone_ = on; }
  bool IsStandalone() const { return standalone_; }
  void SetMatchMode(bool on) { matchMode_ = on; }
  void SetHandlers(Handlers h) { handlers_ = std::move(h); }

  // The key file: $VONU_HALL_KEY_FILE when set, else "hall.key" in the
  // hall's folder (native path).
  static std::string KeyFilePath();
  bool LoadKey(std::string* error);
  HallLinkKey& Key() { return key_; }
  // Deciphers what arrived, for the communication thread's wait dialog.
  CGameCommThread::Decipher MakeDecipher() const;

  // Connects to the hall named by command-line field 3 and waits (at most
  // helloWaitMs) until the hall has announced its windows. Everything the
  // hall sends is handed to the window it names.
  bool Connect(uint32_t helloWaitMs = 2000);
  void Disconnect();
  // The hall window (field 3) is still there: the watchdog's test.
  bool IsHallAlive() const;

  void SetMainWindow(uint32_t window) { mainWindow_ = window; }
  uint32_t MainWindow() const { return mainWindow_; }
  void SetDialogWindow(uint32_t window) { dialogWindow_ = window; }
  WebSignRegistry& SignRegistry() { return signs_; }

  // Tells the hall of the main window: 0x9105 with the table number in
  // ordinary rooms, 0x9118 with the user id in match mode. False when
  // standalone or the hall is gone.
  bool AnnounceGameWindow(uint32_t mainWindow, bool matchMode);

  // The exit notice (kind 2, or 5 after a disconnection), unenciphered;
  // window is the main window or 0. Nothing when standalone, when the
  // program relaunches itself, or when the hall is gone.
  bool SendExitNotice(uint32_t window, const ExitNoticeState& state);

  // Asks the hall to open a URL; false when the hall is gone.
  bool AskHallOpenUrl(const std::string& url, int32_t flag = 1);

  // The hall's sign for web addresses; empty when the hall is gone or does
  // not answer within timeoutMs. The request stays pending for a late reply.
  std::string GetWebSign(uint32_t timeoutMs = 6000);
  // The URL with "uid=%d&sign=%s" appended when signFlag is set.
  std::string BuildSignedUrl(const std::string& url, bool signFlag);

  // Posts to the hall's window of class "GameHallFrame"; false when the hall
  // has no such window.
  bool PostToHallFrame(uint32_t message, int64_t wParam, int64_t lParam);

  // Asks the hall to move the game to another room (kind 15, enciphered);
  // after a successful send the main window is closed. False when a round is
  // running, the command line's room is not in the room list, or the record
  // could not be sent.
  bool SendRoomSwitch(const TableRecords& records, bool entered, int32_t targetRoom);
  bool PrevRoom(const TableRecords& records, bool entered);
  bool NextRoom(const TableRecords& records, bool entered);

  // A copy-data record that arrived for the main window: kinds 1, 4, 6, 7
  // and 13 are deciphered and read, kind 1 into the records; every kind is
  // then handed to Handlers::passOn as it came.
  HallCopyResult HandleCopyData(uint32_t kind, const uint8_t* data, size_t length, TableRecords& records);

  // A new instance of this program with the same identity (look-on 0,
  // re-enter 1) and the room's words in force; the process id or 0.
  int Relaunch(uint32_t roomFlags, uint32_t roomOptions, uint32_t roomOptions3);
  // A new instance with the given argument text (the path, a blank and the
  // arguments, at most 1023 characters in all).
  int RelaunchWithArgs(const std::string& arguments);
  // Asks whether to start the hall and starts it on yes.
  void OfferToStartHall(const std::string& caption = std::string());
  // Starts the hall program named in the hall's settings; 0 when none.
  int StartHall();

 private:
  HallCommandLine line_;
  bool standalone_ = false;
  bool matchMode_ = false;
  HallLinkKey key_;
  std::unique_ptr<plat::HallConnection> link_;
  WebSignRegistry signs_;
  uint32_t mainWindow_ = 0;
  uint32_t dialogWindow_ = 0;
  Handlers handlers_;
};
