// The one door through which this system reaches the file system: reading a file whole, its
// first bytes or parts of it as they are needed, writing a file atomically, looking at a file,
// locking one, listing a folder, resolving a path and finding the executable. Every such
// operation goes through a `FileSystem` object, the current environment's (Environment.h), which is the real one unless a test installs another (a double
// that makes chosen operations fail the way a full disk or a file without permission would).
//
// Files are written beside folders that others may change (the app group's container, an output
// folder that several hosts draw into at once), so a write never follows a link planted in its
// way and never lets two writers share a temporary file: each write goes to a new file of a name
// of its own, made with O_EXCL and O_NOFOLLOW beside the target, and is renamed over the target
// once whole, so a reader sees the old file or the new one, never half of one. Any thread.
#pragma once

#include "platform/foundation/FileContents.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

class Environment;

// What is at a path: FileStatus (FileContents.h).

// One entry of a folder.
struct FolderEntry {
    std::filesystem::path path;
    FileStatus::Kind kind = FileStatus::Kind::missing;  // of what it names, links followed
    bool link = false;                                  // the entry itself is a symbolic link
};

// An exclusive advisory lock (flock) on a lock file, released when the value goes. The lock file
// is opened without following a link at its name (a link there, dangling or not, is refused) and
// must be a regular file. The wait for another holder is bounded: a holder that never lets go
// keeps this one out, not stuck.
class FileLock {
public:
    enum class State { held, busy, failed };

    // Takes the lock through the current environment's file system.
    FileLock(const std::filesystem::path& path, std::chrono::milliseconds wait);
    // A lock not held, and why.
    FileLock(State state, std::string error);
    // A lock held through `fd`, which the value now owns.
    static FileLock holding(int fd);
    ~FileLock();
    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::held; }
    // Why the lock is not held; empty when it is.
    const std::string& error() const { return error_; }

private:
    FileLock() = default;
    int fd_ = -1;
    State state_ = State::failed;
    std::string error_;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The whole regular file at `path`, at most `maxBytes` bytes of it (FileContents.h).
    virtual FileContents readFile(const std::filesystem::path& path, size_t maxBytes) = 0;
    // The first `count` bytes of the regular file at `path`, fewer when it is shorter. Refuses
    // what readFile refuses, without blocking, but not a file for being longer.
    virtual FileContents readFileStart(const std::filesystem::path& path, size_t count) = 0;
    // The regular file at `path`, of at most `maxBytes` bytes, opened to be read in blocks as they
    // are needed (FileBlocks, FileContents.h); nothing, with the reason naming the file in `error`,
    // when readFile would refuse it.
    virtual std::unique_ptr<FileBlocks> openBlocks(const std::filesystem::path& path, size_t maxBytes, std::string& error) = 0;
    // Replaces `path` whole with `bytes`. A link at `path` itself is replaced, not written
    // through. Only a regular file is replaced: a folder, device, FIFO or socket at `path` (or at
    // the end of a link there) is refused and left as it is. False, with the reason (naming the file) in `error` when given, when the file
    // cannot be written; nothing is left behind then. No fsync: what is written here (drawings,
    // the host's list of widgets) is made again on the next request, and waiting for the disk
    // under a lock that other hosts wait for would cost them more than a lost file after a crash.
    virtual bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error) = 0;
    // What is at `path`, links followed.
    virtual FileStatus status(const std::filesystem::path& path) = 0;
    // The lock on the lock file at `path` (FileLock).
    virtual FileLock lock(const std::filesystem::path& path, std::chrono::milliseconds wait) = 0;
    // The entries of the folder at `path`, in no order; nothing, with the reason in `error`, when
    // it cannot be read.
    virtual std::optional<std::vector<FolderEntry>> listFolder(const std::filesystem::path& path, std::string* error) = 0;
    // `path` made absolute (against the working folder) with its links and dot segments resolved
    // when it names something; else only made absolute and its dot segments dropped by their
    // spelling (or `path` itself when the working folder cannot be found).
    virtual std::filesystem::path resolvePath(const std::filesystem::path& path) = 0;
    // The running executable's own path; empty when it cannot be found.
    virtual std::filesystem::path executablePath() = 0;
};

// The operating system's files, as they are.
std::shared_ptr<FileSystem> realFileSystem();

// The environment's setting that holds its file system; nothing means the real one.
struct FileSystemSetting {
    std::shared_ptr<FileSystem> fileSystem;
};

// The file system of the current environment.
std::shared_ptr<FileSystem> currentFileSystem();
// The file system of `environment`.
std::shared_ptr<FileSystem> fileSystemOf(const Environment& environment);

// The current environment's writeFileAtomically.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

// The folder of the user's data: `XDG_DATA_HOME` when it is an absolute path (a relative one is
// ignored, as the base-directory rules say), else `$HOME/.local/share`; nothing when neither is set.
std::optional<std::filesystem::path> userDataDirectory();

}  // namespace foundation
