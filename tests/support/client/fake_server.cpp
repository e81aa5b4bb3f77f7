/*
 * The constructor wires the TcpServer's callbacks: each connection bumps the counter, and each
 * message is recorded and its sender kept for reply() before on_message runs. listen(0) lets the
 * system pick the port.
 */
#include "tests/support/client/fake_server.h"

namespace hall::testing {

FakeServer::FakeServer() {
  server_.on_client_connected = [this](const Text&) { ++connections_; };
  server_.on_data_arrived = [this](const Bytes& m, const Text& peer) {
    received_.push_back(m);
    last_peer_ = peer;
    if (on_message) on_message(m);
  };
  server_.listen(0);
}

void FakeServer::reply(const Bytes& message) { server_.send(last_peer_, message); }

std::vector<Text> FakeServer::received_texts() const {
  std::vector<Text> out;
  for (const Bytes& b : received_) out.push_back(Text::from_gbk(b));
  return out;
}

}  // namespace hall::testing
