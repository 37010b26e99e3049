#include "tools/tableserver/ts_server.h"

#include "tools/tableserver/ts_bodies.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <chrono>
#include <cstdlib>
#include <sstream>

namespace tsv {

namespace {

struct FaultEntry {
  Fault fault;
  const char* name;
};
const FaultEntry kFaults[] = {
    {Fault::kNone, "none"},
    {Fault::kNoReply, "no-reply"},
    {Fault::kReplyTwice, "reply-twice"},
    {Fault::kStaleId, "stale-id"},
    {Fault::kFutureId, "future-id"},
    {Fault::kDuplicatePart, "duplicate-part"},
    {Fault::kMissingPart, "missing-part"},
    {Fault::kBadCrc, "bad-crc"},
    {Fault::kBadLength, "bad-length"},
    {Fault::kBadPartLength, "bad-part-length"},
    {Fault::kGarbage, "garbage"},
    {Fault::kCloseAfter, "close-after"},
    {Fault::kResetAfter, "reset-after"},
    {Fault::kSplitBytes, "split-bytes"},
    {Fault::kCoalesce, "coalesce"},
    {Fault::kCorruptCompressed, "corrupt-compressed"},
    {Fault::kOversizedCompressed, "oversized-compressed"},
    {Fault::kInterleave, "interleave"},
};

using Clock = std::chrono::steady_clock;

}  // namespace

const char* FaultName(Fault f) {
  for (const FaultEntry& e : kFaults)
    if (e.fault == f) return e.name;
  return "?";
}

bool FaultFromName(const std::string& name, Fault* out) {
  for (const FaultEntry& e : kFaults)
    if (name == e.name) {
      *out = e.fault;
      return true;
    }
  return false;
}

bool WriteAll(const plat::Socket& socket, const Bytes& b) {
  size_t at = 0;
  while (at < b.size()) {
    int err = 0;
    ssize_t n = socket.Send(b.data() + at, b.size() - at, &err);
    if (n > 0) {
      at += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && err == EINTR) continue;
    if (n < 0 && (err == EAGAIN || err == EWOULDBLOCK)) {
      plat::WaitResult w = plat::WaitSocket(socket.Handle(), plat::kWaitWritable, 2000);
      if (w.failed || w.timedOut || w.error) return false;
      continue;
    }
    return false;
  }
  return true;
}

struct TableServer::Conn {
  int number = 0;
  plat::Socket socket;
  plat::WakeupFd wake;
  std::thread thread;
  std::mutex writeLock;
  int32_t sequence = 0;        // frames sent
  int32_t noticeId = 0;        // notifications sent
  std::atomic<int> ending{0};  // 1 close, 2 reset
  std::atomic<bool> done{false};

