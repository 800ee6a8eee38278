// One deadline for every store read that a piece of work makes, on top of each read's own time:
// a program answering a request opens a ReadDeadline for the answer, and while it is open each
// read of any store on this thread ends by it. A read that runs past it is interrupted and its
// store is left out, as when a read runs out of its own time (with the "Unresolved error" line);
// a read begun after it is not made. Deadlines nest: an inner one never ends later than the
// outer one. Used on the thread that opened it.
#pragma once

#include <chrono>

namespace coredata {

class ReadDeadline {
public:
    using Clock = std::chrono::steady_clock;

    // Ends `span` from now; the default span is the stores' read time (StoreSettings::readTime).
    ReadDeadline();
    explicit ReadDeadline(std::chrono::milliseconds span);
    ~ReadDeadline();
    ReadDeadline(const ReadDeadline&) = delete;
    ReadDeadline& operator=(const ReadDeadline&) = delete;

    Clock::time_point until() const { return until_; }
    bool hasPassed() const { return Clock::now() >= until_; }
    // Whether a store was left out while this deadline was open, for running out of time (its
    // line is then written).
    bool leftAStoreOut() const { return leftAStoreOut_; }

    // The innermost open deadline of this thread, or the end of time when there is none.
    static Clock::time_point current();
    // Told by a store when it leaves itself out for running out of time: every open deadline of
    // this thread hears of it.
    static void storeLeftOut();

private:
    Clock::time_point until_;
    ReadDeadline* outer_ = nullptr;
    bool leftAStoreOut_ = false;
};

}  // namespace coredata
