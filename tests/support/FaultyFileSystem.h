// A file system for tests (FileSystem.h): the real one, except that chosen operations on chosen
// paths fail as the kernel would fail them (a file without permission, a full disk, a lock that
// another process holds), which a test cannot count on arranging with permissions: root ignores
// them. Install it in a test's environment (ScopedEnvironment.h), which puts the real one back
// when the test ends.
#pragma once

#include "platform/foundation/Environment.h"
#include "platform/foundation/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

class FaultyFileSystem final : public foundation::FileSystem {
public:
    enum class Operation { readFile, readFileStart, openBlocks, write, status, lock, listFolder, resolvePath,
                           executablePath };

    // A new one, made the file system of the current environment.
    static std::shared_ptr<FaultyFileSystem> install() {
        auto files = std::make_shared<FaultyFileSystem>();
        foundation::Environment::current().setSetting(foundation::FileSystemSetting{files});
        return files;
    }

    // From now on `operation` on `path` fails with the error number `err` (EWOULDBLOCK makes a
    // lock busy); an empty path means every path.
    void fail(Operation operation, std::filesystem::path path, int err) {
        std::lock_guard lock(mutex_);
        faults_.push_back({operation, std::move(path), err, -1});
    }
    // The same for the next call only: the one after it reaches the real file system (a file that
    // another process makes or removes between two looks).
    void failOnce(Operation operation, std::filesystem::path path, int err) {
        std::lock_guard lock(mutex_);
        faults_.push_back({operation, std::move(path), err, 1});
    }

    foundation::FileContents readFile(const std::filesystem::path& path, size_t maxBytes) override {
        if (int err = faultFor(Operation::readFile, path)) return refusedRead(path, err);
        return real_->readFile(path, maxBytes);
    }
    foundation::FileContents readFileStart(const std::filesystem::path& path, size_t count) override {
        if (int err = faultFor(Operation::readFileStart, path)) return refusedRead(path, err);
        return real_->readFileStart(path, count);
    }
    std::unique_ptr<foundation::FileBlocks> openBlocks(const std::filesystem::path& path, size_t maxBytes,
                                                       std::string& error) override {
        if (int err = faultFor(Operation::openBlocks, path)) {
            error = refusedRead(path, err).error;
            return nullptr;
        }
        return real_->openBlocks(path, maxBytes, error);
    }
    bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error) override {
        if (int err = faultFor(Operation::write, path)) {
            if (error) *error = "cannot write " + path.string() + " (" + std::strerror(err) + ")";
            return false;
        }
        return real_->writeFileAtomically(path, bytes, error);
    }
    foundation::FileStatus status(const std::filesystem::path& path) override {
        if (int err = faultFor(Operation::status, path)) {
            foundation::FileStatus status;
            status.error = "cannot look at " + path.string() + " (" + std::strerror(err) + ")";
            return status;
        }
        return real_->status(path);
    }
    foundation::FileLock lock(const std::filesystem::path& path, std::chrono::milliseconds wait) override {
        if (int err = faultFor(Operation::lock, path)) {
            if (err == EWOULDBLOCK) return foundation::FileLock(foundation::FileLock::State::busy, "another process holds " + path.string());
            return foundation::FileLock(foundation::FileLock::State::failed,
                                        "cannot lock " + path.string() + " (" + std::strerror(err) + ")");
        }
        return real_->lock(path, wait);
    }
    std::optional<std::vector<foundation::FolderEntry>> listFolder(const std::filesystem::path& path,
                                                                   std::string* error) override {
        if (int err = faultFor(Operation::listFolder, path)) {
            if (error) *error = "cannot list " + path.string() + " (" + std::strerror(err) + ")";
            return std::nullopt;
        }
        return real_->listFolder(path, error);
    }
    // A path that cannot be resolved (a link loop, a folder without permission) is only made absolute.
    std::filesystem::path resolvePath(const std::filesystem::path& path) override {
        if (faultFor(Operation::resolvePath, path)) return std::filesystem::absolute(path).lexically_normal();
        return real_->resolvePath(path);
    }
    std::filesystem::path executablePath() override {
        if (faultFor(Operation::executablePath, {})) return {};
        return real_->executablePath();
    }

private:
    struct Fault {
        Operation operation;
        std::filesystem::path path;
        int err;
        int remaining;  // calls it still fails; -1 for every call
    };

    int faultFor(Operation operation, const std::filesystem::path& path) {
        std::lock_guard lock(mutex_);
        for (Fault& f : faults_) {
            if (f.operation == operation && f.remaining != 0 && (f.path.empty() || f.path == path)) {
                if (f.remaining > 0) --f.remaining;
                return f.err;
            }
        }
        return 0;
    }
    static foundation::FileContents refusedRead(const std::filesystem::path& path, int err) {
        foundation::FileContents contents;
        contents.error = std::string("cannot open (") + std::strerror(err) + "): " + path.string();
        contents.missing = err == ENOENT || err == ENOTDIR;
        return contents;
    }

    const std::shared_ptr<foundation::FileSystem> real_ = foundation::realFileSystem();
    mutable std::mutex mutex_;
    std::vector<Fault> faults_;
};

}  // namespace testsupport
