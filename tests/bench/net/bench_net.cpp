// Prints the network layer's figures on 127.0.0.1:
//  - round trip of a 20-byte message (TcpClient -> TcpServer -> back),
//    p50 and p99 over 10,000;
//  - a 10 MiB remote call (RpcClient -> RpcServer -> "DGF");
//  - a 1.18 MB reply (a long song list) asked and read to its last byte,
//    with the kernel's own send buffer and with one of 256 KiB.
// Targets: p99 round trip under 1 ms; the 10 MiB call under 100 ms.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/net/rpc_client.h"
#include "platform/net/rpc_server.h"
#include "platform/net/tcp_client.h"
#include "platform/net/tcp_server.h"

using namespace hall;

namespace {

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// The caps of a café's server: 64 KiB requests, 16 MiB calls.
constexpr uint32_t kRequestCap = 64u << 10;
constexpr uint32_t kCallCap = 16u << 20;

int round_trips(int count) {
  TcpServer server(kRequestCap);
  if (!server.listen(0)) return 1;
  server.on_data_arrived = [&](const Bytes& m, const Text& peer) { server.send(peer, m); };
  TcpClient client;
  if (!client.connect(Text::from_gbk("127.0.0.1"), server.port())) return 1;
  QEventLoop loop;
  client.on_data_arrived = [&](const Bytes&) { loop.quit(); };
  const Bytes message(20, 'm');
  std::vector<double> us;
  QElapsedTimer t;
  for (int i = 0; i < count + 200; ++i) {  // the first 200 warm up
    t.start();
    client.send(message);
    loop.exec();
    if (i >= 200) us.push_back(double(t.nsecsElapsed()) / 1000.0);
  }
  std::printf("round trip, 20 bytes, %d times: p50 %.1f us, p99 %.1f us, max %.1f us\n", count,
              percentile(us, 0.50), percentile(us, 0.99), percentile(us, 1.0));
  return 0;
}

int big_calls(int count) {
  RpcServer server(kCallCap);
  if (!server.start(0, [](const RpcCall& c) -> std::optional<Bytes> {
        return c.argument.size() == (10u << 20) ? Bytes("DGF") : Bytes("bad");
      }))
    return 1;
  RpcClient client;
  if (!client.connect(Text::from_gbk("127.0.0.1"), server.port())) return 1;
  const Bytes song(10u << 20, 's');
  std::vector<double> ms;
  for (int i = 0; i < count; ++i) {
    QElapsedTimer t;
    t.start();
    std::optional<Bytes> r = client.call(Text::from_gbk("upload"), song, 10000);
    ms.push_back(double(t.nsecsElapsed()) / 1e6);
    if (r != Bytes("DGF")) {
      std::printf("10 MiB call failed\n");
      return 1;
    }
  }
  std::printf("remote call, 10 MiB argument, %d times: median %.1f ms, max %.1f ms\n", count,
              percentile(ms, 0.5), percentile(ms, 1.0));
  return 0;
}

// `send_buffer`: the server's SO_SNDBUF (0: the kernel's own).
int long_replies(int count, size_t send_buffer) {
  TcpServer server(kRequestCap);
  server.set_send_buffer(send_buffer);
  if (!server.listen(0)) return 1;
  const Bytes list(1180000, 'l');
  server.on_data_arrived = [&](const Bytes&, const Text& peer) { server.send(peer, list); };
  TcpClient client;
  if (!client.connect(Text::from_gbk("127.0.0.1"), server.port())) return 1;
  QEventLoop loop;
  client.on_data_arrived = [&](const Bytes&) { loop.quit(); };
  std::vector<double> us;
  QElapsedTimer t;
  for (int i = 0; i < count + 20; ++i) {  // the first 20 warm up
    t.start();
    client.send("song list");
    loop.exec();
    if (i >= 20) us.push_back(double(t.nsecsElapsed()) / 1000.0);
  }
  std::printf("reply of 1.18 MB, send buffer %s, %d times: p50 %.0f us, p99 %.0f us\n",
              send_buffer ? (std::to_string(send_buffer >> 10) + " KiB").c_str() : "the kernel's own", count,
              percentile(us, 0.50), percentile(us, 0.99));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int rc = round_trips(10000);
  rc |= big_calls(20);
  rc |= long_replies(200, 0);
  rc |= long_replies(200, 256u << 10);
  return rc;
}
