#pragma once
// The table server on loopback: it accepts the client's connections, checks
// the greeting and every frame (lengths, CRC-32, part order, sequence
// numbers, message ids), records every request with its exact bytes,
// answers from a script (reply code, body, delay) and pushes notifications
// (single ones, bursts, several parts, between the parts of a reply). Each
// answer may carry a fault, so that the client's handling of a broken peer
// can be tested.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/socket.h"
#include "tools/tableserver/ts_codec.h"
#include "tools/tableserver/ts_framing.h"

namespace tsv {

enum class Fault {
  kNone,
  kNoReply,           // the request is recorded and never answered
  kReplyTwice,        // the whole reply goes out twice
  kStaleId,           // first a reply carrying the previous message id, then the right one
  kFutureId,          // the reply carries the next message id
  kDuplicatePart,     // the first part of the reply goes out twice
  kMissingPart,       // the second part is left out (single-part replies lose their only part)
  kBadCrc,            // the CRC of the first frame is wrong
  kBadLength,         // the first frame's length word is one above the largest frame
  kBadPartLength,     // the first frame's part length does not match its length
  kGarbage,           // 16 bytes of noise instead of the reply
  kCloseAfter,        // close the connection after the reply
  kResetAfter,        // reset the connection after the reply
  kSplitBytes,        // every byte in a write of its own
  kCoalesce,          // the reply and its notifications in one write
  kCorruptCompressed, // the compressed stage is damaged
  kOversizedCompressed,  // the compressed stage expands beyond what a decoder accepts
  kInterleave,        // the notifications' frames alternate with the reply's
};
const char* FaultName(Fault f);

// Writes all of b to the non-blocking socket, waiting for room as needed;
// false once the peer is gone or no room came within 2 s.
bool WriteAll(const plat::Socket& socket, const Bytes& b);
bool FaultFromName(const std::string& name, Fault* out);

struct Notice {
  int32_t code = 0;
  Bytes body;
};

struct Answer {
  int32_t code = 10;
  Bytes body;
  int delayMs = 0;
  Fault fault = Fault::kNone;
  // Stage flags of the reply; -1: the server's own.
  int64_t cipher = -1;
  int64_t compress = -1;
  // Sent after the reply (or, with kInterleave, between its frames).
  std::vector<Notice> pushes;
  // Not 0: the request's body goes back to every connection of the table
  // as a notification of this code (a chat line reaching the table).
  int32_t echoCode = 0;
};

struct Request {
  int connection = 0;  // 1 for the first connection
  int32_t messageId = 0;
  int32_t id = 0;      // the request id of the record
  bool replyWanted = false;
  int parts = 0;
  Bytes body;
  Bytes raw;  // every frame byte for byte
};

// A record the server sent to a client connection, as a recorder sees it.
struct SentRecord {
  int connection = 0;     // 1 for the first connection
  bool reply = false;     // the answer of a request; false: a notification
  int32_t requestId = 0;  // reply: the request it answers
  int32_t code = 0;       // the notification's code or the reply's code
  Bytes body;
};

// Sees what the server sends to the player's seat (every client connection:
// the robots sit inside the server and get nothing over the wire). Called
// on the sending thread with the connection's write lock held, so that the
// records of a connection arrive in the order they go out; a call must not
// call back into the server.
class SentObserver {
 public:
  virtual ~SentObserver() = default;
  // Every reply and notification written to a client connection.
  virtual void OnSent(const SentRecord& record) = 0;
  // At a played round's start, just before the round start goes out:
  // the four dealt hands as the all-hands record lays them (229700: four
  // 32-word rows, chair by chair, unused places -1). Never sent on the
  // wire; a replay keeps it as its snapshot.
  virtual void OnDealtHands(int32_t round, const Bytes& allHands) = 0;
};

struct ServerOptions {
  Bytes key16;  // the AES key (first 16 bytes of the key row); empty: none
  uint32_t cipher = kStageAes;
  uint32_t compress = kStageStored;
  bool crc = true;
  size_t maxPart = kMaxPart;
  // Notifications pushed to every new connection once its greeting arrived.
  std::vector<Notice> onConnect;
  // Connections served at once; more are refused (closed at once, with a
  // line on standard error).
  int maxConnections = 256;
  // A greeting or a frame that has begun must be complete within this time,
  // or the connection is dropped (a client that waits between whole
  // messages is never dropped).
  int readTimeoutMs = 30000;
};

class TableServer {
 public:
  explicit TableServer(ServerOptions options);
  ~TableServer();
  TableServer(const TableServer&) = delete;
  TableServer& operator=(const TableServer&) = delete;

