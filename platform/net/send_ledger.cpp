#include "platform/net/send_ledger.h"

namespace hall {

SendLedger& SendLedger::here() {
  // Lives as long as any server of the thread may count on it.
  static thread_local SendLedger* ledger = new SendLedger;
  return *ledger;
}

}  // namespace hall
