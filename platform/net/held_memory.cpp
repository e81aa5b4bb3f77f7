#include "platform/net/held_memory.h"

#include <malloc.h>

#include <QObject>
#include <QTimer>

#include <atomic>
#include <utility>

namespace hall {
namespace {

// A drain worth giving back: this much held at the peak, and three
// quarters of it gone since. The give-back waits a moment, so that a flood's
// connections ending one after another cost one, not one each.
constexpr size_t kLargePeak = 16u << 20;
constexpr int kGiveBackDelayMs = 500;

thread_local HeldMemory* this_thread_memory = nullptr;
std::atomic<unsigned long> give_back_count{0};

}  // namespace

HeldMemory& HeldMemory::here() {
  if (this_thread_memory == nullptr) this_thread_memory = new HeldMemory;
  return *this_thread_memory;
}

void HeldMemory::end_here() { delete std::exchange(this_thread_memory, nullptr); }

HeldMemory::HeldMemory() : context_(new QObject) {}

HeldMemory::~HeldMemory() { delete context_; }

unsigned long HeldMemory::give_backs() { return give_back_count.load(std::memory_order_relaxed); }

void HeldMemory::change(size_t before, size_t after) {
  held_ = held_ - before + after;
  if (held_ > peak_) peak_ = held_;
  if (due_ || peak_ < kLargePeak || held_ > peak_ / 4) return;
  due_ = true;
  QTimer::singleShot(kGiveBackDelayMs, context_, [this] { give_back(); });
}

void HeldMemory::give_back() {
  due_ = false;
  // Free pages of every arena go back to the system; what is in use stays.
  ::malloc_trim(0);
  give_back_count.fetch_add(1, std::memory_order_relaxed);
  peak_ = held_;
}

}  // namespace hall