  // Listens on 127.0.0.1 (port 0: a free one). False with the reason.
  bool Start(uint16_t port, std::string* why);
  void Stop();
  uint16_t Port() const { return port_; }

  // How requests of an id are answered: the one-shot answers first, in
  // order, then the standing one. Without either, a request that wants a
  // reply gets code 10 and no body.
  void Answer(int32_t requestId, const tsv::Answer& answer);
  void AnswerOnce(int32_t requestId, const tsv::Answer& answer);
  // Asked first for every request (on the connection's thread): true when
  // it has filled the answer, false to leave the request to the answers
  // above. A scripted round answers through it.
  using Responder = std::function<bool(const Request&, tsv::Answer*)>;
  void SetResponder(Responder responder);
  // Held around each answer from the responder's call to the last write of
  // its reply and pushes (not owned; nullptr: none), so that an owner who
  // pushes notifications of its own under the same lock keeps one order.
  void SetAnswerLock(std::mutex* lock);
  // A notification for every connection that greets from now on.
  void PushOnConnect(const Notice& n);
  // The recorder (not owned; nullptr: none). Set it before Start, or clear
  // it before the observer goes.
  void SetObserver(SentObserver* observer);
  // Tells the observer the dealt hands (the played table calls it).
  void ObserveDealtHands(int32_t round, const Bytes& allHands);

  // To the newest connection. False when there is none.
  bool Push(const Notice& n, Fault fault = Fault::kNone);
  // Many notifications; coalesced: all in one write.
  bool PushBurst(const std::vector<Notice>& notices, bool coalesced);
  bool SendBytes(const Bytes& bytes);
  // Ends the newest connection: a plain close or a reset.
  bool CloseClient(bool reset);
  // Ends what the server sends on a connection (by its number): the peer
  // reads everything written before, then the end of the stream; what it
  // still sends is read as before. False when there is no such connection.
  bool EndSending(int connection);

  // The requests kept (the most recent kKeptRequests), in order.
  std::vector<Request> Requests() const;
  // Requests received in all (kept or not).
  size_t RequestsSeen() const;
  // The kept requests from the seen-th on; seen becomes the count received.
  std::vector<Request> RequestsSince(size_t& seen) const;
  // Until n requests were received in all.
  bool WaitRequests(size_t n, int timeoutMs) const;
  // Broken streams and notes on sequence numbers and ids, with the
  // connection: the most recent kKeptProblems, and those since a count.
  std::vector<std::string> Problems() const;
  std::vector<std::string> ProblemsSince(size_t& seen) const;
  static constexpr size_t kKeptRequests = 4096;
  static constexpr size_t kKeptProblems = 1024;
  // Connections waiting to be accepted at once.
  static constexpr int kListenBacklog = 128;
  int Connections() const { return connections_.load(); }
  // Connections being served now, and those refused for the bound.
  int LiveConnections() const;
  int RefusedConnections() const { return refused_.load(); }
  bool WaitConnections(int n, int timeoutMs) const;
  // Greetings seen.
  int Greetings() const { return greetings_.load(); }

