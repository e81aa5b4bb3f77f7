#pragma once
// The hall's one voice. An announcement is a timeline of steps (a volume, a
// pause of the song, each clip and the wait to the next, a resume, the start
// of a song...) that the announcer plays on a timer, one announcement after
// another in the order they were asked for. A handler that announces queues
// its timeline and returns: nobody waits for another's announcement, and
// two announcements never sound over each other.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/events/timer.h"

namespace hall {

// How long an announcement stays worth making after it was asked for, and
// what it says (the line written to stderr when it is dropped). 0: always.
struct WorthSaying {
  int64_t within_ms = 0;
  std::string what;
};

struct AnnouncementStep {
  std::function<void()> act;  // empty: a silent slot
  int wait_ms = 0;            // from this step to the next
};
using Timeline = std::vector<AnnouncementStep>;

class Announcer {
 public:
  Announcer();
  Announcer(const Announcer&) = delete;
  Announcer& operator=(const Announcer&) = delete;

  // Queues `timeline`; with nothing sounding its first steps run now. A
  // non-empty `key` (who asks, and for what) has at most one timeline
  // waiting: while one with the same key has not begun to sound, another is
  // not queued and false is returned; the one waiting counts as asked for
  // again now. A timeline that has not begun within `worth.within_ms` of
  // being asked for is dropped, and `worth.what` written to stderr.
  bool queue(const std::string& key, Timeline timeline, WorthSaying worth = {});
  // Queues `timeline` unbounded: it is never refused nor dropped.
  void queue(Timeline timeline);
  // Drops the rest of the sounding timeline (called from one of its steps).
  void end_current();

  bool idle() const { return !sounding_ && waiting_.empty(); }
  size_t waiting_count() const { return waiting_.size(); }
  // The clock's elapsed_ms() at which the next step runs; -1 when none waits.
  int64_t next_step_at_ms() const { return timer_.running() ? next_step_at_ : -1; }

 private:
  struct Pending {
    std::string key;
    Timeline steps;
    int64_t asked_at_ms = 0;
    WorthSaying worth;
  };
  void run();
  void drop_stale();

  std::deque<Pending> waiting_;
  Timeline current_;
  size_t next_step_ = 0;
  bool sounding_ = false;
  bool running_ = false;  // inside run(): a step that queues does not recurse
  bool cut_ = false;
  int64_t next_step_at_ = -1;
  Timer timer_;
};

}  // namespace hall
