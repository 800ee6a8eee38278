// The one read transaction that all reads of a store opened for reading only share, and the thread
// that ends it when its time is up. Without a writer of its own process such a connection keeps
// the log index in its own memory and SQLite drops its page cache at the start of every
// transaction, so each read would read the same pages from the file again; one transaction held
// for a short time saves that. The thread ends it on time also when nothing reads any more, so
// that a writer in another process is never kept from its checkpoints for longer.
//
// It works under the store's mutex and on the store's connection, both of which it only refers
// to: the store reopens its connection between transactions (never during one).
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

struct sqlite3;

namespace coredata {

class ReadTransaction {
public:
    // `connection` is the store's connection, as it is whenever a call is made; `lifetime` is the
    // longest time one transaction is kept.
    ReadTransaction(std::recursive_mutex& storeMutex, sqlite3* const& connection, std::chrono::milliseconds lifetime);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

    // With the store's mutex held: keeps the current transaction when it is younger than the
    // lifetime, else ends it and begins a new one. `beforeBegin` runs first when a new one is to
    // begin (the store reopens its connection there when the files beside it changed). Nothing
    // begins when there is no connection or SQLite refuses; the read then runs in its own.
    void begin(const std::function<void()>& beforeBegin);
    // With the store's mutex held: ends the transaction, if any.
    void end();
    // Without the store's mutex held: stops the thread and ends the transaction (before the store
    // closes its connection).
    void close();

private:
    // The thread's loop: waits for a transaction and ends it when its time is up.
    void endInTime();

    std::recursive_mutex& mutex_;
    sqlite3* const& db_;
    const std::chrono::milliseconds lifetime_;
    bool open_ = false;
    std::chrono::steady_clock::time_point since_;
    bool closing_ = false;
    std::condition_variable_any changed_;
    std::thread ender_;  // started by the first transaction
};

}  // namespace coredata
