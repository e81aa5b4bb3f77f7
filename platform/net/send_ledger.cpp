#include "platform/net/send_ledger.h"

#include <utility>

namespace hall {

namespace {

// Lives as long as any server of the thread may count on it.
thread_local SendLedger* this_thread_ledger = nullptr;

}  // namespace

SendLedger& SendLedger::here() {
  if (this_thread_ledger == nullptr) this_thread_ledger = new SendLedger;
  return *this_thread_ledger;
}

void SendLedger::end_here() { delete std::exchange(this_thread_ledger, nullptr); }

}  // namespace hall
