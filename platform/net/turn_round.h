#pragma once
// Inside the network layer only: every connection of every server of the
// program takes its turns in one round, so a backlog on one port never goes
// ahead of another client's message on another port. Each event earns one
// turn; a turn handles the next event of the next connection in the round.
// The round goes round the client addresses, and each address's turn goes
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

  // The round of the calling thread, made on first use.
  static TurnRound& shared();
  // Ends the calling thread's round, before the thread ends.
  static void end_here();

  // Connection `id` of `server`, from client `address`, had no event
  // waiting and has one now.
  void join(Member* server, const std::string& address, uint64_t id);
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

  using Turn = std::pair<Member*, uint64_t>;
  // Client addresses with events, in turn, and their connections, in turn.
  std::deque<std::string> addresses_;
  std::unordered_map<std::string, std::deque<Turn>> waiting_;
  size_t turns_due_ = 0;  // one per event not yet handed to `deliver`
  bool posted_ = false;   // one slice at a time waits in the event loop
  bool ui_thread_;
  QObject* context_;      // posted slices run on this thread
};

}  // namespace hall
