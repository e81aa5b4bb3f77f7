/*
 * Runs work on a Qt thread with its own event loop through a context object moved there, which is
 * deleted once the thread finishes.
 */
#include "platform/net/service_thread.h"

#include <QMetaObject>

namespace hall {

ServiceThread::ServiceThread() : context_(new QObject) {
  context_->moveToThread(&thread_);
  QObject::connect(&thread_, &QThread::finished, context_, &QObject::deleteLater);
  thread_.start();
}

ServiceThread::~ServiceThread() {
  thread_.quit();
  thread_.wait();
}

void ServiceThread::run_blocking(std::function<void()> work) {
  // A blocking queued call from the service thread itself would deadlock, so the work runs
  // directly.
  if (QThread::currentThread() == &thread_) {
    work();
    return;
  }
  QMetaObject::invokeMethod(context_, std::move(work), Qt::BlockingQueuedConnection);
}

void ServiceThread::post(std::function<void()> work) {
  QMetaObject::invokeMethod(context_, std::move(work), Qt::QueuedConnection);
}

}  // namespace hall
