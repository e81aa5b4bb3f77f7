/*
 * Watches opens of marked paths through fanotify permission events, on a background thread. Each
 * open blocks until `loop` reads its event. `describe` then fills an Opener from /proc of the
 * opening pid, the callback runs, and the record is appended under the mutex before the open is
 * allowed. The constructor starts the thread only when both descriptors exist. `stop` wakes the
 * thread through the eventfd, joins it, and then closes the group.
 */
#include "tests/e2e/packages/open_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace hall::testing {

namespace {

// Returns an empty string when the link cannot be read; a target longer than the buffer comes back
// cut short.
std::string link_target(const std::string& link) {
  char buf[4096];
  ssize_t n = readlink(link.c_str(), buf, sizeof buf);
  return n < 0 ? std::string() : std::string(buf, static_cast<size_t>(n));
}

Opener describe(pid_t pid, int fd) {
  Opener o;
  // The event's descriptor belongs to this process, so its path is read through /proc/self rather
  // than /proc/pid.
  o.path = link_target("/proc/self/fd/" + std::to_string(fd));
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream status(proc + "/status");
  for (std::string line; std::getline(status, line);) {
    std::istringstream cols(line);
    std::string key;
    cols >> key;
    if (key == "Uid:") cols >> o.uid;
    if (key == "NoNewPrivs:") {
      int v = 0;
      cols >> v;
      o.no_new_privs = v == 1;
    }
  }
  // stat: pid (comm) state ppid pgrp session ...; comm may hold blanks.
  std::ifstream stat(proc + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Searching back for the last ')' skips comm even when it holds blanks or ')'. For example, "12
  // (a) b) S 1 12 7" leaves " S 1 12 7", so session is 7.
  std::istringstream rest(all.substr(all.rfind(')') + 1));
  std::string state;
  int ppid = 0, pgrp = 0;
  rest >> state >> ppid >> pgrp >> o.session;
  o.fd0 = link_target(proc + "/fd/0");
  o.fd1 = link_target(proc + "/fd/1");
  return o;
}

}  // namespace

OpenWatch::OpenWatch(std::function<void(const Opener&)> on_open) : on_open_(std::move(on_open)) {
  fan_ = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY);
  stop_ = eventfd(0, EFD_CLOEXEC);
  if (ok()) thread_ = std::thread([this] { loop(); });
}

OpenWatch::~OpenWatch() {
  stop();
  if (stop_ >= 0) close(stop_);
}

bool OpenWatch::mark(const std::filesystem::path& p) {
  return ok() && fanotify_mark(fan_, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_ONDIR, AT_FDCWD, p.c_str()) == 0;
}

void OpenWatch::stop() {
  if (thread_.joinable()) {
    uint64_t one = 1;
    (void)!write(stop_, &one, sizeof one);
    thread_.join();
  }
  // The marks go with the group: an open after the watch, with nobody to
  // answer it, would wait for ever.
  if (fan_ >= 0) close(fan_);
  // Resetting lets a second stop, or the destructor's, skip the close.
  fan_ = -1;
}

std::vector<Opener> OpenWatch::openers() {
  std::lock_guard<std::mutex> lock(mutex_);
  return seen_;
}

void OpenWatch::loop() {
  alignas(fanotify_event_metadata) char buf[8192];
  for (;;) {
    pollfd fds[2] = {{fan_, POLLIN, 0}, {stop_, POLLIN, 0}};
    // A failed poll, such as one interrupted by a signal, is simply retried.
    if (poll(fds, 2, -1) < 0) continue;
    // A stop request ends the loop even while events are still pending.
    if (fds[1].revents) return;
    ssize_t n = read(fan_, buf, sizeof buf);
    if (n <= 0) continue;
    auto* m = reinterpret_cast<fanotify_event_metadata*>(buf);
    for (; FAN_EVENT_OK(m, n); m = FAN_EVENT_NEXT(m, n)) {
      if (m->fd < 0) continue;
      Opener o = describe(m->pid, m->fd);
      if (on_open_) on_open_(o);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back(o);
      }
      // The opener stays blocked while it is described and while on_open_ runs; only this reply
      // lets it go on.
      fanotify_response allow{m->fd, FAN_ALLOW};
      (void)!write(fan_, &allow, sizeof allow);
      close(m->fd);
    }
  }
}

}  // namespace hall::testing
