/*
 * Plays the hall's side of a game session: it builds the start data and command line a game
 * receives, and keeps what the game sends back for inspection. MakeRoot comes first because it
 * fills the key, then Start, which opens the listener and the worker thread, then LaunchClient.
 * Incoming messages pass from Receive through a queue to Serve, and Handle records them or answers
 * over the current link. The queue, the link, the records and the counters are shared between
 * threads under one mutex, and a condition variable announces changes. Vanish drops the link
 * without a farewell, and the destructor relies on it to begin the shutdown.
 */
#include "tools/hall/test_hall.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>

#include "frame/table_records.h"
#include "platform/byte_reader.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/process.h"

namespace testhall {
namespace {

// Copies the record exactly as it lies in memory, padding and native byte order included, so T has
// to be a plain record without pointers or owning members.
template <typename T>
void Append(std::vector<uint8_t>& out, const T& record) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
  out.insert(out.end(), p, p + sizeof(T));
}

// Reads consecutive 32-bit fields of a record.
void ReadInts(plat::ByteReader& r, std::initializer_list<int32_t*> fields) {
  // The order of the pointers is the order on the wire; swapping two of them swaps the values
  // without any read failing.
  for (int32_t* f : fields) *f = r.I32();
}

// The players and spectators of the start data, with the own record added
// where the script leaves it out.
void TableOf(const HallScript& s, std::vector<PLAYER_RECORD>& players, std::vector<PLAYER_RECORD>& spectators) {
  players = s.players;
  spectators = s.spectators;
  bool named = false;
  for (const auto& p : players) named = named || p.userId == s.userId;
  for (const auto& p : spectators) named = named || p.userId == s.userId;
  // A script that lists the own user in either list keeps that entry as it is, so ownSilver and
  // lookOn do not touch it. Without this return the user would appear twice.
  if (named) return;
  PLAYER_RECORD own =
      MakePlayer(s.userId, s.chair, "player" + std::to_string(s.userId), s.tableNumber, s.lookOn, s.ownSilver);
  (s.lookOn ? spectators : players).push_back(own);
}

// Builds the room record in two passes: the texts go into a zeroed buffer, then SetWords puts the
// numbers into the copied bytes. The caller gives the room count because match start data carries
// no room list and passes 0.
ROOM_INFO RoomOf(const HallScript& s, int32_t roomCount) {
  RoomTexts texts;
  texts.siteName = s.siteName;
  texts.groupName = s.groupName;
  std::vector<uint8_t> bytes(room_layout::kSize, 0);
  room_layout::kTexts.WriteInto(bytes, texts);
  ROOM_INFO room;
  std::memcpy(room.bytes, bytes.data(), sizeof(room.bytes));
  RoomWords words;
  words.roomId = s.roomId;
  words.flags = s.roomFlags;
  words.options = s.roomOptions;
  words.valueA = s.roomValueA;
  words.valueB = s.roomValueB;
  words.options3 = s.roomOptions3;
  // A flag, not a count: three titles still give 1.
  words.levelTitles = s.levelTitles.empty() ? 0 : 1;
  words.roomListCount = roomCount;
  room.SetWords(words);
  return room;
}

// The counts have to match the records that follow in the start data, so callers pass sizes taken
// after the own record was added.
TABLE_INFO TableInfoOf(const HallScript& s, size_t players, size_t spectators) {
  TABLE_INFO t;
  std::memset(t.bytes, 0, sizeof(t.bytes));
  t.SetWords({.tableNumber = s.tableNumber, .playerCount = static_cast<int32_t>(players),
              .spectatorCount = static_cast<int32_t>(spectators)});
  return t;
}

// Writes a file only its owner can read, replacing earlier content. A symbolic link as the last
// part of the path is refused, and a short write counts as failure.
bool WritePrivateFile(const std::string& path, const void* data, size_t n, std::string* error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  // The mode given to open applies only when the file is created; fchmod also narrows a file that
  // was already there.
  if (fd < 0 || fchmod(fd, 0600) != 0) {
    if (fd >= 0) ::close(fd);
    if (error) *error = "cannot write " + path;
    return false;
  }
  bool ok = ::write(fd, data, n) == static_cast<ssize_t>(n);
  // close stands on the left of && so that it runs even after a failed write; otherwise the
  // descriptor would leak.
  ok = ::close(fd) == 0 && ok;
  if (!ok && error) *error = "cannot write " + path;
  return ok;
}

// Each entry is section, key, value.
bool SaveIni(const std::string& path, const std::vector<std::array<std::string, 3>>& values, std::string* error) {
  plat::IniFile ini;
  for (const auto& v : values) ini.SetString(v[0], v[1], v[2]);
  if (ini.Save(path)) return true;
  if (error) *error = "cannot write " + path;
  return false;
}

}  // namespace

