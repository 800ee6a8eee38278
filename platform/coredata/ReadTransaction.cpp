/*
 * Keeps one read transaction open on a store's SQLite connection across reads and ends it once it
 * has lived `lifetime`. A helper thread, started on the first successful begin, waits on changed_
 * and commits when that time is up. close stops the helper and ends the transaction.
 */
#include "platform/coredata/ReadTransaction.h"

#include <sqlite3.h>

namespace coredata {

ReadTransaction::ReadTransaction(std::recursive_mutex& storeMutex, sqlite3* const& connection,
                                 std::chrono::milliseconds lifetime)
    : mutex_(storeMutex), db_(connection), lifetime_(lifetime) {}

ReadTransaction::~ReadTransaction() { close(); }

void ReadTransaction::close() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    // Joining before the final end means the helper cannot commit at the same time.
    if (ender_.joinable()) ender_.join();
    std::lock_guard lock(mutex_);
    end();
}

void ReadTransaction::begin(const std::function<void()>& beforeBegin) {
    const auto now = std::chrono::steady_clock::now();
    if (open_ && now - since_ >= lifetime_) end();
    if (open_) return;
    beforeBegin();
    // With no connection or a failed BEGIN nothing stays open, so the next begin tries again.
    if (!db_ || sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return;
    open_ = true;
    since_ = now;
    if (!ender_.joinable()) ender_ = std::thread([this] { endInTime(); });
    changed_.notify_all();
}

void ReadTransaction::end() {
    if (!open_) return;
    open_ = false;
    // COMMIT only while SQLite is still inside a transaction, as it may already have ended it.
    if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
}

void ReadTransaction::endInTime() {
    std::unique_lock lock(mutex_);
    while (!closing_) {
        if (!open_) {
            changed_.wait(lock);
        } else if (std::chrono::steady_clock::now() >= since_ + lifetime_) {
            end();
        } else {
            // Wakes at the end of the lifetime or on a notify; the loop checks the state again.
            changed_.wait_until(lock, since_ + lifetime_);
        }
    }
}

}  // namespace coredata