 private:
  struct Conn;
  void AcceptLoop();
  // Serves an accepted connection, or refuses it past the bound.
  void Admit(plat::Socket s);
  // Joins and forgets the connections whose thread has finished.
  void Reap();
  void Serve(std::shared_ptr<Conn> c);
  // Answers the request, then echoes its body when the answer says so.
  void Reply(Conn& c, const ClientMessage& m, const Request& r);
  void WriteReply(Conn& c, const ClientMessage& m, int32_t requestId, const tsv::Answer& a);
  // The notification to every live connection.
  void PushToAll(const Notice& n);
  tsv::Answer Lookup(int32_t requestId);
  Bytes EncodeRecord(int32_t code, const Bytes& body, uint32_t cipher, uint32_t compress, Fault fault);
  std::vector<Bytes> NoticeFrames(Conn& c, const Notice& n, Fault fault);
  std::shared_ptr<Conn> Newest() const;
  // Tells the observer about a record written to c (c's write lock held).
  void Observe(const Conn& c, bool reply, int32_t requestId, int32_t code, const Bytes& body);
  void Problem(int connection, const std::string& what);

  ServerOptions options_;
  plat::Socket listener_;
  uint16_t port_ = 0;
  plat::WakeupFd stopWake_;
  std::atomic<bool> stopping_{false};
  std::thread acceptThread_;

  std::mutex codecLock_;
  Codec codec_;

  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::vector<std::shared_ptr<Conn>> conns_;
  std::deque<Request> requests_;
  size_t requestsSeen_ = 0;
  std::deque<std::string> problems_;
  size_t problemsSeen_ = 0;
  std::map<int32_t, std::deque<tsv::Answer>> once_;
  std::map<int32_t, tsv::Answer> standing_;
  Responder responder_;
  std::atomic<SentObserver*> observer_{nullptr};
  std::atomic<std::mutex*> answerLock_{nullptr};
  std::atomic<int> connections_{0};
  std::atomic<int> refused_{0};
  std::atomic<int> greetings_{0};
};

// The start-up and enter answers a table server gives when asked for its
// defaults: the version check, entering the table, the running-game query
// and leaving, each with the code chosen here.
struct StartupDefaults {
  int32_t versionMajor = 1, versionMinor = 1;  // 201001 -> 10 {major, minor}
  int32_t enterCode = 210200;  // 200110 -> 210200, 210210, 210220 or 210087
  Bytes enterBody;             // empty: a seat update without players
  bool enterBodySet = false;   // use enterBody even when empty
  int32_t runningCode = 10;      // 201130 -> 10 (no game is running) or 210030 (a game runs)
  int32_t roomFlags = 0;         // the word of the 201130 reply
  int32_t leaveCode = 10;        // 201125 -> 10, 210085, 210086 or 210087
  int32_t leaveSeconds = 30;     // the 210085 body
  bool chatEcho = true;          // 201211 comes back to the table as 201210
};
// The chat line a player sends, and the notification that brings a chat
// line to everyone at the table (the same body: sender first, text at 48).
constexpr int32_t kReqSendChat = 201211;
constexpr int32_t kNoteChat = 201210;
// Reads one "key=value" word of a defaults directive (version=M.N,
// enter=CODE, enter-body=HEX, running=CODE, room-flags=N, leave=CODE,
// leave-seconds=N, chat-echo=0|1). False with the reason.
bool ParseStartupDefault(const std::string& word, StartupDefaults* d, std::string* why);
// Sets the standing answers of 201001, 200110, 201130 and 201125, and the
// chat echo of 201211.
void InstallStartupDefaults(TableServer& server, const StartupDefaults& d);

// The script of the standalone server, one directive a line ('#' starts a
// comment):
//   reply <request id> <code> [delay=<ms>] [body=<hex>] [words=<w>,<w>...]
//         [fault=<name>] [once] [push=<code>:<hex>]... [echo=<code>]
//   connect-push <code> [body=<hex>] [words=...]
//   defaults [version=M.N] [enter=<code>] [enter-body=<hex>] [running=<code>]
//            [room-flags=<n>] [leave=<code>] [leave-seconds=<n>] [chat-echo=0|1]
// A later reply directive for the same request id replaces a default.
// False with the line's number and the reason.
bool LoadScript(const std::string& text, TableServer& server, std::string* why);

}  // namespace tsv