const char* const kPacketKeyFileVariable = "VONU_PACKET_KEY_FILE";

// A missing key and an empty one count alike as not set. With matchRoom the key becomes "1" and is
// added if needed; without it an existing "1" becomes "0", and a file lacking the key is left
// unwritten.
bool SetGameMatchSwitch(const std::string& gameIniPath, bool matchRoom) {
  plat::IniFile ini;
  ini.Load(gameIniPath);
  const bool set = !ini.GetString("Test", "IsMatch", "").empty();
  if (!matchRoom && !set) return true;
  ini.SetString("Test", "IsMatch", matchRoom ? "1" : "0");
  return ini.Save(gameIniPath);
}

// Fills the file with 512 fresh random bytes, so each call makes a different key and a reader has
// to load the file after this returns.
bool WritePacketKeyFile(const std::string& path, std::string* error) {
  std::array<uint8_t, 512> table{};
  if (RAND_bytes(table.data(), static_cast<int>(table.size())) != 1) {
    if (error) *error = "no random bytes for the packet key";
    return false;
  }
  bool ok = WritePrivateFile(path, table.data(), table.size(), error);
  // Wipes the stack copy whether or not the write succeeded; a plain memset before return could be
  // optimised away.
  OPENSSL_cleanse(table.data(), table.size());
  return ok;
}

PLAYER_RECORD MakePlayer(int32_t userId, int32_t chair, const std::string& nickname, int32_t table, int32_t lookOn,
                         int32_t silver, int32_t points) {
  PLAYER_RECORD r;
  // Start data copies hall records byte for byte, so padding and fields not set below must be zero
  // rather than stack leftovers.
  std::memset(&r, 0, sizeof(r));
  r.userId = userId;
  r.chair = chair;
  r.tableNumber = table;
  r.lookOn = lookOn;
  r.silver = silver;
  r.points = points;
  plat::SetFieldText(r.nickname, sizeof(r.nickname), nickname);
  return r;
}

// Lays the parts end to end without separators: room, table, players, spectators, level titles,
// then the room list if there is one. The reader finds the boundaries from the counts, so the
// order here and the counts in the first two records must change together.
std::vector<uint8_t> BuildHallStartData(const HallScript& s) {
  std::vector<PLAYER_RECORD> players, spectators;
  TableOf(s, players, spectators);
  std::vector<uint8_t> out;
  Append(out, RoomOf(s, static_cast<int32_t>(s.rooms.size())));
  Append(out, TableInfoOf(s, players.size(), spectators.size()));
  for (const auto& p : players) Append(out, p);
  for (const auto& p : spectators) Append(out, p);
  const std::vector<uint8_t> titles = table_layout::kLevelTitles.Write({s.levelTitles});
  out.insert(out.end(), titles.begin(), titles.end());
  if (!s.rooms.empty()) {
    // A negative roomListHeadCount means the true number of rooms. Any other value is sent as
    // given, so a script can announce 5 rooms while 2 follow.
    const std::vector<uint8_t> head = table_layout::kRoomListHead.Write(
        {.count = s.roomListHeadCount < 0 ? static_cast<int32_t>(s.rooms.size()) : s.roomListHeadCount,
         .mode = s.roomListMode});
    out.insert(out.end(), head.begin(), head.end());
    for (const auto& e : s.rooms) Append(out, e);
  }
  // Shortens the end to imitate truncated data: cutting 10 bytes from 500 leaves 490, and cutting
  // 500 or more leaves nothing. The comparison keeps the unsigned subtraction from wrapping.
  out.resize(s.cutStartData < out.size() ? out.size() - s.cutStartData : 0);
  return out;
}

