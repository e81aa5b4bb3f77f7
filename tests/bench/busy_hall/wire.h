#pragma once
// The café PCs of the busy-hall benchmark as plain sockets: PC n connects
// from its own loopback address, every message is framed (4-byte big-endian
// length), and every wait has a deadline, so a server that never answers
// costs a bounded time.
#include <netinet/in.h>

#include <optional>
#include <string>
#include <utility>

namespace busy {

constexpr int kServicePort = 8899;  // the shipped config.ini
constexpr int kShopPort = 7987;
constexpr int kTitlePort = 7988;
constexpr int kUploadPort = 9988;

double now_s();                     // a steady clock, seconds
std::string gbk(const char* utf8);  // a UTF-8 literal as the GBK bytes the system speaks
std::string frame(const std::string& message);

// PC n (from 1) is 127.0.x.y, never 127.0.0.1: n = 1 is 127.0.0.2.
in_addr_t pc_address(int pc);
std::string pc_ip(int pc);

// One TCP connection of a café PC, non-blocking underneath.
class Conn {
 public:
  enum class Got { message, timeout, closed };

  Conn() = default;
  Conn(const Conn&) = delete;
  Conn& operator=(const Conn&) = delete;
  Conn(Conn&& o) noexcept : fd_(o.fd_), in_(std::move(o.in_)) { o.fd_ = -1; }
  ~Conn() { close(); }

  // False when refused or not connected within `timeout_s`. `local_port`:
  // the PC's own port (0: any), as a PC reconnecting from the same one.
  bool open(int pc, int port, double timeout_s = 5, int local_port = 0);
  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // The message framed; false when the connection broke or the bytes did
  // not leave within `timeout_s` (a server that stopped reading).
  bool send(const std::string& message, double timeout_s = 5) { return send_raw(frame(message), timeout_s); }
  bool send_raw(const std::string& bytes, double timeout_s = 5);
  // The next whole message.
  Got read(std::string& message, double timeout_s);
  // The next message starting with `tag`; other messages (such as "您的歌曲"
  // on a service connection) are passed over. An empty tag takes any.
  Got read_tagged(const std::string& tag, std::string& message, double timeout_s);
  // A message already received whole (no wait); used by poll loops.
  bool take_buffered(std::string& message);
  // Reads what the socket holds now; false once the peer closed.
  bool pump();

  void close();
  void reset();  // an abrupt close (RST), as a PC switched off

 private:
  int fd_ = -1;
  std::string in_;
};

// A shop reply: 4-byte big-endian original length + zlib stream.
std::optional<std::string> unpack(const std::string& packed);

// An upload call on port 9988: 2-byte name length, name, file bytes.
std::string upload_call(const std::string& file);
// The result of an upload reply ("DGF" when stored); nothing when malformed.
std::optional<std::string> upload_result(const std::string& reply);

// "1234.5 ms", or the text of a wait that ended without an answer.
std::string seconds_text(std::optional<double> s, double cap_s, Conn::Got why = Conn::Got::timeout);

// One figure per line: "<scenario>  <what>  <value>".
void figure(const char* scenario, const std::string& what, const std::string& value);

}  // namespace busy
