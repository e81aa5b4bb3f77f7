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

TurnRound::Client* TurnRound::enter(const std::string& key) {
  Client& c = clients_[key];  // an element keeps its place whatever is added
  if (c.connections++ == 0) c.key = key;
  return &c;
}

void TurnRound::leave(Client* client) {
  --client->connections;
  forget_if_done(client);
}

void TurnRound::forget_if_done(Client* client) {
  if (client->connections > 0 || !client->turns.empty()) return;
  const std::string key = client->key;  // the entry's own goes with it
  clients_.erase(key);
}

void TurnRound::join(Member* server, Client* client, uint64_t id) {
  if (client->turns.empty()) round_.push_back(client);
  client->turns.emplace_back(server, id);
}

void TurnRound::end_here() { delete std::exchange(this_thread_round, nullptr); }

TurnRound::TurnRound() : ui_thread_(on_ui_thread()), context_(new QObject) {}

TurnRound::~TurnRound() { delete context_; }

void TurnRound::leave(Member* server) {
  for (auto& [key, c] : clients_)
    c.turns.erase(std::remove_if(c.turns.begin(), c.turns.end(), [server](const auto& t) { return t.first == server; }),
                  c.turns.end());
  round_.erase(std::remove_if(round_.begin(), round_.end(), [](const Client* c) { return c->turns.empty(); }),
               round_.end());
  for (auto it = clients_.begin(); it != clients_.end();)
    it = it->second.connections == 0 && it->second.turns.empty() ? clients_.erase(it) : std::next(it);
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
  if (round_.empty()) return;
  Client* client = round_.front();
  round_.pop_front();
  auto [server, id] = client->turns.front();
  client->turns.pop_front();
  if (client->turns.empty()) {
    forget_if_done(client);
  } else {
    round_.push_back(client);
  }
  server->take_turn(id);  // may join again: behind the others of its client
}

}  // namespace hall
