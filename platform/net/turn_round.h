#pragma once
// Inside the network layer only: every connection of every server of the
// program takes its turns in one round, so a backlog on one port never goes
// ahead of another client's message on another port. Each event earns one
// turn; a turn handles the next event of the next connection in the round.
// The round goes round the client machines, and each client's turn goes
// round its connections: a client with sixteen busy connections takes one turn
// between two of another client's, not sixteen. Each thread with
// servers has its round: on the user-interface thread its turns go through
// `deliver`, on a service thread they run as they come.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>

class QObject;

namespace hall {

class TurnRound {
 public:
  // A server whose connections take turns.
  class Member {
   public:
    // Handles the next event of its connection `id`, whose turn it is.
    virtual void take_turn(uint64_t id) = 0;

   protected:
    ~Member() = default;
  };
  // One client machine with connections on this thread's servers. A
  // connection holds its client's entry from its accept until its last event
  // has been handled, so that no event looks its client up.
  struct Client;

  // The round of the calling thread, made on first use.
  static TurnRound& shared();
  // Ends the calling thread's round, before the thread ends.
  static void end_here();

  // A connection of the client `key` begins, and one ends.
  Client* enter(const std::string& key);
  void leave(Client* client);
  // Connection `id` of `server`, of `client`, had no event waiting and has
  // one now.
  void join(Member* server, Client* client, uint64_t id);
  // One more event waits somewhere: one more turn.
  void add_turn() {
    ++turns_due_;
    post();
  }
  // A server going away takes its connections out of the round.
  void leave(Member* server);

 private:
  TurnRound();
  ~TurnRound();
  void post();
  void post_slice();
  void take_slice();
  void take_turn();
  void forget_if_done(Client* client);

  // Clients with connections, by key; those with events, in turn.
  std::unordered_map<std::string, Client> clients_;
  std::deque<Client*> round_;
  size_t turns_due_ = 0;  // one per event not yet handed to `deliver`
  bool posted_ = false;   // one slice at a time waits in the event loop
  bool ui_thread_;
  QObject* context_;      // posted slices run on this thread
};

struct TurnRound::Client {
  std::string key;
  size_t connections = 0;
  // Its connections with events, in turn; it is in the round while any.
  std::deque<std::pair<Member*, uint64_t>> turns;
};

}  // namespace hall
