/*
 * Runs one café PC's ask loop on its own thread. Each round it connects to a loopback port if
 * needed, sends one framed request, reads framed messages until one starts with the reply tag,
 * records send and answer times, and pauses. A failed send or a closed connection closes the
 * socket and reconnects, clearing the buffer. The asks list is shared with the main thread under
 * m_, and waits_between turns it into the worst wait over a time window.
 */
#include "tests/bench/console/pc_poller.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace console_bench {
namespace {

int connect_to(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  int one = 1;
  // TCP_NODELAY sends each small request at once instead of holding it back to coalesce.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

std::string framed(const std::string& m) {
  uint32_t n = uint32_t(m.size());
  std::string out{char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
  return out + m;
}

// Takes one whole message out of `in`, if it holds one.
bool take_message(std::string& in, std::string& message) {
  if (in.size() < 4) return false;
  auto b = [&](int i) { return uint32_t(uint8_t(in[size_t(i)])); };
  // For example, the bytes 00 00 01 00 announce a 256-byte body, and nothing is taken until all
  // 260 bytes are in.
  size_t n = (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
  if (in.size() < 4 + n) return false;
  message = in.substr(4, n);
  in.erase(0, 4 + n);
  return true;
}

}  // namespace

double now_s() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

PcPoller::PcPoller(int port, std::string request, std::string reply_tag, double pause_s)
    : port_(port), request_(std::move(request)), reply_tag_(std::move(reply_tag)), pause_s_(pause_s) {}

PcPoller::~PcPoller() {
  // The thread sees stop_ within one 100 ms poll or one 20 ms retry sleep, so join waits about
  // that long unless a send is blocked.
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void PcPoller::start() { thread_ = std::thread([this] { run(); }); }

void PcPoller::run() {
  int fd = -1;
  std::string in;
  while (!stop_) {
    if (fd < 0) {
      fd = connect_to(port_);
      if (fd < 0) {
        usleep(20000);
        continue;
      }
    }
    std::string out = framed(request_);
    double sent = now_s();
    size_t index;
    {
      std::lock_guard<std::mutex> lock(m_);
      // The ask is recorded before sending, so a stall inside send itself counts as waiting.
      asks_.push_back({sent, -1});
      index = asks_.size() - 1;
    }
    if (send(fd, out.data(), out.size(), MSG_NOSIGNAL) != ssize_t(out.size())) {
      close(fd);
      fd = -1;
      continue;
    }
    std::string message;
    bool got = false;
    while (!got && !stop_) {
      if (take_message(in, message)) {
        got = message.compare(0, reply_tag_.size(), reply_tag_) == 0;
        continue;
      }
      pollfd p{fd, POLLIN, 0};
      // The 100 ms timeout lets the loop check stop_ while the server stays silent.
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[65536];
      ssize_t n = recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      in.append(buf, size_t(n));
    }
    if (!got) {
      close(fd);
      fd = -1;
      in.clear();
      continue;
    }
    {
      std::lock_guard<std::mutex> lock(m_);
      asks_[index].answered = now_s();
    }
    ++answered_;
    usleep(useconds_t(pause_s_ * 1e6));
  }
  if (fd >= 0) close(fd);
}

Waits PcPoller::waits_between(double from, double to) const {
  std::lock_guard<std::mutex> lock(m_);
  Waits w;
  double now = now_s();
  for (const Ask& a : asks_) {
    // An unanswered ask counts as waiting until now: if it was sent at from+1.0 and is still open
    // at from+3.0, it gives a 2 s wait.
    double end = a.answered < 0 ? now : a.answered;
    if (a.sent > to || end < from) continue;
    if (a.answered >= from && a.answered <= to) ++w.answered;
    if (end - a.sent > w.worst_s) {
      w.worst_s = end - a.sent;
      w.worst_sent = a.sent;
    }
  }
  return w;
}

}  // namespace console_bench
