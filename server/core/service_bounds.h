#pragma once
// What one PC may put into the console through the service channel. Each
// bound is far above honest use (docs/bounds.md says why each number).
#include <cstddef>

#include "server/core/pc_tables/per_minute_budget.h"
#include "server/core/pc_tables/refusal_log.h"

namespace hall {

// A computer name ("机名", "呼叫机名", a dedication target): a host name is
// at most 64 bytes.
constexpr size_t kMaxMachineNameBytes = 64;
// A requested song names a file of the song folder: a file name is at most
// 255 bytes, and its GBK form is never longer.
constexpr size_t kMaxSongNameBytes = 255;
// A song applied for is typed by the customer: the upload names' bound.
constexpr size_t kMaxApplicationNameBytes = 200;

// Rows one PC (client address) may have in the request queue at once.
constexpr int kQueuedRequestsPerPc = 3;
// Rows the customers' requests may fill the queue to (hours of songs).
constexpr int kQueuedRequests = 100;
// Staff calls one PC may have answered "呼叫成功" in a minute.
constexpr int kCallsPerPcPerMinute = 4;
// Song applications one PC may have stored in a minute.
constexpr int kApplicationsPerPcPerMinute = 5;
// Rows the staff-call list keeps: the newest ones.
constexpr int kCallListRows = 500;

struct ServiceBounds {
  PerMinuteBudget calls{kCallsPerPcPerMinute};
  PerMinuteBudget applications{kApplicationsPerPcPerMinute};
  RefusalLog refusals;
};

}  // namespace hall
