#include "platform/net/rpc_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <utility>

#include "platform/events/dispatch.h"
#include "platform/net/frame_limits.h"
#include "platform/net/framed_socket.h"
#include "platform/net/rpc_frame.h"
#include "platform/net/service_thread.h"

namespace hall {

using Reply = std::optional<Bytes>;

namespace {

// Waits at most `wait_ms` for `f`. On the user-interface thread the wait is
// like an open dialog: windows paint and other handlers run meanwhile.
template <typename T>
bool wait_for(std::future<T>& f, int wait_ms) {
  if (!on_ui_thread() || QCoreApplication::instance() == nullptr)
    return f.wait_for(std::chrono::milliseconds(wait_ms)) == std::future_status::ready;
  ModalScope let_others_run;
  QElapsedTimer waited;
  waited.start();
  while (f.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    if (waited.elapsed() >= wait_ms) return false;
    QEventLoop loop;
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

}  // namespace

// The socket and the call waiting for its reply live on the client's own
// thread; public calls hand work over and wait on a future.
struct RpcClient::Impl {
  ServiceThread thread;
  FramedSocket* socket = nullptr;  // service thread only
  std::shared_ptr<std::promise<Reply>> waiting;  // service thread only
  Text waiting_name;
  std::atomic<bool> is_connected{false};
  std::mutex call_mu;  // one call at a time

  // Service thread.
  void finish(Reply r) {
    if (auto w = std::exchange(waiting, nullptr)) w->set_value(std::move(r));
  }
  void drop() {
    is_connected = false;
    if (socket) {
      socket->on_message = nullptr;
      socket->on_closed = nullptr;
      // A reset: a call still waiting at the server is known to be given up.
      socket->abandon();
      socket->deleteLater();
      socket = nullptr;
    }
    finish(std::nullopt);
  }
  void replied(Bytes message) {
    std::optional<RpcMessage> r = decode_rpc(std::move(message));
    if (!waiting) return;  // nobody asked
    if (r && r->name == waiting_name)
      finish(std::move(r->body));
    else
      drop();
  }
};

RpcClient::RpcClient() : impl_(std::make_shared<Impl>()) {}

RpcClient::~RpcClient() {
  Impl* impl = impl_.get();
  impl->thread.run_blocking([impl] { impl->drop(); });
}

bool RpcClient::connect(const Text& host, int port, int wait_ms) {
  close();
  if (port <= 0 || port > 65535) return false;
  auto result = std::make_shared<std::promise<bool>>();
  std::future<bool> done = result->get_future();
  auto settled = std::make_shared<std::atomic<bool>>(false);
  auto settle = [result, settled](bool ok) {
    if (!settled->exchange(true)) result->set_value(ok);
  };
  Impl* impl = impl_.get();
  const QString qhost = QString::fromUtf8(host.to_utf8());
  impl->thread.run_blocking([impl, qhost, port, settle] {
    auto* raw = new QTcpSocket;
    auto* fs = new FramedSocket(raw, kClientReceiveCap);
    impl->socket = fs;
    fs->on_message = [impl](Bytes m) { impl->replied(std::move(m)); };
    fs->on_closed = [impl, settle] {
      settle(false);
      impl->drop();
    };
    QObject::connect(raw, &QTcpSocket::connected, fs, [impl, settle] {
      impl->is_connected = true;
      settle(true);
    });
    raw->connectToHost(qhost, quint16(port));
  });
  if (wait_for(done, wait_ms) && done.get()) return true;
  settle(false);
  close();
  return false;
}

std::optional<Bytes> RpcClient::call(const Text& name, const Bytes& argument, int wait_ms) {
  std::lock_guard<std::mutex> one_at_a_time(impl_->call_mu);
  std::optional<Bytes> head = encode_rpc(name, {});
  if (!head || !connected()) return std::nullopt;
  auto reply = std::make_shared<std::promise<Reply>>();
  std::future<Reply> answer = reply->get_future();
  Impl* impl = impl_.get();
  // The argument is read in place: this call returns only after the posted
  // work ran (on a timeout `close` waits for the service thread first).
  const Bytes* arg = &argument;
  impl->thread.post([impl, reply, name, head = std::move(*head), arg] {
    if (!impl->socket) {
      reply->set_value(std::nullopt);
      return;
    }
    impl->finish(std::nullopt);  // a call abandoned earlier
    impl->waiting = reply;
    impl->waiting_name = name;
    if (!impl->socket->send(head, *arg)) impl->drop();
  });
  if (answer.wait_for(std::chrono::milliseconds(wait_ms)) != std::future_status::ready) {
    close();
    return std::nullopt;
  }
  return answer.get();
}

void RpcClient::close() {
  Impl* impl = impl_.get();
  impl->thread.run_blocking([impl] { impl->drop(); });
}

bool RpcClient::connected() const { return impl_->is_connected; }

}  // namespace hall
