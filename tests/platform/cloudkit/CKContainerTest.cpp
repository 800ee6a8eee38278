/*
 * Checks how the simulated account-status answer of CKContainer is chosen, either from an option
 * string or set directly, and what accountStatusWithCompletionHandler passes to its completion.
 * The helper ask makes one request and blocks on a condition variable until the completion fills
 * the shared cell or the wait runs out. Each test opens a ScopedEnvironment first, and the second
 * test expects the no-account default inside a fresh one.
 */
#include "platform/cloudkit/CKContainer.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace cloudkit;

namespace {

// Asks once and waits up to `wait` for the answer, as the store's account check does.
struct Answer {
    // Stays false when the completion has not run within the wait, which is how a missing answer
    // shows.
    bool answered = false;
    CKAccountStatus status{};
    std::optional<CKError> error;
    // Thread the completion ran on, compared with the test's own thread.
    std::thread::id thread;
};

// Returns a copy taken under the lock, so a completion arriving after the timeout still writes
// into the cell but cannot change what was returned.
Answer ask(std::chrono::milliseconds wait) {
    struct Cell {
        std::mutex m;
        std::condition_variable cv;
        Answer a;
    };
    auto cell = std::make_shared<Cell>();  // shared with a completion that may come late
    CKContainer::containerWithIdentifier("iCloud.com.quorvane.tracker")
        .accountStatusWithCompletionHandler([cell](CKAccountStatus s, const std::optional<CKError>& e) {
            std::lock_guard lock(cell->m);
            cell->a = {true, s, e, std::this_thread::get_id()};
            cell->cv.notify_all();
        });
    std::unique_lock lock(cell->m);
    // The predicate covers spurious wakeups and a completion that ran before the wait began; on
    // timeout answered stays false.
    cell->cv.wait_for(lock, wait, [&] { return cell->a.answered; });
    return cell->a;
}

}  // namespace

TEST(CKContainer, TheIcloudOptionChoosesTheAnswer) {
    testsupport::ScopedEnvironment environment;
    const std::pair<const char*, CKAccountStatus> cases[] = {
        {"available", CKAccountStatus::CKAccountStatusAvailable},
        {"no-account", CKAccountStatus::CKAccountStatusNoAccount},
        {"restricted", CKAccountStatus::CKAccountStatusRestricted},
        {"temporarily-unavailable", CKAccountStatus::CKAccountStatusTemporarilyUnavailable},
        {"could-not-determine", CKAccountStatus::CKAccountStatusCouldNotDetermine},
    };
    for (const auto& [option, status] : cases) {
        SCOPED_TRACE(option);
        ASSERT_TRUE(CKContainer::setSimulatedAnswerFromOption(option));
        Answer a = ask(std::chrono::seconds(10));
        ASSERT_TRUE(a.answered);
        EXPECT_EQ(a.status, status);
        EXPECT_FALSE(a.error.has_value());
        EXPECT_NE(a.thread, std::this_thread::get_id());  // answered on another thread
    }
    // An unknown option is refused and keeps the last accepted answer, which after the loop is
    // could-not-determine from the final case.
    EXPECT_FALSE(CKContainer::setSimulatedAnswerFromOption("maybe"));
    EXPECT_EQ(CKContainer::simulatedAnswer().status, CKAccountStatus::CKAccountStatusCouldNotDetermine);
}

TEST(CKContainer, DefaultIsNoAccountAndNoAnswerNeverCalls) {
    testsupport::ScopedEnvironment environment;
    EXPECT_EQ(CKContainer::simulatedAnswer().status, CKAccountStatus::CKAccountStatusNoAccount);
    ASSERT_TRUE(CKContainer::setSimulatedAnswerFromOption("no-answer"));
    // With no-answer the completion is never called, so the 200 ms wait runs out.
    EXPECT_FALSE(ask(std::chrono::milliseconds(200)).answered);
}

TEST(CKContainer, AnErrorReachesTheCompletion) {
    testsupport::ScopedEnvironment environment;
    CKContainer::setSimulatedAnswer({CKAccountStatus::CKAccountStatusCouldNotDetermine, CKError{"CKErrorDomain", 3, "Network Unavailable"}});
    Answer a = ask(std::chrono::seconds(10));
    ASSERT_TRUE(a.answered);
    ASSERT_TRUE(a.error.has_value());
    EXPECT_EQ(a.error->description(), "<CKError: \"Network Unavailable\" (3)>");
}
