// The doors through which this system writes and locks files. Files are written beside folders
// that others may change (the app group's container, an output folder that several hosts draw
// into at once), so a write never follows a link planted in its way and never lets two writers
// share a temporary file: each write goes to a new file of a name of its own, made with O_EXCL and
// O_NOFOLLOW beside the target, and is renamed over the target once whole, so a reader sees the
// old file or the new one, never half of one. Plain functions and a value; any thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

namespace foundation {

// Replaces `path` whole with `bytes`. A link at `path` itself is replaced, not written through.
// False, with the reason (naming the file) in `error` when given, when the file cannot be written;
// nothing is left behind then. No fsync: what is written here (drawings, the host's list of
// widgets) is made again on the next request, and waiting for the disk under a lock that other
// hosts wait for would cost them more than a lost file after a crash.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

// An exclusive advisory lock (flock) on a lock file, released when the value goes. The lock file
// is opened without following a link at its name (a link there, dangling or not, is refused) and
// must be a regular file. The wait for another holder is bounded: a holder that never lets go
// keeps this one out, not stuck.
class FileLock {
public:
    enum class State { held, busy, failed };

    FileLock(const std::filesystem::path& path, std::chrono::milliseconds wait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::held; }
    // Why the lock is not held; empty when it is.
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    State state_ = State::failed;
    std::string error_;
};

}  // namespace foundation