// The match form holds exactly one player, the own user at chair 0, whatever chair, players or
// spectators the script names.
std::vector<uint8_t> BuildMatchStartData(const HallScript& s) {
  // The game notice comes every 60 seconds in the match room.
  ROOM_INFO room = RoomOf(s, 0);
  // Words are read, changed and written back as a set, so the values RoomOf put there survive the
  // change of interval.
  RoomWords words = room.Words();
  words.noticeInterval = 60;
  room.SetWords(words);
  const TABLE_INFO t = TableInfoOf(s, 1, 0);
  table_layout::MatchStart start;
  start.room.assign(room.bytes, room.bytes + sizeof(room.bytes));
  start.table.assign(t.bytes, t.bytes + sizeof(t.bytes));
  start.player = table_layout::WritePlayerRecord(MakePlayer(s.userId, 0, "player" + std::to_string(s.userId), s.tableNumber));
  start.info = table_layout::kMatchInfo.Write({.title = "match", .awardPage = ""});
  std::vector<uint8_t> out = table_layout::kMatchStart.Write(start);
  out.resize(s.cutStartData < out.size() ? out.size() - s.cutStartData : 0);
  return out;
}

// Joins fifteen fields with bars; counted from 0, the host is field 1, the port 11 and the three
// room words 12 to 14. The double quotes are part of the text itself. Widening to 64 bits keeps
// unsigned words positive: 0x80000000 prints as 2147483648.
std::string BuildCommandLine(const HallScript& s) {
  auto n = [](int64_t v) { return std::to_string(v); };
  return "\"" + n(s.gameId) + "|" + s.serverHost + "|" + n(s.roomId) + "|" + n(s.hallId) + "|0|" + n(s.userId) +
         "|" + n(s.tableNumber) + "|" + n(s.chair) + "|" + n(s.lookOn) + "|" + n(s.reenter) + "|" + s.gameName +
         "|" + n(s.serverPort) + "|" + n(s.roomFlags) + "|" + n(s.roomOptions) + "|" + n(s.roomOptions3) + "\"";
}

// The notice has one exact size, so a longer one is rejected as well as a shorter one, and f is
// left untouched in both cases.
bool ParseExitNotice(const uint8_t* data, size_t n, ExitNoticeFields& f) {
  if (n != kExitNoticeSize) return false;
  plat::ByteReader r(data, n);
  ReadInts(r, {&f.mainWindow, &f.userId, &f.tableNumber, &f.chair, &f.version1, &f.lookOn, &f.disconnectNotice,
               &f.gameId, &f.version2, &f.roomId});
  return r.Ok();
}

// Returns an empty string when all fields agree, otherwise every mismatch in one line, such as
// "table 4 (expected 3), chair 1 (expected 0)". The versions and the room are not compared.
std::string CheckExitNotice(const HallScript& s, const ExitNoticeRecord& r) {
  std::string bad;
  auto check = [&](const char* name, int64_t got, int64_t want) {
    if (got != want) bad += std::string(bad.empty() ? "" : ", ") + name + " " + std::to_string(got) +
                            " (expected " + std::to_string(want) + ")";
  };
  check("length", static_cast<int64_t>(r.length), static_cast<int64_t>(kExitNoticeSize));
  // The kind expected depends on the notice's own disconnect field, so this checks that the two
  // agree with each other, not that a disconnect took place.
  check("kind", r.kind, r.fields.disconnectNotice ? HALL_KIND_EXIT_AFTER_DISCONNECT : HALL_KIND_EXIT);
  // The window named in the body must be the one that sent the record.
  check("window", r.fields.mainWindow, static_cast<int32_t>(r.sender));
  check("user", r.fields.userId, s.userId);
  check("table", r.fields.tableNumber, s.tableNumber);
  check("chair", r.fields.chair, s.chair);
  check("look-on", r.fields.lookOn, s.lookOn);
  check("game", r.fields.gameId, s.gameId);
  return bad;
}

TestHall::TestHall(HallScript script) : script_(std::move(script)) {}

