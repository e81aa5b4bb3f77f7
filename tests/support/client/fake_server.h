#pragma once
// A stand-in for one port of hallserver: listens on a free port, records
// every message and lets the test answer, so a client's whole exchange can
// be scripted message by message.
#include <functional>
#include <vector>

#include "platform/net/tcp_server.h"
#include "platform/text/text.h"

namespace hall::testing {

class FakeServer {
 public:
  FakeServer();  // listening on a free port
  int port() const { return server_.port(); }

  // Runs for every message after it is recorded; may answer with reply().
  std::function<void(const Bytes& message)> on_message;
  // Answers the client whose message came last.
  void reply(const Text& message) { reply(message.gbk()); }
  void reply(const Bytes& message);
  // Stops listening and drops every client, as a server that goes away.
  void close() { server_.close(); }

  const std::vector<Bytes>& received() const { return received_; }
  std::vector<Text> received_texts() const;
  size_t connections() const { return connections_; }

 private:
  TcpServer server_{64 * 1024};  // what a client's requests are
  std::vector<Bytes> received_;
  Text last_peer_;
  size_t connections_ = 0;
};

}  // namespace hall::testing
