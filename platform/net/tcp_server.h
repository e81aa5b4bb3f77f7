#pragma once
// The TCP server component: listens on a port and exchanges framed
// messages with every client. Every event reaches its handler through
// `deliver` on the user-interface thread, from the event loop, one at a
// time: each client's events in their order, clients taking turns.
// Handlers know a peer by its address text "ip:port" ("[v6]:port"); the
// server knows each connection by an id of its own, so a client that
// reconnects from the same address and port is a new connection. What a
// client may hold is counted per client machine (client_address.h).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/text/text.h"

namespace hall {

class TcpServer {
 public:
  // A connection's own id, never given to another one.
  using ConnectionId = uint64_t;

  // `receive_cap`: the largest message taken from a client; a length above
  // it closes that client's connection.
  explicit TcpServer(uint32_t receive_cap);
  ~TcpServer();
  TcpServer(const TcpServer&) = delete;
  TcpServer& operator=(const TcpServer&) = delete;

  // Listens on `port` (0: any free port), after closing what was open.
  // False when the port cannot be taken.
  bool listen(int port);
  // Stops listening and closes every connection.
  void close();
  bool listening() const;
  int port() const;  // the port listened on, 0 when not listening

  // Sends one message to a connected peer: the connection whose arrival is
  // being handled when `peer` is its sender, else the newest connection
  // from that address text. False, and nothing sent, when that peer is gone
  // (or was dropped for leaving too much unread).
  bool send(const Text& peer, const Bytes& message);
  // False once a message to `peer` could no longer go out (it has gone, or
  // was dropped): a reply that is all a request does need not be built.
  bool connected(const Text& peer) const;
  size_t connection_count() const;
  // Every number the server works by. 0 bounds nothing, and nothing is
  // bounded unless its owner sets it.
  //
  // What may wait to go out is counted as the memory it holds: a connection
  // that would hold more than `per_connection` behind a reply still going
  // out is dropped as one that does not read (one reply of any size may
  // always go out). Over `per_client` (all connections of one client
  // machine) or `in_all`, counted over every server of the thread, the
  // connection holding most of that client, or of the client holding most
  // in all, is dropped the same way, until they hold; each server holds the
  // thread's count to its own numbers when it sends.
  struct Budgets {
    size_t per_connection = 0;
    size_t per_client = 0;
    size_t in_all = 0;
    bool operator==(const Budgets&) const = default;
  };
  // Arrivals waiting for their handlers (say while a handler waits):
  // beyond `per_connection` of one connection, or its client's share of
  // `per_port` (shared by the clients with arrivals waiting), that
  // connection is not read until they are handled, so the kernel pushes back
  // on its peer.
  struct ArrivalBudgets {
    size_t per_connection = 0;
    size_t per_port = 0;
    bool operator==(const ArrivalBudgets&) const = default;
  };
  struct Settings {
    // The largest message taken from a client (the constructor's).
    uint32_t receive_cap = 0;
    // Connections beyond these are closed at once: in all, and from one
    // client machine.
    size_t max_connections = 0;
    size_t max_connections_per_client = 0;
    // The kernel's buffers of each connection accepted from now on, in
    // bytes (SO_SNDBUF, SO_RCVBUF; the kernel doubles each for its
    // bookkeeping and never grows one that is set). 0 leaves the kernel's
    // own, which grow to tcp_wmem's and tcp_rmem's largest (4 and 32 MiB on
    // Debian 12) for a peer that does not read, or one that sends while it
    // is not read (paused, held), outside every budget here.
    size_t send_buffer = 0;
    size_t receive_buffer = 0;
    Budgets budgets;
    ArrivalBudgets arrival_budgets;
    bool operator==(const Settings&) const = default;
  };
  // All of them at once (the receive cap stays the constructor's), or one
  // at a time; connections already open keep their kernel buffers.
  void configure(const Settings& settings);
  const Settings& settings() const;
  void set_max_connections(size_t n);
  void set_max_connections_per_client(size_t n);
  void set_send_buffer(size_t bytes);
  void set_receive_buffer(size_t bytes);
  void set_budgets(const Budgets& budgets);
  void set_arrival_budgets(const ArrivalBudgets& budgets);
  // How often a listener of this process, on any thread, was reported
  // ready. One left watched while no descriptor is free for a newcomer is
  // reported at every turn of its event loop: tests and benchmarks count
  // this instead of CPU time, which a busy machine blurs.
  static unsigned long listener_wakeups();

  // For an owner that decides itself which connections it reads (the
  // remote-call service), by their ids:
  // the connection whose event is being handled (0 outside a handler);
  ConnectionId connection() const { return current_connection_; }
  // its peer's address text (empty once it has gone);
  Text peer_of(ConnectionId id) const;
  // called at once, on the server's thread, each time bytes of `id` were
  // read, before its whole messages are queued; it may hold or disconnect
  // that connection, and must not wait;
  std::function<void(ConnectionId id)> on_bytes_read;
  // while held, nothing more is read from `id` (its end is still seen), so
  // the kernel pushes back on it; released, it is read again;
  void hold(ConnectionId id, bool held);
  // ends the connection now, nothing more read or sent; its close event
  // comes after its arrivals, as for a peer that has gone;
  void disconnect(ConnectionId id);
  bool send(ConnectionId id, const Bytes& message);
  bool connected(ConnectionId id) const;
  // what has come of the message `id` is sending: the bytes read and not
  // yet queued as whole messages, those still due, and its length (0 while
  // its 4 length bytes are not all in, or between messages);
  struct Progress {
    size_t buffered = 0;
    size_t still_to_come = 0;
    size_t length = 0;
  };
  Progress progress(ConnectionId id) const;
  // true once its peer has reset the connection: it gave up, and nobody
  // waits for an answer. A peer that has only ended its sending still reads.
  bool reset_by_peer(ConnectionId id) const;

  std::function<void(const Text& peer)> on_client_connected;
  std::function<void(const Bytes& message, const Text& peer)> on_data_arrived;
  std::function<void(const Text& peer)> on_client_disconnected;

  // The arrival being handled (valid inside on_data_arrived).
  const Bytes& data() const { return current_data_ ? *current_data_ : no_data_; }
  const Text& peer() const { return current_peer_; }
  // Moves the arrival being handled out, for a handler that keeps it (a
  // message of megabytes is not copied); the handler's message is empty then.
  Bytes take_data() { return current_data_ ? std::move(*current_data_) : Bytes(); }

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  Bytes* current_data_ = nullptr;  // the event's own, never a copy
  Text current_peer_;
  ConnectionId current_connection_ = 0;
  static inline const Bytes no_data_;
};

// The platform operations under their usual names.
inline bool tcp_server_send(TcpServer& s, const Text& peer, const Bytes& message) {
  return s.send(peer, message);
}
inline const Bytes& tcp_server_data(const TcpServer& s) { return s.data(); }
inline const Text& tcp_server_peer(const TcpServer& s) { return s.peer(); }

}  // namespace hall
