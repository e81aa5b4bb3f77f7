#pragma once
// Inside the network layer only: the arrivals of one server's connections
// that wait for their handlers, counted as the memory they hold, per
// connection, per client machine and in all; and from that, whether a
// connection may be read, how much, and when a paused one is read again.
// The counts per connection and per client are the caller's (kept with the
// connection and its client), so that no arrival looks anything up.
#include <cstddef>

#include "platform/net/tcp_server.h"

namespace hall {

class ArrivalLedger {
 public:
  void set_budgets(const TcpServer::ArrivalBudgets& budgets) { budgets_ = budgets; }
  // What an arrival of `size` bytes is counted as.
  static size_t cost_of(size_t size);

  // An arrival of `cost` from a connection whose own count is `connection`
  // and its client's `client`: counted, and true when that connection is to
  // pause.
  bool add(size_t& connection, size_t& client, size_t cost);
  // An arrival no longer waits (handled, or thrown away).
  void remove(size_t& connection, size_t& client, size_t cost);
  // Every count is gone (the server closed): the callers' with it.
  void clear();

  // The bytes a connection may read now without going far past its budgets.
  size_t read_allowance(size_t connection, size_t client) const;
  // Paused connections of a client may be read again (each with
  // connection_may_resume) once its arrivals are well within its share.
  bool client_may_resume(size_t client) const;
  bool connection_may_resume(size_t connection) const;

 private:
  size_t share() const;
  bool port_full() const;

  TcpServer::ArrivalBudgets budgets_;
  size_t clients_waiting_ = 0;  // clients with arrivals waiting
  size_t total_ = 0;
};

}  // namespace hall