// The order matters. Closing the link first makes later sends fail, and the worker is joined
// before late_ is walked because the worker is what appends to it. A delayed sign answer still
// sleeps out its time, so destruction can last as long as signDelayMs.
TestHall::~TestHall() {
  Vanish();
  {
    std::lock_guard<std::mutex> g(lock_);
    stopping_ = true;
    changed_.notify_all();
  }
  if (worker_.joinable()) worker_.join();
  for (auto& t : late_)
    if (t.joinable()) t.join();
  // Only a folder made by mkdtemp is removed; one named by the caller stays with its contents.
  if (ownsRoot_) {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
}

// Prepares the folder, the settings files, the key and the environment. It returns at the first
// failure, leaving what was already made; the destructor clears a temporary folder even then.
bool TestHall::MakeRoot(const std::string& root, const std::string& selfExe, std::string* error) {
  if (root.empty()) {
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/testhall.XXXXXX";
    if (!mkdtemp(tmpl)) {
      if (error) *error = "cannot make a temporary folder";
      return false;
    }
    root_ = tmpl;
    ownsRoot_ = true;
  } else {
    root_ = root;
    if (!plat::MakeDirectories(root_)) {
      if (error) *error = "cannot make " + root_;
      return false;
    }
  }
  chmod(root_.c_str(), 0700);
  // Paths below are joined with a slash of their own.
  if (root_.back() == '/') root_.pop_back();
  std::string exePath = root_ + "/testhall";
  if (!selfExe.empty()) {
    ::unlink(exePath.c_str());
    // symlink fails if the name exists, which is why a link left by an earlier run in the same
    // folder is unlinked first.
    if (symlink(selfExe.c_str(), exePath.c_str()) != 0) {
      if (error) *error = "cannot link the hall program into " + root_;
      return false;
    }
  }
  if (!SaveIni(root_ + "/rvtg.ini", {{"SYSTEM", "ExePath", exePath}}, error) ||
      !SaveIni(root_ + "/GameHall.ini", {{"PROXY", "Need", "0"}}, error))
    return false;
  if (!plat::MakeDirectories(root_ + "/users") ||
      !SaveIni(root_ + "/users/" + std::to_string(script_.userId) + ".dat",
               {{"FIXDEPOSIT", "Fix0", "1000"}, {"FIXDEPOSIT", "bAutoFix", "0"}}, error))
    return false;

  std::array<uint8_t, kHallKeyBlockSize> block{};
  if (RAND_bytes(block.data(), static_cast<int>(block.size())) != 1) {
    if (error) *error = "no random bytes for the key";
    return false;
  }
  keyPath_ = root_ + "/hall.key";
  if (!WritePrivateFile(keyPath_, block.data(), block.size(), error)) return false;
  // The file and key_ must hold the same block, since the hall enciphers with one and the game is
  // pointed to the other.
  key_.Set(block);
  std::memset(block.data(), 0, block.size());

  // These are settings of the whole process: preparing a second hall overwrites those of the
  // first.
  setenv("VONU_HALL_ROOT", root_.c_str(), 1);
  setenv("VONU_HALL_KEY_FILE", keyPath_.c_str(), 1);
  setenv("VONU_HALL_RUNTIME_DIR", (root_ + "/run").c_str(), 1);
  return true;
}

// Needs the key from MakeRoot, because the worker reads it without a lock. Messages that arrive
// before the worker runs wait in the queue.
bool TestHall::Start(std::string* error) {
  bool ok = listener_.Listen(
      script_.hallId, [this](plat::HallMessage&& m) { Receive(std::move(m)); },
      [this](std::unique_ptr<plat::HallConnection> c) {
        std::shared_ptr<plat::HallConnection> link(std::move(c));
        // The hello goes out before link_ is published. Other senders find the connection through
        // link_, so none of their records can overtake it.
        if (script_.hasFrameWindow)
          link->SendHello({script_.hallId, script_.hallId + kFrameWindowOffset}, {"GameHall", "GameHallFrame"});
        else
          link->SendHello({script_.hallId}, {"GameHall"});
        std::lock_guard<std::mutex> g(lock_);
        link_ = link;
        changed_.notify_all();
      });
  if (!ok) {
    if (error) *error = "cannot listen on the hall socket";
    return false;
  }
  worker_ = std::thread([this] { Serve(); });
  return true;
}

// Takes the link out under the lock but closes it outside, so the mutex is not held during the
// close. From then on SendToGame finds no link and returns false.
void TestHall::Vanish() {
  std::shared_ptr<plat::HallConnection> link;
  {
    std::lock_guard<std::mutex> g(lock_);
    link = std::move(link_);
  }
  if (link) link->Close();
  listener_.Close();
}

// The command line is built at this moment, so changes to the script, such as a table server's
// port, must be made before the call.
int TestHall::LaunchClient(const std::string& clientPath) {
  return plat::StartProcess(clientPath, {BuildCommandLine(script_)});
}

std::shared_ptr<plat::HallConnection> TestHall::Link() {
  std::lock_guard<std::mutex> g(lock_);
  return link_;
}

// Only queues the message. Answering here would hold up the caller for as long as a send takes.
void TestHall::Receive(plat::HallMessage&& m) {
  std::lock_guard<std::mutex> g(lock_);
  inbox_.push_back(std::move(m));
  changed_.notify_all();
}

void TestHall::Serve() {
  while (true) {
    plat::HallMessage m;
    {
      std::unique_lock<std::mutex> l(lock_);
      changed_.wait(l, [&] { return stopping_ || !inbox_.empty(); });
      // Stopping wins over a filled queue: messages still waiting are dropped.
      if (stopping_) return;
      m = std::move(inbox_.front());
      inbox_.pop_front();
    }
    // Called without the lock, since Handle takes the same non-recursive mutex itself.
    Handle(m);
  }
}

bool TestHall::SendToGame(uint32_t window, uint32_t kind, const std::vector<uint8_t>& plain, bool encipher) {
  // This shared copy keeps the connection object alive through the send even if Vanish drops link_
  // meanwhile.
  auto link = Link();
  if (!link) return false;
  std::vector<uint8_t> wire = encipher ? EncipherHallData(key_, plain.data(), plain.size()) : plain;
  if (wire.size() > plat::HallConnection::kMaxPayload) {
    // More than the link carries: sent as a hall of another make would,
    // one frame, and no acknowledgement comes.
    plat::HallMessage m;
    m.type = plat::HallMessage::kCopyData;
    m.target = window;
    m.sender = script_.hallId;
    m.wParam = script_.hallId;
    m.kind = kind;
    m.payload = std::move(wire);
    return link->SendRawFrame(plat::EncodeHallFrame(m));
  }
  return link->SendCopyData(window, script_.hallId, kind, wire.data(), wire.size(), 5000);
}

// Repeats the request's token in the reply. In the other-user mode a request by user 1000 is
// answered for 1001. The counter rises only after a successful send.
void TestHall::AnswerSign(uint32_t dialog, uint32_t token) {
  WebSignReply reply;
  reply.userId = script_.signMode == SignMode::kOtherUser ? script_.userId + 1 : script_.userId;
  reply.sign = script_.sign;
  reply.token = token;
  if (SendToGame(dialog, HALL_KIND_WEB_SIGN, BuildWebSignReply(reply), true)) {
    std::lock_guard<std::mutex> g(lock_);
    ++signsAnswered_;
    changed_.notify_all();
  }
}

// Runs on the worker thread. A post is recorded first, then possibly answered to the window in its
// wParam; a data record is only stored.
void TestHall::Handle(const plat::HallMessage& m) {
  if (m.type == plat::HallMessage::kPost) {
    {
      std::lock_guard<std::mutex> g(lock_);
      posts_.push_back({m.target, m.message, m.wParam, m.lParam});
      changed_.notify_all();
    }
    uint32_t window = static_cast<uint32_t>(m.wParam);
    if ((m.message == HALL_MSG_GAME_WINDOW || m.message == HALL_MSG_MATCH_WINDOW) && script_.answerAnnouncement) {
      std::vector<uint8_t> data = script_.matchMode ? BuildMatchStartData(script_) : BuildHallStartData(script_);
      // Adds zero bytes after the complete data, the opposite of cutStartData, which was already
      // applied while building.
      data.resize(data.size() + script_.padStartData, 0);
      if (SendToGame(window, HALL_KIND_START_DATA, data, true)) {
        std::lock_guard<std::mutex> g(lock_);
        ++startSent_;
        changed_.notify_all();
      }
    } else if (m.message == HALL_MSG_WEB_SIGN) {
      uint32_t token = static_cast<uint32_t>(m.lParam);
      switch (script_.signMode) {
        case SignMode::kNoReply:
          break;
        case SignMode::kLate:
          // Waiting on a separate thread lets the worker go on handling messages during the delay.
          // Window and token are captured by value because the message is gone by then.
          late_.emplace_back([this, window, token] {
            std::this_thread::sleep_for(std::chrono::milliseconds(script_.signDelayMs));
            AnswerSign(window, token);
          });
          break;
        default:
          AnswerSign(window, token);
          break;
      }
    }
    return;
  }
  if (m.type != plat::HallMessage::kCopyData) return;
  // Held for the whole switch, so no case below may call SendToGame or Link, which would lock the
  // same mutex again.
  std::lock_guard<std::mutex> g(lock_);
  switch (m.kind) {
    case HALL_KIND_EXIT:
    case HALL_KIND_EXIT_AFTER_DISCONNECT: {
      ExitNoticeRecord r;
      r.kind = m.kind;
      r.length = m.payload.size();
      r.sender = m.sender;
      // A notice of the wrong size is still stored with its length, which lets CheckExitNotice
      // report it. Unlike the two records below, its body is read without deciphering.
      if (!ParseExitNotice(m.payload.data(), m.payload.size(), r.fields))
        std::fprintf(stderr, "testhall: an exit notice of %zu bytes\n", m.payload.size());
      exits_.push_back(r);
      break;
    }
    case HALL_KIND_OPEN_URL: {
      OpenUrlRecord r;
      // The length is that of the enciphered payload as received, not of the plain text.
      r.wireLength = m.payload.size();
      std::vector<uint8_t> plain = DecipherHallData(key_, m.payload.data(), m.payload.size());
      plat::ByteReader b(plain);
      ReadInts(b, {&r.mainWindow, &r.userId, &r.gameId, &r.roomId, &r.flag});
      r.url = b.FixedText(256);
      urls_.push_back(r);
      break;
    }
    case HALL_KIND_ROOM_SWITCH: {
      RoomSwitchRecord r;
      r.wireLength = m.payload.size();
      std::vector<uint8_t> plain = DecipherHallData(key_, m.payload.data(), m.payload.size());
      plat::ByteReader b(plain);
      ReadInts(b, {&r.fields.mode, &r.fields.userId, &r.fields.gameId, &r.fields.roomId, &r.fields.tableNumber,
                   &r.fields.chair, &r.fields.targetRoom});
      switches_.push_back(r);
      break;
    }
    default:
      std::fprintf(stderr, "testhall: a record of kind %u was not expected\n", m.kind);
      break;
  }
  changed_.notify_all();
}

// Tests the condition at least once, even with a timeout of 0. A condition that is always false
// turns the call into a plain pause, as the main loop uses it.
bool TestHall::WaitUntil(const std::function<bool()>& condition, uint32_t timeoutMs) {
  // The condition may read the records through the accessors, so it is
  // tested without the lock held.
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::unique_lock<std::mutex> l(lock_);
    // The short limit covers a change that falls between the test and the wait, and changes nobody
    // announces, such as the connection closing.
    changed_.wait_for(l, std::chrono::milliseconds(10));
  }
  return true;
}

// Results are returned by value, so a caller can walk its copy while the worker adds records.
std::vector<ExitNoticeRecord> TestHall::ExitNotices() { return Locked(exits_); }
std::vector<OpenUrlRecord> TestHall::OpenUrls() { return Locked(urls_); }
std::vector<RoomSwitchRecord> TestHall::RoomSwitches() { return Locked(switches_); }
std::vector<PostRecord> TestHall::Posts() { return Locked(posts_); }
size_t TestHall::StartDataSent() { return Locked(startSent_); }
size_t TestHall::SignsAnswered() { return Locked(signsAnswered_); }
bool TestHall::Connected() {
  std::lock_guard<std::mutex> g(lock_);
  // link_ stays set after the game leaves, as only Vanish clears it, so the connection itself must
  // be asked whether it is open.
  return link_ != nullptr && link_->IsOpen();
}

}  // namespace testhall
