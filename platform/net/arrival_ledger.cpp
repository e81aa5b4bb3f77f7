#include "platform/net/arrival_ledger.h"

#include <algorithm>
#include <cstdint>

#include "platform/net/held_memory.h"

namespace hall {
namespace {

// Each arrival waiting for its handler is counted with this much beside its
// bytes. The port's budget is shared by the clients with arrivals
// waiting: one client (or a few) over its share pauses alone, and
// another's request is still read at once.
constexpr size_t kQueueOverhead = 64;
// While the port is over its budget, a client with more than this waiting
// is not read either: it holds the port's total near its budget however
// the clients came and went, and a client's few requests still go through.
constexpr size_t kAlwaysRead = 16 * 1024;
// A read takes at least this, and at most one chunk.
constexpr size_t kSmallestRead = 1024;
constexpr size_t kReadChunk = 64 * 1024;

// A budget of 0 bounds nothing.
constexpr size_t within(size_t budget) { return budget == 0 ? SIZE_MAX : budget; }

size_t left_of(size_t budget, size_t used) { return budget - std::min(used, budget); }

}  // namespace

size_t ArrivalLedger::cost_of(size_t size) { return size + kQueueOverhead; }

size_t ArrivalLedger::share() const { return within(budgets_.per_port) / std::max<size_t>(1, clients_waiting_); }

bool ArrivalLedger::port_full() const { return total_ > within(budgets_.per_port); }

bool ArrivalLedger::add(size_t& connection, size_t& client, size_t cost) {
  connection += cost;
  if (client == 0) ++clients_waiting_;
  client += cost;
  total_ += cost;
  HeldMemory::here().change(0, cost);
  return connection > within(budgets_.per_connection) || client > share() ||
         (port_full() && client > kAlwaysRead);
}

void ArrivalLedger::remove(size_t& connection, size_t& client, size_t cost) {
  connection -= std::min(cost, connection);
  HeldMemory::here().change(std::min(cost, total_), 0);
  total_ -= std::min(cost, total_);
  if (client == 0) return;
  client -= std::min(cost, client);
  if (client == 0) --clients_waiting_;
}

void ArrivalLedger::clear() {
  HeldMemory::here().change(total_, 0);
  total_ = 0;
  clients_waiting_ = 0;
}

// Every 4 bytes read could be a message of its own, counted with
// kQueueOverhead: a read never goes far past what the budgets still allow.
size_t ArrivalLedger::read_allowance(size_t connection, size_t client) const {
  const size_t clients = clients_waiting_ + (client == 0 ? 1 : 0);
  size_t left = std::min(left_of(within(budgets_.per_connection), connection),
                         left_of(within(budgets_.per_port) / clients, client));
  if (port_full()) left = std::min(left, left_of(kAlwaysRead, client));
  return std::clamp<size_t>(left / (1 + kQueueOverhead / 4), kSmallestRead, kReadChunk);
}

bool ArrivalLedger::client_may_resume(size_t client) const { return client <= share() / 2; }

bool ArrivalLedger::connection_may_resume(size_t connection) const {
  return connection <= within(budgets_.per_connection) / 2;
}

}  // namespace hall
