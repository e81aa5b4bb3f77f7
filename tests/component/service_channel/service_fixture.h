#pragma once
// A running console and clients that talk to it over real TCP on the
// loopback. Replies are compared as UTF-8 so that failures read plainly.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>
#include <string>

#include "platform/text/text.h"
#include "tests/support/console/console_fixture.h"
#include "tests/support/console/wire_client.h"

namespace hall::testing {

inline constexpr const char* kNoAnswer = "<no answer>";

class ServiceChannelTest : public ConsoleTest {
 protected:
  // These tests look at the queue as the channel leaves it: the announcement
  // box is held ticked so that no queued song starts (and none is dropped
  // for a missing file).
  void start() {
    ConsoleTest::start();
    win().check("选择框2").set_ticked(true);
  }

  // A client of the service channel; `from` is a loopback address to act as
  // another machine ("127.0.0.2").
  std::unique_ptr<WireClient> client(const char* from = nullptr, int port = 0) {
    auto c = std::make_unique<WireClient>();
    EXPECT_TRUE(c->connect(port ? port : service_port(), "127.0.0.1", from));
    return c;
  }

  // Sends one message (written in UTF-8, sent as GBK) and returns the reply
  // in UTF-8, or kNoAnswer when nothing comes within `wait_ms`.
  static std::string ask(WireClient& c, const char* message, int wait_ms = 2000) {
    return ask_bytes(c, Text::from_utf8(message).gbk(), wait_ms);
  }
  static std::string ask_bytes(WireClient& c, const Bytes& message, int wait_ms = 2000) {
    EXPECT_TRUE(c.send(message));
    auto reply = c.receive(wait_ms);
    return reply ? Text::from_gbk(*reply).to_utf8() : std::string(kNoAnswer);
  }

  // The address text the server sees for this client: "127.0.0.1:port".
  static std::string peer_text(WireClient& c) {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    getsockname(c.fd(), reinterpret_cast<sockaddr*>(&a), &n);
    char ip[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &a.sin_addr, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(ntohs(a.sin_port));
  }

  std::string cell(const char* list, int row, int column) {
    return win().list(list).cell(row, column).to_utf8();
  }
};

}  // namespace hall::testing
