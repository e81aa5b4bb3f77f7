#pragma once
// Inside the network layer only (Qt): a thread with its own event loop, for
// the remote-call server and client, whose sockets live there.
#include <QObject>
#include <QThread>
#include <functional>

namespace hall {

class ServiceThread {
 public:
  ServiceThread();
  ~ServiceThread();  // stops the loop and waits for the thread

  // Runs `work` on the service thread and waits for it.
  void run_blocking(std::function<void()> work);
  // Runs `work` on the service thread later.
  void post(std::function<void()> work);
  // Objects made on the service thread may use this as their parent.
  QObject* context() { return context_; }

 private:
  QThread thread_;
  QObject* context_;
};

}  // namespace hall
