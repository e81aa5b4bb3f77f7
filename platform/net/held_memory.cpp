#include "platform/net/held_memory.h"

#include <malloc.h>

#include <QObject>
#include <QTimer>

#include <utility>

namespace hall {
namespace {

// A drain worth giving back: this much held at the peak, and three
// quarters of it gone since, for a moment. The moment lets a flood's
// connections end one after another for one give-back, not one each; and
// work that keeps filling and draining (uploads one after another) is not
// given back at each drain, only once it stops: memory given back is
// faulted in again by the next use.
constexpr size_t kLargePeak = 16u << 20;
constexpr int kGiveBackDelayMs = 500;
// Filling again by this much meanwhile is work going on, not a trickle of
// small requests.
constexpr size_t kFillingAgain = 1u << 20;

thread_local HeldMemory* this_thread_memory = nullptr;

}  // namespace

HeldMemory& HeldMemory::here() {
  if (this_thread_memory == nullptr) this_thread_memory = new HeldMemory;
  return *this_thread_memory;
}

void HeldMemory::end_here() { delete std::exchange(this_thread_memory, nullptr); }

HeldMemory::HeldMemory() : context_(new QObject) {}

HeldMemory::~HeldMemory() { delete context_; }

void HeldMemory::change(size_t before, size_t after) {
  held_ = held_ - before + after;
  if (held_ > peak_) peak_ = held_;
  const bool drained = peak_ >= kLargePeak && held_ <= peak_ / 4;
  if (!drained || held_ > drained_to_ + kFillingAgain) due_ = false;  // not now
  if (!drained || due_) return;
  due_ = true;
  drained_to_ = held_;
  QTimer::singleShot(kGiveBackDelayMs, context_, [this, drain = ++drains_] {
    if (due_ && drain == drains_) give_back();
  });
}

void HeldMemory::give_back() {
  due_ = false;
  // Free pages of every arena go back to the system; what is in use stays.
  ::malloc_trim(0);
  peak_ = held_;
}

}  // namespace hall
