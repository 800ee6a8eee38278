/*
 * Keeps a per-thread chain of open deadlines linked through outer_: construction pushes and
 * destruction pops, so deadlines must end in reverse order on their thread.
 */
#include "platform/coredata/ReadDeadline.h"

#include "platform/coredata/StoreSettings.h"
#include "platform/foundation/Environment.h"

#include <algorithm>

namespace coredata {

namespace {
thread_local ReadDeadline* innermost = nullptr;
}  // namespace

ReadDeadline::ReadDeadline() : ReadDeadline(foundation::Environment::current().setting<StoreSettings>().readTime) {}

ReadDeadline::ReadDeadline(std::chrono::milliseconds span) : until_(Clock::now() + span), outer_(innermost) {
    // For example, with an outer deadline 2 s away and a 5 s span, this one also ends in 2 s.
    if (outer_) until_ = std::min(until_, outer_->until_);
    innermost = this;
}

ReadDeadline::~ReadDeadline() { innermost = outer_; }

ReadDeadline::Clock::time_point ReadDeadline::current() {
    // With no deadline open, reads get no extra limit.
    return innermost ? innermost->until_ : Clock::time_point::max();
}

void ReadDeadline::storeLeftOut() {
    for (ReadDeadline* d = innermost; d; d = d->outer_) d->leftAStoreOut_ = true;
}

}  // namespace coredata
