/*
 * Picks the current environment's file system from its FileSystemSetting, else the real one, and
 * passes the free functions and FileLock's path constructor on to it. A FileLock owns the
 * descriptor of a held lock. Moving one hands the descriptor on and leaves the source failed with
 * -1, so only one value closes it.
 */
#include "platform/foundation/FileSystem.h"

#include "platform/foundation/Environment.h"

#include <cstdlib>
#include <utility>

#include <unistd.h>

namespace foundation {

std::shared_ptr<FileSystem> fileSystemOf(const Environment& environment) {
    // Only the shared pointer is copied out under the environment's lock, so that lock is not held
    // while the file system is used.
    auto chosen = environment.readSetting<FileSystemSetting>([](const FileSystemSetting& s) { return s.fileSystem; });
    return chosen ? chosen : realFileSystem();
}

std::shared_ptr<FileSystem> currentFileSystem() { return fileSystemOf(Environment::current()); }

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    return currentFileSystem()->writeFileAtomically(path, bytes, error);
}

std::optional<std::filesystem::path> userDataDirectory() {
    // A value not starting with '/' is skipped. For example, "data" falls through, and HOME set to
    // "/home/u" gives /home/u/.local/share.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::filesystem::path(xdg);
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".local" / "share";
    return std::nullopt;
}

FileLock::FileLock(const std::filesystem::path& path, std::chrono::milliseconds wait)
    : FileLock(currentFileSystem()->lock(path, wait)) {}

FileLock::FileLock(State state, std::string error) : state_(state), error_(std::move(error)) {}

FileLock FileLock::holding(int fd) {
    FileLock lock;
    lock.fd_ = fd;
    lock.state_ = State::held;
    return lock;
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), state_(other.state_), error_(std::move(other.error_)) {
    other.state_ = State::failed;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far is closed first, releasing its lock, before the other's is
        // taken over.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        state_ = std::exchange(other.state_, State::failed);
        error_ = std::move(other.error_);
    }
    return *this;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the file releases the lock
}

}  // namespace foundation
