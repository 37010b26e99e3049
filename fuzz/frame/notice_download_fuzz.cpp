// The game notice as it is downloaded: the program's own download (its HTTP
// client, the notice filter over the pieces as they arrive, the local file)
// against a loopback server that answers with the input. The first byte
// picks the answer: bit 0 clear, the input after the byte is the body of a
// "200 OK" answer with its length; set, it is the whole answer, status line
// and headers included. Bits 1-7 give the size of the pieces the answer is
// sent in (times 16 bytes; 0: all at once), so that the tag and the bound
// are met across pieces. A download that succeeds must have written a body
// that begins with the tag and stays within its bound; one that fails must
// leave the local file as it was.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <strings.h>
#include <thread>

#include "frame/game_frame_wnd.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

// A loopback server that answers one connection at a time with the answer
// it was given last.
class Server {
 public:
  Server() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Require(bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 && listen(fd_, 4) == 0);
    socklen_t n = sizeof(a);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    port_ = ntohs(a.sin_port);
    std::thread([this] { Serve(); }).detach();
  }
  int Port() const { return port_; }
  void Answer(std::string answer, size_t piece) {
    std::lock_guard<std::mutex> g(lock_);
    answer_ = std::move(answer);
    piece_ = piece;
  }

 private:
  void Serve() {
    for (;;) {
      int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      char request[4096];
      (void)recv(c, request, sizeof(request), 0);
      std::string answer;
      size_t piece;
      {
        std::lock_guard<std::mutex> g(lock_);
        answer = answer_;
        piece = piece_ ? piece_ : answer.size();
      }
      for (size_t at = 0; at < answer.size(); at += piece) {
        const size_t n = std::min(piece, answer.size() - at);
        if (send(c, answer.data() + at, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) break;
      }
      shutdown(c, SHUT_RDWR);
      close(c);
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::mutex lock_;
  std::string answer_;
  size_t piece_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static Server server;
  static const std::string file = [] {
    const char* home = std::getenv("VONU_HOME");
    return std::string(home && *home ? home : "/tmp") + "/notice-fuzz-" + std::to_string(getpid()) + ".txt";
  }();
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string answer = input;
  if (!(data[0] & 1))
    answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(input.size()) + "\r\nConnection: close\r\n\r\n" +
             input;
  server.Answer(answer, static_cast<size_t>(data[0] >> 1) * 16);

  static const char kOld[] = "old";
  Require(plat::WriteFileBytes(file, kOld, 3));
  NoticeJob job;
  job.host = "127.0.0.1:" + std::to_string(server.Port());
  job.path = "/notify/game/45.txt";
  job.file = file;
  const bool ok = DownloadNotice(job);
  const auto bytes = plat::ReadFileBytes(file, kNoticeBodyMax + 16);
  Require(bytes.has_value());
  const std::string written(bytes->begin(), bytes->end());
  if (ok) {
    const std::string tag = kNoticeTag;
    Require(written.size() >= tag.size() && written.size() <= kNoticeBodyMax);
    Require(strncasecmp(written.data(), tag.data(), tag.size()) == 0);
  } else {
    Require(written == kOld);
  }
  return 0;
}