  bool Write(const Bytes& b) { return WriteAll(socket, b); }
  bool WriteFrames(const std::vector<Bytes>& frames, Fault fault) {
    if (fault == Fault::kCoalesce) {
      Bytes all;
      for (const Bytes& f : frames) all += f;
      return Write(all);
    }
    for (const Bytes& f : frames) {
      if (fault == Fault::kSplitBytes) {
        for (char ch : f) {
          if (!Write(Bytes(1, ch))) return false;
          std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
      } else if (!Write(f)) {
        return false;
      }
    }
    return true;
  }
  void End(bool reset) {
    if (!socket.Valid()) return;
    if (reset) {
      linger l{1, 0};
      setsockopt(socket.Handle(), SOL_SOCKET, SO_LINGER, &l, sizeof(l));
    }
    socket.Close();
  }
};

TableServer::TableServer(ServerOptions options) : options_(std::move(options)), codec_(options_.key16) {
  if (options_.maxPart == 0 || options_.maxPart > kMaxPart) options_.maxPart = kMaxPart;
}

TableServer::~TableServer() { Stop(); }

bool TableServer::Start(uint16_t port, std::string* why) {
  int err = 0;
  listener_ = plat::ListenTcp(plat::SocketAddress::Loopback4(port), kListenBacklog, &err);
  if (!listener_.Valid()) {
    if (why) *why = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + plat::ErrorText(err);
    return false;
  }
  port_ = listener_.LocalAddress().Port();
  stopping_.store(false);
  acceptThread_ = std::thread([this] { AcceptLoop(); });
  return true;
}

void TableServer::Stop() {
  stopping_.store(true);
  stopWake_.Wake();
  if (acceptThread_.joinable()) acceptThread_.join();
  std::vector<std::shared_ptr<Conn>> conns;
  {
    std::lock_guard<std::mutex> g(lock_);
    conns = conns_;
  }
  for (auto& c : conns) {
    c->wake.Wake();
    if (c->thread.joinable()) c->thread.join();
  }
  listener_.Close();
}

void TableServer::AcceptLoop() {
  while (!stopping_.load()) {
    // Woken at least once a second, so that finished connections are
    // reaped even while nobody connects.
    plat::WaitResult w = plat::WaitSocket(listener_.Handle(), plat::kWaitReadable, 1000, &stopWake_);
    if (stopping_.load() || w.failed) return;
    Reap();
    if (!w.readable) continue;
    // Every connection waiting is taken at this wake, not one a wake.
    for (;;) {
      int err = 0;
      plat::Socket s = plat::AcceptConnection(listener_, nullptr, &err);
      if (!s.Valid()) break;
      Admit(std::move(s));
    }
  }
}

void TableServer::Admit(plat::Socket s) {
  if (LiveConnections() >= options_.maxConnections) {
    // The first refusal of a run is told; the count goes on quietly.
    if (refused_.fetch_add(1) % 1000 == 0)
      std::fprintf(stderr, "tableserver: connection refused: %d connections are served already (%d refused)\n",
                   options_.maxConnections, refused_.load());
    return;  // s closes here
  }
  s.SetNoDelay(true);
  auto c = std::make_shared<Conn>();
  c->socket = std::move(s);
  c->number = connections_.load() + 1;
  try {
    c->thread = std::thread([this, c] { Serve(c); });
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "tableserver: connection %d dropped: no thread for it (%s)\n", c->number, e.what());
    return;  // the connection closes with c
  }
  {
    std::lock_guard<std::mutex> g(lock_);
    conns_.push_back(c);
  }
  connections_.fetch_add(1);
  changed_.notify_all();
}

void TableServer::Reap() {
  std::vector<std::shared_ptr<Conn>> finished;
  {
    std::lock_guard<std::mutex> g(lock_);
    for (auto it = conns_.begin(); it != conns_.end();) {
      if ((*it)->done.load()) {
        finished.push_back(std::move(*it));
        it = conns_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& c : finished)
    if (c->thread.joinable()) c->thread.join();
}

int TableServer::LiveConnections() const {
  std::lock_guard<std::mutex> g(lock_);
  int n = 0;
  for (const auto& c : conns_) n += c->done.load() ? 0 : 1;
  return n;
}

void TableServer::Problem(int connection, const std::string& what) {
  std::lock_guard<std::mutex> g(lock_);
  problems_.push_back("connection " + std::to_string(connection) + ": " + what);
  ++problemsSeen_;
  if (problems_.size() > kKeptProblems) problems_.pop_front();
}

void TableServer::Serve(std::shared_ptr<Conn> c) {
  ClientStream stream;
  size_t notesSeen = 0;
  char chunk[8192];
  // The greeting, and later each frame once begun, must be complete by
  // this time.
  auto deadline = Clock::now() + std::chrono::milliseconds(options_.readTimeoutMs);
  while (!stopping_.load()) {
    int ending = c->ending.load();
    if (ending) {
      std::lock_guard<std::mutex> w(c->writeLock);
      c->End(ending == 2);
      break;
    }
    const bool waitingForBytes = !stream.GreetingSeen() || stream.Pending() > 0;
    int waitMs = -1;
    if (waitingForBytes) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        Problem(c->number, stream.GreetingSeen() ? "a frame was not completed within the read time-out"
                                                 : "no greeting within the read time-out");
        break;
      }
      waitMs = static_cast<int>(left);
    }
    plat::WaitResult w = plat::WaitSocket(c->socket.Handle(), plat::kWaitReadable, waitMs, &c->wake);
    if (w.failed) break;
    if (!(w.readable || w.hangup || w.error)) continue;
    int err = 0;
    ssize_t n = c->socket.Receive(chunk, sizeof(chunk), &err);
    if (n < 0 && (err == EAGAIN || err == EINTR)) continue;
    if (n <= 0) break;
    bool greeted = stream.GreetingSeen();
    const bool frameWasOpen = stream.Pending() > 0;
    std::vector<ClientMessage> messages;
    bool ok = stream.Feed(std::string_view(chunk, static_cast<size_t>(n)), messages);
    // A new frame begins: its time starts now.
    if (greeted && !frameWasOpen) deadline = Clock::now() + std::chrono::milliseconds(options_.readTimeoutMs);
    for (; notesSeen < stream.Notes().size(); ++notesSeen) Problem(c->number, stream.Notes()[notesSeen]);
    if (!greeted && stream.GreetingSeen()) {
      greetings_.fetch_add(1);
      std::vector<Notice> pushes;
      {
        std::lock_guard<std::mutex> g(lock_);
        pushes = options_.onConnect;
      }
      for (const Notice& p : pushes) {
        std::lock_guard<std::mutex> g(c->writeLock);
        c->WriteFrames(NoticeFrames(*c, p, Fault::kNone), Fault::kNone);
      }
      changed_.notify_all();
    }
    for (const ClientMessage& m : messages) {
      Request r;
      r.connection = c->number;
      r.messageId = m.messageId;
      r.replyWanted = m.replyWanted;
      r.parts = m.parts;
      r.raw = m.raw;
      Record record;
      std::string why;
      bool decoded;
      {
        std::lock_guard<std::mutex> g(codecLock_);
        decoded = codec_.Decode(m.encoded, &record, &why);
      }
      if (!decoded) Problem(c->number, "message " + std::to_string(m.messageId) + " does not decode: " + why);
      r.id = record.Id();
      r.body = record.body;
      {
        std::lock_guard<std::mutex> g(lock_);
        requests_.push_back(r);
        ++requestsSeen_;
        if (requests_.size() > kKeptRequests) requests_.pop_front();
      }
      changed_.notify_all();
      if (decoded) Reply(*c, m, r);
      if (c->ending.load()) break;
    }
    if (!ok) {
      Problem(c->number, stream.Error());
      break;
    }
  }
  {
    std::lock_guard<std::mutex> w(c->writeLock);
    c->End(c->ending.load() == 2);
  }
  c->done.store(true);
  changed_.notify_all();
}

tsv::Answer TableServer::Lookup(int32_t requestId) {
  std::lock_guard<std::mutex> g(lock_);
  auto once = once_.find(requestId);
  if (once != once_.end() && !once->second.empty()) {
    tsv::Answer a = once->second.front();
    once->second.pop_front();
    return a;
  }
  auto standing = standing_.find(requestId);
  if (standing != standing_.end()) return standing->second;
  return tsv::Answer();
}

Bytes TableServer::EncodeRecord(int32_t code, const Bytes& body, uint32_t cipher, uint32_t compress, Fault fault) {
  Record rec;
  rec.head[1] = code;
  rec.body = body;
  std::lock_guard<std::mutex> g(codecLock_);
  if (fault != Fault::kCorruptCompressed && fault != Fault::kOversizedCompressed)
    return codec_.Encode(rec, cipher, compress);
  Bytes compressed;
  if (fault == Fault::kOversizedCompressed) {
    // 5 MiB of zeros expand from a few kilobytes.
    rec.body.assign(5u << 20, '\0');
    compressed = Codec::CompressStage(LayOut(rec), kStageZlib);
  } else {
    compressed = Codec::CompressStage(LayOut(rec), kStageZlib);
    for (size_t i = 22; i < compressed.size(); i += 3) compressed[i] = static_cast<char>(compressed[i] ^ 0x5A);
  }
  return codec_.CipherStage(compressed, cipher);
}

void TableServer::SetObserver(SentObserver* observer) { observer_.store(observer); }

void TableServer::ObserveDealtHands(int32_t round, const Bytes& allHands) {
  if (SentObserver* o = observer_.load()) o->OnDealtHands(round, allHands);
}

void TableServer::Observe(const Conn& c, bool reply, int32_t requestId, int32_t code, const Bytes& body) {
  SentObserver* o = observer_.load();
  if (!o) return;
  SentRecord r;
  r.connection = c.number;
  r.reply = reply;
  r.requestId = requestId;
  r.code = code;
  r.body = body;
  o->OnSent(r);
}

std::vector<Bytes> TableServer::NoticeFrames(Conn& c, const Notice& n, Fault fault) {
  Observe(c, false, 0, n.code, n.body);
  Bytes encoded = EncodeRecord(n.code, n.body, options_.cipher, options_.compress, fault);
  return MessageFrames(encoded, kKindMessage, ++c.noticeId, false, options_.crc, c.sequence, options_.maxPart);
}

void TableServer::SetResponder(Responder responder) {
  std::lock_guard<std::mutex> g(lock_);
  responder_ = std::move(responder);
}

void TableServer::SetAnswerLock(std::mutex* lock) { answerLock_.store(lock); }

void TableServer::Reply(Conn& c, const ClientMessage& m, const Request& r) {
  std::unique_lock<std::mutex> serial;
  if (std::mutex* l = answerLock_.load()) serial = std::unique_lock<std::mutex>(*l);
  Responder responder;
  {
    std::lock_guard<std::mutex> g(lock_);
    responder = responder_;
  }
  tsv::Answer a;
  if (!responder || !responder(r, &a)) a = Lookup(r.id);
  WriteReply(c, m, r.id, a);
  if (a.echoCode != 0) PushToAll(Notice{a.echoCode, r.body});
}

void TableServer::WriteReply(Conn& c, const ClientMessage& m, int32_t requestId, const tsv::Answer& a) {
  if (!m.replyWanted && a.pushes.empty()) return;
  if (a.delayMs > 0) {
    // Sleep in small steps so that Stop is not held up.
    auto until = Clock::now() + std::chrono::milliseconds(a.delayMs);
    while (!stopping_.load() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (a.fault == Fault::kNoReply) return;
  uint32_t cipher = a.cipher < 0 ? options_.cipher : static_cast<uint32_t>(a.cipher);
  uint32_t compress = a.compress < 0 ? options_.compress : static_cast<uint32_t>(a.compress);
  std::lock_guard<std::mutex> g(c.writeLock);
  std::vector<Bytes> frames;
  if (m.replyWanted) {
    Observe(c, true, requestId, a.code, a.body);
    Bytes encoded = EncodeRecord(a.code, a.body, cipher, compress, a.fault);
    int32_t id = m.messageId;
    if (a.fault == Fault::kFutureId) id += 1;
    if (a.fault == Fault::kStaleId) {
      frames = MessageFrames(encoded, kKindReply, id - 1, false, options_.crc, c.sequence, options_.maxPart);
    }
    std::vector<Bytes> reply = MessageFrames(encoded, kKindReply, id, false, options_.crc, c.sequence,
                                             options_.maxPart);
    // Most faults spoil the reply's frames; a record that cannot be encoded
    // (a cipher without a key) has none.
    const Fault spoil = reply.empty() && a.fault != Fault::kGarbage ? Fault::kNone : a.fault;
    switch (spoil) {
      case Fault::kDuplicatePart: reply.insert(reply.begin() + 1, reply.front()); break;
      case Fault::kMissingPart: reply.erase(reply.begin() + (reply.size() > 1 ? 1 : 0)); break;
      case Fault::kBadCrc: reply.front()[20] = static_cast<char>(reply.front()[20] ^ 1); break;
      case Fault::kBadLength: SetWordAt(reply.front(), 0, static_cast<uint32_t>(options_.maxPart + 57)); break;
      case Fault::kBadPartLength: SetWordAt(reply.front(), 56, WordAt(reply.front(), 56) - 1); break;
      case Fault::kGarbage: reply.assign(1, Bytes("\xFF\x13\x00\x7F garbage here", 16)); break;
      case Fault::kReplyTwice: {
        std::vector<Bytes> again = reply;
        reply.insert(reply.end(), again.begin(), again.end());
        break;
      }
      default: break;
    }
    frames.insert(frames.end(), reply.begin(), reply.end());
  }
  std::vector<Bytes> pushed;
  for (const Notice& n : a.pushes) {
    std::vector<Bytes> f = NoticeFrames(c, n, Fault::kNone);
    pushed.insert(pushed.end(), f.begin(), f.end());
  }
  if (a.fault == Fault::kInterleave) {
    std::vector<Bytes> mixed;
    for (size_t i = 0; i < std::max(frames.size(), pushed.size()); ++i) {
      if (i < frames.size()) mixed.push_back(frames[i]);
      if (i < pushed.size()) mixed.push_back(pushed[i]);
    }
    frames.swap(mixed);
  } else {
    frames.insert(frames.end(), pushed.begin(), pushed.end());
  }
  c.WriteFrames(frames, a.fault);
  if (a.fault == Fault::kCloseAfter) c.ending.store(1);
  if (a.fault == Fault::kResetAfter) c.ending.store(2);
}

void TableServer::Answer(int32_t requestId, const tsv::Answer& answer) {
  std::lock_guard<std::mutex> g(lock_);
  standing_[requestId] = answer;
}

void TableServer::AnswerOnce(int32_t requestId, const tsv::Answer& answer) {
  std::lock_guard<std::mutex> g(lock_);
  once_[requestId].push_back(answer);
}

void TableServer::PushOnConnect(const Notice& n) {
  std::lock_guard<std::mutex> g(lock_);
  options_.onConnect.push_back(n);
}

void TableServer::PushToAll(const Notice& n) {
  std::vector<std::shared_ptr<Conn>> conns;
  {
    std::lock_guard<std::mutex> g(lock_);
    conns = conns_;
  }
  for (auto& c : conns) {
    if (c->done.load()) continue;
    std::lock_guard<std::mutex> g(c->writeLock);
    if (c->socket.Valid()) c->WriteFrames(NoticeFrames(*c, n, Fault::kNone), Fault::kNone);
  }
}

std::shared_ptr<TableServer::Conn> TableServer::Newest() const {
  std::lock_guard<std::mutex> g(lock_);
  for (auto it = conns_.rbegin(); it != conns_.rend(); ++it)
    if (!(*it)->done.load()) return *it;
  return nullptr;
}

bool TableServer::Push(const Notice& n, Fault fault) {
  std::shared_ptr<Conn> c = Newest();
  if (!c) return false;
  std::lock_guard<std::mutex> g(c->writeLock);
  return c->socket.Valid() && c->WriteFrames(NoticeFrames(*c, n, fault), fault);
}

bool TableServer::PushBurst(const std::vector<Notice>& notices, bool coalesced) {
  std::shared_ptr<Conn> c = Newest();
  if (!c) return false;
  std::lock_guard<std::mutex> g(c->writeLock);
  if (!c->socket.Valid()) return false;
  std::vector<Bytes> frames;
  for (const Notice& n : notices) {
    std::vector<Bytes> f = NoticeFrames(*c, n, Fault::kNone);
    frames.insert(frames.end(), f.begin(), f.end());
  }
  return c->WriteFrames(frames, coalesced ? Fault::kCoalesce : Fault::kNone);
}

bool TableServer::SendBytes(const Bytes& bytes) {
  std::shared_ptr<Conn> c = Newest();
  if (!c) return false;
  std::lock_guard<std::mutex> g(c->writeLock);
  return c->socket.Valid() && c->Write(bytes);
}

bool TableServer::CloseClient(bool reset) {
  std::shared_ptr<Conn> c = Newest();
  if (!c) return false;
  c->ending.store(reset ? 2 : 1);
  c->wake.Wake();
  return true;
}

bool TableServer::EndSending(int connection) {
  std::shared_ptr<Conn> c;
  {
    std::lock_guard<std::mutex> g(lock_);
    for (const auto& each : conns_)
      if (each->number == connection && !each->done.load()) c = each;
  }
  if (!c) return false;
  std::lock_guard<std::mutex> g(c->writeLock);
  return c->socket.Valid() && shutdown(c->socket.Handle(), SHUT_WR) == 0;
}

namespace {

// The kept entries of a log from the seen-th received on (the older ones
// are gone); seen becomes the count received.
template <class T>
std::vector<T> Since(const std::deque<T>& kept, size_t received, size_t& seen) {
  const size_t first = received - kept.size();
  std::vector<T> out;
  if (seen < received) out.assign(kept.begin() + static_cast<long>(std::max(seen, first) - first), kept.end());
  seen = received;
  return out;
}

}  // namespace

std::vector<Request> TableServer::Requests() const {
  std::lock_guard<std::mutex> g(lock_);
  return {requests_.begin(), requests_.end()};
}

size_t TableServer::RequestsSeen() const {
  std::lock_guard<std::mutex> g(lock_);
  return requestsSeen_;
}

std::vector<Request> TableServer::RequestsSince(size_t& seen) const {
  std::lock_guard<std::mutex> g(lock_);
  return Since(requests_, requestsSeen_, seen);
}

bool TableServer::WaitRequests(size_t n, int timeoutMs) const {
  std::unique_lock<std::mutex> g(lock_);
  return changed_.wait_for(g, std::chrono::milliseconds(timeoutMs), [&] { return requestsSeen_ >= n; });
}

bool TableServer::WaitConnections(int n, int timeoutMs) const {
  std::unique_lock<std::mutex> g(lock_);
  return changed_.wait_for(g, std::chrono::milliseconds(timeoutMs),
                           [&] { return greetings_.load() >= n; });
}

std::vector<std::string> TableServer::Problems() const {
  std::lock_guard<std::mutex> g(lock_);
  return {problems_.begin(), problems_.end()};
}

std::vector<std::string> TableServer::ProblemsSince(size_t& seen) const {
  std::lock_guard<std::mutex> g(lock_);
  return Since(problems_, problemsSeen_, seen);
}

namespace {

bool ParseInt(const std::string& text, long long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno || !end || *end) return false;
  *out = v;
  return true;
}

bool ParseHex(const std::string& text, Bytes* out) {
  if (text.size() % 2) return false;
  for (char ch : text)
    if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
  *out = FromHex(text);
  return true;
}

bool ParseWords(const std::string& text, Bytes* out) {
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    long long v = 0;
    if (!ParseInt(item, &v)) return false;
    PutWord(*out, static_cast<uint32_t>(v));
  }
  return true;
}

// body=, words= (appended in order).
bool ParseBodyOption(const std::string& key, const std::string& value, Bytes* body, bool* known) {
  *known = true;
  if (key == "body") return ParseHex(value, body);
  if (key == "words") return ParseWords(value, body);
  *known = false;
  return true;
}

}  // namespace

bool ParseStartupDefault(const std::string& word, StartupDefaults* d, std::string* why) {
  auto fail = [&](const std::string& reason) {
    if (why) *why = reason;
    return false;
  };
  size_t eq = word.find('=');
  if (eq == std::string::npos) return fail("defaults want key=value, not " + word);
  std::string key = word.substr(0, eq), value = word.substr(eq + 1);
  auto oneOf = [&](std::initializer_list<long long> codes, int32_t* out) {
    long long v = 0;
    if (!ParseInt(value, &v)) return false;
    for (long long c : codes)
      if (c == v) {
        *out = static_cast<int32_t>(v);
        return true;
      }
    return false;
  };
  long long v = 0;
  if (key == "version") {
    size_t dot = value.find('.');
    long long major = 0, minor = 0;
    if (dot == std::string::npos || !ParseInt(value.substr(0, dot), &major) ||
        !ParseInt(value.substr(dot + 1), &minor) || major < 0 || minor < 0 || major > INT32_MAX || minor > INT32_MAX)
      return fail("bad version " + value);
    d->versionMajor = static_cast<int32_t>(major);
    d->versionMinor = static_cast<int32_t>(minor);
  } else if (key == "enter") {
    if (!oneOf({210200, 210210, 210220, 210087}, &d->enterCode)) return fail("enter wants 210200, 210210, 210220 or 210087");
  } else if (key == "enter-body") {
    if (!ParseHex(value, &d->enterBody)) return fail("bad enter-body");
    d->enterBodySet = true;
  } else if (key == "running") {
    if (!oneOf({210030, 10}, &d->runningCode)) return fail("running wants 210030 or 10");
  } else if (key == "room-flags") {
    if (!ParseInt(value, &v) || v < INT32_MIN || v > UINT32_MAX) return fail("bad room-flags");
    d->roomFlags = static_cast<int32_t>(static_cast<uint32_t>(v));
  } else if (key == "leave") {
    if (!oneOf({10, 210085, 210086, 210087}, &d->leaveCode)) return fail("leave wants 10, 210085, 210086 or 210087");
  } else if (key == "leave-seconds") {
    if (!ParseInt(value, &v) || v < 0 || v > INT32_MAX) return fail("bad leave-seconds");
    d->leaveSeconds = static_cast<int32_t>(v);
  } else if (key == "chat-echo") {
    if (value != "0" && value != "1") return fail("chat-echo wants 0 or 1");
    d->chatEcho = value == "1";
  } else {
    return fail("unknown default " + key);
  }
  return true;
}

void InstallStartupDefaults(TableServer& server, const StartupDefaults& d) {
  tsv::Answer version;
  version.body = BodyWriter().Int(d.versionMajor).Int(d.versionMinor).Get();
  server.Answer(201001, version);

  tsv::Answer enter;
  enter.code = d.enterCode;
  if (d.enterCode != 210087) enter.body = d.enterBodySet ? d.enterBody : SeatUpdateBody({});
  server.Answer(200110, enter);

  tsv::Answer running;
  running.code = d.runningCode;
  running.body = BodyWriter().Int(d.roomFlags).Get();
  server.Answer(201130, running);

  tsv::Answer leave;
  leave.code = d.leaveCode;
  if (d.leaveCode == 210085) leave.body = BodyWriter().Int(d.leaveSeconds).Get();
  server.Answer(201125, leave);

  if (d.chatEcho) {
    tsv::Answer chat;
    chat.echoCode = kNoteChat;
    server.Answer(kReqSendChat, chat);
  }
}

bool LoadScript(const std::string& text, TableServer& server, std::string* why) {
  std::stringstream lines(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& reason) {
    if (why) *why = "line " + std::to_string(number) + ": " + reason;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::stringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) continue;
    if (words[0] == "reply") {
      long long id = 0, code = 0;
      if (words.size() < 3 || !ParseInt(words[1], &id) || !ParseInt(words[2], &code))
        return fail("reply wants a request id and a code");
      tsv::Answer a;
      a.code = static_cast<int32_t>(code);
      bool once = false;
      for (size_t i = 3; i < words.size(); ++i) {
        if (words[i] == "once") {
          once = true;
          continue;
        }
        size_t eq = words[i].find('=');
        if (eq == std::string::npos) return fail("unknown word " + words[i]);
        std::string key = words[i].substr(0, eq), value = words[i].substr(eq + 1);
        bool known = false;
        if (!ParseBodyOption(key, value, &a.body, &known)) return fail("bad " + key);
        if (known) continue;
        long long v = 0;
        if (key == "delay") {
          if (!ParseInt(value, &v) || v < 0 || v > 600000) return fail("bad delay");
          a.delayMs = static_cast<int>(v);
        } else if (key == "fault") {
          if (!FaultFromName(value, &a.fault)) return fail("unknown fault " + value);
        } else if (key == "echo") {
          if (!ParseInt(value, &v) || v <= 0 || v > INT32_MAX) return fail("bad echo code");
          a.echoCode = static_cast<int32_t>(v);
        } else if (key == "push") {
          size_t colon = value.find(':');
          Notice n;
          if (!ParseInt(value.substr(0, colon), &v)) return fail("bad push code");
          n.code = static_cast<int32_t>(v);
          if (colon != std::string::npos && !ParseHex(value.substr(colon + 1), &n.body)) return fail("bad push body");
          a.pushes.push_back(n);
        } else {
          return fail("unknown option " + key);
        }
      }
      if (once)
        server.AnswerOnce(static_cast<int32_t>(id), a);
      else
        server.Answer(static_cast<int32_t>(id), a);
    } else if (words[0] == "defaults") {
      StartupDefaults d;
      std::string reason;
      for (size_t i = 1; i < words.size(); ++i)
        if (!ParseStartupDefault(words[i], &d, &reason)) return fail(reason);
      InstallStartupDefaults(server, d);
    } else if (words[0] == "connect-push") {
      long long code = 0;
      if (words.size() < 2 || !ParseInt(words[1], &code)) return fail("connect-push wants a code");
      Notice n;
      n.code = static_cast<int32_t>(code);
      for (size_t i = 2; i < words.size(); ++i) {
        size_t eq = words[i].find('=');
        bool known = false;
        if (eq == std::string::npos ||
            !ParseBodyOption(words[i].substr(0, eq), words[i].substr(eq + 1), &n.body, &known) || !known)
          return fail("bad option " + words[i]);
      }
      server.PushOnConnect(n);
    } else {
      return fail("unknown directive " + words[0]);
    }
  }
  return true;
}

}  // namespace tsv
