#include "platform/net/turn_round.h"

#include <QObject>
#include <QElapsedTimer>

#include <algorithm>
#include <utility>

#include "platform/events/dispatch.h"
#include "platform/net/poll_set.h"

namespace hall {
namespace {

constexpr qint64 kTurnSliceNs = 2'000'000;  // turns taken between two reads

// The user-interface thread's round lives as long as its event loop; a
// service thread ends its own.
thread_local TurnRound* this_thread_round = nullptr;

}  // namespace

TurnRound& TurnRound::shared() {
  if (this_thread_round == nullptr) this_thread_round = new TurnRound;
  return *this_thread_round;
}

void TurnRound::join(Member* server, const std::string& address, uint64_t id) {
  std::deque<Turn>& turns = waiting_[address];
  if (turns.empty()) addresses_.push_back(address);
  turns.emplace_back(server, id);
}

void TurnRound::end_here() { delete std::exchange(this_thread_round, nullptr); }

TurnRound::TurnRound() : ui_thread_(on_ui_thread()), context_(new QObject) {}

TurnRound::~TurnRound() { delete context_; }

void TurnRound::leave(Member* server) {
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    std::deque<Turn>& turns = it->second;
    turns.erase(std::remove_if(turns.begin(), turns.end(), [server](const Turn& t) { return t.first == server; }),
                turns.end());
    it = turns.empty() ? waiting_.erase(it) : std::next(it);
  }
  addresses_.erase(std::remove_if(addresses_.begin(), addresses_.end(),
                                  [this](const std::string& a) { return waiting_.count(a) == 0; }),
                   addresses_.end());
}

// Turns are taken in slices of about 2 ms from one posted event, and the
// event loop reads every socket between two slices: a backlog read in one
// go still lets a message that comes meanwhile from another client take
// its turn, and a thousand quick requests do not cost a thousand polls.
//
// A lone event read in the sockets' round is handled as soon as that round
// ends, in the same turn of the loop: a request to a quiet server costs one
// wake-up of the loop, not two. Several events, and the turns a slice
// leaves, wait for a posted slice as before (under load that kept another
// client's request nearer the floor, docs/performance.md).
void TurnRound::post() {
  if (posted_ || turns_due_ == 0) return;
  posted_ = true;
  if (PollSet::here().after_round([this] { turns_due_ > 1 ? post_slice() : take_slice(); })) return;
  post_slice();
}

void TurnRound::post_slice() {
  QMetaObject::invokeMethod(context_, [this] { take_slice(); }, Qt::QueuedConnection);
}

void TurnRound::take_slice() {
  posted_ = false;
  QElapsedTimer slice;
  slice.start();
  while (turns_due_ > 0) {
    --turns_due_;
    // With turns left after this one, the next slice is posted before it
    // runs: a turn may wait or open a box, and the loop inside it must go
    // on with the rest.
    post();
    if (ui_thread_)
      deliver([this] { take_turn(); });
    else
      take_turn();
    if (slice.nsecsElapsed() > kTurnSliceNs) return;
  }
}

void TurnRound::take_turn() {
  if (addresses_.empty()) return;
  std::string address = std::move(addresses_.front());
  addresses_.pop_front();
  auto it = waiting_.find(address);
  if (it == waiting_.end()) return;
  auto [server, id] = it->second.front();
  it->second.pop_front();
  if (it->second.empty()) {
    waiting_.erase(it);
  } else {
    addresses_.push_back(std::move(address));
  }
  server->take_turn(id);  // may join again: behind the others of its address
}

}  // namespace hall
